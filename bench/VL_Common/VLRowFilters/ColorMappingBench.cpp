// The colour mapping of 8-bit RGB rows through its three tone-curve tables: its row kernel
// alone over a frame held in the unit's own row bitmaps, and the whole run through the
// reference executor beside the "Copy" filter through the same executor (the executor's own
// cost, the floor of any filter run that way); OpenCV's per-channel table lookup on the same
// bytes is the peer of the kernel, a memcpy of the same bytes the floor. Read the ratios of
// items (pixels) per second.

#include "EffectRowFilters.h"
#include "IODataSpec.h"
#include "RF_ColorMapping.h"
#include "RowFilter.h"
#include "RowFilterContext.h"
#include "RowFilterExecutor.h"
#include "RowFilterRegistry.h"
#include "RowFilterTestImages.h"
#include "Settings.h"
#include "VLCreate.h"

#include <benchmark/benchmark.h>

#ifdef VL_HAVE_OPENCV
#include <opencv2/core.hpp>
#endif

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

using namespace VL;

namespace {

constexpr int kSide = 1024;
constexpr int64_t kPixels = int64_t(kSide) * kSide;

struct Frame {
    Frame()
    {
        appInstance();
        VL_RegisterEffectRowFilters();
        std::mt19937 random(7);
        source = Test::makeImage(
            *rgb, kSide, kSide, [&](int, int, int) { return uint32_t(random() & 0xFF); });
        target = Test::makeBlank(*rgb, kSide, kSide);
        RF_ColorMapping::ColorMappingCmdContext command(false);
        settings = command.getSettings()->clone();
    }
    Test::FormatPtr rgb = Test::makeFormat(VLE_DIB_MODE_RGB, 8);
    Test::DibPtr source;
    Test::DibPtr target;
    SysCompAutoPtr<Settings> settings;
};

Frame& frame()
{
    static Frame f;
    return f;
}

/// A graph of one unit of `filter` for RGB 8 -> RGB 8 with the colour-mapping settings.
void buildGraph(RowFilterConfig& config, const char* filter)
{
    Frame& f = frame();
    const PixelFormat* formats[] = { f.rgb };
    SysCompAutoPtr<IODataSpec> spec(VL_CreateIODataSpec(formats, formats, 1, 1));
    RowFilter* rowFilter = findRowFilter(filter);
    RowFilterContext* context = rowFilter->createContext(nullptr);
    RowFilterDescriptor* descriptor = rowFilter->createDescriptor(*spec);
    VL_CannotFail(context->setIODataSpec(spec), "the spec names formats the filter takes");
    VL_CannotFail(context->setSettings(f.settings), "the settings were made for this filter");
    uint32_t id = 0;
    config.addPCU(descriptor, context, id);
    config.connect(int(RowFilterConfig::kRootId), 0, int(id), 0);
    config.connect(int(id), 0, int(RowFilterConfig::kOutletId), 0);
}

void runFilter(benchmark::State& state, const char* filter)
{
    Frame& f = frame();
    RowFilterConfig config;
    buildGraph(config, filter);
    Test::RowFilterExecutor executor(config);
    for (auto _ : state) {
        const VLE_ERROR_CODE result = executor.runStrips({ f.source }, { f.target }, 0);
        benchmark::DoNotOptimize(result);
        if (result != VLE_SUCCESS) {
            state.SkipWithError("the filter failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

void BM_ColorMapping_RGB08(benchmark::State& state) { runFilter(state, "Color mapping"); }
BENCHMARK(BM_ColorMapping_RGB08)->Unit(benchmark::kMillisecond);

void BM_ExecutorCopy_RGB08(benchmark::State& state) { runFilter(state, "Copy"); }
BENCHMARK(BM_ExecutorCopy_RGB08)->Unit(benchmark::kMillisecond);

/// A frame bitmap of the source's pixels, for a DCU to adopt.
DIBitmap* copyOfSource()
{
    Frame& f = frame();
    DIBitmap* dib = VL_CreateDIB(Size(kSide, kSide), f.rgb, nullptr, nullptr, 0, true);
    for (int y = 0; y < kSide; ++y)
        std::memcpy(dib->pixelAddress(y, 0), f.source->pixelAddress(y, 0), size_t(kSide) * 3);
    return dib;
}

/// The kernel row by row over the frame, its unit's DCUs holding the whole frame.
void BM_ColorMappingRows_RGB08(benchmark::State& state)
{
    RowFilterConfig config;
    buildGraph(config, "Color mapping");
    RowFilterConfig::__PCU* unit = config.getPCUs().begin()->second.get();
    unit->getInDCU(0)->setBitmap(copyOfSource());
    unit->getOutDCU(0)->setBitmap(
        VL_CreateDIB(Size(kSide, kSide), frame().rgb, nullptr, nullptr, 0, true));
    RowFilterContext& context = *unit->getContext();
    RowFilterDescriptor& kernel = *unit->getDescriptor();
    context.setGeometry(0, Size(kSide, kSide), Size(kSide, kSide), Point(0, 0));
    for (auto _ : state) {
        for (int row = 0; row < kSide; ++row) {
            VL_CannotFail(context.setRow(row), "the row is within the frame");
            VL_CannotFail(kernel(context), "the kernel was chosen for the frame's format");
        }
        benchmark::DoNotOptimize(unit->getOutDCU(0)->getBitmap()->pixelAddress(0, 0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_ColorMappingRows_RGB08)->Unit(benchmark::kMillisecond);

void BM_Memcpy_RGB08(benchmark::State& state)
{
    std::vector<uint8_t> in(size_t(kPixels) * 3, 1);
    std::vector<uint8_t> out(in.size());
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), in.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_Memcpy_RGB08)->Unit(benchmark::kMillisecond);

#ifdef VL_HAVE_OPENCV
/// OpenCV's lookup with the filter's own tables, on one thread like the kernel; its result is
/// checked once against the filter's before timing.
void BM_CvLut_RGB08(benchmark::State& state)
{
    cv::setNumThreads(1);
    Frame& f = frame();
    RF_ColorMapping::RFC_ColorMapping context;
    const PixelFormat* formats[] = { f.rgb };
    SysCompAutoPtr<IODataSpec> spec(VL_CreateIODataSpec(formats, formats, 1, 1));
    VL_CannotFail(context.setIODataSpec(spec), "the spec names formats the filter takes");
    VL_CannotFail(context.setSettings(f.settings), "the settings were made for this filter");
    cv::Mat lut(1, 256, CV_8UC3);
    for (unsigned int v = 0; v < 256; ++v) {
        RF_ColorMapping::RFC_ColorMapping::Row row {};
        context.toRGB(v, row);
        lut.at<cv::Vec3b>(0, int(v)) = cv::Vec3b(uint8_t(row.r), uint8_t(row.g), uint8_t(row.b));
    }
    cv::Mat in(kSide, kSide, CV_8UC3);
    for (int y = 0; y < kSide; ++y)
        std::memcpy(in.ptr(y), f.source->pixelAddress(y, 0), size_t(kSide) * 3);
    cv::Mat out;

    RowFilterConfig config;
    buildGraph(config, "Color mapping");
    Test::RowFilterExecutor executor(config);
    cv::LUT(in, lut, out);
    if (executor.runStrips({ f.source }, { f.target }, 0) != VLE_SUCCESS) {
        state.SkipWithError("the filter failed");
        return;
    }
    for (int y = 0; y < kSide; ++y)
        if (std::memcmp(out.ptr(y), f.target->pixelAddress(y, 0), size_t(kSide) * 3) != 0) {
            state.SkipWithError("the lookup and the filter differ");
            return;
        }

    for (auto _ : state) {
        cv::LUT(in, lut, out);
        benchmark::DoNotOptimize(out.data);
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_CvLut_RGB08)->Unit(benchmark::kMillisecond);
#endif

} // namespace
