// The slider arithmetic of the spin-box combos: whole quotients, rounding, the fine slider's
// base position near both ends and in the middle, and the handle's centre.

#include "SliderUnits.h"

#include <gtest/gtest.h>

#include <limits>

namespace VL {
namespace slider_units_test {

    TEST(SliderUnitsTest, QuotientsNearAWholeNumberCountAsIt)
    {
        struct Case {
            const char* name;
            double q;
            int expected;
        };
        const Case cases[] = {
            { "0.7 / 0.1 is 6.999...", 0.7 / 0.1, 7 },
            { "-0.7 / 0.1", -0.7 / 0.1, -7 },
            { "90 / 0.1 is 900.000...01", 90 / 0.1, 900 },
            { "20 / 0.1", 20 / 0.1, 200 },
            { "a true fraction truncates", 6.9999, 6 },
            { "negative fraction truncates towards zero", -6.9999, -6 },
            { "half", 2.5, 2 },
            { "negative half", -2.5, -2 },
            { "just above a whole number", 5.0000001, 5 },
            { "zero", 0.0, 0 },
            // No int holds these: the nearest one that does, not what the processor makes of them.
            { "beyond the ints", 1e300, 2147483647 },
            { "below the ints", -1e300, -2147483647 - 1 },
            { "infinity", std::numeric_limits<double>::infinity(), 2147483647 },
            { "not a number", std::numeric_limits<double>::quiet_NaN(), 0 },
        };
        for (const Case& c : cases)
            EXPECT_EQ(VL_TruncQuotient(c.q), c.expected) << c.name;
    }

    TEST(SliderUnitsTest, RoundsHalfAwayFromZero)
    {
        struct Case {
            double x;
            int expected;
        };
        const Case cases[] = { { 2.5, 3 }, { -2.5, -3 }, { 2.49, 2 }, { -2.49, -2 }, { -0.4, 0 },
            { 899.9999999, 900 }, { 3e9, 2147483647 }, { -3e9, -2147483647 - 1 },
            { std::numeric_limits<double>::quiet_NaN(), 0 } };
        for (const Case& c : cases)
            EXPECT_EQ(VL_RoundHalfAway(c.x), c.expected) << c.x;
    }

    TEST(SliderUnitsTest, FineBasePositionNearTheEndsAndInTheMiddle)
    {
        // -90..90 with a 0..200 slider of 0.1 steps: 10 units either side of the middle.
        struct Case {
            const char* name;
            double v;
            double expected;
        };
        const Case cases[] = {
            { "middle", 0, 100 },
            { "exactly half a span above the minimum is the middle", -80, 100 },
            { "exactly half a span below the maximum is the middle", 80, 100 },
            { "near the minimum: distance from it", -85, 50 },
            { "at the minimum", -90, 0 },
            { "near the maximum: distance from it", 85, 150 },
            { "at the maximum", 90, 200 },
        };
        for (const Case& c : cases)
            EXPECT_NEAR(VL_FineBasePosition(c.v, -90, 90, 200, 0.1), c.expected, 1e-9) << c.name;
        // Near the minimum the distance is rounded half away from zero; near the maximum
        // it is not rounded.
        EXPECT_EQ(VL_FineBasePosition(-89.75, -90, 90, 200, 0.5), 1);
        EXPECT_EQ(VL_FineBasePosition(89.75, -90, 90, 200, 0.5), 199.5);
    }

    TEST(SliderUnitsTest, HandleCentreInsideTheMargins)
    {
        struct Case {
            const char* name;
            int value, minimum, maximum, width, margin;
            int expected;
        };
        const Case cases[] = {
            { "minimum", -90, -90, 90, 200, 5, 5 },
            { "maximum", 90, -90, 90, 200, 5, 195 },
            { "middle", 0, -90, 90, 200, 5, 100 },
            { "truncated", 1, 0, 3, 200, 5, 5 + 190 / 3 },
            { "empty range: at the margin", 7, 7, 7, 200, 5, 5 },
            { "another margin", 50, 0, 100, 200, 8, 100 },
            // The range's ends further apart than an int reaches (UBSan reports the overflow).
            { "the ints' whole range, top", 2147483647, -2147483647 - 1, 2147483647, 200, 5, 195 },
            { "the ints' whole range, bottom", -2147483647 - 1, -2147483647 - 1, 2147483647, 200,
                5, 5 },
        };
        for (const Case& c : cases)
            EXPECT_EQ(VL_SliderHandleX(c.value, c.minimum, c.maximum, c.width, c.margin),
                c.expected)
                << c.name;
    }

} // namespace
} // namespace VL
