/*
 * Shows one or two documents at a shared zoom and scroll position and keeps layout, scroll bars
 * and overlay controls in step. The viewport is split into areas, the scroll bars give the visible
 * document part, and from both come the picture rectangles that coordinate mapping, repaints and
 * controls use. The view centre, held in document coordinates, carries the position across zooming
 * and resizing. Changes of size, margins, split mode or documents go through relayout and zoom
 * changes through applyZoom; both rely on updateScrollBars. A second instance, built on demand,
 * serves as the full-screen view.
 */
#include "VLDibView.h"

#include "CustomPopup.h"
#include "FadeScrollBar.h"
#include "ImageViewPainting.h"
#include "TurnViewsButton.h"
#include "VLDibView_p.h"
#include "VLPluginMainWndBase.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMutexLocker>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace VL {

namespace {

    /// Runs a call with the animate-zoom flag cleared and restores it after.
    template <class F> void withoutAnimation(int& flag, F call)
    {
        const int saved = flag;
        flag = 0;
        call();
        flag = saved;
    }

} // namespace

VLDibView::VLDibView(
    VLDibDocument* original, VLDibDocument* processed, QWidget* parent, bool withControls)
    : QAbstractScrollArea(parent)
    , d(std::make_unique<Private>())
{
    // Runs before the connections below, so its documentsUpdated signal triggers no layout here;
    // the constructor does the first layout itself.
    setDocuments(original, processed);
    connect(this, &VLDibView::zoomChanged, this, &VLDibView::updateToolButtons);
    connect(this, &VLDibView::splitModeChanged, this, &VLDibView::updateToolButtons);
    connect(this, &VLDibView::toolChanged, this, &VLDibView::updateToolButtons);
    connect(this, &VLDibView::documentsUpdated, this, &VLDibView::updateToolButtons);
    connect(this, &VLDibView::documentsUpdated, this, &VLDibView::updateLayout);
    connect(this, &VLDibView::documentsUpdated, this, &VLDibView::resetFadeTimer);
    // The smooth pictures are painted many times: converted once, on the worker.
    d->scaler.setForPainting(true);
    connect(&d->scaler, &ViewScaler::ready, this, &VLDibView::repaintPictures);

    setFrameShape(QFrame::NoFrame);
    // The view's own palette shows around the pictures.
    setAutoFillBackground(true);
    viewport()->setAutoFillBackground(false);
    layoutAreas();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    updateScrollBars();
    emit dibAreaViewed();
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    VL_RegisterImageViewResources();
    // Loaded after the registration above, which supplies the image. A hot spot of -1, -1 means
    // the centre of the pixmap.
    d->zoomCursor = QCursor(QPixmap(QStringLiteral(":/images/navi_zoom_cursor.png")), -1, -1);

    if (withControls) {
        // Created after updateScrollBars, as each strip copies the native bar's current range and
        // value. Their places are set by updateViewRects at the end of this block.
        d->controls << new TurnViewsButton(this)
                    << new FadeScrollBar(FadeScrollBar::Horizontal, 0, this)
                    << new FadeScrollBar(FadeScrollBar::Vertical, 0, this)
                    << new FadeScrollBar(FadeScrollBar::Horizontal, 1, this)
                    << new FadeScrollBar(FadeScrollBar::Vertical, 1, this);
        d->fadeIn = new QPropertyAnimation(this, "fadeControlsOpacity", this);
        d->fadeOut = new QPropertyAnimation(this, "fadeControlsOpacity", this);
        connect(d->fadeIn, &QPropertyAnimation::finished, this, &VLDibView::resetFadeTimer);
        d->fadeTimer = new QTimer(this);
        connect(d->fadeTimer, &QTimer::timeout, this, &VLDibView::fadeControlsOut);
        d->fadeTimer->start(kFadeDelay);
        updateViewRects();
    }
    d->fullScreenShortcut = new QShortcut(this);
    d->fullScreenShortcut->setContext(Qt::WindowShortcut);
    connect(d->fullScreenShortcut, &QShortcut::activated, this, &VLDibView::toggleFullScreen);
}

