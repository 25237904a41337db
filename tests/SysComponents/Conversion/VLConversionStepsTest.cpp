// Values produced by the conversion steps: hand-worked cases, a slow reference of the copy and
// alpha steps, round trips and agreement between depths.
#include "VLBasePixFormatConverter.h"

#include "CS_Cmyk.h"
#include "CS_HSV.h"
#include "CS_YCbCr.h"
#include "ConverterTestSupport_p.h"
#include "PixelFormat.h"
#include "PixelInterpolator.h"
#include "VLColorModel.h"
#include "VLErrors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace vl_conversion_steps_test {
using namespace VL;
using VL::Test::Fmt;
using VL::Test::FormatPtr;
using VL::Test::Row;
using namespace VL::Test::ModeNames;

constexpr VLE_DIB_COLOR_CHANNEL R = VLE_CH_RED;
constexpr VLE_DIB_COLOR_CHANNEL G = VLE_CH_GREEN;
constexpr VLE_DIB_COLOR_CHANNEL B = VLE_CH_BLUE;
// This is the alpha channel. The Lab channels VLE_CH_A and VLE_CH_B are always spelled out in the
// tables below, so that they are not mixed up with this constant or with blue.
constexpr VLE_DIB_COLOR_CHANNEL A = VLE_CH_ALPHA;

using Values = std::vector<std::pair<VLE_DIB_COLOR_CHANNEL, double>>;

/// Converts one pixel and compares the named target channels. `before` is written into the
/// target pixel first.
struct PixelCase {
    const char* name;
    Fmt source;
    // Channels left out of the list stay 0, because Row fills its bytes with zeros when it is
    // built.
    Values in;
    Fmt target;
    // Only the channels listed here are compared, so a case can leave a channel unchecked by
    // omitting it.
    Values expected;
    // This shows whether a step keeps or overwrites what the target held. With alpha 77 written
    // first, a result of 77 means kept and full scale means written as opaque.
    Values before = {};
};

// Every case runs twice on the same values, pixel 0 through convertPixel and pixel 1 through
// convertRow, with one converter. The function returns void because the ASSERT macros need that; a
// failed conversion call therefore ends it and skips the remaining cases, while a wrong value is
// only recorded.
void checkPixelCases(const std::vector<PixelCase>& cases)
{
    for (const PixelCase& c : cases) {
        // The trace lives for one loop pass, so a failure message carries the name of the case it
        // belongs to.
        SCOPED_TRACE(c.name);
        // Two pixels: a single-pixel call and a row call must agree.
        Row source(c.source, 2);
        Row target(c.target, 2);
        for (int i = 0; i < 2; ++i) {
            for (const auto& [channel, value] : c.in)
                source.set(i, channel, value);
            for (const auto& [channel, value] : c.before)
                target.set(i, channel, value);
        }
        VL::Test::ConverterPtr converter
            = VL::Test::makeConverter(source.format(), target.format());
        // Values are compared exactly, also at 64 bits, so real-valued cases should use binary
        // fractions such as 0.25 or 0.125 that lose nothing on the way.
        ASSERT_EQ(converter->convertPixel(source.at(0), target.at(0)), VLE_SUCCESS);
        // The row call starts at pixel 1 and covers one pixel. Each Row has a single cursor, so
        // at(1) moves the cursor that at(0) attached for the call above; the two calls have to
        // stay separate statements.
        ASSERT_EQ(converter->convertRow(source.at(1), target.at(1), 2 - 1), VLE_SUCCESS);
        for (int i = 0; i < 2; ++i)
            for (const auto& [channel, value] : c.expected)
                EXPECT_EQ(target.get(i, channel), value) << "pixel " << i << " channel " << channel;
    }
}

// Premultiplying computes colour * alpha / full scale and drops the fraction: 100 * 128 / 255 =
// 50.19 gives 50, and CMYK 200 * 51 / 255 gives 40. Unpremultiplying computes colour * full scale
// / alpha: 64 * 255 / 128 = 127.5 gives 127, and 200 * 255 / 100 = 510 is clamped to 255. Alpha 0
// turns colour to 0 in the first direction and leaves it alone in the second.
TEST(ConversionStepsTest, AlphaStepsFollowTheirHandWorkedValues)
{
    // Full scale is 2^15 at 16 bits and 2^30 at 32 bits, not the largest number the element can
    // store, so these are the values that mean opaque.
    const double F16 = 32768, F32 = 1073741824;
    checkPixelCases({
        { "premultiply 8: half alpha halves full colour", { RGB, 8, true },
            { { R, 255 }, { G, 100 }, { B, 0 }, { A, 128 } }, { RGB, 8, true, true },
            { { R, 128 }, { G, 50 }, { B, 0 }, { A, 128 } } },
        { "premultiply 8: transparent clears colour", { RGB, 8, true },
            { { R, 255 }, { G, 7 }, { B, 9 }, { A, 0 } }, { RGB, 8, true, true },
            { { R, 0 }, { G, 0 }, { B, 0 }, { A, 0 } } },
        { "premultiply 8: opaque keeps colour", { BGR, 8, true },
            { { R, 201 }, { G, 7 }, { A, 255 } }, { BGR, 8, true, true },
            { { R, 201 }, { G, 7 }, { A, 255 } } },
        { "premultiply 16", { RGB, 16, true }, { { R, 0x8000 }, { G, 0x4000 }, { A, 0x4000 } },
            { RGB, 16, true, true }, { { R, 0x4000 }, { G, 0x2000 }, { A, 0x4000 } } },
        { "premultiply 16 opaque", { RGB, 16, true }, { { R, 0x1234 }, { A, F16 } },
            { RGB, 16, true, true }, { { R, 0x1234 }, { A, F16 } } },
        { "premultiply CMYK writes all four", { CMYK, 8, true },
            { { VLE_CH_C, 255 }, { VLE_CH_M, 200 }, { VLE_CH_Y, 100 }, { VLE_CH_K, 50 },
                { A, 51 } },
            { CMYK, 8, true, true },
            { { VLE_CH_C, 51 }, { VLE_CH_M, 40 }, { VLE_CH_Y, 20 }, { VLE_CH_K, 10 } } },
        { "unpremultiply 8 truncates", { RGB, 8, true, true }, { { R, 64 }, { A, 128 } },
            { RGB, 8, true }, { { R, 127 }, { A, 128 } } },
        { "unpremultiply 8 transparent keeps colour", { RGB, 8, true, true },
            { { R, 64 }, { A, 0 } }, { RGB, 8, true }, { { R, 64 }, { A, 0 } } },
        { "unpremultiply clamps colour above its alpha", { RGB, 8, true, true },
            { { R, 200 }, { G, 50 }, { A, 100 } }, { RGB, 8, true }, { { R, 255 }, { G, 127 } } },
        { "unpremultiply 32", { RGB, 32, true, true }, { { R, F32 / 4 }, { A, F32 / 2 } },
            { RGB, 32, true }, { { R, F32 / 2 }, { A, F32 / 2 } } },
        { "unpremultiply 64", { GREY, 64, true, true }, { { VLE_CH_GREY, 0.25 }, { A, 0.5 } },
            { GREY, 64, true }, { { VLE_CH_GREY, 0.5 }, { A, 0.5 } } },
        { "add alpha keeps the row's alpha", { RGB, 8 }, { { R, 1 }, { G, 2 }, { B, 3 } },
            { BGR, 8, true }, { { R, 1 }, { G, 2 }, { B, 3 }, { A, 77 } }, { { A, 77 } } },
        { "add premultiplied alpha writes opaque", { RGB, 16 }, { { R, 1 }, { G, 2 }, { B, 3 } },
            { RGB, 16, true, true, false }, { { R, 1 }, { G, 2 }, { B, 3 }, { A, F16 } },
            { { A, 77 } } },
    });
}

