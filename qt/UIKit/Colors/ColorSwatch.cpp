/*
 * Paints a colour sample as two stacked bands that meet at half the height, a fraction for odd
 * heights: 15 pixels give two bands of 7.5.
 */
#include "ColorSwatch.h"

#include <QColor>
#include <QPainter>
#include <QRectF>

namespace VL {

void VL_DrawColorSwatch(QPainter* painter, const QColor& color, const QRectF& rect)
{
    const qreal upper = rect.height() / 2;
    QColor opaque = color;
    opaque.setAlpha(255);
    painter->fillRect(QRectF(rect.left(), rect.top(), rect.width(), upper), color);
    painter->fillRect(
        QRectF(rect.left(), rect.top() + upper, rect.width(), rect.height() - upper), opaque);
}

} // namespace VL
