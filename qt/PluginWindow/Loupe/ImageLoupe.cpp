#include "ImageLoupe.h"

#include "VLDibDocument.h"
#include "VLDibLayer.h"
#include "VLGeometry.h"
#include "VLPluginMainWndBase.h"
#include "ViewScaler.h"

#include <QCursor>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QWheelEvent>

#include <algorithm>

namespace VL {

namespace {

    /// The smallest frame side: a frame over a tiny viewed area stays large enough to grab.
    constexpr double kMinFrameSide = 30.0;
    /// Length of the ticks at the frame's corners, along each edge.
    constexpr int kTickLength = 5;

    /// A one-layer document holding `image`'s pixels.
    std::unique_ptr<VLDibDocument> documentOf(const QImage& image)
    {
        auto document = std::make_unique<VLDibDocument>();
        if (!document->addLayer(new VLDibLayer(image, VLDibDocument::tr("Background"), QPoint(0, 0),
                                    255, document.get()),
                true))
            return nullptr;
        return document;
    }

    /// `side` widened to at least the minimum around the same centre, then moved (and shrunk
    /// when larger) to lie within [low, low + room].
    void fitSide(double& start, double& length, double low, double room)
    {
        if (length < kMinFrameSide) {
            start += (length - kMinFrameSide) / 2;
            length = kMinFrameSide;
        }
        length = std::min(length, room);
        start = std::clamp(start, low, low + room - length);
    }

} // namespace

struct ImageLoupe::Private {
    int loupeMode = ViewFinder;
    int loupeZoom = Zoom_1x;
    QRectF mainViewed;
    QRectF frame;
    std::unique_ptr<VLDibDocument> cache;
    int cacheBuilds = 0;
    /// Scales a large picture's reduced copy off the GUI thread.
    ViewScaler copier;
    /// The copy the worker is asked for: its source and size; no source when none is.
    VLDibDocument* wantedSource = nullptr;
    QSize wantedSize;
    bool dragging = false;
    QPoint dragOffset;
    QSize lastSize { -1, -1 };
};

ImageLoupe::ImageLoupe(VLDibDocument* original, VLDibDocument* processed, QWidget* parent)
    : VLDibView(original, processed, parent, false)
    , d(std::make_unique<Private>())
{
    setShadowEnabled(false);
    setSplitMode(SplitProcessed);
    fitWholePicture();
    viewport()->update();
    emit loupeModeChanged(ViewFinder);
    setAllFitMargins(0);

    connect(&d->copier, &ViewScaler::ready, this, &ImageLoupe::takeCopy);
    // The old documents may go once they are replaced: the worker leaves them first. Their
    // copy goes too; until the new one is there the view paints the document itself.
    connect(this, &VLDibView::documentsUpdated, this, [this] {
        d->copier.forget();
        d->wantedSource = nullptr;
        d->cache.reset();
    });
    connect(this, &VLDibView::documentsUpdated, this, qOverload<>(&ImageLoupe::updateCache));
    if (VLPluginMainWndBase* window = VLPluginMainWndBase::instance())
        connect(window, &VLPluginMainWndBase::commandFinished, this,
            qOverload<>(&ImageLoupe::updateCache));
}

ImageLoupe::~ImageLoupe() = default;

double ImageLoupe::zoomFactor(int loupeZoom)
{
    switch (loupeZoom) {
    case Zoom_2x:
        return 2.0;
    case Zoom_4x:
        return 4.0;
    case Zoom_8x:
        return 8.0;
    default:
        return 1.0;
    }
}

// ---- mode and zoom --------------------------------------------------------------------

void ImageLoupe::fitWholePicture()
{
    zoomFit(FitToViewport, true);
    // A loupe without room yet cannot fit, and the fit would not be remembered: it must be,
    // since every resize refits a remembered fit.
    setZoomFitMode(FitToViewport);
}

ImageLoupe::LoupeMode ImageLoupe::loupeMode() const { return static_cast<LoupeMode>(d->loupeMode); }

void ImageLoupe::setLoupeMode(int mode)
{
    const LoupeMode m = mode == Loupe ? Loupe : ViewFinder;
    if (m != d->loupeMode) {
        d->loupeMode = m;
        setSplitMode(SplitProcessed);
        if (m == ViewFinder) {
            fitWholePicture();
        } else {
            setZoomFitMode(FitNone);
            setLoupeZoom(d->loupeZoom);
        }
        viewport()->update();
    }
    emit loupeModeChanged(m);
}

ImageLoupe::LoupeZoom ImageLoupe::loupeZoom() const { return static_cast<LoupeZoom>(d->loupeZoom); }

void ImageLoupe::setLoupeZoom(int zoom)
{
    // A stored value from elsewhere may lie outside the four buttons.
    if (zoom < Zoom_1x || zoom >= TotalZooms)
        zoom = Zoom_1x;
    const bool changed = zoom != d->loupeZoom;
    d->loupeZoom = zoom;
    if (d->loupeMode == Loupe) {
        if (zoom != Zoom_1x)
            applyZoom(zoomFactor(zoom), true);
        else
            zoomActual();
    }
    if (changed)
        emit loupeZoomChanged(static_cast<LoupeZoom>(zoom));
}

// ---- following the main view ----------------------------------------------------------

void ImageLoupe::onMouseMoved(VLDibView* view, QPoint position)
{
    if (d->loupeMode != Loupe || !view)
        return;
    const QPointF p = view->mapToDocument(position);
    if (p.x() < 0 || p.y() < 0)
        return;
    scrollToCenteredPosition(p);
}

void ImageLoupe::setViewedArea(const QRectF& area)
{
    VLDibDocument* original = getDocument(true);
    if (d->loupeMode != ViewFinder || !original || area.width() <= 0 || area.height() <= 0)
        return;
    d->mainViewed = area;
    const QRectF r = pictureRect(1);
    const double sx = r.width() / original->documentRect().width();
    const double sy = r.height() / original->documentRect().height();
    double x = r.x() + sx * area.x();
    double y = r.y() + sy * area.y();
    double w = sx * area.width();
    double h = sy * area.height();
    fitSide(x, w, r.x(), r.width());
    fitSide(y, h, r.y(), r.height());
    d->frame = QRectF(x, y, w, h);
    // Called while the main view scrolls, as often as the pointer moves there.
    updateCursorAtPointer();
}

QRectF ImageLoupe::mainViewedArea() const { return d->mainViewed; }

QRectF ImageLoupe::frameRect() const { return d->frame; }

QPointF ImageLoupe::mapToDocument(const QPointF& point) const
{
    // The loupe shows one picture; points beside it map beyond the document, and the main
    // view's scroll bars clamp them.
    const QRectF r = pictureRect(1);
    if (r.isEmpty())
        return QPointF(-1, -1);
    const QRectF viewed = viewedArea();
    return QPointF((point.x() - r.x()) * viewed.width() / r.width() + viewed.x(),
        (point.y() - r.y()) * viewed.height() / r.height() + viewed.y());
}

// ---- pointer --------------------------------------------------------------------------

void ImageLoupe::updateCursorAt(const QPoint& pos)
{
    if (d->loupeMode == Loupe) {
        VLDibView::updateCursorAt(pos);
        return;
    }
    const VLDibDocument* original = getDocument(true);
    const bool wholeImage
        = original && d->mainViewed == QRectF(QPointF(0, 0), original->documentRect().size());
    if (wholeImage)
        viewport()->setCursor(Qt::ArrowCursor);
    else if (d->dragging)
        viewport()->setCursor(Qt::ClosedHandCursor);
    else if (d->frame.contains(pos))
        viewport()->setCursor(Qt::OpenHandCursor);
    else
        viewport()->setCursor(Qt::ArrowCursor);
}

void ImageLoupe::mousePressEvent(QMouseEvent* event)
{
    VLDibView::mousePressEvent(event);
    if (d->loupeMode != ViewFinder)
        return;
    d->dragging = true;
    const QPoint pos = event->position().toPoint();
    updateCursorAt(pos);
    if (!d->frame.contains(pos)) {
        d->dragOffset = QPoint();
        // Without a picture there is no document point to jump to.
        if (!pictureRect(1).isEmpty())
            emit dibAreaChanged(mapToDocument(pos));
    } else {
        const QPointF centre = d->frame.center();
        d->dragOffset = QPoint(qRound(centre.x()) - pos.x(), qRound(centre.y()) - pos.y());
    }
    event->accept();
}

void ImageLoupe::mouseMoveEvent(QMouseEvent* event)
{
    VLDibView::mouseMoveEvent(event);
    if (d->loupeMode != ViewFinder)
        return;
    updateCursorAt(event->position().toPoint());
    if (!d->dragging)
        return;
    // A release outside the window never reached the loupe: a move without buttons ends the
    // drag.
    if (!(event->buttons() & (Qt::LeftButton | Qt::RightButton))) {
        d->dragging = false;
        updateCursorAt(event->position().toPoint());
        return;
    }
    if (!pictureRect(1).isEmpty())
        emit dibAreaChanged(mapToDocument(event->position().toPoint() + d->dragOffset));
    event->accept();
}

void ImageLoupe::mouseReleaseEvent(QMouseEvent* event)
{
    VLDibView::mouseReleaseEvent(event);
    if (d->loupeMode != ViewFinder)
        return;
    d->dragging = false;
    updateCursorAt(event->position().toPoint());
}

void ImageLoupe::wheelEvent(QWheelEvent* event) { QAbstractScrollArea::wheelEvent(event); }

// ---- the reduced copy -----------------------------------------------------------------

void ImageLoupe::updateDibArea(QRect area, bool direct)
{
    if (d->loupeMode == ViewFinder && d->cache)
        return;
    VLDibView::updateDibArea(area, direct);
}

void ImageLoupe::updateCache() { updateCache(true); }

void ImageLoupe::updateCache(bool force)
{
    VLDibDocument* source = getDocument(splitMode() != SplitProcessed);
    if (!source || d->lastSize.width() <= 0 || d->lastSize.height() <= 0)
        return;
    const QRectF picture = pictureRect(1);
    const QSize wanted(qRound(picture.width()), qRound(picture.height()));
    if (wanted.isEmpty())
        return;
    if (!force && d->cache && d->cache->documentRect().size() == wanted)
        return;
    const QRect whole = source->documentRect();
    if (ViewScaler::worthAWorker(QRect(QPoint(0, 0), wanted), QRectF(whole))) {
        // The area average of a large picture runs on the worker, which takes the document's
        // lock a tile at a time; the copy in hand is shown until the new one is there.
        d->wantedSource = source;
        d->wantedSize = wanted;
        takeCopy();
        return;
    }
    d->wantedSource = nullptr;
    d->cache.reset();
    d->cache.reset(source->scaledCopy(Size(wanted.width(), wanted.height()), false));
    ++d->cacheBuilds;
    viewport()->update();
}

void ImageLoupe::takeCopy()
{
    VLDibDocument* source = d->wantedSource;
    if (!source)
        return;
    const QImage* image = d->copier.scaled(
        source, QRect(QPoint(0, 0), d->wantedSize), QRectF(source->documentRect()));
    // Not there yet, or made of pixels the document no longer holds: asked of the worker.
    if (!image)
        return;
    std::unique_ptr<VLDibDocument> copy = documentOf(*image);
    if (!copy)
        return;
    d->wantedSource = nullptr;
    d->cache = std::move(copy);
    ++d->cacheBuilds;
    viewport()->update();
}

bool ImageLoupe::copyPending() const { return d->wantedSource != nullptr; }

const VLDibDocument* ImageLoupe::cache() const { return d->cache.get(); }

int ImageLoupe::cacheBuilds() const { return d->cacheBuilds; }

void ImageLoupe::resizeEvent(QResizeEvent* event)
{
    VLDibView::resizeEvent(event);
    const QSize size = viewport()->size();
    if (size != d->lastSize) {
        d->lastSize = size;
        updateCache(false);
    }
}

// ---- painting -------------------------------------------------------------------------

void ImageLoupe::drawDocumentPart(
    QPainter* painter, VLDibDocument* document, const QRectF& target, const QRectF& source)
{
    const VLDibDocument* original = getDocument(true);
    if (d->loupeMode != ViewFinder || !d->cache || !original) {
        VLDibView::drawDocumentPart(painter, document, target, source);
        return;
    }
    const QSizeF cacheSize = d->cache->documentRect().size();
    const double sx = cacheSize.width() / original->documentRect().width();
    const double sy = cacheSize.height() / original->documentRect().height();
    const QRectF part
        = QRectF(source.x() * sx, source.y() * sy, source.width() * sx, source.height() * sy)
        & QRectF(QPointF(0, 0), cacheSize);
    if (!part.isEmpty())
        d->cache->render(painter, target, part, zoomQuality() == 1 ? 0 : 8);
}

void ImageLoupe::paintEvent(QPaintEvent* event)
{
    VLDibView::paintEvent(event);
    // Nothing to mark before the main view told what it shows.
    if (d->loupeMode != ViewFinder || !getDocument(true) || d->frame.isEmpty())
        return;
    QMutexLocker lock(&paintingMutex());
    QPainter painter(viewport());
    painter.setClipRect(event->rect());
    paintFrame(&painter);
}

void ImageLoupe::paintFrame(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    const QRectF r = pictureRect(1);
    const QSizeF doc = getDocument(true)->documentRect().size();
    const QRectF& v = d->mainViewed;

    // Where the main view reaches an edge of the document, so does the frame.
    if (v.x() <= 0)
        d->frame.moveLeft(r.x());
    if (v.y() <= 0)
        d->frame.moveTop(r.y());
    if (v.x() + v.width() + 0.5 >= doc.width())
        d->frame.moveLeft(r.x() + r.width() - d->frame.width());
    if (v.y() + v.height() + 0.5 >= doc.height())
        d->frame.moveTop(r.y() + r.height() - d->frame.height());

    const QRect f(qRound(d->frame.x()), qRound(d->frame.y()), qRound(d->frame.width()),
        qRound(d->frame.height()));
    QPainterPath outside;
    outside.setFillRule(Qt::OddEvenFill);
    outside.addRect(r);
    outside.addRect(f);
    painter->fillPath(outside, QColor(0, 0, 0, 128));

    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QColor(192, 192, 192, 128), 2));
    painter->drawRect(QRectF(f).adjusted(1, 1, -1, -1));

    painter->setPen(QPen(QColor(225, 225, 225, 255), 3));
    const int left = f.x();
    const int top = f.y();
    const int right = f.x() + f.width();
    const int bottom = f.y() + f.height();
    const QLine ticks[] = {
        { left, top, left + kTickLength, top },
        { left, top, left, top + kTickLength },
        { right, top, right - kTickLength, top },
        { right, top, right, top + kTickLength },
        { left, bottom, left + kTickLength, bottom },
        { left, bottom, left, bottom - kTickLength },
        { right, bottom, right - kTickLength, bottom },
        { right, bottom, right, bottom - kTickLength },
    };
    painter->drawLines(ticks, 8);
}

} // namespace VL