// Going from 32 to 8 bits is a shift by 22 capped at 255: 255 * 2^22 gives 255, one less gives
// 254, and full scale 2^30 would give 256 without the cap. Going from 8 to 16 bits, 128 becomes
// (128 * 32896 + 128) >> 8 = 16448, and from 16 to 8 that value returns as 16448 / 128 = 128.
TEST(ConversionStepsTest, CopyStepsFollowTheirHandWorkedValues)
{
    const double F32 = 1073741824;
    checkPixelCases({
        { "32 to 8: full scale", { GREY, 32 }, { { VLE_CH_GREY, F32 } }, { GREY, 8 },
            { { VLE_CH_GREY, 255 } } },
        { "32 to 8: 255 * 2^22", { GREY, 32 }, { { VLE_CH_GREY, 255.0 * 4194304 } }, { GREY, 8 },
            { { VLE_CH_GREY, 255 } } },
        { "32 to 8: one less", { GREY, 32 }, { { VLE_CH_GREY, 255.0 * 4194304 - 1 } }, { GREY, 8 },
            { { VLE_CH_GREY, 254 } } },
        { "8 to 32: full scale stays full scale", { GREY, 8, true },
            { { VLE_CH_GREY, 255 }, { A, 255 } }, { GREY, 32, true },
            { { VLE_CH_GREY, F32 }, { A, F32 } } },
        { "16 to 8", { RGB, 16 }, { { R, 32768 }, { G, 32767 }, { B, 16448 } }, { RGB, 8 },
            { { R, 255 }, { G, 255 }, { B, 128 } } },
        { "8 to 16", { RGB, 8 }, { { R, 128 }, { G, 255 }, { B, 1 } }, { BGR, 16 },
            { { R, 16448 }, { G, 32768 }, { B, 129 } } },
        { "16 to 32 and back", { LAB, 16 }, { { VLE_CH_L, 32768 }, { VLE_CH_A, 3 } }, { LAB, 32 },
            { { VLE_CH_L, F32 }, { VLE_CH_A, 3 << 15 } } },
        { "alpha dropped", { RGB, 8, true }, { { R, 9 }, { A, 200 } }, { RGB, 8 }, { { R, 9 } } },
        { "alpha moved to the front", { RGB, 8, true },
            { { R, 9 }, { G, 8 }, { B, 7 }, { A, 200 } }, { RGB, 8, true, false, false },
            { { R, 9 }, { G, 8 }, { B, 7 }, { A, 200 } } },
        { "reals reordered", { RGB, 64, true }, { { R, 0.25 }, { B, 0.75 }, { A, 0.5 } },
            { BGR, 64, true, false, false }, { { R, 0.25 }, { B, 0.75 }, { A, 0.5 } } },
    });
}

TEST(ConversionStepsTest, RgbStorageOrdersSwapTheOuterBytes)
{
    // Rows of several lengths: whole blocks of 16 pixels and the pixels after them.
    for (int count : { 3, 16, 37 }) {
        SCOPED_TRACE(testing::Message() << count << " pixels");
        Row rgb({ RGB, 8 }, count);
        Row bgr({ BGR, 8 }, count);
        // Bytes are written straight into the row, whose pixels lie next to each other. The step
        // of 7 wraps at 256 and repeats only after 256 bytes, so the 111 bytes of the longest row
        // all differ and a misplaced byte shows up.
        for (int i = 0; i < 3 * count; ++i)
            rgb.pixel(0)[i] = uint8_t(10 + 7 * i);
        // An ASSERT is used here and in the loop below, so the first wrong pixel ends the test
        // instead of printing one failure per pixel.
        ASSERT_EQ(VL::Test::convertAll(rgb, bgr), VLE_SUCCESS);
        for (int p = 0; p < count; ++p) {
            const uint8_t* in = rgb.pixel(p);
            const uint8_t* out = bgr.pixel(p);
            ASSERT_EQ(out[0], in[2]) << p;
            ASSERT_EQ(out[1], in[1]) << p;
            ASSERT_EQ(out[2], in[0]) << p;
        }
        // pixel(count) is one past the last pixel. Reading it is valid because Row allocates 64
        // bytes more than its pixels need, and those bytes start as 0.
        EXPECT_EQ(bgr.pixel(count)[0], 0); // nothing written past the row
    }
}