VLDibView::~VLDibView()
{
    d->scaler.forget();
    // The pop-up has no parent; the full-screen view inside it goes with it.
    delete d->fullScreenPopup;
    qDeleteAll(d->controls);
}

QRectF VLDibView::viewedArea() const { return d->viewed; }

// ---- layout ---------------------------------------------------------------------------

void VLDibView::layoutAreas()
{
    // Empty rectangles are how other methods see that there is nothing to show; zoomFit tests the
    // areas before it divides by the document size.
    if (!d->hasDocuments()) {
        d->area1 = d->area2 = d->viewed = d->docRect1 = d->docRect2 = QRectF();
        return;
    }
    const QSize size = viewport()->size();
    int x = d->marginLeft;
    int y = d->marginTop;
    int w = std::max(0, size.width() - d->marginLeft - d->marginRight);
    int h = std::max(0, size.height() - d->marginTop - d->marginBottom);
    switch (d->splitMode) {
    case SplitSeparatedSideBySide: {
        // The undivided side is made even and the divided one is shared equally. A width of 805
        // from 0 with a gap of 10 gives two halves of 397, the second from 407, with one pixel
        // left over.
        h -= h % 2;
        const int half = std::max(0, (w - d->gap) / 2);
        d->area1 = QRectF(x, y, half, h);
        d->area2 = QRectF(x + half + d->gap, y, half, h);
        break;
    }
    case SplitSeparatedStacked: {
        w -= w % 2;
        const int half = std::max(0, (h - d->gap) / 2);
        d->area1 = QRectF(x, y, w, half);
        d->area2 = QRectF(x, y + half + d->gap, w, half);
        break;
    }
    default:
        // Single and combined modes use one area, so the second stays empty and so does the second
        // picture rectangle.
        d->area1 = QRectF(x, y, w - w % 2, h - h % 2);
        d->area2 = QRectF();
        break;
    }
}

void VLDibView::updateViewRects()
{
    layoutAreas();
    if (d->hasDocuments()) {
        const double zoom = currentZoom();
        const double docW = d->docWidth();
        const double docH = d->docHeight();
        const QRectF scaled(0, 0, docW * zoom, docH * zoom);
        // Measured from the area's own corner: a document 1000 wide at zoom 0.5 is 500 wide, so a
        // 300-pixel area shows 300 of it.
        QRectF r1 = scaled & QRectF(QPointF(0, 0), d->area1.size());
        QRectF r2 = scaled & QRectF(QPointF(0, 0), d->area2.size());

        // Scroll values are zoomed pixels, so dividing by the zoom gives document units: a value
        // of 100 at zoom 0.5 starts the view at 200, and 300 pixels span 600. Only the first area
        // counts, as both pictures show the same part.
        QRectF viewed((horizontalScrollBar()->value() + r1.x()) / zoom,
            (verticalScrollBar()->value() + r1.y()) / zoom, r1.width() / zoom, r1.height() / zoom);
        // Rounding in the division may exceed the document by a trace. Cutting the size first
        // keeps the upper limit of std::clamp at zero or more, which it requires.
        viewed.setWidth(std::min(viewed.width(), docW));
        viewed.setHeight(std::min(viewed.height(), docH));
        viewed.moveLeft(std::clamp(viewed.x(), 0.0, docW - viewed.width()));
        viewed.moveTop(std::clamp(viewed.y(), 0.0, docH - viewed.height()));
        d->viewed = viewed;

        // A picture smaller than its area is centred: 200 pixels in an area of 300 from 310 start
        // at 360. The result is rounded to whole pixels.
        const auto place = [](QRectF r, const QRectF& area) {
            if (r.isEmpty())
                return QRectF();
            r.moveTopLeft(area.topLeft());
            if (r.width() < area.width())
                r.moveLeft(area.x() + (area.width() - r.width()) / 2);
            if (r.height() < area.height())
                r.moveTop(area.y() + (area.height() - r.height()) / 2);
            return QRectF(qRound(r.x()), qRound(r.y()), qRound(r.width()), qRound(r.height()));
        };
        d->docRect1 = place(r1, d->area1);
        d->docRect2 = place(r2, d->area2);
    }
    // Last, because the controls read the area and picture rectangles just set. It also runs
    // without documents, so that the strips vanish.
    for (FadeControl* control : std::as_const(d->controls))
        control->updatePosition();
}

