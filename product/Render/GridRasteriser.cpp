#include "GridRasteriser.h"

#include "AbstractIntensityRamp.h"
#include "CellSlopes_p.h"
#include "DG_Grid2D.h"
#include "DG_RenderingBuffer.h"
#include "MutexLocker.h"
#include "OXCancelPoll_p.h"
#include "OXLargeBlocks.h"
#include "OXProgress.h"
#include "OXRowSharing.h"
#include "OXScratchBlocks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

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

    /// Splats cells into the rows rowBegin..rowEnd - 1 of the buffer (or of a block of counts
    /// standing in for its rows from `origin` on) through one ramp; shares that fall in other
    /// rows are left to whoever owns them. Splitting recurses depth first, so the two new points
    /// of every split live in the caller's frame for exactly as long as the halves that use
    /// them; no heap allocation per cell. Every deposit is counted, also those that add nothing
    /// to these rows.
    template <typename Ramp> class Splatter {
    public:
        Splatter(const PointGrid& grid, DG_RenderingBuffer& buffer, const Ramp& ramp, float f,
            int32_t rowBegin, int32_t rowEnd, uint32_t* standIn = nullptr, int32_t origin = 0)
            : m_grid(grid)
            , m_writer(buffer, rowBegin, rowEnd, standIn != nullptr ? standIn : buffer.data(),
                  standIn != nullptr ? origin : 0)
            , m_ramp(ramp)
            , m_f2(f * f)
            , m_q(f * f / 4.0f)
            , m_tableStep(1.0f / float(grid.steps()))
            , m_rowBegin(rowBegin)
            , m_rowEnd(rowEnd)
            , m_rowSums(size_t(grid.steps()) + 2)
        {
        }

        uint64_t deposits() const { return m_deposits; }
        /// Adds the deposits still pending to the buffer.
        void flush() { m_writer.flush(); }
        /// Splats the cell without counting its deposits, passing the parts of it whose points
        /// cannot reach these rows: another piece counts the cell and deposits in its own rows.
        void splatUncounted(const Cell& c, float e)
        {
            const uint64_t before = m_deposits;
            m_passBounds = cellSlopes(m_grid, int32_t(c.tl->source.x()), int32_t(c.tl->source.y()));
            splat(c, e);
            m_passBounds.reset();
            m_deposits = before;
        }

        /// Splats the cell of the grid points tl..br, whose top left corner is a grid point.
        void splat(const Cell& c, float e)
        {
            m_cellU = int32_t(c.tl->source.x());
            m_cellV = int32_t(c.tl->source.y());
            if (++m_cell == 0) {
                // The stamps went round: none may pass for the new cell's.
                for (RowSums& r : m_rowSums)
                    r.cell = 0;
                m_cell = 1;
            }
            splatPart(c, e);
        }

    private:
        /// The interpolation's sums along the grid rows m_cellV - 1..m_cellV + 3 at one source
        /// column position: x and y of each row, and the cell they were worked out for. Every
        /// point of a cell is interpolated from four of these rows, so each position's sums are
        /// worked out once per cell instead of once per point.
        struct RowSums {
            float xy[10];
            uint32_t cell = 0;
        };

        static Quad load(const float* p)
        {
            Quad q;
            std::memcpy(&q, p, sizeof q);
            return q;
        }
        static Quad broadcast(float w) { return Quad { w, w, w, w }; }

        /// The sums of rows m_cellV - 1..m_cellV + 3 over the columns iu - 1..iu + 2 with the
        /// weights of table position ku, two rows at a time in the lanes; each lane adds and
        /// multiplies as `interpolate` does.
        void fillRowSums(RowSums& sums, int32_t iu, int32_t ku) const
        {
            const Quad wc = load(m_grid.weightQuad(ku));
            const Quad wcs[4]
                = { broadcast(wc[0]), broadcast(wc[1]), broadcast(wc[2]), broadcast(wc[3]) };
            Quad pairs[3];
            for (int32_t pair = 0; pair < 3; ++pair) {
                const int32_t upper = m_cellV - 1 + 2 * pair;
                const PointMapping* a = m_grid.rowPtr(upper) + iu - 1;
                const PointMapping* b = m_grid.rowPtr(std::min(upper + 1, m_cellV + 3)) + iu - 1;
                Quad sum = Quad { 0.0f, 0.0f, 0.0f, 0.0f };
                for (int32_t c = 0; c < 4; ++c)
                    sum = sum
                        + wcs[c]
                            * Quad { a[c].target.x(), a[c].target.y(), b[c].target.x(),
                                  b[c].target.y() };
                pairs[pair] = sum;
            }
            std::memcpy(sums.xy, pairs, sizeof sums.xy);
            sums.cell = m_cell;
        }

        /// The point halfway along an edge in source space, placed on the interpolated surface:
        /// `interpolate` at its source, with the row sums of the source's column position kept
        /// for the rest of the cell.
        PointMapping midpoint(const PointMapping& a, const PointMapping& b)
        {
            PointMapping m;
            m.source = TPoint2D<float>(
                (a.source.x() + b.source.x()) / 2.0f, (a.source.y() + b.source.y()) / 2.0f);
            const float u = m.source.x();
            const float v = m.source.y();
            const int32_t n = m_grid.steps();
            const int32_t iu = int32_t(u);
            const int32_t iv = int32_t(v);
            const int32_t ku = int32_t((u - float(iu)) * float(n) + 0.5f);
            const int32_t kv = int32_t((v - float(iv)) * float(n) + 0.5f);
            // Sources lie inside the cell: iu is its left column or, on its right edge (ku 0),
            // the next one; likewise iv.
            RowSums& sums = m_rowSums[iu == m_cellU ? size_t(ku) : size_t(n) + 1];
            if (sums.cell != m_cell)
                fillRowSums(sums, iu, ku);
            const float* rows = sums.xy + 2 * (iv - m_cellV);
            const Quad upper = load(rows);
            const Quad lower = load(rows + 4);
            const Quad wr = load(m_grid.weightQuad(kv));
            Quad xy = Quad { 0.0f, 0.0f, 0.0f, 0.0f };
            xy = xy + broadcast(wr[0]) * upper;
            xy = xy + broadcast(wr[1]) * Quad { upper[2], upper[3], upper[2], upper[3] };
            xy = xy + broadcast(wr[2]) * lower;
            xy = xy + broadcast(wr[3]) * Quad { lower[2], lower[3], lower[2], lower[3] };
            m.target = TPoint2D<float>(xy[0], xy[1]);
            return m;
        }

        /// Whether no deposit of the part of a cell between these corners can reach these rows:
        /// its points lie within `CellSlopes::reach` of the corners' range, and deposits are
        /// convex combinations of such points.
        bool outsideRows(const Cell& c, const CellSlopes& slopes) const
        {
            const float a = c.tl->target.y(), b = c.tr->target.y(), d = c.bl->target.y(),
                        g = c.br->target.y();
            const float reach = slopes.reach(c.tr->source.x() - c.tl->source.x(),
                c.bl->source.y() - c.tl->source.y(), m_tableStep);
            const float lowest = std::min(std::min(a, b), std::min(d, g)) - reach;
            const float highest = std::max(std::max(a, b), std::max(d, g)) + reach;
            return highest < float(m_rowBegin) - 1.0f || lowest >= float(m_rowEnd);
        }

        void splatPart(const Cell& c, float e)
        {
            if (m_passBounds && outsideRows(c, *m_passBounds))
                return;
            const float hmax = std::max(c.top, c.bottom);
            const float vmax = std::max(c.left, c.right);
            if (hmax > m_f2 || vmax > m_f2) {
                const CellCut cut = chooseCut(c.left, c.top, c.right, c.bottom);
                if (canRefine(c, cut)) {
                    split(c, cut, e);
                    return;
                }
                // The interpolation cannot place a point between these corners any more: a
                // cut would hand back a half equal to this cell, and recurse without end on
                // grids stretched beyond the table's resolution. Deposit the cell instead.
            }
            if (hmax <= m_q && vmax <= m_q)
                onePoint(c, e);
            else if (hmax <= m_q)
                twoAboveEachOther(c, e);
            else if (vmax <= m_q)
                twoSideBySide(c, e);
            else
                fourPoints(c, e);
        }

        /// Whether the cut's new points can differ from the corners: the cut edges must span
        /// more than one step of the interpolation tables in source space. Sources are dyadic
        /// fractions of grid indices, so the differences are exact.
        bool canRefine(const Cell& c, CellCut cut) const
        {
            const float extent = cut == CellCut::TopAndBottom ? c.tr->source.x() - c.tl->source.x()
                                                              : c.bl->source.y() - c.tl->source.y();
            return extent > m_tableStep;
        }

        /// Cuts the cell in two and splats the halves. An edge the halves of a neighbour cut
        /// too gets its midpoint worked out again, the same: midpoint() is symmetric in its
        /// ends, and its row sums are kept for the cell.
        void split(const Cell& c, CellCut cut, float e)
        {
            const float half = e / 2.0f;
            if (cut == CellCut::TopAndBottom) {
                const PointMapping t = midpoint(*c.tl, *c.tr);
                const PointMapping b = midpoint(*c.bl, *c.br);
                const float mid = squaredLength(t, b);
                splatPart(Cell { c.tl, &t, c.bl, &b, c.left, squaredLength(*c.tl, t), mid,
                              squaredLength(*c.bl, b) },
                    half);
                splatPart(Cell { &t, c.tr, &b, c.br, mid, squaredLength(t, *c.tr), c.right,
                              squaredLength(b, *c.br) },
                    half);
            } else {
                const PointMapping l = midpoint(*c.tl, *c.bl);
                const PointMapping r = midpoint(*c.tr, *c.br);
                const float mid = squaredLength(l, r);
                splatPart(Cell { c.tl, c.tr, &l, &r, squaredLength(*c.tl, l), c.top,
                              squaredLength(*c.tr, r), mid },
                    half);
                splatPart(Cell { &l, &r, c.bl, c.br, squaredLength(l, *c.bl), mid,
                              squaredLength(r, *c.br), c.bottom },
                    half);
            }
        }

        void deposit(float x, float y, float u, float v, float e)
        {
            ++m_deposits;
            // The weight only matters where a share lands in these rows.
            if (DG_RenderingBuffer::reachesRows(y, m_rowBegin, m_rowEnd))
                m_writer.deposit(x, y, m_ramp.weight(e, u, v));
        }

        void onePoint(const Cell& c, float e)
        {
            const Quad t
                = (((quadOf(*c.tl) + quadOf(*c.tr)) + quadOf(*c.bl)) + quadOf(*c.br)) / 4.0f;
            const Quad s = (quadOf(*c.tl) + quadOf(*c.br)) / 2.0f;
            deposit(t[0], t[1], s[2], s[3], e);
        }

        void twoAboveEachOther(const Cell& c, float e)
        {
            const Quad tl = quadOf(*c.tl), tr = quadOf(*c.tr), bl = quadOf(*c.bl),
                       br = quadOf(*c.br);
            const float half = e / 2.0f;
            const float u = ((tl + br) / 2.0f)[2];
            const Quad upper = (3.0f * (tl + tr) + bl + br) / 8.0f;
            const Quad lower = (3.0f * (bl + br) + tl + tr) / 8.0f;
            deposit(upper[0], upper[1], u, ((3.0f * tl + br) / 4.0f)[3], half);
            deposit(lower[0], lower[1], u, ((tl + 3.0f * br) / 4.0f)[3], half);
        }

        void twoSideBySide(const Cell& c, float e)
        {
            const Quad tl = quadOf(*c.tl), tr = quadOf(*c.tr), bl = quadOf(*c.bl),
                       br = quadOf(*c.br);
            const float half = e / 2.0f;
            const float v = ((tl + br) / 2.0f)[3];
            const Quad left = (3.0f * (tl + bl) + tr + br) / 8.0f;
            const Quad right = (3.0f * (tr + br) + tl + bl) / 8.0f;
            deposit(left[0], left[1], ((3.0f * tl + br) / 4.0f)[2], v, half);
            deposit(right[0], right[1], ((tl + 3.0f * br) / 4.0f)[2], v, half);
        }

        /// The four quarters' points side by side: lane i of each vector is the quarter at corner i
        /// (tl, tr, bl, br), with b and c its neighbours and d the opposite corner: its point at
        /// (9a + 3(b + c) + d) / 16 in target space and (3a + d) / 4 in source space, every
        /// lane worked out in that order.
        void fourPoints(const Cell& c, float e)
        {
            const float q = e / 4.0f;
            const Quad tl = quadOf(*c.tl), tr = quadOf(*c.tr), bl = quadOf(*c.bl),
                       br = quadOf(*c.br);
            // The corners' x, y, u and v, each across the corners tl, tr, bl, br.
            const Quad xyTop = __builtin_shufflevector(tl, tr, 0, 4, 1, 5);
            const Quad xyBottom = __builtin_shufflevector(bl, br, 0, 4, 1, 5);
            const Quad uvTop = __builtin_shufflevector(tl, tr, 2, 6, 3, 7);
            const Quad uvBottom = __builtin_shufflevector(bl, br, 2, 6, 3, 7);
            const Quad x = __builtin_shufflevector(xyTop, xyBottom, 0, 1, 4, 5);
            const Quad y = __builtin_shufflevector(xyTop, xyBottom, 2, 3, 6, 7);
            const Quad u = __builtin_shufflevector(uvTop, uvBottom, 0, 1, 4, 5);
            const Quad v = __builtin_shufflevector(uvTop, uvBottom, 2, 3, 6, 7);
            // For the quarter at corner a: its neighbours b and c, and the opposite corner d.
            const auto neighbours = [](const Quad& p) {
                return __builtin_shufflevector(p, p, 1, 0, 0, 1)
                    + __builtin_shufflevector(p, p, 2, 3, 3, 2);
            };
            const auto opposite
                = [](const Quad& p) { return __builtin_shufflevector(p, p, 3, 2, 1, 0); };
            const Quad tx = (9.0f * x + 3.0f * neighbours(x) + opposite(x)) / 16.0f;
            const Quad ty = (9.0f * y + 3.0f * neighbours(y) + opposite(y)) / 16.0f;
            const Quad su = (3.0f * u + opposite(u)) / 4.0f;
            const Quad sv = (3.0f * v + opposite(v)) / 4.0f;
            m_deposits += 4;
            // The weights only matter where a share lands in these rows.
            const float top = float(m_rowBegin) - 1.0f;
            const float bottom = float(m_rowEnd);
            if (!(ty[0] >= top && ty[0] < bottom) && !(ty[1] >= top && ty[1] < bottom)
                && !(ty[2] >= top && ty[2] < bottom) && !(ty[3] >= top && ty[3] < bottom))
                return;
            alignas(16) float xs[4];
            alignas(16) float ys[4];
            alignas(16) float weights[4];
            std::memcpy(xs, &tx, sizeof xs);
            std::memcpy(ys, &ty, sizeof ys);
            for (int i = 0; i < 4; ++i)
                weights[i] = m_ramp.weight(q, su[i], sv[i]);
            m_writer.deposit4(xs, ys, weights);
        }

        const PointGrid& m_grid;
        DG_RenderingBuffer::BandWriter m_writer;
        const Ramp& m_ramp;
        float m_f2;
        float m_q;
        float m_tableStep;
        int32_t m_rowBegin;
        int32_t m_rowEnd;
        uint64_t m_deposits = 0;
        /// The cell being splatted: its top left grid point and its stamp in m_rowSums.
        int32_t m_cellU = 0;
        int32_t m_cellV = 0;
        uint32_t m_cell = 0;
        /// While a cell is splatted uncounted, the bounds on its slopes and bends where it has
        /// them: parts of it outside these rows are passed.
        std::optional<CellSlopes> m_passBounds;
        /// By table position, then one for the cell's right edge.
        std::vector<RowSums> m_rowSums;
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

    /// The rows of cells 3..rows + 2 handed out to threads in runs of consecutive rows, about
    /// four runs per thread: each thread's next row, past the last when none is left.
    class RowRuns {
    public:
        RowRuns(int32_t rows, int32_t threads)
            : m_end(rows + 3)
            , m_run(std::max(rows / (4 * std::max(threads, 1)), 1))
            , m_at(size_t(std::max(threads, 1)))
        {
            restart();
        }

        void restart()
        {
            m_next.store(3, std::memory_order_relaxed);
            for (At& a : m_at)
                a = At {};
        }

        int32_t operator()(int32_t thread)
        {
            At& a = m_at[size_t(thread)];
            if (a.row == a.end) {
                a.row = m_next.fetch_add(m_run, std::memory_order_relaxed);
                a.end = std::min(a.row + m_run, m_end);
                if (a.row >= m_end)
                    return a.end = a.row = m_end;
            }
            return a.row++;
        }

    private:
        struct alignas(64) At {
            int32_t row = 0;
            int32_t end = 0;
        };
        int32_t m_end;
        int32_t m_run;
        std::atomic<int32_t> m_next { 3 };
        std::vector<At> m_at;
    };

    /// What a piece of the drawing does: draw the cells inside band `group`; draw the cells that
    /// cross the cut above band `group`, clipped to the stretch of rows around that cut; draw the
    /// cells that start in band `group` and cross the cut below it, whole, into the block of
    /// counts of that cut; or, once everything is drawn, add those blocks to its rows.
    enum class Kind : uint8_t { Band, Stretch, Crossing, Sum };

    /// The visible cells of a grid with the buffer rows each can reach, in the order of the
    /// first of those rows (eight rows at a time), so that a thread drawing them meets the
    /// buffer's rows from the top down and keeps a few of them in its caches instead of the
    /// whole band. With them, the
    /// estimated work by buffer row and the work of the cells a cut between two rows would
    /// split twice. From these the rows are shared out in bands of about equal work, one per
    /// thread, and a band that is being drawn can be cut in two for the cells it has left. A
    /// cell that reaches several bands is split by each of them, so cuts go where such cells
    /// do little work.
    class CellBands {
    public:
        /// Stops early, leaving the bands unusable, when the poll asks to.
        CellBands(const PointGrid& grid, const DG_RenderingBuffer& buffer, float footprint,
            int32_t threads, OXCancelPoll& poll)
            : m_cols(grid.width() - 5)
            , m_rows(grid.height() - 5)
            , m_height(buffer.height())
            , m_buckets(m_height / kOrderRows + 1)
            // Every entry is written before it is read, so the arrays are not cleared first:
            // their pages are first touched by the threads that fill them, or kept from a
            // render before.
            , m_cells(size_t(m_cols) * size_t(m_rows))
            , m_cellWork(size_t(m_cols) * size_t(m_rows))
        {
            const float w = float(buffer.width());
            const float h = float(buffer.height());
            // Per thread, as differences from the row above: the work per row and the work of
            // the cells that a cut above the row splits twice.
            struct Tally {
                std::vector<double> work;
                std::vector<double> cut;
            };
            std::vector<Tally> tallies(static_cast<size_t>(threads));
            // Per row of cells, how many of its cells start in each stretch of kOrderRows rows;
            // later the place in the order of the first of them.
            const OXScratchArray<uint32_t> places(size_t(m_rows) * size_t(m_buckets));
            const auto placesOf
                = [&](int32_t k) { return places.get() + size_t(k - 3) * size_t(m_buckets); };
            // Both passes take the rows of cells in runs of rows, so that the entries that two
            // threads write next to each other, in the grid's order and in the buckets' order,
            // are few.
            RowRuns nextRow(m_rows, threads);
            runOnThreads(threads, [&](int32_t thread) {
                Tally& t = tallies[size_t(thread)];
                t.work.assign(size_t(m_height) + 1, 0.0);
                t.cut.assign(size_t(m_height) + 1, 0.0);
                // The spans of the last four grid rows, by row modulo 4: each grid row's spans
                // serve the four rows of cells around it, and are worked out once per run.
                std::vector<RowSpan> ring(4 * size_t(m_cols));
                const auto spansOf
                    = [&](int32_t row) { return ring.data() + size_t(row & 3) * size_t(m_cols); };
                int32_t spansTo = INT32_MIN;
                for (int32_t k; !poll.stopRequested() && (k = nextRow(thread)) <= m_rows + 2;) {
                    yieldToLateHelpers();
                    for (int32_t row = std::max(spansTo + 1, k - 2); row <= k + 1; ++row)
                        rowSpans(grid, row, m_cols, spansOf(row));
                    spansTo = k + 1;
                    const RowSpan* const spans[4]
                        = { spansOf(k - 2), spansOf(k - 1), spansOf(k), spansOf(k + 1) };
                    CellRows* out = m_cells.get() + size_t(k - 3) * size_t(m_cols);
                    uint32_t* starts = placesOf(k);
                    std::fill(starts, starts + m_buckets, 0u);
                    for (int32_t j = 0; j < m_cols; ++j) {
                        if (!cellVisible(grid, k, j, w, h)) {
                            out[j] = CellRows::none();
                            continue;
                        }
                        const CellRows r = reachedRows(spans, j, m_height);
                        out[j] = r;
                        const double cellWork = workOf(cellAt(grid, k, j), footprint);
                        m_cellWork[size_t(k - 3) * size_t(m_cols) + size_t(j)] = float(cellWork);
                        const double perRow = cellWork / double(r.last - r.first + 1);
                        t.work[size_t(r.first)] += perRow;
                        t.work[size_t(r.last) + 1] -= perRow;
                        t.cut[size_t(r.first) + 1] += cellWork;
                        t.cut[size_t(r.last) + 1] -= cellWork;
                        ++starts[r.first / kOrderRows];
                    }
                }
            });
            if (poll.stopped())
                return;
            // The work turns into sums over the rows above, the cut work into values.
            m_above.assign(size_t(m_height) + 1, 0.0);
            m_twice.assign(size_t(m_height) + 1, 0.0);
            double perRow = 0.0;
            double above = 0.0;
            double twice = 0.0;
            for (int32_t y = 0; y <= m_height; ++y) {
                for (const Tally& t : tallies) {
                    if (t.work.empty())
                        continue; // a helper that did not join
                    perRow += t.work[size_t(y)];
                    twice += t.cut[size_t(y)];
                }
                m_above[size_t(y)] = above;
                above += std::max(perRow, 0.0);
                m_twice[size_t(y)] = std::max(twice, 0.0);
            }
            // The counts turn into places: the cells of a stretch come in the order of the
            // grid, row of cells by row of cells, as one pass over the grid would place them.
            m_firstAt.resize(size_t(m_buckets));
            uint32_t cells = 0;
            for (int32_t b = 0; b < m_buckets; ++b) {
                m_firstAt[size_t(b)] = cells;
                for (int32_t k = 3; k <= m_rows + 2; ++k) {
                    uint32_t& place = placesOf(k)[b];
                    cells += std::exchange(place, cells);
                }
            }
            m_size = int32_t(cells);
            m_order = OXScratchArray<uint32_t>(cells);
            m_sorted = OXScratchArray<CellRows>(cells);
            std::vector<int32_t> tallest(static_cast<size_t>(threads), 0);
            nextRow.restart();
            runOnThreads(threads, [&](int32_t thread) {
                // Locals, written back once: the threads' entries of `tallest` share a cache
                // line, and the stores into the order would otherwise reload the arrays.
                int32_t mine = 0;
                const CellRows* cellRows = m_cells.get();
                uint32_t* order = m_order.get();
                CellRows* sorted = m_sorted.get();
                const uint32_t cols = uint32_t(m_cols);
                for (int32_t k; !poll.stopRequested() && (k = nextRow(thread)) <= m_rows + 2;) {
                    yieldToLateHelpers();
                    uint32_t* place = placesOf(k);
                    const uint32_t first = uint32_t(k - 3) * cols;
                    for (uint32_t c = first; c < first + cols; ++c) {
                        const CellRows r = cellRows[c];
                        if (r.first == CellRows::none().first)
                            continue;
                        const uint32_t at = place[r.first / kOrderRows]++;
                        order[at] = c;
                        sorted[at] = r;
                        mine = std::max(mine, r.last - r.first);
                    }
                }
                tallest[size_t(thread)] = mine;
            });
            if (poll.stopped())
                return;
            m_tallest = *std::max_element(tallest.begin(), tallest.end());
            cutBands(std::clamp(threads, 1, std::max(m_height, 1)));
        }

        int32_t bandCount() const { return int32_t(m_bands.size()); }
        /// The band's rows: first..end - 1.
        std::pair<int32_t, int32_t> band(int32_t i) const { return m_bands[size_t(i)]; }
        /// How many cells are drawn.
        int32_t size() const { return m_size; }
        /// The place of the cell that comes at `at` (0..size() - 1) in the grid: its row of
        /// cells (3..rows + 2) and column.
        std::pair<int32_t, int32_t> cell(int32_t at) const
        {
            const uint32_t c = m_order[size_t(at)];
            return { int32_t(c / uint32_t(m_cols)) + 3, int32_t(c % uint32_t(m_cols)) };
        }
        /// The buffer rows the cell at `at` can reach.
        const CellRows& rowsOf(int32_t at) const { return m_sorted[size_t(at)]; }
        /// The first cell in the order that can reach row y: none before it reaches that far.
        int32_t firstReaching(int32_t y) const
        {
            return int32_t(m_firstAt[size_t(std::max(y - m_tallest, 0) / kOrderRows)]);
        }
        /// Whether the cells from the one with these rows on all start at `end` or below.
        static bool allFrom(const CellRows& r, int32_t end)
        {
            return r.first / kOrderRows * kOrderRows >= end;
        }

        /// The estimated work left in the buffer rows first..end - 1 from the cell at `at` on:
        /// the cells before it have drawn the rows above its first row.
        double workLeft(int32_t first, int32_t end, int32_t at) const
        {
            const int32_t from = std::clamp(topLeft(at), first, end);
            return m_above[size_t(end)] - m_above[size_t(from)];
        }
        /// The same for a piece of the kind and group up to the cell at `stop`: for the cells
        /// across a cut, their work by the share of the cells that they come among left.
        double workLeft(
            Kind kind, int32_t group, int32_t first, int32_t end, int32_t at, int32_t stop) const
        {
            if (kind != Kind::Crossing)
                return workLeft(first, end, at);
            const int32_t cut = band(group).second;
            const int32_t begin = firstReaching(cut);
            const int32_t bucket = (cut + kOrderRows - 1) / kOrderRows;
            const int32_t past = bucket < m_buckets ? int32_t(m_firstAt[size_t(bucket)]) : size();
            if (past <= begin)
                return 0.0;
            const int32_t left = std::min(stop, past) - std::max(at, begin);
            return crossingWork(group) * double(std::max(left, 0)) / double(past - begin);
        }

        /// Whether the cell reaches more than one band: such cells are drawn after the bands
        /// around them, by the stretches of rows around the cuts between bands, or whole into
        /// the block of the first cut they cross.
        bool crosses(const CellRows& r) const
        {
            return m_bandOfRow[size_t(r.first)] != m_bandOfRow[size_t(r.last)];
        }
        /// Whether a piece of the kind and group for the rows first..end - 1 draws the cell.
        bool draws(Kind kind, int32_t group, int32_t first, int32_t end, const CellRows& r) const
        {
            if (kind == Kind::Crossing)
                return crosses(r) && m_bandOfRow[size_t(r.first)] == group;
            return r.first < end && r.last >= first && crosses(r) == (kind == Kind::Stretch);
        }
        /// The row below the cells such a piece draws: none of them starts at it or below.
        int32_t cellsEnd(Kind kind, int32_t group, int32_t end) const
        {
            return kind == Kind::Crossing ? band(group).second : end;
        }
        /// The first cell such a piece can draw.
        int32_t firstCell(Kind kind, int32_t group, int32_t first) const
        {
            return firstReaching(kind == Kind::Crossing ? band(group).second : first);
        }
        /// The rows that the cells crossing the cut below band `group` reach, whole: those
        /// that start in the band, whose block of counts those rows are; {end, end - 1} of the
        /// band where none crosses it.
        CellRows crossingRows(int32_t group) const
        {
            const int32_t end = band(group).second;
            CellRows rows { end, end - 1 };
            bool any = false;
            for (int32_t i = firstReaching(end); i < size() && !allFrom(rowsOf(i), end); ++i) {
                const CellRows& r = rowsOf(i);
                if (!draws(Kind::Crossing, group, 0, 0, r))
                    continue;
                rows.first = any ? std::min(rows.first, r.first) : r.first;
                rows.last = any ? std::max(rows.last, r.last) : r.last;
                any = true;
            }
            return rows;
        }
        /// The estimated work of the cells inside band i: about half of the work of the cells
        /// across a cut lies on each side of it.
        double bandWork(int32_t i) const
        {
            const auto [first, end] = band(i);
            return std::max(m_above[size_t(end)] - m_above[size_t(first)]
                    - (m_twice[size_t(first)] + m_twice[size_t(end)]) / 2.0,
                0.0);
        }
        /// The estimated work of the cells across the cut below band i.
        double crossingWork(int32_t i) const { return m_twice[size_t(band(i).second)]; }
        /// The rows around the cut above band i (1..bandCount() - 1), from the middle of the
        /// band above to the middle of band i (from the top or to the bottom for the first
        /// and last), which the cells crossing bands are drawn in.
        std::pair<int32_t, int32_t> stretch(int32_t i) const
        {
            const auto middle = [&](int32_t b) {
                return (m_bands[size_t(b)].first + m_bands[size_t(b)].second) / 2;
            };
            return { i == 1 ? 0 : middle(i - 1), i == bandCount() - 1 ? m_height : middle(i) };
        }

        /// Where to cut the rows first..end - 1 for the cells of the kind `crossing` from
        /// `at` on, so that the larger part, with the cells left that the cut splits twice,
        /// does clearly less than the whole: the first row of the lower part, or 0 where no
        /// cut pays.
        int32_t cutRow(int32_t first, int32_t end, int32_t at, bool crossing) const
        {
            const int32_t from = std::clamp(topLeft(at), first, end);
            if (end - from < 2)
                return 0;
            // For the cells left, as differences from the row above: their work by row, and the
            // work of those that a cut above the row splits twice.
            const size_t rows = size_t(end - from) + 1;
            std::vector<double> work(rows, 0.0);
            std::vector<double> twice(rows, 0.0);
            for (int32_t i = at; i < size() && !allFrom(rowsOf(i), end); ++i) {
                const CellRows& r = rowsOf(i);
                if (r.first >= end || r.last < from || crosses(r) != crossing)
                    continue;
                const double cellWork = double(m_cellWork[m_order[size_t(i)]]);
                const double perRow = cellWork / double(r.last - r.first + 1);
                const int32_t top = std::max(r.first, from);
                const int32_t bottom = std::min(r.last, end - 1);
                work[size_t(top - from)] += perRow;
                work[size_t(bottom - from) + 1] -= perRow;
                if (top + 1 > bottom)
                    continue;
                twice[size_t(top + 1 - from)] += cellWork;
                twice[size_t(bottom - from) + 1] -= cellWork;
            }
            double whole = 0.0;
            double perRow = 0.0;
            for (size_t y = 0; y + 1 < rows; ++y) {
                perRow += work[y];
                work[y] = std::max(perRow, 0.0);
                whole += work[y];
            }
            double best = whole * kCutGain;
            int32_t row = 0;
            double upper = 0.0;
            double cutHere = 0.0;
            for (int32_t y = from + 1; y < end; ++y) {
                upper += work[size_t(y - 1 - from)];
                cutHere += twice[size_t(y - from)];
                const double cost = std::max(upper, whole - upper) + cutHere;
                if (cost < best) {
                    best = cost;
                    row = y;
                }
            }
            return row;
        }

        /// Where to split the cells that a piece of the kind and group for the rows first..end - 1
        /// draws from `at` up to `stop` (or the end of the piece) in two parts of about equal
        /// work, for two threads that splat into the same rows: the place of the first cell of
        /// the second part, at least `lead` places after `at`; 0 where the second part would
        /// do less than `least`.
        int32_t splitCells(Kind kind, int32_t group, int32_t first, int32_t end, int32_t at,
            int32_t stop, int32_t lead, double least) const
        {
            const auto workAt = [&](int32_t i) {
                const CellRows& r = rowsOf(i);
                return draws(kind, group, first, end, r) ? double(m_cellWork[m_order[size_t(i)]])
                                                         : 0.0;
            };
            stop = std::min(stop, size());
            const int32_t below = cellsEnd(kind, group, end);
            double whole = 0.0;
            int32_t last = at;
            for (; last < stop && !allFrom(rowsOf(last), below); ++last)
                whole += workAt(last);
            // The first part takes at least the cells up to `lead`, then half the work.
            double part = 0.0;
            int32_t split = at;
            for (; split < last && (split < at + lead || part < whole / 2.0); ++split)
                part += workAt(split);
            return split < last && whole - part >= least ? split : 0;
        }

        /// The first row that the cells from `at` on can reach.
        int32_t topLeft(int32_t at) const
        {
            return at < size() ? rowsOf(at).first / kOrderRows * kOrderRows : m_height;
        }

    private:
        /// The estimated work of a cell: one, and the quarter footprints along its longer
        /// sides, across and down, which the splits and the deposits grow with.
        static double workOf(const Cell& c, float footprint)
        {
            const double across = 2.0 * std::sqrt(double(std::max(c.top, c.bottom))) / footprint;
            const double down = 2.0 * std::sqrt(double(std::max(c.left, c.right))) / footprint;
            const double work = (1.0 + across) * (1.0 + down);
            return work < 1e9 ? work : 1e9;
        }

        /// Cuts the rows in `count` bands, then again with the work of the cells that cross the
        /// first cuts, which the bands hand over to the stretches around the cuts: a band
        /// between two cuts hands over about twice as much as the top or bottom one, so it is
        /// given that much more.
        void cutBands(int32_t count)
        {
            cutBandsAt(count, 0.0);
            if (m_bands.size() > 1) {
                double crossing = 0.0;
                for (size_t b = 1; b < m_bands.size(); ++b)
                    crossing += m_twice[size_t(m_bands[b].first)];
                const double perCut = crossing / double(m_bands.size() - 1);
                m_bands.clear();
                cutBandsAt(count, perCut);
            }
            m_bandOfRow.resize(size_t(m_height));
            for (size_t b = 0; b < m_bands.size(); ++b)
                for (int32_t y = m_bands[b].first; y < m_bands[b].second; ++y)
                    m_bandOfRow[size_t(y)] = int32_t(b);
        }

        /// Cuts the rows near where the summed work crosses each band's share, counting
        /// `perCut` for the cells across each cut, half on each side, at the row nearby where
        /// the cut has the least work across it.
        void cutBandsAt(int32_t count, double perCut)
        {
            const double total = m_above[size_t(m_height)];
            double share = (total - double(count - 1) * perCut) / double(count);
            if (!(share > 0.0)) {
                share = total / double(count);
                perCut = 0.0;
            }
            const int32_t reach = m_height / (count * 4);
            int32_t first = 0;
            int32_t end = 0;
            for (int32_t i = 1; i < count; ++i) {
                const double target = share * double(i) + perCut * (double(i) - 0.5);
                while (end < m_height && m_above[size_t(end)] < target)
                    ++end;
                int32_t best = end;
                double bestCost = INFINITY;
                for (int32_t y = std::max(end - reach, first + 1);
                     y <= std::min(end + reach, m_height - 1); ++y) {
                    const double cost = m_twice[size_t(y)] + std::fabs(m_above[size_t(y)] - target);
                    if (cost < bestCost) {
                        bestCost = cost;
                        best = y;
                    }
                }
                if (best > first && best < m_height) {
                    m_bands.emplace_back(first, best);
                    first = best;
                }
                end = std::max(end, first);
            }
            if (first < m_height)
                m_bands.emplace_back(first, m_height);
        }

        /// The cells are ordered by stretches of this many first rows, and in each by their
        /// place in the grid: a thread passes the buffer from the top down and the grid's
        /// points row by row.
        static constexpr int32_t kOrderRows = 8;
        /// A cut must bring the larger part's work below this share of the whole.
        static constexpr double kCutGain = 0.8;

        int32_t m_cols;
        int32_t m_rows;
        int32_t m_height;
        /// Stretches of kOrderRows rows, one more where the height is a multiple of it.
        int32_t m_buckets;
        /// By row of cells, then column.
        OXScratchArray<CellRows> m_cells;
        /// The estimated work of each visible cell.
        OXScratchArray<float> m_cellWork;
        /// How many cells are visible.
        int32_t m_size = 0;
        /// The visible cells, as row of cells times columns plus column, in that order.
        OXScratchArray<uint32_t> m_order;
        /// The rows of the cells in that order.
        OXScratchArray<CellRows> m_sorted;
        /// Per stretch of kOrderRows rows, the place in the order of its first cell.
        std::vector<uint32_t> m_firstAt;
        /// The most rows below its first that a cell reaches.
        int32_t m_tallest = 0;
        /// height + 1 values: the work of the rows above each row.
        std::vector<double> m_above;
        /// height + 1 values: the work of the cells that reach both the row and the one above.
        std::vector<double> m_twice;
        std::vector<std::pair<int32_t, int32_t>> m_bands;
        /// The band of each row.
        std::vector<int32_t> m_bandOfRow;
    };
    /// Cells a thread passes between two looks at what the others need (a cut, the progress).
    /// A cancel is asked for before every cell drawn: a cell can take a fraction of a millisecond
    /// (long thin ones are split thousands of times), a poll a few nanoseconds, and a block
    /// of cells on a thread that shares its processor with others takes several times as long
    /// as its work.
    constexpr int32_t kCellsPerBlock = 32;

    /// Rows of the buffer cleared or added to between two polls for a cancel.
    constexpr int32_t kRowsPerPoll = 16;

    /// Counts that the threads' copies of a small buffer may hold together by default (32 MiB).
    constexpr size_t kCopyCounts = size_t(8) << 20;

    /// Calls `rows`(y, yEnd) for the rows first..end - 1 in stretches of kRowsPerPoll, asking the
    /// poll before each; false when it stopped them.
    template <typename Rows>
    bool forRowsPolled(int32_t first, int32_t end, OXCancelPoll& poll, const Rows& rows)
    {
        for (int32_t y = first; y < end; y += kRowsPerPoll) {
            if (poll.stopRequested())
                return false;
            rows(y, std::min(end, y + kRowsPerPoll));
        }
        return true;
    }

    /// Sets the rows y..yEnd - 1 of counts `width` wide, which begin with row `origin` at
    /// `counts`, to 0.
    void zeroRows(uint32_t* counts, int32_t origin, size_t width, int32_t y, int32_t yEnd)
    {
        std::memset(
            counts + size_t(y - origin) * width, 0, size_t(yEnd - y) * width * sizeof *counts);
    }

    /// Reports the progress steps after `reported` up to `steps`, one at a time, while the poll
    /// has not stopped; a report that answers a cancel stops it.
    void reportSteps(OXProgress& watch, OXCancelPoll& poll, int32_t& reported, int64_t steps)
    {
        for (; reported < steps && !poll.stopped(); ++reported)
            if (watch.progressRelative(1) != 0)
                poll.reportedStop();
    }

    /// The counts of a block of their own: mapped where they are big, so that they go back to the
    /// system as soon as they are added (the heap keeps much of what is freed, and the peak
    /// memory of a big render grew with its splits), else from the heap. Null where none can
    /// be had.
    class OwnCounts {
    public:
        OwnCounts() = default;
        explicit OwnCounts(size_t count)
            : m_data(static_cast<uint32_t*>(OXLargeBlocks::allocate(count * sizeof(uint32_t))))
            , m_bytes(count * sizeof(uint32_t))
        {
        }
        OwnCounts(OwnCounts&& other) noexcept
            : m_data(std::exchange(other.m_data, nullptr))
            , m_bytes(std::exchange(other.m_bytes, 0))
        {
        }
        OwnCounts& operator=(OwnCounts&&) = delete;
        ~OwnCounts() { OXLargeBlocks::deallocate(m_data, m_bytes); }
        uint32_t* get() const { return m_data; }

    private:
        uint32_t* m_data = nullptr;
        size_t m_bytes = 0;
    };

    /// A block of counts standing in for the buffer rows first..end - 1: for a part of the cells
    /// of a piece of the kind and group that a second thread splats while another draws the
    /// rest, added to the rows (to the buffer, or to the block of the cut for `Kind::Crossing`)
    /// once all of the group is drawn; or the block of a cut, which the cells across it are
    /// drawn into whole and which is added to the buffer once everything is drawn.
    struct StandIn {
        /// The counts, in a block of their own or in the block of all cuts.
        OwnCounts owned;
        uint32_t* counts;
        /// How many: the rows times the buffer's width.
        size_t count;
        int32_t first;
        int32_t end;
        Kind kind;
        int32_t group;
    };

    /// Splats the cells of row k (3..rows + 2) that meet the w x h image, in the grid's order,
    /// asking the poll before each; false when it stopped the row.
    template <typename Ramp>
    bool splatRowOfCells(Splatter<Ramp>& splatter, const PointGrid& grid, int32_t k, float w,
        float h, float energy, OXCancelPoll& poll)
    {
        for (int32_t j = 0, cols = grid.width() - 5; j < cols; ++j) {
            if (poll.stopRequested())
                return false;
            if (cellVisible(grid, k, j, w, h))
                splatter.splat(cellAt(grid, k, j), energy);
        }
        return true;
    }

    /// The rows of cells on the calling thread alone: each row splatted whole, one progress
    /// step after it; a cancel heard by a poll stops the row.
    template <typename Ramp>
    bool rasteriseSerial(const PointGrid& grid, const RasterParams& p, const Ramp& ramp,
        float energy, uint64_t& deposits)
    {
        DG_RenderingBuffer& buffer = *p.buffer;
        if (p.clear)
            buffer.clear();
        const int32_t rows = grid.height() - 5;
        const float w = float(buffer.width());
        const float h = float(buffer.height());
        Splatter<Ramp> splatter(grid, buffer, ramp, rasterFootprint(p.quality), 0, buffer.height());
        OXCancelPoll poll(p.watch);
        for (int32_t k = 3; k <= rows + 2; ++k) {
            if (!splatRowOfCells(splatter, grid, k, w, h, energy, poll))
                break;
            if (p.watch != nullptr && p.watch->progressRelative(1) != 0) {
                poll.reportedStop();
                break;
            }
        }
        splatter.flush();
        deposits = splatter.deposits();
        return !poll.finish();
    }

    /// A piece of the drawing (see `Kind`): the buffer rows first..end - 1 for the cells from
    /// the one at `at` in the order of `CellBands` on (from the first that can reach the piece
    /// for 0), up to the one at `stop`, splatted into the buffer or into the block `standIn`,
    /// which `clear` clears first.
    struct Piece {
        int32_t first;
        int32_t end;
        int32_t at;
        bool clear;
        Kind kind;
        int32_t group;
        int32_t stop = INT32_MAX;
        StandIn* standIn = nullptr;
    };

    /// One thread's piece as the others see it, on a cache line of its own. The rows, the cut
    /// and the flags are guarded by the mutex of `Pieces`; the owner alone writes `at`, and
    /// reads `cutAsked` without the mutex after every block of cells.
    struct alignas(64) Drawer {
        bool drawing = false;
        /// No cut paid when one was last looked for in these rows.
        bool declined = false;
        int32_t first = 0;
        int32_t end = 0;
        int32_t stop = INT32_MAX;
        /// The first row of the part asked for, or the first cell of the part asked for and the
        /// block of counts for it.
        int32_t cutAt = 0;
        int32_t splitAt = 0;
        std::unique_ptr<StandIn> splitBlock;
        Kind kind = Kind::Band;
        int32_t group = 0;
        /// The cell being drawn.
        std::atomic<int32_t> at { 0 };
        std::atomic<bool> cutAsked { false };
        uint64_t deposits = 0;
    };

    /// The pieces waiting for a thread: at first the bands, then the lower parts of pieces being
    /// drawn, cut off for the cells they have left when a thread runs out of work, and the
    /// stretch around each cut between bands once the bands on both sides are drawn. Where the
    /// memory allows, the cells across each cut are drawn instead from the start, alongside the
    /// bands, whole and once, into a block of counts of that cut, and the blocks are added to
    /// the buffer in stripes of rows, each once what reaches its rows is drawn: a stretch passes
    /// every cell it reaches whole and keeps only what lands in its rows, so a cell taller than a
    /// stretch is worked out by each stretch it reaches. A piece's cells can also be split between
    /// two threads, the second splatting its part into a block of counts of its own, within a bound
    /// on the blocks' memory: that costs no cell drawn twice, where a cut of rows draws the cells
    /// across it twice.
    class Pieces {
    public:
        /// The blocks may hold `blockCounts` counts at once, or by default a quarter of the
        /// buffer's, at least kStandInCounts.
        Pieces(const CellBands& cells, const DG_RenderingBuffer& buffer, int32_t threads,
            bool clear, size_t blockCounts, OXCancelPoll& poll)
            : m_cells(cells)
            , m_width(buffer.width())
            , m_height(buffer.height())
            , m_stripes(std::clamp(2 * threads, 1, buffer.height()))
            , m_standInBudget(blockCounts != 0
                      ? blockCounts
                      : std::max(
                          size_t(buffer.width()) * size_t(buffer.height()) / 4, kStandInCounts))
            , m_drawers(size_t(threads))
            , m_poll(poll)
            , m_piecesLeft(size_t(cells.bandCount()), 1)
            , m_crossingPiecesLeft(size_t(cells.bandCount()), 0)
        {
            // The pieces with the most estimated work come first.
            std::vector<std::pair<double, Piece>> first;
            for (int32_t i = 0; i < cells.bandCount(); ++i) {
                const auto [top, end] = cells.band(i);
                first.emplace_back(cells.bandWork(i), Piece { top, end, 0, clear, Kind::Band, i });
            }
            if (makeCrossingBlocks())
                for (int32_t i = 0; i + 1 < cells.bandCount(); ++i) {
                    StandIn* block = m_crossing[size_t(i)].get();
                    m_crossingPiecesLeft[size_t(i)] = 1;
                    first.emplace_back(cells.crossingWork(i),
                        Piece { block->first, block->end, 0, true, Kind::Crossing, i, INT32_MAX,
                            block });
                }
            std::stable_sort(first.begin(), first.end(),
                [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& piece : first)
                m_waiting.push_back(piece.second);
        }

        /// The block of counts of the cut below band `group`, where the cells across the cuts
        /// are drawn into blocks.
        StandIn& crossingBlock(int32_t group) { return *m_crossing[size_t(group)]; }
        const std::vector<std::unique_ptr<StandIn>>& crossingBlocks() const { return m_crossing; }

        Drawer& drawer(int32_t thread) { return m_drawers[size_t(thread)]; }
        uint64_t deposits() const
        {
            uint64_t sum = 0;
            for (const Drawer& d : m_drawers)
                sum += d.deposits;
            return sum;
        }

        /// The next piece for `thread`. Without one waiting, asks a thread drawing the most
        /// work for a cut and waits, polling for a cancel and calling `idle` every millisecond
        /// without the lock; false once nothing is left to draw or the run stops.
        template <typename Idle> bool take(int32_t thread, Piece& piece, const Idle& idle)
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            ++m_idle;
            for (;;) {
                if (m_poll.stopped())
                    break;
                if (!m_waiting.empty()) {
                    piece = m_waiting.back();
                    m_waiting.pop_back();
                    Drawer& me = drawer(thread);
                    me.drawing = true;
                    me.declined = false;
                    me.first = piece.first;
                    me.end = piece.end;
                    me.stop = piece.stop;
                    me.kind = piece.kind;
                    me.group = piece.group;
                    // Adding the blocks takes little time: no thread waits for a part of it.
                    me.declined = piece.kind == Kind::Sum;
                    me.at.store(piece.at != 0
                            ? piece.at
                            : m_cells.firstCell(piece.kind, piece.group, piece.first),
                        std::memory_order_relaxed);
                    --m_idle;
                    return true;
                }
                bool drawing = false;
                Drawer* most = nullptr;
                double left = 0.0;
                for (Drawer& d : m_drawers) {
                    drawing = drawing || d.drawing;
                    if (!d.drawing || d.declined || d.cutAsked.load(std::memory_order_relaxed))
                        continue;
                    const double work = m_cells.workLeft(d.kind, d.group, d.first, d.end,
                        d.at.load(std::memory_order_relaxed), d.stop);
                    if (work > left) {
                        left = work;
                        most = &d;
                    }
                }
                if (!drawing)
                    break;
                // No more cuts asked for than threads wait for them.
                if (most != nullptr && m_asked < m_idle) {
                    if (!askSplit(*most)) {
                        // The cells across a cut are drawn whole: their rows are not cut.
                        const int32_t row = most->kind == Kind::Crossing
                            ? 0
                            : m_cells.cutRow(most->first, most->end,
                                most->at.load(std::memory_order_relaxed),
                                most->kind == Kind::Stretch);
                        if (row > 0)
                            most->cutAt = row;
                        else
                            most->declined = true;
                    }
                    if (most->cutAt > 0 || most->splitAt > 0) {
                        most->cutAsked.store(true, std::memory_order_release);
                        ++m_asked;
                    }
                    continue;
                }
                m_wake.wait_for(lock, std::chrono::milliseconds(1));
                lock.unlock();
                m_poll.stopRequested();
                idle();
                lock.lock();
            }
            --m_idle;
            return false;
        }

        /// Called by the owner of a piece asked for a cut, with the deposits of the cells before
        /// the one at `at` added: queues the rows or the cells asked for and gives the piece
        /// its new end or stop. True where its rows changed.
        bool handOver(int32_t thread, int32_t at, Piece& piece)
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            Drawer& me = drawer(thread);
            const int32_t cut = std::exchange(me.cutAt, 0);
            const int32_t split = std::exchange(me.splitAt, 0);
            std::unique_ptr<StandIn> block = std::move(me.splitBlock);
            me.cutAsked.store(false, std::memory_order_relaxed);
            --m_asked;
            m_wake.notify_all();
            if (split > 0 && at <= split) {
                m_standIns.push_back(std::move(block));
                queue(Piece { piece.first, piece.end, split, true, piece.kind, piece.group,
                    piece.stop, m_standIns.back().get() });
                piece.stop = me.stop = split;
                return false;
            }
            if (block != nullptr)
                m_standInCounts -= block->count;
            if (at >= m_cells.size() || cut <= me.first || cut >= me.end) {
                me.declined = true;
                return false;
            }
            queue(Piece { cut, me.end, at, false, me.kind, me.group, piece.stop, piece.standIn });
            piece.end = me.end = cut;
            return true;
        }

        /// The owner has drawn its piece. Where that completes a band, a stretch or the cells
        /// across a cut that were split, gives the blocks of counts to add to its rows, which
        /// nothing else draws into until `added`.
        std::vector<std::unique_ptr<StandIn>> finished(int32_t thread)
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            Drawer& me = drawer(thread);
            if (me.kind == Kind::Sum) {
                me.drawing = false;
                m_wake.notify_all();
                return {};
            }
            if (me.cutAsked.load(std::memory_order_relaxed)) {
                me.cutAsked.store(false, std::memory_order_relaxed);
                me.cutAt = 0;
                me.splitAt = 0;
                if (me.splitBlock != nullptr)
                    m_standInCounts -= std::exchange(me.splitBlock, nullptr)->count;
                --m_asked;
            }
            std::vector<std::unique_ptr<StandIn>> blocks;
            if (--piecesLeft(me) == 0) {
                for (std::unique_ptr<StandIn>& standIn : m_standIns)
                    if (standIn != nullptr && standIn->kind == me.kind
                        && standIn->group == me.group)
                        blocks.push_back(std::move(standIn));
                if (!blocks.empty()) {
                    // Adding the blocks is the group's last piece: the owner stays drawing
                    // (no cut asked of it), so that the others wait for what follows.
                    ++piecesLeft(me);
                    me.declined = true;
                    return blocks;
                }
                drawn(me);
            }
            me.drawing = false;
            m_wake.notify_all();
            return blocks;
        }

        /// The owner has added the blocks of counts `finished` gave it to the buffer.
        void added(int32_t thread, const std::vector<std::unique_ptr<StandIn>>& blocks)
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            for (const std::unique_ptr<StandIn>& standIn : blocks)
                m_standInCounts -= standIn->count;
            Drawer& me = drawer(thread);
            if (--piecesLeft(me) == 0)
                drawn(me);
            me.drawing = false;
            m_wake.notify_all();
        }

    private:
        /// Blocks of counts may hold this many counts at once by default, or a quarter of the
        /// buffer's where that is more.
        static constexpr size_t kStandInCounts = size_t(4) << 20;
        /// A part of a piece's cells is handed to another thread with a block of counts where
        /// its estimated work is at least the block's counts over this. A unit of work (about
        /// two deposits) takes 35-50 ns; a count of a new block costs 2-3 ns to clear and add,
        /// of which only the adding (about 1 ns) can hold up the group's end, while the part
        /// goes to a thread that would otherwise idle. Big buffers at low quality need it: their
        /// stretches around the cuts hold most of the work, in long pieces whose blocks are big.
        static constexpr double kCountsPerSplitWork = 16.0;

        void queue(const Piece& piece)
        {
            m_waiting.push_back(piece);
            if (piece.kind != Kind::Sum)
                ++piecesLeft(piece.kind, piece.group);
        }
        /// The pieces left of a band, a stretch or the cells across a cut.
        int32_t& piecesLeft(Kind kind, int32_t group)
        {
            return (kind == Kind::Band ? m_piecesLeft : m_crossingPiecesLeft)[size_t(group)];
        }
        int32_t& piecesLeft(const Drawer& d) { return piecesLeft(d.kind, d.group); }
        /// All of the band, stretch or cells across a cut of the drawer's last piece are drawn.
        /// The stretch around the cut above a band and the one below it can be drawn once the
        /// bands on both of their sides are; the blocks of the cuts are added to a stripe of
        /// rows once the bands and blocks that reach its rows are drawn.
        void drawn(const Drawer& d)
        {
            if (!m_crossing.empty()) {
                for (int32_t i = 0; i < m_stripes; ++i) {
                    const int32_t first = int32_t(int64_t(m_height) * i / m_stripes);
                    const int32_t end = int32_t(int64_t(m_height) * (i + 1) / m_stripes);
                    if (m_stripeQueued[size_t(i)] == 0 && drawnIn(first, end)) {
                        m_stripeQueued[size_t(i)] = 1;
                        queue(Piece { first, end, 0, false, Kind::Sum, i });
                    }
                }
                return;
            }
            if (d.kind != Kind::Band)
                return;
            for (const int32_t cut : { d.group, d.group + 1 }) {
                if (cut < 1 || cut >= m_cells.bandCount() || m_piecesLeft[size_t(cut - 1)] != 0
                    || m_piecesLeft[size_t(cut)] != 0)
                    continue;
                const auto [first, end] = m_cells.stretch(cut);
                queue(Piece { first, end, 0, false, Kind::Stretch, cut });
            }
        }

        /// Whether the bands and the blocks of the cuts that reach the rows first..end - 1 are
        /// drawn.
        bool drawnIn(int32_t first, int32_t end) const
        {
            for (int32_t i = 0; i < m_cells.bandCount(); ++i) {
                const auto [top, bottom] = m_cells.band(i);
                if (top < end && bottom > first && m_piecesLeft[size_t(i)] != 0)
                    return false;
            }
            for (const std::unique_ptr<StandIn>& cut : m_crossing)
                if (cut->first < end && cut->end > first
                    && m_crossingPiecesLeft[size_t(cut->group)] != 0)
                    return false;
            return true;
        }

        /// Gives each cut between bands a block of counts for the rows that the cells across it
        /// reach, where all of them fit in the budget; false where they do not, or where there
        /// is no cut.
        bool makeCrossingBlocks()
        {
            const int32_t cuts = m_cells.bandCount() - 1;
            if (cuts < 1)
                return false;
            std::vector<CellRows> rows;
            size_t counts = 0;
            for (int32_t i = 0; i < cuts; ++i) {
                rows.push_back(m_cells.crossingRows(i));
                counts += size_t(rows.back().last + 1 - rows.back().first) * size_t(m_width);
            }
            if (counts > m_standInBudget)
                return false;
            // One block for all cuts, kept from a render before where the thread keeps its
            // blocks: no fresh pages to fault in.
            try {
                m_crossingCounts = OXScratchArray<uint32_t>(counts);
            } catch (const std::bad_alloc&) {
                return false;
            }
            size_t at = 0;
            for (int32_t i = 0; i < cuts; ++i) {
                const CellRows& r = rows[size_t(i)];
                const size_t count = size_t(r.last + 1 - r.first) * size_t(m_width);
                m_crossing.push_back(std::make_unique<StandIn>(StandIn { OwnCounts(),
                    m_crossingCounts.get() + at, count, r.first, r.last + 1, Kind::Crossing, i }));
                at += count;
            }
            m_standInCounts = counts;
            m_stripeQueued.assign(size_t(m_stripes), 0);
            return true;
        }

        /// Asks the owner of a piece to leave the second half of its cells to another thread,
        /// with a block of counts for them, where their work outweighs the block's (see
        /// kCountsPerSplitWork). The owner may pass the first cell of that half before it sees
        /// the request (it looks after every block of cells); the request then lapses.
        bool askSplit(Drawer& d)
        {
            // The cells come by their first rows: those left reach no row above the first that
            // the next can reach, and the block need not hold those rows.
            const int32_t at = d.at.load(std::memory_order_relaxed);
            const auto rowsFrom
                = [&](int32_t cell) { return std::clamp(m_cells.topLeft(cell), d.first, d.end); };
            const size_t most = size_t(d.end - rowsFrom(at)) * size_t(m_width);
            if (most == 0)
                return false;
            const int32_t split = m_cells.splitCells(d.kind, d.group, d.first, d.end, at, d.stop,
                2 * kCellsPerBlock, double(most) / kCountsPerSplitWork);
            if (split == 0)
                return false;
            const int32_t first = rowsFrom(split);
            const size_t counts = size_t(d.end - first) * size_t(m_width);
            if (counts == 0 || m_standInCounts + counts > m_standInBudget)
                return false;
            OwnCounts block(counts);
            if (block.get() == nullptr)
                return false;
            m_standInCounts += counts;
            d.splitAt = split;
            uint32_t* data = block.get();
            d.splitBlock = std::make_unique<StandIn>(
                StandIn { std::move(block), data, counts, first, d.end, d.kind, d.group });
            return true;
        }

        const CellBands& m_cells;
        int32_t m_width;
        int32_t m_height;
        /// Stripes of rows in which the blocks of the cuts are added to the buffer.
        int32_t m_stripes;
        /// Counts that blocks for split pieces and cuts may hold at once, and hold now.
        size_t m_standInBudget;
        size_t m_standInCounts = 0;
        std::vector<Drawer> m_drawers;
        OXCancelPoll& m_poll;
        std::mutex m_mutex;
        std::condition_variable m_wake;
        std::vector<Piece> m_waiting;
        int32_t m_idle = 0;
        int32_t m_asked = 0;
        /// Per band, its pieces waiting or being drawn; likewise per stretch (by the cut it is
        /// around) or per block of a cut (by the band above the cut).
        std::vector<int32_t> m_piecesLeft;
        std::vector<int32_t> m_crossingPiecesLeft;
        /// The blocks of counts of split pieces, until they are added to their rows.
        std::vector<std::unique_ptr<StandIn>> m_standIns;
        /// Per cut, the block of the cells across it, where those are drawn into blocks, and
        /// per stripe of rows whether the blocks' sum for it is queued.
        std::vector<std::unique_ptr<StandIn>> m_crossing;
        OXScratchArray<uint32_t> m_crossingCounts;
        std::vector<char> m_stripeQueued;
    };

    /// The cells shared out among threads by pieces of buffer rows: each thread draws a piece,
    /// clears it when asked and splats into it, in the order of their first rows, the cells
    /// that can reach it, clipped to its rows. No count is written by two threads, and a cell's
    /// deposits are counted by the piece its rows start in. The calling thread reports one step
    /// for every row of cells' worth of cells all rows of the buffer have finished on average.
    template <typename Ramp>
    bool rasteriseBands(const PointGrid& grid, const RasterParams& p, const Ramp& ramp,
        float energy, uint64_t& deposits)
    {
        DG_RenderingBuffer& buffer = *p.buffer;
        const float f = rasterFootprint(p.quality);
        const int32_t rows = grid.height() - 5;
        OXCancelPoll poll(p.watch);
        const CellBands cells(grid, buffer, f, p.threads, poll);
        if (poll.finish()) {
            deposits = 0;
            return false;
        }
        Pieces pieces(cells, buffer, p.threads, p.clear, p.blockCounts, poll);
        // Cells passed, each times the buffer rows of its piece, against all of them: the bands
        // and the stretches around the cuts each pass all cells; the cells across a cut count
        // the rows of its stretch.
        std::atomic<int64_t> finished { 0 };
        const auto rowsCounted = [&](const Piece& piece) {
            if (piece.kind != Kind::Crossing)
                return int64_t(piece.end - piece.first);
            const auto [first, end] = cells.stretch(piece.group + 1);
            return int64_t(end - first);
        };
        const size_t width = size_t(buffer.width());
        const int64_t whole = std::max<int64_t>(
            int64_t(cells.size()) * buffer.height() * (cells.bandCount() > 1 ? 2 : 1), 1);

        int32_t reported = 0;
        const auto report = [&] {
            reportSteps(
                *p.watch, poll, reported, finished.load(std::memory_order_relaxed) * rows / whole);
        };

        runOnThreads(p.threads, [&](int32_t thread) {
            const bool reports = thread == 0 && p.watch != nullptr;
            Drawer& me = pieces.drawer(thread);
            // The piece is drawn; where that completes a band, a stretch or the cells across a
            // cut that were split, the blocks of counts are added to its rows (not after a
            // cancel).
            // Adds the rows first..end - 1 of a block to the buffer, or to the block `into`;
            // false when a cancel stopped it.
            const auto addBlock
                = [&](const StandIn& block, int32_t first, int32_t end, const StandIn* into) {
                      return forRowsPolled(first, end, poll, [&](int32_t y, int32_t yEnd) {
                          const uint32_t* counts = block.counts + size_t(y - block.first) * width;
                          if (into == nullptr)
                              buffer.addRows(counts, y, yEnd);
                          else
                              DG_RenderingBuffer::addCounts(
                                  into->counts + size_t(y - into->first) * width, counts,
                                  size_t(yEnd - y) * width);
                      });
                  };
            const auto finish = [&] {
                const std::vector<std::unique_ptr<StandIn>> blocks = pieces.finished(thread);
                if (blocks.empty())
                    return;
                for (const std::unique_ptr<StandIn>& block : blocks) {
                    // A part of the cells across a cut goes to the block of the cut.
                    const StandIn* into = block->kind == Kind::Crossing
                        ? &pieces.crossingBlock(block->group)
                        : nullptr;
                    if (!addBlock(*block, block->first, block->end, into))
                        break;
                }
                pieces.added(thread, blocks);
            };
            Piece piece {};
            while (pieces.take(thread, piece, [&] {
                if (reports)
                    report();
            })) {
                if (piece.kind == Kind::Sum) {
                    // The blocks of the cuts, added to the piece's stripe of rows.
                    for (const std::unique_ptr<StandIn>& block : pieces.crossingBlocks())
                        if (!addBlock(*block, std::max(piece.first, block->first),
                                std::min(piece.end, block->end), nullptr))
                            break;
                    finish();
                    continue;
                }
                // Where the piece splats: the buffer, or a block standing in for its rows from
                // `origin` on, which its cells reach none above.
                uint32_t* standIn = nullptr;
                int32_t origin = 0;
                if (piece.standIn != nullptr) {
                    standIn = piece.standIn->counts;
                    origin = piece.standIn->first;
                }
                const int32_t top = std::max(piece.first, origin);
                const auto clear = [&](int32_t y, int32_t yEnd) {
                    if (standIn == nullptr)
                        buffer.clearRows(y, yEnd);
                    else
                        zeroRows(standIn, origin, width, y, yEnd);
                };
                if (piece.clear && !forRowsPolled(top, piece.end, poll, clear)) {
                    finish();
                    break;
                }
                const int32_t first = piece.first;
                std::optional<Splatter<Ramp>> splatter;
                splatter.emplace(grid, buffer, ramp, f, top, piece.end, standIn, origin);
                int32_t at = piece.at;
                if (at == 0) {
                    // A band, a stretch or the cells across a cut: the cells before the first
                    // that it can draw are passed.
                    at = cells.firstCell(piece.kind, piece.group, first);
                    finished.fetch_add(int64_t(at) * rowsCounted(piece), std::memory_order_relaxed);
                }
                // The cells come by their first rows: the piece ends at the first that starts
                // below its cells, or where another thread takes over its cells.
                bool below = false;
                while (at < std::min(piece.stop, cells.size()) && !below && !poll.stopped()) {
                    const int32_t end = piece.end;
                    const int32_t cellsEnd = cells.cellsEnd(piece.kind, piece.group, end);
                    const int32_t blockEnd
                        = std::min({ at + kCellsPerBlock, piece.stop, cells.size() });
                    const int32_t blockBegin = at;
                    for (; at < blockEnd; ++at) {
                        const CellRows& r = cells.rowsOf(at);
                        if (CellBands::allFrom(r, cellsEnd)) {
                            below = true;
                            break;
                        }
                        if (!cells.draws(piece.kind, piece.group, first, end, r))
                            continue;
                        if (poll.stopRequested())
                            break;
                        const auto [k, j] = cells.cell(at);
                        if (r.first >= first)
                            splatter->splat(cellAt(grid, k, j), energy);
                        else
                            splatter->splatUncounted(cellAt(grid, k, j), energy);
                    }
                    finished.fetch_add(
                        int64_t(at - blockBegin) * rowsCounted(piece), std::memory_order_relaxed);
                    me.at.store(at, std::memory_order_relaxed);
                    yieldToLateHelpers();
                    if (poll.stopped())
                        break;
                    if (!below && me.cutAsked.load(std::memory_order_acquire)) {
                        // The rows handed over get no more deposits from this thread.
                        splatter->flush();
                        if (pieces.handOver(thread, at, piece)) {
                            me.deposits += splatter->deposits();
                            splatter.emplace(
                                grid, buffer, ramp, f, top, piece.end, standIn, origin);
                        }
                    }
                    if (reports)
                        report();
                }
                if (below)
                    finished.fetch_add(
                        int64_t(cells.size() - at) * rowsCounted(piece), std::memory_order_relaxed);
                splatter->flush();
                me.deposits += splatter->deposits();
                finish();
            }
        });
        if (p.watch != nullptr && !poll.stopped())
            report();
        deposits = pieces.deposits();
        return !poll.finish();
    }

    /// The rows of cells in the grid's order, taken one at a time by every thread: the calling
    /// thread splats into the buffer (cleared first where asked), each helper into a copy of
    /// the buffer's counts of its own, and the copies are then added to the buffer a stripe of
    /// rows at a time. Nothing is planned: no order of the cells by rows, no bands, no cells
    /// across cuts. The progress counts the rows of cells finished.
    template <typename Ramp>
    bool rasteriseCopies(const PointGrid& grid, const RasterParams& p, const Ramp& ramp,
        float energy, const OXScratchArray<uint32_t>& copies, uint64_t& deposits)
    {
        DG_RenderingBuffer& buffer = *p.buffer;
        const int32_t rows = grid.height() - 5;
        const float w = float(buffer.width());
        const float h = float(buffer.height());
        const float f = rasterFootprint(p.quality);
        const size_t count = buffer.count();
        const size_t width = size_t(buffer.width());
        // Per thread, whether it joined, and its deposits.
        struct alignas(64) Share {
            bool joined = false;
            uint64_t deposits = 0;
        };
        std::vector<Share> shares(size_t(p.threads));
        OXCancelPoll poll(p.watch);
        std::atomic<int32_t> nextRow { 3 };
        std::atomic<int32_t> rowsDone { 0 };
        int32_t reported = 0;
        const auto report = [&] {
            reportSteps(*p.watch, poll, reported, rowsDone.load(std::memory_order_relaxed));
        };
        runOnThreads(p.threads, [&](int32_t thread) {
            uint32_t* counts
                = thread == 0 ? buffer.data() : copies.get() + count * size_t(thread - 1);
            if (thread != 0 || p.clear) {
                if (!forRowsPolled(0, buffer.height(), poll,
                        [&](int32_t y, int32_t yEnd) { zeroRows(counts, 0, width, y, yEnd); }))
                    return;
            }
            Share& me = shares[size_t(thread)];
            me.joined = true;
            Splatter<Ramp> splatter(grid, buffer, ramp, f, 0, buffer.height(), counts, 0);
            for (int32_t k; !poll.stopped()
                 && (k = nextRow.fetch_add(1, std::memory_order_relaxed)) <= rows + 2;) {
                yieldToLateHelpers();
                if (!splatRowOfCells(splatter, grid, k, w, h, energy, poll))
                    break;
                rowsDone.fetch_add(1, std::memory_order_relaxed);
                if (thread == 0 && p.watch != nullptr)
                    report();
            }
            splatter.flush();
            me.deposits = splatter.deposits();
        });
        if (p.watch != nullptr)
            report();
        deposits = 0;
        for (const Share& share : shares)
            deposits += share.deposits;
        if (poll.stopped())
            return !poll.finish();
        std::vector<const uint32_t*> joined;
        for (int32_t t = 1; t < p.threads; ++t)
            if (shares[size_t(t)].joined)
                joined.push_back(copies.get() + count * size_t(t - 1));
        std::atomic<int32_t> nextStripe { 0 };
        runOnThreads(p.threads, [&](int32_t) {
            for (int32_t y; !poll.stopRequested()
                 && (y = nextStripe.fetch_add(kRowsPerPoll, std::memory_order_relaxed))
                     < buffer.height();) {
                const size_t n = size_t(std::min(buffer.height() - y, kRowsPerPoll)) * width;
                uint32_t* into = buffer.data() + size_t(y) * width;
                for (const uint32_t* copy : joined)
                    DG_RenderingBuffer::addCounts(into, copy + size_t(y) * width, n);
            }
        });
        return !poll.finish();
    }

    /// Whether the threads' copies of the buffer fit in the counts that `p` allows them, each
    /// at most an eighth of them: a copy of a bigger buffer costs more to fault in, clear and
    /// add than its thread saves, and draws slower than a band of rows that stays in the cache.
    bool copiesFit(const RasterParams& p)
    {
        const size_t limit = p.copyCounts != 0 ? p.copyCounts : kCopyCounts;
        const size_t count = p.buffer->count();
        return count <= limit / 8 && count <= limit / size_t(p.threads - 1);
    }

    template <typename Ramp>
    bool rasterise(const PointGrid& grid, const RasterParams& p, const Ramp& ramp, float energy)
    {
        uint64_t deposits = 0;
        const bool shared = p.threads > 1 && p.buffer->height() > 1;
        // Without the memory for the copies, bands.
        std::optional<OXScratchArray<uint32_t>> copies;
        if (shared && copiesFit(p)) {
            try {
                copies.emplace(p.buffer->count() * size_t(p.threads - 1));
            } catch (const std::bad_alloc&) {
            }
        }
        bool done = false;
        if (!shared)
            done = rasteriseSerial(grid, p, ramp, energy, deposits);
        else if (copies)
            done = rasteriseCopies(grid, p, ramp, energy, *copies, deposits);
        else
            done = rasteriseBands(grid, p, ramp, energy, deposits);
        if (p.depositCount != nullptr)
            *p.depositCount = deposits;
        return done;
    }

} // namespace

