/*
 * Builds a row of zoom controls bound to one view and keeps them in step with it. User input goes
 * straight to the view's zoom slots, and the view's percentage signal comes back to the field
 * through showZoom. Button states are not tied to that signal here; they change only when
 * updateFrame runs.
 */
#include "ViewFinderZoomCtrl.h"

#include "ImageButtons.h"
#include "VLDibView.h"
#include "ZoomHandler.h"
#include "ZoomSlider.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QToolButton>

#include <cmath>

namespace VL {

ViewFinderZoomCtrl::ViewFinderZoomCtrl(VLDibView* view, QWidget* parent)
    : VLFrame(parent)
    , m_view(view)
{
    setFrameType(Custom);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // The view is dereferenced here, so it must not be null.
    ZoomHandler& handler = view->zoomHandler();
    row->addSpacing(2);
    m_field = new QDoubleSpinBox(this);
    m_field->setObjectName(QStringLiteral("zoomField"));
    // The view's zoom is a factor and the field shows percent, so a factor of 0.5 reads as 50.
    m_field->setRange(handler.minZoom() * 100, handler.maxZoom() * 100);
    m_field->setSuffix(QStringLiteral("%"));
    m_field->setDecimals(1);
    row->addWidget(m_field);
    row->addSpacing(1);
    // The image buttons join the frame's row where they are made.
    m_zoomOut = VL_TryCreateImageToolButton(
        this, QStringLiteral("loupe_zoom_out.png"), tr("Zoom out"), QKeySequence(), false);
    row->addSpacing(1);
    m_slider = new ZoomSlider(handler, this);
    m_slider->setObjectName(QStringLiteral("zoomSlider"));
    row->addWidget(m_slider);
    row->addSpacing(1);
    m_zoomIn = VL_TryCreateImageToolButton(
        this, QStringLiteral("loupe_zoom_in.png"), tr("Zoom in"), QKeySequence(), false);
    m_actualSize = VL_TryCreateImageToolButton(this, QStringLiteral("loupe_zoom_actual.png"),
        tr("Zoom to actual size"), QKeySequence(), false);
    row->addSpacing(1);
    m_zoomOut->setObjectName(QStringLiteral("zoomOutButton"));
    m_zoomIn->setObjectName(QStringLiteral("zoomInButton"));
    m_actualSize->setObjectName(QStringLiteral("actualSizeButton"));

    connect(view, &VLDibView::zoomChangedPerc, this, &ViewFinderZoomCtrl::showZoom);
    connect(m_field, &QDoubleSpinBox::valueChanged, view, &VLDibView::setZoomPerc);
    connect(m_slider, &ZoomSlider::zoomChanged, view, &VLDibView::setZoom);
    connect(m_zoomIn, &QToolButton::clicked, view, &VLDibView::zoomIn);
    connect(m_zoomOut, &QToolButton::clicked, view, &VLDibView::zoomOut);
    connect(m_actualSize, &QToolButton::clicked, view, &VLDibView::zoomActual);

    // The connections report only later changes, so the current zoom is read once here.
    showZoom(view->currentZoom() * 100);
    m_slider->onZoomUpdated(view->currentZoom());
    updateFrame(view, false);
}

ViewFinderZoomCtrl::~ViewFinderZoomCtrl() = default;

void ViewFinderZoomCtrl::showZoom(double percent)
{
    // A zoom of 0.33333 arrives as 33.333 and is stored as 33.3; unblocked, valueChanged would set
    // the view to 33.3 %.
    const QSignalBlocker blocker(m_field);
    m_field->setValue(percent);
}

void ViewFinderZoomCtrl::updateFrame(VLDibView*, bool)
{
    // The guarded pointer is null once the view is destroyed; document is then false, and the
    // short-circuits below never touch the view.
    const bool document = m_view && m_view->getDocument(true);
    m_zoomIn->setEnabled(document && m_view->canZoomIn());
    m_zoomOut->setEnabled(document && m_view->canZoomOut());
    // The tolerance absorbs floating-point error: 1.0000001 counts as actual size, 1.001 does not.
    m_actualSize->setEnabled(document && std::abs(m_view->currentZoom() - 1.0) >= 1e-6);
}

} // namespace VL
