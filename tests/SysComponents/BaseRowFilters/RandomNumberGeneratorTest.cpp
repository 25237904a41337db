/*
 * Checks the noise generator against values worked out independently. A position, row and seed are
 * hashed to 17 bits; the upper 9 bits choose one of 512 table entries and the lower 8 bits blend
 * it with the next. The tables hold noise amplitudes times 256, as Gaussian quantiles or as
 * impulses. A table has to be made before noise appears, while seed and row can be changed
 * afterwards without making it again.
 */
#include "RandomNumberGenerator.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace VL {
namespace random_number_generator_test {

    // Hash positions and their 17-bit hash values, worked out with arbitrary-precision
    // integers reduced modulo 2^32 at each step: (x * 1619 + row * 31337 + seed * 1013),
    // bit 31 cleared, h ^= h >> 13, h * (h * h * 60493 + 19990303), then >> 15.
    struct Hashed {
        // Inputs and the hash they must give; value >> 8 is the table index and value & 255 the
        // blend weight.
        int x, row, seed;
        int value;
    };
    constexpr Hashed kHashed[] = {
        { 0, 0, 0, 0 },
        { 1, 0, 0, 116210 },
        { 0, 1, 0, 25501 },
        { 0, 0, 1, 106322 },
        { -5, 3, 7, 39668 },
        { 123456, -654321, 99, 10878 },
        { INT_MAX, INT_MAX, INT_MIN, 123928 },
    };

    TEST(RandomNumberGeneratorTest, ImpulsesOfHalfTheTableSplitTheHashAtItsMiddle)
    {
        // Count 256 (and more, limited there): the hash values below 255 x 256 give -a, those
        // from 256 x 256 give +a.
        RandomNumberGenerator g;
        // Sigma is so far above the amplitude that the impulse count reaches its limit of 256 and
        // no zero entries remain.
        g.makeImpulseTable(1000.0, 10);
        for (const Hashed& h : kHashed) {
            SCOPED_TRACE(h.x);
            g.setSeed(h.seed);
            const int c = h.value >> 8;
            // Cell 255 would blend the last negative entry with the first positive one, so no
            // sample may fall there. Hash 25501 lies in cell 99 and gives -10, hash 116210 in cell
            // 453 and gives +10.
            ASSERT_TRUE(c < 255 || c >= 256);
            EXPECT_EQ(g.noise(h.x, h.row), c < 255 ? -10 : 10);
        }
    }

    TEST(RandomNumberGeneratorTest, GaussianTableHoldsTheNormalQuantiles)
    {
        // round(Phi^-1(p_i) x sigma x 256) with p_0 = 0.07 / 512 and steps of (1 - 0.14 / 512)
        // / 511, the quantiles computed independently (Wichura's AS 241).
        struct Entry {
            int index;
            int sigma1, sigma10, sigma642_5;
        };
        constexpr Entry kEntries[] = {
            { 0, -932, -9316, -598583 },
            { 1, -733, -7331, -471034 },
            { 100, -219, -2193, -140926 },
            { 255, -1, -6, -403 },
            { 256, 1, 6, 403 },
            { 411, 219, 2193, 140926 },
            { 510, 733, 7331, 471034 },
            { 511, 932, 9316, 598583 },
        };
        RandomNumberGenerator one;
        RandomNumberGenerator ten;
        RandomNumberGenerator wide;
        one.makeGaussianTable(1.0);
        ten.makeGaussianTable(10.0);
        wide.makeGaussianTable(642.5);
        // Sigma is applied before rounding: entry 0 is -9316 at sigma 10, not ten times the
        // rounded -932.
        for (const Entry& e : kEntries) {
            SCOPED_TRACE(e.index);
            EXPECT_EQ(one.table()[e.index], e.sigma1);
            EXPECT_EQ(ten.table()[e.index], e.sigma10);
            EXPECT_EQ(wide.table()[e.index], e.sigma642_5);
        }
    }

    TEST(RandomNumberGeneratorTest, NoiseInterpolatesBetweenTableEntries)
    {
        // Sigma 10: hash 116210 lies 242/256 of the way from t[453] = 3091 to t[454] = 3118,
        // (3091 x 14 + 3118 x 242 + 32768) >> 16 = 12; hash 39668 between -1332 and -1318.
        RandomNumberGenerator g;
        g.makeGaussianTable(10.0);
        EXPECT_EQ(g.noise(1, 0), 12);
        g.setSeed(1);
        EXPECT_EQ(g.noise(0, 0), 9);
        g.setSeed(7);
        // Hash 39668 is 154 x 256 + 244, so the sum is -1332 x 12 - 1318 x 244 + 32768 = -304808.
        // The shift rounds down, which makes -4.65 into -5.
        EXPECT_EQ(g.noise(-5, 3), -5);
        // Hash 0: (t[0] + 128) >> 8.
        g.setSeed(0);
        EXPECT_EQ(g.noise(0, 0), (-9316 + 128) >> 8);
    }

