/*
 * Checks the conversions between three colour scales, 8-bit (0 to 255), 16-bit (0 to 32768) and
 * real (0.0 to 1.0), against closed forms, exact values and round trips. Scalar casts are pinned
 * down first; the quad, triple and class-based casts are then held to the same numbers, so a
 * change to a scalar rule shows up in several tests. Integer to 16-bit rounds to nearest, while
 * the casts down to integers truncate. The tests share no state and can run in any order.
 */
#include "VLColorTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vl_color_types_test {
using namespace VL;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(VLColorTypesTest, EightToSixteenRoundsToNearestAndMapsFullScale)
{
    // The closed form is 128.5 * v plus a half, truncated. For v = 128 it gives (4210688 + 128) >>
    // 8 = 16448, against an exact 16448.25; for 255 it lands on 32768 with no remainder.
    for (unsigned v = 0; v <= 255; ++v) {
        SCOPED_TRACE(v);
        const unsigned out = VL_CastFFto8000(v);
        // The documented closed form, and the nearest integer to v * 32768 / 255.
        EXPECT_EQ(out, (v * 32896 + 128) >> 8);
        EXPECT_LE(std::fabs(double(out) - v * 32768.0 / 255.0), 0.5);
        // The guard keeps v - 1 from wrapping round at zero. Strict growth means no two 8-bit
        // levels share a 16-bit value, which the round trip relies on.
        if (v > 0) {
            EXPECT_GT(out, VL_CastFFto8000(v - 1));
        }
    }
    EXPECT_EQ(VL_CastFFto8000(0), 0u);
    EXPECT_EQ(VL_CastFFto8000(1), 129u);
    EXPECT_EQ(VL_CastFFto8000(128), 16448u);
    EXPECT_EQ(VL_CastFFto8000(255), 32768u);
}

TEST(VLColorTypesTest, SixteenToEightCoversTheWholeScale)
{
    for (unsigned v = 0; v <= 32768; ++v) {
        SCOPED_TRACE(v);
        // 128 sixteen-bit steps per eight-bit step; 0x8000 alone is folded onto 255.
        const unsigned expected = v / 128 > 255 ? 255 : v / 128;
        // ASSERT stops at the first wrong value, so one broken rule does not print tens of
        // thousands of failures.
        ASSERT_EQ(VL_Cast8000toFF(v), expected);
        ASSERT_EQ(VL_Cast8000toFF<unsigned char>(v), static_cast<unsigned char>(expected));
        ASSERT_EQ(VL_Cast8000toFF<unsigned short>(v), static_cast<unsigned short>(expected));
    }
    EXPECT_EQ(VL_Cast8000toFF(127), 0u);
    EXPECT_EQ(VL_Cast8000toFF(128), 1u);
    EXPECT_EQ(VL_Cast8000toFF(16448), 128u);
    EXPECT_EQ(VL_Cast8000toFF(32640), 255u);
    EXPECT_EQ(VL_Cast8000toFF(32767), 255u);
}

TEST(VLColorTypesTest, RoundTripsKeepEveryLevel)
{
    for (unsigned v = 0; v <= 255; ++v) {
        SCOPED_TRACE(v);
        // Level 1 goes to 129, and 129 / 128 truncates back to 1. Level 255 goes to 32768, where
        // the division gives 256 and the fold onto 255 is what closes the trip.
        EXPECT_EQ(VL_Cast8000toFF(VL_CastFFto8000(v)), v);
        // v / 255 * 255.9999 lies slightly above v and below v + 1 for each level above zero, so
        // truncation returns v: level 254 becomes about 254.996.
        EXPECT_EQ(VL_CastRealtoFF(VL_CastFFtoReal(v)), v);
    }
    for (unsigned v = 0; v <= 32768; ++v)
        ASSERT_EQ(VL_CastRealto8000(VL_Cast8000toReal(v)), v) << v;
}

TEST(VLColorTypesTest, IntegerToRealDividesByFullScale)
{
    EXPECT_EQ(VL_CastFFtoReal(0), 0.0);
    EXPECT_EQ(VL_CastFFtoReal(255), 1.0);
    // 0.2 has no exact binary form, so this comparison allows a few units in the last place. The
    // 16-bit cases divide by a power of two and are compared exactly.
    EXPECT_DOUBLE_EQ(VL_CastFFtoReal(51), 0.2);
    EXPECT_EQ(VL_Cast8000toReal(32768), 1.0);
    EXPECT_EQ(VL_Cast8000toReal(16384), 0.5);
    EXPECT_EQ(VL_Cast8000toReal(1), 1.0 / 32768.0);
}

