// Add Noise, Jitter and Pixelization on a 1024 x 512 RGB image at 8 bits, each run as one
// unit by the reference executor, beside "Copy" through the same executor (the executor's own
// cost: read filter rows per second against it) and a memcpy of the same bytes as the floor.
// Peers on the same bytes: OpenCV's Gaussian noise added with saturation, a bilinear remap by
// a displacement field, and an area-average shrink followed by a nearest-neighbour blow-up.
// Read the ratios of items (pixels) per second.

#include "DIBitmap.h"
#include "IODataSpec.h"
#include "Parameter.h"
#include "PixelFormat.h"
#include "RowFilter.h"
#include "RowFilterConfig.h"
#include "RowFilterContext.h"
#include "RowFilterExecutor.h"
#include "RowFilterRegistry.h"
#include "Settings.h"
#include "SysCompAutoPtr.h"
#include "VLApplication.h"
#include "VLCreate.h"

#include <benchmark/benchmark.h>

#if VL_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

using namespace VL;

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 512;
// Widened to 64 bits before the multiplication, so the later product with the iteration count is
// 64-bit as well. The value is 1024 * 512 = 524288.
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;

using DibPtr = SysCompAutoPtr<DIBitmap>;
using FormatPtr = SysCompAutoPtr<PixelFormat>;
using SettingsPtr = SysCompAutoPtr<Settings>;
using SpecPtr = SysCompAutoPtr<IODataSpec>;

// One set of bitmaps shared by the benchmarks: the source is filled once and then only read, while
// the target is overwritten by each run, so nothing may rely on its earlier content.
struct Image {
    FormatPtr format;
    DibPtr source;
    DibPtr target;
};

Image& image()
{
    // Built on the first call and kept for the life of the process. Callers fetch it before their
    // timed loop, which keeps allocation and filling out of the measurements.
    static Image made = [] {
        Image m;
        m.format = FormatPtr(VL_CreatePixelFormat(VLE_DIB_MODE_RGB, 8, false, false, true));
        m.source = DibPtr(VL_CreateDIB(Size(kWidth, kHeight), m.format, nullptr, nullptr, 0, true));
        m.target = DibPtr(VL_CreateDIB(Size(kWidth, kHeight), m.format, nullptr, nullptr, 0, true));
        // A fixed seed gives the same source bytes in every process, so timings of separate runs
        // compare like with like.
        std::mt19937 random(7);
        for (int y = 0; y < kHeight; ++y) {
            // The address is taken anew for each row because the stride may be larger than the
            // 3072 bytes of samples.
            uint8_t* row = m.source->pixelAddress(y, 0);
            // Each 32-bit draw is cut to its low byte, so samples cover the full range 0 to 255.
            for (int i = 0; i < kWidth * 3; ++i)
                row[i] = uint8_t(random());
        }
        return m;
    }();
    return made;
}

SettingsPtr settingsOf(const std::function<void(Settings&)>& declare)
{
    SettingsPtr settings(VL_CreateSettings());
    declare(*settings);
    return settings;
}

// The type of the argument becomes the parameter's type: 20.0 makes a double, 20 would make an
// int, and false makes a bool.
template <class T> void add(Settings& settings, int id, const char* name, T value)
{
    VL_CannotFail(settings.addParameter(id, name, VL_MakeParameter<T>(value)),
        "each id goes once into a new tree");
}

