#pragma once
// The cells of the point grid: four grid points with their edges' squared lengths, the test
// that skips the cells outside the image, and the buffer rows that a cell's deposits can reach.
// Part of the grid rasteriser's one translation unit (GridRasteriser.cpp includes it, alone):
// its names stay in an unnamed namespace, so that the compiler sees the whole rasterisation at
// once, as it did in one file.

#include "CellSlopes_p.h"
#include "PtMappingArray2D.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace VL {

namespace {

    float squaredLength(const PointMapping& a, const PointMapping& b)
    {
        const float dx = b.target.x() - a.target.x();
        const float dy = b.target.y() - a.target.y();
        return dx * dx + dy * dy;
    }

    /// A grid point as one vector: target x, y, then source u, v. The deposits' points are
    /// worked out on all four at once; each lane adds and multiplies in the order of the
    /// scalar formulas, so the values are the same to the bit.
    using Quad = float __attribute__((vector_size(16)));
    static_assert(sizeof(PointMapping) == sizeof(Quad));

    Quad quadOf(const PointMapping& p)
    {
        Quad q;
        std::memcpy(&q, &p, sizeof q);
        return q;
    }

    /// A quadrilateral of four grid points with the squared lengths of its edges.
    struct Cell {
        const PointMapping* tl;
        const PointMapping* tr;
        const PointMapping* bl;
        const PointMapping* br;
        float left;
        float top;
        float right;
        float bottom;
    };

    /// The cell between grid rows k - 1 and k whose left corners are in column j + 2. Only
    /// the points of rows and columns 2..n + 1 form cells.
    Cell cellAt(const PointGrid& grid, int32_t k, int32_t j)
    {
        const PointMapping* upper = grid.rowPtr(k - 1) + j + 2;
        const PointMapping* lower = grid.rowPtr(k) + j + 2;
        const PointMapping &tl = upper[0], &tr = upper[1], &bl = lower[0], &br = lower[1];
        return Cell { &tl, &tr, &bl, &br, squaredLength(tl, bl), squaredLength(tl, tr),
            squaredLength(tr, br), squaredLength(bl, br) };
    }

    /// Whether the corners' bounding box meets the w x h image; cells outside it are skipped.
    bool cellVisible(const PointGrid& grid, int32_t k, int32_t j, float w, float h)
    {
        const PointMapping* upper = grid.rowPtr(k - 1) + j + 2;
        const PointMapping* lower = grid.rowPtr(k) + j + 2;
        const PointMapping &tl = upper[0], &tr = upper[1], &bl = lower[0], &br = lower[1];
        const float left = std::min(
            std::min(tl.target.x(), tr.target.x()), std::min(bl.target.x(), br.target.x()));
        const float right = std::max(
            std::max(tl.target.x(), tr.target.x()), std::max(bl.target.x(), br.target.x()));
        const float top = std::min(
            std::min(tl.target.y(), tr.target.y()), std::min(bl.target.y(), br.target.y()));
        const float bottom = std::max(
            std::max(tl.target.y(), tr.target.y()), std::max(bl.target.y(), br.target.y()));
        return right >= 0.0f && bottom >= 0.0f && left < w && top < h;
    }

    /// The rows of the buffer that one cell's deposits can reach.
    struct CellRows {
        int32_t first;
        int32_t last;
        /// A cell that is skipped: it reaches no band.
        static CellRows none() { return CellRows { INT32_MAX, INT32_MIN }; }
    };

    struct Span {
        double lo;
        double hi;
    };
    Span cubicSpan(double a, double b, double c, double d)
    {
        const double reach = kCubicOvershoot * (std::fabs(a - b) + std::fabs(d - b));
        return Span { std::min(b, c) - reach, std::max(b, c) + reach };
    }

    /// Along one grid row, the span of the cubic through the target y of four consecutive
    /// points (see `cubicSpan`) and the largest magnitude among them; `lo` is NaN where one of
    /// them is not finite.
    struct RowSpan {
        double lo;
        double hi;
        double largest;
    };

    /// The spans of grid row `row` for the cells of columns 0..cols - 1: the points j + 1..j + 4.
    void rowSpans(const PointGrid& grid, int32_t row, int32_t cols, RowSpan* out)
    {
        const PointMapping* p = grid.rowPtr(row) + 1;
        for (int32_t j = 0; j < cols; ++j, ++p) {
            const double a = p[0].target.y(), b = p[1].target.y(), c = p[2].target.y(),
                         d = p[3].target.y();
            if (!(std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d))) {
                out[j] = RowSpan { std::nan(""), 0.0, 0.0 };
                continue;
            }
            const Span span = cubicSpan(a, b, c, d);
            out[j] = RowSpan { span.lo, span.hi,
                std::max({ std::fabs(a), std::fabs(b), std::fabs(c), std::fabs(d) }) };
        }
    }

    /// The rows of the buffer that the deposits of the cell between grid rows k - 1 and k,
    /// columns j + 2 and j + 3, can reach, from the spans of grid rows k - 2..k + 1 at column j:
    /// {0, height - 1} when the neighbourhood holds a non-finite target.
    ///
    /// Every point of a cell's splits is the interpolation at a source inside the cell: along
    /// each of the grid rows k - 2..k + 1 a cubic of the columns j + 1..j + 4, then a cubic of
    /// those four values (on the cell's right or bottom edge the tables' weights are exactly
    /// 0 and 1, which gives a value of the same rows). Each step stays within its span, so
    /// the bound is the span of the spans. Deposits are convex combinations of such points
    /// and add to their own row and the one below; a relative margin covers the rounding.
    CellRows reachedRows(const RowSpan* const (&spans)[4], int32_t j, int32_t height)
    {
        Span rows[4];
        double largest = 0.0;
        for (int32_t r = 0; r < 4; ++r) {
            const RowSpan& s = spans[r][j];
            if (std::isnan(s.lo))
                return CellRows { 0, height - 1 };
            rows[r] = Span { s.lo, s.hi };
            largest = std::max(largest, s.largest);
        }
        const auto distance
            = [](const Span& x, const Span& y) { return std::max(x.hi - y.lo, y.hi - x.lo); };
        const double reach
            = kCubicOvershoot * (distance(rows[0], rows[1]) + distance(rows[3], rows[1]))
            + roundingRoom(largest);
        const double lo = std::min(rows[1].lo, rows[2].lo) - reach;
        const double hi = std::max(rows[1].hi, rows[2].hi) + reach;
        const double last = double(height - 1);
        return CellRows { int32_t(std::clamp(std::floor(lo), 0.0, last)),
            int32_t(std::clamp(std::floor(hi) + 1.0, 0.0, last)) };
    }

} // namespace

} // namespace VL
