// The whole render of the built-in default preset into an RGB8 image, stage by stage as the
// sampler runs it (grid, rasterisation into a cleared buffer, conversion), on one core and on
// every core of the process's affinity mask, at 640 x 480, 1600 x 1200 and 6000 x 4000 and
// qualities 0..4; 1600 x 1200 at quality 3 also on 2 and 4 cores; a thin 3 x 8000 document
// as a figure to watch. The render threads follow the affinity mask, so a case with N cores
// pins the calling thread to the first N processors of the mask the program started with.
// Each case renders cold, as a host's single render does (helpers made for the render, fresh
// buffers), and at 640 x 480 and 1600 x 1200 also kept (kept:1), as the window's previews
// render: several renders in a row on one thread that keeps its helpers, its scratch blocks,
// its rendering buffer and its images from one to the next; the kept counters are the mean of
// the renders after a first one.
//
// Counters: wall and process CPU seconds; the grid's (made and sampled), the rasterisation's
// and the conversion's wall milliseconds; deposits and deposits per second; CPU nanoseconds
// per deposit; the CPU of the case against the same case on one core (cpu_ratio, goal <= 1.3)
// and the speed-up against it (goal >= 6 on 8 cores); the time to the rasteriser's first
// progress report; the share of the run outside rasterisation and conversion (fixed_pct,
// goal < 10), and its share of the process's CPU (fixed_cpu_pct, which a shared machine
// disturbs less on one core); the process's peak memory so far; whether the counts and the
// picture equal those of the same case on one core (same_as_one_core, 1 or 0), and for a kept
// case those of the cold one (same_as_cold); the low 48 bits of their hash (digest), to compare
// the pictures of two builds; the process's minor page faults per render (minor_faults); on
// every core, where BM_ParallelCeiling ran before, the speed-up that work of the same one-core
// time reaches at most on this machine (ceiling_speedup) and the case's share of it
// (of_ceiling). After
// the renders, BM_FixedShare gives per quality, for the kept renders, the largest fixed_pct of
// the sizes on any number of cores (worst_fixed_pct) and whether it is under 10 (under_10_pct),
// and the largest fixed_cpu_pct (worst_fixed_cpu_pct: on one core the same share, but less
// disturbed when other work takes the processor from the render now and then); the same for
// the cold renders as cold_worst_fixed_pct, cold_under_10_pct and cold_worst_fixed_cpu_pct.
//
// Timings on a machine shared with other work are noisy: compare CPU times and repeat.

#include "BufferRenderer.h"
#include "CurveSurfaceSampler.h"
#include "DG_Grid2D.h"
#include "DG_RenderingBuffer.h"
#include "DefaultJobs_p.h"
#include "GridRasteriser.h"
#include "OXProgress.h"
#include "OXRowSharing.h"
#include "OXScratchBlocks.h"
#include "OXToneCurve.h"
#include "ParallelCeiling_p.h"
#include "PinnedCores.h"
#include "ProcessCounters.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace VL;
using Bench::minorFaults;
using Bench::peakMegabytes;
using Bench::Pinned;
using Bench::processCpuSeconds;
using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

/// Notes the time of the first progress report.
class FirstReport : public OXProgress {
public:
    void start(int32_t) override { }
    int32_t progressRelative(int32_t) override
    {
        if (!m_seen) {
            m_first = Clock::now();
            m_seen = true;
        }
        return 0;
    }
    bool seen() const { return m_seen; }
    Clock::time_point first() const { return m_first; }

private:
    Clock::time_point m_first;
    bool m_seen = false;
};

/// One render's times in seconds.
struct Run {
    double wall = 0;
    double cpu = 0;
    double raster = 0;
    double convert = 0;
    double firstProgress = 0;
    uint64_t deposits = 0;
    /// A hash of the counts and the output, to tell whether runs on any number of cores
    /// give the same picture.
    uint64_t hash = 0;
    /// The grid made and sampled.
    double grid = 0;
    /// The process's CPU seconds outside the rasterisation and the conversion: before the
    /// one and after the other (the helpers' end).
    double fixedCpu = 0;
    /// The process's minor page faults.
    double faults = 0;
};

