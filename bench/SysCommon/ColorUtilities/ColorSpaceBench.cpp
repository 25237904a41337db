// Per-pixel colour-space conversions over a 1024 x 1024 RGB image, beside LittleCMS on the same
// pixels and a memcpy of the same bytes as the floor. Read the ratios of items per second.

#include "CS_HSV.h"
#include "CS_Lab.h"

#include <benchmark/benchmark.h>

#ifdef VL_HAVE_LCMS2
#include <lcms2.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

using namespace VL;

namespace {

constexpr size_t kPixels = 1024 * 1024;

struct Images {
    std::vector<uint8_t> rgb08; // R, G, B bytes
    std::vector<uint16_t> rgb16; // full scale 32768
    std::vector<uint8_t> lab08; // unit-range Lab of rgb08
    std::vector<uint16_t> lab16; // unit-range Lab of rgb16

    Images()
        : rgb08(kPixels * 3)
        , rgb16(kPixels * 3)
        , lab08(kPixels * 3)
        , lab16(kPixels * 3)
    {
        std::mt19937 rng(20240611u);
        std::uniform_int_distribution<int> byte(0, 255), word(0, 32768);
        for (size_t i = 0; i < kPixels * 3; ++i) {
            rgb08[i] = uint8_t(byte(rng));
            rgb16[i] = uint16_t(word(rng));
        }
        for (size_t p = 0; p < kPixels * 3; p += 3) {
            VL_SrgbToUnitLab_08(
                rgb08[p], rgb08[p + 1], rgb08[p + 2], lab08[p], lab08[p + 1], lab08[p + 2]);
            VL_SrgbToUnitLab_16(
                rgb16[p], rgb16[p + 1], rgb16[p + 2], lab16[p], lab16[p + 1], lab16[p + 2]);
        }
    }
};

const Images& images()
{
    static const Images data;
    return data;
}

// Our conversions at one depth, over that depth's copy of the image.
template <typename T> struct Depth;
template <> struct Depth<uint8_t> {
    static constexpr double full = 255.0;
    static constexpr auto toLab = &VL_SrgbToUnitLab_08;
    static constexpr auto toRgb = &VL_UnitLabToRgb_08;
    static constexpr auto toHsv = &VL_RgbToHsv_08;
    static const std::vector<uint8_t>& rgb() { return images().rgb08; }
    static const std::vector<uint8_t>& lab() { return images().lab08; }
};
template <> struct Depth<uint16_t> {
    static constexpr double full = 32768.0;
    static constexpr auto toLab = &VL_SrgbToUnitLab_16;
    static constexpr auto toRgb = &VL_UnitLabToRgb_16;
    static constexpr auto toHsv = &VL_RgbToHsv_16;
    static const std::vector<uint16_t>& rgb() { return images().rgb16; }
    static const std::vector<uint16_t>& lab() { return images().lab16; }
};

// Runs convert(c0, c1, c2, out0, out1, out2) over every pixel per iteration.
template <typename T, typename Convert>
void runPerPixel(
    benchmark::State& state, const std::vector<T>& in, std::vector<T>& out, Convert convert)
{
    for (auto _ : state) {
        for (size_t p = 0; p < kPixels * 3; p += 3)
            convert(in[p], in[p + 1], in[p + 2], out[p], out[p + 1], out[p + 2]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPixels));
}

// Unit-range Lab of an RGB colour (both 0..1) is the real conversion's within tolerance.
bool labCloseToReal(const double (&rgb)[3], const double (&lab)[3], double tolerance)
{
    double ref[3];
    VL_SrgbToUnitLab(rgb[0], rgb[1], rgb[2], ref[0], ref[1], ref[2]);
    for (int c = 0; c < 3; ++c)
        if (std::fabs(ref[c] - lab[c]) > tolerance)
            return false;
    return true;
}

// Every 4099th pixel of an RGB image and its Lab image, as reals 0..1.
template <typename T, typename Check>
bool samplesPass(const std::vector<T>& rgb, const std::vector<T>& lab, Check check)
{
    const double k = 1.0 / Depth<T>::full;
    for (size_t p = 0; p < rgb.size(); p += 3 * 4099) {
        const double r[3] = { rgb[p] * k, rgb[p + 1] * k, rgb[p + 2] * k };
        const double l[3] = { lab[p] * k, lab[p + 1] * k, lab[p + 2] * k };
        if (!check(r, l))
            return false;
    }
    return true;
}

template <typename T> void BM_Memcpy(benchmark::State& state)
{
    const auto& src = Depth<T>::rgb();
    std::vector<T> dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size() * sizeof(T));
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPixels));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size() * sizeof(T)));
    if (dst != src)
        state.SkipWithError("memcpy copied something else");
}
BENCHMARK_TEMPLATE(BM_Memcpy, uint8_t);
BENCHMARK_TEMPLATE(BM_Memcpy, uint16_t);

