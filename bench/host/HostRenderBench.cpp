// The plug-in renders a 6000 x 4000 document through the stand-in host without its window, in
// the modes a host hands over most: the time of the tile read, the render (quality 3) and the
// tile write, the time from Start to the first progress report and from the last (100 %) to the
// end of Start, the share of Start outside the rasterisation and the conversion (fixed_pct, goal
// < 10: up to the first report, that is the read with its colour-mode work, the grid and the
// bands' planning, and the write with its colour-mode work), the
// advanceState calls, the process's peak memory and the growth of its resident memory during
// Start (the plug-in's own memory and the host's tiles: run_peak_MB), and the abort latency. The
// floor is a memcpy of the document's bytes. The abort latency is also swept over the run of
// square, wide, tall and big documents and a big Lab16 one (goal: at most 100 ms at every
// moment), and measured with the abort answered in the middle of the tile read and of the
// write-back. Thin documents (a row or a column of 32767 pixels, a row of 10000) render beside
// square ones of about as many pixels.
//
// The phases are told apart by the host's clock: the read ends with the last input tile
// served, the write starts with the first output tile served and ends when Start returns.

#include "BusyThreads.h"
#include "OXHost.h"
#include "ProcessCounters.h"
#include "TestPaths.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using VL::Bench::peakMegabytes;
using VL::Bench::resetResidentPeak;
using VL::Bench::statusMegabytes;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

