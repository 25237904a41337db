// "Film Grain Generator" per pixel: one position hash and one or two bucketed class lookups.
// Timed beside "Add Noise" (one hash and one table step per sample) and "Copy" through the
// same executor on the same bytes, and beside a memcpy of the image as the floor.
#include "FilmGrainTestData.h"
#include "IODataSpec.h"
#include "Parameter.h"
#include "RowFilter.h"
#include "RowFilterConfig.h"
#include "RowFilterContext.h"
#include "RowFilterExecutor.h"
#include "RowFilterRegistry.h"
#include "RowFilterTestImages.h"
#include "Settings.h"
#include "VLCreate.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

namespace vt = VL::Test;

// Together 65,536 pixels per pass.
constexpr int kWidth = 1024;
constexpr int kHeight = 64;

// One named filter setting. The flag decides whether the real or the integer value is used; the
// other one is ignored.
struct Setting {
    const char* name;
    double real;
    int integer;
    bool isReal;
};

/// Renders `filter` over a grey image of `depth` bits in a loop.
void runFilter(benchmark::State& state, const char* filter, int depth,
    std::vector<Setting> settings, bool preview)
{
    using namespace VL;
    vt::supplyGrainData();
    const vt::FormatPtr grey = vt::makeFormat(VLE_DIB_MODE_GREY, uint8_t(depth));
    // A repeatable pattern, so each filter sees the same source at a given depth. At 8 bits the
    // pixel (40, 10) gets (280 + 130) % 256 = 154. The depth must be at least 8, or the shift
    // count would be negative.
    const vt::DibPtr source = vt::makeImage(*grey, kWidth, kHeight,
        [depth](int x, int y, int) { return uint32_t((x * 7 + y * 13) % 256) << (depth - 8); });
    vt::DibPtr target = vt::makeBlank(*grey, kWidth, kHeight);
    const PixelFormat* formats[] = { grey };
    const SysCompAutoPtr<IODataSpec> spec(VL_CreateIODataSpec(formats, formats, 1, 1));
    const SysCompAutoPtr<Settings> tree(VL_CreateSettings());
    // The position in the list becomes the parameter id, so the order of the entries matters as
    // much as their names: for the grain list, "Granularity" is 0, "Scale" 1 and "Seed" 2.
    for (size_t i = 0; i < settings.size(); ++i) {
        const Setting& s = settings[i];
        Parameter* p
            = s.isReal ? VL_MakeParameter<double>(s.real) : VL_MakeParameter<int>(s.integer);
        VL_CannotFail(tree->addParameter(int(i), s.name, p), "each id goes once into a new tree");
    }

    RowFilterConfig config;
    // An exception raised while the filter is looked up or the graph is built ends this run with
    // its message, and the other benchmarks still go ahead.
    try {
        RowFilter* f = findRowFilter(filter);
        RowFilterContext* context = f->createContext(nullptr);
        context->setPreviewMode(preview);
        VL_CannotFail(context->setIODataSpec(spec), "the spec names formats the filter takes");
        VL_CannotFail(context->setSettings(tree), "the settings were made for this filter");
        uint32_t id = 0;
        // addPCU fills in the id that both connections need, so it has to come first. The graph is
        // a single chain: root, filter, outlet.
        config.addPCU(f->createDescriptor(*spec), context, id);
        config.connect(int(RowFilterConfig::kRootId), 0, int(id), 0);
        config.connect(int(id), 0, int(RowFilterConfig::kOutletId), 0);
    } catch (const VLSysException& e) {
        state.SkipWithError(e.message);
        return;
    }
    vt::RowFilterExecutor executor(config);
    // This untimed run shows that the graph works for these images; the timed loop relies on it
    // when it treats the same call as one that cannot fail.
    if (executor.runStrips({ source }, { target }, 0) != VLE_SUCCESS) {
        state.SkipWithError("the graph does not run");
        return;
    }
    for (auto _ : state) {
        VL_CannotFail(executor.runStrips({ source }, { target }, 0),
            "the executor was built for these images");
        benchmark::DoNotOptimize(target->pixelAddress(0, 0));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}

// The zero in the second place is only a filler, since all three settings are integers.
const std::vector<Setting> kGrain
    = { { "Granularity", 0, 10, false }, { "Scale", 0, 65, false }, { "Seed", 0, 3, false } };
const std::vector<Setting> kNoise = { { "Type", 0, 1, false }, { "Sigma noise", 10.0, 0, true } };

// Copies one byte per pixel, which makes it the floor for the 8-bit runs; a 16-bit grey image
// holds twice as many bytes.
void BM_Memcpy(benchmark::State& state)
{
    const std::vector<uint8_t> source(size_t(kWidth) * kHeight, 7);
    std::vector<uint8_t> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}

} // namespace

BENCHMARK(BM_Memcpy);
// The empty settings list yields an empty tree. What this run costs beyond the memcpy is mostly
// the executor's share, to be kept in mind when reading the other filters.
BENCHMARK_CAPTURE(runFilter, Copy_08, "Copy", 8, std::vector<Setting> {}, false);
BENCHMARK_CAPTURE(runFilter, AddNoise_08, "Add Noise", 8, kNoise, false);
BENCHMARK_CAPTURE(runFilter, FilmGrain_08, "Film Grain Generator", 8, kGrain, false);
// Differs from the run before it only in depth, and the preview run below differs from the 8-bit
// one only in its preview flag, so each comparison isolates one factor.
BENCHMARK_CAPTURE(runFilter, FilmGrain_16, "Film Grain Generator", 16, kGrain, false);
BENCHMARK_CAPTURE(runFilter, FilmGrainPreview_08, "Film Grain Generator", 8, kGrain, true);
