// The most that a render's threads can gain on this machine, for the render's speed-up and CPU
// ratio to be read against: work with nothing serial and nothing shared (every thread counts
// into a table of its own, with the rasteriser's saturating addition), drawn in small blocks
// from one counter as the render's stages draw theirs, through the same helper threads. Each
// case runs it once on one core and once on every core of the start mask, round after round,
// for a one-core time like a render's (ms: 2 to 200). Cold (kept:0), the helpers are made for
// the run and end with it, as a host's single render makes them; kept (kept:1), as the
// window's previews: helpers kept from one run to the next, asleep in between.
//
// Counters: one_core_ms and all_core_ms, the medians of the rounds; speedup and cpu_ratio,
// the medians of the rounds' ratios (all cores against one core). A render whose one-core time
// is near ms reaches at most about these; what it falls short of them, its own sharing costs.
// BM_Render, which comes after it in this program, sets each speed-up on every core against
// them (`ceilingSpeedup`).
// BM_FirstTouchCeiling does the same for the first writes to a fresh block (bytes), in bands
// drawn from one counter as the rasterisation clears its buffer: of huge pages the size of a
// rendering buffer, and of small pages the size of a quality-2 point grid (small:1), which
// the grid's threads write from the top at once. What a cold render's fresh blocks allow,
// which no sharing of the work can better.
//
// Timings on a machine shared with other work are noisy: the rounds alternate the two runs so
// that a busy spell touches both.

#include "ParallelCeiling_p.h"

#include "BandWrites_p.h"
#include "CurveSurfaceSampler.h"
#include "HelperThreads.h"
#include "OXLargeBlocks.h"
#include "PinnedCores.h"
#include "ProcessCounters.h"
#include "PtMappingArray2D.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <vector>