double msBetween(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

/// A host with the plug-in loaded and a document of the mode with a soft gradient, so the
/// conversions see varied samples. Null (and the benchmark skipped) when the plug-in is
/// missing.
std::unique_ptr<OXHost> makeHost(
    benchmark::State& state, OXHostMode mode, int depth, int width = kWidth, int height = kHeight)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    auto host = std::make_unique<OXHost>();
    std::string error;
    if (!host->loadPlugin(OX_PLUGIN_PATH, error)) {
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    OXHostDocument doc(mode, depth, width, height, false);
    std::vector<uint16_t> samples(4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            oxhostRgbToSamples(
                mode, double(x) / width, double(y) / height, 0.5, doc.fullScale(), samples.data());
            for (int p = 0; p < doc.colorPlanes(); ++p)
                doc.setSample(x, y, p, samples[size_t(p)]);
        }
    host->setDocument(std::move(doc));
    return host;
}

/// One timed run of the plug-in through the host, entered and left with the timing paused:
/// raises `runPeak` to the run's resident growth where the peak can be reset. False, with the
/// benchmark skipped, when the plug-in answers an error.
bool timedRun(benchmark::State& state, OXHost& host, double& runPeak)
{
    const double residentBefore = statusMegabytes("VmRSS:");
    const bool peakReset = resetResidentPeak();
    state.ResumeTiming();
    const int16_t result = host.runReplay(OXHostDescriptor {}, OX_PLAY_NO_DIALOG);
    state.PauseTiming();
    if (peakReset)
        runPeak = std::max(runPeak, statusMegabytes("VmHWM:") - residentBefore);
    if (result != 0) {
        state.SkipWithError(("the plug-in answered " + std::to_string(result)).c_str());
        return false;
    }
    return true;
}

void BM_HostRender(benchmark::State& state, OXHostMode mode, int depth)
{
    std::unique_ptr<OXHost> host = makeHost(state, mode, depth);
    if (!host)
        return;
    const OXHostDocument original = host->document();
    double read = 0, render = 0, write = 0, firstProgress = 0, after100 = 0, runPeak = 0;
    int advances = 0;
    std::chrono::steady_clock::time_point first, last;
    host->options().onProgress = [&](int32_t done, int32_t total) {
        const auto now = std::chrono::steady_clock::now();
        if (first == std::chrono::steady_clock::time_point {})
            first = now;
        if (total > 0 && done >= total)
            last = now;
    };
    for (auto _ : state) {
        state.PauseTiming();
        host->setDocument(original);
        const size_t servedBefore = host->served().size();
        first = last = {};
        if (!timedRun(state, *host, runPeak))
            return;
        auto lastIn = host->startBegan(), firstOut = host->startEnded();
        bool outSeen = false;
        const auto& served = host->served();
        for (size_t i = servedBefore; i < served.size(); ++i) {
            if (served[i].kind == OXHostServed::Kind::In)
                lastIn = served[i].at;
            if (served[i].kind == OXHostServed::Kind::Out && !outSeen) {
                firstOut = served[i].at;
                outSeen = true;
            }
        }
        if (first != std::chrono::steady_clock::time_point {}
            && last != std::chrono::steady_clock::time_point {}) {
            firstProgress += msBetween(host->startBegan(), first);
            after100 += msBetween(last, host->startEnded());
        }
        read += msBetween(host->startBegan(), lastIn);
        render += msBetween(lastIn, firstOut);
        write += msBetween(firstOut, host->startEnded());
        advances = host->advanceStateCalls();
        benchmark::DoNotOptimize(host->document().storage().data());
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["read_ms"] = read / n;
    state.counters["render_ms"] = render / n;
    state.counters["write_ms"] = write / n;
    state.counters["first_progress_ms"] = firstProgress / n;
    state.counters["after_100_ms"] = after100 / n;
    state.counters["fixed_pct"] = 100.0 * (firstProgress + write) / (read + render + write);
    state.counters["advanceState"] = advances;
    state.counters["peak_MB"] = peakMegabytes();
    state.counters["run_peak_MB"] = runPeak;
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}

/// From the first abort the host answers to the end of Start: how long the user waits.
void BM_AbortLatency(benchmark::State& state, OXHostMode mode, int depth)
{
    std::unique_ptr<OXHost> host = makeHost(state, mode, depth);
    if (!host)
        return;
    host->options().abortAfterMs = int(state.range(0));
    double latency = 0;
    for (auto _ : state) {
        const int16_t result = host->runReplay(OXHostDescriptor {}, OX_PLAY_NO_DIALOG);
        if (result != OX_RESULT_USER_CANCELLED) {
            state.SkipWithError("the render ended before the abort");
            return;
        }
        latency += msBetween(host->abortAnswered(), host->startEnded());
    }
    state.counters["abort_latency_ms"] = latency / double(state.iterations());
}

/// The abort answered once the host has served the middle tile of the read, and again once it
/// has served the middle tile of the write-back (where the plug-in converts the tiles' colour
/// modes): the latency of each, from the abort to the end of Start, and whether the document
/// came back as it was.
void BM_AbortInTiles(benchmark::State& state, OXHostMode mode, int depth)
{
    std::unique_ptr<OXHost> host = makeHost(state, mode, depth);
    if (!host)
        return;
    const OXHostDocument original = host->document();
    const int tiles = ((kWidth + 319) / 320) * ((kHeight + 319) / 320);
    double latency[2] = {};
    bool kept = true;
    for (auto _ : state) {
        for (const OXHostServed::Kind kind : { OXHostServed::Kind::In, OXHostServed::Kind::Out }) {
            host->setDocument(original);
            int served = 0;
            host->options().abortAfterCalls = -1;
            host->options().onServe = [&](const OXHostServed& s) {
                if (s.kind == kind && ++served == tiles / 2)
                    host->options().abortAfterCalls = 0;
            };
            const int16_t result = host->runReplay(OXHostDescriptor {}, OX_PLAY_NO_DIALOG);
            host->options().onServe = nullptr;
            host->options().abortAfterCalls = -1;
            if (result != OX_RESULT_USER_CANCELLED) {
                state.SkipWithError("the run ended without its abort");
                return;
            }
            latency[kind == OXHostServed::Kind::Out ? 1 : 0]
                += msBetween(host->abortAnswered(), host->startEnded());
            kept = kept && host->document() == original;
        }
    }
    const double n = double(state.iterations());
    state.counters["read_abort_latency_ms"] = latency[0] / n;
    state.counters["write_abort_latency_ms"] = latency[1] / n;
    state.counters["document_kept"] = kept ? 1 : 0;
}

/// The span the sweep covers: a run that takes longer (a thin document's long cells) is swept
/// over its first 4 s, which hold the read, the grid and the start of the rasterisation.
constexpr int kSweepSpanMs = 4000;

/// Arguments: width, height; the document's mode and depth are captured. One run gives the time
/// Start takes (at most the span); then the host answers its abort at each tenth of that time
/// from 10 % to 90 % (in the read, the grid, the rasterisation and the conversion alike) and the
/// latency of each run is measured; one more run is aborted when the rasterisation has reported
/// its last step, in the conversion.
/// Counters: the mean, the median and the largest latency, the time swept, and the
/// conversion's latency. VL_BENCH_LOAD=N runs N busy threads beside the host meanwhile.
void BM_AbortLatencySweep(benchmark::State& state, OXHostMode mode, int depth)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    std::unique_ptr<OXHost> host = makeHost(state, mode, depth, width, height);
    if (!host)
        return;
    const VL::Bench::BusyThreads load(VL::Bench::BusyThreads::fromEnvironment());
    const OXHostDocument original = host->document();
    host->options().abortAfterMs = kSweepSpanMs;
    const int16_t whole = host->runReplay(OXHostDescriptor {}, OX_PLAY_NO_DIALOG);
    if (whole != 0 && whole != OX_RESULT_USER_CANCELLED) {
        state.SkipWithError(("the plug-in answered " + std::to_string(whole)).c_str());
        return;
    }
    const double span
        = whole == 0 ? msBetween(host->startBegan(), host->startEnded()) : double(kSweepSpanMs);
    std::vector<double> latencies;
    for (auto _ : state) {
        for (int tenth = 1; tenth <= 9; ++tenth) {
            host->setDocument(original);
            host->options().abortAfterMs = int(span * tenth / 10.0);
            const int16_t result = host->runReplay(OXHostDescriptor {}, OX_PLAY_NO_DIALOG);
            if (result != OX_RESULT_USER_CANCELLED)
                continue; // this run ended before the abort was asked for
            latencies.push_back(msBetween(host->abortAnswered(), host->startEnded()));
        }
    }
    if (latencies.empty()) {
        state.SkipWithError("every run ended before its abort");
        return;
    }
    std::sort(latencies.begin(), latencies.end());
    double sum = 0;
    for (const double latency : latencies)
        sum += latency;
    state.counters["aborted_runs"] = double(latencies.size());
    state.counters["mean_latency_ms"] = sum / double(latencies.size());
    state.counters["median_latency_ms"] = latencies[latencies.size() / 2];
    state.counters["max_latency_ms"] = latencies.back();
    state.counters["load"] = VL::Bench::BusyThreads::fromEnvironment();
    state.counters["swept_ms"] = span;

    // Once more, aborted as soon as the host sees the rasterisation's last step: then the
    // conversion runs (or has just ended, when the run is not aborted at all).
    host->setDocument(original);
    host->options().abortAfterMs = -1;
    host->options().onProgress = [&host](int32_t done, int32_t total) {
        if (total > 0 && done == total)
            host->options().abortAfterCalls = 0;
    };
    const int16_t late = host->runReplay(OXHostDescriptor {}, OX_PLAY_NO_DIALOG);
    host->options().onProgress = nullptr;
    host->options().abortAfterCalls = -1;
    state.counters["conversion_aborted"] = late == OX_RESULT_USER_CANCELLED ? 1 : 0;
    if (late == OX_RESULT_USER_CANCELLED)
        state.counters["conversion_latency_ms"]
            = msBetween(host->abortAnswered(), host->startEnded());
}

/// Arguments: width, height. A render of an RGB8 document through the host, Start to its end:
/// documents much longer than high (a row or a column of 32767 pixels, a row of 10000) beside
/// square ones of about as many pixels. The grid's cells squeezed onto one row are cut as
/// finely as on a square document as long as the row; the pieces too weak for a count are
/// passed and the row's cells are shared among the threads (goal: a thin document within a few
/// seconds, not minutes). Counters: the pixels and the render's peak resident growth.
void BM_ThinRender(benchmark::State& state)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    std::unique_ptr<OXHost> host = makeHost(state, OXHostMode::Rgb, 8, width, height);
    if (!host)
        return;
    const OXHostDocument original = host->document();
    double runPeak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        host->setDocument(original);
        if (!timedRun(state, *host, runPeak))
            return;
        state.ResumeTiming();
    }
    state.counters["pixels"] = double(width) * double(height);
    state.counters["run_peak_MB"] = runPeak;
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}