/// What a thread that renders again and again keeps from one render to the next, as the
/// window's previews do: the command's helpers and scratch blocks, the render cache's buffer
/// and the window's images.
struct Kept {
    OXKeptHelpers helpers;
    OXScratchBlocks scratch;
    std::optional<DG_RenderingBuffer> buffer;
    std::vector<uint8_t> source;
    std::vector<uint8_t> target;
};

/// FNV-1a over the bytes, on from `hash`.
uint64_t hashOf(const void* data, size_t bytes, uint64_t hash = 14695981039346656037ull)
{
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < bytes; ++i)
        hash = (hash ^ p[i]) * 1099511628211ull;
    return hash;
}

/// The sampler's stages with the preset's values: grid, buffer, rasterisation (clearing the
/// buffer), conversion of a mid-grey source into the output; with `kept`, from and into what
/// it keeps.
Run render(int width, int height, int quality, Kept* kept = nullptr)
{
    const Test::DefaultJobs jobs;
    const RenderingParams& rp = jobs.params.rendering;
    std::vector<uint8_t> ownSource;
    std::vector<uint8_t> ownTarget;
    std::vector<uint8_t>& source = kept != nullptr ? kept->source : ownSource;
    std::vector<uint8_t>& target = kept != nullptr ? kept->target : ownTarget;
    source.resize(size_t(width) * size_t(height) * 3, 0x80);
    target.resize(source.size());
    OXImageView in;
    in.bits = source.data();
    in.width = width;
    in.height = height;
    in.stride = ptrdiff_t(width) * 3;
    OXImageView out = in;
    out.bits = target.data();

    Run r;
    FirstReport watch;
    const double faults0 = minorFaults();
    const double cpu0 = processCpuSeconds();
    const Clock::time_point t0 = Clock::now();
    // As the command's run for a caching context: the kept helpers and blocks in use.
    std::optional<OXKeptHelpers::Use> keptHelpers;
    std::optional<OXScratchBlocks::Use> keptScratch;
    if (kept != nullptr) {
        keptHelpers.emplace(kept->helpers);
        keptScratch.emplace(kept->scratch);
    }
    // The stages share one set of helpers, as the sampler's run gives them, made while the
    // grid is laid out; their end counts.
    std::optional<OXHelperThreads> helpers;
    helpers.emplace();
    const int32_t threads = availableProcessors();
    helpers->prepare(threads);
    const int32_t n = gridPointCount(quality);
    // Unset, as the sampler makes it: sampling sets every point.
    PointGrid grid(n + 4, n + 4, 2048, PointGrid::Points::Unset, pointGridPages(threads));
    sampleGrid(
        grid, jobs.x, jobs.y, fitProportions(width, height, rp.proportions), rp.scale, threads);
    r.grid = seconds(t0, Clock::now());
    // Unset, as the command makes it: the rasterisation clears it band by band. Kept, as the
    // render cache keeps it.
    std::optional<DG_RenderingBuffer> ownBuffer;
    std::optional<DG_RenderingBuffer>& bufferSlot = kept != nullptr ? kept->buffer : ownBuffer;
    if (!bufferSlot || bufferSlot->width() != width || bufferSlot->height() != height)
        bufferSlot.emplace(width, height, DG_RenderingBuffer::Counts::Unset);
    DG_RenderingBuffer& buffer = *bufferSlot;
    RasterParams p;
    p.buffer = &buffer;
    p.clear = true;
    p.energyFactor = std::fabs(float(rp.intensity) / 100.0f);
    p.scale = rp.scale;
    p.watch = &watch;
    p.quality = quality;
    p.threads = threads;
    p.areaShape = jobs.params.workingArea.areaShape;
    std::fill(std::begin(p.fuzzWidths), std::end(p.fuzzWidths),
        float(jobs.params.workingArea.edgeFuzziness) * float(n) * 0.5f);
    p.depositCount = &r.deposits;
    const Clock::time_point t1 = Clock::now();
    r.fixedCpu = processCpuSeconds() - cpu0;
    {
        DG_Grid2D g(&grid);
        rasteriseGrid(g, p);
    }
    const Clock::time_point t2 = Clock::now();
    const RenderColors colors = jobs.colors();
    // As the sampler: the tone table (once per process), then the conversion as the helpers'
    // last stage.
    OXToneCurve::build(threads);
    helpers->endWithNextRun();
    renderBuffer(buffer, in, out, colors, nullptr, threads);
    const Clock::time_point t3 = Clock::now();
    const double cpu3 = processCpuSeconds();
    helpers.reset();
    keptScratch.reset();
    keptHelpers.reset();
    benchmark::DoNotOptimize(target.data());
    r.wall = seconds(t0, Clock::now());
    const double cpuEnd = processCpuSeconds();
    r.faults = minorFaults() - faults0;
    r.cpu = cpuEnd - cpu0;
    r.fixedCpu += cpuEnd - cpu3;
    r.raster = seconds(t1, t2);
    r.convert = seconds(t2, t3);
    r.firstProgress = watch.seen() ? seconds(t0, watch.first()) : r.wall;
    r.hash = hashOf(
        target.data(), target.size(), hashOf(buffer.data(), buffer.count() * sizeof(uint32_t)));
    return r;
}

