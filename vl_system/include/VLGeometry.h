#pragma once
// Small geometry value types: integer and real sizes, points and rectangles, their plain
// structure twins used in parameters and across the exported interface, and plain templates
// for points, rectangles and pairs. All are values without shared state, usable from any thread.
// Rectangles are {left, top, right, bottom} with right and bottom exclusive; a rectangle may be
// inverted (right < left or bottom < top), and only the operations that say so normalise it.

#include <cstdint>
#include <type_traits>

namespace VL {

struct VLS_SIZE {
    int32_t cx;
    int32_t cy;
};

struct VLS_POINT {
    int32_t x;
    int32_t y;
};

/// A pair of integers; a row range holds the first and the last row (empty as (0, -1)).
struct VLS_RANGE {
    int32_t first;
    int32_t last;
};

struct VLS_RECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

/// A segment between the points (x1, y1) and (x2, y2).
struct VLS_SEGMENT {
    int32_t x1;
    int32_t y1;
    int32_t x2;
    int32_t y2;
};

struct VLS_RSIZE {
    double cx;
    double cy;
};

struct VLS_RPOINT {
    double x;
    double y;
};

struct VLS_RRECT {
    double left;
    double top;
    double right;
    double bottom;
};

/// A segment between the points (x1, y1) and (x2, y2).
struct VLS_RSEGMENT {
    double x1;
    double y1;
    double x2;
    double y2;
};

/// A plain 2D point. setX, setY, set and the tolerant operator== exist for double only.
template <typename T> class TPoint2D {
public:
    TPoint2D() = default;
    TPoint2D(T x, T y)
        : m_x(x)
        , m_y(y)
    {
    }

    T x() const { return m_x; }
    T y() const { return m_y; }

    void setX(T x) requires std::is_same_v<T, double> { m_x = x; }
    void setY(T y) requires std::is_same_v<T, double> { m_y = y; }
    void set(T x, T y) requires std::is_same_v<T, double>
    {
        m_x = x;
        m_y = y;
    }

    /// True when both coordinates differ by less than 1e-6.
    bool operator==(const TPoint2D& other) const requires std::is_same_v<T, double>
    {
        const double dx = m_x - other.m_x;
        const double dy = m_y - other.m_y;
        return (dx < 0 ? -dx : dx) < 1e-6 && (dy < 0 ? -dy : dy) < 1e-6;
    }

private:
    T m_x = 0;
    T m_y = 0;
};

template <typename T> struct TPoint3D {
    TPoint3D() = default;
    TPoint3D(T x, T y, T z)
        : x(x)
        , y(y)
        , z(z)
    {
    }
    T x = 0;
    T y = 0;
    T z = 0;
};

template <typename T> struct TRect {
    TRect() = default;
    TRect(T left, T top, T right, T bottom)
        : left(left)
        , top(top)
        , right(right)
        , bottom(bottom)
    {
    }
    T left = 0;
    T top = 0;
    T right = 0;
    T bottom = 0;
};

template <typename T1, typename T2> struct TPair {
    TPair() = default;
    TPair(T1 first, T2 second)
        : first(first)
        , second(second)
    {
    }
    T1 first {};
    T2 second {};
};

/// Sets a row range to the empty range (0, -1).
void resetRowRange(TPair<int, int>& range);

class Size {
public:
    Size() = default;
    Size(int32_t cx, int32_t cy)
        : m_cx(cx)
        , m_cy(cy)
    {
    }
    Size(const VLS_SIZE& s)
        : m_cx(s.cx)
        , m_cy(s.cy)
    {
    }
    Size(const Size&) = default;
    Size& operator=(const Size&) = default;
    virtual ~Size() = default;

    int32_t cx() const { return m_cx; }
    int32_t cy() const { return m_cy; }
    void setWidth(int32_t cx) { m_cx = cx; }
    void setHeight(int32_t cy) { m_cy = cy; }
    void setSize(int32_t cx, int32_t cy)
    {
        m_cx = cx;
        m_cy = cy;
    }
    void setSize(const VLS_SIZE& s) { setSize(s.cx, s.cy); }

    bool operator==(const Size& other) const { return m_cx == other.m_cx && m_cy == other.m_cy; }

private:
    int32_t m_cx = 0;
    int32_t m_cy = 0;
};

class Point {
public:
    Point() = default;
    Point(int32_t x, int32_t y)
        : m_x(x)
        , m_y(y)
    {
    }
    Point(const VLS_POINT& p)
        : m_x(p.x)
        , m_y(p.y)
    {
    }
    Point(const Point&) = default;
    Point& operator=(const Point&) = default;
    virtual ~Point() = default;

    int32_t x() const { return m_x; }
    int32_t y() const { return m_y; }
    void setX(int32_t x) { m_x = x; }
    void setY(int32_t y) { m_y = y; }
    /// Rounds half away from zero.
    void setX(double x);
    /// Rounds half away from zero.
    void setY(double y);
    void setPoint(int32_t x, int32_t y)
    {
        m_x = x;
        m_y = y;
    }
    void setPoint(const VLS_POINT& p) { setPoint(p.x, p.y); }

private:
    int32_t m_x = 0;
    int32_t m_y = 0;
};

class Rect {
public:
    Rect() = default;
    Rect(int32_t left, int32_t top, int32_t right, int32_t bottom)
        : m_left(left)
        , m_top(top)
        , m_right(right)
        , m_bottom(bottom)
    {
    }
    Rect(const VLS_RECT& r)
        : Rect(r.left, r.top, r.right, r.bottom)
    {
    }
    Rect(const TRect<int>& r)
        : Rect(r.left, r.top, r.right, r.bottom)
    {
    }
    Rect(const Point& topLeft, const Size& size) { setRect(topLeft, size); }
    Rect(const Rect&) = default;
    Rect& operator=(const Rect&) = default;
    virtual ~Rect() = default;

