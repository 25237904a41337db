#pragma once
// The image view's state, shared by its two source files.

#include "VLDibView.h"
#include "ViewScaler.h"
#include "ZoomHandler.h"

#include "VLDibDocument.h"

#include <QBrush>
#include <QCursor>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QPropertyAnimation>
#include <QString>

#include <optional>

class QShortcut;
class QTimer;

namespace VL {

/// How long the overlay controls stay after the last activity, in milliseconds.
inline constexpr int kFadeDelay = 1500;

struct VLDibView::Private {
    /// Both documents are there and not empty: the view has something to lay out.
    bool hasDocuments() const
    {
        return original && processed && !original->documentRect().isEmpty();
    }
    double docWidth() const { return original ? original->documentRect().width() : 0; }
    double docHeight() const { return original ? original->documentRect().height() : 0; }
    bool pictureContains(const QPointF& point) const
    {
        return docRect1.contains(point) || docRect2.contains(point);
    }

    QPointer<VLDibDocument> original;
    QPointer<VLDibDocument> processed;
    QCursor zoomCursor;
    int marginLeft = 12;
    int marginTop = 12;
    int marginRight = 13;
    int marginBottom = 13;
    int gap = 20;
    QRectF area1;
    QRectF area2;
    QRectF viewed;
    QRectF docRect1;
    QRectF docRect2;
    QTimer* fadeTimer = nullptr;
    QPoint dragOrigin;
    int dragH = 0;
    int dragV = 0;
    double centreX = 0.0;
    double centreY = 0.0;
    QString backgroundImage;
    /// The colour or picture set behind the pictures, which the view paints itself: a style
    /// sheet's ground for the view would otherwise hide it. None until one is set.
    QBrush ground;
    QString controlsBackgroundImage;
    ZoomHandler zoomHandler { 1.0, nullptr };
    QList<FadeControl*> controls;
    qreal fadeOpacity = 0.0;
    int splitMode = SplitSeparatedSideBySide;
    bool sideBySide = true;
    bool compareOnPress = true;
    int tool = ToolPan;
    int shadow = 1;
    int zoomQuality = 1;
    int animateZoom = 1;
    int fitMode = FitBest;
    QMutex zoomMutex;
    QMutex paintMutex;
    QMutex documentsMutex;
    QPropertyAnimation* fadeIn = nullptr;
    QPropertyAnimation* fadeOut = nullptr;
    QWidget* fullScreenPopup = nullptr;
    VLDibView* fullScreenView = nullptr;
    QShortcut* fullScreenShortcut = nullptr;
    bool busy = false;
    bool dragging = false;
    bool pressed = false;
    /// Where the last pointer event over the viewport was; none since the pointer left.
    std::optional<QPoint> pointer;
    /// The picture `drawDocument` is painting, whole, while it paints an exposed part of it.
    VLDibDocument* pictureDocument = nullptr;
    QRectF pictureTarget;
    QRectF pictureSource;
    /// Smooth scaling of large pictures, off the GUI thread.
    ViewScaler scaler;
};

} // namespace VL
