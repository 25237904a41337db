#include "CS_Grey.h"

#include "ColorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace cs_grey_test {
using namespace VL;
using VL::test::LcmsTransform;

TEST(SrgbTransferTest, BoundariesTakeTheLinearBranch)
{
    EXPECT_NEAR(VL_SrgbToLinear(0.04045), 0.04045 / 12.92, 1e-15);
    EXPECT_NEAR(VL_LinearToSrgb(0.0031308), 0.040449936, 1e-15);
    EXPECT_EQ(VL_SrgbToLinear(0.0), 0.0);
    EXPECT_NEAR(VL_SrgbToLinear(1.0), 1.0, 1e-15);
    EXPECT_NEAR(VL_LinearToSrgb(1.0), 1.0, 1e-15);
    // Published sRGB value: code 0.5 decodes to 0.21404.
    EXPECT_NEAR(VL_SrgbToLinear(0.5), 0.214041, 1e-6);
    // Reals are not limited: the curves extend past 1.
    EXPECT_GT(VL_SrgbToLinear(1.1), 1.0);
}

TEST(SrgbTransferTest, CurvesInvertEachOther)
{
    for (int i = 0; i <= 1000; ++i) {
        const double v = i / 1000.0;
        ASSERT_NEAR(VL_LinearToSrgb(VL_SrgbToLinear(v)), v, 1e-12) << v;
    }
}

// LittleCMS's grey profile with the sRGB tone curve gives the sRGB-encoded luminance. Its
// primaries and D50 white differ from ours in the fifth decimal, which moves the luminance by
// up to about 2.4e-5 on this lattice; 1e-4 is four times that and still a small fraction of one
// 8-bit step (1/255).
TEST(GreyTest, MatchesLittleCms)
{
    LcmsTransform toGrey(
        cmsCreate_sRGBProfile(), TYPE_RGB_DBL, test::makeSrgbGreyProfile(), TYPE_GRAY_DBL);
    ASSERT_TRUE(toGrey.valid());
    for (int r = 0; r <= 255; r += 15)
        for (int g = 0; g <= 255; g += 15)
            for (int b = 0; b <= 255; b += 15) {
                const double rgb[3] = { r / 255.0, g / 255.0, b / 255.0 };
                double expected = -1.0;
                toGrey.run(rgb, &expected);
                ASSERT_NEAR(VL_SrgbToGrey(rgb[0], rgb[1], rgb[2]), expected, 1e-4)
                    << r << ' ' << g << ' ' << b;
            }
}

TEST(GreyTest, EightBitFixtures)
{
    struct Case {
        const char* name;
        uint8_t r, g, b;
        int grey;
    };
    constexpr Case kCases[] = {
        { "white", 255, 255, 255, 255 },
        { "black", 0, 0, 0, 0 },
        { "red: 0.50903 x 255.9999 truncated", 255, 0, 0, 130 },
        { "green", 0, 255, 0, 221 },
        { "grey 128", 128, 128, 128, 128 },
    };
    for (const Case& t : kCases) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(VL_SrgbToGrey_08(t.r, t.g, t.b), t.grey);
    }
    EXPECT_NEAR(VL_SrgbToGrey(1.0, 0.0, 0.0), 0.50903, 1e-5);
}

// The luminance weights sum to 1 and the two curves invert each other, so a grey colour keeps
// its value at every depth; the cast's factor (full + 0.9999) absorbs the real rounding.
TEST(GreyTest, GreyColoursKeepTheirValueAtEveryDepth)
{
    for (uint32_t v = 0; v <= 255; ++v)
        ASSERT_EQ(VL_SrgbToGrey_08(uint8_t(v), uint8_t(v), uint8_t(v)), v);
    for (uint32_t v = 0; v <= 32768; ++v)
        ASSERT_EQ(VL_SrgbToGrey_16(uint16_t(v), uint16_t(v), uint16_t(v)), v);
    for (uint32_t v : test::lattice<uint32_t>(997))
        ASSERT_EQ(VL_SrgbToGrey_32(v, v, v), v);
    EXPECT_NEAR(VL_LinearLuminance(1.0, 1.0, 1.0), 1.0, 1e-15);
}

TEST(GreyTest, DepthsAgree)
{
    // 8-bit 255, 0, 0 is 16-bit 32768, 0, 0 and 32-bit 2^30, 0, 0.
    EXPECT_EQ(VL_SrgbToGrey_16(32768, 0, 0), 16680); // 0.5090262 x 32768.9999 = 16680.28
    EXPECT_NEAR(
        double(VL_SrgbToGrey_32(1u << 30, 0, 0)) / (1u << 30), VL_SrgbToGrey(1.0, 0.0, 0.0), 1e-9);
    EXPECT_NEAR(VL_SrgbToGrey_16(16384, 8192, 30000) / 32768.0,
        VL_SrgbToGrey(0.5, 0.25, 30000 / 32768.0), 1.0 / 32768);
}

} // namespace