// CMYK values here are full scale for white: grey goes into K with C, M and Y at full scale,
// except that black sets all four to 0. For RGB (255, 128, 0), K is the largest channel, 255, and
// the others are taken relative to it. Neutral Cb and Cr are half of full scale: 128, 16384, 2^29
// or 0.5. HSV to grey takes V alone, which is why pure red gives 255.
TEST(ConversionStepsTest, ModeStepsFollowTheirHandWorkedValues)
{
    using C = VLE_DIB_COLOR_CHANNEL;
    const C c = VLE_CH_C, m = VLE_CH_M, y = VLE_CH_Y, k = VLE_CH_K;
    const C grey = VLE_CH_GREY, Y = VLE_CH_YY, Cb = VLE_CH_CB, Cr = VLE_CH_CR;
    const C h = VLE_CH_H, s = VLE_CH_S, v = VLE_CH_V;
    // Half of this, 2^29, is the neutral chroma expected at 32 bits, and it is exact as a double.
    const double F32 = 1073741824;
    checkPixelCases({
        { "grey to CMYK", { GREY, 8 }, { { grey, 200 } }, { CMYK, 8 },
            { { c, 255 }, { m, 255 }, { y, 255 }, { k, 200 } } },
        { "black grey to CMYK", { GREY, 8 }, { { grey, 0 } }, { CMYK, 8 },
            { { c, 0 }, { m, 0 }, { y, 0 }, { k, 0 } } },
        { "grey to CMYK 16", { GREY, 16 }, { { grey, 32768 } }, { CMYK, 16 },
            { { c, 32768 }, { m, 32768 }, { y, 32768 }, { k, 32768 } } },
        { "RGB to CMYK", { RGB, 8 }, { { R, 255 }, { G, 128 }, { B, 0 } }, { CMYK, 8 },
            { { c, 255 }, { m, 128 }, { y, 0 }, { k, 255 } } },
        { "BGR to CMYK", { BGR, 8 }, { { R, 255 }, { G, 128 }, { B, 0 } }, { CMYK, 8 },
            { { c, 255 }, { m, 128 }, { y, 0 }, { k, 255 } } },
        { "grey to YCbCr 8", { GREY, 8 }, { { grey, 77 } }, { YCC, 8 },
            { { Y, 77 }, { Cb, 128 }, { Cr, 128 } } },
        { "grey to YCbCr 16", { GREY, 16 }, { { grey, 77 } }, { YCC, 16 },
            { { Y, 77 }, { Cb, 16384 }, { Cr, 16384 } } },
        { "grey to YCbCr 32", { GREY, 32 }, { { grey, 77 } }, { YCC, 32 },
            { { Y, 77 }, { Cb, F32 / 2 }, { Cr, F32 / 2 } } },
        { "grey to YCbCr 64", { GREY, 64 }, { { grey, 0.25 } }, { YCC, 64 },
            { { Y, 0.25 }, { Cb, 0.5 }, { Cr, 0.5 } } },
        { "grey to HSV", { GREY, 16 }, { { grey, 1234 } }, { HSV, 16 },
            { { h, 0 }, { s, 0 }, { v, 1234 } } },
        { "YCbCr to grey copies Y", { YCC, 8 }, { { Y, 90 }, { Cb, 3 }, { Cr, 250 } }, { GREY, 8 },
            { { grey, 90 } } },
        { "HSV red to grey is white", { HSV, 8 }, { { h, 0 }, { s, 255 }, { v, 255 } }, { GREY, 8 },
            { { grey, 255 } } },
        { "YCbCr with alpha to grey 32", { YCC, 32, true }, { { Y, 5 }, { A, 6 } },
            { GREY, 32, true }, { { grey, 5 }, { A, 6 } } },
        { "HSV with alpha to grey 64", { HSV, 64, true, false, false }, { { v, 0.5 }, { A, 0.25 } },
            { GREY, 64, true }, { { grey, 0.5 }, { A, 0.25 } } },
        { "grey with alpha to RGB 64", { GREY, 64, true }, { { grey, 0.75 }, { A, 0.125 } },
            { RGB, 64, true }, { { R, 0.75 }, { G, 0.75 }, { B, 0.75 }, { A, 0.125 } } },
        { "grey to RGB 16", { GREY, 16 }, { { grey, 300 } }, { BGR, 16 },
            { { R, 300 }, { G, 300 }, { B, 300 } } },
        { "Lab alpha carried", { LAB, 8, true },
            { { VLE_CH_L, 255 }, { VLE_CH_A, 128 }, { VLE_CH_B, 128 }, { A, 33 } },
            { RGB, 8, true }, { { A, 33 } } },
    });
}

// The two dummies only supply non-null addresses for the planner test. They are never called when
// the planner behaves as expected.
VLE_ERROR_CODE dummyPixel(const Pixel&, Pixel&) { return VLE_SUCCESS; }
VLE_ERROR_CODE dummyRow(const Pixel&, Pixel&, uint32_t) { return VLE_SUCCESS; }