TEST(VLColorTypesTest, RealToEightBitsTruncatesWithinEachStep)
{
    // Each level k owns the reals from k / 255.9999 up to the next level's start.
    for (unsigned k = 0; k <= 255; ++k) {
        SCOPED_TRACE(k);
        // The middle of a step scales back to k + 0.5 and truncates to k; a point 0.01 below the
        // step's start must still belong to k - 1.
        EXPECT_EQ(VL_CastRealtoFF((k + 0.5) / 255.9999), k);
        if (k > 0) {
            EXPECT_EQ(VL_CastRealtoFF((k - 0.01) / 255.9999), k - 1);
        }
    }
}

TEST(VLColorTypesTest, RealCastsClampOutOfRangeInputs)
{
    struct Case {
        const char* name;
        double in;
        unsigned expected08;
        unsigned expected16;
    };
    // Half gives 127 because 0.5 * 255.9999 = 127.99995 is truncated, and 16384 because 0.5 *
    // 32768.9999 = 16384.49995. The value -0.001 would scale to about -32 at 16 bits, so the
    // clamp, not truncation, makes it 0. NaN counts as 0.
    const Case cases[] = {
        { "zero", 0.0, 0, 0 },
        { "negative zero", -0.0, 0, 0 },
        { "half", 0.5, 127, 16384 },
        { "just below one", 0.999, 255, 32736 },
        { "one", 1.0, 255, 32768 },
        { "above one", 1.5, 255, 32768 },
        { "tiny", 0.00003, 0, 0 },
        { "small negative", -0.2, 0, 0 },
        { "negative just above a step", -0.001, 0, 0 },
        { "NaN", kNaN, 0, 0 },
        { "+inf", kInf, 255, 32768 },
        { "-inf", -kInf, 0, 0 },
        { "huge", 1e300, 255, 32768 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VL_CastRealtoFF(c.in), c.expected08);
        EXPECT_EQ(VL_CastRealto8000(c.in), c.expected16);
        EXPECT_EQ(VL_DataCast_64to08::cast(c.in), int(c.expected08));
        EXPECT_EQ(VL_DataCast_64to16::cast(c.in), int(c.expected16));
    }
}

TEST(VLColorTypesTest, SampledSixteenBitRealCasts)
{
    // trunc(x * 32768.9999): 0.98 truncates to 0, a step just above k / 32768.9999 gives k.
    for (unsigned k : { 1u, 2u, 127u, 128u, 16383u, 16384u, 32767u, 32768u }) {
        SCOPED_TRACE(k);
        EXPECT_EQ(VL_CastRealto8000((k + 0.5) / 32768.9999), k);
        EXPECT_EQ(VL_CastRealto8000((k - 0.01) / 32768.9999), k - 1);
    }
}

TEST(VLColorTypesTest, QuadCastsConvertColourChannelsAndOptionallyAlpha)
{
    const TRgbQuad<unsigned> in8 { 0, 1, 128, 255 };
    // The odd starting alpha shows which call writes it: the Quad cast must leave 12345 alone,
    // while the Rgba cast replaces it with the converted 255, which is 32768.
    TRgbQuad<unsigned> out { 7, 7, 7, 12345 };
    TRgbQuad<unsigned>& ret = VL_CastQuadFFto8000(in8, out);
    EXPECT_EQ(&ret, &out);
    EXPECT_EQ(TRgba<unsigned>(out), (TRgbQuad<unsigned> { 0, 129, 16448, 12345 }));
    VL_CastRgbaFFto8000(in8, out);
    EXPECT_EQ(TRgba<unsigned>(out), (TRgbQuad<unsigned> { 0, 129, 16448, 32768 }));

    const TRgbQuad<unsigned> in16 { 127, 128, 32767, 32768 };
    TRgbQuad<unsigned> back { 1, 1, 1, 99 };
    VL_CastQuad8000toFF(in16, back);
    EXPECT_EQ(TRgba<unsigned>(back), (TRgbQuad<unsigned> { 0, 1, 255, 99 }));
    VL_CastRgba8000toFF(in16, back);
    EXPECT_EQ(TRgba<unsigned>(back), (TRgbQuad<unsigned> { 0, 1, 255, 255 }));

    // Alpha follows the colour rule here too: 0.25 * 255.9999 = 63.99 truncates to 63, and 0.25 *
    // 32768.9999 = 8192.25 to 8192.
    const RgbQuad_f64 real { 0.5, kNaN, 1.2, 0.25 };
    TRgbQuad<unsigned> q;
    VL_CastRgbaRealtoFF(real, q);
    EXPECT_EQ(TRgba<unsigned>(q), (TRgbQuad<unsigned> { 127, 0, 255, 63 }));
    VL_CastRgbaRealto8000(real, q);
    EXPECT_EQ(TRgba<unsigned>(q), (TRgbQuad<unsigned> { 16384, 0, 32768, 8192 }));
}

