#pragma once
// A function of one real through a list of points, made of one polynomial segment per
// interval between neighbouring points, each blended with its neighbours so that the curve
// passes through every point and bends smoothly between them: straight lines, blended
// parabolas, or blended cubics that begin and end with a parabola. Segments keep the points
// of their last fit, so refitting with unchanged points skips the arithmetic.
//
// Values, not shared: a curve is built, fitted and evaluated by one thread.

#include "PointListText.h"

#include <vector>

namespace VL {

using VLPoint2D = TPoint2D<double>;

/// Base of the segments. A segment covers [x0, x1], both ends included; one that covers
/// nothing has x0 = 1e-6 and x1 = -1e-6, as every segment has when constructed.
class TPolySegment {
public:
    virtual ~TPolySegment() = default;

    /// Fits through four points; the interval is that of the middle two.
    virtual void setPoints4(const VLPoint2D&, const VLPoint2D&, const VLPoint2D&, const VLPoint2D&)
    {
    }
    /// Fits through three points; the interval is that of the first pair when `firstPair`,
    /// else that of the second.
    virtual void setPoints3(const VLPoint2D&, const VLPoint2D&, const VLPoint2D&, bool) { }
    virtual void setPoints2(const VLPoint2D&, const VLPoint2D&) { }
    virtual double value(double x) const = 0;
    /// Forgets the points of the last fit, so that the next fit computes anew.
    virtual void clearCache() { }

    bool covers(double x) const { return x >= x0 && x <= x1; }
    /// Covers nothing, cache cleared, unlinked, changed.
    void reset();

    /// The segment's value blended with its linked neighbours': 0 outside its interval; at
    /// the interval's ends the segment's own value.
    static double blendedValue(const TPolySegment& segment, double x);

    double x0 = 1e-6;
    double x1 = -1e-6;
    const TPolySegment* prev = nullptr;
    const TPolySegment* next = nullptr;
    /// After a fit: false when the fit found the points of the previous one.
    bool changed = true;

protected:
    /// Takes the interval and the changed flag of the fallback segment that was just fitted.
    void takeFit(const TPolySegment& fallback)
    {
        x0 = fallback.x0;
        x1 = fallback.x1;
        changed = fallback.changed;
    }
};

class TLinearSegment : public TPolySegment {
public:
    void setPoints2(const VLPoint2D& p0, const VLPoint2D& p1) override;
    double value(double x) const override { return (x - x0) * m_slope + m_y0; }

private:
    VLPoint2D m_p0;
    VLPoint2D m_p1;
    double m_slope = 0.0;
    double m_y0 = 0.0;
};

/// a·t² + b·t + c with t = x - x0; a straight line when fitted through two points.
class TQuadraticSegment : public TPolySegment {
public:
    void setPoints3(
        const VLPoint2D& p0, const VLPoint2D& p1, const VLPoint2D& p2, bool firstPair) override;
    void setPoints2(const VLPoint2D& p0, const VLPoint2D& p1) override;
    double value(double x) const override;
    void clearCache() override;

private:
    TLinearSegment m_linear;
    bool m_useLinear = false;
    VLPoint2D m_cache[3];
    double m_a = 0.0;
    double m_b = 0.0;
    double m_c = 0.0;
};

/// a·t³ + b·t² + c·t + d with t = x - x0; a parabola (or line) when fitted through fewer
/// points.
class TCubicSegment : public TPolySegment {
public:
    void setPoints4(const VLPoint2D& p0, const VLPoint2D& p1, const VLPoint2D& p2,
        const VLPoint2D& p3) override;
    void setPoints3(
        const VLPoint2D& p0, const VLPoint2D& p1, const VLPoint2D& p2, bool firstPair) override;
    void setPoints2(const VLPoint2D& p0, const VLPoint2D& p1) override;
    double value(double x) const override;
    void clearCache() override;

private:
    TQuadraticSegment m_quadratic;
    bool m_useQuadratic = false;
    VLPoint2D m_cache[4];
    double m_a = 0.0;
    double m_b = 0.0;
    double m_c = 0.0;
    double m_d = 0.0;
};

/// The curve. Evaluating it before a successful `setPoints` is not meaningful (it yields 0).
class SegmentCurve {
public:
    enum Kind { kLinear = 0, kQuadratic = 1, kCubic = 2 };

    SegmentCurve() = default;
    SegmentCurve(const SegmentCurve&) = delete;
    SegmentCurve& operator=(const SegmentCurve&) = delete;

    /// Keeps the points, dropping any whose x is within 1e-6 of its predecessor's, and fits
    /// segments of `kind` (2 points always give a line, 3 a line or parabolas). False, keeping
    /// the last successful fit, for fewer than two distinct points, an x smaller than its
    /// predecessor's, or a coordinate that is not finite.
    [[nodiscard]] bool setPoints(const VLPointList& list, int kind);
    /// The first point's y up to its x, the last point's y from its x, the blended segments
    /// between; limited to [lo, hi] when lo < hi.
    double evaluate(double x);
    /// The index of the segment whose interval holds x, or -1; starts from the last found.
    int findSegment(double x);

    /// The kind of the last successful fit.
    int mode() const { return m_mode; }
    const VLPointList& points() const { return m_points; }

    double lo = 0.0;
    double hi = 0.0;

private:
    TPolySegment& segment(int index);
    int segmentCount() const;
    template <class S> void fitBlended(std::vector<S>& segments, bool cubic);

    VLPointList m_points;
    int m_mode = kCubic;
    std::vector<TLinearSegment> m_linear;
    std::vector<TQuadraticSegment> m_quadratic;
    std::vector<TCubicSegment> m_cubic;
    /// The kind fitted last, -1 before the first successful fit.
    int m_active = -1;
    int m_activeCount = 0;
    int m_cached = -1;
};

} // namespace VL
