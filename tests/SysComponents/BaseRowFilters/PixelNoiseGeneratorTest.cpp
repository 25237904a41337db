/*
 * Checks a generator that hashes a position, a row and a seed to a 16-bit noise value and maps
 * such values to one of 256 classes through rising thresholds. A generator first needs a block,
 * its own after attachTable(nullptr) or a caller's after loadTable. Thresholds written into its
 * own block are followed by buildIntervals, which derives the interval records from them. The
 * resulting classes are compared with a plain linear search, and the table is then blended,
 * copied, reloaded from raw bytes and filled with out-of-range buckets.
 */
#include "PixelNoiseGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

namespace VL {
namespace pixel_noise_generator_test {

    TEST(PixelNoiseGeneratorTest, NoiseIsTheLowSixteenBitsOfThePositionHash)
    {
        // The hash worked out with arbitrary-precision integers reduced modulo 2^32 (see the
        // random number generator's test), then (h >> 15) & 0xFFFF.
        struct Hashed {
            int x, row, seed;
            int value;
        };
        // The unit steps in x, row and seed show what each input adds to the hash alone. The
        // negative and INT_MAX / INT_MIN rows need products that wrap modulo 2^32.
        constexpr Hashed kHashed[] = {
            { 0, 0, 0, 0 },
            { 1, 0, 0, 50674 },
            { 0, 1, 0, 25501 },
            { 0, 0, 1, 40786 },
            { -5, 3, 7, 39668 },
            { 123456, -654321, 99, 10878 },
            { INT_MAX, INT_MAX, INT_MIN, 58392 },
        };
        PixelNoiseGenerator g;
        for (const Hashed& h : kHashed) {
            SCOPED_TRACE(h.x);
            g.setSeed(h.seed);
            EXPECT_EQ(g.noise(h.x, h.row), h.value);
            // The row goes in once as an argument and once as stored state; both forms must give
            // the same value for the same seed.
            g.setRow(h.row);
            EXPECT_EQ(g.noise(h.x), h.value);
        }
    }

    /// The smallest class c with v <= t[c] (thresholds reaching 65535 and t[0] > 0): the
    /// class the intervals must give.
    int referenceClass(const uint16_t* t, int v)
    {
        // Scanning upwards resolves a run of equal thresholds to its first class: with 0, 1000,
        // 1000, 2000 the value 1000 gives class 1, and class 2 is never returned.
        for (int c = 0; c < 256; ++c)
            if (v <= t[c])
                return c;
        // Reached only by a v above t[255], so by no 16-bit value once t[255] is 65535.
        return 0;
    }

    /// Non-decreasing thresholds with runs of repeated values, from t[0] > 0 to 65535.
    std::vector<uint16_t> thresholds(uint32_t seed)
    {
        std::vector<uint16_t> t(256);
        uint32_t state = seed;
        int v = 0;
        for (int k = 0; k < 255; ++k) {
            state = state * 1103515245u + 12345u;
            // A zero step, taken for about one value in five, makes the repeated thresholds; the
            // other steps are 0 to 499.
            const int step = (state >> 16) % 5 == 0 ? 0 : int((state >> 8) % 500);
            // The extra 1 keeps t[0] above 0, because a zero there gets no class 0 record while
            // referenceClass would still answer 0 for the value 0. The cap is needed because 255
            // steps of up to 499 can add up to more than 65535.
            v = std::min(v + step + (k == 0 ? 1 : 0), 65535);
            t[size_t(k)] = uint16_t(v);
        }
        t[255] = 65535;
        return t;
    }

    // Gives g a block of its own and fills it. The order matters: thresholds() has nowhere to
    // write before attachTable, and buildIntervals must see the finished thresholds.
    void setThresholds(PixelNoiseGenerator& g, const std::vector<uint16_t>& t)
    {
        g.attachTable(nullptr);
        std::copy(t.begin(), t.end(), g.thresholds());
        g.buildIntervals();
    }

    TEST(PixelNoiseGeneratorTest, ClassesFollowTheThresholdsForEverySixteenBitValue)
    {
        for (uint32_t seed : { 1u, 2u, 3u }) {
            SCOPED_TRACE(seed);
            const std::vector<uint16_t> t = thresholds(seed);
            PixelNoiseGenerator g;
            setThresholds(g, t);
            for (int v = 0; v <= 65535; ++v) {
                const int c = referenceClass(t.data(), v);
                ASSERT_EQ(g.classOf(v), c) << v;
                // The index joins the top seven bits of the value with its class: v = 1000 in
                // class 2 gives 1 + 2 * 128 = 257.
                ASSERT_EQ(g.indexOf(v), (v >> 9) + c * 128) << v;
            }
        }
    }