    int32_t left() const { return m_left; }
    int32_t top() const { return m_top; }
    int32_t right() const { return m_right; }
    int32_t bottom() const { return m_bottom; }
    void setLeft(int32_t v) { m_left = v; }
    void setTop(int32_t v) { m_top = v; }
    void setRight(int32_t v) { m_right = v; }
    void setBottom(int32_t v) { m_bottom = v; }

    void setRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
    {
        m_left = left;
        m_top = top;
        m_right = right;
        m_bottom = bottom;
    }
    void setRect(const Point& topLeft, const Size& size)
    {
        setRect(topLeft.x(), topLeft.y(), topLeft.x() + size.cx(), topLeft.y() + size.cy());
    }
    void clear() { setRect(0, 0, 0, 0); }

    /// True when left = right or top = bottom; an inverted rectangle is not empty.
    bool isEmpty() const { return m_left == m_right || m_top == m_bottom; }
    /// Negative for an inverted rectangle.
    int32_t width() const { return m_right - m_left; }
    /// Negative for an inverted rectangle.
    int32_t height() const { return m_bottom - m_top; }
    Size size() const { return Size(width(), height()); }
    Point topLeft() const { return Point(m_left, m_top); }
    VLS_RECT toStruct() const { return VLS_RECT { m_left, m_top, m_right, m_bottom }; }

    void offset(int32_t dx, int32_t dy)
    {
        m_left += dx;
        m_right += dx;
        m_top += dy;
        m_bottom += dy;
    }
    void offset(const Point& d) { offset(d.x(), d.y()); }

    bool operator==(const Rect& o) const
    {
        return m_left == o.m_left && m_top == o.m_top && m_right == o.m_right
            && m_bottom == o.m_bottom;
    }

    /// True when the absolute widths and heights match.
    bool sameSize(const Rect& other) const;
    /// The common area of both normalised rectangles, or all zeros when either is empty or
    /// they do not overlap with positive area (touching edges do not overlap).
    Rect intersected(const Rect& other) const;
    /// The normalised bounding rectangle of both; an empty operand yields the other unchanged.
    Rect united(const Rect& other) const;
    /// Shifts the rectangle into the bounds (taking the bounds on an axis where it does not
    /// fit) and returns the shift of the top-left corner as (dx, dy).
    TPair<int, int> moveInside(const Rect& bounds);

private:
    int32_t m_left = 0;
    int32_t m_top = 0;
    int32_t m_right = 0;
    int32_t m_bottom = 0;
};

class SizeR {
public:
    SizeR() = default;
    SizeR(double cx, double cy)
        : m_cx(cx)
        , m_cy(cy)
    {
    }
    SizeR(const VLS_RSIZE& s)
        : m_cx(s.cx)
        , m_cy(s.cy)
    {
    }
    SizeR(const SizeR&) = default;
    SizeR& operator=(const SizeR&) = default;
    virtual ~SizeR() = default;

    double cx() const { return m_cx; }
    double cy() const { return m_cy; }
    void setSize(double cx, double cy)
    {
        m_cx = cx;
        m_cy = cy;
    }
    void setSize(const VLS_RSIZE& s) { setSize(s.cx, s.cy); }

private:
    double m_cx = 0;
    double m_cy = 0;
};

class PointR {
public:
    PointR() = default;
    PointR(double x, double y)
        : m_x(x)
        , m_y(y)
    {
    }
    PointR(const VLS_RPOINT& p)
        : m_x(p.x)
        , m_y(p.y)
    {
    }
    PointR(const PointR&) = default;
    PointR& operator=(const PointR&) = default;
    virtual ~PointR() = default;

    double x() const { return m_x; }
    double y() const { return m_y; }
    void setX(double x) { m_x = x; }
    void setY(double y) { m_y = y; }
    void setPoint(double x, double y)
    {
        m_x = x;
        m_y = y;
    }
    void setPoint(const VLS_RPOINT& p) { setPoint(p.x, p.y); }

private:
    double m_x = 0;
    double m_y = 0;
};

class RectR {
public:
    RectR() = default;
    RectR(double left, double top, double right, double bottom)
        : m_left(left)
        , m_top(top)
        , m_right(right)
        , m_bottom(bottom)
    {
    }
    RectR(const VLS_RRECT& r)
        : RectR(r.left, r.top, r.right, r.bottom)
    {
    }
    RectR(const Rect& r)
        : RectR(r.left(), r.top(), r.right(), r.bottom())
    {
    }
    RectR(const RectR&) = default;
    RectR& operator=(const RectR&) = default;
    virtual ~RectR() = default;

    double left() const { return m_left; }
    double top() const { return m_top; }
    double right() const { return m_right; }
    double bottom() const { return m_bottom; }
    void setLeft(double v) { m_left = v; }
    void setTop(double v) { m_top = v; }
    void setRight(double v) { m_right = v; }
    void setBottom(double v) { m_bottom = v; }

    /// The smallest integer rectangle holding this one; edges within 1e-6 of an integer snap
    /// to it.
    Rect enclosingRect() const;
    /// Grows the rectangle by dx on the left and right and by dy on the top and bottom.
    void inflate(double dx, double dy)
    {
        m_left -= dx;
        m_top -= dy;
        m_right += dx;
        m_bottom += dy;
    }

private:
    double m_left = 0;
    double m_top = 0;
    double m_right = 0;
    double m_bottom = 0;
};

} // namespace VL
