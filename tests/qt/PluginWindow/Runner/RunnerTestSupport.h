#pragma once
// A test factory and window for the runner's sessions: the window is scripted by timers once
// it is shown; a watchdog on each window fails a session that does not end and closes it.

#include "TestScreenshots.h"
#include "UI_Qt.h"
#include "VLPluginMainWndBase.h"
#include "VLPluginMainWndParams.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class QKeyEvent;
class QShowEvent;

namespace VL::Test {

/// A window of the base class that logs the runner's calls and may refuse OK.
class RunnerTestWindow : public VLPluginMainWndBase {
    Q_OBJECT
public:
    /// `log` receives what happens to the window; it outlives the window.
    RunnerTestWindow(const Params& params, QWidget* parent, bool built, QStringList& log);

    void initWindow() override;
    void initPresetPreviews() override;
    void prepareDocumentForSaving(bool* ready) override;

    /// Whether OK may close the window.
    bool readyOnOk = true;

protected:
    /// Escape cancels and Return accepts, as the product's window does.
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QStringList& m_log;
};

/// The factory: makes a `RunnerTestWindow` (or nothing) and runs `script` on it once it is
/// shown; keeps the record it was given.
class RunnerTestUI : public UI_Qt {
public:
    VLPluginMainWndBase* createMainWindow(const VLPluginMainWndParams& params, QWidget* parent) override;
    QDialog* createAboutDialog(QWidget* parent) override;
    int adjustMainWndParams(VLPluginMainWndParams& params) override;

    /// False: the window reports itself not built. `makeWindow` false: no window at all.
    bool built = true;
    bool makeWindow = true;
    bool readyOnOk = true;
    std::function<void(RunnerTestWindow&)> script;
    std::function<void(QDialog&)> aboutScript;
    /// After this long a window still open fails the test and is closed.
    int watchdogMs = 20000;

    std::optional<VLPluginMainWndParams> params; ///< as the window received it
    QPointer<RunnerTestWindow> window;
    QPointer<QDialog> about;
    QWidget* parentSeen = nullptr;
    /// What happened to the windows made, in order ("initWindow", "initPresetPreviews",
    /// "shown").
    QStringList log;
};

/// The window once the platform shows it; false after a bounded wait.
bool waitUntilShown(QWidget& window);


} // namespace VL::Test
