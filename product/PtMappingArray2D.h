#pragma once
// The point grid of the curve-surface generator: for each grid point the place where it
// lands in the image (target) and its own place in the grid (source), with bicubic
// interpolation of the targets between grid points.

#include "TArray2D_BaseInterpolator.h"
#include "VLGeometry.h"

#include <cstdint>

namespace VL {

/// A grid point: target (x, y in image pixels), then source (u = column, v = row).
template <typename P> struct TPointMapping {
    P target;
    P source;
};

/// The sampled grid. The constructor sets every source to its own column and row index and
/// every target to 0. Owned by one sampler run.
template <typename M> class PtMappingArray2D : public DGI<float>::TArray2D_BaseInterpolator<M> {
public:
    using Base = typename DGI<float>::template TArray2D_BaseInterpolator<M>;

    PtMappingArray2D(int32_t width, int32_t height, int32_t steps)
        : Base(width, height, steps)
    {
        for (int32_t v = 0; v < this->height(); ++v) {
            M* row = this->rowPtr(v);
            for (int32_t u = 0; u < this->width(); ++u)
                row[u].source = TPoint2D<float>(float(u), float(v));
        }
    }
};

using PointMapping = TPointMapping<TPoint2D<float>>;
using PointGrid = PtMappingArray2D<PointMapping>;

/// The grid's bicubic target at the source (u, v). The 4 x 4 neighbourhood of the cell that
/// holds (u, v) must lie inside the grid: true for sources inside the cells of rows and
/// columns 1..height - 3 and 1..width - 3.
inline TPoint2D<float> interpolate(const PointGrid& grid, float u, float v)
{
    const int32_t n = grid.steps();
    const int32_t iu = int32_t(u);
    const int32_t iv = int32_t(v);
    const int32_t ku = int32_t((u - float(iu)) * float(n) + 0.5f);
    const int32_t kv = int32_t((v - float(iv)) * float(n) + 0.5f);
    float x = 0.0f;
    float y = 0.0f;
    for (int32_t r = -1; r <= 2; ++r) {
        const PointMapping* row = grid.rowPtr(iv + r) + iu;
        float rowX = 0.0f;
        float rowY = 0.0f;
        for (int32_t c = -1; c <= 2; ++c) {
            const float wc = grid.weight(c, ku);
            rowX += wc * row[c].target.x();
            rowY += wc * row[c].target.y();
        }
        const float wr = grid.weight(r, kv);
        x += wr * rowX;
        y += wr * rowY;
    }
    return TPoint2D<float>(x, y);
}

/// The same at a point's source.
inline TPoint2D<float> interpolate(const PointGrid& grid, const PointMapping& point)
{
    return interpolate(grid, point.source.x(), point.source.y());
}

} // namespace VL
