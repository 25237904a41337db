#pragma once
// The framework's modal main window of a filter plug-in: the two image documents, the preview
// view, the progress bar, the tool bar, the size grip, the style-sheet editor, the execution
// manager that renders the preview, the preset-thumbnail manager and the settings history.
// A product's window derives from it, builds its panels in `initWindow` and supplies
// `createControlsPanel`.
//
// Threads: every slot and event handler runs on the GUI thread. The `EventListener`
// callbacks run on the execution manager's worker thread: they refresh the processed
// document and emit the window's signals, which reach GUI-thread receivers queued.

#include "EventListener.h"
#include "PresetThumbnails.h"
#include "VLPluginMainWndBase.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>

class QProgressBar;
class QSettings;
class QSizeGrip;

// Lets `qt_metacast("VL::EventListener")` answer the listener half of the window.
Q_DECLARE_INTERFACE(VL::EventListener, "VL::EventListener")

namespace VL {

class StyleSheetEditor;
class VLDibDocument;
class VLPluginApp;

/// The plug-in application the windows read: the module's application object, unless a
/// program installed another with `VL_SetWindowApplication` (test programs, whose module
/// application is not a plug-in application). Null when there is none.
VLPluginApp* VL_WindowApplication();
/// Installs the application the windows read (null: the module's again); the previous one
/// installed is returned.
VLPluginApp* VL_SetWindowApplication(VLPluginApp* app);

/// The plug-in's main window. Made by the runner, which calls `initWindow` and
/// `initPresetPreviews` when the window reports itself built, runs it and deletes it. Owns its
/// documents, managers and editor; GUI thread only, apart from the listener callbacks. A
/// render's worker calls the window until the render stops: delete a window once it closed
/// (closing stops the render) or after `getExecutionManager()->abortCommand()`, never while
/// it renders, since derived windows are torn down before this class stops the worker.
class VLPluginMainWnd : public VLPluginMainWndBase, public EventListener, public PresetThumbnails {
    Q_OBJECT
    Q_INTERFACES(VL::EventListener)
    /// Read by name where the window's class is not at hand (a loaded module's copy).
    Q_PROPERTY(bool renderPending READ isRenderPending)

public:
    /// Opens a web or file address; true when it opened.
    using UrlOpener = std::function<bool(const QUrl&)>;

    /// Binds the application's images (documents, execution manager); a window whose images
    /// could not be bound reports itself unbuilt.
    explicit VLPluginMainWnd(const Params& params, QWidget* parent = nullptr);
    /// Stops the renders, deletes managers, editor and documents and the registry of detached
    /// preset copies.
    ~VLPluginMainWnd() override;

    Settings* getSettings() const override;
    bool isCommandRunning() const override;
    /// True while the preview has a render to come or under way: a panel's change waits for
    /// its update timer, a planned render for its launch delay, or a render runs.
    bool isRenderPending() const;
    VLDibView* getView() const override;
    /// The loupe `createViews` made, hidden until a panel lays it out; null before.
    ImageLoupe* getLoupe() const override;
    ToolBar_Tools* getToolBar() const override;
    CmdExecutionManager* getExecutionManager() const override;
    RealTimePreviewManager* getPreviewManager() const override;
    /// Hands the preset to the thumbnail manager; nothing without one.
    void registerPreset(GenericPreset* preset) override;
    /// The original document (the application's source) and the processed one (its
    /// destination); null when the window has no images.
    VLDibDocument* getDocument(bool original) const;
    QProgressBar* getProgressBar() const;
    QSizeGrip* getSizeGrip() const;
    StyleSheetEditor* getStyleSheetEditor() const;

    /// The product's name, followed by a blank and the record's title when that differs.
    virtual QString windowTitle() const;
    /// The presets root below the application's per-user data folder.
    void presetsFolder(QString& out, bool = false) const override;
    /// Hands the original document to the preset-thumbnail manager with the thumbnail size:
    /// the active image scaled into the record's preview cell less its margins.
    void initPresetPreviews() override;

    /// Geometry, maximised state, view modes and background highlight from the per-user
    /// store, then the checker tile and the current gallery. A settings file that is not used
    /// (a pipe, a device, a folder) is told once the window shows, and again by no later save.
    virtual void loadSettings();
    /// Writes what `loadSettings` reads, the current gallery and the edited settings (to the
    /// store and into the application's persistent settings). Nothing without an execution
    /// manager.
    virtual void saveSettings();
    virtual void readNaviSettings(QSettings& store);
    virtual void writeNaviSettings(QSettings& store);

    /// Replaces how `showHelp` opens the help file (empty: the desktop's URL handler); the
    /// previous opener is returned. For tests.
    static UrlOpener setUrlOpener(UrlOpener opener);

    bool onStart(ProgressWatch* watch) override;
    bool onRange(int32_t total) override;
    bool onProgress(int32_t value) override;
    bool onArea(const Rect& area) override;
    void onFinish(VLE_ERROR_CODE result, uint32_t elapsedMs) override;

public slots:
    /// OK: the panels' pending changes are copied first (a result rendered from other
    /// settings is then no longer ready); the window closes when `prepareDocumentForSaving`
    /// says the result is ready, else the accepted flag is cleared again.
    void accept() override;
    /// Renders what the view shows; dropped while another request holds the window mutex.
    /// A render that cannot be launched is logged and named on the status frame's line.
    void execute() override;
    /// Renders what the view shows with the current settings, waiting for the window mutex.
    void executeForced() override;
    /// Records the edited settings in the history, then `execute`; dropped while the window
    /// mutex is held.
    void submitAndExecute() override;
    /// Opens the help file, or says that it is missing.
    void showHelp() override;
    /// Runs the preferences dialog over the window's pages.
    void showPreferencies() override;
    /// Asks the application to show its About dialog (over this window).
    void showAboutDlg() override;
    /// Shows the What's-This page `name` next to `trigger`, one page per trigger.
    void showWhatsThisInfo(QWidget* trigger, const QString& name) override;
    /// Shows the progress bar over the bottom of the view while a render reports progress.
    void showHideProgress() override;

protected:
    /// The settings panel of the product (a `BaseControlsDlg`).
    virtual QWidget* createControlsPanel() = 0;

    /// A vertical `ToolBar_Tools`, added to the window's left tool-bar area.
    virtual ToolBar_Tools* createToolBar();
    /// The preview view over the two documents, configured from the record.
    virtual void createViews();
    virtual void createProgressBar();
    virtual void createSizeGrip();
    /// Makes the panel, keeps it and renders after each of its updates; returns it.
    virtual QWidget* createControls();

    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    /// What failed: launching the preview, or recording a change in the history.
    enum class Problem { None, Preview, History };

    /// Launches the preview render; a launch that throws is reported and changes nothing.
    void launchPreview(bool forced);
    /// Logs `what` failed and why, and shows it on the status frame's information line
    /// until the same kind of request succeeds (`clearProblem`), which gives the line back.
    void reportProblem(Problem kind, const QString& what, const QString& why);
    void clearProblem(Problem kind);
    /// Warns, once per window, that the settings file is not used and why (`refusal`).
    void tellStoreRefusal(const QString& refusal);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace VL
