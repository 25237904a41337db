#include "CS_YCbCr.h"

#include "ColorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace cs_y_cb_cr_test {
using namespace VL;
using VL::test::fullScale;
using VL::test::lattice;

// The defining real formulas, written out independently of the code under test.
std::array<double, 3> referenceYCbCr(double r, double g, double b)
{
    return { 0.299 * r + 0.587 * g + 0.114 * b, -0.169 * r - 0.331 * g + 0.5 * b + 0.5,
        0.5 * r - 0.419 * g - 0.081 * b + 0.5 };
}

std::array<double, 3> referenceRgb(double y, double cb, double cr)
{
    return { y + 1.403 * (cr - 0.5), y - 0.344 * (cb - 0.5) - 0.714 * (cr - 0.5),
        y + 1.773 * (cb - 0.5) };
}

template <typename T> struct YCbCrFns;
template <> struct YCbCrFns<uint8_t> {
    static constexpr auto toYCbCr = &VL_RgbToYCbCr_08;
    static constexpr auto toRgb = &VL_YCbCrToRgb_08;
    static constexpr auto fromGrey = &VL_GreyToYCbCr_08;
    // Coefficients in 1/256 (forward) and 1/128 (inverse), rounded, move a result by up to
    // half a step; the chroma offset is 128 where the real formula has 127.5, and the sum is
    // rounded.
    static constexpr double toYCbCrTolerance = 1.5;
    static constexpr double toRgbTolerance = 2.0;
};
template <> struct YCbCrFns<uint16_t> {
    static constexpr auto toYCbCr = &VL_RgbToYCbCr_16;
    static constexpr auto toRgb = &VL_YCbCrToRgb_16;
    static constexpr auto fromGrey = &VL_GreyToYCbCr_16;
    // The coefficients are trunc(1024 c): each row's errors add up to at most 1/1024 of full
    // scale, plus one step for the truncating shift.
    static constexpr double toYCbCrTolerance = 32768.0 / 1024 + 1;
    static constexpr double toRgbTolerance = 32768.0 / 1024 + 1;
};
template <> struct YCbCrFns<uint32_t> {
    static constexpr auto toYCbCr = &VL_RgbToYCbCr_32;
    static constexpr auto toRgb = &VL_YCbCrToRgb_32;
    static constexpr auto fromGrey = &VL_GreyToYCbCr_32;
    static constexpr double toYCbCrTolerance = 1073741824.0 / 1024 + 1;
    static constexpr double toRgbTolerance = 1073741824.0 / 1024 + 1;
};

template <typename T> class YCbCrDepthTest : public ::testing::Test {
};
using IntegerDepths = ::testing::Types<uint8_t, uint16_t, uint32_t>;
TYPED_TEST_SUITE(YCbCrDepthTest, IntegerDepths);

// Runs convert over a lattice of triples and compares each result with the real reference,
// limited to the channel's range, within tolerance steps.
template <typename T, typename Convert, typename Reference>
void expectFollowsReference(Convert convert, Reference reference, double tolerance)
{
    const double full = double(fullScale<T>());
    const auto values = lattice<T>(31);
    for (T x : values)
        for (T y : values)
            for (T z : values) {
                T out[3];
                convert(x, y, z, out[0], out[1], out[2]);
                const auto ref = reference(test::toUnit(x), test::toUnit(y), test::toUnit(z));
                for (int i = 0; i < 3; ++i)
                    ASSERT_NEAR(double(out[i]), std::clamp(ref[i], 0.0, 1.0) * full, tolerance)
                        << "channel " << i << " of " << +x << ' ' << +y << ' ' << +z;
            }
}

TYPED_TEST(YCbCrDepthTest, ForwardFollowsTheRealFormula)
{
    using F = YCbCrFns<TypeParam>;
    expectFollowsReference<TypeParam>(F::toYCbCr, referenceYCbCr, F::toYCbCrTolerance);
}

// Every YCbCr triple, in gamut or not: results are limited to the channel's range.
TYPED_TEST(YCbCrDepthTest, InverseFollowsTheRealFormula)
{
    using F = YCbCrFns<TypeParam>;
    expectFollowsReference<TypeParam>(F::toRgb, referenceRgb, F::toRgbTolerance);
}

TYPED_TEST(YCbCrDepthTest, GreyHasNeutralChroma)
{
    using T = TypeParam;
    // 128, 16384, 2^29: the offset the RGB conversions use.
    const T half = T((fullScale<T>() + 1) / 2);
    for (T grey : lattice<T>(9)) {
        T y, cb, cr;
        YCbCrFns<T>::fromGrey(grey, y, cb, cr);
        EXPECT_EQ((std::array { y, cb, cr }), (std::array { grey, half, half }));
    }
}

struct Triple {
    int a, b, c;
};