template <typename T> void BM_RgbToLab(benchmark::State& state)
{
    const auto& in = Depth<T>::rgb();
    std::vector<T> out(in.size());
    runPerPixel(state, in, out, Depth<T>::toLab);
    // Truncation leaves each channel within one step below the real value.
    if (!samplesPass(in, out, [](const double(&rgb)[3], const double(&lab)[3]) {
            return labCloseToReal(rgb, lab, 1.0 / Depth<T>::full);
        }))
        state.SkipWithError("Lab differs from the real conversion");
}
BENCHMARK_TEMPLATE(BM_RgbToLab, uint8_t)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_RgbToLab, uint16_t)->Unit(benchmark::kMillisecond);

template <typename T> void BM_LabToRgb(benchmark::State& state)
{
    const auto& in = Depth<T>::lab();
    std::vector<T> out(in.size());
    runPerPixel(state, in, out, Depth<T>::toRgb);
    // The colour comes back: its Lab is the stored one within a few steps (8-bit Lab reads a
    // and b on the scale 255).
    if (!samplesPass(out, in, [](const double(&rgb)[3], const double(&lab)[3]) {
            return labCloseToReal(rgb, lab, 3.0 / 255);
        }))
        state.SkipWithError("Lab to RGB does not give the stored colour back");
}
BENCHMARK_TEMPLATE(BM_LabToRgb, uint8_t)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_LabToRgb, uint16_t)->Unit(benchmark::kMillisecond);

template <typename T> void BM_RgbToHsv(benchmark::State& state)
{
    const auto& in = Depth<T>::rgb();
    std::vector<T> out(in.size());
    runPerPixel(state, in, out, Depth<T>::toHsv);
    for (size_t p = 0; p < in.size(); p += 3 * 4099) {
        if (out[p + 2] != std::max({ in[p], in[p + 1], in[p + 2] })) {
            state.SkipWithError("HSV value is not the largest channel");
            break;
        }
    }
}
BENCHMARK_TEMPLATE(BM_RgbToHsv, uint8_t)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_RgbToHsv, uint16_t)->Unit(benchmark::kMillisecond);

#ifdef VL_HAVE_LCMS2

// LittleCMS's sRGB to its D50 Lab profile, relative colorimetric, on the same pixels: with its
// default optimisation (pre-linearisation and a colour lookup table) and, for the doubles, with
// cmsFLAGS_NOOPTIMIZE (evaluating the curves and matrices per pixel, as we do).
class LcmsRun {
public:
    LcmsRun(bool toLab, cmsUInt32Number inFormat, cmsUInt32Number outFormat, cmsUInt32Number flags)
    {
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        cmsHPROFILE lab = cmsCreateLab4Profile(cmsD50_xyY());
        m_transform = toLab ? cmsCreateTransform(
                          srgb, inFormat, lab, outFormat, INTENT_RELATIVE_COLORIMETRIC, flags)
                            : cmsCreateTransform(lab, inFormat, srgb, outFormat,
                                INTENT_RELATIVE_COLORIMETRIC, flags);
        cmsCloseProfile(srgb);
        cmsCloseProfile(lab);
    }
    ~LcmsRun()
    {
        if (m_transform)
            cmsDeleteTransform(m_transform);
    }
    LcmsRun(const LcmsRun&) = delete;
    LcmsRun& operator=(const LcmsRun&) = delete;

    template <typename In, typename Out>
    void run(benchmark::State& state, const In* in, Out* out) const
    {
        if (!m_transform) {
            state.SkipWithError("LittleCMS transform could not be made");
            return;
        }
        for (auto _ : state) {
            cmsDoTransform(m_transform, in, out, cmsUInt32Number(kPixels));
            benchmark::DoNotOptimize(out);
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPixels));
    }

private:
    cmsHTRANSFORM m_transform = nullptr;
};

// LittleCMS's 8-bit Lab (L 0..255, a and b + 128) is close to our 8-bit encoding: within two
// steps after rounding differences.
void checkLab08(benchmark::State& state, const std::vector<uint8_t>& lcmsLab)
{
    const auto& ours = images().lab08;
    for (size_t p = 0; p < ours.size(); p += 4099) {
        if (std::abs(int(ours[p]) - int(lcmsLab[p])) > 2) {
            state.SkipWithError("LittleCMS 8-bit Lab differs from ours");
            return;
        }
    }
}

void BM_Lcms_RgbToLab_08(benchmark::State& state)
{
    const auto& in = images().rgb08;
    std::vector<uint8_t> out(in.size());
    LcmsRun(true, TYPE_RGB_8, TYPE_Lab_8, 0).run(state, in.data(), out.data());
    checkLab08(state, out);
}
BENCHMARK(BM_Lcms_RgbToLab_08)->Unit(benchmark::kMillisecond);

void BM_Lcms_RgbToLabDbl_08_NoOptimize(benchmark::State& state)
{
    const auto& in = images().rgb08;
    std::vector<double> out(in.size());
    LcmsRun(true, TYPE_RGB_8, TYPE_Lab_DBL, cmsFLAGS_NOOPTIMIZE).run(state, in.data(), out.data());
    for (size_t p = 0; p < in.size(); p += 3 * 4099) {
        double l, a, b;
        VL_SrgbToUnitLab(in[p] / 255.0, in[p + 1] / 255.0, in[p + 2] / 255.0, l, a, b);
        if (std::fabs(out[p] - 100.0 * l) > 0.05) {
            state.SkipWithError("LittleCMS Lab differs from ours");
            break;
        }
    }
}
BENCHMARK(BM_Lcms_RgbToLabDbl_08_NoOptimize)->Unit(benchmark::kMillisecond);

