#pragma once
// The plug-in main window, reduced to what the presets need of it: the current window, its
// presets folder and the settings tree its panels edit.
//
// TODO: the window itself (a QMainWindow with views, panels, history and the execution
// manager) comes with the user interface; until then there is no main window in the
// plug-in and `instance` answers null.

#include "VLPluginMainWndParams.h"

#include <QObject>

namespace VL {

class Settings;

/// The current main window is the one most recently constructed and not yet destroyed.
/// GUI thread only.
class VLPluginMainWnd : public QObject {
    Q_OBJECT

public:
    using Params = VLPluginMainWndParams;

    explicit VLPluginMainWnd(QObject* parent = nullptr);
    /// Stops being the current window and destroys the registry's owned presets.
    ~VLPluginMainWnd() override;

    /// The current main window; null while none exists.
    static VLPluginMainWnd* instance();

    /// The settings tree the panels edit (the reference of gallery presets), or null.
    virtual Settings* getSettings() const;
    /// The user's presets root: the per-user application-data folder, the application
    /// name, its short version text and "Presets", ending with a separator, with native
    /// separators. The flags have no effect.
    void presetsFolder(QString& out, bool, bool) const;
};

} // namespace VL
