/*
 * Keeps a stack of image layers, merges them into one composite and scales that composite tile by
 * tile for painting, for images made on workers and for resized copies. The composite is either a
 * painted image, the single layer's own image borrowed, or that layer's bitmap directly; it is
 * built on first use and brought up to date by updateComposite. m_lock guards the layers and the
 * choice of composite, while m_compositeInUse keeps the composite in place for a worker that has
 * let m_lock go. They are taken in that order, with the pixel gate last. Each change raises a
 * generation count, by which scaledImage notices that its finished tiles are stale.
 */
#include "VLDibDocument.h"

#include "DIBitmap.h"
#include "DibResampler.h"
#include "PixelAccessGate.h"
#include "PixelFormat.h"
#include "SysCompAutoPtr.h"
#include "VLApplication.h"
#include "VLCreate.h"
#include "VLDibLayer.h"
#include "VLErrors.h"
#include "VLGeometry.h"

#include <QMutexLocker>
#include <QPainter>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VL {

namespace {

    // Side of a scaling tile in pixels. In a 32-bit format the scratch tile takes 256 x 256 x 4
    // bytes, 256 KiB, whatever the size of the target. It also sets how often scaledImage looks at
    // its cancel flag and lets m_lock go.
    constexpr int kTileSide = 256;
    constexpr const char* kSource = "qt/VLDibDocument";

    // Modes without a case of their own read as RGB; that includes BGR, which differs only in the
    // byte order.
    QString colourModel(VLE_DIB_MODE mode)
    {
        switch (mode) {
        case VLE_DIB_MODE_GREY:
            return QStringLiteral("Grey");
        case VLE_DIB_MODE_LAB:
            return QStringLiteral("Lab");
        case VLE_DIB_MODE_CMYK:
            return QStringLiteral("CMYK");
        case VLE_DIB_MODE_YCBCR:
            return QStringLiteral("YCbCr(YUV)");
        case VLE_DIB_MODE_HSV:
            return QStringLiteral("HSV");
        default:
            return QStringLiteral("RGB");
        }
    }

    /// Runs `resampler`'s set-up from `source` into `area` of `destination`, reading the source
    /// through the pixel gate (a render may be writing its rows). A source at another depth or
    /// in another model is scaled at its own precision into `wide` (made or remade in the
    /// source's format at the destination's size), and only `area` of it is converted. Throws
    /// VLSysException when the scaling or the conversion fails.
    void resampleConverting(DibResampler& resampler, const DIBitmap& source, DIBitmap& destination,
        SysCompAutoPtr<DIBitmap>& wide, const Rect& area)
    {
        // A source without a format, or with the destination's own, needs no conversion and is
        // scaled straight into the destination; `wide` is then left as it was.
        const PixelFormat* format = source.getPixelFormat();
        if (format == nullptr || format->equals(*destination.getPixelFormat(), false)) {
            PixelAccessGate::ReadLocker reading;
            resampler.resample(source, destination);
            return;
        }
        // The intermediate has the destination's full size, not that of `area`, so the smaller
        // tiles at the right and bottom edges reuse the same bitmap. It is remade only when the
        // source's format or the destination's size changes.
        if (wide.isNull() || !wide->getPixelFormat()->equals(*format, false)
            || wide->size() != destination.size())
            wide = VL_CreateDIB(destination.size(), format, source.getPalette(), nullptr, 0, true);
        if (wide.isNull() || !wide->isValid())
            VL_Throw(VLE_ALLOC_ERROR, "No bitmap to scale into", kSource, __LINE__);
        {
            // The gate is held only while the source is read. The conversion below reads `wide`,
            // which belongs to this caller, so it need not hold up whoever writes the source.
            PixelAccessGate::ReadLocker reading;
            resampler.resample(source, *wide);
        }
        if (destination.copy(*wide, &area, &area, nullptr) != VLE_SUCCESS)
            VL_Throw(VLE_ALLOC_ERROR, "The scaled pixels could not be converted for display",
                kSource, __LINE__);
    }

} // namespace

