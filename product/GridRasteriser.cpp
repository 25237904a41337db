#include "GridRasteriser.h"

#include "AbstractIntensityRamp.h"
#include "DG_Grid2D.h"
#include "DG_RenderingBuffer.h"
#include "MutexLocker.h"
#include "OXProgress.h"
#include "OXRowSharing.h"

#include <algorithm>
#include <vector>

namespace VL {

namespace {

    float squaredLength(const PointMapping& a, const PointMapping& b)
    {
        const float dx = b.target.x() - a.target.x();
        const float dy = b.target.y() - a.target.y();
        return dx * dx + dy * dy;
    }

    /// The point halfway along an edge in source space, placed on the interpolated surface.
    PointMapping midpoint(const PointGrid& grid, const PointMapping& a, const PointMapping& b)
    {
        PointMapping m;
        m.source = TPoint2D<float>(
            (a.source.x() + b.source.x()) / 2.0f, (a.source.y() + b.source.y()) / 2.0f);
        m.target = interpolate(grid, m);
        return m;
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

    /// Splats cells into the buffer through one ramp. Splitting recurses depth first, so the
    /// two new points of every split live in the caller's frame for exactly as long as the
    /// halves that use them; no heap allocation per cell.
    template <typename Ramp, bool Shared> class Splatter {
    public:
        Splatter(const PointGrid& grid, DG_RenderingBuffer& buffer, const Ramp& ramp, float f)
            : m_grid(grid)
            , m_buffer(buffer)
            , m_ramp(ramp)
            , m_f2(f * f)
            , m_q(f * f / 4.0f)
            , m_tableStep(1.0f / float(grid.steps()))
        {
        }

        uint64_t deposits() const { return m_deposits; }

        void splat(const Cell& c, float e)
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

    private:
        /// Whether the cut's new points can differ from the corners: the cut edges must span
        /// more than one step of the interpolation tables in source space. Sources are dyadic
        /// fractions of grid indices, so the differences are exact.
        bool canRefine(const Cell& c, CellCut cut) const
        {
            const float extent = cut == CellCut::TopAndBottom ? c.tr->source.x() - c.tl->source.x()
                                                              : c.bl->source.y() - c.tl->source.y();
            return extent > m_tableStep;
        }

        void split(const Cell& c, CellCut cut, float e)
        {
            const float half = e / 2.0f;
            if (cut == CellCut::TopAndBottom) {
                const PointMapping t = midpoint(m_grid, *c.tl, *c.tr);
                const PointMapping b = midpoint(m_grid, *c.bl, *c.br);
                const float mid = squaredLength(t, b);
                splat(Cell { c.tl, &t, c.bl, &b, c.left, squaredLength(*c.tl, t), mid,
                          squaredLength(*c.bl, b) },
                    half);
                splat(Cell { &t, c.tr, &b, c.br, mid, squaredLength(t, *c.tr), c.right,
                          squaredLength(b, *c.br) },
                    half);
            } else {
                const PointMapping l = midpoint(m_grid, *c.tl, *c.bl);
                const PointMapping r = midpoint(m_grid, *c.tr, *c.br);
                const float mid = squaredLength(l, r);
                splat(Cell { c.tl, c.tr, &l, &r, squaredLength(*c.tl, l), c.top,
                          squaredLength(*c.tr, r), mid },
                    half);
                splat(Cell { &l, &r, c.bl, c.br, squaredLength(l, *c.bl), mid,
                          squaredLength(r, *c.br), c.bottom },
                    half);
            }
        }

        void deposit(float x, float y, float u, float v, float e)
        {
            if constexpr (Shared)
                m_buffer.depositShared(x, y, m_ramp.weight(e, u, v));
            else
                m_buffer.deposit(x, y, m_ramp.weight(e, u, v));
            ++m_deposits;
        }

        void onePoint(const Cell& c, float e)
        {
            const float x
                = (c.tl->target.x() + c.tr->target.x() + c.bl->target.x() + c.br->target.x())
                / 4.0f;
            const float y
                = (c.tl->target.y() + c.tr->target.y() + c.bl->target.y() + c.br->target.y())
                / 4.0f;
            deposit(x, y, (c.tl->source.x() + c.br->source.x()) / 2.0f,
                (c.tl->source.y() + c.br->source.y()) / 2.0f, e);
        }

        void twoAboveEachOther(const Cell& c, float e)
        {
            const PointMapping &tl = *c.tl, &tr = *c.tr, &bl = *c.bl, &br = *c.br;
            const float half = e / 2.0f;
            const float u = (tl.source.x() + br.source.x()) / 2.0f;
            deposit((3.0f * (tl.target.x() + tr.target.x()) + bl.target.x() + br.target.x()) / 8.0f,
                (3.0f * (tl.target.y() + tr.target.y()) + bl.target.y() + br.target.y()) / 8.0f, u,
                (3.0f * tl.source.y() + br.source.y()) / 4.0f, half);
            deposit((3.0f * (bl.target.x() + br.target.x()) + tl.target.x() + tr.target.x()) / 8.0f,
                (3.0f * (bl.target.y() + br.target.y()) + tl.target.y() + tr.target.y()) / 8.0f, u,
                (tl.source.y() + 3.0f * br.source.y()) / 4.0f, half);
        }

        void twoSideBySide(const Cell& c, float e)
        {
            const PointMapping &tl = *c.tl, &tr = *c.tr, &bl = *c.bl, &br = *c.br;
            const float half = e / 2.0f;
            const float v = (tl.source.y() + br.source.y()) / 2.0f;
            deposit((3.0f * (tl.target.x() + bl.target.x()) + tr.target.x() + br.target.x()) / 8.0f,
                (3.0f * (tl.target.y() + bl.target.y()) + tr.target.y() + br.target.y()) / 8.0f,
                (3.0f * tl.source.x() + br.source.x()) / 4.0f, v, half);
            deposit((3.0f * (tr.target.x() + br.target.x()) + tl.target.x() + bl.target.x()) / 8.0f,
                (3.0f * (tr.target.y() + br.target.y()) + tl.target.y() + bl.target.y()) / 8.0f,
                (tl.source.x() + 3.0f * br.source.x()) / 4.0f, v, half);
        }

        /// One point at the centre of the quarter at corner a, with b and c its neighbours
        /// and d the opposite corner.
        void quarter(const PointMapping& a, const PointMapping& b, const PointMapping& c,
            const PointMapping& d, float e)
        {
            deposit(
                (9.0f * a.target.x() + 3.0f * (b.target.x() + c.target.x()) + d.target.x()) / 16.0f,
                (9.0f * a.target.y() + 3.0f * (b.target.y() + c.target.y()) + d.target.y()) / 16.0f,
                (3.0f * a.source.x() + d.source.x()) / 4.0f,
                (3.0f * a.source.y() + d.source.y()) / 4.0f, e);
        }

        void fourPoints(const Cell& c, float e)
        {
            const float q = e / 4.0f;
            quarter(*c.tl, *c.tr, *c.bl, *c.br, q);
            quarter(*c.tr, *c.tl, *c.br, *c.bl, q);
            quarter(*c.bl, *c.tl, *c.br, *c.tr, q);
            quarter(*c.br, *c.tr, *c.bl, *c.tl, q);
        }

        const PointGrid& m_grid;
        DG_RenderingBuffer& m_buffer;
        const Ramp& m_ramp;
        float m_f2;
        float m_q;
        float m_tableStep;
        uint64_t m_deposits = 0;
    };

    /// Splats the cells of grid row k, those between rows k - 1 and k. Only the points of
    /// rows and columns 2..n + 1 form cells.
    template <typename S>
    void splatRow(S& splatter, const PointGrid& grid, int32_t k, float w, float h, float energy)
    {
        const int32_t cols = grid.width() - 5;
        const PointMapping* upper = grid.rowPtr(k - 1);
        const PointMapping* lower = grid.rowPtr(k);
        for (int32_t j = 0; j < cols; ++j) {
            const PointMapping& tl = upper[j + 2];
            const PointMapping& tr = upper[j + 3];
            const PointMapping& bl = lower[j + 2];
            const PointMapping& br = lower[j + 3];
            const float left = std::min(
                std::min(tl.target.x(), tr.target.x()), std::min(bl.target.x(), br.target.x()));
            const float right = std::max(
                std::max(tl.target.x(), tr.target.x()), std::max(bl.target.x(), br.target.x()));
            const float top = std::min(
                std::min(tl.target.y(), tr.target.y()), std::min(bl.target.y(), br.target.y()));
            const float bottom = std::max(
                std::max(tl.target.y(), tr.target.y()), std::max(bl.target.y(), br.target.y()));
            if (right >= 0.0f && bottom >= 0.0f && left < w && top < h) {
                splatter.splat(
                    Cell { &tl, &tr, &bl, &br, squaredLength(tl, bl), squaredLength(tl, tr),
                        squaredLength(tr, br), squaredLength(bl, br) },
                    energy);
            }
        }
    }

    /// The rows of cells, on the calling thread alone or shared out among threads. Shared
    /// deposits go into the buffer by atomic saturating additions, which give the serial
    /// counts in any order.
    template <typename Ramp>
    bool rasterise(const PointGrid& grid, const RasterParams& p, const Ramp& ramp, float energy)
    {
        DG_RenderingBuffer& buffer = *p.buffer;
        const float f = rasterFootprint(p.quality);
        const int32_t rows = grid.height() - 5;
        const float w = float(buffer.width());
        const float h = float(buffer.height());
        bool done = false;
        uint64_t deposits = 0;
        if (p.threads <= 1) {
            Splatter<Ramp, false> splatter(grid, buffer, ramp, f);
            done = shareRows(3, rows + 2, 1, p.watch,
                [&](int32_t, int32_t k) { splatRow(splatter, grid, k, w, h, energy); });
            deposits = splatter.deposits();
        } else {
            std::vector<Splatter<Ramp, true>> splatters;
            splatters.reserve(size_t(p.threads));
            for (int32_t i = 0; i < p.threads; ++i)
                splatters.emplace_back(grid, buffer, ramp, f);
            done = shareRows(3, rows + 2, p.threads, p.watch, [&](int32_t thread, int32_t k) {
                splatRow(splatters[size_t(thread)], grid, k, w, h, energy);
            });
            for (const auto& splatter : splatters)
                deposits += splatter.deposits();
        }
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
