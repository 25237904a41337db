// Bitmap fills from each colour source and whole-bitmap copies between pixel formats on
// 4096 x 4096 images, beside a memcpy of the same bytes as the floor. Read the ratios of
// items (pixels) per second.

#include "DIBitmap.h"
#include "PixelFormat.h"
#include "SysCompAutoPtr.h"
#include "VLColorGradient.h"
#include "VLColorPattern.h"
#include "VLCreate.h"
#include "VLSolidColor.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

using namespace VL;

namespace {

constexpr int kSide = 4096;
// One factor is widened before multiplying, so the product is formed in 64 bits: 4096 x 4096 =
// 16,777,216 pixels, the item count of one full fill or copy.
constexpr int64_t kPixels = int64_t(kSide) * kSide;

using DibPtr = SysCompAutoPtr<DIBitmap>;
using FormatPtr = SysCompAutoPtr<PixelFormat>;

DibPtr makeDib(VLE_DIB_MODE mode, uint8_t depth, int w, int h)
{
    FormatPtr format(VL_CreatePixelFormat(mode, depth, false, false, true));
    return DibPtr(VL_CreateDIB(Size(w, h), format, nullptr, nullptr, 0, true));
}

// The generator has a fixed seed, so each run and each bitmap of the same size gets the same
// bytes. The whole buffer is filled, stride times height, including whatever padding the rows
// carry.
void fillRandom(DIBitmap& dib)
{
    std::mt19937 rng(20240611u);
    auto* bytes = static_cast<uint8_t*>(dib.getData());
    const size_t n = size_t(dib.stride()) * size_t(dib.height());
    for (size_t i = 0; i < n; ++i)
        bytes[i] = uint8_t(rng());
}

// The values travel as benchmark arguments and index kSourceNames, so both lists must keep the
// same order.
enum SourceKind { kSolid, kPattern, kGradient };
constexpr const char* kSourceNames[] = { "solid", "pattern", "gradient" };

// Builds the colour source for one run. Every kind passes through the setBitDepth call at the end,
// so the cases need not look at the depth. A kind added to the enum needs its own case, because
// the pointer is dereferenced right after the switch.
std::unique_ptr<RgbPattern_u32> makeSource(SourceKind kind, int depth)
{
    std::unique_ptr<RgbPattern_u32> source;
    switch (kind) {
    case kSolid: {
        auto solid = std::make_unique<VLSolidColor>(8);
        solid->r = 200;
        solid->g = 100;
        solid->b = 50;
        solid->a = 255;
        source = std::move(solid);
        break;
    }
    case kPattern: {
        // The tile is made with 8 bits even when the destination has 16, and it gets its random
        // bytes before the pattern receives it.
        DibPtr tile = makeDib(VLE_DIB_MODE_RGB, 8, 64, 64);
        fillRandom(*tile);
        source = std::make_unique<VLColorPattern>(tile, false);
        break;
    }
    case kGradient:
        source = std::make_unique<VLColorGradient>();
        break;
    }
    source->setBitDepth(depth);
    return source;
}

void BM_FillDIBRect(benchmark::State& state)
{
    const auto kind = SourceKind(state.range(0));
    const auto depth = uint8_t(state.range(1));
    DibPtr dib = makeDib(VLE_DIB_MODE_RGB, depth, kSide, kSide);
    const std::unique_ptr<RgbPattern_u32> source = makeSource(kind, depth);
    // An untimed first fill proves that the call works, since the timed loop doesn't look at the
    // result. The null test comes first so that a missing bitmap is never dereferenced.
    if (dib.isNull() || !VL_FillDIBRect(*dib, *source, Rect())) {
        state.SkipWithError("fill failed");
        return;
    }
    state.SetLabel(kSourceNames[kind]);
    for (auto _ : state) {
        benchmark::DoNotOptimize(VL_FillDIBRect(*dib, *source, Rect()));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
// Three sources times two depths give six runs; range(0) is the source and range(1) the depth, in
// the order of the argument names.
BENCHMARK(BM_FillDIBRect)
    ->ArgNames({ "source", "depth" })
    ->ArgsProduct({ { kSolid, kPattern, kGradient }, { 8, 16 } })
    ->Unit(benchmark::kMillisecond);

struct CopyCase {
    const char* name;
    VLE_DIB_MODE fromMode;
    uint8_t fromDepth;
    VLE_DIB_MODE toMode;
    uint8_t toDepth;
};

// Each row after the first changes one property of the 8-bit BGR source: channel order, depth or
// colour mode. The row index is the benchmark argument, and the registration takes its range from
// the array size.
constexpr CopyCase kCopies[] = {
    { "same format", VLE_DIB_MODE_BGR, 8, VLE_DIB_MODE_BGR, 8 },
    { "reorder", VLE_DIB_MODE_BGR, 8, VLE_DIB_MODE_RGB, 8 },
    { "depth up", VLE_DIB_MODE_BGR, 8, VLE_DIB_MODE_BGR, 16 },
    { "rgb to grey", VLE_DIB_MODE_BGR, 8, VLE_DIB_MODE_GREY, 8 },
};

void BM_CopyDIB(benchmark::State& state)
{
    const CopyCase& c = kCopies[state.range(0)];
    DibPtr src = makeDib(c.fromMode, c.fromDepth, kSide, kSide);
    DibPtr dst = makeDib(c.toMode, c.toDepth, kSide, kSide);
    if (src.isNull() || dst.isNull()) {
        state.SkipWithError("no bitmap");
        return;
    }
    fillRandom(*src);
    // The untimed copy checks that the conversion is supported and writes the destination once
    // before the clock starts.
    if (dst->copy(*src, nullptr, nullptr, nullptr) != VLE_SUCCESS) {
        state.SkipWithError("copy failed");
        return;
    }
    state.SetLabel(c.name);
    for (auto _ : state) {
        benchmark::DoNotOptimize(dst->copy(*src, nullptr, nullptr, nullptr));
        benchmark::ClobberMemory();
    }
    // Items are pixels, not bytes, so "depth up" counts the same items as "same format" although
    // its target channels are twice as wide.
    state.SetItemsProcessed(state.iterations() * kPixels);
}
// DenseRange includes its upper bound, hence the minus one: four cases give the arguments 0 to 3.
BENCHMARK(BM_CopyDIB)
    ->ArgName("case")
    ->DenseRange(0, int(std::size(kCopies)) - 1)
    ->Unit(benchmark::kMillisecond);

// The floor: the source bytes of an 8-bit BGR bitmap moved with memcpy.
void BM_CopyMemcpyFloor(benchmark::State& state)
{
    DibPtr src = makeDib(VLE_DIB_MODE_BGR, 8, kSide, kSide);
    DibPtr dst = makeDib(VLE_DIB_MODE_BGR, 8, kSide, kSide);
    fillRandom(*src);
    // Both bitmaps are made with the same format and size, so one byte count serves for both. With
    // unpadded rows it is 4096 x 3 x 4096 = 50,331,648 bytes.
    const size_t bytes = size_t(src->stride()) * kSide;
    std::memset(dst->getData(), 0, bytes); // page the destination in, as the copies do
    for (auto _ : state) {
        std::memcpy(dst->getData(), src->getData(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_CopyMemcpyFloor)->Unit(benchmark::kMillisecond);

} // namespace
