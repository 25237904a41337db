/*
 * Turns an anchor rectangle into two global corner points, picks a size and a screen, and leaves
 * the rest to plain arithmetic that settles x first and then y.
 */
#include "PlacePopup.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace VL {

QPoint VL_PlacePopupOnScreen(const QRect& screenArea, const QSize& size, const QPoint& below,
    const QPoint& above, bool rightToLeft)
{
    const int w = size.width();
    const int h = size.height();
    int x = below.x();
    int y = below.y();
    if (!rightToLeft) {
        if (x + w > screenArea.right())
            x = screenArea.right() - w;
        // Done after the shift to the left, so a pop-up wider than the area keeps its left edge in
        // view.
        x = std::max(x, screenArea.left());
    } else {
        x = below.x() - w;
        if (x < screenArea.left())
            x = screenArea.left();
        else if (x + w > screenArea.right())
            // Against the right edge, also when the anchor's right edge lies past it.
            x = screenArea.right() - w;
    }
    // With the area's bottom at 1079, a pop-up 200 high below y = 1000 would reach 1200; with the
    // anchor's top at 970 it opens at 770 instead.
    if (y + h > screenArea.bottom())
        y = above.y() - h;
    else if (y < screenArea.top())
        y = screenArea.top();
    if (y < screenArea.top())
        y = screenArea.top();
    if (y + h > screenArea.bottom())
        y = screenArea.bottom() - h;
    return { x, y };
}

QPoint VL_PlacePopup(const QWidget* popup, const QWidget* anchor, const QRect& anchorRect)
{
    const bool rightToLeft = anchor->layoutDirection() == Qt::RightToLeft;
    const int edge = rightToLeft ? anchorRect.right() : anchorRect.left();
    const QPoint below = anchor->mapToGlobal(QPoint(edge, anchorRect.bottom()));
    const QPoint above = anchor->mapToGlobal(QPoint(edge, anchorRect.top()));
    QSize size = popup->sizeHint();
    // A plain widget without a layout has an invalid hint of -1 by -1.
    if (size.width() < 1 || size.height() < 1)
        size = popup->size();
    // Null when the point lies on no screen, as below an anchor at the bottom edge of the desktop.
    QScreen* screen = QGuiApplication::screenAt(below);
    if (!screen)
        screen = anchor->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return below;
    return VL_PlacePopupOnScreen(screen->availableGeometry(), size, below, above, rightToLeft);
}

} // namespace VL
