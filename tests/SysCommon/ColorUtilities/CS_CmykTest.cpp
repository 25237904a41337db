/*
 * Checks the conversions between RGB, grey and a CMYK in which K is the largest RGB channel and C,
 * M and Y are the channels divided by K, so that white is full in all four and black is zero in
 * all four, unlike printing inks. The typed tests run the same checks at 8, 16 and 32 bits through
 * a table of function pointers per type, with full scales of 255, 32768 and 2^30. The plain tests
 * then pin worked values for each depth and for doubles. No test depends on another or on their
 * order.
 */
#include "CS_Cmyk.h"

#include "ColorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace cs_cmyk_test {
using namespace VL;
using VL::test::fullScale;
using VL::test::lattice;

// Left undefined on purpose of the language rule that an undefined primary cannot be used: a depth
// without a specialization fails to compile instead of testing nothing.
template <typename T> struct CmykFns;
template <> struct CmykFns<uint8_t> {
    static constexpr auto toCmyk = &VL_RgbToCmyk_08;
    static constexpr auto toRgb = &VL_CmykToRgb_08;
    static constexpr auto greyToCmyk = &VL_GreyToCmyk_08;
    static constexpr auto toGrey = &VL_CmykToGrey_08;
};
template <> struct CmykFns<uint16_t> {
    static constexpr auto toCmyk = &VL_RgbToCmyk_16;
    static constexpr auto toRgb = &VL_CmykToRgb_16;
    static constexpr auto greyToCmyk = &VL_GreyToCmyk_16;
    static constexpr auto toGrey = &VL_CmykToGrey_16;
};
template <> struct CmykFns<uint32_t> {
    static constexpr auto toCmyk = &VL_RgbToCmyk_32;
    static constexpr auto toRgb = &VL_CmykToRgb_32;
    static constexpr auto greyToCmyk = &VL_GreyToCmyk_32;
    static constexpr auto toGrey = &VL_CmykToGrey_32;
};

// Holds no state; the typed suite needs a class template to hang its depths on.
template <typename T> class CmykDepthTest : public ::testing::Test {
};
using IntegerDepths = ::testing::Types<uint8_t, uint16_t, uint32_t>;
TYPED_TEST_SUITE(CmykDepthTest, IntegerDepths);

// K is the largest channel and is kept exactly; each channel comes back at most one step below
// its input (two truncations: c = floor(v * full / k), then floor(c * k / full) >= v - 1), and
// the largest channel comes back exactly.
TYPED_TEST(CmykDepthTest, RoundTripLosesAtMostOneStep)
{
    using T = TypeParam;
    using F = CmykFns<T>;
    const auto values = lattice<T>(23);
    for (T r : values)
        for (T g : values)
            for (T b : values) {
                // The conversions fill their results through reference arguments, C, M, Y, K in
                // that order, then R, G, B on the way back.
                T c, m, y, k, r2, g2, b2;
                F::toCmyk(r, g, b, c, m, y, k);
                const T max = std::max({ r, g, b });
                ASSERT_EQ(k, max);
                F::toRgb(c, m, y, k, r2, g2, b2);
                // The first pair names its type so that the element type can be deduced; the two
                // bare braces after it then convert to the same pair.
                for (auto [in, out] : { std::pair { r, r2 }, { g, g2 }, { b, b2 } }) {
                    // This check comes before the subtraction below, since an output above its
                    // input would wrap to a huge unsigned difference. The unary plus prints 8-bit
                    // values as numbers, not as characters.
                    ASSERT_LE(out, in) << +r << ' ' << +g << ' ' << +b;
                    ASSERT_LE(uint64_t(in - out), 1u) << +r << ' ' << +g << ' ' << +b;
                    // Black is left out because its C, M and Y are 0, not full scale. The channel
                    // is picked by value, so on a tie the first channel holding the maximum is
                    // looked at; it is full as well, because max * full / max is full.
                    if (in == max && max > 0) {
                        ASSERT_EQ(out, in);
                        ASSERT_EQ(in == r ? c : (in == g ? m : y), T(fullScale<T>()));
                    }
                }
            }
}

