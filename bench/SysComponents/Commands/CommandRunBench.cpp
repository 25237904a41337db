// What a command run costs per pixel around a trivial pixel operation (invert three 8-bit
// channels): bound directly, bound through a 16-bit working format (two single-pixel
// conversions per pixel), and with a progress watch; beside a plain loop doing the same
// inversion on the same bytes as the floor. Read the ratios of items (pixels) per second.

#include "DIBitmap.h"
#include "IOCmdData.h"
#include "Pixel.h"
#include "PixelFormat.h"
#include "ProgressWatch.h"
#include "SysCompAutoPtr.h"
#include "VLBaseCmdContext.h"
#include "VLBaseCommand.h"
#include "VLCreate.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <random>

using namespace VL;

namespace {

constexpr int kSide = 1024;
constexpr int64_t kPixels = int64_t(kSide) * kSide;

using DibPtr = SysCompAutoPtr<DIBitmap>;
using FormatPtr = SysCompAutoPtr<PixelFormat>;

/// Inverts red, green and blue at 8 or 16 bits; `at16Only` leaves the 8-bit operation out,
/// so that 8-bit bitmaps bind through RGB at 16 bits.
class InvertCommand : public VLBaseCommand {
public:
    explicit InvertCommand(bool at16Only)
        : m_at16Only(at16Only)
    {
    }
    uint32_t getCmdID() const override { return VLBaseCmdContext::kBaseCmdID; }
    VLE_ERROR_CODE runPixel_RGB08(const Pixel& in, Pixel& out) override
    {
        return m_at16Only ? VLE_NOT_IMPLEMENTED : invert(in, out, 255);
    }
    VLE_ERROR_CODE runPixel_RGB16(const Pixel& in, Pixel& out) override
    {
        return invert(in, out, 32768);
    }

private:
    static VLE_ERROR_CODE invert(const Pixel& in, Pixel& out, unsigned int full)
    {
        unsigned int r = 0;
        unsigned int g = 0;
        unsigned int b = 0;
        if (const VLE_ERROR_CODE read
            = in.get3Values(r, g, b, VLE_CH_RED, VLE_CH_GREEN, VLE_CH_BLUE))
            return read;
        return out.set3Values(full - r, full - g, full - b, VLE_CH_RED, VLE_CH_GREEN, VLE_CH_BLUE);
    }

    bool m_at16Only;
};

/// An RGB 8-bit input of random bytes, an output and a context holding both.
struct Setup {
    Setup()
    {
        std::mt19937 rng(20240611u);
        for (int y = 0; y < kSide; ++y) {
            uint8_t* row = input->pixelAddress(y, 0);
            for (int i = 0; i < kSide * 3; ++i)
                row[i] = uint8_t(rng());
        }
        const DIBitmap* inputs[] = { input };
        DIBitmap* outputs[] = { output };
        SysCompAutoPtr<IOCmdData> data(VL_CreateIOCmdData(inputs, outputs, 1, 1));
        VL_CannotFail(context.setIOCmdData(data), "the bitmaps were just made for this context");
    }

    /// Every output byte is the inverted input byte (8-bit inversion is exact through 16
    /// bits only up to rounding, hence the tolerance).
    bool inverted(int tolerance) const
    {
        for (int y = 0; y < kSide; ++y) {
            const uint8_t* in = input->pixelAddress(y, 0);
            const uint8_t* out = output->pixelAddress(y, 0);
            for (int i = 0; i < kSide * 3; ++i)
                if (std::abs(int(out[i]) - (255 - int(in[i]))) > tolerance)
                    return false;
        }
        return true;
    }

    FormatPtr format { VL_CreatePixelFormat(VLE_DIB_MODE_BGR, 8, false, false, true) };
    DibPtr input { VL_CreateDIB(Size(kSide, kSide), format, nullptr, nullptr, 0, true) };
    DibPtr output { VL_CreateDIB(Size(kSide, kSide), format, nullptr, nullptr, 0, true) };
    VLBaseCmdContext context;
};

void runCommand(benchmark::State& state, bool converting, bool withWatch, int tolerance)
{
    Setup setup;
    InvertCommand command(converting);
    if (command.setContext(setup.context) != VLE_SUCCESS) {
        state.SkipWithError("binding failed");
        return;
    }
    SysCompAutoPtr<ProgressWatch> watch(withWatch ? VL_CreateProgressWatch(0, nullptr) : nullptr);
    if (command.run(watch) != VLE_SUCCESS || !setup.inverted(tolerance)) {
        state.SkipWithError("wrong result");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(command.run(watch));
    state.SetItemsProcessed(state.iterations() * kPixels);
}

void BM_CommandRun_Direct(benchmark::State& state) { runCommand(state, false, false, 0); }
void BM_CommandRun_DirectWithWatch(benchmark::State& state) { runCommand(state, false, true, 0); }
void BM_CommandRun_Converting(benchmark::State& state) { runCommand(state, true, false, 1); }

/// The floor: the same inversion as a plain loop over the same rows.
void BM_PlainLoop(benchmark::State& state)
{
    Setup setup;
    for (auto _ : state) {
        for (int y = 0; y < kSide; ++y) {
            const uint8_t* in = setup.input->pixelAddress(y, 0);
            uint8_t* out = setup.output->pixelAddress(y, 0);
            for (int i = 0; i < kSide * 3; ++i)
                out[i] = uint8_t(255 - in[i]);
        }
        benchmark::ClobberMemory();
    }
    if (!setup.inverted(0))
        state.SkipWithError("wrong result");
    state.SetItemsProcessed(state.iterations() * kPixels);
}

} // namespace

BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommandRun_Direct)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommandRun_DirectWithWatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommandRun_Converting)->Unit(benchmark::kMillisecond);
