/*
 * Checks how a value fades towards the edge of the shape drawn on a grid of points.
 * `makeIntensityRamp` picks a ramp from the shape number, four fuzz values and the grid's size,
 * and the ramp's `weight` then scales a value by its position (u, v). The square multiplies one
 * fade per axis, while the circle fades by distance from the grid's centre. The expected numbers
 * follow the smooth step t * t * (3 - 2 * t), with t running from 0 at the edge to 1 at the fade's
 * inner end.
 */
#include "AbstractIntensityRamp.h"

#include "GridRasteriser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace abstract_intensity_ramp_test {

using namespace VL;

TEST(IntensityRampTest, ChoiceFollowsShapeAndFuzz)
{
    const float none[4] = { 0, 0, 0, 0 };
    const float some[4] = { 3, 3, 3, 3 };
    EXPECT_NE(
        dynamic_cast<IdentityIntensityRamp*>(makeIntensityRamp(0, none, 196, 196).get()), nullptr);
    EXPECT_NE(
        dynamic_cast<SquareIntensityRamp*>(makeIntensityRamp(0, some, 196, 196).get()), nullptr);
    EXPECT_NE(
        dynamic_cast<CircleIntensityRamp*>(makeIntensityRamp(1, none, 196, 196).get()), nullptr);
    EXPECT_NE(
        dynamic_cast<CircleIntensityRamp*>(makeIntensityRamp(7, some, 196, 196).get()), nullptr);
    // Without a grid there is nothing to fade.
    EXPECT_NE(
        dynamic_cast<IdentityIntensityRamp*>(makeIntensityRamp(1, some, 0, 0).get()), nullptr);
    // The identity ramp ignores the position, even one far outside the grid, and returns the value
    // exactly.
    EXPECT_EQ(makeIntensityRamp(0, none, 196, 196)->weight(12.5f, -40, 1e6f), 12.5f);
}

TEST(IntensityRampTest, SquareFadesFromTheInnerSquareToItsEdge)
{
    // Grid of 196 points: the drawn square spans columns and rows 2..193.
    const SquareIntensityRamp ramp(10.0f, 196.0f, 196.0f);
    struct Case {
        const char* name;
        float u, v;
        float weight; // for value 8
    };
    // With a fuzz width of 10 the fades cover 2 to 12 and 183 to 193 on each axis. At u = 188, t =
    // (193 - 188) / 10 = 0.5.
    constexpr Case cases[] = {
        { "inside", 100, 100, 8 },
        { "fuzz width in from the left", 12, 100, 8 },
        { "left edge", 2, 100, 0 },
        { "in the margin", 0.5f, 100, 0 },
        // t = 0.5: 0.25 * (3 - 1) = 0.5.
        { "halfway into the left fade", 7, 100, 4 },
        // t = 0.25: 0.0625 * 2.5 = 0.15625.
        { "a quarter into the top fade", 100, 4.5f, 1.25f },
        { "right edge", 193, 100, 0 },
        { "halfway into the right fade", 188, 100, 4 },
        { "bottom edge", 100, 193, 0 },
        // Both fades apply: 0.5 * 0.5.
        { "corner", 7, 188, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(ramp.weight(8.0f, c.u, c.v), c.weight);
    }
}

TEST(IntensityRampTest, CircleFadesItsRim)
{
    // Quality 0: 196 points, R = 195 / 2 - 2 = 95.5, fade max(95.5 / 200, 0) = 0.4775.
    const float none[4] = { 0, 0, 0, 0 };
    const std::unique_ptr<AbstractIntensityRamp> made = makeIntensityRamp(1, none, 196, 196);
    const auto* circle = dynamic_cast<const CircleIntensityRamp*>(made.get());
    // `circle` only borrows from `made`, which must outlive it; the check is fatal because the
    // pointer is used below.
    ASSERT_NE(circle, nullptr);
    EXPECT_FLOAT_EQ(circle->radius(), 95.5f);
    EXPECT_FLOAT_EQ(circle->fadeWidth(), 0.4775f);

    // The centre is (196 - 1) / 2 = 97.5. The full value reaches out to 95.5 - 0.4775 = 95.0225,
    // just beyond the 95.0 tested below.
    const float c = 97.5f;
    EXPECT_EQ(circle->weight(6, c, c), 6.0f);
    EXPECT_EQ(circle->weight(6, c + 95.0f, c), 6.0f) << "inside the inner radius";
    EXPECT_EQ(circle->weight(6, c, c - 95.6f), 0.0f) << "outside the circle";
    EXPECT_EQ(circle->weight(6, c + 95.5f, c), 0.0f) << "on the rim";
    // Halfway into the fade: t = 0.5 gives half the value.
    EXPECT_NEAR(circle->weight(6, c + 95.5f - 0.4775f / 2, c), 3.0f, 1e-3f);
    // The fade of a wide fuzz reaches far in.
    const CircleIntensityRamp wide(40.0f, 196, 196);
    // The fade runs from 95.5 - 40 = 55.5 out to 95.5, so 75.5 is its middle, 60 lies inside it
    // and 55 is still at full value.
    EXPECT_NEAR(wide.weight(1, c + 75.5f, c), 0.5f, 1e-5f) << "halfway into a fade of 40";
    EXPECT_LT(wide.weight(1, c, c + 60.0f), 1.0f);
    EXPECT_EQ(wide.weight(1, c, c + 55.0f), 1.0f);
}

TEST(IntensityRampTest, RectangularGridsCentreTheCircle)
{
    const CircleIntensityRamp ramp(0.0f, 101.0f, 61.0f);
    // The radius follows the side of 101 points: 100 / 2 - 2 = 48, where the side of 61 would give
    // 28. The centre is halved per axis, at (50, 30).
    EXPECT_FLOAT_EQ(ramp.radius(), 48.0f);
    EXPECT_EQ(ramp.weight(1, 50.0f, 30.0f), 1.0f);
    EXPECT_EQ(ramp.weight(1, 50.0f + 48.1f, 30.0f), 0.0f);
}

} // namespace
