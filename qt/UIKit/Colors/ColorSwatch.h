#pragma once

class QColor;
class QPainter;
class QRectF;

namespace VL {

/// A colour sample: the upper half of `rect` in the colour with its alpha (over whatever is
/// painted there already), the lower half in the same colour made opaque.
void VL_DrawColorSwatch(QPainter* painter, const QColor& color, const QRectF& rect);

} // namespace VL
