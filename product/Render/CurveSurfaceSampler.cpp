#include "CurveSurfaceSampler.h"

#include "BufferRenderer.h"
#include "DG_Grid2D.h"
#include "DG_RenderingBuffer.h"
#include "GridRasteriser.h"
#include "OXCancelPoll.h"
#include "OXParams.h"
#include "OXRowSharing.h"
#include "OXToneCurve.h"
#include "ParamLimits_p.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace VL {

namespace {

    /// Maps the axis values fx and fy, with bounds lo..hi on their axes, onto
    /// o + E/2 + (f - (hi + lo)/2) * E * S / (hi - lo), in double, so that lo and hi land on the
    /// frame's extreme pixel centres scaled by S about the centre. Both axes at once, x and y
    /// in the lanes of a vector; each lane works in the order of the formula.
    class FrameMapping {
    public:
        FrameMapping(
            const FigureFrame& frame, double scale, float loX, float hiX, float loY, float hiY)
            : m_base { double(frame.offsetX) + double(frame.extentX) / 2.0,
                double(frame.offsetY) + double(frame.extentY) / 2.0 }
            , m_mid { (double(hiX) + double(loX)) / 2.0, (double(hiY) + double(loY)) / 2.0 }
            , m_extent { double(frame.extentX), double(frame.extentY) }
            , m_scale { scale, scale }
            , m_span { double(hiX) - double(loX), double(hiY) - double(loY) }
        {
        }
        TPoint2D<float> operator()(float fx, float fy) const
        {
            const Pair f { double(fx), double(fy) };
            const Pair t = m_base + (f - m_mid) * m_extent * m_scale / m_span;
            return TPoint2D<float>(float(t[0]), float(t[1]));
        }

    private:
        using Pair = double __attribute__((vector_size(16)));
        Pair m_base;
        Pair m_mid;
        Pair m_extent;
        Pair m_scale;
        Pair m_span;
    };

    /// -2d, -d, 0, ..., each value the previous one plus d in single precision.
    std::vector<float> gridParameters(int32_t count, float d)
    {
        std::vector<float> p(size_t(count > 0 ? count : 0));
        float v = -2.0f * d;
        for (float& x : p) {
            x = v;
            v += d;
        }
        return p;
    }

    constexpr int32_t kInterpolationSteps = 2048;

    /// The watch as the conversion after a rasterisation sees it: no range and no steps, so
    /// the progress stays where the rasterisation ended it, but a row's report answers a
    /// cancel that the watch's lock-free `cancelRequested` shows, after taking it.
    class CancelOnly : public OXProgress {
    public:
        explicit CancelOnly(OXProgress* watch)
            : m_watch(watch)
        {
        }
        /// This callback, or null without a watch.
        OXProgress* progress() { return m_watch != nullptr ? this : nullptr; }

        void start(int32_t) override { }
        int32_t progressRelative(int32_t) override
        {
            return m_watch->cancelRequested() ? m_watch->progressRelative(0) : 0;
        }
        bool cancelRequested() const override { return m_watch->cancelRequested(); }

    private:
        OXProgress* m_watch;
    };

    std::atomic<RenderStageHook> s_stageHook { nullptr };

    void stageBegins(RenderStage stage, OXProgress* watch)
    {
        if (const RenderStageHook hook = s_stageHook.load(std::memory_order_acquire))
            hook(stage, watch);
    }

