/*
 * Stacks a loupe above a row of controls and keeps it in step with the main view. The row shows
 * the main view's zoom control in viewfinder mode and the loupe's zoom buttons in loupe mode. The
 * main view's dibAreaViewed signal brings new documents and the viewed area to the loupe, while
 * mode and zoom changes travel both ways between the loupe and the controls.
 */
#include "ViewFinder.h"

#include "SegmentedButton.h"
#include "SegmentedButtonControl.h"
#include "VLDibView.h"
#include "VLPluginMainWndParams.h"
#include "ViewFinderZoomCtrl.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace VL {

namespace {

    constexpr int kMinimumHeight = 150;
    constexpr int kStackMinimumHeight = 16;
    enum Page { ZoomPage = 0, LoupeZoomPage = 1 };

} // namespace

ViewFinder::ViewFinder(
    QWidget* parent, VLDibView* view, ImageLoupe* loupe, VLPluginMainWndParams* params)
    : VLFrame(parent)
    , m_view(view)
    , m_loupe(loupe)
{
    setCompanion(params);
    setMinimumHeight(kMinimumHeight);

    // Without a record, or with a stored zoom outside 0..3, the 1x button starts checked.
    int checked = params ? params->loupeZoom : 0;
    if (checked < ImageLoupe::Zoom_1x || checked >= ImageLoupe::TotalZooms)
        checked = ImageLoupe::Zoom_1x;
    QList<SegmentedButton*> buttons;
    // The button ids are the LoupeZoom values, so a clicked id can go straight to setLoupeZoom: id
    // 2 reads "4x".
    for (int id = 0; id < ImageLoupe::TotalZooms; ++id) {
        auto* button = new SegmentedButton(true, id);
        button->setText(QStringLiteral("%1x").arg(int(ImageLoupe::zoomFactor(id))));
        button->setChecked(id == checked);
        buttons << button;
    }

    m_stack = new QStackedWidget(this);
    m_stack->setMinimumHeight(kStackMinimumHeight);
    m_zoomCtrl = new ViewFinderZoomCtrl(view, m_stack);
    m_buttons = new SegmentedButtonControl(buttons, m_stack);
    m_buttons->setObjectName(QStringLiteral("loupeZoomButtons"));
    m_stack->insertWidget(ZoomPage, m_zoomCtrl);
    m_stack->insertWidget(LoupeZoomPage, m_buttons);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The loupe takes the height the controls below it leave.
    column->addWidget(loupe, 1);
    // The window keeps its loupe hidden until a panel takes it.
    loupe->show();
    column->addWidget(m_stack);

    connect(view, &VLDibView::stateChanged, this, &ViewFinder::updateFrame);
    connect(view, &VLDibView::stateChanged, m_zoomCtrl, &ViewFinderZoomCtrl::updateFrame);
    connect(view, &VLDibView::dibAreaViewed, this, &ViewFinder::onDibAreaViewed);
    connect(loupe, &ImageLoupe::loupeModeChanged, this, &ViewFinder::onLoupeModeChanged);
    connect(loupe, &ImageLoupe::loupeZoomChanged, this,
        qOverload<ImageLoupe::LoupeZoom>(&ViewFinder::onLoupeZoomChanged));
    connect(m_buttons, qOverload<int>(&SegmentedButtonControl::buttonClicked), this,
        qOverload<int>(&ViewFinder::onLoupeZoomChanged));

    // The window may have restored the loupe's mode before the panel was made.
    m_stack->setCurrentIndex(loupe->loupeMode() == ImageLoupe::Loupe ? LoupeZoomPage : ZoomPage);
}

ViewFinder::~ViewFinder() = default;

void ViewFinder::updateFrame(VLDibView*, bool) { }

// The mode goes first, because setViewedArea does nothing while the loupe is in loupe mode.
// setLoupeMode emits loupeModeChanged even for an unchanged mode, so vfModeChanged goes out from
// onLoupeModeChanged and again here; receivers must accept repeats.
void ViewFinder::switchMode(bool loupe)
{
    if (!m_loupe || !m_view)
        return;
    m_loupe->setLoupeMode(loupe ? ImageLoupe::Loupe : ImageLoupe::ViewFinder);
    m_loupe->setViewedArea(m_view->viewedArea());
    emit vfModeChanged(loupe);
}

void ViewFinder::zoomIn()
{
    if (m_view)
        m_view->zoomIn();
}

void ViewFinder::zoomOut()
{
    if (m_view)
        m_view->zoomOut();
}

void ViewFinder::zoomActual()
{
    if (m_view)
        m_view->zoomActual();
}

void ViewFinder::onLoupeModeChanged(ImageLoupe::LoupeMode mode)
{
    const bool loupe = mode == ImageLoupe::Loupe;
    m_stack->setCurrentIndex(loupe ? LoupeZoomPage : ZoomPage);
    emit vfModeChanged(loupe);
}

void ViewFinder::onLoupeZoomChanged(ImageLoupe::LoupeZoom zoom) { onLoupeZoomChanged(int(zoom)); }

// Reached from a button click and from the loupe's own signal. Clicking 4x stores 2, the loupe
// emits loupeZoomChanged, and this runs again inside the first call; the value is then unchanged,
// so no further signal follows and the recursion ends.
void ViewFinder::onLoupeZoomChanged(int zoom)
{
    if (!m_loupe)
        return;
    m_loupe->setLoupeZoom(zoom);
    // The loupe's value: one outside the buttons counts as 1x.
    if (SegmentedButton* button = m_buttons->button(m_loupe->loupeZoom()))
        button->setChecked(true);
}

void ViewFinder::onDibAreaViewed()
{
    if (!m_loupe || !m_view)
        return;
    if (m_view->getDocument(true) != m_loupe->getDocument(true)) {
        m_loupe->setDocuments(m_view->getDocument(true), m_view->getDocument(false));
        // Applies the stored zoom to the new documents in loupe mode; as a viewfinder the loupe
        // only stores it again.
        m_loupe->setLoupeZoom(m_loupe->loupeZoom());
    }
    m_loupe->setViewedArea(m_view->viewedArea());
    // setViewedArea moves the frame without asking for a repaint, so it is requested here.
    m_loupe->viewport()->update();
}

} // namespace VL
