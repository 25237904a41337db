#pragma once
// The per-user settings store of the user interface: a QSettings opened under the
// application's organisation and application names, inside a group named after the
// application's short version text. Made on the stack for one read or write sequence.
// A store whose files are not regular files (a pipe, a device, a folder, or a link to one)
// or are larger than any settings file is not opened at all: the object then reads nothing
// and writes nothing, and says why. A store whose own file cannot be read as settings (damaged,
// or in another encoding) is moved aside before QSettings would write over it, and noted.
// A save that does not reach the disk whole (a full disk, a failing write) leaves the store's
// file as it was before it, and is noted with its file and reason.

#include <QSettings>
#include <QStringList>

#include <memory>

namespace VL {

class Application;

/// Per-user settings in the application's version group. GUI thread only.
class AutoQSettings : public QSettings {
public:
    /// The store of the module's application object.
    AutoQSettings();
    /// The store of `app`; without a short version text the keys sit at application level.
    explicit AutoQSettings(Application& app);
    /// Leaves the version group (only that one), then writes what is pending (`saveStore`).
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

    /// `storeRefusal`, then, for a store that may be opened, the store read through a
    /// QSettings returned in `opened` (kept by the caller while it opens its own, which then
    /// shares what was read). When the store's own file cannot be read as settings, it is
    /// renamed to its name followed by ".unreadable" (a number added when that is taken),
    /// `opened` is reset and a note says so: the store then starts empty, and the file is kept.
    /// Any thread.
    static QString prepareStore(Scope scope, const QString& organization,
        const QString& application, std::unique_ptr<QSettings>& opened);

    /// Writes what is pending now (`saveStore`) for a caller that wants the reason; empty for
    /// a store that is not used.
    [[nodiscard]] QString save();

    /// Lets `store` write what it holds and has not written (QSettings::sync) so that its file
    /// ends up complete or as it was: QSettings' own write can report a full disk's lost last
    /// bytes as success. The file as it was is kept under a second name meanwhile (its bytes
    /// where the file system has no second names); when the sync failed or the file written
    /// does not read back as what the store holds, it is put back, a file the sync made is
    /// removed, and a note (`noteProblem`) names the file and the reason. Empty, or the reason,
    /// translated. Any thread; one writer per store file.
    [[nodiscard]] static QString saveStore(QSettings& store);

    /// Notes a problem of the settings store for the user (translated, one line): a file set
    /// aside, a stored value that was not taken as it stands. A note already waiting is not
    /// added again. Any thread.
    static void noteProblem(const QString& note);
    /// The notes made since the last call, oldest first, and forgets them. Any thread.
    static QStringList takeNotes();

private:
    struct Prepared {
        QString refusal;
        std::unique_ptr<QSettings> opened;
    };
    static Prepared prepare(Application& app);
    AutoQSettings(Application& app, const Prepared& prepared);

    QString m_refusal;
    bool m_inVersionGroup = false;
};

} // namespace VL