    template <typename Job>
    bool runSampler(const Job& xJob, const Job& yJob, const MasterParams& params,
        SamplerTarget& target, OXProgress* watch)
    {
        if (target.buffer == nullptr || !target.buffer->isValid()) {
            if (target.cache != nullptr)
                target.cache->valid = false;
            return false;
        }
        const RenderingParams& rp = params.rendering;
        const int32_t threads = renderThreadCount(target.preview);
        // The stages share one set of helpers, ended before the run returns unless the thread
        // keeps them for its next render.
        OXHelperThreads helpers;
        bool rasterised = false;
        // The grid only serves the rasterisation: a buffer from the cache needs none.
        if (target.cache == nullptr || needsRender(target.cache, params)) {
            // The helpers are made while the grid is laid out.
            helpers.prepare(threads);
            const int32_t n = gridPointCount(rp.quality);
            PointGrid grid(n + 4, n + 4, kInterpolationSteps, PointGrid::Points::Unset,
                pointGridPages(threads));
            const FigureFrame frame
                = fitProportions(target.output.width, target.output.height, rp.proportions);
            stageBegins(RenderStage::Grid, watch);
            if (!sampleGrid(grid, xJob, yJob, frame, rp.scale, threads, watch))
                return false;
            if (target.cache != nullptr) {
                target.cache->valid = true;
                target.cache->params = params;
            }
            RasterParams raster;
            raster.buffer = target.buffer;
            raster.clear = true;
            raster.energyFactor = std::fabs(float(rp.intensity) / 100.0f);
            raster.scale = rp.scale;
            raster.watch = watch;
            raster.quality = rp.quality;
            raster.threads = threads;
            raster.areaShape = params.workingArea.areaShape;
            const float fuzz = float(params.workingArea.edgeFuzziness) * float(n) * 0.5f;
            for (float& f : raster.fuzzWidths)
                f = fuzz;
            DG_Grid2D grid2D(&grid);
            stageBegins(RenderStage::Rasterisation, watch);
            if (!rasteriseGrid(grid2D, raster)) {
                if (target.cache != nullptr)
                    target.cache->valid = false;
                return false;
            }
            rasterised = true;
        }

        RenderColors colors;
        colors.colorBoost = float(rp.colorBoost);
        colors.background = rp.backgroundColor;
        colors.curve = rp.curveColor;
        colors.useSource = !rp.colorizeBackground;
        colors.transparent = rp.transparentBackground;
        stageBegins(RenderStage::Conversion, watch);
        // After a rasterisation the conversion reports no steps but still stops for a cancel,
        // and may share its rows out; a conversion of a cached buffer keeps to row order, so
        // that a cancel leaves every row below the current one as it was.
        if (rasterised) {
            // A process's first conversion needs the tone table, worked out by the helpers
            // before their last run.
            OXToneCurve::build(threads);
            // The last stage to share out: its helpers end as they leave it.
            helpers.endWithNextRun();
            CancelOnly cancel(watch);
            renderBuffer(
                *target.buffer, target.input, target.output, colors, cancel.progress(), threads);
        } else {
            renderBuffer(*target.buffer, target.input, target.output, colors, watch);
        }
        return true;
    }

} // namespace

RenderStageHook setRenderStageHook(RenderStageHook hook)
{
    return s_stageHook.exchange(hook, std::memory_order_acq_rel);
}

FigureFrame fitProportions(int32_t width, int32_t height, int32_t proportions)
{
    FigureFrame f;
    f.extentX = width - 1;
    f.extentY = height - 1;
    if (proportions == 0)
        return f;
    double r = 1.0;
    switch (proportions) {
    case 2:
        r = 0.75;
        break;
    case 3:
        r = 4.0 / 3.0;
        break;
    case 4:
        r = (std::sqrt(5.0) - 1.0) / 2.0;
        break;
    case 5:
        r = (std::sqrt(5.0) + 1.0) / 2.0;
        break;
    default:
        break;
    }
    const double q = double(f.extentX) / double(f.extentY);
    if (r < q)
        f.extentX = int32_t(std::lround(double(f.extentY) * r));
    else
        f.extentY = int32_t(std::lround(double(f.extentX) / r));
    f.offsetX = (width - f.extentX - 1) / 2;
    f.offsetY = (height - f.extentY - 1) / 2;
    return f;
}

int32_t renderThreadCount(bool preview)
{
    const int32_t processors = availableProcessors();
    return std::clamp(preview ? processors - 1 : processors, 1, 256);
}

OXLargeBlocks::Pages pointGridPages(int32_t threads)
{
    return threads > 1 ? OXLargeBlocks::Pages::Small : OXLargeBlocks::Pages::Huge;
}

int32_t gridPointCount(int32_t quality) { return 192 * (oxClamp(OXParam::Quality, quality) + 1); }