    TEST(PixelNoiseGeneratorTest, IntervalRecordsOfHandMadeThresholds)
    {
        PixelNoiseGenerator g;
        g.attachTable(nullptr);
        // All thresholds 65535: the one record {0, 0, 0, 65535}.
        std::fill(g.thresholds(), g.thresholds() + 256, uint16_t(65535));
        g.buildIntervals();
        ASSERT_EQ(g.intervalCount(), 1);
        const PixelNoiseGenerator::Interval& only = g.intervals()[0];
        EXPECT_EQ(only.lowerClass + only.from + only.cls, 0);
        EXPECT_EQ(only.to, 65535);
        // t[0] = 0: no class 0; the first record is class 1, from 0 to t[1].
        uint16_t* t = g.thresholds();
        std::fill(t, t + 256, uint16_t(65535));
        t[0] = 0;
        t[1] = 1000;
        t[2] = 1000;
        t[3] = 2000;
        g.buildIntervals();
        // The records are class 1 up to 1000, class 3 up to 2000 and class 4 up to 65535; the
        // later classes repeat 65535 and add none.
        ASSERT_EQ(g.intervalCount(), 3);
        EXPECT_EQ(g.intervals()[0].cls, 1);
        EXPECT_EQ(g.intervals()[0].from, 0);
        EXPECT_EQ(g.intervals()[0].to, 1000);
        // The repeated 1000 makes no record: class 3 follows from 1000 to 2000.
        EXPECT_EQ(g.intervals()[1].cls, 3);
        // The lower class is the index just below, 2, although class 2 has no record itself.
        EXPECT_EQ(g.intervals()[1].lowerClass, 2);
        // A value on a threshold belongs to the lower class.
        EXPECT_EQ(g.classOf(1000), 1);
        EXPECT_EQ(g.classOf(1001), 3);
        EXPECT_EQ(g.classOf(2000), 3);
        EXPECT_EQ(g.classOf(2001), 4);
    }

    TEST(PixelNoiseGeneratorTest, BlendingWeighsTheThresholdsInSteps)
    {
        PixelNoiseGenerator a;
        PixelNoiseGenerator b;
        setThresholds(a, thresholds(5));
        setThresholds(b, thresholds(9));
        struct Blend {
            double x;
            const char* name;
        };
        for (const Blend& blend :
            { Blend { 0.0, "a" }, Blend { 1.0, "b" }, Blend { 0.5, "half" } }) {
            SCOPED_TRACE(blend.name);
            PixelNoiseGenerator mixed;
            mixed.blendTables(a, b, blend.x);
            ASSERT_NE(mixed.thresholds(), nullptr);
            for (int k = 0; k < 256; ++k) {
                const int ta = a.thresholds()[k];
                const int tb = b.thresholds()[k];
                // The weight x belongs to b, so 0 and 1 must return a and b exactly. At one half
                // the added 1 rounds up: 3 and 4 give 4.
                const int expected = blend.x == 0.0 ? ta : blend.x == 1.0 ? tb : (ta + tb + 1) >> 1;
                ASSERT_EQ(mixed.thresholds()[k], expected) << k;
            }
            // No buildIntervals call precedes this, so blendTables must have built the records
            // itself.
            EXPECT_EQ(mixed.classOf(0), 0);
            EXPECT_GT(mixed.intervalCount(), 0);
        }
        // Without a table on either side nothing happens.
        PixelNoiseGenerator empty;
        PixelNoiseGenerator untouched;
        untouched.blendTables(a, empty, 0.5);
        EXPECT_EQ(untouched.thresholds(), nullptr);
    }

    TEST(PixelNoiseGeneratorTest, ABuiltTableIsADataFormatThatLoadsElsewhere)
    {
        PixelNoiseGenerator built;
        const std::vector<uint16_t> t = thresholds(7);
        setThresholds(built, t);
        std::vector<uint8_t> block(PixelNoiseGenerator::tableBytes());
        ASSERT_EQ(block.size(), 3072u);
        // The records lie at the start of the block, so copying tableBytes() from there takes the
        // buckets and thresholds along.
        std::memcpy(block.data(), built.intervals(), block.size());

        PixelNoiseGenerator loaded;
        loaded.loadTable(block.data());
        EXPECT_EQ(loaded.intervalCount(), built.intervalCount());
        for (int v = 0; v <= 65535; v += 7)
            ASSERT_EQ(loaded.classOf(v), built.classOf(v)) << v;
        // A copy shares an attached block and copies an owned one.
        const PixelNoiseGenerator sharing(loaded);
        // Equal pointers mean that both objects read the vector's memory, so block has to outlive
        // them.
        EXPECT_EQ(sharing.thresholds(), loaded.thresholds());
        const PixelNoiseGenerator owning(built);
        EXPECT_NE(owning.thresholds(), built.thresholds());
        EXPECT_EQ(owning.classOf(40000), built.classOf(40000));
        // Attaching null keeps an owned block and its contents.
        const uint16_t* before = built.thresholds();
        built.attachTable(nullptr);
        EXPECT_EQ(built.thresholds(), before);
        EXPECT_EQ(built.thresholds()[100], t[100]);
        // Loading null changes nothing.
        loaded.loadTable(nullptr);
        EXPECT_EQ(loaded.thresholds(), reinterpret_cast<uint16_t*>(block.data() + 2560));
    }

    TEST(PixelNoiseGeneratorTest, CorruptBucketsInLoadedDataStayInsideTheTable)
    {
        // Buckets pointing past the 256 records: lookups must not read beyond the block.
        std::vector<uint16_t> block(1536, 0);
        for (int k = 0; k < 128; ++k) {
            // The bucket pairs start at word 1024, after 256 records of four words. Even buckets
            // lie wholly outside the records; odd ones begin inside at 2 but carry 9000.
            block[size_t(1024 + 2 * k)] = uint16_t(k % 2 == 0 ? 300 : 2);
            block[size_t(1024 + 2 * k + 1)] = uint16_t(k % 2 == 0 ? 300 : 9000);
        }
        PixelNoiseGenerator g;
        g.loadTable(block.data());
        for (int v = 0; v <= 65535; v += 97) {
            ASSERT_EQ(g.classOf(v), 0);
            // A failed lookup gives index 0, without the value's top bits: 1024 found in class 0
            // would give 2.
            ASSERT_EQ(g.indexOf(v), 0);
        }
        EXPECT_EQ(g.classOf(-1), 0);
        EXPECT_EQ(g.classOf(65536), 0);
    }

} // namespace
} // namespace VL