void VLDibView::updateScrollBars()
{
    if (!d->hasDocuments())
        return;
    layoutAreas();
    QRectF page;
    if (d->area1.width() > 0 && d->area1.height() > 0)
        page = d->area1;
    else if (d->area2.width() > 0 && d->area2.height() > 0)
        page = d->area2;
    else
        return;
    const int pageW = qRound(page.width());
    const int pageH = qRound(page.height());
    const double zoom = currentZoom();
    QScrollBar* hbar = horizontalScrollBar();
    QScrollBar* vbar = verticalScrollBar();

    // Setting range and value can call scrollContentsBy, which returns at once while busy is set.
    // Otherwise it would store a half-updated position as the centre that is used a few lines
    // below.
    d->busy = true;
    hbar->setPageStep(pageW);
    vbar->setPageStep(pageH);
    // A picture smaller than the page gives a negative maximum, which QScrollBar raises to the
    // minimum, so the range is 0 to 0 and nothing scrolls.
    hbar->setRange(0, qRound(d->docWidth() * zoom) - pageW);
    vbar->setRange(0, qRound(d->docHeight() * zoom) - pageH);
    hbar->setSingleStep(10);
    vbar->setSingleStep(10);
    // Puts the stored centre in the middle of the page: centre 500 at zoom 0.5 with a 300-pixel
    // page gives 250 - 150 = 100.
    const int h = int(zoom * d->centreX - qRound(pageW / 2.0) + 0.5);
    const int v = int(zoom * d->centreY - qRound(pageH / 2.0) + 0.5);
    hbar->setValue(h);
    vbar->setValue(v);
    const bool clamped = hbar->value() != h || vbar->value() != v;
    d->busy = false;

    // An animated zoom does not return to the event loop between frames, so an update would merge
    // them and only a repaint shows each one.
    if (d->animateZoom)
        viewport()->repaint();
    else
        viewport()->update();
    updateCursorAtPointer();
    if (clamped) {
        // The centre cannot be reached: keep what is shown as the new centre.
        updateViewRects();
        // With a document 1000 wide, zoom 0.5 and a 300-pixel page, values go up to 200. A centre
        // of 900 asks for 300, so the view stops at 400 to 1000 and the centre becomes 700.
        storeViewCentre();
    }
    fadeControls(true);
    updateViewRects();
}

void VLDibView::storeViewCentre()
{
    // Reads the viewed rectangle, so updateViewRects must have run since the last scroll or zoom.
    d->centreX = d->viewed.x() + d->viewed.width() / 2;
    d->centreY = d->viewed.y() + d->viewed.height() / 2;
}

void VLDibView::relayout()
{
    // applyZoom clears the fit mode, hence the mode is handed over to be remembered again.
    // updateScrollBars still follows, because applyZoom stops early when the zoom has not changed,
    // though the areas may have.
    if (d->fitMode != FitNone)
        withoutAnimation(
            d->animateZoom, [this] { zoomFit(static_cast<ZoomFitMode>(d->fitMode), true); });
    updateScrollBars();
    emit dibAreaViewed();
}

void VLDibView::updateLayout() { relayout(); }

void VLDibView::resizeEvent(QResizeEvent*)
{
    relayout();
    emit dibAreaViewed();
}

void VLDibView::scrollContentsBy(int dx, int dy)
{
    if (d->busy)
        return;
    fadeControls(true);
    updateViewRects();
    storeViewCentre();
    emit dibAreaViewed();
    QAbstractScrollArea::scrollContentsBy(dx, dy);
}

