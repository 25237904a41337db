#include "CS_HueD.h"

#include "CS_Grey.h"
#include "CS_Lab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace cs_hue_d_test {
using namespace VL;

double hueDistance(double a, double b)
{
    const double d = std::fabs(a - b);
    return std::min(d, 1.0 - d);
}

// L* / 100 of the D50 luminance of components in L* / 100 units, as a caller would measure it.
double lightnessOf(double p, double q, double u)
{
    return VL_LabLightness(VL_LinearLuminance(
        VL_LightnessToLuminance(p), VL_LightnessToLuminance(q), VL_LightnessToLuminance(u)));
}

TEST(HueDTest, GreyHasNoHueOrSpread)
{
    for (double v : { 0.0, 0.2, 0.5, 1.0 }) {
        double lightness, hue, d;
        VL_RgbToHd(v, v, v, lightness, hue, d);
        EXPECT_NEAR(lightness, v, 1e-12);
        EXPECT_EQ(hue, 0.0);
        EXPECT_EQ(d, 0.0);
    }
}

TEST(HueDTest, PureColours)
{
    double lightness, hue, d;
    VL_RgbToHd(1.0, 0.0, 0.0, lightness, hue, d);
    EXPECT_NEAR(lightness, VL_SrgbToGrey(1.0, 0.0, 0.0), 1e-15);
    EXPECT_EQ(hue, 0.0);
    EXPECT_NEAR(d, 1.0, 1e-15); // red is at L* 100 and the others at 0, each on its own
    VL_RgbToHd(0.0, 0.0, 0.5, lightness, hue, d);
    EXPECT_NEAR(hue, 2.0 / 3, 1e-15);
    EXPECT_NEAR(d, 0.533889, 1e-6); // L* of sRGB 0.5 (linear 0.214041) is 53.3889
}

TEST(HueDTest, SpreadBelowThresholdGivesGreyOfTheLightness)
{
    double r, g, b;
    VL_HdToRgb(0.37, 0.4, 5e-7, r, g, b);
    EXPECT_EQ((std::array { r, g, b }), (std::array { 0.37, 0.37, 0.37 }));
}

// Back and forth: the fit keeps the lightness (to its 1e-6 in L* / 100, about 1.5e-6 once
// sRGB-encoded) and the hue, whose shifts and blends move all three L* components together.
// Spreads up to 0.7 reach the tolerance within the fit's 20 steps; larger ones near white may
// stop short of it, and only hue and range are checked there.
TEST(HueDTest, RoundTripKeepsLightnessAndHue)
{
    for (int li = 1; li < 50; ++li)
        for (int hi = 0; hi < 24; ++hi)
            for (double d : { 0.01, 0.1, 0.3, 0.5, 0.7, 0.9, 1.0 }) {
                const double lightness = li / 50.0, hue = hi / 24.0;
                SCOPED_TRACE(::testing::Message() << lightness << ' ' << hue << ' ' << d);
                double r, g, b;
                VL_HdToRgb(lightness, hue, d, r, g, b);
                for (double c : { r, g, b }) {
                    ASSERT_GE(c, -1e-12);
                    ASSERT_LE(c, 1.0 + 1e-12);
                }
                double l2, h2, d2;
                VL_RgbToHd(r, g, b, l2, h2, d2);
                if (d <= 0.7) {
                    ASSERT_NEAR(l2, lightness, 1e-5);
                }
                if (d2 > 1e-3) {
                    ASSERT_NEAR(hueDistance(h2, hue), 0.0, 1e-9);
                }
            }
}

TEST(HueDTest, FitLightnessReachesTheTarget)
{
    struct Case {
        const char* name;
        std::array<double, 3> in;
        double target;
    };
    const Case kCases[] = {
        { "dark target", { 0.3, 0.1, 0.0 }, 0.2 },
        { "light target", { 0.3, 0.1, 0.0 }, 0.9 },
        { "shifted down from above 1", { 1.4, 1.2, 0.9 }, 0.5 },
        { "shifted up from below 0", { 0.1, 0.0, -0.5 }, 0.6 },
    };
    for (const Case& t : kCases) {
        SCOPED_TRACE(t.name);
        auto c = t.in;
        VL_FitLightness(t.target, c[0], c[1], c[2]);
        EXPECT_NEAR(lightnessOf(c[0], c[1], c[2]), t.target, 1e-6);
        // The shape survives: the order of the components is kept.
        EXPECT_GE(c[0], c[1]);
        EXPECT_GE(c[1], c[2]);
        for (double v : c) {
            EXPECT_GE(v, -1e-12);
            EXPECT_LE(v, 1.0 + 1e-12);
        }
    }
}

TEST(HueDTest, FitLightnessStopsAfterTwentySteps)
{
    // A target beyond white cannot be met: the fit ends on its last blend, finite and above
    // the white blend's lightness.
    double p = 0.6, q = 0.3, u = 0.1;
    VL_FitLightness(1.2, p, q, u);
    for (double v : { p, q, u })
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_GT(lightnessOf(p, q, u), 1.0);
}

} // namespace
