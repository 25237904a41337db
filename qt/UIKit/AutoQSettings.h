#pragma once
// The per-user settings store of the user interface: a QSettings opened under the
// application's organisation and application names, inside a group named after the
// application's short version text. Made on the stack for one read or write sequence.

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

private:
    bool m_inVersionGroup = false;
};

} // namespace VL
