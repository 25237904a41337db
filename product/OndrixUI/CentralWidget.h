#pragma once
// The product window's central widget: the banner strip, the three columns (generator panel;
// navigation header, preview and working-area panel; rendering panel and logo), the side
// panel with the galleries and presets, and the status frame. It makes the three parameter
// panels over the "Generator", "Working area" and "Rendering" groups of the window's settings
// and wires them to the window's submit-and-render cycle, to each other and to the presets.

#include <QWidget>

#include <functional>

class QBoxLayout;
class QPixmap;
class QStateMachine;

namespace VL {

class BannerFrameOX;
class BaseControlsDlg;
class Controls_OX_Generator;
class Controls_OX_Grid;
class Controls_OX_Rendering;
class EffectsPanel;
class NaviHeaderOX;
class StatusFrameOX;
class VLPluginMainWndBase;

/// Made by the main window in `initWindow`, as its child, while it is the current window; the
/// panels need the window's settings. GUI thread only.
class CentralWidget : public QWidget {
    Q_OBJECT

public:
    explicit CentralWidget(QWidget* parent);
    ~CentralWidget() override;

    /// Null when the window has no preview view (then no panel exists).
    Controls_OX_Generator* generatorPanel() const { return m_generator; }
    Controls_OX_Grid* workingAreaPanel() const { return m_workingArea; }
    Controls_OX_Rendering* renderingPanel() const { return m_rendering; }
    EffectsPanel* sidePanel() const { return m_sidePanel; }
    StatusFrameOX* statusFrame() const { return m_statusFrame; }
    BannerFrameOX* banner() const { return m_banner; }
    QStateMachine* stateMachine() const { return m_machine; }

    /// Wraps a panel for the layout: an optional header over a body named "controlsDialog"
    /// that holds the panel (in a scroll area when `scrollable`); fixed sizes above 0 apply.
    /// The header is the window's header height high, 12 less when `compact`. The box is a
    /// child of this widget from the start, and `makePanel` makes the panel in the widget it
    /// stays in.
    QWidget* panelBox(const QString& title, const QPixmap& icon,
        const std::function<BaseControlsDlg*(QWidget* parent)>& makePanel, const char* nodeName,
        const QString& whatsThisPage, int fixedWidth, int fixedHeight, bool scrollable,
        bool compact);

public slots:
    /// Tells the presets tool that the panels changed the settings.
    void onControlsUpdated();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    /// Where the view column is too narrow for the navigation header's one row, the header
    /// takes two; where it is too narrow for the working-area box, the box moves below the
    /// view and rendering columns and spans both.
    void fitViewColumn();
    /// Connects the window's reading of the settings and the panel's write-back.
    void wirePanel(BaseControlsDlg* panel);
    Controls_OX_Generator* createGeneratorPanel(QWidget* parent);
    Controls_OX_Grid* createWorkingAreaPanel(QWidget* parent);
    Controls_OX_Rendering* createRenderingPanel(QWidget* parent);

    VLPluginMainWndBase* m_window = nullptr;
    StatusFrameOX* m_statusFrame = nullptr;
    BannerFrameOX* m_banner = nullptr;
    EffectsPanel* m_sidePanel = nullptr;
    Controls_OX_Generator* m_generator = nullptr;
    Controls_OX_Grid* m_workingArea = nullptr;
    Controls_OX_Rendering* m_rendering = nullptr;
    QStateMachine* m_machine = nullptr;
    int m_headerHeight = 0;
    NaviHeaderOX* m_navi = nullptr;
    QBoxLayout* m_viewColumn = nullptr;
    /// The working-area box's places: below the view, or below both right columns.
    QBoxLayout* m_workingAreaRow = nullptr;
    QBoxLayout* m_spanRow = nullptr;
    QWidget* m_workingAreaBox = nullptr;
    QWidget* m_renderingBox = nullptr;
};

} // namespace VL
