#include "AnchorIcons.h"

#include <QPainter>

namespace VL {

namespace {

    constexpr int kIconSize = 12;
    constexpr int kCenterType = 4;
    // Sides pushed away from the anchor end this far out, beyond the clip: the anchor
    // button's larger dimension (19) plus 2.
    constexpr int kFar = 21;

    QPixmap transparentIcon()
    {
        QPixmap pixmap(kIconSize, kIconSize);
        pixmap.fill(Qt::transparent);
        return pixmap;
    }

} // namespace

QPixmap VL_AnchorIcon(int type)
{
    if (type < 0 || type > 8)
        return QPixmap();
    QPixmap pixmap = transparentIcon();
    QPainter painter(&pixmap);
    painter.setClipRect(pixmap.rect().adjusted(2, 2, -2, -2));

    QColor colour(192, 192, 192, 255);
    if (type != kCenterType)
        colour = colour.darker(120);
    painter.setPen(colour);
    painter.setBrush(colour);
    // The square covers the pixels 4..6; its stroke adds the right and bottom ones.
    const QRect square(QPoint(4, 4), QPoint(6, 6));
    painter.drawRect(square.adjusted(0, 0, -1, -1));
    if (type == kCenterType)
        return pixmap;

    // The frame 2..8 around it, with the sides away from the anchor pushed out of the clip.
    QRect frame = square.adjusted(-2, -2, 2, 2);
    const int column = type % 3;
    const int row = type / 3;
    if (column != 0)
        frame.setLeft(square.left() - kFar);
    if (column != 2)
        frame.setRight(square.right() + kFar);
    if (row != 0)
        frame.setTop(square.top() - kFar);
    if (row != 2)
        frame.setBottom(square.bottom() + kFar);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(frame.left(), frame.top(), frame.right() - frame.left() + 1,
                                frame.bottom() - frame.top() + 1),
        2, 2, Qt::AbsoluteSize);
    return pixmap;
}

QPixmap VL_CenterAnchorIcon(bool darkInk)
{
    QPixmap pixmap = transparentIcon();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = darkInk ? QColor(58, 60, 64, 220) : QColor(222, 222, 222, 160);
    // A 4 x 4 square at 4..7, under the crossing of the centre lines.
    QRect square(QPoint(0, 0), QPoint(3, 3));
    square.moveCenter(QPoint(5, 5));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRect(square);

    painter.translate(0.5, 0.5);
    painter.setPen(colour);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(0, 0, 11, 11), 2, 2, Qt::AbsoluteSize);
    painter.setPen(colour.darker(130));
    painter.drawLine(QPointF(5.5, 0), QPointF(5.5, 11));
    painter.drawLine(QPointF(0, 5.5), QPointF(11, 5.5));
    return pixmap;
}

} // namespace VL
