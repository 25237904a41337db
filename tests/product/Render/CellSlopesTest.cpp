#include "CellSlopes_p.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

namespace VL {
namespace cell_slopes_test {

    /// A 6 x 6 grid whose target y at column u, row v is `y`(u, v); the cell under test has its
    /// top left corner at grid point (2, 2), with its whole neighbourhood inside the grid.
    PointGrid gridOf(int32_t steps, const std::function<double(int, int)>& y)
    {
        PointGrid grid(6, 6, steps);
        for (int v = 0; v < 6; ++v)
            for (int u = 0; u < 6; ++u)
                grid.at(v, u).target = TPoint2D<float>(float(u), float(y(u, v)));
        return grid;
    }

    /// The largest amount by which a point of the part of the cell at source (2 + u0, 2 + v0),
    /// spanning du x dv, lies outside its corners' range widened by the slopes' reach; the
    /// points are those the splitting reaches, at every dyadic source eight times finer than
    /// the part (and finer than the tables).
    float worstEscape(
        const PointGrid& grid, const CellSlopes& slopes, float u0, float v0, float du, float dv)
    {
        const float at[2][2] = {
            { interpolate(grid, 2.0f + u0, 2.0f + v0).y(),
                interpolate(grid, 2.0f + u0 + du, 2.0f + v0).y() },
            { interpolate(grid, 2.0f + u0, 2.0f + v0 + dv).y(),
                interpolate(grid, 2.0f + u0 + du, 2.0f + v0 + dv).y() },
        };
        const float reach = slopes.reach(du, dv, 1.0f / float(grid.steps()));
        const float lowest = std::min({ at[0][0], at[0][1], at[1][0], at[1][1] }) - reach;
        const float highest = std::max({ at[0][0], at[0][1], at[1][0], at[1][1] }) + reach;
        float worst = -std::numeric_limits<float>::infinity();
        for (int i = 0; i <= 8; ++i)
            for (int j = 0; j <= 8; ++j) {
                const float y = interpolate(
                    grid, 2.0f + u0 + du * float(i) / 8.0f, 2.0f + v0 + dv * float(j) / 8.0f)
                                    .y();
                worst = std::max({ worst, lowest - y, y - highest });
            }
        return worst;
    }

    TEST(CellSlopesTest, EveryPointOfEveryPartLiesWithinTheReachOfItsCorners)
    {
        // The parts the splitting makes, from the whole cell down to 1/32 x 1/32, at every place:
        // no point inside may lie beyond the reach, with nodes that swing as far as the cubics
        // can overshoot, at random, steep in one direction, far from 0, and with coarse tables
        // whose positions round far from the sources.
        std::mt19937 random(20261215);
        std::uniform_real_distribution<double> spread(-300.0, 300.0);
        double noise[6][6];
        for (auto& row : noise)
            for (double& n : row)
                n = spread(random);
        struct Case {
            const char* name;
            int32_t steps;
            std::function<double(int, int)> y;
        };
        const Case cases[] = {
            { "zigzag", 2048,
                [](int u, int v) { return ((u + v) % 2 == 0 ? 1.0 : -1.0) * 500.0; } },
            { "zigzag along rows only", 2048,
                [](int u, int v) { return (u % 2 == 0 ? 400.0 : -400.0) + 90.0 * v; } },
            // The inside bulges above corners that are all level.
            { "bulge", 2048,
                [](int u, int v) {
                    return (u == 1 || u == 4 ? -800.0 : 0.0) + (v == 1 || v == 4 ? -800.0 : 0.0);
                } },
            // Level up to the last nodes: the bend grows from nothing at one corner.
            { "bent at one end", 2048,
                [](int u, int v) { return (u == 4 ? 600.0 : 0.0) + (v == 4 ? 600.0 : 0.0); } },
            // Level on the cell's own grid lines: the outer lines alone move the inside.
            { "bent on the outer lines only", 2048,
                [](int u, int v) {
                    return (v == 1 || v == 4) && (u == 1 || u == 4) ? -800.0 : 0.0;
                } },
            // Only the rounding of the sums moves a point off the corners.
            { "level, far from 0", 2048, [](int, int) { return 250000.37; } },
            { "random", 2048, [&](int u, int v) { return noise[v][u]; } },
            { "random, coarse tables", 8, [&](int u, int v) { return noise[v][u]; } },
            { "steep with a bend", 2048,
                [](int u, int v) { return 4000.0 * v + 700.0 * std::sin(1.3 * u + 2.9 * v); } },
            { "far from 0", 2048,
                [&](int u, int v) { return 250000.0 + 30.0 * v + noise[u][v] / 100.0; } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const PointGrid grid = gridOf(c.steps, c.y);
            const std::optional<CellSlopes> slopes = cellSlopes(grid, 2, 2);
            ASSERT_TRUE(slopes.has_value());
            float worst = -std::numeric_limits<float>::infinity();
            for (int a = 0; a <= 5; ++a)
                for (int b = 0; b <= 5; ++b) {
                    const float du = 1.0f / float(1 << a);
                    const float dv = 1.0f / float(1 << b);
                    for (int i = 0; i < (1 << a); ++i)
                        for (int j = 0; j < (1 << b); ++j)
                            worst = std::max(worst,
                                worstEscape(grid, *slopes, float(i) * du, float(j) * dv, du, dv));
                }
            EXPECT_LE(worst, 0.0f);
        }
    }

    TEST(CellSlopesTest, SmoothPartsReachLittleBeyondTheirCorners)
    {
        // Every point of a plane lies within its corners' range, so a part reaches no further
        // than the rounding; on a gentle bend the reach shrinks with the square of the part. The
        // parts of a tall cell away from some rows can be passed.
        struct Case {
            const char* name;
            std::function<double(int, int)> y;
            float extent;
            float most;
        };
        const auto plane = [](int u, int v) { return 3.0 * u + 100.0 * v; };
        const auto bend = [](int u, int v) { return 3.0 * u + 100.0 * v + 2.0 * v * v; };
        const Case cases[] = {
            { "plane, whole cell", plane, 1.0f, 0.1f },
            { "plane, an eighth", plane, 0.125f, 0.1f },
            { "bend, whole cell", bend, 1.0f, 1.0f },
            { "bend, an eighth", bend, 0.125f, 0.1f },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const std::optional<CellSlopes> slopes = cellSlopes(gridOf(2048, c.y), 2, 2);
            ASSERT_TRUE(slopes.has_value());
            EXPECT_LT(slopes->reach(c.extent, c.extent, 1.0f / 2048.0f), c.most);
        }
    }

    TEST(CellSlopesTest, TargetsThatCannotBeBoundedGiveNone)
    {
        struct Case {
            const char* name;
            float y;
        };
        const Case cases[] = {
            { "not a number", std::nanf("") },
            { "infinite", std::numeric_limits<float>::infinity() },
            { "too large", 3e30f },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // The outermost node of the neighbourhood counts as much as the inner ones.
            PointGrid grid = gridOf(2048, [](int u, int v) { return u + v; });
            grid.at(4, 4).target = TPoint2D<float>(0.0f, c.y);
            EXPECT_FALSE(cellSlopes(grid, 2, 2).has_value());
            grid.at(4, 4).target = TPoint2D<float>(0.0f, 1.0f);
            EXPECT_TRUE(cellSlopes(grid, 2, 2).has_value());
        }
    }

} // namespace
} // namespace VL
