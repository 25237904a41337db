#include "OctaveNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace VL {
namespace octave_noise_test {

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
        // Every entry in its place: the weighted sum of the published table.
        int64_t weighted = 0;
        for (int i = 0; i < 256; ++i)
            weighted += int64_t(i) * p[i];
        EXPECT_EQ(weighted, 4373588);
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

        // A made object stands at the top of lattice row 0, whatever its phase offsets.
        for (int i = 0; i < OctaveNoise::kMaxOctaves; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(made.octave(i).row0Term, 0);
            EXPECT_EQ(made.octave(i).row1Term, 31337);
            EXPECT_EQ(made.octave(i).yFrac, 0);
            EXPECT_EQ(made.octave(i).yFade, 0);
        }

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
        // Cells too large for 128ths of a pixel in 32 bits, or not numbers at all, are held
        // at the ends of the range the lattice arithmetic takes.
        set.setup(3000000, -3000000, 1e12, std::nan(""), 2, 0.61, 1.91);
        EXPECT_EQ(set.octave(0).xScale, 16777215 * 128);
        EXPECT_EQ(set.octave(0).yScale, 128);
        EXPECT_EQ(set.octave(0).yOffset, INT32_MIN);
        set.setSeed(1);
        set.setRow(5);
        EXPECT_GE(set.value(7), -32768);
        EXPECT_LE(set.value(7), 32768);
        set.setup(0, 0, 4, 4, 40, 0.5, 2);
        EXPECT_EQ(set.count(), OctaveNoise::kMaxOctaves);
        set.setup(0, 0, 4, 4, -1, 0.5, 2);
        EXPECT_EQ(set.count(), 1);
    }

    TEST(OctaveNoiseTest, ValuesBlendTheHashedGradientsOfTheCellCorners)
    {
        // Worked out apart from this class, with exact integers, from the fade, permutation
        // and gradient tables: the lattice position of each octave, the corner hashes
        // x x 1619 + row x 31337 + seed x 1013, the corner dot products and the two blends,
        // the second octave weighted 312/512.
        struct Field {
            const char* name;
            int originX, originY;
            double cell;
            int seed;
            int row;
            std::vector<std::pair<int, int>> values; ///< {column, value}
        };
        const Field fields[] = {
            { "cell 5, row 0", 6, -4, 5.0, 5, 0,
                { { 0, 601 }, { 1, 8421 }, { 2, 9192 }, { 7, 4165 }, { -3, -12845 },
                    { 40, -7201 } } },
            { "cell 5, row 3", 6, -4, 5.0, 5, 3,
                { { 0, -13934 }, { 1, -11008 }, { 2, -7867 }, { 7, -7244 }, { -3, -3310 },
                    { 40, 4140 } } },
            { "cell 5, row -7", 6, -4, 5.0, 5, -7,
                { { 0, 6466 }, { 1, 3357 }, { 2, 6013 }, { 7, 3725 }, { -3, 14735 },
                    { 40, 1781 } } },
            { "cell 51, negative seed", -100, 250, 51.0, -2, 12,
                { { 0, 5587 }, { 13, -393 }, { 77, 10834 }, { 500, 2470 } } },
        };
        for (const Field& f : fields) {
            SCOPED_TRACE(f.name);
            OctaveNoise noise(0);
            noise.setup(f.originX, f.originY, f.cell, f.cell, 2, 0.61, 1.91);
            noise.setRow(f.row);
            noise.setSeed(f.seed);
            for (const auto& [x, value] : f.values)
                EXPECT_EQ(noise.value(x), value) << "column " << x;
        }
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
