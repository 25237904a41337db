#pragma once
// The in-window image model: an ordered stack of layers with an active layer, a composite
// image for display, a selection mask, scaled painting in tiles and a scaled copy.
//
// Threads: addLayer, setMask, render, scaledCopy, fromDib's set-up and the four slots take
// the document's non-recursive lock for their whole length (scaledImage takes it briefly
// before each tile, drawScaled once) and emit their signals while holding it, so receivers
// must not call back into this document's locked operations: GUI-thread receivers connect
// queued, since refreshes run on a command's worker thread. activeLayer, describeImage and
// the read accessors take no lock. Every read of the pixels (scaling, copying, compositing)
// holds the pixel gate (PixelAccessGate) for its tile or strip, so it never meets a render
// writing them.

#include "SharedImage.h"
#include "SysCompAutoPtr.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <shared_mutex>

class QPainter;
class QRectF;

namespace VL {

class DIBitmap;
class DibResampler;
class PixelFormat;
class Size;
class VLDibLayer;

/// A stack of layers, bottom first, owned by the document. One layer is shown through its
/// own image, or from its bitmap when it puts its display image off (scaled at the bitmap's
/// precision, then converted tile by tile); several are composited into an ARGB32 image of the
/// document's rectangle.
class VLDibDocument : public QObject {
    Q_OBJECT
public:
    VLDibDocument();
    VLDibDocument(const QString& name, const QString& path);
    ~VLDibDocument() override;

    /// Takes ownership. A null layer gives false; an invalid one is deleted and gives false.
    /// The first layer fixes the document's rectangle and native format.
    [[nodiscard]] bool addLayer(VLDibLayer* layer, bool activate);
    /// Null when no layer is active.
    VLDibLayer* activeLayer() const;
    /// "W x H x B-bit/channel Model image[ with alpha]  (N MP)"; a null string without a
    /// valid active layer. Model, depth and alpha are those of `format` when one is given (the
    /// document's own, where the layers hold it converted), else of the active layer's bitmap.
    QString describeImage(const PixelFormat* format = nullptr) const;
    /// Keeps a view sharing the mask's buffer; null leaves the current mask. Always true.
    bool setMask(DIBitmap* mask);
    /// Paints `source` of the composite (composite pixels) scaled into `target` (painter
    /// coordinates), through a 256 x 256 scratch tile. `quickFlags` 0 scales smoothly, any
    /// other value takes the nearest pixels. A resampler failure becomes the application's
    /// last error and ends the painting.
    void render(QPainter* painter, const QRectF& target, const QRectF& source, int quickFlags);
    /// `render`'s smooth painting of `target` made into an image instead, for a worker: the
    /// image has `target`'s size and the composite's format, and `drawScaled` paints it at
    /// `target` as `render` paints there. The document's lock is held only to look at the
    /// composite before each tile, which is scaled with a resampler and scratch tile of the
    /// call's own, so painting on another thread never waits for the scaling. Null when
    /// there is nothing to scale, when `cancel` is set or when the document changes
    /// meanwhile; `generation` receives the content generation the image shows.
    QImage scaledImage(const QRect& target, const QRectF& source, quint64* generation,
        const std::atomic<bool>* cancel);
    /// Draws an image of `scaledImage` at `target` with the opacity `render` paints with.
    void drawScaled(QPainter* painter, const QRect& target, const QImage& image);
    /// An image of `scaledImage` in the format painting draws without converting it at every
    /// paint, looking the same: straight alpha premultiplied; other formats as they are. For
    /// a worker, or for an image kept over many paints.
    static QImage forPainting(QImage image);
    /// Counts the changes of the composite's pixels (layers added or refreshed, the composite
    /// rebuilt): an image made at one generation shows the document while it stays.
    quint64 contentGeneration() const { return m_generation.load(std::memory_order_acquire); }
    /// A new one-layer document of `size` (each side at least 1) holding the composite, or
    /// the active layer only, scaled smoothly, with the mask scaled to the nearest pixels;
    /// null when there is nothing to copy. The caller owns it.
    VLDibDocument* scaledCopy(const Size& size, bool activeLayerOnly);
    /// A new one-layer "Untitled" document over a new bitmap of `size` and `format` (its
    /// pixels as the framework allocates them), or null. The caller owns it.
    static VLDibDocument* fromDib(const Size& size, const PixelFormat* format);
    /// fromDib's work on this (empty) document: a "Background" layer over a new bitmap,
    /// activated, the composite built and the native format announced. False when the bitmap
    /// or its layer cannot be made.
    [[nodiscard]] bool makeBlank(const Size& size, const PixelFormat* format);
    /// "bmp", "jpg", "jpeg", "png".
    static const QStringList& saveFormats();