void VLDibView::scrollToCenteredPosition(QPointF point)
{
    if (!d->hasDocuments())
        return;
    const double zoom = currentZoom();
    const QPointF centre = d->viewed.center();
    // Both bars move as one step: busy silences the handler, and the work it would do follows once
    // below. The distance is in zoomed pixels, so a point 10 units off the centre at zoom 2
    // scrolls by 20.
    d->busy = true;
    horizontalScrollBar()->setValue(
        int(horizontalScrollBar()->value() + zoom * (point.x() - centre.x())));
    verticalScrollBar()->setValue(
        int(verticalScrollBar()->value() + zoom * (point.y() - centre.y())));
    d->busy = false;
    repaintPictures();
    updateViewRects();
    storeViewCentre();
    emit dibAreaViewed();
}

void VLDibView::setScrollBarsVisible(bool visible)
{
    const Qt::ScrollBarPolicy policy = visible ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    setHorizontalScrollBarPolicy(policy);
    setVerticalScrollBarPolicy(policy);
    if (!visible) {
        updateScrollBars();
        emit dibAreaViewed();
    }
}

bool VLDibView::canScroll() const
{
    return horizontalScrollBar()->maximum() > horizontalScrollBar()->minimum()
        || verticalScrollBar()->maximum() > verticalScrollBar()->minimum();
}

QSize VLDibView::sizeHint() const
{
    if (!d->hasDocuments())
        return QSize(256, 256);
    const double zoom = currentZoom();
    return QSize(qRound(d->docWidth() * zoom) + 2, qRound(d->docHeight() * zoom) + 2);
}

// ---- zoom -----------------------------------------------------------------------------

double VLDibView::currentZoom() const { return d->zoomHandler.zoom(); }

ZoomHandler& VLDibView::zoomHandler() { return d->zoomHandler; }

void VLDibView::applyZoom(double zoom, bool emitZoomChanged)
{
    // The lock is held across the whole change, including the repaints of an animation, so each
    // early return has to release it. Nothing called in between may zoom this view.
    d->zoomMutex.lock();
    // Setting a zoom ends fitting, even if the value turns out the same; zoomFit puts its mode
    // back afterwards.
    d->fitMode = FitNone;
    if (!d->hasDocuments()) {
        d->zoomHandler.setZoom(zoom);
        d->zoomMutex.unlock();
        return;
    }
    if (zoom == currentZoom()) {
        d->zoomMutex.unlock();
        return;
    }
    fadeControls(true);
    // Neither side may shrink below one pixel. For 2000 by 10 at 0.05 the height would be 0.5, so
    // the zoom is raised to 0.1.
    if (d->docWidth() * zoom < 1)
        zoom = 1.0 / d->docWidth();
    if (d->docHeight() * zoom < 1)
        zoom = 1.0 / d->docHeight();

    if (!d->animateZoom) {
        d->zoomHandler.setZoom(zoom);
        updateScrollBars();
    } else {
        // Frames at a constant ratio, at least 7 % apart, six of them for large steps; the
        // last frame lands on the target with the chosen quality.
        double current = currentZoom();
        const double ratio = zoom >= current ? zoom / current : current / zoom;
        const double factor = std::max(std::pow(ratio, 1.0 / 6.0), 1.07);
        // Going from 0.25 to 1 the factor is about 1.26 and the tolerance 1.13: frames at 0.31,
        // 0.40, 0.50, 0.63 and 0.79 lead to the target as the sixth. Stopping within half a step
        // avoids a tiny last one; 1 to 1.1 takes a single frame, since 1.07 already passes 1.1 /
        // 1.035.
        const double tolerance = (factor - 1) / 2 + 1;
        const int quality = d->zoomQuality;
        d->zoomQuality = 0;
        for (bool last = false; !last;) {
            double next = zoom;
            if (current < zoom) {
                next = current * factor;
                last = next > zoom / tolerance;
            } else if (current > zoom) {
                next = current / factor;
                last = zoom * tolerance > next;
            } else {
                last = true;
            }
            if (last) {
                next = zoom;
                d->zoomQuality = quality;
            }
            d->zoomHandler.setZoom(next);
            updateScrollBars();
            current = next;
        }
    }
    const double result = currentZoom();
    // Signals go out with the zoom lock released: a receiver may zoom this view again.
    d->zoomMutex.unlock();
    if (emitZoomChanged)
        emit zoomChanged(result);
    emit zoomChangedPerc(result * 100);
    emit dibAreaViewed();
}

