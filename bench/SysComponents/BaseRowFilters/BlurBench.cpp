// Box Blur and Gaussian Blur over a 4096 x 4096 interleaved RGB image at 8 and 16 bits, run
// by the reference executor on one thread, beside OpenCV's boxFilter and GaussianBlur on the
// same bytes with replicated borders (OpenCV held to one thread too). The "Copy" rows run a
// Copy unit through the same executor: filling its whole-image buffers (kept from one run of
// a graph to the next), border replication and result copy are the floor under every filter
// row. Read the ratios of items (pixels) per
// second within one depth and size.

#include "DIBitmap.h"
#include "Parameter.h"
#include "PixelFormat.h"
#include "RowFilterConfig.h"
#include "RowFilterContext.h"
#include "RowFilterExecutor.h"
#include "Settings.h"
#include "SysCompAutoPtr.h"
#include "VLApplication.h"
#include "VLCreate.h"

#include <benchmark/benchmark.h>

#ifdef VL_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace VL;

namespace {

constexpr int kSide = 4096;
constexpr int64_t kPixels = int64_t(kSide) * kSide;

using FormatPtr = SysCompAutoPtr<PixelFormat>;
using DibPtr = SysCompAutoPtr<DIBitmap>;
using SettingsPtr = SysCompAutoPtr<Settings>;

/// The source and a target of one depth, made once per process; random samples in range.
struct Frame {
    explicit Frame(int depth)
        : depth(depth)
        , format(VL_CreatePixelFormat(VLE_DIB_MODE_RGB, uint8_t(depth), false, false, true))
        , source(VL_CreateDIB(Size(kSide, kSide), format, nullptr, nullptr, 0, true))
        , target(VL_CreateDIB(Size(kSide, kSide), format, nullptr, nullptr, 0, true))
    {
        std::mt19937 random(depth);
        const int maximum = depth == 8 ? 255 : 32768;
        std::uniform_int_distribution<int> sample(0, maximum);
        const size_t rowBytes = size_t(kSide) * 3 * (depth / 8);
        std::vector<uint8_t> row(rowBytes);
        for (int y = 0; y < kSide; ++y) {
            if (depth == 8) {
                for (uint8_t& v : row)
                    v = uint8_t(sample(random));
            } else {
                auto* words = reinterpret_cast<uint16_t*>(row.data());
                for (size_t i = 0; i < rowBytes / 2; ++i)
                    words[i] = uint16_t(sample(random));
            }
            std::memcpy(source->pixelAddress(y, 0), row.data(), rowBytes);
        }
    }

    size_t rowBytes() const { return size_t(kSide) * 3 * (depth / 8); }

    int depth;
    FormatPtr format;
    DibPtr source;
    DibPtr target;
};

Frame& frame(int depth)
{
    static std::map<int, std::unique_ptr<Frame>> frames;
    std::unique_ptr<Frame>& made = frames[depth];
    if (!made)
        made = std::make_unique<Frame>(depth);
    return *made;
}

/// One unit of `filter` between the graph's input and output, with one setting.
struct Graph {
    Graph(const Frame& f, const char* filter, Parameter* setting, const char* settingName)
        : settings(VL_CreateSettings())
    {
        appInstance();
        if (setting != nullptr)
            VL_CannotFail(settings->addParameter(0, settingName, setting),
                "a new tree takes its first parameter");
        const uint32_t unit = config.addFilter(
            parent, filter, settings, f.format, f.format, RowFilterConfig::kRootId, false);
        config.connect(int(unit), 0, int(RowFilterConfig::kOutletId), 0);
    }

    VLE_ERROR_CODE run(Frame& f) { return executor.runStrips({ f.source }, { f.target }, 0); }

