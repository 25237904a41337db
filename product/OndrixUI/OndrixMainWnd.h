#pragma once
// The product's main window: the framework window's views, a horizontal tool bar, the central
// widget with the parameter panels, the galleries and presets, the status frame and the
// banners, the framework style, four guide arrows that point novice users at the panels in
// working order, and two preference pages. With "High quality output" OK renders the whole
// image once more at the highest viewing quality, in a nested event loop, before the result
// is handed back.

#include "VLPluginMainWnd.h"

#include <QEventLoop>
#include <QList>

class QRect;

namespace VL {

class CentralWidget;
class Controls_OX_Generator;
class Controls_OX_Grid;
class GuidePointerWidget;
class Settings;

/// Made by `OndrixUI_Qt` for the window runner; GUI thread only.
class OndrixMainWnd : public VLPluginMainWnd {
    Q_OBJECT

public:
    explicit OndrixMainWnd(const Params& params, QWidget* parent = nullptr);
    ~OndrixMainWnd() override;

    /// Views, tool bar, progress bar, the stored window settings, the central widget, the size
    /// grip, the style, the stored settings once more (the current gallery, now that the
    /// galleries exist), the processed image alone when the view showed both, and the arrows.
    void initWindow() override;
    /// "General" and "Transparency".
    PreferencePageList preferencePages() override;

    ToolBar_Tools* getToolBar() const override;
    /// Null before `initWindow`.
    CentralWidget* centralPanel() const { return m_central; }
    const QList<GuidePointerWidget*>& guideArrows() const { return m_arrows; }
    /// True while OK renders the result in its nested event loop.
    bool isPreparingResult() const { return m_preparing; }
    /// Also while OK prepares the result, between its render's end and the loop's.
    bool isBusy() const override;

signals:
    void noviceModeUpdated(bool on);

public slots:
    /// Takes over the values of `settings` (a picked preset's; nothing for null), held in the
    /// parameters' limits (`OndrixParamTree::verifyParameters`), then every panel reads its
    /// group back and writes it back at once (no update delay); the history
    /// records that as one step and the preview renders it.
    void updateSettings(VL::Settings* settings);
    /// Ready at once without "High quality output". With it, the whole image is rendered at
    /// viewing quality 3 in a nested event loop and the result is ready when that render
    /// completed; not ready without execution manager or command context, or when cancelled.
    void prepareDocumentForSaving(bool* ready) override;
    /// Fades the arrows in (on) or out 700 ms later; `noviceModeUpdated(on)` at once.
    void enableNoviceMode(bool on) override;
    /// The view keeps the record's split mode and zoom quality: nothing is read or written.
    void readNaviSettings(QSettings& store) override;
    void writeNaviSettings(QSettings& store) override;
    /// Ends the nested event loop; cancelled unless `ok`, and still cancelled when a later call
    /// in the same loop says `ok`.
    void exitEventLoop(bool ok);
    void enableNoviceMode();
    void disableNoviceMode();
    /// Ignored while the nested event loop runs: that OK is still being answered.
    void accept() override;

protected:
    /// The rendering panel over the "Rendering" group; the window's own panels come from the
    /// central widget, so `initWindow` never asks for it.
    QWidget* createControlsPanel() override;
    /// A horizontal tool bar named "transparentWidget", for the navigation header.
    ToolBar_Tools* createToolBar() override;

    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    /// While the nested event loop runs, a close cancels the render and waits until the loop
    /// has returned: the window is never destroyed inside its own loop.
    void closeEvent(QCloseEvent* event) override;
    /// The panels the arrows point at, and what holds them, moved or resized without the
    /// window (a new style sheet, a scrolled curve panel): the arrows follow.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// The widget's rectangle (inclusive corners) in the current main window's coordinates.
    static QRect rectInWindow(const QWidget* widget);
    /// The part of `widget` that shows inside its ancestor `holder`: cut by every widget
    /// between them (a scroll area's viewport among them), in the window's coordinates.
    static QRect shownRectInWindow(const QWidget* widget, const QWidget* holder);
    Q_INVOKABLE void placeGuideArrows();
    /// Processes events for `milliseconds`.
    static void processEventsFor(int milliseconds);
    /// The view reports the window's busy state: the status frame's OK follows it.
    void announceState();

    QEventLoop m_loop;
    bool m_cancelled = false;
    bool m_preparing = false;
    bool m_closeRequested = false;
    QList<GuidePointerWidget*> m_arrows;
    /// The first curve panel, the working-area panel and the widgets that hold them.
    QList<QObject*> m_arrowAnchors;
    ToolBar_Tools* m_toolBar = nullptr;
    CentralWidget* m_central = nullptr;
    Controls_OX_Generator* m_generator = nullptr;
    Controls_OX_Grid* m_workingArea = nullptr;
};

} // namespace VL
