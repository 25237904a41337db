// The image view's painting, pointer and tool-tip handling and the fading of its overlay
// controls.

#include "VLDibView.h"

#include "FadeControl.h"
#include "ImageViewPainting.h"
#include "VLDibView_p.h"

#include <QGuiApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

namespace VL {

// ---- painting -------------------------------------------------------------------------

void VLDibView::paintEvent(QPaintEvent* event)
{
    // Held until the function returns, so updateViewRects and the paint virtuals all run under it:
    // an override of paintDocuments or paintControls that locked paintingMutex() again would hang.
    QMutexLocker lock(&d->paintMutex);
    updateViewRects();
    d->scaler.beginPaint();
    QPainter painter(viewport());
    painter.setClipRect(event->rect());
    if (d->ground.style() != Qt::NoBrush)
        painter.fillRect(event->rect(), d->ground);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Off for the painter as a whole; drawDocumentPart decides per picture whether the scaling is
    // smooth.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    paintDocuments(&painter, event->rect());
    paintControls(&painter, event->rect());
    painter.restore();
}

QMutex& VLDibView::paintingMutex() { return d->paintMutex; }

void VLDibView::paintDocuments(QPainter* painter, const QRect& exposed)
{
    if (!d->hasDocuments())
        return;
    const double zoom = currentZoom();
    // Judged by the zoomed size, which must exceed 16 pixels both ways: a document 100 pixels wide
    // has no shadow at zoom 0.16 but can have one at 0.17.
    if (d->shadow && d->docWidth() * zoom > 16 && d->docHeight() * zoom > 16) {
        VL_DrawImageShadow(painter, d->docRect1.toRect(), exposed);
        VL_DrawImageShadow(painter, d->docRect2.toRect(), exposed);
    }
    VLDibDocument* original = d->original;
    // While the picture is held down in compare mode the original replaces the processed document,
    // so both halves or both pictures of a split mode show the original.
    VLDibDocument* second = d->compareOnPress && d->pressed ? original : d->processed.data();
    const QRectF& r = d->docRect1;
    const QRectF& v = d->viewed;
    switch (d->splitMode) {
    case SplitProcessed:
        drawDocument(r, v, second, painter, exposed);
        break;
    case SplitSeparatedSideBySide:
    case SplitSeparatedStacked:
        drawDocument(r, v, original, painter, exposed);
        drawDocument(d->docRect2, v, second, painter, exposed);
        break;
    case SplitCombinedSideBySide:
    case SplitCombinedStacked: {
        const bool sideBySide = d->splitMode == SplitCombinedSideBySide;
        // The cut lies on a whole pixel and the second part takes the remainder: a picture 101
        // wide gives e = 50 and parts of 50 and 51. The source is cut in the same proportion, so
        // both parts keep one scale and meet without a jump: with 202 document pixels in view, the
        // first part gets 202 * 50 / 101 = 100 and the second the other 102.
        const int e = int((sideBySide ? r.width() : r.height()) / 2);
        QRectF firstTarget = r;
        QRectF firstSource = v;
        QRectF secondTarget = r;
        QRectF secondSource = v;
        if (sideBySide) {
            firstTarget.setWidth(e);
            firstSource.setWidth(v.width() * e / r.width());
            // setLeft moves the left edge alone and keeps the right one, so the rectangle shrinks
            // to the second part instead of shifting.
            secondTarget.setLeft(r.x() + e);
            secondSource.setLeft(v.x() + firstSource.width());
        } else {
            firstTarget.setHeight(e);
            firstSource.setHeight(v.height() * e / r.height());
            secondTarget.setTop(r.y() + e);
            secondSource.setTop(v.y() + firstSource.height());
        }
        drawDocument(firstTarget, firstSource, original, painter, exposed);
        drawDocument(secondTarget, secondSource, second, painter, exposed);
        // Drawn after both parts, or they would cover the half of the line on their side of the
        // seam.
        painter->setPen(QPen(
            QBrush(QColor(64, 250, 64, 255)), 1.5, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
        if (sideBySide)
            painter->drawLine(int(r.x() + e), int(r.y()), int(r.x() + e), int(r.y() + r.height()));
        else
            painter->drawLine(int(r.x()), int(r.y() + e), int(r.x() + r.width()), int(r.y() + e));
        break;
    }
    default:
        drawDocument(r, v, original, painter, exposed);
        break;
    }
}

void VLDibView::drawDocument(const QRectF& target, const QRectF& source, VLDibDocument* document,
    QPainter* painter, const QRect& exposed)
{
    // The checker first: it shows through transparent pixels.
    VL_FillCheckerRect(painter, target.toRect(), exposed);
    const QRectF area(exposed);
    const QRectF part = target & area;
    if (part.isEmpty() || !document)
        return;
    // Notes the whole picture for drawDocumentPart, whose own arguments may cover just the exposed
    // part. The note holds for this one call and is cleared below.
    d->pictureDocument = document;
    d->pictureTarget = target;
    d->pictureSource = source;
    if (area.contains(target)) {
        drawDocumentPart(painter, document, target, source);
    } else {
        // Document pixels per viewport pixel, used to carry the exposed part back into the source.
        // With a target at x 0, 200 wide, and a source at x 10, 100 wide, sw is 0.5; an exposed
        // part at x 50, 40 wide, then reads from x 35, 20 wide.
        const double sw = source.width() / target.width();
        const double sh = source.height() / target.height();
        drawDocumentPart(painter, document, part,
            QRectF(source.x() + (part.x() - target.x()) * sw,
                source.y() + (part.y() - target.y()) * sh, part.width() * sw, part.height() * sh));
    }
    d->pictureDocument = nullptr;
}

void VLDibView::drawDocumentPart(
    QPainter* painter, VLDibDocument* document, const QRectF& target, const QRectF& source)
{
    // 0 asks render for smooth scaling, 8 for the nearest pixels.
    int quickFlags = d->zoomQuality == 1 ? 0 : 8;
    // A large smooth picture is scaled whole on the worker and shown once it is there (the
    // painter's clip keeps it to the exposed part); until then the nearest pixels stand in.
    const QRect whole = d->pictureTarget.toRect();
    // The worker is used only for a part of the picture noted by drawDocument; a call with another
    // document or a target outside it renders directly. The request is for the whole picture, not
    // the exposed part, so repaints of different parts ask for the same image.
    if (quickFlags == 0 && document == d->pictureDocument && d->pictureTarget.contains(target)
        && ViewScaler::worthAWorker(whole, d->pictureSource)) {
        if (const QImage* image = d->scaler.scaled(document, whole, d->pictureSource)) {
            document->drawScaled(painter, whole, *image);
            return;
        }
        // Without this the large picture would be scaled smoothly right here, holding up the paint
        // that the worker is meant to keep short.
        quickFlags = 8;
    }
    document->render(painter, target, source, quickFlags);
}

bool VLDibView::smoothScalingPending() const { return d->scaler.pending(); }

void VLDibView::paintControls(QPainter* painter, const QRect& exposed)
{
    // Backwards, so that the first control in the list is painted last and lies on top;
    // mousePressEvent asks the controls from the front and so offers the press to the topmost
    // first.
    for (auto it = d->controls.crbegin(); it != d->controls.crend(); ++it)
        if ((*it)->bounds().intersects(exposed))
            (*it)->paint(painter);
}

void VLDibView::repaintPictures()
{
    // This only schedules a repaint, so callers may go on changing state before the paint event
    // reads it. toAlignedRect rounds outwards and leaves no edge pixel stale.
    viewport()->update(d->docRect1.toAlignedRect());
    viewport()->update(d->docRect2.toAlignedRect());
}

// ---- pointer --------------------------------------------------------------------------

void VLDibView::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (d->area1.united(d->area2).contains(pos))
        fadeControls(true);
    for (FadeControl* control : std::as_const(d->controls)) {
        // A control that takes the press ends the handling here: no zoom, no drag, and the event
        // stays accepted.
        if (control->mousePress(pos)) {
            viewport()->update(control->bounds());
            return;
        }
    }
    if (d->pictureContains(pos)) {
        if (d->tool == ToolZoom) {
            if (event->button() == Qt::LeftButton)
                zoomIn();
            else if (event->button() == Qt::RightButton)
                zoomOut();
        } else if (d->tool == ToolPan && event->button() == Qt::LeftButton) {
            if (canScroll()) {
                d->dragging = true;
                d->dragOrigin = pos;
                d->dragH = horizontalScrollBar()->value();
                d->dragV = verticalScrollBar()->value();
            }
            // Set even when there is nothing to scroll, because it drives the comparison with the
            // original in paintDocuments, while `dragging` is about scrolling alone.
            d->pressed = true;
            repaintPictures();
        }
    }
    d->pointer = pos;
    updateCursorAt(pos);
    event->ignore();
}

void VLDibView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    d->pointer = pos;
    if (d->area1.united(d->area2).contains(pos))
        fadeControls(true);
    bool pushed = false;
    for (FadeControl* control : std::as_const(d->controls)) {
        if (control->mouseMove(pos))
            viewport()->update(control->bounds());
        // A control being pushed keeps the picture from being dragged by the same movement.
        pushed = pushed || control->pushed();
    }
    if (!pushed && d->dragging && d->tool != ToolZoom && canScroll()) {
        d->busy = true;
        // The bars move against the pointer so that the picture follows it: from a value of 100, a
        // pointer going from x 50 to x 30 sets 100 + 50 - 30 = 120.
        horizontalScrollBar()->setValue(d->dragH + d->dragOrigin.x() - pos.x());
        verticalScrollBar()->setValue(d->dragV + d->dragOrigin.y() - pos.y());
        d->busy = false;
        repaintPictures();
        updateViewRects();
        storeViewCentre();
        // The drag is anchored anew at each move, from the values the bars really took. With a
        // maximum of 200, a bar at 190 pushed by 30 stops at 200, and turning back by 5 gives 195
        // at once instead of first using up the overshoot.
        d->dragOrigin = pos;
        d->dragH = horizontalScrollBar()->value();
        d->dragV = verticalScrollBar()->value();
        event->accept();
        emit dibAreaViewed();
        return;
    }
    updateCursorAt(pos);
    emit mouseMoved(this, pos);
    event->ignore();
}

void VLDibView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    d->pointer = pos;
    d->dragging = false;
    for (FadeControl* control : std::as_const(d->controls))
        if (control->mouseRelease(pos))
            viewport()->update(control->bounds());
    // The button is already up here, so an open hand can replace the closed one without waiting
    // for a move.
    updateCursorAt(pos);
    if (d->tool == ToolPan && event->button() == Qt::LeftButton) {
        d->pressed = false;
        repaintPictures();
    }
}

