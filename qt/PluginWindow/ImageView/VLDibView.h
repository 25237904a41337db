#pragma once
// The image view of the plug-in window: the original and the processed document side by side,
// stacked, combined on one split picture or alone, zoomed along a ladder of levels, panned
// and fitted, with fading overlay controls and a full-screen second view.
//
// Coordinates: areas and picture rectangles are viewport positions; the viewed area and the
// stored centre are document pixels. GUI thread only. The view's zoom, painting and documents
// locks are not recursive and never nested; every signal is sent with none of them held except
// the zoom handler's own `zoomUpdated` during a zoom.

#include "AbstractDibViewer.h"

#include <QAbstractScrollArea>
#include <QBrush>
#include <QKeySequence>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include <memory>

class QMutex;
class QPainter;

namespace VL {

class FadeControl;
class VLDibDocument;
class ZoomHandler;

/// Shows two documents of equal rectangles, which the caller owns and keeps alive for the
/// view's life. The view owns its overlay controls and its full-screen pop-up.
class VLDibView : public QAbstractScrollArea, public AbstractDibViewer {
    Q_OBJECT
    Q_PROPERTY(int fitMarginLeft READ fitMarginLeft WRITE setFitMarginLeft)
    Q_PROPERTY(int fitMarginTop READ fitMarginTop WRITE setFitMarginTop)
    Q_PROPERTY(int fitMarginRight READ fitMarginRight WRITE setFitMarginRight)
    Q_PROPERTY(int fitMarginBottom READ fitMarginBottom WRITE setFitMarginBottom)
    Q_PROPERTY(qreal fadeControlsOpacity READ fadeControlsOpacity WRITE setFadeControlsOpacity)

public:
    enum SplitMode {
        SplitOriginal = 0,
        SplitProcessed = 1,
        SplitSeparatedSideBySide = 2,
        SplitCombinedSideBySide = 3,
        SplitSeparatedStacked = 4,
        SplitCombinedStacked = 5,
    };
    Q_ENUM(SplitMode)
    enum MousePressMode { ToolZoom = 1, ToolPan = 2 };
    Q_ENUM(MousePressMode)
    enum ZoomFitMode { FitNone = 0, FitToViewport = 1, FitBest = 2 };
    Q_ENUM(ZoomFitMode)

    /// `processed` null shows the original twice. `withControls` makes the overlay controls,
    /// their fade animations and the fade timer.
    VLDibView(
        VLDibDocument* original, VLDibDocument* processed, QWidget* parent, bool withControls);
    ~VLDibView() override;

    QRectF viewedArea() const override;

    /// True: both native scroll bars always on; false: always off (the overlay strips
    /// replace them).
    virtual void setScrollBarsVisible(bool visible);
    /// The one place where the zoom changes. A zoom that would make the document narrower or
    /// lower than one pixel is raised to exactly one pixel.
    virtual void applyZoom(double zoom, bool emitZoomChanged);
    virtual double currentZoom() const;
    virtual bool canZoomIn() const;
    virtual bool canZoomOut() const;
    /// A viewport point on a picture in document coordinates; (-1, -1) elsewhere.
    virtual QPointF mapToDocument(const QPointF& point) const;
    /// The cursor and the overlay controls' hover for the pointer where the window system
    /// has it now (a round trip to the display server; pointer events use `updateCursorAt`).
    void updateCursor();
    /// The same for the pointer at `pos` in viewport coordinates.
    virtual void updateCursorAt(const QPoint& pos);
    virtual void paintControls(QPainter* painter, const QRect& exposed);
    virtual void paintDocuments(QPainter* painter, const QRect& exposed);
    virtual void drawDocument(const QRectF& target, const QRectF& source, VLDibDocument* document,
        QPainter* painter, const QRect& exposed);
    /// Renders `source` (document pixels) into `target` (viewport), smoothly at zoom
    /// quality 1. A large picture's smooth scaling runs on the view's worker: the nearest
    /// pixels are painted until it is done, then the view repaints.
    virtual void drawDocumentPart(
        QPainter* painter, VLDibDocument* document, const QRectF& target, const QRectF& source);
    virtual void layoutAreas();
    virtual void updateViewRects();

