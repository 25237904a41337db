/*
 * Checks the RGB to HSV conversions, their inverse, the hexcone colour and RGB to HSL. Reference
 * formulas in doubles give the expected values: the real versions are compared with them directly,
 * the integer ones after the reference result has gone through the cast to their depth. Hue is a
 * fraction of a full turn from 0 to 1, stored at integer depths as a fraction of full scale, so
 * hues are compared around the circle. Fixed cases and round trips cover what the references do
 * not, such as limiting and grey input.
 */
#include "CS_HSV.h"

#include "ColorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace cs_hsv_test {
using namespace VL;
using VL::test::fullScale;
using VL::test::lattice;
using Rgb = std::array<double, 3>;

// Straightforward textbook HSV and HSL in doubles, written independently of the code under
// test: hue by a modulo, the inverse by the f(n) form, HSL saturation from |2L - 1|.
Rgb referenceHsv(double r, double g, double b)
{
    // Here c is the chroma, the spread between the largest and smallest channel. Below 1e-6 the
    // colour counts as grey, which also keeps black from dividing by a zero maximum.
    const double max = std::max({ r, g, b }), c = max - std::min({ r, g, b });
    if (c < 1e-6)
        return { 0.0, 0.0, max };
    double h6;
    // Ties go to red first, then green. The 6 added before the modulo keeps hues just below red
    // positive: magenta (1, 0, 1) gives (0 - 1) / 1 + 6 = 5, a hue of 5/6, while pure red gives 6,
    // which wraps to 0.
    if (max == r)
        h6 = std::fmod((g - b) / c + 6.0, 6.0);
    else if (max == g)
        h6 = (b - r) / c + 2.0;
    else
        h6 = (r - g) / c + 4.0;
    return { h6 / 6.0, c / max, max };
}

// Each channel is v lowered by up to v * s, depending on where the hue stands relative to that
// channel's offset n.
Rgb referenceRgb(double h, double s, double v)
{
    // For red, h = 0 and s = v = 1: n = 5 gives k = 5, 4 - k = -1, limited to 0, so the channel
    // stays 1; n = 3 and n = 1 both reach 1, so green and blue drop to 0. The modulo makes a hue
    // of 1 the same as 0.
    const auto f = [&](double n) {
        const double k = std::fmod(n + 6.0 * h, 6.0);
        return v - v * s * std::max(0.0, std::min({ k, 4.0 - k, 1.0 }));
    };
    return { f(5.0), f(3.0), f(1.0) };
}

Rgb referenceHsl(double r, double g, double b)
{
    const double max = std::max({ r, g, b }), min = std::min({ r, g, b });
    const double l = (max + min) / 2.0;
    if (max - min < 1e-6)
        return { 0.0, 0.0, l };
    // The divisor is zero only at a lightness of 0 or 1, where channels within 0 to 1 have no
    // spread and the grey return above has already been taken. For (1, 0.5, 0.5) the lightness is
    // 0.75 and the saturation 0.5 / (1 - 0.5) = 1.
    return { referenceHsv(r, g, b)[0], (max - min) / (1.0 - std::fabs(2.0 * l - 1.0)), l };
}

// Expects both hues within 0 to 1. Hues of 0.98 and 0.01 are 0.97 apart on the line but 0.03 apart
// on the circle, and the shorter way counts.
double hueDistance(double a, double b)
{
    const double d = std::fabs(a - b);
    return std::min(d, 1.0 - d);
}

// Turns a real in 0 to 1 into an integer depth by truncation. The added 0.9999 lets 1.0 reach full
// scale while nearly equal steps lead up to it: at 8 bits a third gives 85.33, so 85, and a half
// gives 127.99995, so 127. Values outside the range are limited to 0 or full scale.
template <typename T> T castFromUnit(double x)
{
    const double p = x * (double(fullScale<T>()) + 0.9999);
    return p <= 0.0 ? T(0) : T(std::min(double(fullScale<T>()), std::trunc(p)));
}

