#pragma once
// The splatter: cuts a cell until its pieces are small enough, and deposits them into the rows
// of the buffer (or of a block of counts) that it draws.
// Part of the grid rasteriser's one translation unit (GridRasteriser.cpp includes it, alone):
// its names stay in an unnamed namespace, so that the compiler sees the whole rasterisation at
// once, as it did in one file.

#include "CellSlopes_p.h"
#include "DG_RenderingBuffer.h"
#include "GridCells_p.h"
#include "GridRasteriser.h"
#include "OXCancelPoll.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace VL {

namespace {

    /// Deposit values below this add no count anywhere: a deposit's first share, v (1 - fx)
    /// (1 - fy), is rounded by adding 0.5, its others are at most v and truncated, and a ramp
    /// scales v by at most 1 (a few float roundings above at worst, far inside the margin).
    constexpr float kUncounted = 0.499f;

    /// Splats cells into the rows rowBegin..rowEnd - 1 of the buffer (or of a block of counts
    /// standing in for its rows from `origin` on) through one ramp; shares that fall in other
    /// rows are left to whoever owns them. Splitting recurses depth first, so the two new points
    /// of every split live in the caller's frame for exactly as long as the halves that use
    /// them; no heap allocation per cell. Every deposit is counted, also those that add nothing
    /// to these rows, but not those of halves passed as too weak for a count (`kUncounted`).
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
                    // Halves too weak for a count are passed with all their pieces: on a
                    // document much longer than high, cells squeezed onto a few rows are cut
                    // as finely as on a square one, into ever weaker pieces.
                    if (mostOfHalves(c, cut, e) < kUncounted)
                        return;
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

        /// The largest deposit value that the halves of a cut with energy e, and their pieces, can
        /// make: e / 2 for a half that may be deposited as one point, e / 4 when both keep an
        /// uncut edge longer than a one-point piece may have, so that each is cut again or
        /// deposited as two or four points.
        float mostOfHalves(const Cell& c, CellCut cut, float e) const
        {
            const float kept = cut == CellCut::TopAndBottom ? std::min(c.left, c.right)
                                                            : std::min(c.top, c.bottom);
            return kept > m_q ? e / 4.0f : e / 2.0f;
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
            if (e < kUncounted) {
                ++m_deposits;
                return;
            }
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
            if (half < kUncounted) {
                m_deposits += 2;
                return;
            }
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
            if (half < kUncounted) {
                m_deposits += 2;
                return;
            }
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
            if (q < kUncounted) {
                m_deposits += 4;
                return;
            }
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

} // namespace

} // namespace VL
