#pragma once
// The small second view beside the main preview. As a viewfinder it shows the whole processed
// image with a frame over the part the main view shows; dragging the frame or clicking beside
// it asks the main view to scroll (`dibAreaChanged`). As a loupe it follows the pointer over
// the main view and shows the processed image around it at 1x, 2x, 4x or 8x.
//
// Coordinates: the frame and the picture are viewport positions; the main view's viewed area
// and `dibAreaChanged` points are document pixels. GUI thread only.

#include "VLDibView.h"

#include <QRectF>

#include <memory>

namespace VL {

/// A view without overlay controls, showing the processed document only. The documents
/// belong to the caller (the main window); the loupe owns its reduced copy of the picture.
class ImageLoupe : public VLDibView {
    Q_OBJECT
    Q_PROPERTY(LoupeMode loupeMode READ loupeMode WRITE setLoupeMode)
    Q_PROPERTY(LoupeZoom loupeZoom READ loupeZoom WRITE setLoupeZoom)

public:
    enum LoupeMode { Loupe = 0, ViewFinder = 1 };
    Q_ENUM(LoupeMode)
    enum LoupeZoom { Zoom_1x = 0, Zoom_2x = 1, Zoom_4x = 2, Zoom_8x = 3, TotalZooms = 4 };
    Q_ENUM(LoupeZoom)

    /// Starts as a viewfinder fitting the whole picture, without shadow or margins, and
    /// rebuilds its reduced copy whenever its documents change or the current main window
    /// finishes a render.
    ImageLoupe(VLDibDocument* original, VLDibDocument* processed, QWidget* parent = nullptr);
    ~ImageLoupe() override;

    /// The zoom factor of a loupe zoom: 2, 4 and 8 for 1, 2 and 3, 1 for anything else.
    static double zoomFactor(int loupeZoom);

    LoupeMode loupeMode() const;
    /// Any value other than `Loupe` counts as `ViewFinder`. `loupeModeChanged` is emitted
    /// even when the mode stays.
    void setLoupeMode(int mode);
    LoupeZoom loupeZoom() const;
    /// Values outside 0..3 count as 0. Applied at once in loupe mode, only stored as a
    /// viewfinder; `loupeZoomChanged` only when the stored value changes.
    void setLoupeZoom(int zoom);

    /// The main view's viewed area (document pixels); places the frame over the picture, at
    /// least 30 pixels each way. Ignored in loupe mode, without documents and for an empty
    /// area.
    void setViewedArea(const QRectF& area);
    /// The main view's viewed area as last given.
    QRectF mainViewedArea() const;
    /// The viewfinder frame (viewport), zero until a viewed area was given.
    QRectF frameRect() const;
    /// The reduced copy the viewfinder draws from, or null.
    const VLDibDocument* cache() const;
    /// How many copies were made so far.
    int cacheBuilds() const;
    /// A copy of a large picture is being made on the worker; the one in hand shows meanwhile.
    bool copyPending() const;

    QPointF mapToDocument(const QPointF& point) const override;
    void updateCursorAt(const QPoint& pos) override;
    void drawDocumentPart(QPainter* painter, VLDibDocument* document, const QRectF& target,
        const QRectF& source) override;

public slots:
    /// Centres the loupe on the document point under `position` of `view`; only in loupe
    /// mode and when the point lies on one of the view's pictures.
    void onMouseMoved(VL::VLDibView* view, QPoint position);
    /// New pixels of the processed document: repainted unless the viewfinder shows its
    /// reduced copy, which only a new copy changes.
    void updateDibArea(QRect area, bool direct) override;
    /// Rebuilds the reduced copy even when its size is right.
    void updateCache();
    /// Rebuilds the reduced copy when forced or when the picture's size changed; nothing
    /// before the loupe first had a size. A large picture's copy is made on a worker (the
    /// area average of the whole document, as the main view's smooth painting scales) and
    /// taken when it is there.
    void updateCache(bool force);

signals:
    void loupeModeChanged(VL::ImageLoupe::LoupeMode mode);
    void loupeZoomChanged(VL::ImageLoupe::LoupeZoom zoom);
    /// A document point the main view should centre on.
    void dibAreaChanged(const QPointF& point);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    /// Always the scroll area's own scrolling, never a zoom.
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Private;

    /// Fits the whole picture now and after every resize.
    void fitWholePicture();
    /// Takes the worker's copy once it shows the document as it is now.
    void takeCopy();
    void paintFrame(QPainter* painter);

    std::unique_ptr<Private> d;
};

} // namespace VL