template <typename Job>
bool sampleGrid(PointGrid& grid, const Job& xJob, const Job& yJob, const FigureFrame& frame,
    double scale, int32_t threads, OXProgress* watch)
{
    const int32_t n = grid.width() - 4;
    const float d = 1.0f / float(n - 1);
    const std::vector<float> s = gridParameters(grid.width(), d);
    const std::vector<float> t = gridParameters(grid.height(), d);
    const FrameMapping map(frame, scale, xJob.lo(), xJob.hi(), yJob.lo(), yJob.hi());
    // Every point on its own: the rows are drawn by the threads one at a time. A row's axis
    // values come first, a whole row of each job at once, then their places in the frame, so
    // that the arithmetic, the sines and the mappings each run back to back.
    std::atomic<int32_t> nextRow { 0 };
    OXCancelPoll poll(watch);
    runOnThreads(std::min(threads, grid.height()), [&](int32_t) {
        constexpr int32_t kChunk = 256;
        float fx[kChunk];
        float fy[kChunk];
        float scratch[kChunk];
        for (int32_t i; !poll.stopRequested()
             && (i = nextRow.fetch_add(1, std::memory_order_relaxed)) < grid.height();) {
            yieldToLateHelpers();
            PointMapping* row = grid.rowPtr(i);
            for (int32_t j0 = 0; j0 < grid.width(); j0 += kChunk) {
                const int32_t count = std::min(kChunk, grid.width() - j0);
                xJob.values(s.data() + j0, t[size_t(i)], fx, scratch, count);
                yJob.values(s.data() + j0, t[size_t(i)], fy, scratch, count);
                for (int32_t j = 0; j < count; ++j)
                    row[j0 + j] = PointMapping { map(fx[j], fy[j]),
                        TPoint2D<float>(float(j0 + j), float(i)) };
            }
        }
    });
    return !poll.finish();
}

template bool sampleGrid(PointGrid&, const AxisVector&, const AxisVector&, const FigureFrame&,
    double, int32_t, OXProgress*);
template bool sampleGrid(PointGrid&, const BentAxisJob&, const BentAxisJob&, const FigureFrame&,
    double, int32_t, OXProgress*);
template bool sampleGrid(PointGrid&, const MixedAxisJob&, const MixedAxisJob&, const FigureFrame&,
    double, int32_t, OXProgress*);
template bool sampleGrid(PointGrid&, const MixedBentAxisJob&, const MixedBentAxisJob&,
    const FigureFrame&, double, int32_t, OXProgress*);

bool needsRender(const RenderCacheState* cache, const MasterParams& params)
{
    if (cache == nullptr || !cache->valid)
        return true;
    const MasterParams& c = cache->params;
    const RenderingParams& a = c.rendering;
    const RenderingParams& b = params.rendering;
    const bool same = c.generator == params.generator && c.workingArea == params.workingArea
        && ParamLimits::within(a.scale, b.scale, oxParam(OXParam::Scale).tolerance)
        && ParamLimits::within(a.intensity, b.intensity, oxParam(OXParam::Intensity).tolerance)
        && a.quality == b.quality && a.proportions == b.proportions;
    return !same;
}

bool sampleCurveSurface(const AxisVector& xJob, const AxisVector& yJob, const MasterParams& params,
    SamplerTarget& target, OXProgress* watch)
{
    return runSampler(xJob, yJob, params, target, watch);
}

bool sampleCurveSurfaceBent(const BentAxisJob& xJob, const BentAxisJob& yJob,
    const MasterParams& params, SamplerTarget& target, OXProgress* watch)
{
    return runSampler(xJob, yJob, params, target, watch);
}

bool sampleCurveSurfaceMixed(const MixedAxisJob& xJob, const MixedAxisJob& yJob,
    const MasterParams& params, SamplerTarget& target, OXProgress* watch)
{
    return runSampler(xJob, yJob, params, target, watch);
}

bool sampleCurveSurfaceMixedBent(const MixedBentAxisJob& xJob, const MixedBentAxisJob& yJob,
    const MasterParams& params, SamplerTarget& target, OXProgress* watch)
{
    return runSampler(xJob, yJob, params, target, watch);
}

} // namespace VL