TEST(VLColorTypesTest, ChannelTripleCastsTakeAnyElementType)
{
    const unsigned char rgb8[3] = { 0, 51, 255 };
    double real[3] = {};
    // This compares pointers: the cast returns its destination array.
    EXPECT_EQ(VL_CastRgbFFtoReal(rgb8, real), real);
    EXPECT_DOUBLE_EQ(real[1], 0.2);
    EXPECT_EQ(real[2], 1.0);
    unsigned char again[3] = {};
    VL_CastRgbRealtoFF(real, again);
    EXPECT_EQ(again[0], 0);
    EXPECT_EQ(again[1], 51);
    EXPECT_EQ(again[2], 255);

    const unsigned int rgb16[3] = { 0, 16384, 32768 };
    VL_CastRgb8000toReal(rgb16, real);
    EXPECT_EQ(real[1], 0.5);
    // Values outside 0 to 1 are limited for each channel on its own, so the neighbours of a bad
    // channel keep their normal result.
    const double odd[3] = { -1.0, 0.25, 3.0 };
    unsigned int out16[3] = {};
    VL_CastRgbRealto8000(odd, out16);
    EXPECT_EQ(out16[0], 0u);
    EXPECT_EQ(out16[1], 8192u);
    EXPECT_EQ(out16[2], 32768u);
}

TEST(VLColorTypesTest, CastClassesFollowTheChannelRules)
{
    for (int v = 0; v <= 255; ++v) {
        SCOPED_TRACE(v);
        EXPECT_EQ(VL_DataCast_08to16::cast(v), int(VL_CastFFto8000(v)));
        EXPECT_EQ(VL_DataCast_08to64::cast(v), VL_CastFFtoReal(v));
        EXPECT_EQ(VL_DataCast_64to08::cast(VL_DataCast_08to64::cast(v)), v);
        EXPECT_EQ(VL_DataCast_16to08::cast(VL_DataCast_08to16::cast(v)), v);
        EXPECT_EQ(VL_DataCast_NoCast::cast(v), v);
    }
    EXPECT_EQ(VL_DataCast_16to64::cast(32768), 1.0);
    EXPECT_EQ(VL_DataCast_64to16::cast(0.5), 16384);

    // Quad casts convert all four channels, alpha with the same rule.
    const TRgbQuad<unsigned> q8 { 1, 2, 128, 255 };
    const TRgba<unsigned> q16 = VL_DataCast_08to16::cast(q8);
    EXPECT_EQ(q16, (TRgbQuad<unsigned> { 129, 257, 16448, 32768 }));
    EXPECT_EQ(TRgba<unsigned>(VL_DataCast_16to08::cast(q16)), q8);
    const RgbQuad_f64 real = VL_DataCast_16to64::cast(q16);
    EXPECT_EQ(real.a, 1.0);
    EXPECT_EQ(TRgba<unsigned>(VL_DataCast_64to16::cast(real)), q16);
    EXPECT_EQ(TRgba<unsigned>(VL_DataCast_64to08::cast(VL_DataCast_08to64::cast(q8))), q8);
    const TRgba<unsigned> same = VL_DataCast_NoCast::cast(q8);
    EXPECT_EQ(same, q8);
}

TEST(VLColorTypesTest, RgbaConstructorsAndComparison)
{
    const TRgba<unsigned> zero;
    EXPECT_EQ(zero, (TRgbQuad<unsigned> { 0, 0, 0, 0 }));
    const TRgba<unsigned> grey(7, 9);
    EXPECT_EQ(grey, (TRgbQuad<unsigned> { 7, 7, 7, 9 }));
    TRgba<unsigned> c(1, 2, 3, 4);
    // Alpha takes part in the comparison, so a difference in the fourth member alone makes two
    // colours unequal.
    EXPECT_FALSE(c == (TRgbQuad<unsigned> { 1, 2, 3, 5 }));
    EXPECT_FALSE(c == (TRgbQuad<unsigned> { 0, 2, 3, 4 }));
    c.set(5, 6, 7, 8);
    EXPECT_EQ(c, (TRgbQuad<unsigned> { 5, 6, 7, 8 }));
    c = TRgbQuad<unsigned> { 9, 10, 11, 12 };
    EXPECT_EQ(c, (TRgbQuad<unsigned> { 9, 10, 11, 12 }));
    const TRgba<double> d(0.25, 1.0);
    EXPECT_EQ(d.g, 0.25);
    EXPECT_EQ(d.a, 1.0);
}

} // namespace