TEST(HsvTest, HuesOfThePrimariesAndSecondaries)
{
    struct Case {
        const char* name;
        Rgb rgb;
        double hue;
        uint8_t hue08;
    };
    // The 8-bit hues are the real ones times 255.9999, truncated: 1/6 gives 42.67 and so 42, 5/6
    // gives 213.33 and so 213. The secondaries have two equal largest channels, so they show that
    // either branch of a tie leads to the right hue.
    constexpr Case kCases[] = {
        { "red", { 1, 0, 0 }, 0.0, 0 },
        { "yellow, red and green tie", { 1, 1, 0 }, 1.0 / 6, 42 },
        { "green", { 0, 1, 0 }, 1.0 / 3, 85 },
        { "cyan, green and blue tie", { 0, 1, 1 }, 0.5, 127 },
        { "blue", { 0, 0, 1 }, 2.0 / 3, 170 },
        { "magenta", { 1, 0, 1 }, 5.0 / 6, 213 },
    };
    for (const Case& t : kCases) {
        SCOPED_TRACE(t.name);
        double h, s, v;
        VL_RgbToHsv_64(t.rgb[0], t.rgb[1], t.rgb[2], h, s, v);
        EXPECT_NEAR(h, t.hue, 1e-15);
        EXPECT_EQ(s, 1.0);
        EXPECT_EQ(v, 1.0);
        uint8_t h8, s8, v8;
        VL_RgbToHsv_08(
            uint8_t(255 * t.rgb[0]), uint8_t(255 * t.rgb[1]), uint8_t(255 * t.rgb[2]), h8, s8, v8);
        EXPECT_EQ((std::array<int, 3> { h8, s8, v8 }), (std::array<int, 3> { t.hue08, 255, 255 }));
    }
}

TEST(HsvTest, EightBitFixtures)
{
    uint8_t h, s, v, r, g, b;
    VL_RgbToHsv_08(0, 255, 0, h, s, v);
    EXPECT_EQ((std::array<int, 3> { h, s, v }), (std::array { 85, 255, 255 }));
    // 85 is exactly a third of 255, so the hue truncated above loses nothing and pure green comes
    // back.
    VL_HsvToRgb_08(85, 255, 255, r, g, b);
    EXPECT_EQ((std::array<int, 3> { r, g, b }), (std::array { 0, 255, 0 }));
    VL_RgbToHsv_08(90, 90, 90, h, s, v);
    EXPECT_EQ((std::array<int, 3> { h, s, v }), (std::array { 0, 0, 90 }));
}

TEST(HsvTest, RealFormulasMatchTheReference)
{
    // The same steps serve all three channels, so the triples include black, white, greys and
    // every kind of tie as well as general colours.
    const double steps[] = { 0.0, 0.05, 0.2, 1.0 / 3, 0.5, 0.61, 0.8, 0.999, 1.0 };
    for (double r : steps)
        for (double g : steps)
            for (double b : steps) {
                SCOPED_TRACE(::testing::Message() << r << ' ' << g << ' ' << b);
                double h, s, v;
                VL_RgbToHsv_64(r, g, b, h, s, v);
                const Rgb ref = referenceHsv(r, g, b);
                // The distance is checked instead of the hue, since a tiny rounding difference
                // near red may put one result just above 0 and the other just below 1.
                EXPECT_NEAR(hueDistance(h, ref[0]), 0.0, 1e-12);
                EXPECT_NEAR(s, ref[1], 1e-12);
                // Exact, because V is the largest channel itself and no arithmetic touches it.
                EXPECT_EQ(v, ref[2]);

                double hl, sl, l;
                VL_RgbToHsl(r, g, b, hl, sl, l);
                const Rgb refHsl = referenceHsl(r, g, b);
                EXPECT_NEAR(hueDistance(hl, refHsl[0]), 0.0, 1e-12);
                EXPECT_NEAR(sl, refHsl[1], 1e-12);
                EXPECT_NEAR(l, refHsl[2], 1e-15);
            }
}