VLDibDocument::VLDibDocument()
    : VLDibDocument(QString(), QString())
{
}

VLDibDocument::VLDibDocument(const QString& name, const QString& path)
    : m_resampler(std::make_unique<DibResampler>())
    , m_name(name)
    , m_path(path)
{
}

// The composite goes before the layers because it may borrow the first layer's image, with a
// bitmap lying over that image's buffer. m_bitmapComposite is the layer's own bitmap, so it is
// only forgotten here, not disposed.
VLDibDocument::~VLDibDocument()
{
    m_composite.release();
    m_bitmapComposite = nullptr;
    m_tile.release();
    m_wideTile = nullptr;
    qDeleteAll(m_layers);
    m_layers.clear();
    m_resampler.reset();
    if (m_mask)
        VL_DisposeComponent(m_mask);
}

// Takes ownership of the layer at once: an invalid one is deleted before false is returned, so the
// caller must not touch it again. The signals are emitted with m_lock held, so directly connected
// slots run inside it.
bool VLDibDocument::addLayer(VLDibLayer* layer, bool activate)
{
    if (!layer)
        return false;
    if (!layer->isValid()) {
        delete layer;
        return false;
    }
    QMutexLocker locker(&m_lock);
    m_layers.append(layer);
    // The first layer fixes the document's size; later layers are clipped to it when they are
    // composited.
    if (m_layers.size() == 1)
        m_documentRect = QRect(QPoint(0, 0), layer->size());
    // For a first layer this only raises the generation, as there is no composite yet. When a
    // second one joins a composite borrowed from the first, the borrowed flag no longer fits the
    // layer count and the composite is rebuilt as a painted image.
    updateComposite(m_documentRect);
    const int index = static_cast<int>(m_layers.size()) - 1;
    emit layerAdded(index);
    if (activate)
        setActiveIndex(index);
    if (m_nativeFormat == QImage::Format_Invalid) {
        m_nativeFormat = layer->displayFormat();
        emit nativeFormatUpdated();
    }
    return true;
}

// An index of -1 means that no layer is active and gives null, so callers must check the result.
VLDibLayer* VLDibDocument::activeLayer() const
{
    return m_activeIndex >= 0 && m_activeIndex < m_layers.size() ? m_layers.at(m_activeIndex)
                                                                 : nullptr;
}

// The size comes from the document and the colour details from `format`, or from the active
// layer's bitmap when `format` is null. Alpha is mentioned only when both the format and the
// layer's display format use it: a layer shown as RGB32 is not described as having alpha.
QString VLDibDocument::describeImage(const PixelFormat* format) const
{
    const VLDibLayer* layer = activeLayer();
    if (!layer || !layer->isValid())
        return QString();
    if (format == nullptr)
        format = layer->getDib()->getPixelFormat();
    const int width = m_documentRect.width();
    const int height = m_documentRect.height();
    QString model = colourModel(format->mode()) + tr(" image");
    if (format->hasAlpha()
        && QImage::toPixelFormat(layer->displayFormat()).alphaUsage() == QPixelFormat::UsesAlpha)
        model += tr(" with alpha");
    // Tenths of a megapixel, halves rounded away from zero; never shown below 0.1.
    const int32_t pixels = width * height;
    // 1920 x 1080 is 2073600 pixels: 20.736 rounds to 21 and gives 2.1. 100 x 100 gives 0.1, which
    // rounds to 0 and is raised to 0.1.
    const double megapixels = std::max(std::round(pixels / 100000.0) / 10.0, 0.1);
    return tr("%1 x %2 x %3-bit/channel %4")
               .arg(width)
               .arg(height)
               .arg(format->bitDepth())
               .arg(model)
        + QStringLiteral("  (%1 MP)").arg(megapixels);
}

