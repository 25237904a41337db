#pragma once
// Between the manager's rectangles (QRect, inclusive corners) and the framework's (Rect, right
// and bottom exclusive).

#include "VLGeometry.h"

#include <QRect>

namespace VL {

inline Rect toFrameworkRect(const QRect& rect)
{
    if (rect.isEmpty())
        return Rect(0, 0, 0, 0);
    return Rect(rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1);
}

/// An empty or inverted framework rectangle becomes the null QRect.
inline QRect toQRect(const Rect& rect)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return QRect();
    return QRect(QPoint(rect.left(), rect.top()), QPoint(rect.right() - 1, rect.bottom() - 1));
}

} // namespace VL