TYPED_TEST(CmykDepthTest, GreyAndBlack)
{
    using T = TypeParam;
    using F = CmykFns<T>;
    const T full = T(fullScale<T>());
    T c, m, y, k;
    // With K at 0 there is nothing to divide by, so black has its own result of four zeros,
    // whether it comes from RGB or from grey.
    F::toCmyk(0, 0, 0, c, m, y, k);
    EXPECT_EQ((std::array { c, m, y, k }), (std::array<T, 4> { 0, 0, 0, 0 }));
    F::greyToCmyk(0, c, m, y, k);
    EXPECT_EQ((std::array { c, m, y, k }), (std::array<T, 4> { 0, 0, 0, 0 }));
    // Zero is skipped because its C, M and Y are 0, as checked above, while any other grey,
    // however dark, has them at full scale.
    for (T grey : lattice<T>(17)) {
        if (grey == 0)
            continue;
        SCOPED_TRACE(+grey);
        F::greyToCmyk(grey, c, m, y, k);
        EXPECT_EQ((std::array { c, m, y, k }), (std::array<T, 4> { full, full, full, grey }));
        // Full colour channels weigh (77 + 151 + 28) / 256 = 1: grey comes back unchanged.
        EXPECT_EQ(F::toGrey(c, m, y, k), grey);
    }
}

// The primaries at full K weigh 77, 151 and 28 / 256 of full scale (hand-worked per depth);
// half K halves the decoded channel first.
TEST(CmykTest, GreyWeightsAtEveryDepth)
{
    // One row serves three depths: the inputs are levels, scaled to each depth below, while the
    // expected greys are written out because truncation differs. Red is 77 * 255 / 256 = 76.7, so
    // 76, at 8 bits, but exactly 77 * 32768 / 256 = 9856 at 16.
    struct Case {
        const char* name;
        int c, m, y; // 2 = full, 1 = half (127 at 8 bits), 0 = none
        int k;
        uint32_t grey08, grey16, grey32;
    };
    constexpr Case kCases[] = {
        { "red", 2, 0, 0, 2, 76, 9856, 322961408 },
        { "green", 0, 2, 0, 2, 150, 19328, 633339904 },
        { "blue", 0, 0, 2, 2, 27, 3584, 117440512 },
        { "white at half K", 2, 2, 2, 1, 127, 16384, 536870912 },
    };
    // Level 2 returns full scale itself and not twice the half: 255 / 2 is 127 in integers, and
    // doubling it would give 254.
    const auto scale
        = [](int level, uint64_t full) { return level == 2 ? full : level * (full / 2); };
    for (const Case& t : kCases) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(VL_CmykToGrey_08(uint8_t(scale(t.c, 255)), uint8_t(scale(t.m, 255)),
                      uint8_t(scale(t.y, 255)), uint8_t(scale(t.k, 255))),
            t.grey08);
        EXPECT_EQ(VL_CmykToGrey_16(uint16_t(scale(t.c, 32768)), uint16_t(scale(t.m, 32768)),
                      uint16_t(scale(t.y, 32768)), uint16_t(scale(t.k, 32768))),
            t.grey16);
        const uint64_t f32 = uint64_t(1) << 30;
        EXPECT_EQ(VL_CmykToGrey_32(uint32_t(scale(t.c, f32)), uint32_t(scale(t.m, f32)),
                      uint32_t(scale(t.y, f32)), uint32_t(scale(t.k, f32))),
            t.grey32);
    }
}