// The given bitmap stays the caller's: the document makes a bitmap of its own and attaches it to
// the other's pixels. A null mask leaves the present one in place.
bool VLDibDocument::setMask(DIBitmap* mask)
{
    if (!mask)
        return true;
    QMutexLocker locker(&m_lock);
    if (m_mask)
        VL_DisposeComponent(m_mask);
    m_mask = nullptr;
    try {
        m_mask = VL_CreateDIB(
            mask->size(), mask->getPixelFormat(), mask->getPalette(), nullptr, 0, false);
        if (m_mask && m_mask->attach(*mask, nullptr) != VLE_SUCCESS) {
            VL_DisposeComponent(m_mask);
            m_mask = nullptr;
        }
    } catch (const VLSysException&) {
        m_mask = nullptr;
    }
    return true;
}

// Holds m_lock from start to end, because the scratch tile, m_wideTile and m_resampler are shared
// by all paints. That also keeps the composite in place without m_compositeInUse, since it is
// replaced only under m_lock.
void VLDibDocument::render(
    QPainter* painter, const QRectF& target, const QRectF& source, int quickFlags)
{
    QMutexLocker locker(&m_lock);
    if (!compositeValid())
        rebuildComposite();
    // Only painting uses the scratch tile: a document that is only ever scaled on workers (a
    // preset's thumbnail) holds none.
    if (compositeValid() && (!m_tile.isValid() || m_tile.image()->format() != compositeFormat()))
        m_tile.create(QSize(kTileSide, kTileSide), compositeFormat());
    // Written as negated comparisons so that a NaN size is turned away too.
    if (!painter || !compositeValid() || !m_tile.isValid() || !(target.width() > 0)
        || !(target.height() > 0) || !(source.width() > 0) || !(source.height() > 0))
        return;
    // Rounding can leave a very thin target empty. It must not go on, since resampleTileInto
    // divides by the target's width and height.
    const QRect out = target.toRect();
    if (out.isEmpty())
        return;
    const int opacity = paintOpacity();
    const bool fade = opacity < 255;
    const qreal previousOpacity = painter->opacity();
    if (fade)
        painter->setOpacity(opacity / 255.0);
    try {
        for (int y = out.top(); y <= out.bottom(); y += kTileSide) {
            for (int x = out.left(); x <= out.right(); x += kTileSide) {
                // Tiles at the right and bottom are cut to the target: a width of 600 gives tiles
                // of 256, 256 and 88. Only the part of the scratch tile that was filled is then
                // drawn.
                const QRect t = QRect(x, y, kTileSide, kTileSide) & out;
                resampleTile(t, out, source, quickFlags == 0 ? 6 : 0, quickFlags);
                painter->drawImage(t, *m_tile.image(), QRect(0, 0, t.width(), t.height()));
            }
        }
    } catch (const VLSysException& e) {
        // Caught here rather than passed on, so that the painter's opacity is restored below.
        // Tiles already drawn stay on the painter.
        VL_GetApplication()->setLastError(e.code, nullptr);
    }
    if (fade)
        painter->setOpacity(previousOpacity);
}