void VLDibView::wheelEvent(QWheelEvent* event)
{
    if (d->tool == ToolZoom) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    const QPoint delta = event->angleDelta();
    // The vertical turn decides if there is one, otherwise the sideways one: (120, 0) zooms in,
    // (120, -120) zooms out. The size of the turn does not matter; each event is one step.
    if ((delta.y() != 0 ? delta.y() : delta.x()) > 0)
        zoomIn();
    else
        zoomOut();
    event->accept();
}

void VLDibView::keyPressEvent(QKeyEvent* event) { QAbstractScrollArea::keyPressEvent(event); }

void VLDibView::leaveEvent(QEvent*)
{
    // From here on updateCursorAtPointer takes the pointer to be nowhere. The update that follows
    // also clears the hover flags, which would otherwise make fadeControlsOut keep the controls
    // visible.
    d->pointer.reset();
    updateCursor();
}

void VLDibView::updateCursor() { updateCursorAt(viewport()->mapFromGlobal(QCursor::pos())); }

void VLDibView::updateCursorAtPointer()
{
    // Far outside any viewport: no control, no picture.
    constexpr QPoint kNowhere(-100000, -100000);
    updateCursorAt(d->pointer.value_or(kNowhere));
}

void VLDibView::updateCursorAt(const QPoint& pos)
{
    const QCursor* offered = nullptr;
    // The loop does not stop at the first cursor offered, since the hover flag of every control
    // has to be brought up to date.
    for (FadeControl* control : std::as_const(d->controls)) {
        if (const QCursor* cursor = control->cursorAt(pos))
            offered = cursor;
        const bool hover = control->bounds().contains(pos);
        // Repainting on a change alone keeps moves within one control from causing paints.
        if (hover != control->hover()) {
            control->setHover(hover);
            viewport()->update(control->bounds());
        }
    }
    if (offered)
        viewport()->setCursor(*offered);
    else if (!d->pictureContains(pos))
        viewport()->setCursor(Qt::ArrowCursor);
    else if (d->tool == ToolZoom)
        viewport()->setCursor(d->zoomCursor);
    else if (!canScroll())
        viewport()->setCursor(Qt::ArrowCursor);
    else if (QGuiApplication::mouseButtons() & Qt::LeftButton)
        viewport()->setCursor(Qt::ClosedHandCursor);
    else
        viewport()->setCursor(Qt::OpenHandCursor);
}