/// Adds a run's times to `total`; its counts and hash replace those of `total`.
void addRun(Run& total, const Run& r)
{
    total.wall += r.wall;
    total.cpu += r.cpu;
    total.raster += r.raster;
    total.convert += r.convert;
    total.firstProgress += r.firstProgress;
    total.deposits = r.deposits;
    total.hash = r.hash;
    total.grid += r.grid;
    total.fixedCpu += r.fixedCpu;
    total.faults += r.faults;
}

/// The mean of `n` runs added up in `total`.
Run meanRun(const Run& total, double n)
{
    return Run { total.wall / n, total.cpu / n, total.raster / n, total.convert / n,
        total.firstProgress / n, total.deposits, total.hash, total.grid / n, total.fixedCpu / n,
        total.faults / n };
}

/// Renders of a kept case after the first, which makes what is kept.
constexpr int kKeptRenders = 4;

/// One-core runs by size, quality and kept, for the ratios of the runs on more cores.
std::map<std::tuple<int, int, int, int>, Run>& oneCoreRuns()
{
    static std::map<std::tuple<int, int, int, int>, Run> runs;
    return runs;
}

/// By kept and quality, the largest share of a run outside rasterisation and conversion so
/// far: of its wall time, and of its CPU time.
struct FixedShares {
    double wall = 0;
    double cpu = 0;
};
std::map<std::pair<int, int>, FixedShares>& worstFixedShares()
{
    static std::map<std::pair<int, int>, FixedShares> shares;
    return shares;
}