// The return value and the two routines are separate answers. A pair can be accepted as a mode
// change and still leave both routines null, as Lab to CMYK does, so a caller must look at the
// routines as well as the result.
TEST(ConversionStepsTest, ModePlannerRefusesWhatItDoesNotServe)
{
    const auto* modes = VLBasePixFormatConverter::getAtomicAssistant(2);
    // The pointer is used inside the loop below, so a null result has to end the test here.
    ASSERT_NE(modes, nullptr);
    struct Case {
        const char* name;
        Fmt from;
        Fmt to;
        // The expected return value of planStep. It says nothing about the routines, which must be
        // null in every case of this table.
        bool answer;
    };
    const Case cases[] = {
        { "Lab to CMYK is its kind but has no routine", { LAB, 8 }, { CMYK, 8 }, true },
        { "indexed", { IDX, 8 }, { RGB, 8 }, false },
        { "equal modes", { LAB, 8 }, { LAB, 8 }, false },
        { "RGB storage orders", { RGB, 8 }, { BGR, 8 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FormatPtr from = VL::Test::makeFormat(c.from);
        const FormatPtr to = VL::Test::makeFormat(c.to);
        // Both pointers start non-null in each pass, so the null checks below pass only if
        // planStep itself clears them, including when it returns false.
        VLBasePixFormatConverter::PixelStepFn pixelFn = &dummyPixel;
        VLBasePixFormatConverter::RowStepFn rowFn = &dummyRow;
        EXPECT_EQ(modes->planStep(*from, *to, pixelFn, rowFn), c.answer);
        EXPECT_EQ(pixelFn, nullptr);
        EXPECT_EQ(rowFn, nullptr);
    }
}

// ---- mode steps against their colour-space functions ------------------------------------

using Channels = std::vector<double>;
using SpaceFn = Channels (*)(const Channels&);

/// The colour-space function Fn of In channels to Out channels, on values of type T.
template <class T, int In, int Out, auto Fn> Channels applyFn(const Channels& v)
{
    // Four elements hold the larger of the two output counts, and only the first Out are returned.
    // The if constexpr chain drops the calls whose argument count does not suit Fn, so one
    // template serves 3 to 4, 4 to 3 and 3 to 3 channels. For integer T the inputs must be whole
    // numbers within range, since T(v) would cut off a fraction.
    T o[4] = {};
    if constexpr (In == 4)
        Fn(T(v[0]), T(v[1]), T(v[2]), T(v[3]), o[0], o[1], o[2]);
    else if constexpr (Out == 4)
        Fn(T(v[0]), T(v[1]), T(v[2]), o[0], o[1], o[2], o[3]);
    else
        Fn(T(v[0]), T(v[1]), T(v[2]), o[0], o[1], o[2]);
    return Channels(o, o + Out);
}

// One colour mode at one depth with its functions in both directions. Their channel vectors follow
// the order of colourChannels, which is red, green, blue for RGB and BGR alike.
struct SpaceCase {
    VLE_DIB_MODE mode;
    uint8_t depth;
    SpaceFn fromRgb;
    SpaceFn toRgb;
};

// clang-format off
const SpaceCase kSpaceCases[] = {
    { CMYK, 8, applyFn<uint8_t, 3, 4, VL_RgbToCmyk_08>, applyFn<uint8_t, 4, 3, VL_CmykToRgb_08> },
    { CMYK, 16, applyFn<uint16_t, 3, 4, VL_RgbToCmyk_16>, applyFn<uint16_t, 4, 3, VL_CmykToRgb_16> },
    { CMYK, 32, applyFn<uint32_t, 3, 4, VL_RgbToCmyk_32>, applyFn<uint32_t, 4, 3, VL_CmykToRgb_32> },
    { CMYK, 64, applyFn<double, 3, 4, VL_RgbToCmyk_64>, applyFn<double, 4, 3, VL_CmykToRgb_64> },
    { YCC, 8, applyFn<uint8_t, 3, 3, VL_RgbToYCbCr_08>, applyFn<uint8_t, 3, 3, VL_YCbCrToRgb_08> },
    { YCC, 16, applyFn<uint16_t, 3, 3, VL_RgbToYCbCr_16>, applyFn<uint16_t, 3, 3, VL_YCbCrToRgb_16> },
    { YCC, 32, applyFn<uint32_t, 3, 3, VL_RgbToYCbCr_32>, applyFn<uint32_t, 3, 3, VL_YCbCrToRgb_32> },
    { YCC, 64, applyFn<double, 3, 3, VL_RgbToYCbCr_64>, applyFn<double, 3, 3, VL_YCbCrToRgb_64> },
    { HSV, 8, applyFn<uint8_t, 3, 3, VL_RgbToHsv_08>, applyFn<uint8_t, 3, 3, VL_HsvToRgb_08> },
    { HSV, 16, applyFn<uint16_t, 3, 3, VL_RgbToHsv_16>, applyFn<uint16_t, 3, 3, VL_HsvToRgb_16> },
    { HSV, 32, applyFn<uint32_t, 3, 3, VL_RgbToHsv_32>, applyFn<uint32_t, 3, 3, VL_HsvToRgb_32> },
    { HSV, 64, applyFn<double, 3, 3, VL_RgbToHsv_64>, applyFn<double, 3, 3, VL_HsvToRgb_64> },
};
// clang-format on

/// Converts `count` pixels of random colour (and alpha) from `from` to `to` and checks every
/// target pixel against `fn` applied to the source pixel's channels in colour order.
void expectModeStepApplies(const Fmt& from, const Fmt& to, SpaceFn fn, std::mt19937& rng)
{
    // The two formats must have the same depth, because fn works at a single depth and its result
    // is compared without a cast. If the target has alpha, the source needs it too; otherwise the
    // expected alpha would be the initial 0.
    constexpr int kCount = 48;
    const double full = VL::Test::fullScale(from.depth);
    auto randomValue = [&] {
        if (from.depth == 64)
            return std::uniform_real_distribution<double>(0.0, 1.0)(rng);
        // The range includes full scale itself, so 255, 32768 or 2^30 can be drawn. The cast to
        // double gives both returns of the lambda the same type, which its deduced return type
        // requires.
        return double(std::uniform_int_distribution<uint32_t>(0, uint32_t(full))(rng));
    };
    // The lists are in colour order, not storage order. For a BGR source the inputs are still
    // collected as red, green, blue, which is the argument order of fn.
    const auto inChannels = VL::Test::colourChannels(from.mode);
    const auto outChannels = VL::Test::colourChannels(to.mode);
    Row source(from, kCount);
    Row target(to, kCount);
    std::vector<Channels> inputs(kCount);
    std::vector<double> alphas(kCount);
    for (int i = 0; i < kCount; ++i) {
        for (VLE_DIB_COLOR_CHANNEL channel : inChannels) {
            // The value is remembered as it was drawn, so the expectation does not depend on
            // reading it back from the row.
            inputs[i].push_back(randomValue());
            source.set(i, channel, inputs[i].back());
        }
        if (from.alpha) {
            alphas[i] = randomValue();
            source.set(i, A, alphas[i]);
        }
    }
    ASSERT_EQ(VL::Test::convertAll(source, target), VLE_SUCCESS);
    // Tolerance 0 makes EXPECT_NEAR an exact comparison for the integer depths. Only the 64-bit
    // results may differ, by rounding in the last digits.
    const double tolerance = from.depth == 64 ? 1e-12 : 0.0;
    for (int i = 0; i < kCount; ++i) {
        SCOPED_TRACE(testing::Message() << "pixel " << i);
        const Channels expected = fn(inputs[i]);
        for (size_t k = 0; k < outChannels.size(); ++k)
            EXPECT_NEAR(target.get(i, outChannels[k]), expected[k], tolerance) << "channel " << k;
        if (to.alpha) {
            // Alpha is compared exactly even at 64 bits, because a mode step at one depth has to
            // carry it over unchanged.
            EXPECT_EQ(target.get(i, A), alphas[i]);
        }
    }
}

TEST(ConversionStepsTest, ModeStepsApplyTheirColourFunctionToEveryChannel)
{
    // The channel flow of every CMYK, YCbCr and HSV step, both ways, both RGB storage orders,
    // with and without alpha (leading on one side, trailing on the other): each target pixel
    // is the colour-space function of its source pixel, channel for channel. Round trips
    // cannot show a pair of channels swapped consistently both ways; this does.
    std::mt19937 rng(20240611u);
    // Twelve entries, two storage orders, two alpha settings and two directions make 96
    // conversions. They draw from one generator with a fixed seed, so runs repeat, but adding or
    // moving an entry changes the colours of all later ones.
    for (const SpaceCase& c : kSpaceCases) {
        for (const VLE_DIB_MODE order : { RGB, BGR }) {
            for (const bool alpha : { false, true }) {
                // The last two flags are premultiplied and trailing. Neither side is
                // premultiplied, so no alpha scaling mixes into the comparison, and alpha comes
                // first here but last in the other format.
                const Fmt rgb { order, c.depth, alpha, false, false };
                const Fmt space { c.mode, c.depth, alpha, false, true };
                {
                    // The braces around each direction end its trace before the other one begins,
                    // so a failure names just one direction.
                    SCOPED_TRACE(VL::Test::describe(rgb) + " -> " + VL::Test::describe(space));
                    expectModeStepApplies(rgb, space, c.fromRgb, rng);
                }
                {
                    SCOPED_TRACE(VL::Test::describe(space) + " -> " + VL::Test::describe(rgb));
                    expectModeStepApplies(space, rgb, c.toRgb, rng);
                }
            }
        }
    }
}

// ---- indexed ------------------------------------------------------------------------

TEST(ConversionStepsTest, IndexedPixelsGoThroughTheirPalettes)
{
    // The position in this list is the palette index that the expectations below refer to.
    const VL::Test::PalettePtr colours = VL::Test::makePalette(
        { { 0, 0, 0 }, { 250, 0, 0 }, { 0, 250, 0 }, { 0, 0, 250 }, { 255, 255, 255 } });
    const VL::Test::PalettePtr greys = VL::Test::greyPalette();

    // Index to RGB: each palette colour, alpha carried.
    Row indexed({ IDX, 8, true, false, false }, 5, colours);
    // Row writes the index for any channel that is not alpha, so VLE_CH_GREY only stands for the
    // index here. Alpha is stored first in this format, which puts the index in the second byte of
    // the pixel. The alphas are 0, 50, 100, 150 and 200.
    for (int i = 0; i < 5; ++i)
        indexed.set(i, { { VLE_CH_GREY, double(i) }, { A, double(50 * i) } });
    Row rgba({ BGR, 8, true }, 5);
    ASSERT_EQ(VL::Test::convertAll(indexed, rgba), VLE_SUCCESS);
    const int expected[5][3]
        = { { 0, 0, 0 }, { 250, 0, 0 }, { 0, 250, 0 }, { 0, 0, 250 }, { 255, 255, 255 } };
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rgba.get(i, R), expected[i][0]);
        EXPECT_EQ(rgba.get(i, G), expected[i][1]);
        EXPECT_EQ(rgba.get(i, B), expected[i][2]);
        EXPECT_EQ(rgba.get(i, A), 50 * i);
    }

    // RGB to index: the nearest entry.
    Row back({ IDX, 8, true }, 5, colours);
    // Pixels 0 and 1 get colours that are not in the palette; their alpha stays 0 and 50 from the
    // conversion above. Pixels 2 to 4 keep exact palette colours and must return to their own
    // index.
    rgba.set(0, { { R, 200 }, { G, 30 }, { B, 10 } });
    rgba.set(1, { { R, 240 }, { G, 240 }, { B, 200 } });
    ASSERT_EQ(VL::Test::convertAll(rgba, back), VLE_SUCCESS);
    // In squared distance (200, 30, 10) is 2500 + 900 + 100 = 3500 from entry 1 and 41000 from
    // black. (240, 240, 200) is 225 + 225 + 3025 = 3475 from white, entry 4.
    const int nearest[5] = { 1, 4, 2, 3, 4 };
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(back.get(i, VLE_CH_GREY), nearest[i]) << i;
        EXPECT_EQ(back.get(i, A), 50 * i);
    }

    // Index to index: the nearest grey of each colour's palette entry.
    Row grey({ IDX, 8 }, 5, greys);
    ASSERT_EQ(VL::Test::convertAll(indexed, grey), VLE_SUCCESS);
    // For a grey g the squared distance to (250, 0, 0) is (250 - g)^2 + 2 * g^2, which is smallest
    // at g = 250 / 3 = 83.3, so entry 83 wins. The same holds for the pure green and blue entries.
    const int greyIndex[5] = { 0, 83, 83, 83, 255 }; // (250, 0, 0) is nearest to (83, 83, 83)
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(grey.get(i, VLE_CH_GREY), greyIndex[i]) << i;

    // Index to a non-RGB mode goes through RGB.
    Row cmyk({ CMYK, 16 }, 5);
    ASSERT_EQ(VL::Test::convertAll(indexed, cmyk), VLE_SUCCESS);
    // Pixel 1 is the palette colour (250, 0, 0). Red is its largest channel, so C is at full
    // scale, M is 0 and K holds red itself.
    EXPECT_EQ(cmyk.get(1, VLE_CH_C), 32768);
    EXPECT_EQ(cmyk.get(1, VLE_CH_M), 0);
    // (250 * 32896 + 128) >> 8 = 8224128 >> 8 = 32125.
    EXPECT_EQ(cmyk.get(1, VLE_CH_K), 32125); // 250 taken to 16 bits
}