    /// Refused (nothing changes, nothing is emitted) when the processed document's rectangle
    /// differs from the original's.
    void setDocuments(VLDibDocument* original, VLDibDocument* processed);
    VLDibDocument* getDocument(bool original) const;
    ZoomHandler& zoomHandler();
    void setFullScreenShortcut(const QKeySequence& sequence);
    /// The colour behind the pictures, painted by the view over any style sheet's ground.
    void setBackgroundColor(const QColor& colour);
    /// The pixmap ":/images/" + name behind the pictures, likewise; none for a missing one.
    void setBackgroundImage(const QString& name);
    void setControlsBackgroundImage(const QString& name);
    bool showsBothDocuments() const;
    void setOriginalOnPressEnabled(bool enabled);
    SplitMode splitMode() const;
    void setSplitMode(SplitMode mode);
    /// 2 <-> 4 and 3 <-> 5; modes 0 and 1 are left alone.
    void turnViews();
    MousePressMode mousePressMode() const;
    void setShadowEnabled(bool enabled);
    int zoomQuality() const;
    void setZoomQuality(int quality);
    ZoomFitMode zoomFitMode() const;
    void setZoomFitMode(ZoomFitMode mode);
    void setAllFitMargins(int margin);

    int fitMarginLeft() const;
    int fitMarginTop() const;
    int fitMarginRight() const;
    int fitMarginBottom() const;
    void setFitMarginLeft(int margin);
    void setFitMarginTop(int margin);
    void setFitMarginRight(int margin);
    void setFitMarginBottom(int margin);
    qreal fadeControlsOpacity() const;
    void setFadeControlsOpacity(qreal opacity);

    /// Area 1 or 2 (viewport): where the first or second picture is laid out; area 2 is
    /// empty outside the separated modes.
    QRectF areaRect(int index) const;
    /// Picture rectangle 1 or 2 (viewport, whole pixels): where the viewed area is painted.
    QRectF pictureRect(int index) const;
    /// The overlay controls in list order: the turn button, then the strips (horizontal and
    /// vertical of the first picture, then of the second). Empty without controls.
    const QList<FadeControl*>& overlayControls() const;

    QSize sizeHint() const override;
    /// Smooth pictures are being scaled on the worker and not yet painted (for tests and
    /// diagnostics).
    bool smoothScalingPending() const;

public slots:
    void zoomIn();
    void zoomOut();
    void zoomActual();
    void zoomFit(VL::VLDibView::ZoomFitMode mode, bool remember);
    void toggleFullScreen();
    /// `area` (document pixels) of the processed document has new pixels.
    virtual void updateDibArea(QRect area, bool direct);
    void updateToolButtons();
    void setSplit_ShowOrig();
    void setSplit_ShowProc();
    void setSplit_ShowCombined();
    void setSplit_ShowSeparated();
    void setTool_Pan();
    void setTool_Zoom();
    /// Scrolls so that `point` (document pixels) comes to the centre, as far as possible.
    void scrollToCenteredPosition(QPointF point);
    void setZoom(double zoom);
    void setZoomPerc(double percent);
    void updateLayout();
    void resetFadeTimer();
    void fadeControlsIn();
    void fadeControlsOut();

signals:
    void zoomChanged(double zoom);
    void zoomChangedPerc(double percent);
    void splitModeChanged(VL::VLDibView::SplitMode mode);
    void toolChanged(VL::VLDibView::MousePressMode tool);
    void dibAreaViewed();
    /// `running`: the main window is busy (a render under way, or OK preparing the result).
    void stateChanged(VL::VLDibView* view, bool running = false);
    void mouseMoved(VL::VLDibView* view, QPoint position);
    void documentsUpdated();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

    /// The lock a paint holds from start to end; a subclass painting over the pictures takes
    /// it after the inherited paint released it.
    QMutex& paintingMutex();
    /// `updateCursorAt` the place of the last pointer event over the viewport, or nowhere
    /// over it once the pointer has left: for changes under a pointer that did not move
    /// (zoom, scrolling), without asking the display server.
    void updateCursorAtPointer();

private:
    struct Private;

    void setGround(const QBrush& ground);
    /// A key pressed in full screen acts as the same key in the view's window: the first
    /// enabled window shortcut of a visible widget there with that key is activated.
    void activateWindowShortcut(const QKeySequence& pressed);
    void relayout();
    void updateScrollBars();
    void storeViewCentre();
    void fadeControls(bool in);
    bool canScroll() const;
    void emitState();
    void repaintPictures();
    void setSplitAndRelayout(int mode);

    std::unique_ptr<Private> d;
};

} // namespace VL
