// How long a render takes to return once a cancel is asked for in each of its stages: the
// grid, the rasterisation and the conversion. The default preset renders 6000 x 4000 at
// quality 3 into an 8-bit or 16-bit RGB image through the sampler, with a framework progress
// watch as the command gives it; another thread cancels the watch at a moment spread over the
// stage (from a tenth to nine tenths of its length in an uncancelled run, or of its first 3 s),
// and the time from
// that cancel to the sampler's return (its helpers ended) is the latency. Goal: at most
// 100 ms, also under load.
//
// The load: `load` busy threads at normal priority on every processor of the mask, started by
// the benchmark, so that the render's threads must share the cores (load 12 on 8 cores gives
// a load average of about 20 with the render's own threads).
//
// Each case runs twice: with helpers made for each render (as a host's run renders) and with
// helpers kept from one render to the next (as a window's previews render, `kept`:1).
//
// Counters: the median and the largest latency over the repetitions (median_ms, max_ms), how
// many of them stayed over 100 ms (over_100ms), the repetitions whose render ended before the
// cancel (missed), and the stage's length in the uncancelled run (stage_ms). The repetitions
// come from VL_BENCH_ABORT_REPS (default 9).

#include "BusyThreads.h"
#include "CurveSurfaceSampler.h"
#include "DG_RenderingBuffer.h"
#include "DefaultJobs_p.h"
#include "HelperThreads.h"
#include "OXWatchProgress.h"
#include "ProgressWatch.h"
#include "SysCompAutoPtr.h"
#include "VLCreate.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

using namespace VL;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kQuality = 3;
/// The part of a stage the cancels are spread over: a long rasterisation is cancelled in its
/// first seconds, which hold the planning of the bands and the first pieces.
constexpr double kSpanMs = 3000.0;

double msBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

int repetitions()
{
    const char* text = std::getenv("VL_BENCH_ABORT_REPS");
    const int n = text != nullptr ? std::atoi(text) : 0;
    return n > 0 ? n : 9;
}

/// When each stage of the running render began; the hook is the sampler's stage hook.
struct StageTimes {
    static void hook(RenderStage stage, OXProgress*)
    {
        {
            const std::lock_guard<std::mutex> lock(s_mutex);
            s_began[size_t(stage)] = Clock::now();
            s_seen[size_t(stage)] = true;
        }
        s_changed.notify_all();
    }
    static void reset()
    {
        const std::lock_guard<std::mutex> lock(s_mutex);
        for (bool& seen : s_seen)
            seen = false;
        s_over = false;
    }
    static inline std::mutex s_mutex;
    static inline std::condition_variable s_changed;
    static inline Clock::time_point s_began[3];
    static inline bool s_seen[3] = {};
    /// The render has returned.
    static inline bool s_over = false;
};

/// One render of the default preset; with `cancelAt`, a canceller thread cancels the watch
/// that long after `stage` began. The latency in ms, or nothing when the render returned
/// first. `stageMs` receives the length of the stage (to the next one or the return).
struct RenderOutcome {
    std::optional<double> latency;
    double stageMs = 0;
};