TEST(HsvTest, InverseMatchesTheReferenceInEverySector)
{
    // Hues on the sector boundaries and between them.
    for (int i = 0; i < 48; ++i) {
        const double h = i / 48.0;
        // Zero saturation is not among these values; grey has a path of its own, checked in the
        // next test.
        for (double s : { 0.25, 0.5, 1.0 })
            for (double v : { 0.1, 0.7, 1.0 }) {
                SCOPED_TRACE(::testing::Message() << h << ' ' << s << ' ' << v);
                Rgb out;
                VL_HsvToRgb_64(h, s, v, out[0], out[1], out[2]);
                const Rgb ref = referenceRgb(h, s, v);
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(out[c], ref[c], 1e-12);
                // The hexcone colour is the fully saturated colour of chroma s * v.
                Rgb hex;
                // With s = 0.5 and v = 0.7 the chroma is 0.35: the hexcone channels run from 0 to
                // 0.35, while those of the HSV colour run from 0.35 to 0.7.
                VL_HexconeColor(h, s * v, hex[0], hex[1], hex[2]);
                const Rgb pure = referenceRgb(h, 1.0, s * v);
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(hex[c], pure[c], 1e-12);
            }
    }
}

TEST(HsvTest, RealInverseLimitsOnlySaturatedColours)
{
    double r, g, b;
    // Before limiting, red is 1.2 and the other two are 1.2 * (1 - 0.5) = 0.6, so only red is cut
    // to 1.
    VL_HsvToRgb_64(0.0, 0.5, 1.2, r, g, b);
    EXPECT_EQ((Rgb { r, g, b }), (Rgb { 1.0, 0.6, 0.6 }));
    // Saturation below 1e-6 is grey: the value passes through unlimited.
    VL_HsvToRgb_64(0.3, 5e-7, 1.2, r, g, b);
    EXPECT_EQ((Rgb { r, g, b }), (Rgb { 1.2, 1.2, 1.2 }));
}

TEST(HslTest, Fixtures)
{
    struct Case {
        const char* name;
        Rgb rgb;
        Rgb hsl;
    };
    // The light row has L = 0.75 and a spread of 0.5, so S = 0.5 / (2 - 1.5) = 1; the dark row has
    // L = 0.125 and a spread of 0.25, so S = 0.25 / 0.25 = 1. The last row's spread of 5e-7 counts
    // as grey, yet L is still the mean of the largest and smallest channel.
    constexpr Case kCases[] = {
        { "red", { 1, 0, 0 }, { 0, 1, 0.5 } },
        { "grey", { 0.5, 0.5, 0.5 }, { 0, 0, 0.5 } },
        { "light: d / (2 - 2L)", { 1, 0.5, 0.5 }, { 0, 1, 0.75 } },
        { "dark: d / 2L", { 0, 0, 0.25 }, { 2.0 / 3, 1, 0.125 } },
        { "spread below 1e-6", { 0.3, 0.3000005, 0.3 }, { 0, 0, 0.30000025 } },
    };
    for (const Case& t : kCases) {
        SCOPED_TRACE(t.name);
        double h, s, l;
        VL_RgbToHsl(t.rgb[0], t.rgb[1], t.rgb[2], h, s, l);
        EXPECT_NEAR(h, t.hsl[0], 1e-15);
        EXPECT_NEAR(s, t.hsl[1], 1e-15);
        EXPECT_NEAR(l, t.hsl[2], 1e-15);
    }
}

// Picks the functions of a depth by its channel type, so that one test body serves all three.
template <typename T> struct HsvFns;
template <> struct HsvFns<uint8_t> {
    static constexpr auto toHsv = &VL_RgbToHsv_08;
    static constexpr auto toRgb = &VL_HsvToRgb_08;
    static constexpr auto fromGrey = &VL_GreyToHsv_08;
};
template <> struct HsvFns<uint16_t> {
    static constexpr auto toHsv = &VL_RgbToHsv_16;
    static constexpr auto toRgb = &VL_HsvToRgb_16;
    static constexpr auto fromGrey = &VL_GreyToHsv_16;
};
template <> struct HsvFns<uint32_t> {
    static constexpr auto toHsv = &VL_RgbToHsv_32;
    static constexpr auto toRgb = &VL_HsvToRgb_32;
    static constexpr auto fromGrey = &VL_GreyToHsv_32;
};

template <typename T> class HsvDepthTest : public ::testing::Test {
};
using IntegerDepths = ::testing::Types<uint8_t, uint16_t, uint32_t>;
TYPED_TEST_SUITE(HsvDepthTest, IntegerDepths);