/// The floor: the document's bytes copied once.
void BM_MemcpyFloor(benchmark::State& state, int bytesPerPixel)
{
    const size_t bytes = size_t(kWidth) * size_t(kHeight) * size_t(bytesPerPixel);
    std::vector<uint8_t> from(bytes, 7), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}

} // namespace

BENCHMARK_CAPTURE(BM_HostRender, RGB8, OXHostMode::Rgb, 8)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HostRender, RGB16, OXHostMode::Rgb, 16)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HostRender, CMYK8, OXHostMode::Cmyk, 8)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HostRender, Lab16, OXHostMode::Lab, 16)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_AbortLatency, RGB8, OXHostMode::Rgb, 8)
    ->Arg(1500)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_AbortInTiles, RGB8, OXHostMode::Rgb, 8)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_AbortInTiles, Lab16, OXHostMode::Lab, 16)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_AbortLatencySweep, RGB8, OXHostMode::Rgb, 8)
    ->ArgNames({ "w", "h" })
    ->Args({ 2000, 2000 }) // square
    ->Args({ 8000, 3 }) // wide
    ->Args({ 3, 8000 }) // tall
    ->Args({ 3, 6000 })
    ->Args({ kWidth, kHeight }) // big
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
// The mode that holds the most memory (two 16-bit RGB bitmaps beside the host's document) and
// converts its tiles both ways.
BENCHMARK_CAPTURE(BM_AbortLatencySweep, Lab16, OXHostMode::Lab, 16)
    ->ArgNames({ "w", "h" })
    ->Args({ kWidth, kHeight })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_ThinRender)
    ->ArgNames({ "w", "h" })
    ->Args({ 32767, 1 })
    ->Args({ 1, 32767 })
    ->Args({ 181, 181 }) // square, as many pixels
    ->Args({ 10000, 1 })
    ->Args({ 100, 100 }) // square, as many pixels
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_MemcpyFloor, RGB8, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_MemcpyFloor, RGB16, 6)->Unit(benchmark::kMillisecond)->UseRealTime();