RenderOutcome renderOnce(
    const Test::DefaultJobs& jobs, int depth, RenderStage stage, std::optional<double> cancelAtMs)
{
    const int bytes = depth / 8;
    static std::vector<uint8_t> source, target;
    source.assign(size_t(kWidth) * kHeight * 3 * size_t(bytes), 0x60);
    target.assign(source.size(), 0);
    OXImageView in;
    in.bits = source.data();
    in.width = kWidth;
    in.height = kHeight;
    in.stride = ptrdiff_t(kWidth) * 3 * bytes;
    in.bitDepth = depth;
    OXImageView out = in;
    out.bits = target.data();
    DG_RenderingBuffer buffer(kWidth, kHeight, DG_RenderingBuffer::Counts::Unset);
    SamplerTarget t;
    t.buffer = &buffer;
    t.input = in;
    t.output = out;
    MasterParams params = jobs.params;
    params.rendering.quality = kQuality;

    SysCompAutoPtr<ProgressWatch> watch(VL_CreateProgressWatch(0, nullptr));
    OXWatchProgress progress(watch);
    StageTimes::reset();
    Clock::time_point cancelledAt;
    bool cancelled = false;
    std::thread canceller;
    if (cancelAtMs) {
        canceller = std::thread([&] {
            std::unique_lock<std::mutex> lock(StageTimes::s_mutex);
            StageTimes::s_changed.wait(
                lock, [&] { return StageTimes::s_over || StageTimes::s_seen[size_t(stage)]; });
            if (StageTimes::s_over)
                return;
            const Clock::time_point when = StageTimes::s_began[size_t(stage)]
                + std::chrono::microseconds(int64_t(*cancelAtMs * 1000.0));
            StageTimes::s_changed.wait_until(lock, when, [] { return StageTimes::s_over; });
            if (StageTimes::s_over)
                return;
            cancelledAt = Clock::now();
            cancelled = true;
            watch->cancel();
        });
    }
    sampleCurveSurfaceMixedBent(jobs.x, jobs.y, params, t, progress.progress());
    const Clock::time_point returned = Clock::now();
    {
        const std::lock_guard<std::mutex> lock(StageTimes::s_mutex);
        StageTimes::s_over = true;
    }
    StageTimes::s_changed.notify_all();
    if (canceller.joinable())
        canceller.join();
    benchmark::DoNotOptimize(target.data());

    RenderOutcome r;
    const size_t s = size_t(stage);
    if (StageTimes::s_seen[s])
        r.stageMs = msBetween(StageTimes::s_began[s],
            s + 1 < 3 && StageTimes::s_seen[s + 1] ? StageTimes::s_began[s + 1] : returned);
    if (cancelled)
        r.latency = msBetween(cancelledAt, returned);
    return r;
}

/// Arguments: stage (0 grid, 1 rasterisation, 2 conversion), bits per channel, busy threads,
/// kept helpers (0 or 1).
void BM_AbortInStage(benchmark::State& state)
{
    const auto stage = RenderStage(state.range(0));
    const int depth = int(state.range(1));
    OXKeptHelpers kept;
    std::optional<OXKeptHelpers::Use> keptUse;
    if (state.range(3) != 0)
        keptUse.emplace(kept);
    const Test::DefaultJobs jobs;
    const RenderStageHook previous = setRenderStageHook(&StageTimes::hook);
    const Bench::BusyThreads load(int(state.range(2)));
    const int reps = repetitions();
    std::vector<double> latencies;
    double stageMs = 0;
    int missed = 0;
    for (auto _ : state) {
        // The stage's length under the same load, then cancels spread over it.
        stageMs = renderOnce(jobs, depth, stage, std::nullopt).stageMs;
        const double span = std::min(stageMs, kSpanMs);
        for (int i = 0; i < reps; ++i) {
            const double at = span * (0.1 + 0.8 * double(i) / double(std::max(reps - 1, 1)));
            const RenderOutcome r = renderOnce(jobs, depth, stage, at);
            if (r.latency)
                latencies.push_back(*r.latency);
            else
                ++missed;
        }
    }
    setRenderStageHook(previous);
    if (latencies.empty()) {
        state.SkipWithError("every render ended before its cancel");
        return;
    }
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_ms"] = latencies[latencies.size() / 2];
    state.counters["max_ms"] = latencies.back();
    state.counters["over_100ms"]
        = double(latencies.end() - std::upper_bound(latencies.begin(), latencies.end(), 100.0));
    state.counters["missed"] = missed;
    state.counters["stage_ms"] = stageMs;
}

void abortCases(benchmark::internal::Benchmark* b)
{
    for (int kept : { 0, 1 })
        for (int load : { 0, 12 })
            for (int depth : { 8, 16 })
                for (int stage = 0; stage < 3; ++stage)
                    b->Args({ stage, depth, load, kept });
}
BENCHMARK(BM_AbortInStage)
    ->Apply(abortCases)
    ->ArgNames({ "stage", "bits", "load", "kept" })
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
