#include "OctaveNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace VL {
namespace {

    TEST(OctaveNoiseTest, FadeTableRoundsTheQuinticSmoothstep)
    {
        const int32_t* fade = OctaveNoise::fadeTable();
        struct Entry {
            int k;
            int32_t value;
        };
        // Worked out from 1024 (6t^5 - 15t^4 + 10t^3): near the ends the curve is flat.
        constexpr Entry kEntries[] = { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 256, 106 }, { 512, 512 },
            { 768, 918 }, { 1022, 1024 }, { 1023, 1024 }, { 1024, 1024 } };
        for (const Entry& e : kEntries)
            EXPECT_EQ(fade[e.k], e.value) << e.k;
        for (int k = 0; k < 1024; ++k)
            ASSERT_LE(fade[k], fade[k + 1]) << k;
    }

    TEST(OctaveNoiseTest, PermutationIsThePublishedOne)
    {
        // Perlin, "Improving Noise" (2002), reference implementation: its first and last
        // entries.
        const uint8_t* p = OctaveNoise::permutationTable();
        constexpr uint8_t kFirst[] = { 151, 160, 137, 91, 90, 15, 131, 13 };
        constexpr uint8_t kLast[] = { 195, 78, 66, 215, 61, 156, 180 };
        EXPECT_TRUE(std::equal(std::begin(kFirst), std::end(kFirst), p));
        EXPECT_TRUE(std::equal(std::begin(kLast), std::end(kLast), p + 249));
        EXPECT_EQ(std::set<int>(p, p + 256).size(), 256u);
    }

    TEST(OctaveNoiseTest, GradientsLieInsideTheDisc)
    {
        const int16_t(*g)[2] = OctaveNoise::gradientTable();
        EXPECT_EQ(g[0][0], -3129);
        EXPECT_EQ(g[0][1], -2443);
        EXPECT_EQ(g[1][0], 1622);
        EXPECT_EQ(g[1][1], 3705);
        EXPECT_EQ(g[2][0], -2044);
        EXPECT_EQ(g[2][1], -3549);
        EXPECT_EQ(g[255][0], 138);
        EXPECT_EQ(g[255][1], -4014);
        for (int i = 0; i < 256; ++i) {
            const double length = std::hypot(g[i][0], g[i][1]);
            ASSERT_LE(length, 4096.0) << i;
            ASSERT_GE(length, 183.0) << i;
            ASSERT_LE(std::max(std::abs(g[i][0]), std::abs(g[i][1])), 4092) << i;
        }
    }

    TEST(OctaveNoiseTest, ConstructionAndSetupGiveScalesAmplitudesAndSeeds)
    {
        const OctaveNoise made(5);
        EXPECT_EQ(made.count(), 3);
        // Cells 8, 4, 2, then 1 pixel; weights 0.51^i.
        constexpr int32_t kScales[] = { 1024, 512, 256, 128, 128 };
        constexpr int32_t kAmplitudes[] = { 512, 261, 133, 68 };
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(made.octave(i).xScale, kScales[i]) << i;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(made.amplitude(i), kAmplitudes[i]) << i;
        // Octave i uses seed + i (i - 1) / 2.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(made.octave(i).seedTerm, (5 + i * (i - 1) / 2) * 1013) << i;

        OctaveNoise set(0);
        set.setup(100, -40, 51, 51, 2, 0.61, 1.91);
        EXPECT_EQ(set.count(), 2);
        EXPECT_EQ(set.amplitude(1), 312);
        EXPECT_EQ(set.octave(0).xScale, 51 * 128);
        // Octave 1's cell is 51 / 1.91 pixels.
        EXPECT_EQ(set.octave(1).xScale, int(51 / 1.91 * 128 + 0.5));
        // round((round(0.47 x 1024) + 100 x 1024) / 51) and the same for -40.
        EXPECT_EQ(set.octave(0).xOffset, 2017);
        EXPECT_EQ(set.octave(0).yOffset, -794);
        set.setup(0, 0, 4, 4, 40, 0.5, 2);
        EXPECT_EQ(set.count(), OctaveNoise::kMaxOctaves);
        set.setup(0, 0, 4, 4, -1, 0.5, 2);
        EXPECT_EQ(set.count(), 1);
    }

    TEST(OctaveNoiseTest, ValuesStayInRangeAndSeedsGiveOtherFields)
    {
        for (int cell : { 1, 3, 51, 300 }) {
            SCOPED_TRACE(cell);
            OctaveNoise a(0);
            OctaveNoise b(0);
            a.setup(-17, 9, cell, cell, 2, 0.61, 1.91);
            b.setup(-17, 9, cell, cell, 2, 0.61, 1.91);
            a.setSeed(4);
            b.setSeed(5);
            int differ = 0;
            int nonZero = 0;
            // Rows and columns far beyond 16384: lattice positions in 64 bits.
            for (int y : { 0, 7, 16384, 1000000 }) {
                a.setRow(y);
                b.setRow(y);
                for (int x : { 0, 1, 2, 50, 999, 16384, 70000, 2000000 }) {
                    const int va = a.value(x);
                    ASSERT_GE(va, -32768);
                    ASSERT_LE(va, 32768);
                    differ += va != b.value(x);
                    nonZero += va != 0;
                }
            }
            EXPECT_GT(differ, 16);
            EXPECT_GT(nonZero, 16);
        }
    }

    TEST(OctaveNoiseTest, LargeCellsChangeSlowlyFromPixelToPixel)
    {
        // A cell of 51 pixels: the field is smooth at the pixel scale.
        OctaveNoise a(0);
        a.setup(0, 0, 51, 51, 1, 0.61, 1.91);
        a.setSeed(2);
        a.setRow(10);
        int largest = 0;
        for (int x = 0; x < 500; ++x)
            largest = std::max(largest, std::abs(a.value(x + 1) - a.value(x)));
        EXPECT_LT(largest, 32768 / 10);
        EXPECT_GT(largest, 0);
    }

} // namespace
} // namespace VL
