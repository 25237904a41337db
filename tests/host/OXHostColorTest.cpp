#include "OXHostColor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

TEST(OXHostColorTest, LabOfPublishedColours)
{
    // sRGB colours in L*a*b* under D50, as published (two decimals) with the Bradford-adapted
    // sRGB tables; mid grey worked by hand: Y = ((0.5 + 0.055) / 1.055)^2.4 = 0.21404,
    // L = 116 Y^(1/3) - 16 = 53.39.
    struct Case {
        const char* name;
        double r, g, b;
        double l, a, bb;
    };
    const Case cases[]
        = { { "white", 1, 1, 1, 100.0, 0.0, 0.0 }, { "black", 0, 0, 0, 0.0, 0.0, 0.0 },
              { "red", 1, 0, 0, 54.29, 80.80, 69.89 }, { "blue", 0, 0, 1, 29.57, 68.30, -112.03 },
              { "mid grey", 0.5, 0.5, 0.5, 53.39, 0.0, 0.0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double l, a, bb;
        oxhostRgbToLab(c.r, c.g, c.b, l, a, bb);
        EXPECT_NEAR(l, c.l, 0.02);
        EXPECT_NEAR(a, c.a, 0.02);
        EXPECT_NEAR(bb, c.bb, 0.02);
    }
}

TEST(OXHostColorTest, HandWorkedGreyAndCmyk)
{
    EXPECT_DOUBLE_EQ(oxhostRgbToGrey(1, 0, 0), 0.299);
    EXPECT_DOUBLE_EQ(oxhostRgbToGrey(0.5, 0.5, 0.5), 0.5);

    struct Case {
        const char* name;
        double r, g, b;
        double c, m, y, k;
    };
    // Complements of ink: K' = max(R, G, B), C', M', Y' = R, G, B over K'.
    const Case cases[] = { { "white", 1, 1, 1, 1, 1, 1, 1 }, { "black", 0, 0, 0, 1, 1, 1, 0 },
        { "orange", 0.5, 0.25, 0, 1, 0.5, 0, 0.5 }, { "blue", 0, 0, 1, 0, 0, 1, 1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double cc, m, y, k;
        oxhostRgbToCmyk(c.r, c.g, c.b, cc, m, y, k);
        EXPECT_DOUBLE_EQ(cc, c.c);
        EXPECT_DOUBLE_EQ(m, c.m);
        EXPECT_DOUBLE_EQ(y, c.y);
        EXPECT_DOUBLE_EQ(k, c.k);
        double r, g, b;
        oxhostCmykToRgb(cc, m, y, k, r, g, b);
        EXPECT_DOUBLE_EQ(r, c.r);
        EXPECT_DOUBLE_EQ(g, c.g);
        EXPECT_DOUBLE_EQ(b, c.b);
    }
}

TEST(OXHostColorTest, LabSamplesPutZeroChromaMidScale)
{
    uint16_t samples[3];
    oxhostRgbToSamples(OXHostMode::Lab, 1, 1, 1, 255, samples);
    EXPECT_EQ(samples[0], 255);
    EXPECT_EQ(samples[1], 128);
    EXPECT_EQ(samples[2], 128);
    oxhostRgbToSamples(OXHostMode::Lab, 1, 1, 1, 32768, samples);
    EXPECT_EQ(samples[0], 32768);
    EXPECT_EQ(samples[1], 16384);
    EXPECT_EQ(samples[2], 16384);
}

TEST(OXHostColorTest, EveryModeRoundTripsAnRgbGridWithinItsQuantisation)
{
    struct Case {
        OXHostMode mode;
        int fullScale;
        double tolerance; // RGB in units of 1/255; for Lab the colour difference delta E
    };
    // Rounding to the samples costs half a step: 0.5 / 255 for RGB and CMYK; for Lab at 8 bits
    // half of (0.39, 1, 1) in L, a, b, about 0.75 delta E. Near the gamut's edges one step of a
    // or b moves RGB by up to 20 levels, so Lab is measured in delta E.
    const Case cases[] = { { OXHostMode::Rgb, 255, 0.5 }, { OXHostMode::Cmyk, 255, 0.5 },
        { OXHostMode::Lab, 255, 0.9 }, { OXHostMode::Rgb, 32768, 0.004 },
        { OXHostMode::Cmyk, 32768, 0.008 }, { OXHostMode::Lab, 32768, 0.008 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
            << oxhostColorPlanes(c.mode) << " planes, full scale " << c.fullScale);
        double worst = 0.0;
        for (int r = 0; r <= 255; r += 5)
            for (int g = 0; g <= 255; g += 5)
                for (int b = 0; b <= 255; b += 5) {
                    uint16_t samples[4];
                    oxhostRgbToSamples(
                        c.mode, r / 255.0, g / 255.0, b / 255.0, c.fullScale, samples);
                    double rr, gg, bb;
                    oxhostSamplesToRgb(c.mode, samples, c.fullScale, rr, gg, bb);
                    if (c.mode == OXHostMode::Lab) {
                        double l1, a1, b1, l2, a2, b2;
                        oxhostRgbToLab(r / 255.0, g / 255.0, b / 255.0, l1, a1, b1);
                        oxhostRgbToLab(rr, gg, bb, l2, a2, b2);
                        worst = std::max(worst, std::hypot(l1 - l2, a1 - a2, b1 - b2));
                    } else {
                        worst = std::max({ worst, std::abs(rr * 255 - r), std::abs(gg * 255 - g),
                            std::abs(bb * 255 - b) });
                    }
                }
        EXPECT_LE(worst, c.tolerance);
    }
}