void VLDibView::zoomIn() { applyZoom(d->zoomHandler.nextLevel(), true); }

void VLDibView::zoomOut() { applyZoom(d->zoomHandler.previousLevel(), true); }

void VLDibView::zoomActual() { applyZoom(1.0, true); }

void VLDibView::setZoom(double zoom)
{
    withoutAnimation(d->animateZoom, [&] { applyZoom(zoom, true); });
}

void VLDibView::setZoomPerc(double percent)
{
    const double zoom = percent / 100;
    // Ignores such a percentage, where applyZoom would raise it to the one-pixel limit.
    if (d->hasDocuments() && (d->docWidth() * zoom < 1 || d->docHeight() * zoom < 1))
        return;
    setZoom(zoom);
}

bool VLDibView::canZoomIn() const { return d->zoomHandler.nextLevel() > currentZoom(); }

bool VLDibView::canZoomOut() const
{
    const double zoom = currentZoom();
    return d->zoomHandler.previousLevel() < zoom && d->docWidth() * zoom > 1
        && d->docHeight() * zoom > 1;
}

void VLDibView::zoomFit(ZoomFitMode mode, bool remember)
{
    // The areas are worked out afresh, since a change of margin, mode or size may come here before
    // updateScrollBars has run.
    layoutAreas();
    QRectF area;
    if (d->area1.width() > 0 && d->area1.height() > 0)
        area = d->area1;
    else if (d->area2.width() > 0 && d->area2.height() > 0)
        area = d->area2;
    else {
        // Nothing to fit into yet (no documents, or a view not laid out): the mode still
        // holds, so that the first layout fits by it.
        d->fitMode = remember ? mode : FitNone;
        return;
    }
    // One pixel less than the area, so that rounding cannot make the picture overflow the page and
    // start scrolling. An area of 301 by 201 and a document of 600 by 1000 give 0.5 and 0.2:
    // FitToViewport takes 0.2 and shows the whole, the other mode takes 0.5 and scrolls down.
    const double sx = (area.width() - 1) / d->docWidth();
    const double sy = (area.height() - 1) / d->docHeight();
    // Fitting never enlarges.
    const double zoom = std::min(mode == FitToViewport ? std::min(sx, sy) : std::max(sx, sy), 1.0);
    // The mode is stored after applyZoom, which clears it, and zoomChanged is held back until then
    // so that receivers see the new mode.
    applyZoom(zoom, false);
    d->fitMode = remember ? mode : FitNone;
    emit zoomChanged(currentZoom());
}

VLDibView::ZoomFitMode VLDibView::zoomFitMode() const
{
    return static_cast<ZoomFitMode>(d->fitMode);
}

// Only stores the mode; the next relayout applies it.
void VLDibView::setZoomFitMode(ZoomFitMode mode) { d->fitMode = mode; }

int VLDibView::zoomQuality() const { return d->zoomQuality; }

void VLDibView::setZoomQuality(int quality) { d->zoomQuality = quality; }

QPointF VLDibView::mapToDocument(const QPointF& point) const
{
    for (const QRectF* r : { &d->docRect1, &d->docRect2 }) {
        // Both pictures show the same document part, so a point in either maps alike: with a
        // picture 300 wide from 50 showing 600 units from 200, x = 100 gives 50 * 600 / 300 + 200
        // = 300. Outside both the result is (-1, -1).
        if (r->isEmpty() || !r->contains(point))
            continue;
        return QPointF((point.x() - r->x()) * d->viewed.width() / r->width() + d->viewed.x(),
            (point.y() - r->y()) * d->viewed.height() / r->height() + d->viewed.y());
    }
    return QPointF(-1, -1);
}