// ---- references and invariants ----------------------------------------------------------

/// The depth casts as documented, written out independently of the converter.
uint64_t referenceCast(uint64_t v, int from, int to)
{
    if (from == to)
        return v;
    // Both ends are exact: 0 stays 0, and 255 * 32896 + 128 = 8388608, which shifted by 8 is
    // 32768.
    if (from == 8 && to == 16)
        return (v * 32896 + 128) >> 8;
    // The second term is 1 only at full scale, where 32768 / 128 = 256 has to become 255. 32767 /
    // 128 is already 255 and loses nothing.
    if (from == 16 && to == 8)
        return v / 128 - (v >> 15);
    // Scaling is rounded to nearest, and 255 lands exactly on 2^30.
    if (from == 8 && to == 32)
        return uint64_t(std::llround(double(v) * 1073741824.0 / 255.0));
    // Only full scale reaches 256 after the shift, and the minimum brings it back to 255.
    if (from == 32 && to == 8)
        return std::min<uint64_t>(255, v >> 22);
    if (from == 16 && to == 32)
        return v << 15;
    return v >> 15; // 32 to 16
}

// c is the colour, a its alpha and f the full scale of the depth both are in. The products reach
// at most 2^30 * 2^30 = 2^60 at 32 bits, so they fit in 64 bits. Divisions drop the fraction.
uint64_t referenceScale(uint64_t c, uint64_t a, uint64_t f, bool premultiply)
{
    if (premultiply)
        return a >= f ? c : c * a / f;
    // Alpha 0 is tested before the division and leaves the colour as it is. The minimum catches a
    // colour larger than its alpha, whose quotient would pass full scale.
    return (a == 0 || a >= f) ? c : std::min(f, c * f / a);
}

