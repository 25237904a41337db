#include "GridRasteriser.h"

#include "AbstractIntensityRamp.h"
#include "DG_Grid2D.h"
#include "DG_RenderingBuffer.h"
#include "MutexLocker.h"
#include "OXCancelPoll_p.h"
#include "OXProgress.h"
#include "OXRowSharing.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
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

    /// Splats cells into the rows rowBegin..rowEnd - 1 of the buffer through one ramp; shares
    /// that fall in other rows are left to whoever owns them. Splitting recurses depth first,
    /// so the two new points of every split live in the caller's frame for exactly as long as
    /// the halves that use them; no heap allocation per cell. Every deposit is counted, also
    /// those that add nothing to these rows.
    template <typename Ramp> class Splatter {
    public:
        Splatter(const PointGrid& grid, DG_RenderingBuffer& buffer, const Ramp& ramp, float f,
            int32_t rowBegin, int32_t rowEnd)
            : m_grid(grid)
            , m_writer(buffer, rowBegin, rowEnd)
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
        /// Splats the cell without counting its deposits.
        void splatUncounted(const Cell& c, float e)
        {
            const uint64_t before = m_deposits;
            splat(c, e);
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

        void splatPart(const Cell& c, float e)
        {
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

    /// The range of a cubic interpolation between b and c of the nodes a, b, c, d, at any
    /// position 0..1: the weights of b and c lie in 0..1 and those of a and d in -0.0642..0,
    /// so the value stays within b..c widened by 0.0642 (|a - b| + |d - b|).
    /// The bound with room for the tables' rounding (their weights of a and d reach -0.0642).
    constexpr double kCubicOvershoot = 0.07;

    struct Span {
        double lo;
        double hi;
    };
    Span cubicSpan(double a, double b, double c, double d)
    {
        const double reach = kCubicOvershoot * (std::fabs(a - b) + std::fabs(d - b));
        return Span { std::min(b, c) - reach, std::max(b, c) + reach };
    }

    /// The rows of the buffer that the deposits of the cell between grid rows k - 1 and k,
    /// columns j + 2 and j + 3, can reach: {0, height - 1} when the neighbourhood holds a
    /// non-finite target.
    ///
    /// Every point of a cell's splits is the interpolation at a source inside the cell: along
    /// each of the grid rows k - 2..k + 1 a cubic of the columns j + 1..j + 4, then a cubic of
    /// those four values (on the cell's right or bottom edge the tables' weights are exactly
    /// 0 and 1, which gives a value of the same rows). Each step stays within its span, so
    /// the bound is the span of the spans. Deposits are convex combinations of such points
    /// and add to their own row and the one below; a relative margin covers the rounding.
    CellRows reachedRows(const PointGrid& grid, int32_t k, int32_t j, int32_t height)
    {
        Span rows[4];
        double largest = 0.0;
        for (int32_t r = 0; r < 4; ++r) {
            const PointMapping* p = grid.rowPtr(k - 2 + r) + j + 1;
            const double a = p[0].target.y(), b = p[1].target.y(), c = p[2].target.y(),
                         d = p[3].target.y();
            if (!(std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d)))
                return CellRows { 0, height - 1 };
            rows[r] = cubicSpan(a, b, c, d);
            largest = std::max({ largest, std::fabs(a), std::fabs(b), std::fabs(c), std::fabs(d) });
        }
        const auto distance
            = [](const Span& x, const Span& y) { return std::max(x.hi - y.lo, y.hi - x.lo); };
        const double reach
            = kCubicOvershoot * (distance(rows[0], rows[1]) + distance(rows[3], rows[1]))
            + 1e-4 * largest + 0.01;
        const double lo = std::min(rows[1].lo, rows[2].lo) - reach;
        const double hi = std::max(rows[1].hi, rows[2].hi) + reach;
        const double last = double(height - 1);
        return CellRows { int32_t(std::clamp(std::floor(lo), 0.0, last)),
            int32_t(std::clamp(std::floor(hi) + 1.0, 0.0, last)) };
    }

    /// The rows of cells 3..rows + 2 of a grid with the buffer rows each cell can reach, and
    /// the buffer's rows shared out in bands of about equal work. A cell that reaches several
    /// bands is split by each of them, so bands are kept several times taller than the cells.
    class CellBands {
    public:
        /// Stops early, leaving the bands unusable, when the poll asks to.
        CellBands(const PointGrid& grid, const DG_RenderingBuffer& buffer, float footprint,
            int32_t threads, OXCancelPoll& poll)
            : m_cols(grid.width() - 5)
            , m_rows(grid.height() - 5)
            , m_height(buffer.height())
            , m_cells(size_t(m_cols) * size_t(m_rows))
        {
            const float w = float(buffer.width());
            const float h = float(buffer.height());
            // Per thread: the work by buffer row, as differences from the row above, and the
            // rows the visible cells reach.
            struct Tally {
                std::vector<double> work;
                double reach = 0.0;
                double cells = 0.0;
            };
            std::vector<Tally> tallies(static_cast<size_t>(threads));
            std::atomic<int32_t> nextRow { 3 };
            runOnThreads(threads, [&](int32_t thread) {
                Tally& tally = tallies[size_t(thread)];
                tally.work.assign(size_t(m_height) + 1, 0.0);
                for (int32_t k; !poll.stopRequested()
                     && (k = nextRow.fetch_add(1, std::memory_order_relaxed)) <= m_rows + 2;) {
                    CellRows* out = m_cells.data() + size_t(k - 3) * size_t(m_cols);
                    for (int32_t j = 0; j < m_cols; ++j) {
                        if (!cellVisible(grid, k, j, w, h)) {
                            out[j] = CellRows::none();
                            continue;
                        }
                        out[j] = reachedRows(grid, k, j, m_height);
                        const int32_t reach = out[j].last - out[j].first + 1;
                        const double perRow
                            = cellWork(cellAt(grid, k, j), footprint) / double(reach);
                        tally.work[size_t(out[j].first)] += perRow;
                        tally.work[size_t(out[j].last) + 1] -= perRow;
                        tally.reach += double(reach);
                        tally.cells += 1.0;
                    }
                }
            });
            double reach = 0.0;
            double cells = 0.0;
            for (const Tally& t : tallies) {
                reach += t.reach;
                cells += t.cells;
            }
            // Bands at least kBandsPerCell times as tall as the cells on average, no more than
            // kBandsPerThread per thread and at least one per thread.
            const double tallest = cells > 0.0 ? double(m_height) * cells / (reach * kBandsPerCell)
                                               : double(m_height);
            // A document with fewer rows than threads gets one band per row.
            const int32_t rows = std::max(m_height, 1);
            const int32_t count
                = std::clamp(int32_t(std::min(tallest, double(threads * kBandsPerThread))),
                    std::min(threads, rows), rows);
            cutBands(tallies, count);
        }

        int32_t bandCount() const { return int32_t(m_bands.size()); }
        /// The band's rows: first..end - 1.
        std::pair<int32_t, int32_t> band(int32_t i) const { return m_bands[size_t(i)]; }
        /// The cells of row k (3..rows + 2).
        const CellRows* row(int32_t k) const
        {
            return m_cells.data() + size_t(k - 3) * size_t(m_cols);
        }

    private:
        /// The estimated work of a cell: one, and its area in quarter footprints, which the
        /// splits and the deposits grow with.
        static double cellWork(const Cell& c, float footprint)
        {
            const double area = 0.5
                * std::fabs((double(c.br->target.x()) - double(c.tl->target.x()))
                        * (double(c.bl->target.y()) - double(c.tr->target.y()))
                    - (double(c.bl->target.x()) - double(c.tr->target.x()))
                        * (double(c.br->target.y()) - double(c.tl->target.y())));
            const double work = 1.0 + 4.0 * area / (double(footprint) * double(footprint));
            return work < 1e9 ? work : 1e9;
        }

        /// Cuts the rows where the summed work crosses each band's share.
        template <typename Tallies> void cutBands(const Tallies& tallies, int32_t count)
        {
            std::vector<double> perRow(size_t(m_height), 0.0);
            double total = 0.0;
            double running = 0.0;
            for (int32_t y = 0; y < m_height; ++y) {
                for (const auto& t : tallies)
                    running += t.work.empty() ? 0.0 : t.work[size_t(y)];
                perRow[size_t(y)] = std::max(running, 0.0);
                total += perRow[size_t(y)];
            }
            int32_t first = 0;
            int32_t end = 0;
            double done = 0.0;
            for (int32_t i = 1; i < count; ++i) {
                const double target = total * double(i) / double(count);
                while (end < m_height && done < target)
                    done += perRow[size_t(end++)];
                if (end > first && end < m_height) {
                    m_bands.emplace_back(first, end);
                    first = end;
                }
            }
            if (first < m_height)
                m_bands.emplace_back(first, m_height);
        }

        /// More bands than threads, drawn as threads finish, even out the estimate's errors.
        static constexpr int32_t kBandsPerThread = 3;
        static constexpr double kBandsPerCell = 8.0;

        int32_t m_cols;
        int32_t m_rows;
        int32_t m_height;
        std::vector<CellRows> m_cells;
        std::vector<std::pair<int32_t, int32_t>> m_bands;
    };

    /// Cells between two polls for a cancel: a cell can take a fraction of a millisecond (long
    /// thin ones are split thousands of times), a poll a few nanoseconds.
    constexpr int32_t kCellsPerPoll = 32;

    /// Calls `cell`(j) for the columns 0..cols - 1 of a row of cells, asking the poll before
    /// every block of them; false when it stopped the row.
    template <typename CellCall>
    bool forCellsOfRow(int32_t cols, OXCancelPoll& poll, const CellCall& cell)
    {
        for (int32_t j0 = 0; j0 < cols; j0 += kCellsPerPoll) {
            if (poll.stopRequested())
                return false;
            const int32_t end = std::min(cols, j0 + kCellsPerPoll);
            for (int32_t j = j0; j < end; ++j)
                cell(j);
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
        const int32_t cols = grid.width() - 5;
        const int32_t rows = grid.height() - 5;
        const float w = float(buffer.width());
        const float h = float(buffer.height());
        Splatter<Ramp> splatter(grid, buffer, ramp, rasterFootprint(p.quality), 0, buffer.height());
        OXCancelPoll poll(p.watch);
        for (int32_t k = 3; k <= rows + 2; ++k) {
            const bool whole = forCellsOfRow(cols, poll, [&](int32_t j) {
                if (cellVisible(grid, k, j, w, h))
                    splatter.splat(cellAt(grid, k, j), energy);
            });
            if (!whole)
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

    /// What one band's thread publishes, on a cache line of its own: the rows of cells it has
    /// finished and, at its end, its deposits.
    struct alignas(64) BandState {
        std::atomic<int32_t> rows { 0 };
        uint64_t deposits = 0;
    };

    /// The rows of cells shared out among threads by bands of buffer rows: each thread draws
    /// a band, clears it when asked and splats into it every cell that can reach it, clipped
    /// to its rows. No count is written by two threads, and a cell's deposits are counted by
    /// the band its rows start in. The calling thread reports one step for every row of cells
    /// all bands have finished on average.
    template <typename Ramp>
    bool rasteriseBands(const PointGrid& grid, const RasterParams& p, const Ramp& ramp,
        float energy, uint64_t& deposits)
    {
        DG_RenderingBuffer& buffer = *p.buffer;
        const float f = rasterFootprint(p.quality);
        const int32_t cols = grid.width() - 5;
        const int32_t rows = grid.height() - 5;
        OXCancelPoll poll(p.watch);
        const CellBands cells(grid, buffer, f, p.threads, poll);
        if (poll.finish()) {
            deposits = 0;
            return false;
        }
        const int32_t bandCount = cells.bandCount();
        std::vector<BandState> bands(static_cast<size_t>(bandCount));
        std::atomic<int32_t> nextBand { 0 };
        std::atomic<int32_t> finishedBands { 0 };

        int32_t reported = 0;
        const auto report = [&] {
            int64_t finished = 0;
            for (const BandState& b : bands)
                finished += b.rows.load(std::memory_order_relaxed);
            const int64_t steps = finished / bandCount;
            for (; reported < steps && !poll.stopped(); ++reported)
                if (p.watch->progressRelative(1) != 0)
                    poll.reportedStop();
        };

        runOnThreads(std::min(p.threads, bandCount), [&](int32_t thread) {
            for (;;) {
                if (poll.stopRequested())
                    break;
                const int32_t i = nextBand.fetch_add(1, std::memory_order_relaxed);
                if (i >= bandCount)
                    break;
                const auto [first, end] = cells.band(i);
                if (p.clear)
                    buffer.clearRows(first, end);
                Splatter<Ramp> splatter(grid, buffer, ramp, f, first, end);
                BandState& state = bands[size_t(i)];
                for (int32_t k = 3; k <= rows + 2; ++k) {
                    const CellRows* row = cells.row(k);
                    const bool whole = forCellsOfRow(cols, poll, [&](int32_t j) {
                        if (row[j].first >= end || row[j].last < first)
                            return;
                        if (row[j].first >= first)
                            splatter.splat(cellAt(grid, k, j), energy);
                        else
                            splatter.splatUncounted(cellAt(grid, k, j), energy);
                    });
                    if (!whole)
                        break;
                    state.rows.store(k - 2, std::memory_order_relaxed);
                    if (thread == 0 && p.watch != nullptr)
                        report();
                }
                splatter.flush();
                state.deposits = splatter.deposits();
                finishedBands.fetch_add(1, std::memory_order_release);
            }
            // The calling thread goes on reporting, and hears a cancel, while the others end.
            if (thread == 0 && p.watch != nullptr) {
                while (finishedBands.load(std::memory_order_acquire) < bandCount
                    && !poll.stopRequested()) {
                    report();
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
        });
        if (p.watch != nullptr && !poll.stopped())
            report();
        deposits = 0;
        for (const BandState& b : bands)
            deposits += b.deposits;
        return !poll.finish();
    }

    template <typename Ramp>
    bool rasterise(const PointGrid& grid, const RasterParams& p, const Ramp& ramp, float energy)
    {
        uint64_t deposits = 0;
        const bool done = p.threads > 1 && p.buffer->height() > 1
            ? rasteriseBands(grid, p, ramp, energy, deposits)
            : rasteriseSerial(grid, p, ramp, energy, deposits);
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