TEST(YCbCrTest, EightBitFixtures)
{
    struct Case {
        const char* name;
        Triple in, out;
    };
    const Case kForward[] = {
        { "white", { 255, 255, 255 }, { 255, 128, 128 } },
        { "red: Cr 256 limited", { 255, 0, 0 }, { 77, 85, 255 } },
        { "black", { 0, 0, 0 }, { 0, 128, 128 } },
    };
    for (const Case& t : kForward) {
        SCOPED_TRACE(t.name);
        uint8_t y, cb, cr;
        VL_RgbToYCbCr_08(uint8_t(t.in.a), uint8_t(t.in.b), uint8_t(t.in.c), y, cb, cr);
        EXPECT_EQ((std::array<int, 3> { y, cb, cr }), (std::array { t.out.a, t.out.b, t.out.c }));
    }
    const Case kInverse[] = {
        { "white", { 255, 128, 128 }, { 255, 255, 255 } },
        { "red", { 77, 85, 255 }, { 255, 1, 1 } },
        // The red and blue sums (433 and 480) lie beyond the clamp table.
        { "outside the gamut", { 255, 255, 255 }, { 255, 120, 255 } },
        { "green sum -135 below the table", { 0, 255, 255 }, { 178, 0, 225 } },
    };
    for (const Case& t : kInverse) {
        SCOPED_TRACE(t.name);
        uint8_t r, g, b;
        VL_YCbCrToRgb_08(uint8_t(t.in.a), uint8_t(t.in.b), uint8_t(t.in.c), r, g, b);
        EXPECT_EQ((std::array<int, 3> { r, g, b }), (std::array { t.out.a, t.out.b, t.out.c }));
    }
}

TEST(YCbCrTest, EightBitRoundTripStaysWithinTwoSteps)
{
    int worst = 0;
    for (int r = 0; r < 256; r += 3)
        for (int g = 0; g < 256; g += 3)
            for (int b = 0; b < 256; b += 3) {
                uint8_t y, cb, cr, r2, g2, b2;
                VL_RgbToYCbCr_08(uint8_t(r), uint8_t(g), uint8_t(b), y, cb, cr);
                VL_YCbCrToRgb_08(y, cb, cr, r2, g2, b2);
                worst = std::max({ worst, std::abs(r2 - r), std::abs(g2 - g), std::abs(b2 - b) });
            }
    EXPECT_LE(worst, 2);
}

TEST(YCbCrTest, WideWhiteShowsTheTruncatedCoefficients)
{
    // The truncated forward coefficients sum to 1023 / 1024 for Y and 1 / 1024 for Cb and Cr.
    uint16_t y, cb, cr;
    VL_RgbToYCbCr_16(32768, 32768, 32768, y, cb, cr);
    EXPECT_EQ((std::array { y, cb, cr }), (std::array<uint16_t, 3> { 32736, 16416, 16416 }));
    uint32_t y32, cb32, cr32;
    VL_RgbToYCbCr_32(1u << 30, 1u << 30, 1u << 30, y32, cb32, cr32);
    EXPECT_EQ((std::array { y32, cb32, cr32 }),
        (std::array<uint32_t, 3> {
            1023u << 20, (1u << 29) + (1u << 20), (1u << 29) + (1u << 20) }));
    // Neutral chroma decodes to grey: Y * 1024 >> 10.
    uint16_t r, g, b;
    VL_YCbCrToRgb_16(20000, 16384, 16384, r, g, b);
    EXPECT_EQ((std::array { r, g, b }), (std::array<uint16_t, 3> { 20000, 20000, 20000 }));
}

TEST(YCbCrTest, RealConversionsAreNotLimited)
{
    double y, cb, cr;
    VL_RgbToYCbCr_64(1.0, 0.0, 0.0, y, cb, cr);
    EXPECT_NEAR(y, 0.299, 1e-12);
    EXPECT_NEAR(cb, 0.331, 1e-12);
    EXPECT_NEAR(cr, 1.0, 1e-12);
    VL_RgbToYCbCr_64(1.0, 1.0, 1.0, y, cb, cr);
    EXPECT_NEAR(y, 1.0, 1e-12);
    EXPECT_NEAR(cb, 0.5, 1e-12);
    EXPECT_NEAR(cr, 0.5, 1e-12);

    double r, g, b;
    VL_YCbCrToRgb_64(0.5, 1.0, 0.5, r, g, b);
    EXPECT_NEAR(r, 0.5, 1e-12);
    EXPECT_NEAR(g, 0.5 - 0.172, 1e-12);
    EXPECT_NEAR(b, 0.5 + 0.8865, 1e-12); // above 1: real results are not limited
    VL_YCbCrToRgb_64(0.0, 0.5, 0.0, r, g, b);
    EXPECT_NEAR(r, -0.7015, 1e-12);
}

} // namespace