QRectF VLDibView::areaRect(int index) const { return index == 2 ? d->area2 : d->area1; }

QRectF VLDibView::pictureRect(int index) const { return index == 2 ? d->docRect2 : d->docRect1; }

const QList<FadeControl*>& VLDibView::overlayControls() const { return d->controls; }

// ---- margins --------------------------------------------------------------------------

int VLDibView::fitMarginLeft() const { return d->marginLeft; }
int VLDibView::fitMarginTop() const { return d->marginTop; }
int VLDibView::fitMarginRight() const { return d->marginRight; }
int VLDibView::fitMarginBottom() const { return d->marginBottom; }

void VLDibView::setFitMarginLeft(int margin)
{
    d->marginLeft = margin;
    relayout();
}

void VLDibView::setFitMarginTop(int margin)
{
    d->marginTop = margin;
    relayout();
}

void VLDibView::setFitMarginRight(int margin)
{
    d->marginRight = margin;
    relayout();
}

void VLDibView::setFitMarginBottom(int margin)
{
    d->marginBottom = margin;
    relayout();
}

void VLDibView::setAllFitMargins(int margin)
{
    d->marginLeft = d->marginTop = d->marginRight = d->marginBottom = margin;
    relayout();
}

// ---- split modes and tools ------------------------------------------------------------

bool VLDibView::showsBothDocuments() const
{
    // Depends on the enum keeping the four split modes together between these two.
    return d->splitMode >= SplitSeparatedSideBySide && d->splitMode <= SplitCombinedStacked;
}

VLDibView::SplitMode VLDibView::splitMode() const { return static_cast<SplitMode>(d->splitMode); }

void VLDibView::setSplitMode(SplitMode mode)
{
    d->splitMode = mode;
    relayout();
    // Remembered so that setSplit_ShowCombined and setSplit_ShowSeparated return to the last
    // orientation; single-picture modes leave it alone.
    if (mode == SplitSeparatedSideBySide || mode == SplitCombinedSideBySide)
        d->sideBySide = true;
    else if (mode == SplitSeparatedStacked || mode == SplitCombinedStacked)
        d->sideBySide = false;
    emit splitModeChanged(mode);
}

void VLDibView::setSplitAndRelayout(int mode)
{
    d->splitMode = mode;
    relayout();
    emit splitModeChanged(static_cast<SplitMode>(mode));
}

void VLDibView::setSplit_ShowOrig()
{
    // The state is sent even when nothing changes, so listeners are refreshed after each request.
    if (d->splitMode == SplitOriginal)
        emitState();
    else
        setSplitAndRelayout(SplitOriginal);
}

void VLDibView::setSplit_ShowProc()
{
    if (d->splitMode == SplitProcessed)
        emitState();
    else
        setSplitAndRelayout(SplitProcessed);
}

void VLDibView::setSplit_ShowCombined()
{
    if (d->splitMode == SplitCombinedSideBySide || d->splitMode == SplitCombinedStacked)
        emitState();
    else
        setSplitAndRelayout(d->sideBySide ? SplitCombinedSideBySide : SplitCombinedStacked);
}

void VLDibView::setSplit_ShowSeparated()
{
    if (d->splitMode == SplitSeparatedSideBySide || d->splitMode == SplitSeparatedStacked)
        emitState();
    else
        setSplitAndRelayout(d->sideBySide ? SplitSeparatedSideBySide : SplitSeparatedStacked);
}

void VLDibView::turnViews()
{
    int mode;
    switch (d->splitMode) {
    case SplitSeparatedSideBySide:
        mode = SplitSeparatedStacked;
        break;
    case SplitSeparatedStacked:
        mode = SplitSeparatedSideBySide;
        break;
    case SplitCombinedSideBySide:
        mode = SplitCombinedStacked;
        break;
    case SplitCombinedStacked:
        mode = SplitCombinedSideBySide;
        break;
    default:
        return;
    }
    d->splitMode = mode;
    relayout();
    d->sideBySide = mode == SplitSeparatedSideBySide || mode == SplitCombinedSideBySide;
    emit splitModeChanged(static_cast<SplitMode>(mode));
}