bool VLDibView::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QAbstractScrollArea::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    // The help position is relative to the view, the controls' bounds to the viewport, so a frame
    // around the viewport would shift the hit test without this mapping.
    const QPoint pos = viewport()->mapFrom(this, help->pos());
    for (FadeControl* control : std::as_const(d->controls)) {
        if (control->bounds().contains(pos)) {
            QToolTip::showText(help->globalPos(), control->toolTip(), viewport());
            return true;
        }
    }
    QToolTip::hideText();
    event->ignore();
    return true;
}

// ---- fading controls ------------------------------------------------------------------

qreal VLDibView::fadeControlsOpacity() const { return d->fadeOpacity; }

void VLDibView::setFadeControlsOpacity(qreal opacity)
{
    // Written by way of the property, this can serve as the step of an animation; it repaints the
    // controls' bounds and not the whole viewport.
    d->fadeOpacity = opacity;
    for (FadeControl* control : std::as_const(d->controls)) {
        control->setOpacity(opacity);
        viewport()->update(control->bounds());
    }
}

void VLDibView::fadeControls(bool in)
{
    if (!d->fadeIn || !d->fadeOut)
        return;
    QPropertyAnimation* animation = in ? d->fadeIn : d->fadeOut;
    // A fade already under way in this direction is left to finish; restarting it at each mouse
    // move would keep stretching it.
    if (animation->state() == QAbstractAnimation::Running)
        return;
    // Both are stopped, as an opposite fade still running would go on writing the same opacity.
    d->fadeIn->stop();
    d->fadeOut->stop();
    // Done before the test for the final opacity, so moving the mouse over fully visible controls
    // still restarts the delay.
    resetFadeTimer();
    const qreal opacity = d->fadeOpacity;
    if (in ? opacity == 1.0 : opacity == 0.0)
        return;
    // The time shrinks with the distance left, which keeps the speed even when a fade is reversed
    // midway: from 0.25, fading in takes 150 ms and fading out 250 ms.
    animation->setDuration(in ? int((1 - opacity) * 200) : int(opacity * 1000));
    animation->setStartValue(opacity);
    animation->setEndValue(in ? 1.0 : 0.0);
    animation->start();
}

void VLDibView::fadeControlsIn() { fadeControls(true); }

void VLDibView::fadeControlsOut()
{
    // A control under the pointer keeps all of them visible; the flag is the one set by
    // updateCursorAt.
    for (FadeControl* control : std::as_const(d->controls))
        if (control->hover())
            return;
    fadeControls(false);
}

void VLDibView::resetFadeTimer()
{
    // There is no timer in a view made without controls. Otherwise the full delay counts from the
    // latest call.
    if (!d->fadeTimer)
        return;
    d->fadeTimer->stop();
    d->fadeTimer->start(kFadeDelay);
}

} // namespace VL