    SettingsPtr settings;
    RowFilterContext parent;
    RowFilterConfig config;
    /// One executor for every run, as a caller rendering the same graph again would keep.
    Test::RowFilterExecutor executor { config };
};

void runOurs(benchmark::State& state, int depth, const char* filter, Parameter* setting,
    const char* settingName)
{
    Frame& f = frame(depth);
    Graph graph(f, filter, setting, settingName);
    if (graph.run(f) != VLE_SUCCESS) {
        state.SkipWithError("the graph did not run");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(graph.run(f));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

#ifdef VL_HAVE_OPENCV

cv::Mat matOf(DIBitmap& dib, int depth)
{
    return cv::Mat(kSide, kSide, depth == 8 ? CV_8UC3 : CV_16UC3, dib.pixelAddress(0, 0),
        size_t(dib.stride()));
}

/// The largest difference between our target and OpenCV's result, in sample units.
double largestDifference(Frame& f, const cv::Mat& theirs)
{
    cv::Mat difference;
    cv::absdiff(matOf(*f.target, f.depth), theirs, difference);
    double largest = 0;
    cv::minMaxLoc(difference.reshape(1), nullptr, &largest);
    return largest;
}

/// OpenCV's filter on one thread into a matrix made before the timed loop. The first run is
/// compared with ours (`filter` of our graph with `setting`): at most `tolerance` apart in
/// every sample.
template <class Filter>
void runOpenCv(benchmark::State& state, int depth, Filter filter, double tolerance,
    const char* ours, Parameter* setting, const char* settingName)
{
    cv::setNumThreads(1);
    Frame& f = frame(depth);
    Graph graph(f, ours, setting, settingName);
    const cv::Mat source = matOf(*f.source, depth);
    cv::Mat result(kSide, kSide, source.type());
    filter(source, result);
    if (graph.run(f) != VLE_SUCCESS || largestDifference(f, result) > tolerance) {
        state.SkipWithError("OpenCV's result differs from ours beyond the tolerance");
        return;
    }
    for (auto _ : state) {
        filter(source, result);
        benchmark::DoNotOptimize(result.data);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

#endif

const bool kRegistered = [] {
    for (int depth : { 8, 16 }) {
        const std::string bits = std::to_string(depth);
        benchmark::RegisterBenchmark(("Copy/executor floor/RGB" + bits).c_str(),
            [depth](benchmark::State& state) {
                runOurs(state, depth, "Copy", nullptr, nullptr);
            })
            ->Unit(benchmark::kMillisecond);
        for (int aperture : { 3, 21, 101, 601 }) {
            const std::string name = "BoxBlur/RGB" + bits + "/aperture " + std::to_string(aperture);
            benchmark::RegisterBenchmark((name + "/ours").c_str(),
                [depth, aperture](benchmark::State& state) {
                    runOurs(state, depth, "Box Blur", VL_MakeParameter<int>(aperture), "Aperture");
                })
                ->Unit(benchmark::kMillisecond);
#ifdef VL_HAVE_OPENCV
            // Our mean rounds to nearest; OpenCV's may land one below.
            benchmark::RegisterBenchmark((name + "/cv::boxFilter").c_str(),
                [depth, aperture](benchmark::State& state) {
                    auto box = [aperture](const cv::Mat& in, cv::Mat& out) {
                        cv::boxFilter(in, out, -1, cv::Size(aperture, aperture),
                            cv::Point(-1, -1), true, cv::BORDER_REPLICATE);
                    };
                    runOpenCv(state, depth, box, 1.0, "Box Blur",
                        VL_MakeParameter<int>(aperture), "Aperture");
                })
                ->Unit(benchmark::kMillisecond);
#endif
        }
        for (double sigma : { 1.0, 5.0, 20.0, 50.0 }) {
            const std::string name
                = "GaussianBlur/RGB" + bits + "/sigma " + std::to_string(int(sigma));
            benchmark::RegisterBenchmark((name + "/ours").c_str(),
                [depth, sigma](benchmark::State& state) {
                    runOurs(
                        state, depth, "Gaussian Blur", VL_MakeParameter<double>(sigma), "Sigma blur");
                })
                ->Unit(benchmark::kMillisecond);
#ifdef VL_HAVE_OPENCV
            // Three boxes only approximate the Gaussian: the check only guards against a
            // result that is no blur of the same image at all.
            const double full = depth == 8 ? 255 : 32768;
            benchmark::RegisterBenchmark((name + "/cv::GaussianBlur").c_str(),
                [depth, sigma, full](benchmark::State& state) {
                    auto gauss = [sigma](const cv::Mat& in, cv::Mat& out) {
                        cv::GaussianBlur(
                            in, out, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);
                    };
                    runOpenCv(state, depth, gauss, 0.25 * full, "Gaussian Blur",
                        VL_MakeParameter<double>(sigma), "Sigma blur");
                })
                ->Unit(benchmark::kMillisecond);
#endif
        }
    }
    return true;
}();

} // namespace
