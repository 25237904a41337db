// The plug-in renders a 6000 x 4000 document through the stand-in host without its window, in
// the modes a host hands over most: the time of the tile read, the render (quality 3) and the
// tile write, the advanceState calls, the process's peak memory and the abort latency. The
// floor is a memcpy of the document's bytes.
//
// The phases are told apart by the host's clock: the read ends with the last input tile
// served, the write starts with the first output tile served and ends when Start returns.

#include "OXHost.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

double msBetween(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

/// A host with the plug-in loaded and a document of the mode with a soft gradient, so the
/// conversions see varied samples. Null (and the benchmark skipped) when the plug-in is
/// missing.
std::unique_ptr<OXHost> makeHost(benchmark::State& state, OXHostMode mode, int depth)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    auto host = std::make_unique<OXHost>();
    std::string error;
    if (!host->loadPlugin(OX_PLUGIN_PATH, error)) {
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    OXHostDocument doc(mode, depth, kWidth, kHeight, false);
    std::vector<uint16_t> samples(4);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            oxhostRgbToSamples(mode, double(x) / kWidth, double(y) / kHeight, 0.5, doc.fullScale(),
                samples.data());
            for (int p = 0; p < doc.colorPlanes(); ++p)
                doc.setSample(x, y, p, samples[size_t(p)]);
        }
    host->setDocument(std::move(doc));
    return host;
}

void BM_HostRender(benchmark::State& state, OXHostMode mode, int depth)
{
    std::unique_ptr<OXHost> host = makeHost(state, mode, depth);
    if (!host)
        return;
    const OXHostDocument original = host->document();
    double read = 0, render = 0, write = 0;
    int advances = 0;
    for (auto _ : state) {
        state.PauseTiming();
        host->setDocument(original);
        const size_t servedBefore = host->served().size();
        state.ResumeTiming();
        const int16_t result = host->runReplay(OXHostDescriptor {}, OX_PLAY_NO_DIALOG);
        state.PauseTiming();
        if (result != 0) {
            state.SkipWithError(("the plug-in answered " + std::to_string(result)).c_str());
            return;
        }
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
        read += msBetween(host->startBegan(), lastIn);
        render += msBetween(lastIn, firstOut);
        write += msBetween(firstOut, host->startEnded());
        advances = host->advanceStateCalls();
        benchmark::DoNotOptimize(host->document().samples().data());
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["read_ms"] = read / n;
    state.counters["render_ms"] = render / n;
    state.counters["write_ms"] = write / n;
    state.counters["advanceState"] = advances;
    state.counters["peak_MB"] = peakMegabytes();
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
BENCHMARK_CAPTURE(BM_MemcpyFloor, RGB8, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_MemcpyFloor, RGB16, 6)->Unit(benchmark::kMillisecond)->UseRealTime();