// Random pixels through every integer depth pair, RGB order and alpha placement: each
// target channel equals the documented chain unpremultiply, depth cast, premultiply.
TEST(ConversionStepsTest, CopyAndAlphaStepsMatchASlowReference)
{
    std::mt19937 random(42);
    // The depth of 0 is only a filler. The loops below take each layout by value and set the real
    // depth on the copy, so the table itself is not changed. Three depths and five layouts on each
    // side give 225 format pairs.
    const Fmt layouts[] = { { RGB, 0, true }, { BGR, 0, true, false, false },
        { RGB, 0, true, true }, { BGR, 0, true, true, false }, { RGB, 0 } };
    constexpr int kCount = 70;
    for (uint8_t sDepth : { 8, 16, 32 })
        for (uint8_t tDepth : { 8, 16, 32 })
            for (Fmt s : layouts)
                for (Fmt t : layouts) {
                    s.depth = sDepth;
                    t.depth = tDepth;
                    SCOPED_TRACE(VL::Test::describe(s) + " -> " + VL::Test::describe(t));
                    const uint64_t sf = uint64_t(VL::Test::fullScale(sDepth));
                    const uint64_t tf = uint64_t(VL::Test::fullScale(tDepth));
                    Row source(s, kCount);
                    Row target(t, kCount);
                    std::uniform_int_distribution<uint64_t> value(0, sf);
                    for (int i = 0; i < kCount; ++i) {
                        // Alpha is drawn before the colours because a premultiplied colour is
                        // limited by it. A format without alpha counts as opaque.
                        const uint64_t a = s.alpha ? value(random) : sf;
                        if (s.alpha)
                            source.set(i, A, double(a));
                        for (VLE_DIB_COLOR_CHANNEL ch : { R, G, B })
                            // Premultiplied colour never exceeds its alpha.
                            source.set(
                                i, ch, double(s.premul ? value(random) % (a + 1) : value(random)));
                        // The 7 marks alpha that no step has written, which the alpha check below
                        // relies on when the source has none.
                        if (t.alpha)
                            target.set(i, A, 7);
                    }
                    ASSERT_EQ(VL::Test::convertAll(source, target), VLE_SUCCESS);
                    for (int i = 0; i < kCount; ++i) {
                        const uint64_t a = s.alpha ? uint64_t(source.get(i, A)) : sf;
                        // Scaling happens only when both formats have alpha and differ in
                        // premultiplication. A premultiplied source going to a format without
                        // alpha keeps its scaled colours.
                        const bool unpremul = s.alpha && t.alpha && s.premul && !t.premul;
                        const bool premul = s.alpha && t.alpha && !s.premul && t.premul;
                        for (VLE_DIB_COLOR_CHANNEL ch : { R, G, B }) {
                            uint64_t c = uint64_t(source.get(i, ch));
                            // The order matters because each step drops fractions.
                            // Unpremultiplying works in source units with the source's full scale,
                            // while premultiplying comes after the cast and uses the cast alpha
                            // with the target's full scale.
                            if (unpremul)
                                c = referenceScale(c, a, sf, false);
                            c = referenceCast(c, sDepth, tDepth);
                            if (premul)
                                c = referenceScale(c, referenceCast(a, sDepth, tDepth), tf, true);
                            ASSERT_EQ(uint64_t(target.get(i, ch)), c)
                                << "pixel " << i << " channel " << ch;
                        }
                        if (t.alpha) {
                            // With source alpha the result is its cast value. Without it, a
                            // premultiplied target becomes opaque, for example 32768 at 16 bits,
                            // and any other target keeps the 7 written earlier.
                            const uint64_t alpha = s.alpha ? referenceCast(a, sDepth, tDepth)
                                : t.premul                 ? tf
                                                           : 7u;
                            ASSERT_EQ(uint64_t(target.get(i, A)), alpha);
                        }
                    }
                }
}

