#include "OXToneCurve.h"

#include "HelperThreads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace ox_tone_curve_test {

using VL::OXToneCurve;

/// The formula as written, independent of the code under test.
int32_t reference(uint32_t c) { return int32_t(10.0 * std::pow(double(c) / 256.0, 0.6)); }

TEST(OXToneCurveTest, ExactLevelsAtTheDocumentedCounts)
{
    struct Case {
        uint32_t count;
        int32_t level;
    };
    constexpr Case cases[] = { { 0, 0 }, { 5, 0 }, { 6, 1 }, { 256, 10 }, { 56555, 254 },
        { 56556, 255 }, { 56925, 255 }, { 56926, 256 }, { 4294967295u, 216188 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(OXToneCurve::exactLevel(c.count), c.level);
        EXPECT_EQ(OXToneCurve::level(c.count), std::min(c.level, OXToneCurve::kMaxLevel));
    }
}

TEST(OXToneCurveTest, TableAgreesWithTheFormulaOnEveryCountThatMatters)
{
    // Every count up to 2^20 directly, which covers the whole unclipped range and the start of
    // the clipped one.
    int32_t last = 0;
    for (uint32_t c = 0; c < (1u << 20); ++c) {
        const int32_t r = reference(c);
        ASSERT_EQ(OXToneCurve::level(c), r) << c;
        ASSERT_GE(r, last) << "the formula must be monotone for a threshold table";
        last = r;
    }
    // Above that the level rises by one at each threshold: checking both sides of every
    // threshold up to the last level that still changes the boosted colour checks every count
    // in between, since the formula is monotone.
    for (int32_t l = 1; l <= OXToneCurve::kMaxLevel; ++l) {
        const uint32_t t = OXToneCurve::threshold(l);
        ASSERT_EQ(reference(t), l) << l;
        ASSERT_EQ(reference(t - 1), l - 1) << l;
        ASSERT_EQ(OXToneCurve::level(t), l) << l;
        ASSERT_EQ(OXToneCurve::level(t - 1), l - 1) << l;
    }
    const uint32_t top = OXToneCurve::threshold(OXToneCurve::kMaxLevel);
    for (uint32_t c : { top, top + 1, top + 1000000, 4294967295u })
        EXPECT_EQ(OXToneCurve::level(c), OXToneCurve::kMaxLevel) << c;
}

/// The first level whose threshold the table has wrong (the count before it must have the
/// level below), or 0 when none is.
int32_t firstWrongThreshold()
{
    for (int32_t l = 1; l <= OXToneCurve::kMaxLevel; ++l) {
        const uint32_t t = OXToneCurve::threshold(l);
        if (reference(t) != l || reference(t - 1) != l - 1)
            return l;
    }
    return 0;
}

TEST(OXToneCurveThreadedTest, ATableBuiltByARendersHelpersHasEveryThreshold)
{
    // A render builds the table with its helpers, each taking blocks of levels; in a process
    // of its own, so that the table is not already built by another test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            {
                VL::OXHelperThreads helpers;
                helpers.prepare(8);
                OXToneCurve::build(8);
            }
            const int32_t wrong = firstWrongThreshold();
            std::fprintf(stderr, "first wrong threshold: %d\n", wrong);
            std::exit(wrong == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "first wrong threshold: 0");
}

} // namespace