// Gives a null image when the target or source is empty, the work is cancelled, the content
// changes midway or scaling fails. `generation` is written only on success. The layer's opacity is
// not applied to the result; drawScaled adds it.
QImage VLDibDocument::scaledImage(
    const QRect& target, const QRectF& source, quint64* generation, const std::atomic<bool>* cancel)
{
    if (target.isEmpty() || !(source.width() > 0) || !(source.height() > 0))
        return QImage();
    // The same tiles, areas and method as render's smooth painting of `target`, through a
    // resampler and a tile of its own: the document's lock is held only to look at the
    // composite, and the composite is kept in place (not its pixels, which the pixel gate
    // guards) while a tile is read, so that painting never waits for a tile of scaling.
    QImage result;
    quint64 shown = 0;
    DibResampler resampler;
    SharedImage tile;
    SysCompAutoPtr<DIBitmap> wide;
    try {
        for (int y = target.top(); y <= target.bottom(); y += kTileSide) {
            for (int x = target.left(); x <= target.right(); x += kTileSide) {
                if (cancel && cancel->load(std::memory_order_relaxed))
                    return QImage();
                // Taken anew for each tile. The previous tile's hold on m_compositeInUse ended
                // with its pass through the loop, and this order matters: rebuildComposite waits
                // for that mutex while holding m_lock, so a worker waiting for m_lock with the
                // composite still held would deadlock with it.
                QMutexLocker locker(&m_lock);
                if (!compositeValid())
                    rebuildComposite();
                if (!compositeValid())
                    return QImage();
                // The format the scratch tile of a paint has; a new image's colour table is
                // empty, as that tile's is.
                const QImage::Format format = compositeFormat();
                if (result.isNull()) {
                    // The first tile fixes the generation and format of the whole image. If either
                    // differs at a later tile, the work is dropped, so that tiles from two states
                    // of the document are not joined in one image.
                    shown = contentGeneration();
                    result = QImage(target.size(), format);
                    if (result.isNull())
                        return QImage();
                } else if (contentGeneration() != shown || result.format() != format) {
                    return QImage();
                }
                if (!tile.isValid() || tile.image()->format() != format) {
                    tile.create(QSize(kTileSide, kTileSide), format);
                    if (!tile.isValid())
                        return QImage();
                }
                // Taken before m_lock is let go, so that no rebuild can slip in between and free
                // the composite that `pixels` refers to. It lasts until the tile has been copied.
                std::shared_lock<std::shared_mutex> kept(m_compositeInUse);
                const DIBitmap& pixels = *compositePixels();
                locker.unlock();
                const QRect t = QRect(x, y, kTileSide, kTileSide) & target;
                resampleTileInto(resampler, pixels, *tile.bitmap(), wide, t, target, source, 6, 0);
                const QImage& scaled = *tile.image();
                // Both are byte counts within a row. For the second tile of a 32-bit image, 256
                // pixels in, the offset is 256 x 32 / 8 = 1024; at 24 bits it is 768.
                const int bytes = t.width() * scaled.depth() / 8;
                const int offset = (t.left() - target.left()) * scaled.depth() / 8;
                for (int row = 0; row < t.height(); ++row)
                    std::memcpy(result.scanLine(t.top() - target.top() + row) + offset,
                        scaled.constScanLine(row), size_t(bytes));
            }
        }
    } catch (const VLSysException& e) {
        VL_GetApplication()->setLastError(e.code, nullptr);
        return QImage();
    }
    if (generation)
        *generation = shown;
    return result;
}

// Draws the image at its own size from the target's top left corner; the target's width and height
// are not used. The lock covers only the reading of the opacity, not the drawing.
void VLDibDocument::drawScaled(QPainter* painter, const QRect& target, const QImage& image)
{
    if (!painter || image.isNull())
        return;
    int opacity = 255;
    {
        QMutexLocker locker(&m_lock);
        opacity = paintOpacity();
    }
    const qreal previousOpacity = painter->opacity();
    if (opacity < 255)
        painter->setOpacity(opacity / 255.0);
    painter->drawImage(target.topLeft(), image);
    if (opacity < 255)
        painter->setOpacity(previousOpacity);
}

// Qt's raster painting blends premultiplied pixels without converting them first, so an image that
// is drawn repeatedly pays for the conversion once. Formats other than ARGB32 come back unchanged.
QImage VLDibDocument::forPainting(QImage image)
{
    // RGB888 stays: as RGB32 it would blend otherwise at part opacity.
    if (image.format() == QImage::Format_ARGB32)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}

// Uses the document's own resampler and scratch bitmaps, so the caller must hold m_lock; workers
// call resampleTileInto with their own.
void VLDibDocument::resampleTile(
    const QRect& tile, const QRect& target, const QRectF& source, int method, int quickFlags)
{
    resampleTileInto(*m_resampler, *compositePixels(), *m_tile.bitmap(), m_wideTile, tile, target,
        source, method, quickFlags);
}