/// Arguments: width, height, quality, cores (0: every core of the start mask), kept (1: the
/// mean of renders in a row that keep their helpers and blocks, after a first one).
void BM_Render(benchmark::State& state)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    const int quality = int(state.range(2));
    const int cores = int(state.range(3));
    const int kept = int(state.range(4));
    const Pinned pinned(cores);
    Run total;
    for (auto _ : state) {
        Run renders;
        if (kept != 0) {
            Kept keep;
            render(width, height, quality, &keep);
            for (int i = 0; i < kKeptRenders; ++i)
                addRun(renders, render(width, height, quality, &keep));
            renders = meanRun(renders, kKeptRenders);
        } else {
            renders = render(width, height, quality);
        }
        state.SetIterationTime(renders.wall);
        addRun(total, renders);
    }
    const Run mean = meanRun(total, double(state.iterations()));
    const auto key = std::make_tuple(width, height, quality, kept);
    if (cores == 1)
        oneCoreRuns()[key] = mean;
    state.counters["cores"] = double(availableProcessors());
    state.counters["wall_s"] = mean.wall;
    state.counters["cpu_s"] = mean.cpu;
    state.counters["deposits"] = double(mean.deposits);
    state.counters["Mdep_per_s"] = double(mean.deposits) / mean.wall * 1e-6;
    state.counters["cpu_ns_per_dep"]
        = mean.cpu / double(std::max<uint64_t>(mean.deposits, 1)) * 1e9;
    state.counters["first_progress_ms"] = mean.firstProgress * 1e3;
    state.counters["raster_ms"] = mean.raster * 1e3;
    state.counters["convert_ms"] = mean.convert * 1e3;
    state.counters["grid_ms"] = mean.grid * 1e3;
    state.counters["minor_faults"] = mean.faults;
    const double fixedPct = 100.0 * (mean.wall - mean.raster - mean.convert) / mean.wall;
    state.counters["fixed_pct"] = fixedPct;
    const double fixedCpuPct = 100.0 * mean.fixedCpu / mean.cpu;
    state.counters["fixed_cpu_pct"] = fixedCpuPct;
    // The thin document is a figure to watch, not a goal.
    if (width != 3) {
        FixedShares& worst = worstFixedShares()[{ kept, quality }];
        worst.wall = std::max(worst.wall, fixedPct);
        worst.cpu = std::max(worst.cpu, fixedCpuPct);
    }
    const auto one = oneCoreRuns().find(key);
    if (cores != 1 && one != oneCoreRuns().end()) {
        state.counters["speedup"] = one->second.wall / mean.wall;
        state.counters["cpu_ratio"] = mean.cpu / one->second.cpu;
        state.counters["same_as_one_core"] = mean.hash == one->second.hash ? 1 : 0;
        // Against the most that work of the same one-core time gains on this machine.
        const double ceiling
            = cores == 0 ? Bench::ceilingSpeedup(one->second.wall * 1e3, kept != 0) : 0;
        if (ceiling > 0) {
            state.counters["ceiling_speedup"] = ceiling;
            state.counters["of_ceiling"] = one->second.wall / mean.wall / ceiling;
        }
    }
    const auto cold = oneCoreRuns().find(std::make_tuple(width, height, quality, 0));
    if (kept != 0 && cold != oneCoreRuns().end())
        state.counters["same_as_cold"] = mean.hash == cold->second.hash ? 1 : 0;
    state.counters["peak_MB"] = peakMegabytes();
    // The hash's low 48 bits, exact in a counter: equal across builds for the same picture.
    state.counters["digest"] = double(mean.hash & 0xffffffffffffull);
}

void renderCases(benchmark::internal::Benchmark* b)
{
    for (const auto& [w, h] : { std::pair { 640, 480 }, { 1600, 1200 }, { 6000, 4000 } })
        for (int q = 0; q <= 4; ++q) {
            // Previews are no bigger than a screen: the big document renders cold only.
            for (const int kept : { 0, 1 }) {
                if (kept != 0 && w > 2000)
                    continue;
                b->Args({ w, h, q, 1, kept });
                if (w == 1600 && q == 3) {
                    b->Args({ w, h, q, 2, kept });
                    b->Args({ w, h, q, 4, kept });
                }
                b->Args({ w, h, q, 0, kept });
            }
        }
    // A figure to watch, not a goal: thin documents split long cells many times.
    b->Args({ 3, 8000, 3, 1, 0 });
    b->Args({ 3, 8000, 3, 0, 0 });
}
BENCHMARK(BM_Render)
    ->Apply(renderCases)
    ->ArgNames({ "w", "h", "q", "cores", "kept" })
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

/// After the renders: per quality, the largest fixed share of the renders that ran (any size,
/// any number of cores), kept and cold, and whether it meets the goal of staying under 10 per
/// cent.
void BM_FixedShare(benchmark::State& state)
{
    const int quality = int(state.range(0));
    for (auto _ : state) { }
    bool any = false;
    for (const auto& [kept, prefix] : { std::pair { 1, "" }, { 0, "cold_" } }) {
        const auto worst = worstFixedShares().find({ kept, quality });
        if (worst == worstFixedShares().end())
            continue;
        any = true;
        const std::string p = prefix;
        state.counters[p + "worst_fixed_pct"] = worst->second.wall;
        state.counters[p + "under_10_pct"] = worst->second.wall < 10.0 ? 1 : 0;
        state.counters[p + "worst_fixed_cpu_pct"] = worst->second.cpu;
    }
    if (!any)
        state.SkipWithError("no render of this quality ran: filter BM_Render in too");
}
BENCHMARK(BM_FixedShare)->DenseRange(0, 4)->ArgName("q")->Iterations(1);

} // namespace
