/*
 * Turns a list of points into a curve and evaluates it at a given x. setPoints filters the list,
 * picks the degree that the point count allows and fits one polynomial per interval; fitBlended
 * also links neighbouring polynomials. evaluate then finds the segment under x, starting from the
 * index found last, and mixes its value with those of the linked segments. Segments whose points
 * lie too close together mark themselves as covering nothing, and evaluate bridges them with a
 * straight line.
 */
#include "SegmentCurve.h"

#include <cmath>

namespace VL {

namespace {

    // The start lies above the end, so covers() is false for every x, 0 included, and blendedValue
    // can recognise such a neighbour by x0 > x1.
    constexpr double kNoInterval0 = 1e-6;
    constexpr double kNoInterval1 = -1e-6;

    // The cache must hold at least as many points as the list; the loop has no other bound.
    bool samePoints(const VLPoint2D* cache, std::initializer_list<VLPoint2D> points)
    {
        const VLPoint2D* c = cache;
        for (const VLPoint2D& p : points)
            if (!(*c++ == p))
                return false;
        return true;
    }

} // namespace

void TPolySegment::reset()
{
    x0 = kNoInterval0;
    x1 = kNoInterval1;
    clearCache();
    prev = nullptr;
    next = nullptr;
    changed = true;
}

double TPolySegment::blendedValue(const TPolySegment& s, double x)
{
    if (x < s.x0 || x > s.x1)
        return 0.0;
    const double own = s.value(x);
    // A neighbour whose points lay too close for its fit covers nothing and keeps the
    // coefficients of an older fit: it is left out of the blend.
    const TPolySegment* prev = s.prev != nullptr && s.prev->x0 <= s.prev->x1 ? s.prev : nullptr;
    const TPolySegment* next = s.next != nullptr && s.next->x0 <= s.next->x1 ? s.next : nullptr;
    if (prev != nullptr && next != nullptr) {
        // The segment itself weighs 1, prev fades from 1 at x0 to 0 at x1 and next does the
        // reverse, so the weights add up to 2. On [2, 4] at x = 2.5, w is 0.75 and the result is
        // (own + 0.75 prev + 0.25 next) / 2. The neighbours are evaluated outside their own
        // intervals; at a shared end both polynomials pass through the same point, so the curve
        // does too.
        const double w = (s.x1 - x) / (s.x1 - s.x0);
        return (own + prev->value(x) * w + next->value(x) * (1.0 - w)) / 2.0;
    }
    if (prev != nullptr) {
        // With a single neighbour the total weight changes along the interval, here from 2 at x0
        // to 1 at x1, hence the division by w + 1.
        const double w = (s.x1 - x) / (s.x1 - s.x0);
        return (own + prev->value(x) * w) / (w + 1.0);
    }
    if (next != nullptr) {
        const double v = (x - s.x0) / (s.x1 - s.x0);
        return (own + next->value(x) * v) / (v + 1.0);
    }
    return own;
}

// The points must differ in x, because the slope divides by their gap; SegmentCurve::setPoints
// drops closer points beforehand.
void TLinearSegment::setPoints2(const VLPoint2D& p0, const VLPoint2D& p1)
{
    if (m_p0 == p0 && m_p1 == p1) {
        changed = false;
        return;
    }
    x0 = p0.x();
    x1 = p1.x();
    m_slope = (p1.y() - p0.y()) / (p1.x() - p0.x());
    m_y0 = p0.y();
    m_p0 = p0;
    m_p1 = p1;
    changed = true;
}

void TQuadraticSegment::setPoints3(
    const VLPoint2D& p0, const VLPoint2D& p1, const VLPoint2D& p2, bool firstPair)
{
    m_useLinear = false;
    x0 = firstPair ? p0.x() : p1.x();
    x1 = firstPair ? p1.x() : p2.x();
    // The cache does not record firstPair, so a segment must be asked for the same half as long as
    // its cache lives. fitBlended keeps to this: the half depends on the index and the count, and
    // a new count resets the segments.
    if (samePoints(m_cache, { p0, p1, p2 })) {
        changed = false;
        return;
    }
    changed = true;
    const VLPoint2D& anchor = firstPair ? p0 : p1;
    const VLPoint2D& middle = firstPair ? p1 : p0;
    const VLPoint2D& right = p2;
    m_c = anchor.y();
    const double d1 = middle.x() - anchor.x();
    const double d2 = right.x() - anchor.x();
    // Solves a·d1² + b·d1 = dyM and a·d2² + b·d2 = dyR by Cramer's rule. For (0,0), (1,1), (2,4)
    // and the first pair, d1 = 1, d2 = 2 and det = -2, which gives a = 1, b = 0, that is t².
    const double det = d1 * d1 * d2 - d2 * d2 * d1;
    // Points that setPoints accepts can still fail here: with a spacing of 0.005, det is about
    // 2.5e-7 in size.
    if (std::fabs(det) < 1e-6) {
        // c has been overwritten: the cached points no longer describe the coefficients, and
        // a later fit through them must compute anew.
        clearCache();
        x0 = kNoInterval0;
        x1 = kNoInterval1;
        return;
    }
    const double dyM = middle.y() - anchor.y();
    const double dyR = right.y() - anchor.y();
    m_a = (dyM * d2 - dyR * d1) / det;
    m_b = (d1 * d1 * dyR - d2 * d2 * dyM) / det;
    m_cache[0] = p0;
    m_cache[1] = p1;
    m_cache[2] = p2;
}

void TQuadraticSegment::setPoints2(const VLPoint2D& p0, const VLPoint2D& p1)
{
    clearCache();
    // The line keeps its own cache, so unchanged points still come back with changed false.
    m_linear.setPoints2(p0, p1);
    takeFit(m_linear);
    m_useLinear = true;
}

double TQuadraticSegment::value(double x) const
{
    if (m_useLinear)
        return m_linear.value(x);
    const double t = x - x0;
    return (m_a * t + m_b) * t + m_c;
}

void TQuadraticSegment::clearCache()
{
    for (VLPoint2D& p : m_cache)
        p = VLPoint2D();
}

void TCubicSegment::setPoints4(
    const VLPoint2D& p0, const VLPoint2D& p1, const VLPoint2D& p2, const VLPoint2D& p3)
{
    m_useQuadratic = false;
    if (samePoints(m_cache, { p0, p1, p2, p3 })) {
        changed = false;
        return;
    }
    changed = true;
    x0 = p1.x();
    x1 = p2.x();
    m_d = p1.y();
    // Taking p1 as the origin fixes d at its y and leaves three equations for a, b and c, from p0,
    // p2 and p3. For x = 0, 1, 2, 3 the offsets are -1, 1, 2 and det is 12.
    const double t[3] = { p0.x() - p1.x(), p2.x() - p1.x(), p3.x() - p1.x() };
    double m[3][3];
    for (int r = 0; r < 3; ++r) {
        m[r][0] = t[r] * t[r] * t[r];
        m[r][1] = t[r] * t[r];
        m[r][2] = t[r];
    }
    // Adjugate over the determinant, expanded along the first row.
    const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    if (std::fabs(det) < 1e-12) {
        // d has been overwritten: a later fit through the cached points must compute anew.
        clearCache();
        x0 = kNoInterval0;
        x1 = kNoInterval1;
        return;
    }
    const double inverse[3][3] = {
        { c00, m[0][2] * m[2][1] - m[0][1] * m[2][2], m[0][1] * m[1][2] - m[0][2] * m[1][1] },
        { c01, m[0][0] * m[2][2] - m[0][2] * m[2][0], m[0][2] * m[1][0] - m[0][0] * m[1][2] },
        { c02, m[0][1] * m[2][0] - m[0][0] * m[2][1], m[0][0] * m[1][1] - m[0][1] * m[1][0] },
    };
    const double u[3] = { p0.y() - m_d, p2.y() - m_d, p3.y() - m_d };
    double* coefficients[3] = { &m_a, &m_b, &m_c };
    for (int r = 0; r < 3; ++r)
        *coefficients[r]
            = (inverse[r][0] * u[0] + inverse[r][1] * u[1] + inverse[r][2] * u[2]) / det;
    m_cache[0] = p0;
    m_cache[1] = p1;
    m_cache[2] = p2;
    m_cache[3] = p3;
}

void TCubicSegment::setPoints3(
    const VLPoint2D& p0, const VLPoint2D& p1, const VLPoint2D& p2, bool firstPair)
{
    // setPoints4 returns early on matching points without setting the interval. Were the old
    // points kept, a later cubic fit through them would go on with the interval taken from the
    // fallback.
    clearCache();
    m_quadratic.setPoints3(p0, p1, p2, firstPair);
    takeFit(m_quadratic);
    m_useQuadratic = true;
}

void TCubicSegment::setPoints2(const VLPoint2D& p0, const VLPoint2D& p1)
{
    clearCache();
    m_quadratic.setPoints2(p0, p1);
    takeFit(m_quadratic);
    m_useQuadratic = true;
}

double TCubicSegment::value(double x) const
{
    if (m_useQuadratic)
        return m_quadratic.value(x);
    const double t = x - x0;
    return ((m_a * t + m_b) * t + m_c) * t + m_d;
}

void TCubicSegment::clearCache()
{
    for (VLPoint2D& p : m_cache)
        p = VLPoint2D();
}

// The index must be below segmentCount(). Before the first fit no index is valid, since m_cubic is
// still empty.
TPolySegment& SegmentCurve::segment(int index)
{
    if (m_active == kLinear)
        return m_linear[size_t(index)];
    if (m_active == kQuadratic)
        return m_quadratic[size_t(index)];
    return m_cubic[size_t(index)];
}

// The vectors of the other kinds may still hold earlier fits, so the count is stored rather than
// read from a vector.
int SegmentCurve::segmentCount() const { return m_active < 0 ? 0 : m_activeCount; }

// Needs at least three points, as p[2] is read at once. With n = 5 and cubic set, segments 0 and 3
// are parabolas through the first and last three points, and segments 1 and 2 are cubics through
// points 0 to 3 and 1 to 4.
template <class S> void SegmentCurve::fitBlended(std::vector<S>& segments, bool cubic)
{
    const int n = int(m_points.size());
    const size_t count = size_t(n - 1);
    // Resizing can move the segments in memory and leave prev and next pointing at the old places,
    // so they are all unlinked here and linked again below.
    if (segments.size() != count) {
        segments.resize(count);
        for (S& s : segments)
            s.reset();
    }
    const VLPointList& p = m_points;
    segments[0].setPoints3(p[0], p[1], p[2], true);
    auto link = [&segments](size_t j) {
        segments[j].prev = &segments[j - 1];
        segments[j - 1].next = &segments[j];
    };
    for (int j = 1; j <= n - 3; ++j) {
        if (cubic)
            segments[size_t(j)].setPoints4(
                p[size_t(j - 1)], p[size_t(j)], p[size_t(j + 1)], p[size_t(j + 2)]);
        else
            segments[size_t(j)].setPoints3(p[size_t(j)], p[size_t(j + 1)], p[size_t(j + 2)], true);
        link(size_t(j));
    }
    // The last interval has no point to its right, so its parabola reuses the point before it and
    // covers the second pair.
    const size_t m = count - 1;
    segments[m].setPoints3(p[m - 1], p[m], p[m + 1], false);
    link(m);
}

bool SegmentCurve::setPoints(const VLPointList& list, int kind)
{
    if (list.size() < 2)
        return false;
    // A NaN or infinite coordinate (text such as "(nan 1)" reads as one) passes every order
    // test and would make the whole curve NaN.
    for (const VLPoint2D& p : list)
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return false;
    // The points are committed only with a successful fit, so that they always match the
    // segments evaluated.
    VLPointList kept;
    kept.reserve(list.size());
    kept.push_back(list[0]);
    for (size_t i = 1; i < list.size(); ++i) {
        const VLPoint2D& p = list[i - 1];
        const VLPoint2D& q = list[i];
        // The gap is measured from the predecessor in the list, even when that one was dropped. Of
        // x = 0, 1, 1.0000001, 2 the third goes, and the y of the second stands.
        if (!(std::fabs(q.x() - p.x()) < 1e-6))
            kept.push_back(q);
        if (q.x() < p.x())
            return false;
    }
    const int n = int(kept.size());
    if (n < 2)
        return false;
    int used = kind;
    if (n == 2)
        used = kLinear;
    else if (n == 3)
        used = kind == kLinear ? kLinear : kQuadratic;
    // Only reached with an unknown kind when there are four or more points; smaller counts have
    // been settled above.
    if (used < kLinear || used > kCubic)
        used = kCubic;
    // Must come before the fitting, because fitBlended reads m_points.
    m_points = std::move(kept);
    if (used == kLinear) {
        m_linear.resize(size_t(n - 1));
        for (int i = 0; i < n - 1; ++i)
            m_linear[size_t(i)].setPoints2(m_points[size_t(i)], m_points[size_t(i + 1)]);
    } else if (used == kQuadratic) {
        fitBlended(m_quadratic, false);
    } else {
        fitBlended(m_cubic, true);
    }
    m_active = used;
    m_activeCount = n - 1;
    m_mode = used;
    return true;
}

int SegmentCurve::findSegment(double x)
{
    const int count = segmentCount();
    if (count == 0) {
        m_cached = -1;
        return -1;
    }
    // An index left from a fit with more segments is out of range and leads to a full scan, as
    // does -1.
    if (m_cached < 0 || m_cached >= count) {
        m_cached = -1;
        for (int i = 0; i < count; ++i)
            if (segment(i).covers(x)) {
                m_cached = i;
                break;
            }
        return m_cached;
    }
    int i = m_cached;
    // Intervals ascend with the index, so the walk goes one way only; running off the lower end
    // leaves i at -1 by itself.
    if (x < segment(i).x0) {
        while (i >= 0 && !segment(i).covers(x))
            --i;
    } else if (x > segment(i).x1) {
        while (i < count && !segment(i).covers(x))
            ++i;
        if (i == count)
            i = -1;
    }
    m_cached = i;
    return i;
}

double SegmentCurve::evaluate(double x)
{
    double v = 0.0;
    if (!m_points.empty()) {
        const VLPoint2D& first = m_points.front();
        const VLPoint2D& last = m_points.back();
        if (x <= first.x()) {
            v = first.y();
        } else if (x >= last.x()) {
            v = last.y();
        } else {
            const int found = findSegment(x);
            if (found >= 0) {
                v = TPolySegment::blendedValue(segment(found), x);
            } else {
                // A segment whose points lie too close for its fit covers nothing: the
                // straight line between the two points stands in for it.
                size_t i = 1;
                // Stops at the first point not left of x, or at the last point.
                while (i + 1 < m_points.size() && m_points[i].x() < x)
                    ++i;
                const VLPoint2D& a = m_points[i - 1];
                const VLPoint2D& b = m_points[i];
                // The divisor is not zero, as kept neighbours are at least 1e-6 apart.
                v = a.y() + (x - a.x()) * (b.y() - a.y()) / (b.x() - a.x());
            }
        }
    }
    // Both limits start as 0, which switches the clamping off.
    if (lo < hi) {
        if (v < lo)
            v = lo;
        else if (v > hi)
            v = hi;
    }
    return v;
}

} // namespace VL
