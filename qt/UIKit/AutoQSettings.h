#pragma once
// The per-user settings store of the user interface: a QSettings opened under the
// application's organisation and application names, inside a group named after the
// application's short version text. Made on the stack for one read or write sequence.
// A store whose files are not regular files (a pipe, a device, a folder, or a link to one)
// or are larger than any settings file is not opened at all: the object then reads nothing
// and writes nothing, and says why.

#include <QSettings>

namespace VL {

class Application;

/// Per-user settings in the application's version group. GUI thread only.
class AutoQSettings : public QSettings {
public:
    /// The store of the module's application object.
    AutoQSettings();
    /// The store of `app`; without a short version text the keys sit at application level.
    explicit AutoQSettings(Application& app);
    /// Leaves the version group (only that one), then lets QSettings write what is pending.
    ~AutoQSettings() override;
    AutoQSettings(const AutoQSettings&) = delete;
    AutoQSettings& operator=(const AutoQSettings&) = delete;

    /// Why the user's store is not used ("«file»: reason", translated); empty when it is.
    const QString& refusal() const { return m_refusal; }

    /// Why the store of `organization` and `application` in `scope` may not be opened by
    /// QSettings, which opens its files itself and would block on a pipe or replace a device
    /// on its next write: the first file it would read (the application's, the
    /// organisation's, then their system-wide fallbacks) that is there and is not a regular
    /// file of at most `kMaxUserDocumentBytes`, as "«file»: reason", translated; empty when
    /// the store may be opened. Any thread.
    [[nodiscard]] static QString storeRefusal(
        Scope scope, const QString& organization, const QString& application);

private:
    AutoQSettings(Application& app, const QString& refusal);

    QString m_refusal;
    bool m_inVersionGroup = false;
};

} // namespace VL