namespace {

using namespace VL;
using Bench::Pinned;
using Bench::processCpuSeconds;
using Clock = std::chrono::steady_clock;

/// By kept, the measured speed-ups by one-core milliseconds.
std::map<bool, std::map<double, double>>& ceilings()
{
    static std::map<bool, std::map<double, double>> c;
    return c;
}

/// Counts per thread's table: 1 MiB, as a band of a small buffer, in the core's own cache.
constexpr uint32_t kTableCounts = 1u << 18;
/// Deposits per block drawn from the counter: about 10 microseconds.
constexpr int kBlockDeposits = 4096;

/// A table of counts for each thread number a run can give, made and touched before any timing.
std::vector<std::vector<uint32_t>>& tables()
{
    static std::vector<std::vector<uint32_t>> t(
        Bench::startProcessors().size(), std::vector<uint32_t>(kTableCounts, 0));
    return t;
}

/// One block: counts added at places a generator gives, saturating as the rasteriser's are.
void depositBlock(uint32_t* table, uint64_t& state)
{
    for (int i = 0; i < kBlockDeposits; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        uint32_t& c = table[(state >> 40) & (kTableCounts - 1)];
        const uint32_t v = c + uint32_t(state >> 60);
        c = v < c ? UINT32_MAX : v;
    }
}

/// `blocks` blocks drawn by `threads` threads from one counter.
void runBlocks(int blocks, int32_t threads)
{
    std::atomic<int> next { 0 };
    runOnThreads(threads, [&](int32_t thread) {
        uint32_t* table = tables()[size_t(thread)].data();
        uint64_t state = uint64_t(thread) + 1;
        while (next.fetch_add(1, std::memory_order_relaxed) < blocks) {
            yieldToLateHelpers();
            depositBlock(table, state);
        }
        benchmark::DoNotOptimize(state);
    });
}

struct Times {
    double wall = 0;
    double cpu = 0;
};

/// One run on the processors of the calling thread's mask, its helpers' making and end
/// included: drawn from `kept` when given, as a preview's render draws them.
Times timedRun(int blocks, OXKeptHelpers* kept)
{
    const int32_t threads = availableProcessors();
    const double cpu0 = processCpuSeconds();
    const Clock::time_point t0 = Clock::now();
    {
        std::optional<OXKeptHelpers::Use> use;
        if (kept != nullptr)
            use.emplace(*kept);
        OXHelperThreads helpers;
        helpers.prepare(threads);
        helpers.endWithNextRun();
        runBlocks(blocks, threads);
    }
    return Times { std::chrono::duration<double>(Clock::now() - t0).count(),
        processCpuSeconds() - cpu0 };
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 != 0 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

/// The medians of the rounds of a case.
struct Medians {
    double oneCoreMs = 0;
    double speedup = 0;
};

/// `rounds` times, `run`(1) on one core, then `run`(0) on every core of the start mask; the
/// medians as counters, and returned. A run that failed (no time) skips the case, and gives
/// none (0).
template <typename Run> Medians compareRounds(benchmark::State& state, int rounds, const Run& run)
{
    std::vector<double> oneWall;
    std::vector<double> allWall;
    std::vector<double> speedups;
    std::vector<double> cpuRatios;
    for (auto _ : state) {
        for (int r = 0; r < rounds; ++r) {
            Times one;
            {
                const Pinned pin(1);
                one = run(1);
            }
            Times all;
            {
                const Pinned pin(0);
                all = run(0);
            }
            if (one.wall <= 0 || all.wall <= 0) {
                state.SkipWithError("a run failed");
                return {};
            }
            oneWall.push_back(one.wall);
            allWall.push_back(all.wall);
            speedups.push_back(one.wall / all.wall);
            cpuRatios.push_back(all.cpu / one.cpu);
        }
        state.SetIterationTime(median(allWall));
    }
    const Medians m { median(oneWall) * 1e3, median(speedups) };
    state.counters["cores"] = double(Bench::startProcessors().size());
    state.counters["one_core_ms"] = m.oneCoreMs;
    state.counters["all_core_ms"] = median(allWall) * 1e3;
    state.counters["speedup"] = m.speedup;
    state.counters["cpu_ratio"] = median(cpuRatios);
    return m;
}

/// Arguments: the one-core time to aim at in milliseconds, kept (1) or cold (0).
void BM_ParallelCeiling(benchmark::State& state)
{
    const double targetMs = double(state.range(0));
    const bool keptHelpers = state.range(1) != 0;
    tables();
    // Blocks for the target, from a one-core run.
    int blocks = 0;
    {
        const Pinned one(1);
        constexpr int kProbe = 64;
        runBlocks(kProbe, 1);
        const Times probe = timedRun(kProbe, nullptr);
        blocks = std::max(1, int(targetMs * 1e-3 / probe.wall * kProbe));
    }
    std::optional<OXKeptHelpers> kept;
    if (keptHelpers) {
        kept.emplace();
        const Pinned all(0);
        timedRun(blocks, &*kept);
    }
    // More rounds for shorter runs, about a second each way in all.
    const int rounds = std::clamp(int(1000.0 / targetMs), 5, 41);
    const Medians m = compareRounds(state, rounds,
        [&](int cores) { return timedRun(blocks, cores == 0 && kept ? &*kept : nullptr); });
    if (m.oneCoreMs > 0)
        ceilings()[keptHelpers][m.oneCoreMs] = m.speedup;
}
BENCHMARK(BM_ParallelCeiling)
    ->ArgsProduct({ { 2, 6, 20, 60, 200 }, { 0, 1 } })
    ->ArgNames({ "ms", "kept" })
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

/// A fresh block of `bytes` with `pages`, written first by the threads of the calling thread's
/// mask; the block is given back untimed.
Times timedFirstTouch(size_t bytes, OXLargeBlocks::Pages pages)
{
    const double cpu0 = processCpuSeconds();
    const Clock::time_point t0 = Clock::now();
    void* block = OXLargeBlocks::map(bytes, pages);
    if (block == nullptr)
        return {};
    Bench::zeroInBands(block, bytes, availableProcessors());
    benchmark::DoNotOptimize(block);
    const Times t { std::chrono::duration<double>(Clock::now() - t0).count(),
        processCpuSeconds() - cpu0 };
    OXLargeBlocks::unmap(block, bytes);
    return t;
}

/// Arguments: the block's bytes, small pages (1) or huge (0).
void BM_FirstTouchCeiling(benchmark::State& state)
{
    const auto bytes = size_t(state.range(0));
    // Helpers made before any timing, for the whole case: a render's are made while its grid
    // is sampled.
    const Pinned all(0);
    OXHelperThreads helpers;
    helpers.prepare(availableProcessors());
    const OXLargeBlocks::Pages pages
        = state.range(1) != 0 ? OXLargeBlocks::Pages::Small : OXLargeBlocks::Pages::Huge;
    compareRounds(state, 9, [&](int) { return timedFirstTouch(bytes, pages); });
}
void firstTouchCases(benchmark::internal::Benchmark* b)
{
    b->Args({ int64_t(6000) * 4000 * 4, 0 });
    b->Args({ int64_t(1600) * 1200 * 4, 0 });
    const int64_t points = gridPointCount(2) + 4;
    b->Args({ points * points * int64_t(sizeof(PointMapping)), 1 });
}
BENCHMARK(BM_FirstTouchCeiling)
    ->Apply(firstTouchCases)
    ->ArgNames({ "bytes", "small" })
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

double VL::Bench::ceilingSpeedup(double oneCoreMs, bool kept)
{
    const auto found = ceilings().find(kept);
    if (found == ceilings().end() || found->second.empty() || !(oneCoreMs > 0))
        return 0;
    const std::map<double, double>& c = found->second;
    const auto above = c.lower_bound(oneCoreMs);
    if (above == c.begin())
        return above->second;
    if (above == c.end())
        return std::prev(above)->second;
    const auto below = std::prev(above);
    const double f = std::log(oneCoreMs / below->first) / std::log(above->first / below->first);
    return below->second + f * (above->second - below->second);
}
