#pragma once
// The samplers of the curve-surface generator. Each evaluates its axis jobs on a regular
// grid of (n + 4) x (n + 4) points (n = 192 * (quality + 1), two extra samples on each side),
// maps the values into the image's figure frame, rasterises the grid into the rendering
// buffer, and converts the buffer into the output; when the render cache already holds the
// buffer, no grid is made and only the conversion runs.
// The four samplers differ only in their axis jobs. They run on the rendering thread; the
// caller serialises access to the buffer and the cache state.

#include "AxisJobs.h"
#include "MasterParams.h"
#include "OXImageView.h"
#include "PtMappingArray2D.h"

#include <cstdint>

namespace VL {

class DG_RenderingBuffer;
class OXProgress;

/// The part of the image the figure is drawn in: extents X, Y (pixel distance between the
/// figure's extreme centres) and the offset of its top-left pixel.
struct FigureFrame {
    int32_t extentX = 0;
    int32_t extentY = 0;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
};

/// The frame for a width x height image: the whole image for proportions 0, else the largest
/// centred frame of the chosen ratio of X to Y (2: 3/4, 3: 4/3, 4 and 5: the golden ratio
/// below and above 1, 1, 6 and others: square).
FigureFrame fitProportions(int32_t width, int32_t height, int32_t proportions);

/// The threads (the calling thread included) that a render on the calling thread shares its
/// grid, rasterisation and conversion among: one per processor the thread may run on, but for
/// a preview one fewer, at least one, which leaves a processor to the window's GUI thread and
/// the display server.
int32_t renderThreadCount(bool preview);

/// Grid points per side inside the margins: 192 * (quality + 1), quality limited to 0..4.
int32_t gridPointCount(int32_t quality);

/// The pages of a point grid sampled on `threads` threads: small for several, which write its
/// rows from the top at once; huge for one, which they spare faults.
OXLargeBlocks::Pages pointGridPages(int32_t threads);

/// Sets every point of a grid of (n + 4) x (n + 4) points (n = width - 4) whole: its source to
/// its own column and row index, its target from the x and y jobs, with s and t running over
/// 0..1 on the points 2..n + 1; rows a cancel stopped are left as they were. `threads`
/// (the calling thread included) share the rows out. The watch (may be null) is only asked
/// for a cancel, once per row of points; false when the grid stopped for one, which the watch
/// has then taken (`OXProgress::cancelRequested`).
template <typename Job>
bool sampleGrid(PointGrid& grid, const Job& xJob, const Job& yJob, const FigureFrame& frame,
    double scale, int32_t threads = 1, OXProgress* watch = nullptr);

/// The parameters a cached buffer was rasterised with, and whether it holds them.
struct RenderCacheState {
    MasterParams params;
    bool valid = false;
};

/// Whether a buffer must be rasterised again for `params`: true without a cache state or when
/// it is not valid; otherwise true when anything but the colours, the colour boost and the
/// background choices differs (the generator, the working area, scale, intensity, quality or
/// proportions).
bool needsRender(const RenderCacheState* cache, const MasterParams& params);

/// Where a sampler renders: the buffer (same size as the output), the source and output
/// images, and the render cache state when the buffer is cached (null otherwise). A preview
/// leaves a processor to the window (`renderThreadCount`).
struct SamplerTarget {
    DG_RenderingBuffer* buffer = nullptr;
    OXConstImageView input;
    OXImageView output;
    RenderCacheState* cache = nullptr;
    bool preview = false;
};

/// The stages of a sampler's run, in their order (a run from the cache has the conversion only).
enum class RenderStage { Grid, Rasterisation, Conversion };

/// Called on the rendering thread as each stage of a sampler's run begins, with the run's watch
/// (may be null). A test seam: it lets a test act at a stage's start, a cancel for one.
using RenderStageHook = void (*)(RenderStage stage, OXProgress* watch);

/// Sets the hook of every sampler's run (null: none); the previous hook is returned. Set it
/// while no render runs.
RenderStageHook setRenderStageHook(RenderStageHook hook);

/// True when the image was converted; false when rasterisation failed (no buffer, or a
/// cancel from the watch), in which case the cache state is marked not valid, or when a cancel
/// stopped the grid, which leaves the buffer and the cache state as they were. The grid and the
/// rasterisation stop within a block of work once the watch's `cancelRequested` answers true.
/// The watch's steps and range reach the conversion only when nothing was rasterised in this
/// call; after a rasterisation the conversion only asks it for a cancel, once per row. A
/// conversion stopped by a cancel still answers true: the watch has answered the cancel. A
/// framework progress watch comes in through `OXWatchProgress::progress`.
bool sampleCurveSurface(const AxisVector& xJob, const AxisVector& yJob, const MasterParams& params,
    SamplerTarget& target, OXProgress* watch);
bool sampleCurveSurfaceBent(const BentAxisJob& xJob, const BentAxisJob& yJob,
    const MasterParams& params, SamplerTarget& target, OXProgress* watch);
bool sampleCurveSurfaceMixed(const MixedAxisJob& xJob, const MixedAxisJob& yJob,
    const MasterParams& params, SamplerTarget& target, OXProgress* watch);
bool sampleCurveSurfaceMixedBent(const MixedBentAxisJob& xJob, const MixedBentAxisJob& yJob,
    const MasterParams& params, SamplerTarget& target, OXProgress* watch);

} // namespace VL