void VLDibDocument::resampleTileInto(DibResampler& resampler, const DIBitmap& composite,
    DIBitmap& scratch, SysCompAutoPtr<DIBitmap>& wide, const QRect& tile, const QRect& target,
    const QRectF& source, int method, int quickFlags)
{
    // Maps the tile back into the source in fractions, so that neighbouring tiles meet without
    // rounding gaps. With a source 1000 wide shown at 500 the scale is 2: the tile at 256, being
    // 244 wide, reads from 512 to 1000.
    const double scaleX = source.width() / target.width();
    const double scaleY = source.height() / target.height();
    const double left = source.x() + (tile.left() - target.left()) * scaleX;
    const double top = source.y() + (tile.top() - target.top()) * scaleY;
    // The scaled pixels go to the scratch bitmap's top left corner, wherever the tile lies in the
    // target.
    const Rect area(0, 0, tile.width(), tile.height());
    resampler.setup(RectR(left, top, left + tile.width() * scaleX, top + tile.height() * scaleY),
        area, method, quickFlags);
    resampleConverting(resampler, composite, scratch, wide, area);
}

int VLDibDocument::paintOpacity() const
{
    // Several layers are composited with their opacities already; a single layer shown
    // through its own image or bitmap brings its opacity to the painting.
    const VLDibLayer* single
        = (m_composite.borrowed() || m_bitmapComposite != nullptr) && m_layers.size() == 1
        ? m_layers.first()
        : nullptr;
    return single ? single->opacity() : 255;
}

bool VLDibDocument::showsBitmapAlone() const
{
    return m_layers.size() == 1 && m_layers.first()->displayPutOff();
}

// A set m_bitmapComposite takes precedence; otherwise m_composite decides. False also means not
// built yet, which callers answer with rebuildComposite.
bool VLDibDocument::compositeValid() const
{
    return m_bitmapComposite != nullptr ? m_bitmapComposite->isValid() : m_composite.isValid();
}

const DIBitmap* VLDibDocument::compositePixels() const
{
    return m_bitmapComposite != nullptr ? m_bitmapComposite : m_composite.bitmap();
}

// For a bitmap shown directly this is the format its layer would be displayed in, not the bitmap's
// own; resampleConverting makes up the difference.
QImage::Format VLDibDocument::compositeFormat() const
{
    if (m_bitmapComposite != nullptr)
        return m_layers.first()->displayFormat();
    return m_composite.isValid() ? m_composite.image()->format() : QImage::Format_Invalid;
}

// The result belongs to the caller, and is null when there is nothing to scale or the scaling
// fails. Sizes below 1 are raised to 1. Without an active layer, activeLayerOnly falls back to the
// composite. m_lock is held throughout, so the source cannot be replaced meanwhile.
VLDibDocument* VLDibDocument::scaledCopy(const Size& size, bool activeLayerOnly)
{
    const Size clamped(std::max(size.cx(), 1), std::max(size.cy(), 1));
    QMutexLocker locker(&m_lock);
    VLDibLayer* active = activeLayer();
    // The active layer's display image, or its bitmap when it has put the image off: a copy
    // does not make a seldom shown document keep one.
    const DIBitmap* source = nullptr;
    QImage::Format shownAs = QImage::Format_Invalid;
    if (activeLayerOnly && active) {
        source = active->sharedImage().bitmap();
        if (!source)
            source = active->getDib();
        shownAs = active->displayFormat();
    } else {
        // The composite is made on first use: a document nobody painted yet has none.
        if (!compositeValid())
            rebuildComposite();
        source = compositePixels();
        shownAs = compositeFormat();
    }
    if (!source || !source->isValid())
        return nullptr;
    VLDibDocument* result = nullptr;
    try {
        // The copy is an image for display: a bitmap at another depth or in another model is
        // scaled at its own precision, then converted into the copy.
        SysCompAutoPtr<PixelFormat> displayFormat(VL_CreatePairedFormat(shownAs));
        if (displayFormat.isNull())
            return nullptr;
        result = fromDib(clamped, displayFormat);
        if (!result)
            return nullptr;
        DibResampler job;
        const Rect destination(0, 0, clamped.cx(), clamped.cy());
        job.setup(RectR(0, 0, source->width(), source->height()), destination, 6, 0);
        SysCompAutoPtr<DIBitmap> wide;
        resampleConverting(job, *source, *result->activeLayer()->getDib(), wide, destination);
        // The pixels were written straight into the layer's bitmap after fromDib had built the
        // display and composite, so both must be refreshed from it.
        result->updateLayer(result->activeIndex(), result->documentRect());
        if (m_mask && m_mask->isValid()) {
            SysCompAutoPtr<DIBitmap> mask(VL_CreateDIB(
                clamped, m_mask->getPixelFormat(), m_mask->getPalette(), nullptr, 0, true));
            if (!mask.isNull()) {
                PixelAccessGate::ReadLocker reading;
                // The mask keeps its own format and is scaled with method 0, not the 6 used for
                // the image, to the same size as the copy.
                job.setup(RectR(0, 0, m_mask->width(), m_mask->height()), destination, 0, 0);
                job.resample(*m_mask, *mask);
                result->setMask(mask);
            }
        }
    } catch (const VLSysException& e) {
        VL_GetApplication()->setLastError(e.code, nullptr);
        delete result;
        return nullptr;
    }
    return result;
}