    const QList<VLDibLayer*>& layers() const { return m_layers; }
    QRect documentRect() const { return m_documentRect; }
    /// The composite image; invalid while the document is shown from a single layer's bitmap.
    const SharedImage& composite() const { return m_composite; }
    DIBitmap* mask() const { return m_mask; }
    const QString& name() const { return m_name; }
    const QString& path() const { return m_path; }
    QImage::Format nativeFormat() const { return m_nativeFormat; }
    /// The colour a panel chose for the background of this document's picture; invalid until
    /// set. Only kept here.
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color) { m_backgroundColor = color; }
    int activeIndex() const { return m_activeIndex; }
    bool smartRendering() const { return m_smartRendering; }

public slots:
    /// -1 refreshes every layer. `rect` is in document coordinates.
    void updateLayer(int layerIdx, QRect rect);
    void updateAllLayers(QRect rect);
    /// -1 deactivates; an index outside the list is ignored.
    void activateLayer(int layerIdx);
    void activateSmartRendering(bool activate);

signals:
    void layerAdded(int layerIndex);
    void layerInserted(int layerIndex);
    void layerRemoved(int layerIndex);
    void layerUpdated(int layerIndex, QRect updateRect);
    void layerActivated(int oldIndex, int newIndex);
    void nativeFormatUpdated();
    void aboutToBeSaved(bool* result);

private:
    void setActiveIndex(int index);
    void refreshAllLayers(const QRect& rect);
    void rebuildComposite();
    void updateComposite(const QRect& rect);
    /// True when the document is one layer that puts its display image off.
    bool showsBitmapAlone() const;
    /// The composite's pixels, format and validity, whether an image or a layer's bitmap.
    bool compositeValid() const;
    const DIBitmap* compositePixels() const;
    QImage::Format compositeFormat() const;
    /// The opacity a single layer shown through its own pixels brings to the painting; 255
    /// otherwise.
    int paintOpacity() const;
    /// Resamples the part `tile` of `target` (painter pixels showing `source` of the
    /// composite) into the scratch tile, reading the composite through the pixel gate. Holds
    /// the document's lock.
    void resampleTile(const QRect& tile, const QRect& target, const QRectF& source, int method,
        int quickFlags);
    /// The same with a given resampler, composite and scratch tile; no lock of the document. A
    /// composite in another format than the scratch tile's is scaled into `wide` (made or
    /// remade in the composite's format, the scratch tile's size) and converted from there.
    /// Throws VLSysException when the tile cannot be made or converted.
    static void resampleTileInto(DibResampler& resampler, const DIBitmap& composite,
        DIBitmap& scratch, SysCompAutoPtr<DIBitmap>& wide, const QRect& tile, const QRect& target,
        const QRectF& source, int method, int quickFlags);

    QList<VLDibLayer*> m_layers;
    DIBitmap* m_mask = nullptr;
    SharedImage m_composite;
    /// The single layer's bitmap, shown in place of a composite image; not owned.
    const DIBitmap* m_bitmapComposite = nullptr;
    SharedImage m_tile;
    /// render's scratch tile in the format of a bitmap composite.
    SysCompAutoPtr<DIBitmap> m_wideTile;
    std::unique_ptr<DibResampler> m_resampler;
    QMutex m_lock;
    /// Held shared by a scaling worker while it reads a tile of the composite without the
    /// lock, and exclusively (under the lock) to replace or paint the composite.
    std::shared_mutex m_compositeInUse;
    std::atomic<quint64> m_generation { 0 };
    int m_activeIndex = -1;
    QRect m_documentRect;
    QString m_name;
    QString m_path;
    bool m_smartRendering = true;
    QImage::Format m_nativeFormat = QImage::Format_Invalid;
    QColor m_backgroundColor;
};

} // namespace VL
