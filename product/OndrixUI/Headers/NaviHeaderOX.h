#pragma once

#include <QFrame>

#include <array>
#include <memory>

class QActionGroup;
class QListWidget;
class QMenu;
class QToolButton;

namespace VL {

class VLDibView;

/// The header strip above the preview: the window's tool bar, the "Original"/"Processed"
/// selector (keys 1 and 2 anywhere in the window) and the zoom buttons with the zoom-levels
/// menu, in one row or, where that row does not fit, two. It drives the current main window's preview view, taken when the header is made;
/// without a view every control stays disabled and the zoom slots do nothing. The style
/// sheets address the header by its class name. GUI thread only.
class NaviHeaderOX : public QFrame {
    Q_OBJECT

public:
    /// The zoom menu's levels in percent, in menu order.
    static constexpr std::array<int, 9> kZoomLevels { 25, 33, 50, 100, 200, 300, 400, 500, 600 };

    explicit NaviHeaderOX(QWidget* parent = nullptr);
    ~NaviHeaderOX() override;

    QToolButton* zoomInButton() const;
    QToolButton* zoomOutButton() const;
    QToolButton* actualSizeButton() const;
    QToolButton* fitButton() const;
    QToolButton* bestFitButton() const;
    QToolButton* fullScreenButton() const;
    QToolButton* zoomLevelsButton() const;
    QMenu* zoomLevelsMenu() const;
    /// One checkable action per zoom level, in menu order; exclusive.
    QActionGroup* zoomActions() const;
    QListWidget* viewModeList() const;

    /// The least width that shows every control in one row.
    int singleRowWidth() const;
    /// Two rows put the zoom buttons below the tool bar and the view list, for a header
    /// narrower than `singleRowWidth`; its owner gives it the height of two. One at first.
    void setTwoRows(bool twoRows);
    bool isTwoRows() const;

public slots:
    /// Rebuilds every enabled and checked state from `view`; a view without an original
    /// document disables every control. The flag is not used.
    void updateFrame(VL::VLDibView* view, bool running = false);
    /// Checks the first level equal to the view's zoom within 1e-6; no match keeps the
    /// earlier check mark.
    void menuAboutToShow();
    void zoomIn();
    void zoomOut();
    void zoomActual();
    void zoomFitToView();
    void zoomFitSmart();
    void zoomFullscreen();
    /// Sets the view's zoom to the checked level.
    void zoomMenu();
    /// Row 0 shows the original only, any other row the processed picture only.
    void onListViewModeChanged(int row);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace VL