/// Runs `filter` as one unit over the whole image per iteration.
void runFilter(benchmark::State& state, const char* name, const Settings* settings)
{
    appInstance();
    Image& img = image();
    // The same one-entry list serves as inputs and outputs, so the unit has one of each in the
    // same format.
    const PixelFormat* formats[] = { img.format };
    const SpecPtr spec(VL_CreateIODataSpec(formats, formats, 1, 1));
    RowFilterConfig config;
    RowFilter* filter = findRowFilter(name);
    RowFilterContext* context = filter->createContext(nullptr);
    VL_CannotFail(context->setIODataSpec(spec), "the spec names formats the filter takes");
    VL_CannotFail(context->setSettings(settings), "the settings were made for this filter");
    // Passed to addPCU and used by both connections below, so the unit has to be added before it
    // is wired.
    uint32_t id = 0;
    config.addPCU(filter->createDescriptor(*spec), context, id);
    // The graph is a single chain: root to unit, then unit to outlet, through index 0 at both
    // ends.
    config.connect(int(RowFilterConfig::kRootId), 0, int(id), 0);
    config.connect(int(id), 0, int(RowFilterConfig::kOutletId), 0);
    Test::RowFilterExecutor executor(config);
    DIBitmap* target = img.target;
    // An untimed first run reports a failing filter as a skipped benchmark and keeps first-run
    // costs out of the loop.
    if (executor.runStrips({ img.source }, { target }, 0) != VLE_SUCCESS) {
        state.SkipWithError("the filter failed");
        return;
    }
    for (auto _ : state) {
        VL_CannotFail(executor.runStrips({ img.source }, { target }, 0),
            "the executor was built for these images");
        benchmark::DoNotOptimize(target->pixelAddress(0, 0));
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

void BM_Memcpy(benchmark::State& state)
{
    Image& img = image();
    // Only the samples are copied, row by row; any padding at the end of a row is left out.
    const size_t bytes = size_t(kWidth) * 3;
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(img.target->pixelAddress(y, 0), img.source->pixelAddress(y, 0), bytes);
        benchmark::DoNotOptimize(img.target->pixelAddress(0, 0));
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

void BM_ExecutorCopy(benchmark::State& state) { runFilter(state, "Copy", nullptr); }

void BM_AddNoise(benchmark::State& state)
{
    const SettingsPtr settings = settingsOf([&](Settings& s) {
        add(s, 0, "Type", int(state.range(0)));
        // The same deviation as the OpenCV peer, which fills its noise with mean 0 and deviation
        // 20.
        add(s, 1, "Sigma noise", 20.0);
        add(s, 2, "Mono", false);
        add(s, 3, "Seed", 3);
    });
    runFilter(state, "Add Noise", settings);
}

void BM_Jitter(benchmark::State& state)
{
    const SettingsPtr settings = settingsOf([&](Settings& s) {
        add(s, 0, "Radius", int(state.range(0)));
        add(s, 1, "Smoothness", 50);
        add(s, 2, "Seed", 1);
    });
    runFilter(state, "Jitter", settings);
}

void BM_Pixelization(benchmark::State& state)
{
    const SettingsPtr settings = settingsOf([&](Settings& s) {
        // One argument sets both sides, so 4 asks for 4 x 4 cells.
        add(s, 0, "Width", int(state.range(0)));
        add(s, 1, "Height", int(state.range(0)));
        add(s, 2, "Square pixels", false);
    });
    runFilter(state, "Pixelization", settings);
}

#if VL_HAVE_OPENCV
cv::Mat sourceMat()
{
    Image& img = image();
    // A separate matrix with its own pixels, so the OpenCV runs never write to the shared bitmaps.
    cv::Mat mat(kHeight, kWidth, CV_8UC3);
    for (int y = 0; y < kHeight; ++y)
        std::memcpy(mat.ptr(y), img.source->pixelAddress(y, 0), size_t(kWidth) * 3);
    return mat;
}

void BM_OpenCV_GaussianNoise(benchmark::State& state)
{
    const cv::Mat src = sourceMat();
    // Signed 16-bit samples hold negative noise and sums outside the byte range. The final
    // conversion clamps: 250 + 20 = 270 becomes 255, and 5 - 20 = -15 becomes 0.
    cv::Mat noise(src.size(), CV_16SC3);
    cv::Mat wide;
    cv::Mat out;
    cv::RNG rng(3);
    for (auto _ : state) {
        // Drawing fresh noise is part of the timed work; the generator lives outside the loop, so
        // its sequence continues from one iteration to the next.
        rng.fill(noise, cv::RNG::NORMAL, 0, 20);
        src.convertTo(wide, CV_16SC3);
        cv::add(wide, noise, wide);
        wide.convertTo(out, CV_8UC3);
        benchmark::DoNotOptimize(out.data);
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

void BM_OpenCV_Remap(benchmark::State& state)
{
    const cv::Mat src = sourceMat();
    cv::Mat mapX(src.size(), CV_32FC1);
    cv::Mat mapY(src.size(), CV_32FC1);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // The maps hold, for each output pixel, the source position to read, at most 5 pixels
            // away along each axis. Output (0, 0) reads x = 0 and y = 5, since sin(0) = 0 and
            // cos(0) = 1.
            mapX.at<float>(y, x) = float(x) + 5.0f * std::sin(y * 0.05f);
            mapY.at<float>(y, x) = float(y) + 5.0f * std::cos(x * 0.05f);
        }
    cv::Mat out;
    for (auto _ : state) {
        // Positions near the edges can fall outside the image; replication gives them the nearest
        // edge pixel.
        cv::remap(src, out, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
        benchmark::DoNotOptimize(out.data);
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

void BM_OpenCV_AreaShrinkAndBlowUp(benchmark::State& state)
{
    const cv::Mat src = sourceMat();
    const int cell = int(state.range(0));
    // Declared outside the loop so that their buffers, allocated in the first iteration, are
    // reused while size and type stay the same.
    cv::Mat small;
    cv::Mat out;
    for (auto _ : state) {
        // The division must be exact for equal cells: 4 gives 256 x 128 and 16 gives 64 x 32, and
        // the nearest-neighbour step then repeats each averaged pixel over one full cell.
        cv::resize(src, small, cv::Size(kWidth / cell, kHeight / cell), 0, 0, cv::INTER_AREA);
        cv::resize(small, out, src.size(), 0, 0, cv::INTER_NEAREST);
        benchmark::DoNotOptimize(out.data);
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

BENCHMARK(BM_OpenCV_GaussianNoise);
BENCHMARK(BM_OpenCV_Remap);
// The same cell sizes as BM_Pixelization, so the rows pair up.
BENCHMARK(BM_OpenCV_AreaShrinkAndBlowUp)->Arg(4)->Arg(16);
#endif

BENCHMARK(BM_Memcpy);
BENCHMARK(BM_ExecutorCopy);
// The argument is the "Type" setting, not a size, so the two rows run different settings over
// equal pixel counts.
BENCHMARK(BM_AddNoise)->Arg(0)->Arg(2);
BENCHMARK(BM_Jitter)->Arg(3)->Arg(20);
BENCHMARK(BM_Pixelization)->Arg(4)->Arg(16);

} // namespace