CellCut chooseCut(float left, float top, float right, float bottom)
{
    if (bottom >= left && bottom >= top && bottom >= right)
        return CellCut::TopAndBottom;
    if (right >= std::max(left, top))
        return CellCut::LeftAndRight;
    return top >= left ? CellCut::TopAndBottom : CellCut::LeftAndRight;
}

float rasterFootprint(int32_t quality)
{
    switch (quality) {
    case 0:
        return 10.8f;
    case 1:
        return 5.4f;
    case 2:
        return 2.7f;
    default:
        return 1.35f;
    }
}

std::unique_ptr<AbstractIntensityRamp> makeIntensityRamp(
    int32_t areaShape, const float fuzzWidths[4], float gridWidth, float gridHeight)
{
    const bool noFuzz = fuzzWidths[0] == 0.0f && fuzzWidths[1] == 0.0f && fuzzWidths[2] == 0.0f
        && fuzzWidths[3] == 0.0f;
    if ((areaShape == 0 && noFuzz) || gridWidth <= 0.0f)
        return std::make_unique<IdentityIntensityRamp>();
    if (areaShape == 0)
        return std::make_unique<SquareIntensityRamp>(fuzzWidths[0], gridWidth, gridHeight);
    return std::make_unique<CircleIntensityRamp>(fuzzWidths[0], gridWidth, gridHeight);
}

