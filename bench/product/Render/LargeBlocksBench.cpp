// What a render's big blocks cost to get and to give back: a block the size of a rendering
// buffer (6000 x 4000, 1600 x 1200 counts) or of a quality-4 point grid, first written by every
// core of the mask in bands (as the rasterisation clears its buffer band by band) and then given
// back (as a cancelled render returns its buffer before the host may go on), from the heap
// (calloc, as the product took them before) and mapped with huge pages (`OXLargeBlocks`), side
// by side in one run.
//
// Counters: the wall milliseconds of the first writes (touch_ms) and of the give-back (free_ms),
// the minor page faults per block, and for the mapped block its times against the heap's in the
// same run (touch_ratio, free_ratio: below 1 is faster). VL_BENCH_LOAD=N runs N busy threads
// meanwhile.

#include "BandWrites_p.h"
#include "BusyThreads.h"
#include "HelperThreads.h"
#include "OXLargeBlocks.h"
#include "ProcessCounters.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <map>

namespace {

using namespace VL;
using Bench::minorFaults;
using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

struct Times {
    double touch = 0;
    double free = 0;
};

/// The heap's times by size, for the ratios of the mapped blocks.
std::map<size_t, Times>& heapTimes()
{
    static std::map<size_t, Times> times;
    return times;
}

/// Arguments: bytes, mapped (0 heap, 1 huge pages).
void BM_LargeBlock(benchmark::State& state)
{
    const auto bytes = size_t(state.range(0));
    const bool mapped = state.range(1) != 0;
    const Bench::BusyThreads load(Bench::BusyThreads::fromEnvironment());
    // Helpers kept for the whole case: their making is not what is measured.
    const OXHelperThreads helpers;
    const int32_t threads = availableProcessors();
    Times total;
    double faults = 0;
    for (auto _ : state) {
        const double faults0 = minorFaults();
        const Clock::time_point t0 = Clock::now();
        void* block = mapped ? OXLargeBlocks::map(bytes) : std::calloc(bytes, 1);
        if (block == nullptr) {
            state.SkipWithError("no block");
            return;
        }
        Bench::zeroInBands(block, bytes, threads);
        benchmark::DoNotOptimize(block);
        const Clock::time_point t1 = Clock::now();
        faults += minorFaults() - faults0;
        if (mapped)
            OXLargeBlocks::unmap(block, bytes);
        else
            std::free(block);
        const Clock::time_point t2 = Clock::now();
        total.touch += msBetween(t0, t1);
        total.free += msBetween(t1, t2);
        state.SetIterationTime(msBetween(t0, t2) * 1e-3);
    }
    const double n = double(state.iterations());
    const Times mean { total.touch / n, total.free / n };
    state.counters["touch_ms"] = mean.touch;
    state.counters["free_ms"] = mean.free;
    state.counters["minor_faults"] = faults / n;
    state.counters["load"] = Bench::BusyThreads::fromEnvironment();
    if (!mapped) {
        heapTimes()[bytes] = mean;
    } else if (const auto heap = heapTimes().find(bytes); heap != heapTimes().end()) {
        state.counters["touch_ratio"] = mean.touch / heap->second.touch;
        state.counters["free_ratio"] = mean.free / heap->second.free;
    }
}

void blockCases(benchmark::internal::Benchmark* b)
{
    for (const size_t bytes :
        { size_t(6000) * 4000 * 4, size_t(1600) * 1200 * 4, size_t(964) * 964 * 16 })
        for (const int mapped : { 0, 1 })
            b->Args({ int64_t(bytes), mapped });
}
BENCHMARK(BM_LargeBlock)
    ->Apply(blockCases)
    ->ArgNames({ "bytes", "mapped" })
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

} // namespace
