#pragma once
// The plug-in main window as the rest of the user interface sees it: the current window, its
// record, flags, checker tiles, settings history and signals. The window's machinery (views,
// documents, execution and preview managers) lives in `VLPluginMainWnd`, a library above the
// widgets that use the window, so that they reach it through this class without a link cycle.

#include "SettingsHistory.h"
#include "CheckerTile.h"
#include "PreferencePage.h"
#include "VLPluginMainWndParams.h"

#include <QMainWindow>
#include <QMutex>
#include <QRect>

#include <mutex>

namespace VL {

class CmdExecutionManager;
class ImageLoupe;
class RealTimePreviewManager;
class Settings;
class ToolBar_Tools;
class VLDibView;

/// The current main window is the one most recently constructed and not yet destroyed.
/// GUI thread only, but the signals may be emitted from the render's worker thread.
class VLPluginMainWndBase : public QMainWindow {
    Q_OBJECT

public:
    using Params = VLPluginMainWndParams;

    /// The record is copied; the checker tiles are built from it and the history is empty.
    explicit VLPluginMainWndBase(const Params& params, QWidget* parent = nullptr);
    /// Stops being the current window.
    ~VLPluginMainWndBase() override;

    /// The current main window; null while none exists.
    static VLPluginMainWndBase* instance();

    Params& getParams() { return m_params; }
    const Params& getParams() const { return m_params; }
    SettingsHistory<Settings>& getSettingsHistory() { return m_history; }
    const CheckerTile& checkerTile() const { return m_checker; }
    const CheckerTile& smallCheckerTile() const { return m_smallChecker; }

    /// True once OK was chosen (it stays set while the window stays open).
    bool isAccepted() const { return m_accepted; }
    /// True when construction bound the images, or there was nothing to bind.
    bool isBuilt() const { return m_built; }

    /// Builds the window's user interface (views, tool bar, panels); the runner calls it once
    /// the window reports itself built.
    virtual void initWindow() {}
    /// Hands the original picture to the preset-thumbnail manager at the thumbnail size.
    virtual void initPresetPreviews() {}

    /// The settings tree the panels edit (the execution manager's edited settings), or null.
    virtual Settings* getSettings() const;
    /// True from a render's start until it fails or leaves no strip queued.
    virtual bool isCommandRunning() const;
    /// True while OK should wait: by default while a render runs.
    virtual bool isBusy() const;
    virtual VLDibView* getView() const;
    virtual ImageLoupe* getLoupe() const;
    virtual ToolBar_Tools* getToolBar() const;
    virtual CmdExecutionManager* getExecutionManager() const;
    virtual RealTimePreviewManager* getPreviewManager() const;

    /// The user's presets root: the per-user application-data folder, the application
    /// name, its short version text and "Presets", ending with a separator, with native
    /// separators. The flag has no effect.
    virtual void presetsFolder(QString& out, bool = false) const;
    /// The title of the preferences dialog.
    virtual QString preferencesLabel() const;
    /// The pages of the preferences dialog, made anew for each dialog; the base has none.
    virtual PreferencePageList preferencePages();
    /// The first state of the product's guide-arrow button.
    virtual bool isNoviceModeEnabled() const;

    /// Set or clear the history's suspended flag; nothing happens while the window mutex is
    /// held (a render is being launched).
    void suspendSettingsHistory();
    void resumeSettingsHistory();

signals:
    void progressReset();
    void progressRangeUpdated(int minimum, int maximum);
    void progressUpdated(int value);
    void dibAreaUpdated(const QRect& area, bool refreshed);
    void bkgndColorUpdated(bool highlighted);
    void commandStarted();
    void commandFinished(bool complete);
    void commandSettingsUpdated();
    void commandSettingsSubmitted();
    void styleChanged(bool makerStyle);

public slots:
    /// OK: sets the accepted flag, asks `prepareDocumentForSaving` and closes only when the
    /// result is ready.
    virtual void accept();
    /// Cancel: clears the accepted flag and closes.
    virtual void reject();
    virtual void execute();
    virtual void executeForced();
    virtual void submitAndExecute();
    /// Installs the Qt style of that name and its standard palette for the application.
    void changeStyle(const QString& name);
    virtual void showPreferencies();
    virtual void showHelp();
    virtual void showAboutDlg();
    virtual void showHideProgress();
    /// Paints the window's background in the highlight or the background colour.
    void updateBackgroundColor(bool highlighted);
    /// Rebuilds the checker tiles from the record and paints the window again.
    void updateGridTile();
    virtual void enableNoviceMode(bool enabled);
    virtual void showWhatsThisInfo(QWidget* trigger, const QString& name);
    virtual void onStyleSheetChanged(const QString& name);
    /// Sets `*ready` when the result may be handed back; the base leaves it false.
    virtual void prepareDocumentForSaving(bool* ready);
    void toggleSmartRendering() {}

protected:
    /// An activation change paints again only the widgets it changes the look of
    /// (`VL_ActivationChangesLook`), each once.
    bool event(QEvent* event) override;
    /// The window's ground in the record's highlight or background colour, over whatever a
    /// style sheet gave it: the sheet's ground would hide the switch's change.
    void paintEvent(QPaintEvent* event) override;
    void setAccepted(bool accepted) { m_accepted = accepted; }
    void setBuilt(bool built) { m_built = built; }
    QMutex& windowMutex() { return m_mutex; }
    /// The window mutex, held until the guard goes when it was free; a guard that owns
    /// nothing means another request holds it (a render is being launched).
    [[nodiscard]] std::unique_lock<QMutex> tryLockWindow()
    {
        return std::unique_lock<QMutex>(m_mutex, std::try_to_lock);
    }

private:
    Params m_params;
    bool m_accepted = false;
    bool m_built = false;
    CheckerTile m_checker;
    CheckerTile m_smallChecker;
    SettingsHistory<Settings> m_history;
    QMutex m_mutex;
};

/// True when `widget` looks different while its window is active and while it is not: a colour
/// other than the links' differs between the active and the inactive group of its palette, or
/// the links' colours differ and it draws rich text (a label's, or a text view's in its viewport).
bool VL_ActivationChangesLook(const QWidget* widget);

} // namespace VL