void BM_Lcms_LabToRgb_08(benchmark::State& state)
{
    const auto& in = images().lab08;
    std::vector<uint8_t> out(in.size());
    LcmsRun(false, TYPE_Lab_8, TYPE_RGB_8, 0).run(state, in.data(), out.data());
    const auto& rgb = images().rgb08;
    for (size_t p = 0; p < in.size(); p += 3 * 4099) {
        if (std::abs(int(out[p + 1]) - int(rgb[p + 1])) > 40) {
            state.SkipWithError("LittleCMS Lab to RGB does not come back to the source colour");
            break;
        }
    }
}
BENCHMARK(BM_Lcms_LabToRgb_08)->Unit(benchmark::kMillisecond);

void BM_Lcms_LabDblToRgb_08_NoOptimize(benchmark::State& state)
{
    // Our 8-bit Lab pixels as real L, a, b, decoded outside the loop.
    const auto& lab08 = images().lab08;
    std::vector<double> in(lab08.size());
    for (size_t p = 0; p < in.size(); p += 3) {
        in[p] = 100.0 * lab08[p] / 255.0;
        in[p + 1] = lab08[p + 1] - 128.0;
        in[p + 2] = lab08[p + 2] - 128.0;
    }
    std::vector<uint8_t> out(in.size());
    LcmsRun(false, TYPE_Lab_DBL, TYPE_RGB_8, cmsFLAGS_NOOPTIMIZE).run(state, in.data(), out.data());
    std::vector<uint8_t> ours(3);
    for (size_t p = 0; p < in.size(); p += 3 * 4099) {
        VL_UnitLabToRgb_08(lab08[p], lab08[p + 1], lab08[p + 2], ours[0], ours[1], ours[2]);
        if (std::abs(int(out[p]) - int(ours[0])) > 2) {
            state.SkipWithError("LittleCMS Lab to RGB differs from ours");
            break;
        }
    }
}
BENCHMARK(BM_Lcms_LabDblToRgb_08_NoOptimize)->Unit(benchmark::kMillisecond);

// LittleCMS's 16-bit RGB runs 0..65535: the same colours as our 0..32768 pixels, doubled.
const std::vector<uint16_t>& lcmsRgb16()
{
    static const std::vector<uint16_t> data = [] {
        std::vector<uint16_t> out(images().rgb16.size());
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = uint16_t(std::min(65535, 2 * int(images().rgb16[i])));
        return out;
    }();
    return data;
}

void BM_Lcms_RgbToLab_16(benchmark::State& state)
{
    const auto& in = lcmsRgb16();
    std::vector<uint16_t> out(in.size());
    LcmsRun(true, TYPE_RGB_16, TYPE_Lab_16, 0).run(state, in.data(), out.data());
    // TYPE_Lab_16 holds L * 655.35: compare with ours at L / 100 * 32768.
    const auto& ours = images().lab16;
    for (size_t p = 0; p < in.size(); p += 3 * 4099) {
        if (std::fabs(out[p] / 65535.0 - ours[p] / 32768.0) > 0.002) {
            state.SkipWithError("LittleCMS 16-bit Lab differs from ours");
            break;
        }
    }
}
BENCHMARK(BM_Lcms_RgbToLab_16)->Unit(benchmark::kMillisecond);

void BM_Lcms_LabToRgb_16(benchmark::State& state)
{
    // Lab in LittleCMS's 16-bit encoding, made from its own forward transform outside the loop.
    const auto& rgb = lcmsRgb16();
    std::vector<uint16_t> lab(rgb.size()), out(rgb.size());
    {
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        cmsHPROFILE labProfile = cmsCreateLab4Profile(cmsD50_xyY());
        cmsHTRANSFORM forward = cmsCreateTransform(
            srgb, TYPE_RGB_16, labProfile, TYPE_Lab_16, INTENT_RELATIVE_COLORIMETRIC, 0);
        cmsDoTransform(forward, rgb.data(), lab.data(), cmsUInt32Number(kPixels));
        cmsDeleteTransform(forward);
        cmsCloseProfile(srgb);
        cmsCloseProfile(labProfile);
    }
    LcmsRun(false, TYPE_Lab_16, TYPE_RGB_16, 0).run(state, lab.data(), out.data());
    // Its optimised lookup table is coarse near the gamut's edges (thousands of steps for
    // saturated colours), so only the mean error is checked.
    double error = 0.0;
    size_t count = 0;
    for (size_t p = 0; p < rgb.size(); p += 4099, ++count)
        error += std::abs(int(out[p]) - int(rgb[p]));
    if (error / double(count) > 0.01 * 65535)
        state.SkipWithError("LittleCMS 16-bit Lab to RGB does not come back");
}
BENCHMARK(BM_Lcms_LabToRgb_16)->Unit(benchmark::kMillisecond);

#endif // VL_HAVE_LCMS2

} // namespace