void VLDibView::updateToolButtons() { emitState(); }

void VLDibView::emitState()
{
    // The busy flag belongs to the main window (its execution manager's render, or OK's
    // preparation); a window without one is never busy.
    if (VLPluginMainWndBase* window = VLPluginMainWndBase::instance())
        emit stateChanged(this, window->isBusy());
}

VLDibView::MousePressMode VLDibView::mousePressMode() const
{
    return static_cast<MousePressMode>(d->tool);
}

void VLDibView::setTool_Pan()
{
    d->tool = ToolPan;
    updateCursor();
    emit toolChanged(ToolPan);
}

void VLDibView::setTool_Zoom()
{
    d->tool = ToolZoom;
    updateCursor();
    emit toolChanged(ToolZoom);
}

// ---- documents ------------------------------------------------------------------------

void VLDibView::setDocuments(VLDibDocument* original, VLDibDocument* processed)
{
    // The old documents may go once they are replaced: the worker leaves them first.
    d->scaler.forget();
    // A single document stands for both. A pair with unequal rectangles is refused and the present
    // documents stay, because one zoom and one viewed rectangle serve both. With two nulls the
    // present ones stay too, but the centre is reset and the signal still goes out.
    if (original) {
        if (!processed)
            processed = original;
        else if (processed->documentRect() != original->documentRect())
            return;
        d->original = original;
        d->processed = processed;
    } else if (processed) {
        d->original = d->processed = processed;
    }
    if (d->original) {
        d->centreX = d->docWidth() / 2;
        d->centreY = d->docHeight() / 2;
    }
    {
        QMutexLocker lock(&d->documentsMutex);
        if (d->fullScreenView)
            d->fullScreenView->setDocuments(d->original, d->processed);
    }
    // Sent unlocked: receivers may toggle full screen, which takes the documents lock.
    emit documentsUpdated();
}

VLDibDocument* VLDibView::getDocument(bool original) const
{
    return original ? d->original : d->processed;
}

void VLDibView::updateDibArea(QRect area, bool direct)
{
    const QRectF a = QRectF(area) & d->viewed;
    if (!a.isEmpty()) {
        const bool second
            = d->splitMode == SplitSeparatedSideBySide || d->splitMode == SplitSeparatedStacked;
        // Separated modes refresh the second picture, the others the first. With 600 units from
        // 200 shown in 300 pixels from 50, an area from 260 and 61 wide covers 80 to 110.5, and
        // toAlignedRect widens it to whole pixels.
        const QRectF& t = second ? d->docRect2 : d->docRect1;
        const QRectF& v = d->viewed;
        const QRect screen = QRectF(t.x() + (a.x() - v.x()) * t.width() / v.width(),
            t.y() + (a.y() - v.y()) * t.height() / v.height(), a.width() * t.width() / v.width(),
            a.height() * t.height() / v.height())
                                 .toAlignedRect();
        if (direct)
            viewport()->repaint(screen);
        else
            viewport()->update(screen);
    }
    // The full-screen view shows another part of the document: it decides for itself.
    QMutexLocker lock(&d->documentsMutex);
    if (d->fullScreenView)
        d->fullScreenView->updateDibArea(area, direct);
}

// ---- appearance -----------------------------------------------------------------------

void VLDibView::setBackgroundColor(const QColor& colour)
{
    QPalette palette = this->palette();
    palette.setBrush(backgroundRole(), colour);
    setPalette(palette);
    setGround(colour);
}

void VLDibView::setBackgroundImage(const QString& name)
{
    d->backgroundImage = name;
    const QPixmap picture(QStringLiteral(":/images/") + name);
    QPalette palette = this->palette();
    palette.setBrush(backgroundRole(), picture);
    setPalette(palette);
    // A picture that fails to load gives an empty brush, which is not opaque, so setGround
    // switches the opaque-paint attribute off.
    setGround(picture.isNull() ? QBrush() : QBrush(picture));
}