TEST(CmykTest, EightBitFixtures)
{
    struct Case {
        const char* name;
        uint8_t r, g, b;
        uint8_t c, m, y, k;
    };
    constexpr Case kCases[] = {
        { "orange", 100, 50, 0, 255, 127, 0, 100 }, // 50 * 255 / 100 = 127.5 truncated
        { "bright orange", 255, 128, 0, 255, 128, 0, 255 },
        { "white", 255, 255, 255, 255, 255, 255, 255 },
        { "black", 0, 0, 0, 0, 0, 0, 0 },
    };
    // In "bright orange" K is 255, so 128 * 255 / 255 leaves the middle channel unchanged; in
    // "orange" K is 100 and the same ratio is stretched to full scale.
    for (const Case& t : kCases) {
        SCOPED_TRACE(t.name);
        uint8_t c, m, y, k;
        VL_RgbToCmyk_08(t.r, t.g, t.b, c, m, y, k);
        EXPECT_EQ((std::array { c, m, y, k }), (std::array { t.c, t.m, t.y, t.k }));
    }
    // The way back from the "orange" row: 50 became 127 by truncation and now becomes 49, the one
    // step that a round trip may lose.
    uint8_t r, g, b;
    VL_CmykToRgb_08(255, 127, 0, 100, r, g, b); // 127 * 100 / 255 = 49.8 truncated
    EXPECT_EQ((std::array { r, g, b }), (std::array<uint8_t, 3> { 100, 49, 0 }));
    EXPECT_EQ(VL_CmykToGrey_08(255, 255, 255, 200), 200);
    EXPECT_EQ(VL_CmykToGrey_08(255, 0, 0, 255), 76); // 77 * 255 / 256 = 76.7
    // The darkest grey that is not black still gets full C, M and Y; only K carries its value.
    uint8_t c, m, y, k;
    VL_GreyToCmyk_08(1, c, m, y, k);
    EXPECT_EQ((std::array { c, m, y, k }), (std::array<uint8_t, 4> { 255, 255, 255, 1 }));
}

TEST(CmykTest, SixteenBitFullScaleIs0x8000)
{
    uint16_t c, m, y, k;
    VL_GreyToCmyk_16(32768, c, m, y, k);
    EXPECT_EQ(
        (std::array { c, m, y, k }), (std::array<uint16_t, 4> { 32768, 32768, 32768, 32768 }));
    // K is 16384, so C is 16384 * 32768 / 16384 = 32768 and M is 8192 * 32768 / 16384 = 16384. A
    // full scale of 65535 would give other numbers.
    VL_RgbToCmyk_16(16384, 8192, 0, c, m, y, k);
    EXPECT_EQ((std::array { c, m, y, k }), (std::array<uint16_t, 4> { 32768, 16384, 0, 16384 }));
}

TEST(CmykTest, RealConversions)
{
    double c, m, y, k;
    // These inputs are binary fractions, so 0.25 / 0.5 is exact and the results can be compared
    // with plain equality.
    VL_RgbToCmyk_64(0.5, 0.25, 0.0, c, m, y, k);
    EXPECT_EQ((std::array { c, m, y, k }), (std::array { 1.0, 0.5, 0.0, 0.5 }));
    // A K below 1e-6 keeps the inputs instead of dividing by it.
    VL_RgbToCmyk_64(5e-7, 2e-7, 0.0, c, m, y, k);
    EXPECT_EQ((std::array { c, m, y, k }), (std::array { 5e-7, 2e-7, 0.0, 5e-7 }));
    VL_GreyToCmyk_64(5e-7, c, m, y, k);
    EXPECT_EQ((std::array { c, m, y, k }), (std::array { 5e-7, 5e-7, 5e-7, 5e-7 }));
    // Above the threshold a grey is split as at the integer depths: full C, M and Y, with the
    // value in K.
    VL_GreyToCmyk_64(0.25, c, m, y, k);
    EXPECT_EQ((std::array { c, m, y, k }), (std::array { 1.0, 1.0, 1.0, 0.25 }));

    double r, g, b;
    VL_CmykToRgb_64(1.0, 0.5, 0.0, 0.5, r, g, b);
    EXPECT_EQ((std::array { r, g, b }), (std::array { 0.5, 0.25, 0.0 }));
    // The real weights are 0.3, 0.59 and 0.11, close to but not equal to the integer 77, 151 and
    // 28 / 256. In the second call C, M and Y are multiplied by K first, giving 0.25, 0.5 and 0.5
    // before weighting.
    EXPECT_DOUBLE_EQ(VL_CmykToGrey_64(1.0, 0.0, 0.0, 1.0), 0.3);
    EXPECT_DOUBLE_EQ(VL_CmykToGrey_64(0.5, 1.0, 1.0, 0.5), 0.3 * 0.25 + 0.59 * 0.5 + 0.11 * 0.5);
}

} // namespace