// Each integer result is the depth's cast of the reference; one step either way allows for a
// real product that lands within rounding of a step boundary. Hue is compared around the
// circle (a hue that truncates to full scale is the same as 0).
TYPED_TEST(HsvDepthTest, FollowsTheReferenceThroughTheDepthCasts)
{
    using T = TypeParam;
    const int64_t full = int64_t(fullScale<T>());
    // The values are widened to 64 bits first so that the difference cannot wrap. For a hue, 8-bit
    // 255 against 0 has d = 255 and full - d = 0, which passes; for S, V and the RGB channels the
    // same pair is a failure.
    const auto near = [&](T got, T want, bool circular) {
        const int64_t d = std::llabs(int64_t(got) - int64_t(want));
        return d <= 1 || (circular && full - d <= 1);
    };
    const auto values = lattice<T>(19);
    for (T r : values)
        for (T g : values)
            for (T b : values) {
                T h, s, v;
                HsvFns<T>::toHsv(r, g, b, h, s, v);
                const Rgb ref = referenceHsv(test::toUnit(r), test::toUnit(g), test::toUnit(b));
                ASSERT_TRUE(near(h, castFromUnit<T>(ref[0]), true)) << +r << ' ' << +g << ' ' << +b;
                ASSERT_TRUE(near(s, castFromUnit<T>(ref[1]), false))
                    << +r << ' ' << +g << ' ' << +b;
                ASSERT_TRUE(near(v, castFromUnit<T>(ref[2]), false))
                    << +r << ' ' << +g << ' ' << +b;

                // The same lattice read as H, S, V.
                T out[3];
                // Any triple is a valid HSV colour, so this reaches combinations that converting
                // from RGB may not produce.
                HsvFns<T>::toRgb(r, g, b, out[0], out[1], out[2]);
                const Rgb back = referenceRgb(test::toUnit(r), test::toUnit(g), test::toUnit(b));
                for (int c = 0; c < 3; ++c)
                    ASSERT_TRUE(near(out[c], castFromUnit<T>(back[c]), false))
                        << "hsv " << +r << ' ' << +g << ' ' << +b << " channel " << c;
            }
}

// RGB -> HSV -> RGB: the truncated hue is off by up to one step of a full turn, which moves the
// middle channel by up to 6 steps (the hexcone's slope is 6 x chroma per turn); the
// truncations of S and of the result add one each.
TYPED_TEST(HsvDepthTest, RoundTripStaysWithinEightSteps)
{
    using T = TypeParam;
    const auto values = lattice<T>(40);
    // The worst error of the whole lattice is gathered and checked once, so a failure reports how
    // far off the conversion gets. Signed 64-bit arithmetic keeps the differences from wrapping at
    // 32 bits.
    long long worst = 0;
    for (T r : values)
        for (T g : values)
            for (T b : values) {
                T h, s, v, r2, g2, b2;
                HsvFns<T>::toHsv(r, g, b, h, s, v);
                HsvFns<T>::toRgb(h, s, v, r2, g2, b2);
                worst = std::max({ worst, std::llabs((long long)r2 - (long long)r),
                    std::llabs((long long)g2 - (long long)g),
                    std::llabs((long long)b2 - (long long)b) });
            }
    EXPECT_LE(worst, 8);
}

TYPED_TEST(HsvDepthTest, GreyHasNoHueOrSaturation)
{
    using T = TypeParam;
    for (T grey : lattice<T>(9)) {
        // The second set of results comes from the general conversion, which has to find the
        // missing spread by itself and agree with the direct one.
        T h, s, v, h2, s2, v2;
        HsvFns<T>::fromGrey(grey, h, s, v);
        EXPECT_EQ((std::array { h, s, v }), (std::array { T(0), T(0), grey }));
        // The same as converting the grey colour.
        HsvFns<T>::toHsv(grey, grey, grey, h2, s2, v2);
        EXPECT_EQ((std::array { h2, s2, v2 }), (std::array { h, s, v }));
    }
    // The real version does not depend on the depth, so it is checked outside the loop; the value
    // passes through exactly.
    double h, s, v;
    VL_GreyToHsv_64(0.4, h, s, v);
    EXPECT_EQ((Rgb { h, s, v }), (Rgb { 0.0, 0.0, 0.4 }));
}

} // namespace
