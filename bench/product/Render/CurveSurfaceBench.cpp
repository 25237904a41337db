// The curve-surface generator's three stages on a 6000 x 4000 image with the values of the
// built-in default preset ("underwater": two curves mixed and bent, square working area with
// fuzzy edges, intensity 100, scale 1.48), timed apart: grid sampling, rasterisation
// (reported as deposits per second) and conversion (pixels per second, beside a memcpy of
// the output bytes as the floor and the pow-per-pixel tone curve as the peer of the table).

#include "BufferRenderer.h"
#include "CurveSurfaceSampler.h"
#include "DG_Grid2D.h"
#include "DG_RenderingBuffer.h"
#include "DefaultJobs_p.h"
#include "GridRasteriser.h"
#include "OXToneCurve.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace VL;
using Test::DefaultJobs;

constexpr int kW = 6000;
constexpr int kH = 4000;

void sampled(PointGrid& grid, const DefaultJobs& jobs)
{
    sampleGrid(grid, jobs.x, jobs.y, fitProportions(kW, kH, jobs.params.rendering.proportions),
        jobs.params.rendering.scale);
}

RasterParams rasterParams(const DefaultJobs& jobs, DG_RenderingBuffer& buffer, int quality)
{
    RasterParams p;
    p.buffer = &buffer;
    p.energyFactor = std::fabs(float(jobs.params.rendering.intensity) / 100.0f);
    p.scale = jobs.params.rendering.scale;
    p.quality = quality;
    p.areaShape = jobs.params.workingArea.areaShape;
    const float fuzz
        = float(jobs.params.workingArea.edgeFuzziness) * float(gridPointCount(quality)) * 0.5f;
    std::fill(std::begin(p.fuzzWidths), std::end(p.fuzzWidths), fuzz);
    return p;
}

bool anyLight(const DG_RenderingBuffer& buffer)
{
    return std::any_of(
        buffer.data(), buffer.data() + buffer.count(), [](uint32_t c) { return c != 0; });
}

void BM_SampleGrid(benchmark::State& state)
{
    const DefaultJobs jobs;
    const int n = gridPointCount(int(state.range(0)));
    PointGrid grid(n + 4, n + 4, 2048);
    for (auto _ : state) {
        sampled(grid, jobs);
        benchmark::DoNotOptimize(grid.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * (n + 4) * (n + 4));
}
BENCHMARK(BM_SampleGrid)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

/// Arguments: quality, then threads (the calling thread included).
void BM_Rasterise(benchmark::State& state)
{
    const DefaultJobs jobs;
    const int quality = int(state.range(0));
    const int n = gridPointCount(quality);
    PointGrid grid(n + 4, n + 4, 2048);
    sampled(grid, jobs);
    DG_RenderingBuffer buffer(kW, kH);
    RasterParams p = rasterParams(jobs, buffer, quality);
    p.threads = int32_t(state.range(1));
    uint64_t deposits = 0;
    p.depositCount = &deposits;
    {
        DG_Grid2D g(&grid);
        if (!rasteriseGrid(g, p) || !anyLight(buffer)) {
            state.SkipWithError("rasterisation drew nothing");
            return;
        }
    }
    uint64_t total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        buffer.clear();
        state.ResumeTiming();
        DG_Grid2D g(&grid);
        if (!rasteriseGrid(g, p))
            state.SkipWithError("rasterisation failed");
        total += deposits;
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(int64_t(total));
    state.counters["deposits"] = double(deposits);
}
BENCHMARK(BM_Rasterise)
    ->ArgsProduct({ benchmark::CreateDenseRange(0, 4, 1), { 1, 8 } })
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

/// A buffer rasterised once with the preset's values at quality 1, shared by the conversion
/// rows.
const DG_RenderingBuffer& defaultBuffer()
{
    static const std::unique_ptr<DG_RenderingBuffer> buffer = [] {
        const DefaultJobs jobs;
        auto b = std::make_unique<DG_RenderingBuffer>(kW, kH);
        const int n = gridPointCount(1);
        PointGrid grid(n + 4, n + 4, 2048);
        sampled(grid, jobs);
        DG_Grid2D g(&grid);
        rasteriseGrid(g, rasterParams(jobs, *b, 1));
        return b;
    }();
    return *buffer;
}

struct Image {
    Image(int depth, bool alpha)
        : bytes(size_t(kW) * kH * (alpha ? 4 : 3) * (depth / 8), 0x40)
    {
        view.bits = bytes.data();
        view.width = kW;
        view.height = kH;
        view.bitDepth = depth;
        view.hasAlpha = alpha;
        view.stride = ptrdiff_t(kW) * (alpha ? 4 : 3) * (depth / 8);
    }
    std::vector<uint8_t> bytes;
    OXImageView view;
};

/// Arguments: bits per channel, alpha, threads (the calling thread included).
void BM_Convert(benchmark::State& state)
{
    const int depth = int(state.range(0));
    const bool alpha = state.range(1) != 0;
    const int32_t threads = int32_t(state.range(2));
    const DG_RenderingBuffer& buffer = defaultBuffer();
    const Image source(depth, alpha);
    Image output(depth, alpha);
    const DefaultJobs jobs;
    const RenderColors colors = jobs.colors();
    renderBuffer(buffer, source.view, output.view, colors, nullptr);
    if (output.bytes == source.bytes) {
        state.SkipWithError("conversion changed nothing");
        return;
    }
    for (auto _ : state) {
        renderBuffer(buffer, source.view, output.view, colors, nullptr, threads);
        benchmark::DoNotOptimize(output.bytes.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kW * kH);
}
BENCHMARK(BM_Convert)
    ->ArgsProduct({ { 8, 16 }, { 0, 1 }, { 1, 8 } })
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

/// The floor: copying the output's bytes.
void BM_ConvertFloorMemcpy(benchmark::State& state)
{
    const int depth = int(state.range(0));
    const Image source(depth, false);
    Image output(depth, false);
    for (auto _ : state) {
        std::memcpy(output.bytes.data(), source.bytes.data(), source.bytes.size());
        benchmark::DoNotOptimize(output.bytes.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kW * kH);
}
BENCHMARK(BM_ConvertFloorMemcpy)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

/// The tone curve alone over the default buffer: table against one pow per pixel.
void BM_ToneLevel(benchmark::State& state)
{
    const bool table = state.range(0) != 0;
    const DG_RenderingBuffer& buffer = defaultBuffer();
    for (auto _ : state) {
        int64_t sum = 0;
        const uint32_t* c = buffer.data();
        for (size_t i = 0, n = buffer.count(); i < n; ++i)
            sum += table ? OXToneCurve::level(c[i]) : OXToneCurve::exactLevel(c[i]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kW * kH);
}
BENCHMARK(BM_ToneLevel)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