TEST(ConversionStepsTest, DepthRoundTripsAreExact)
{
    for (auto [low, high] : { std::pair { 8, 16 }, { 8, 32 }, { 16, 32 } }) {
        SCOPED_TRACE(testing::Message() << low << " <-> " << high);
        // The count covers every value of the lower depth: 0 to 255 at 8 bits, and 0 to 32768 at
        // 16 bits, where full scale itself is the extra one. Each pixel can therefore hold its own
        // position as its value.
        const int count = low == 8 ? 256 : 32769;
        Row source({ GREY, uint8_t(low) }, count);
        Row wide({ GREY, uint8_t(high) }, count);
        Row back({ GREY, uint8_t(low) }, count);
        for (int i = 0; i < count; ++i)
            source.set(i, VLE_CH_GREY, i);
        ASSERT_EQ(VL::Test::convertAll(source, wide), VLE_SUCCESS);
        ASSERT_EQ(VL::Test::convertAll(wide, back), VLE_SUCCESS);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(back.get(i, VLE_CH_GREY), i);
    }
}

/// Random 8-bit RGB colours.
void fillRandomRgb(Row& row, std::mt19937& random)
{
    std::uniform_int_distribution<int> value(0, 255);
    // The values in the braces are evaluated from left to right, so red, green and blue are drawn
    // in a fixed order and a seed gives the same colours each time. Alpha, if the row has any, is
    // not touched.
    for (int i = 0; i < row.count(); ++i)
        row.set(i,
            { { R, double(value(random)) }, { G, double(value(random)) },
                { B, double(value(random)) } });
}

// RGB through each other mode and back; the tolerance is in 8-bit steps.
TEST(ConversionStepsTest, RoundTripsThroughEveryModeReturnNearTheColour)
{
    struct Case {
        VLE_DIB_MODE mode;
        uint8_t depth;
        // The largest difference allowed in any one channel. Reordering to BGR loses nothing and
        // gets 0, while an 8-bit middle format rounds more coarsely than a wider one and gets 3.
        double tolerance;
    };
    const Case cases[] = {
        { BGR, 8, 0 },
        { CMYK, 16, 1 },
        { YCC, 16, 1 },
        { HSV, 16, 1 },
        { LAB, 32, 1 },
        { CMYK, 8, 3 },
        { YCC, 8, 3 },
    };
    std::mt19937 random(7);
    constexpr int kCount = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(VL::Test::describe({ c.mode, c.depth }));
        Row source({ RGB, 8 }, kCount);
        fillRandomRgb(source, random);
        // The middle row may differ from the source in both mode and depth, so one conversion here
        // can combine a depth cast with a mode step, and the way back combines them again.
        Row middle({ c.mode, c.depth }, kCount);
        Row back({ RGB, 8 }, kCount);
        ASSERT_EQ(VL::Test::convertAll(source, middle), VLE_SUCCESS);
        ASSERT_EQ(VL::Test::convertAll(middle, back), VLE_SUCCESS);
        // Only the worst channel difference is kept, so a mode that strays too far gives a single
        // failure showing how far.
        double worst = 0;
        for (int i = 0; i < kCount; ++i)
            for (VLE_DIB_COLOR_CHANNEL ch : { R, G, B })
                worst = std::max(worst, std::abs(back.get(i, ch) - source.get(i, ch)));
        EXPECT_LE(worst, c.tolerance);
    }
}

// At 8, 16 and 64 bits the grey, RGB and Lab pairs are the cached interpolators' work: the
// converter's row equals the interpolator's, alpha carried beside it.
TEST(ConversionStepsTest, ModelPairsUseTheCachedInterpolators)
{
    struct Case {
        Fmt source;
        Fmt target;
        // A getter rather than the interpolator itself, so each one is fetched only when its case
        // runs.
        const PixelInterpolator* (*interpolator)();
    };
    const Case cases[] = {
        { { RGB, 8, true }, { LAB, 8, true }, VLColorInterpolators::getPI08_sRGB_Lab },
        { { LAB, 16 }, { BGR, 16 }, VLColorInterpolators::getPI16_Lab_sRGB },
        { { BGR, 8 }, { GREY, 8 }, VLColorInterpolators::getPI08_sRGB_Greyscale },
        { { GREY, 16, true }, { LAB, 16, true, false, false },
            VLColorInterpolators::getPI16_Greyscale_Lab },
        { { LAB, 64 }, { GREY, 64 }, VLColorInterpolators::getPI64_Lab_Greyscale },
    };
    std::mt19937 random(5);
    constexpr int kCount = 90;
    for (const Case& c : cases) {
        SCOPED_TRACE(VL::Test::describe(c.source) + " -> " + VL::Test::describe(c.target));
        Row source(c.source, kCount);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        const double f = VL::Test::fullScale(c.source.depth);
        for (int i = 0; i < kCount; ++i) {
            // Integer depths get whole numbers in element units, while 64-bit channels take the
            // unit value directly, since their full scale is 1.0.
            for (VLE_DIB_COLOR_CHANNEL ch : VL::Test::colourChannels(c.source.mode))
                source.set(
                    i, ch, c.source.depth == 64 ? unit(random) : std::floor(f * unit(random)));
            // Rounding down suits the integer depths of the cases that have alpha; the one 64-bit
            // case has none.
            if (c.source.alpha)
                source.set(i, A, std::floor(f * unit(random)));
        }
        Row converted(c.target, kCount);
        Row reference(c.target, kCount);
        ASSERT_EQ(VL::Test::convertAll(source, converted), VLE_SUCCESS);
        const PixelInterpolator* interpolator = c.interpolator();
        ASSERT_NE(interpolator, nullptr);
        // The interpolator reads the same source row but writes to a row of its own, so the two
        // results stay independent. The comparison below takes only colour channels from it.
        ASSERT_EQ(interpolator->transformRow(source.at(0), reference.at(0), kCount), VLE_SUCCESS);
        for (int i = 0; i < kCount; ++i) {
            for (VLE_DIB_COLOR_CHANNEL ch : VL::Test::colourChannels(c.target.mode))
                ASSERT_EQ(converted.get(i, ch), reference.get(i, ch)) << i;
            if (c.target.alpha) {
                // Alpha is checked against the source, not the reference. Source and target have
                // the same depth in every case, so it must match exactly.
                ASSERT_EQ(converted.get(i, A), source.get(i, A)) << i;
            }
        }
    }
}