void VLDibView::setGround(const QBrush& ground)
{
    d->ground = ground;
    // An opaque ground covers the view's own: what lies under the viewport is not painted.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, ground.isOpaque());
    viewport()->update();
    // Full screen shows the picture on the same ground (the background lighting).
    QMutexLocker lock(&d->documentsMutex);
    if (d->fullScreenView)
        d->fullScreenView->setGround(ground);
}

void VLDibView::setControlsBackgroundImage(const QString& name)
{
    d->controlsBackgroundImage = name;
    for (FadeControl* control : std::as_const(d->controls))
        control->setBkgndImage(name);
}

void VLDibView::setOriginalOnPressEnabled(bool enabled) { d->compareOnPress = enabled; }

void VLDibView::setShadowEnabled(bool enabled)
{
    d->shadow = enabled ? 1 : 0;
    viewport()->update();
}

// ---- full screen ----------------------------------------------------------------------

void VLDibView::setFullScreenShortcut(const QKeySequence& sequence)
{
    d->fullScreenShortcut->setKey(sequence);
}

void VLDibView::toggleFullScreen()
{
    QMutexLocker lock(&d->documentsMutex);
    // Built on the first call and then kept; closing only hides it. setDocuments, updateDibArea
    // and setGround pass changes to the view inside, so it is current when shown again.
    if (!d->fullScreenPopup) {
        // A frameless pop-up of its own that covers the primary screen: it takes the keys
        // and the pointer while it is open, Esc closes it, and the window it opened from
        // gets the focus back when it closes.
        d->fullScreenView = new VLDibView(d->original, d->processed, this, false);
        d->fullScreenView->setAllFitMargins(0);
        d->fullScreenView->setSplitMode(SplitProcessed);
        d->fullScreenView->setOriginalOnPressEnabled(false);
        d->fullScreenView->setGround(d->ground);
        auto* popup = new CustomPopup(nullptr);
        popup->setObjectName(QStringLiteral("fullScreenPopup"));
        // No frame, not even where the platform would give pop-ups one: the picture's window
        // is the screen's rectangle.
        popup->setWindowFlag(Qt::FramelessWindowHint);
        popup->setWidget(d->fullScreenView);
        popup->installEventFilter(this);
        d->fullScreenPopup = popup;
    }
    if (d->fullScreenPopup->isVisible()) {
        d->fullScreenPopup->hide();
        return;
    }
    if (QScreen* screen = QGuiApplication::primaryScreen())
        d->fullScreenPopup->setGeometry(screen->geometry());
    // The geometry is set first, since the fit depends on the size. The mode is remembered, so a
    // resize that arrives with the show fits again.
    d->fullScreenView->zoomFit(FitToViewport, true);
    d->fullScreenPopup->show();
}

bool VLDibView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == d->fullScreenPopup && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence sequence = d->fullScreenShortcut->key();
        const QKeySequence pressed(key->keyCombination());
        // An unset shortcut is empty and must not match. Whatever is done here, the event goes on
        // to the pop-up, which still sees keys such as Esc.
        if (!sequence.isEmpty() && pressed == sequence)
            toggleFullScreen();
        else
            activateWindowShortcut(pressed);
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void VLDibView::activateWindowShortcut(const QKeySequence& pressed)
{
    // The pop-up is a window of its own: the window's shortcuts would not hear its keys.
    const QList<QShortcut*> shortcuts = window()->findChildren<QShortcut*>();
    // Repeats by hand the conditions under which a window shortcut would fire, and skips the
    // full-screen one, which eventFilter has handled. Only the first match fires, and the loop
    // ends there because its receiver may delete shortcuts in the list.
    for (QShortcut* shortcut : shortcuts) {
        const QWidget* owner = qobject_cast<QWidget*>(shortcut->parent());
        if (shortcut != d->fullScreenShortcut && shortcut->isEnabled()
            && shortcut->context() == Qt::WindowShortcut && shortcut->key() == pressed
            && owner != nullptr && owner->isVisible() && owner->isEnabled()) {
            emit shortcut->activated();
            return;
        }
    }
}

} // namespace VL
