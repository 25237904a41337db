#pragma once

#include "VLFrame.h"

#include <QPointer>

class QDoubleSpinBox;
class QToolButton;

namespace VL {

class VLDibView;
class ZoomSlider;

/// The main view's zoom under the viewfinder: a percentage field, zoom out, a slider on the
/// view's zoom ladder, zoom in and actual size. The view must outlive the control or be
/// destroyed with it. GUI thread only.
class ViewFinderZoomCtrl : public VLFrame {
    Q_OBJECT

public:
    ViewFinderZoomCtrl(VLDibView* view, QWidget* parent = nullptr);
    ~ViewFinderZoomCtrl() override;

    QDoubleSpinBox* percentField() const { return m_field; }
    ZoomSlider* zoomSlider() const { return m_slider; }
    QToolButton* zoomInButton() const { return m_zoomIn; }
    QToolButton* zoomOutButton() const { return m_zoomOut; }
    QToolButton* actualSizeButton() const { return m_actualSize; }

public slots:
    /// Enables the buttons from the view: zoom in and out while the view can, actual size
    /// while the zoom is not 100 %; all off while the view has no document.
    void updateFrame(VL::VLDibView* view, bool running);

private:
    /// Shows the view's zoom without handing it back: the field's rounding would replace a
    /// fitted zoom.
    void showZoom(double percent);

    QPointer<VLDibView> m_view;
    QDoubleSpinBox* m_field = nullptr;
    ZoomSlider* m_slider = nullptr;
    QToolButton* m_zoomOut = nullptr;
    QToolButton* m_zoomIn = nullptr;
    QToolButton* m_actualSize = nullptr;
};

} // namespace VL
