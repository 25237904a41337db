#pragma once
// The point grid of the curve-surface generator: for each grid point the place where it
// lands in the image (target) and its own place in the grid (source), with bicubic
// interpolation of the targets between grid points.

#include "TArray2D_BaseInterpolator.h"
#include "VLGeometry.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace VL {

/// A grid point: target (x, y in image pixels), then source (u = column, v = row).
template <typename P> struct TPointMapping {
    P target;
    P source;
};

/// The sampled grid. Owned by one sampler run.
template <typename M> class PtMappingArray2D : public DGI<float>::TArray2D_BaseInterpolator<M> {
public:
    using Base = typename DGI<float>::template TArray2D_BaseInterpolator<M>;

    /// How the points start: each source at its own column and row index and each target at
    /// 0, or unset, for a grid that `sampleGrid` sets whole before anything reads it (which
    /// spares a pass over every point, and the first touch of a large grid's pages comes in
    /// the sampler's threads).
    enum class Points { Indexed, Unset };

    /// `pages`: those of a large grid's block, small for a grid that several threads sample at
    /// once (`OXLargeBlocks::Pages`).
    PtMappingArray2D(int32_t width, int32_t height, int32_t steps, Points points = Points::Indexed,
        OXLargeBlocks::Pages pages = OXLargeBlocks::Pages::Small)
        : Base(width, height, steps, false, pages)
    {
        if (points == Points::Unset)
            return;
        for (int32_t v = 0; v < this->height(); ++v) {
            M* row = this->rowPtr(v);
            for (int32_t u = 0; u < this->width(); ++u)
                row[u] = M { TPoint2D<float>(0.0f, 0.0f), TPoint2D<float>(float(u), float(v)) };
        }
    }
};

using PointMapping = TPointMapping<TPoint2D<float>>;
using PointGrid = PtMappingArray2D<PointMapping>;

/// The grid's bicubic target at the source (u, v). The 4 x 4 neighbourhood of the cell that
/// holds (u, v) must lie inside the grid: true for sources inside the cells of rows and
/// columns 1..height - 3 and 1..width - 3. Each row's x and y are summed from 0 over the
/// columns -1..2 in turn, then the rows' sums from 0 over the rows -1..2 in turn.
inline TPoint2D<float> interpolate(const PointGrid& grid, float u, float v)
{
    const int32_t n = grid.steps();
    const int32_t iu = int32_t(u);
    const int32_t iv = int32_t(v);
    const int32_t ku = int32_t((u - float(iu)) * float(n) + 0.5f);
    const int32_t kv = int32_t((v - float(iv)) * float(n) + 0.5f);
#if defined(__SSE2__)
    // Two rows at a time, x and y side by side in the lanes; every lane adds and multiplies
    // in the scalar order, so the sums are the same to the bit.
    static_assert(sizeof(PointMapping) == 16);
    const __m128 wc = _mm_loadu_ps(grid.weightQuad(ku));
    const __m128 wcs[4] = { _mm_shuffle_ps(wc, wc, 0x00), _mm_shuffle_ps(wc, wc, 0x55),
        _mm_shuffle_ps(wc, wc, 0xaa), _mm_shuffle_ps(wc, wc, 0xff) };
    const auto rowPair = [&](int32_t r) {
        const PointMapping* a = grid.rowPtr(iv + r) + iu - 1;
        const PointMapping* b = grid.rowPtr(iv + r + 1) + iu - 1;
        __m128 sum = _mm_setzero_ps();
        for (int32_t c = 0; c < 4; ++c) {
            const __m128 p = _mm_loadh_pi(
                _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&a[c].target)),
                reinterpret_cast<const __m64*>(&b[c].target));
            sum = _mm_add_ps(sum, _mm_mul_ps(wcs[c], p));
        }
        return sum;
    };
    const __m128 upper = rowPair(-1);
    const __m128 lower = rowPair(1);
    const __m128 wr = _mm_loadu_ps(grid.weightQuad(kv));
    __m128 xy = _mm_setzero_ps();
    xy = _mm_add_ps(xy, _mm_mul_ps(_mm_shuffle_ps(wr, wr, 0x00), upper));
    xy = _mm_add_ps(xy, _mm_mul_ps(_mm_shuffle_ps(wr, wr, 0x55), _mm_movehl_ps(upper, upper)));
    xy = _mm_add_ps(xy, _mm_mul_ps(_mm_shuffle_ps(wr, wr, 0xaa), lower));
    xy = _mm_add_ps(xy, _mm_mul_ps(_mm_shuffle_ps(wr, wr, 0xff), _mm_movehl_ps(lower, lower)));
    alignas(16) float out[4];
    _mm_store_ps(out, xy);
    return TPoint2D<float>(out[0], out[1]);
#else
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
#endif
}

/// The same at a point's source.
inline TPoint2D<float> interpolate(const PointGrid& grid, const PointMapping& point)
{
    return interpolate(grid, point.source.x(), point.source.y());
}

} // namespace VL
