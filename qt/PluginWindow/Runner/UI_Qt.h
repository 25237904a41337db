#pragma once
// The user-interface factory and session runner: the host bridge holds one `UI_Qt` (the
// product's) and runs the main window or the About dialog through it. A session makes the
// QApplication when the process has none and deletes it when it ends; in a process that has
// one (a Qt host, the test programs) it runs a local event loop until its window closes.
//
// Everything here runs on the calling thread, which is the GUI thread for the session's
// length. The module-wide state (the created-application flag, the current main window's
// handle) is not locked.

#include <QRect>
#include <QSize>

#include <cstdint>

class QDialog;
class QWidget;

namespace VL {

class VLPluginMainWndBase;
struct VLPluginMainWndParams;

/// The product derives one and keeps a static instance. There is no virtual destructor: the
/// object is never deleted through this class.
class UI_Qt {
public:
    /// The product's main window built from the record under `parent` (null: a free-standing
    /// window), or null. The runner owns it.
    virtual VLPluginMainWndBase* createMainWindow(
        const VLPluginMainWndParams& params, QWidget* parent)
        = 0;
    /// The product's About dialog under `parent`; the runner owns it.
    virtual QDialog* createAboutDialog(QWidget* parent) = 0;
    /// Changes the record's defaults before the window is built; 0.
    virtual int adjustMainWndParams(VLPluginMainWndParams& params) = 0;

    /// Makes the QApplication when none exists (and remembers that this module made it),
    /// registers the kit's resources. False when the process has an application object that
    /// is not a QApplication, which cannot show widgets, and when no display can be opened
    /// for one (said on stderr): Qt would end the host's process.
    [[nodiscard]] static bool ensureApplication();
    /// True once `ensureApplication` made an application; never cleared.
    static bool createdApplication();

    /// Builds, shows and runs the main window. `dialog` is the host's carrier window (null:
    /// none; this platform has no carrier, a given handle only makes the window a child of a
    /// container), `platform` is unused, `title` the window title (the application's name),
    /// `accepted` receives 1 when the user accepted the window. Returns the event loop's exit
    /// code (0), or 1 when the window was not made or not built.
    int runPluginSession(void* dialog, void* platform, const char* title, uint8_t* accepted);
    /// Shows the About dialog until it closes; the event loop's exit code, or 0.
    int runAboutSession(void* dialog, void* platform);
    /// The native handle of the current main window; null outside a main session.
    static void* mainWindowHandle();

    /// The window size for a screen: the first of 1280, 1152 and 1024 not wider than the
    /// screen (1024 when none is), 826 high but no higher than the available area.
    static QSize mainWindowSize(const QRect& screen, const QRect& available);

protected:
    UI_Qt() = default;
    ~UI_Qt() = default;
};

} // namespace VL
