/*
 * Implements the rounding, combining and moving of points and rectangles. Intersection and union
 * first put the corners in order, so flipped rectangles combine correctly, and both treat an empty
 * operand separately.
 */
#include "VLGeometry.h"

#include "VLNumeric.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace VL {

namespace {

    Rect normalized(const Rect& r)
    {
        return Rect(std::min(r.left(), r.right()), std::min(r.top(), r.bottom()),
            std::max(r.left(), r.right()), std::max(r.top(), r.bottom()));
    }

} // namespace

// First above last marks no rows: an inclusive loop from 0 to -1 never runs.
void resetRowRange(TPair<int, int>& range)
{
    range.first = 0;
    range.second = -1;
}

void Point::setX(double x) { m_x = VL_RealRound(x); }

void Point::setY(double y) { m_y = VL_RealRound(y); }

bool Rect::sameSize(const Rect& other) const
{
    return std::abs(width()) == std::abs(other.width())
        && std::abs(height()) == std::abs(other.height());
}

Rect Rect::intersected(const Rect& other) const
{
    if (isEmpty() || other.isEmpty())
        return Rect();
    const Rect a = normalized(*this);
    const Rect b = normalized(other);
    // Strict comparisons mean that rectangles sharing only an edge do not intersect.
    if (a.m_left < b.m_right && b.m_left < a.m_right && a.m_top < b.m_bottom
        && b.m_top < a.m_bottom)
        return Rect(std::max(a.m_left, b.m_left), std::max(a.m_top, b.m_top),
            std::min(a.m_right, b.m_right), std::min(a.m_bottom, b.m_bottom));
    return Rect();
}

Rect Rect::united(const Rect& other) const
{
    if (isEmpty())
        return other;
    if (other.isEmpty())
        return *this;
    const Rect a = normalized(*this);
    const Rect b = normalized(other);
    return Rect(std::min(a.m_left, b.m_left), std::min(a.m_top, b.m_top),
        std::max(a.m_right, b.m_right), std::max(a.m_bottom, b.m_bottom));
}

TPair<int, int> Rect::moveInside(const Rect& bounds)
{
    const int32_t oldLeft = m_left;
    const int32_t oldTop = m_top;
    // Shrinking comes first, since a rectangle wider than the bounds could not be shifted inside.
    if (width() > bounds.width()) {
        m_left = bounds.m_left;
        m_right = bounds.m_right;
    }
    if (height() > bounds.height()) {
        m_top = bounds.m_top;
        m_bottom = bounds.m_bottom;
    }
    if (m_left < bounds.m_left)
        offset(bounds.m_left - m_left, 0);
    if (m_top < bounds.m_top)
        offset(0, bounds.m_top - m_top);
    if (m_right > bounds.m_right)
        offset(bounds.m_right - m_right, 0);
    if (m_bottom > bounds.m_bottom)
        offset(0, bounds.m_bottom - m_bottom);
    // Movement of the top-left corner, including any from shrinking: 8..13 within 0..10 becomes
    // 5..10 and gives -3.
    return TPair<int, int>(m_left - oldLeft, m_top - oldTop);
}

// The 1e-6 margin absorbs small errors: a left edge of 0.9999995 gives 1, not 0, and a right edge
// of 2.0000005 gives 2, not 3.
Rect RectR::enclosingRect() const
{
    // The floored and ceiled values are integral, so rounding only converts them, saturating
    // values beyond the int range.
    return Rect(VL_RealRound(std::floor(m_left + 1e-6)), VL_RealRound(std::floor(m_top + 1e-6)),
        VL_RealRound(std::ceil(m_right - 1e-6)), VL_RealRound(std::ceil(m_bottom - 1e-6)));
}

} // namespace VL