// 32 bits have no interpolator: the step evaluates the model functor for every pixel, in
// either RGB storage order and with the alpha carried.
TEST(ConversionStepsTest, ThirtyTwoBitModelPairsEvaluateTheirFunctors)
{
    using CI = VLColorInterpolators;
    struct Case {
        Fmt source;
        Fmt target;
        // Unlike the interpolator test, the table holds the functors themselves, all fetched when
        // the array is built.
        const PixelInterpolator::PixelFunctor* functor;
    };
    const Case cases[] = {
        { { RGB, 32, true }, { LAB, 32, true }, CI::getFn32_sRGB_Lab() },
        { { LAB, 32 }, { BGR, 32 }, CI::getFn32_Lab_sRGB() },
        { { BGR, 32 }, { GREY, 32 }, CI::getFn32_sRGB_Greyscale() },
        { { GREY, 32, true }, { LAB, 32, true, false, false }, CI::getFn32_Greyscale_Lab() },
        { { LAB, 32 }, { GREY, 32 }, CI::getFn32_Lab_Greyscale() },
    };
    std::mt19937 random(17);
    // The upper bound is included, so full scale, 2^30, can be drawn for colour and alpha.
    std::uniform_int_distribution<uint32_t> value(0, 1u << 30);
    constexpr int kCount = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(VL::Test::describe(c.source) + " -> " + VL::Test::describe(c.target));
        Row source(c.source, kCount);
        for (int i = 0; i < kCount; ++i) {
            for (VLE_DIB_COLOR_CHANNEL ch : VL::Test::colourChannels(c.source.mode))
                source.set(i, ch, value(random));
            if (c.source.alpha)
                source.set(i, A, value(random));
        }
        Row converted(c.target, kCount);
        Row reference(c.target, kCount);
        ASSERT_EQ(VL::Test::convertAll(source, converted), VLE_SUCCESS);
        for (int i = 0; i < kCount; ++i) {
            // The functor gets one pixel at a time, with both cursors moved to pixel i first.
            // Source and reference are separate rows with separate cursors, so attaching one does
            // not move the other.
            ASSERT_EQ((*c.functor)(source.at(i), reference.at(i)), VLE_SUCCESS);
            for (VLE_DIB_COLOR_CHANNEL ch : VL::Test::colourChannels(c.target.mode))
                ASSERT_EQ(converted.get(i, ch), reference.get(i, ch)) << i;
            if (c.target.alpha) {
                ASSERT_EQ(converted.get(i, A), source.get(i, A)) << i;
            }
        }
    }
}

// The same colours converted at 8 and at 16 bits agree once the 16-bit result is cast down.
TEST(ConversionStepsTest, EightAndSixteenBitConversionsAgree)
{
    std::mt19937 random(11);
    constexpr int kCount = 400;
    for (VLE_DIB_MODE mode : { GREY, LAB, CMYK, YCC, HSV }) {
        SCOPED_TRACE(VL::Test::describe({ mode, 8 }));
        Row rgb8({ RGB, 8 }, kCount);
        fillRandomRgb(rgb8, random);
        // The 16-bit colours are made from the 8-bit ones by the converter, so both routes start
        // from the same colours. One route changes mode at 8 bits, the other changes mode at 16
        // bits and then casts down.
        Row rgb16({ RGB, 16 }, kCount);
        Row direct({ mode, 8 }, kCount);
        Row wide({ mode, 16 }, kCount);
        Row narrowed({ mode, 8 }, kCount);
        ASSERT_EQ(VL::Test::convertAll(rgb8, rgb16), VLE_SUCCESS);
        ASSERT_EQ(VL::Test::convertAll(rgb8, direct), VLE_SUCCESS);
        ASSERT_EQ(VL::Test::convertAll(rgb16, wide), VLE_SUCCESS);
        ASSERT_EQ(VL::Test::convertAll(wide, narrowed), VLE_SUCCESS);
        double worst = 0;
        for (int i = 0; i < kCount; ++i)
            for (VLE_DIB_COLOR_CHANNEL ch : VL::Test::colourChannels(mode)) {
                double d = std::abs(direct.get(i, ch) - narrowed.get(i, ch));
                // Hue is a circle, so values near both ends are close: 254 and 1 differ by 253
                // directly but by 255 - 253 = 2 the other way round.
                if (ch == VLE_CH_H)
                    d = std::min(d, 255 - d); // hue wraps around
                worst = std::max(worst, d);
            }
        // Up to two 8-bit steps are allowed because the routes round at different points. A mode
        // over the limit is recorded and the remaining modes still run.
        EXPECT_LE(worst, 2) << "mode " << mode;
    }
}

} // namespace