VLDibDocument* VLDibDocument::fromDib(const Size& size, const PixelFormat* format)
{
    auto* document = new VLDibDocument(tr("Untitled"), QString());
    if (!document->makeBlank(size, format)) {
        delete document;
        return nullptr;
    }
    return document;
}

// Gives the document one layer over a new bitmap and makes it active; false when the bitmap cannot
// be made or the layer is refused.
bool VLDibDocument::makeBlank(const Size& size, const PixelFormat* format)
{
    SysCompAutoPtr<DIBitmap> bitmap;
    try {
        bitmap = VL_CreateDIB(size, format, nullptr, nullptr, 0, true);
    } catch (const VLSysException&) {
        return false;
    }
    if (bitmap.isNull()
        || !addLayer(new VLDibLayer(
                         bitmap, QImage::Format_Invalid, tr("Background"), QPoint(0, 0), 255, this),
            true))
        return false;
    // Locked only now because addLayer takes m_lock itself. The rebuild is needed since addLayer's
    // update does not create a first composite.
    QMutexLocker locker(&m_lock);
    rebuildComposite();
    m_nativeFormat = activeLayer()->displayFormat();
    emit nativeFormatUpdated();
    return true;
}

const QStringList& VLDibDocument::saveFormats()
{
    static const QStringList formats { QStringLiteral("bmp"), QStringLiteral("jpg"),
        QStringLiteral("jpeg"), QStringLiteral("png") };
    return formats;
}

// An index of -1 refreshes all layers; other indexes without a valid layer are ignored. The signal
// carries the rectangle clipped to the document and is emitted with m_lock held.
void VLDibDocument::updateLayer(int layerIdx, QRect rect)
{
    QMutexLocker locker(&m_lock);
    if (layerIdx == -1) {
        refreshAllLayers(rect);
        return;
    }
    if (layerIdx < 0 || layerIdx >= m_layers.size() || !m_layers.at(layerIdx)->isValid())
        return;
    const QRect r = rect & m_documentRect;
    // A display that cannot be refreshed keeps its pixels; the composite and the
    // announcement follow all the same.
    (void)m_layers.at(layerIdx)->updateFromSource(r);
    updateComposite(rect);
    emit layerUpdated(layerIdx, r);
}

void VLDibDocument::updateAllLayers(QRect rect)
{
    QMutexLocker locker(&m_lock);
    refreshAllLayers(rect);
}

// Needs m_lock held by the caller, as updateLayer and updateAllLayers do. The composite is updated
// and the signal, with -1 for all layers, is sent once after the loop, not per layer.
void VLDibDocument::refreshAllLayers(const QRect& rect)
{
    const QRect r = rect & m_documentRect;
    for (VLDibLayer* layer : std::as_const(m_layers)) {
        if (layer->isValid())
            (void)layer->updateFromSource(r); // as in updateLayer
    }
    updateComposite(rect);
    emit layerUpdated(-1, r);
}

void VLDibDocument::activateLayer(int layerIdx)
{
    QMutexLocker locker(&m_lock);
    if (layerIdx == -1 || (layerIdx >= 0 && layerIdx < m_layers.size()))
        setActiveIndex(layerIdx);
}