    TEST(RandomNumberGeneratorTest, TheCurrentRowEqualsTheExplicitRow)
    {
        RandomNumberGenerator g;
        g.makeGaussianTable(40.0);
        g.setSeed(-3);
        for (int row : { -7, 0, 1, 5000 }) {
            g.setRow(row);
            for (int x = -20; x < 20; ++x)
                ASSERT_EQ(g.noise(x), g.noise(x, row)) << x << ", " << row;
        }
    }

    TEST(RandomNumberGeneratorTest, ImpulseCountsFollowSigmaAndAmplitude)
    {
        struct Case {
            const char* name;
            double sigma;
            int amplitude;
            int count;
        };
        // The figures in the names equal 1024 x (sigma / amplitude)^2, as in 1024 x 400 / 65025 =
        // 6.30, and the fraction is dropped. Scaling sigma along with the amplitude keeps the
        // count at 6.
        const Case cases[] = {
            { "sigma 20 at 8 bits: 6.30", 20.0, 255, 6 },
            { "sigma 5 at 8 bits: 0.39", 5.0, 255, 0 },
            { "sigma 20 at 16 bits", 20.0 * 32768 / 255, 32768, 6 },
            { "far beyond the table: half of it", 1e6, 255, 256 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            RandomNumberGenerator g;
            g.makeImpulseTable(c.sigma, c.amplitude);
            const int level = c.amplitude * 256;
            for (int i = 0; i < RandomNumberGenerator::kTableSize; ++i) {
                // A count of 6 fills entries 0 to 5 with the negative level and 506 to 511 with
                // the positive one, so the noise is balanced around zero.
                const int expected = i < c.count ? -level : i >= 512 - c.count ? level : 0;
                ASSERT_EQ(g.table()[i], expected) << i;
            }
        }
    }

    TEST(RandomNumberGeneratorTest, SigmaZeroGivesNoNoiseAndHugeSigmaStaysInRange)
    {
        RandomNumberGenerator zero;
        zero.makeGaussianTable(0.0);
        RandomNumberGenerator huge;
        huge.makeGaussianTable(1e9);
        RandomNumberGenerator impulses;
        impulses.makeImpulseTable(1e9, 32768);
        // Blending entries near 2^31 with weights that add up to 256 goes beyond 32 bits, so an
        // overflow there would show up in these bounds.
        for (int x = 0; x < 2000; ++x) {
            ASSERT_EQ(zero.noise(x, 3), 0);
            // Table entries are held at the 32-bit ends: the noise stays within 2^31 / 256.
            ASSERT_LE(std::abs(huge.noise(x, 3)), 1 << 23);
            ASSERT_EQ(std::abs(impulses.noise(x, 3)) <= 32768, true);
        }
        EXPECT_EQ(huge.table()[0], INT_MIN);
        EXPECT_EQ(huge.table()[511], INT_MAX);
    }

    TEST(RandomNumberGeneratorTest, CopiesOwnTheirTablesAndAssignmentKeepsTheTargetsTerms)
    {
        RandomNumberGenerator source;
        source.makeGaussianTable(25.0);
        source.setSeed(11);
        source.setRow(4);
        // Copy construction takes over seed and row as well, which is why noise(x) agrees without
        // setting either.
        const RandomNumberGenerator copy(source);
        ASSERT_NE(copy.table(), source.table());
        for (int x = 0; x < 50; ++x)
            EXPECT_EQ(copy.noise(x), source.noise(x));

        RandomNumberGenerator target;
        target.setSeed(2);
        // Assignment brings the table alone. The target goes on with seed 2 and its own row, as
        // the reference built from scratch shows.
        target = source;
        RandomNumberGenerator reference;
        reference.makeGaussianTable(25.0);
        reference.setSeed(2);
        for (int x = 0; x < 50; ++x)
            EXPECT_EQ(target.noise(x), reference.noise(x));
        // A source without a table leaves the target as it was.
        target = RandomNumberGenerator();
        EXPECT_TRUE(target.hasTable());
        EXPECT_EQ(RandomNumberGenerator().noise(5), 0);
    }

} // namespace
} // namespace VL
