#pragma once

#include "ImageLoupe.h"
#include "VLFrame.h"

#include <QPointer>

class QStackedWidget;

namespace VL {

class SegmentedButtonControl;
class VLDibView;
class ViewFinderZoomCtrl;
struct VLPluginMainWndParams;

/// The loupe panel: the loupe over either the main view's zoom controls (viewfinder) or the
/// four loupe-zoom buttons 1x, 2x, 4x, 8x (loupe). It lays the loupe out in itself; the main
/// window owns the view, the loupe and the record, which must outlive the panel. The record
/// (the panel's companion) gives the first checked loupe-zoom button. GUI thread only.
class ViewFinder : public VLFrame {
    Q_OBJECT

public:
    ViewFinder(QWidget* parent, VLDibView* view, ImageLoupe* loupe, VLPluginMainWndParams* params);
    ~ViewFinder() override;

    QStackedWidget* stack() const { return m_stack; }
    SegmentedButtonControl* zoomButtons() const { return m_buttons; }
    ViewFinderZoomCtrl* zoomControl() const { return m_zoomCtrl; }

signals:
    /// True in loupe mode.
    void vfModeChanged(bool loupe);

public slots:
    void updateFrame(VL::VLDibView* view, bool running);
    /// Loupe mode for true, viewfinder for false.
    void switchMode(bool loupe);
    void zoomIn();
    void zoomOut();
    void zoomActual();
    void onLoupeModeChanged(VL::ImageLoupe::LoupeMode mode);
    void onLoupeZoomChanged(VL::ImageLoupe::LoupeZoom zoom);
    void onLoupeZoomChanged(int zoom);
    /// The main view shows another part (or other documents): the loupe follows.
    void onDibAreaViewed();

private:
    QPointer<VLDibView> m_view;
    QStackedWidget* m_stack = nullptr;
    QPointer<ImageLoupe> m_loupe;
    SegmentedButtonControl* m_buttons = nullptr;
    ViewFinderZoomCtrl* m_zoomCtrl = nullptr;
};

} // namespace VL