// Needs a checked index and m_lock held. Setting the current index again sends no signal.
void VLDibDocument::setActiveIndex(int index)
{
    if (index == m_activeIndex)
        return;
    const int old = m_activeIndex;
    m_activeIndex = index;
    emit layerActivated(old, index);
}

void VLDibDocument::activateSmartRendering(bool activate)
{
    QMutexLocker locker(&m_lock);
    m_smartRendering = activate;
    // Raises the generation as well, so a scaledImage under way gives up at its next tile.
    updateComposite(m_documentRect);
}

// Needs m_lock held and m_compositeInUse free on this thread. With no layers the composite stays
// empty.
void VLDibDocument::rebuildComposite()
{
    // A single layer that puts its display image off is shown from its bitmap; several are
    // composited from their display images, which layers that put them off make now.
    const bool bitmapAlone = showsBitmapAlone();
    if (!bitmapAlone) {
        for (VLDibLayer* layer : std::as_const(m_layers))
            layer->makeDisplay();
    }
    {
        // A scaling worker reading a tile keeps the composite until it is done.
        std::unique_lock<std::shared_mutex> replacing(m_compositeInUse);
        m_composite.release();
        m_bitmapComposite = nullptr;
        if (m_layers.isEmpty())
            return;
        if (bitmapAlone)
            m_bitmapComposite = m_layers.first()->getDib();
        else if (m_layers.size() == 1)
            m_composite.setImage(m_layers.first()->getImage(), true);
        else
            m_composite.create(m_documentRect.size(), QImage::Format_ARGB32);
    }
    // The exclusive hold had to end with the block above, because updateComposite may take the
    // same mutex and std::shared_mutex cannot be locked twice by one thread.
    if (!compositeValid())
        return;
    updateComposite(m_documentRect);
}

void VLDibDocument::updateComposite(const QRect& rect)
{
    // Counted before the early returns, because a composite that needs no painting here may still
    // show changed pixels. A rebuild counts more than once, which does no harm: scaledImage only
    // looks for a difference.
    m_generation.fetch_add(1, std::memory_order_acq_rel);
    if (m_bitmapComposite != nullptr) {
        // Shown from the layer's own pixels: nothing to paint, unless the layers changed.
        if (!showsBitmapAlone() || m_layers.first()->getDib() != m_bitmapComposite)
            rebuildComposite();
        return;
    }
    if (!m_composite.isValid())
        return;
    if (m_composite.borrowed() != (m_layers.size() == 1)
        || m_composite.image()->rect() != m_documentRect) {
        rebuildComposite();
        return;
    }
    // A borrowed composite is the layer's own image, which updateLayer or refreshAllLayers has
    // already refreshed.
    if (m_composite.borrowed())
        return;
    // Waits for workers reading a tile, then keeps them out while the pixels change. The gate
    // comes second, as in scaledImage, and the painter is declared last so that it finishes before
    // either is let go.
    std::unique_lock<std::shared_mutex> painting(m_compositeInUse);
    PixelAccessGate::ReadLocker reading;
    QPainter painter(m_composite.image());
    painter.setBrush(Qt::NoBrush);
    for (const VLDibLayer* layer : std::as_const(m_layers)) {
        if (!layer)
            break;
        if (!layer->isValid() || !layer->isVisible() || !layer->getImage())
            continue;
        const QRect placed = layer->getImage()->rect().translated(layer->position());
        // In document coordinates; moving it back by the layer's position gives the part of the
        // layer's image to draw. A 200 x 200 layer at (100, 50) with a 150 x 100 rect at the
        // origin leaves 50 x 50 at (100, 50), read from (0, 0) of the layer.
        const QRect clipped = placed & m_documentRect & rect;
        if (clipped.isEmpty())
            continue;
        painter.setOpacity(layer->opacity() / 255.0);
        painter.drawImage(
            clipped.topLeft(), *layer->getImage(), clipped.translated(-layer->position()));
    }
}

} // namespace VL
