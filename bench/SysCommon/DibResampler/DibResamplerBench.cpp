// Resampling of RGB bitmaps, 4096 x 4096 -> 1024 x 1024 and 512 x 512 -> 2048 x 2048 at 8 and
// 16 bits per channel, beside OpenCV's cv::resize on the same pixels (one OpenCV thread, as
// the resampler runs on one) and a memcpy of the destination's bytes as the floor. Read the
// ratios of items (destination pixels) per second.

#include "DIBitmap.h"
#include "DibResampler.h"
#include "PixelFormat.h"
#include "SysCompAutoPtr.h"
#include "VLCreate.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

using namespace VL;

namespace {

using Dib = SysCompAutoPtr<DIBitmap>;

Dib makeDib(int side, int depth)
{
    SysCompAutoPtr<PixelFormat> format(
        VL_CreatePixelFormat(VLE_DIB_MODE_RGB, static_cast<uint8_t>(depth), false, false, true));
    return Dib(VL_CreateDIB(Size(side, side), format, nullptr, nullptr, 0, true));
}

cv::Mat matOf(DIBitmap& dib, int depth)
{
    return cv::Mat(dib.height(), dib.width(), CV_MAKETYPE(depth == 8 ? CV_8U : CV_16U, 3),
        dib.pixelAddress(0, 0), dib.stride());
}

/// A smooth source with a little texture, so that the output checks below mean something.
struct Source {
    Source(int side, int depth)
        : dib(makeDib(side, depth))
    {
        const int full = depth == 8 ? 255 : 65535;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                for (int c = 0; c < 3; ++c) {
                    const double wave
                        = 0.5 + 0.4 * std::sin((x + 50 * c) / 37.0) * std::cos(y / 23.0);
                    const int v = static_cast<int>(full * wave) + ((x * 7 + y * 13) & 3);
                    uint8_t* p = dib->pixelAddress(y, x);
                    if (depth == 8) {
                        p[c] = static_cast<uint8_t>(v);
                    } else {
                        const auto word = static_cast<uint16_t>(v);
                        std::memcpy(p + 2 * c, &word, 2);
                    }
                }
    }
    Dib dib;
};

Source& sourceOf(int side, int depth)
{
    static std::map<std::pair<int, int>, std::unique_ptr<Source>> sources;
    std::unique_ptr<Source>& source = sources[{ side, depth }];
    if (!source)
        source = std::make_unique<Source>(side, depth);
    return *source;
}

int maxDifference(const cv::Mat& a, const cv::Mat& b)
{
    cv::Mat difference;
    cv::absdiff(a, b, difference);
    double max = 0;
    cv::minMaxLoc(difference.reshape(1), nullptr, &max);
    return static_cast<int>(max);
}

enum Ours { Nearest = 0, Weighted = 1, Sparse = 2 };

/// Args: source side, destination side, depth, kernel.
void BM_DibResampler(benchmark::State& state)
{
    const int from = static_cast<int>(state.range(0));
    const int to = static_cast<int>(state.range(1));
    const int depth = static_cast<int>(state.range(2));
    const auto kernel = static_cast<Ours>(state.range(3));
    Source& source = sourceOf(from, depth);
    Dib destination = makeDib(to, depth);
    DibResampler job;
    job.setup(RectR(), Rect(), kernel == Nearest ? 0 : 6, kernel == Sparse ? 4 : 0);

    // Outside the timed loop: the nearest neighbour equals OpenCV's on these aligned scales,
    // and the averages stay close to OpenCV's area average on this smooth image.
    job.resample(*source.dib, *destination);
    cv::Mat reference;
    cv::resize(matOf(*source.dib, depth), reference, cv::Size(to, to), 0, 0,
        kernel == Nearest ? cv::INTER_NEAREST : cv::INTER_AREA);
    const int limit = kernel == Nearest ? 0 : (depth == 8 ? 8 : 8 * 257);
    const int difference = maxDifference(matOf(*destination, depth), reference);
    if (difference > limit) {
        state.SkipWithError("output differs from OpenCV's");
        return;
    }

    for (auto _ : state) {
        job.resample(*source.dib, *destination);
        benchmark::DoNotOptimize(destination->pixelAddress(0, 0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t { to } * to);
    state.counters["maxdiff"] = difference;
}

/// Args: source side, destination side, depth, OpenCV interpolation.
void BM_CvResize(benchmark::State& state)
{
    cv::setNumThreads(1);
    const int from = static_cast<int>(state.range(0));
    const int to = static_cast<int>(state.range(1));
    const int depth = static_cast<int>(state.range(2));
    const int interpolation = static_cast<int>(state.range(3));
    const cv::Mat source = matOf(*sourceOf(from, depth).dib, depth);
    cv::Mat destination(to, to, source.type());
    for (auto _ : state) {
        cv::resize(source, destination, cv::Size(to, to), 0, 0, interpolation);
        benchmark::DoNotOptimize(destination.data);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t { to } * to);
}

/// Args: source side (unused), destination side, depth: copies the destination's bytes.
void BM_Memcpy(benchmark::State& state)
{
    const int to = static_cast<int>(state.range(1));
    const size_t bytes = static_cast<size_t>(to) * to * 3 * (state.range(2) / 8);
    std::vector<uint8_t> in(bytes, 1), out(bytes);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), bytes);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t { to } * to);
}

void scenarios(benchmark::internal::Benchmark* b, const std::vector<int64_t>& kinds)
{
    b->ArgNames({ "from", "to", "bits", "kind" })->Unit(benchmark::kMillisecond);
    for (const int64_t depth : { 8, 16 })
        for (const auto& [from, to] : { std::pair<int64_t, int64_t> { 4096, 1024 }, { 512, 2048 } })
            for (const int64_t kind : kinds) {
                if (kind == Sparse && to > from)
                    continue;
                b->Args({ from, to, depth, kind });
            }
}

} // namespace

BENCHMARK(BM_DibResampler)->Apply([](benchmark::internal::Benchmark* b) {
    scenarios(b, { Nearest, Weighted, Sparse });
});
BENCHMARK(BM_CvResize)->Apply([](benchmark::internal::Benchmark* b) {
    scenarios(b, { cv::INTER_NEAREST, cv::INTER_AREA, cv::INTER_LINEAR });
});
BENCHMARK(BM_Memcpy)->Apply([](benchmark::internal::Benchmark* b) { scenarios(b, { 0 }); });