bool rasteriseGrid(DG_Grid2D& grid2D, const RasterParams& p)
{
    MutexLocker lock(grid2D.mutex());
    if (!grid2D.isValid() || p.buffer == nullptr || !p.buffer->isValid())
        return false;
    const PointGrid& grid = *grid2D.grid();
    const int32_t cols = grid.width() - 5;
    const int32_t rows = grid.height() - 5;
    const double energy = double(p.buffer->width()) * double(p.buffer->height())
        * double(p.energyFactor) * 255.0 * 256.0 / double(cols * rows) * p.scale * p.scale;

    if (p.watch != nullptr)
        p.watch->start(rows);

    const std::unique_ptr<AbstractIntensityRamp> ramp
        = makeIntensityRamp(p.areaShape, p.fuzzWidths, float(grid.width()), float(grid.height()));
    // The ramp classes are final, so each instantiation calls its ramp directly.
    const AbstractIntensityRamp* r = ramp.get();
    if (auto* identity = dynamic_cast<const IdentityIntensityRamp*>(r))
        return rasterise(grid, p, *identity, float(energy));
    if (auto* square = dynamic_cast<const SquareIntensityRamp*>(r))
        return rasterise(grid, p, *square, float(energy));
    return rasterise(grid, p, *static_cast<const CircleIntensityRamp*>(r), float(energy));
}

} // namespace VL
