/*
 * Checks the grid of source and target points and the interpolation that reads it. A position's
 * whole part picks a cell and its fraction, rounded to a table step, picks four weights per axis,
 * which blend the targets of the 4 x 4 points around the cell. The tests build on one another: the
 * layout, the weights, the accuracy against known polynomials, and last the exact bits. That last
 * one takes its weights from the grid itself, so it checks the order of summation and leaves their
 * values to the weight test.
 */
#include "PtMappingArray2D.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

namespace pt_mapping_array2_d_test {

using VL::PointGrid;
using VL::PointMapping;

TEST(PtMappingArray2DTest, SourcesAreTheirOwnIndicesAndTargetsStartAtZero)
{
    // The sides differ so that a swap of width and height shows. The constructor takes the width
    // first, but `at` takes the row first.
    const PointGrid grid(5, 3, 16);
    ASSERT_TRUE(grid.isValid());
    for (int v = 0; v < 3; ++v)
        for (int u = 0; u < 5; ++u) {
            const PointMapping& p = grid.at(v, u);
            EXPECT_EQ(p.source.x(), float(u));
            EXPECT_EQ(p.source.y(), float(v));
            EXPECT_EQ(p.target.x(), 0.0f);
            EXPECT_EQ(p.target.y(), 0.0f);
        }
    // Two points of two floats each, with no padding between them.
    EXPECT_EQ(sizeof(PointMapping), 16u);
}

TEST(PtMappingArray2DTest, WeightTablesAreTheCubicLagrangeWeights)
{
    const PointGrid grid(4, 4, 2048);
    ASSERT_EQ(grid.steps(), 2048);
    // A step count of 0 is replaced by 256.
    EXPECT_EQ(PointGrid(4, 4, 0).steps(), 256);

    struct Case {
        int k;
        float w[4]; // nodes -1, 0, 1, 2
    };
    // The fraction is k / 2048, so 1024 is the middle of a cell. The table needs an entry for k =
    // 2048 as well, because a fraction just below 1 rounds up to it; there all the weight lies on
    // node 1, the next grid point.
    constexpr Case cases[] = {
        { 0, { 0, 1, 0, 0 } },
        { 1024, { -1.0f / 16, 9.0f / 16, 9.0f / 16, -1.0f / 16 } },
        // s = 1/4: -(-3/4)(1/4)(-7/4)/6, (-7/4)(-3/4)(5/4)/2, -(5/4)(1/4)(-7/4)/2,
        // (5/4)(1/4)(-3/4)/6.
        { 512, { -7.0f / 128, 105.0f / 128, 35.0f / 128, -5.0f / 128 } },
        { 2048, { 0, 0, 1, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        for (int node = -1; node <= 2; ++node)
            EXPECT_NEAR(grid.weight(node, c.k), c.w[node + 1], 1e-6f) << node;
    }
    // Weights that did not add up to 1 would shift even a constant surface. The stride of 7
    // samples positions that are not tied to powers of two.
    for (int k = 0; k <= 2048; k += 7) {
        float sum = 0;
        for (int node = -1; node <= 2; ++node)
            sum += grid.weight(node, k);
        EXPECT_NEAR(sum, 1.0f, 1e-5f) << k;
    }
}

TEST(PtMappingArray2DTest, InterpolationReproducesCubicSurfaces)
{
    // Four-point Lagrange interpolation is exact for cubics; at the table positions the
    // result must match the polynomial up to float rounding.
    auto fx = [](double u, double v) { return 0.01 * u * u * u - 0.3 * u * u + 2 * u + v; };
    // The two surfaces treat u and v differently, so exchanged axes or coordinates cannot pass.
    auto fy = [](double u, double v) { return 0.02 * v * v * v - v * v + 0.5 * u * v; };
    PointGrid grid(10, 10, 2048);
    for (int v = 0; v < 10; ++v)
        for (int u = 0; u < 10; ++u)
            grid.at(v, u).target = VL::TPoint2D<float>(float(fx(u, v)), float(fy(u, v)));

    struct Case {
        float u;
        float v;
    };
    // The cell must lie in 1..7 on each axis, because the nodes reach from one before it to two
    // after it and the grid ends at 9. The fraction of 3.999 is 2045.95 steps, so it is sampled at
    // step 2046.
    constexpr Case cases[] = { { 2.0f, 2.0f }, { 2.5f, 3.25f }, { 4.125f, 6.75f },
        { 7.0f, 2.0009766f }, { 3.999f, 5.5f } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.u << ", " << c.v);
        // The interpolator samples the fraction at the nearest of 2048 steps.
        const double u = std::floor(c.u) + std::round((c.u - std::floor(c.u)) * 2048) / 2048;
        const double v = std::floor(c.v) + std::round((c.v - std::floor(c.v)) * 2048) / 2048;
        const VL::TPoint2D<float> p = VL::interpolate(grid, c.u, c.v);
        EXPECT_NEAR(p.x(), fx(u, v), 2e-4);
        EXPECT_NEAR(p.y(), fy(u, v), 2e-4);
    }
    // At a grid point the interpolation is the point itself.
    const VL::TPoint2D<float> at = VL::interpolate(grid, grid.at(4, 6));
    // Equality is exact here: at step 0 only node 0 has weight, so a single target survives the
    // sum.
    EXPECT_EQ(at.x(), grid.at(4, 6).target.x());
    EXPECT_EQ(at.y(), grid.at(4, 6).target.y());
}

TEST(PtMappingArray2DTest, InterpolationSumsInTheFixedOrder)
{
    // Renders depend on every bit of the interpolation: each row summed from 0 over the
    // columns -1..2, then the rows' sums from 0 over the rows -1..2, in single precision.
    // Irregular targets at all scales and table positions, cell corners and ends included.
    PointGrid grid(12, 9, 2048);
    // The fixed seed gives the same targets on every run, and the unsigned arithmetic wraps by
    // definition.
    uint32_t seed = 99;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits, shifted down by 2^23, fit a float exactly, which gives values from -1
        // up to but not including 1.
        return float(int32_t(seed >> 8) - (1 << 23)) / float(1 << 23);
    };
    for (int v = 0; v < grid.height(); ++v)
        for (int u = 0; u < grid.width(); ++u)
            grid.at(v, u).target
                = VL::TPoint2D<float>(next() * 1e5f * float(u + 1), next() * 3e-3f + float(v));
    auto reference = [&](float u, float v) {
        const int iu = int(u);
        const int iv = int(v);
        // Adding a half and truncating rounds to the nearest step. A fraction of 0.99999 gives
        // 2048.48 and so step 2048, while the cell index stays where it was.
        const int ku = int((u - float(iu)) * 2048.0f + 0.5f);
        const int kv = int((v - float(iv)) * 2048.0f + 0.5f);
        float x = 0.0f;
        float y = 0.0f;
        for (int r = -1; r <= 2; ++r) {
            float rowX = 0.0f;
            float rowY = 0.0f;
            for (int c = -1; c <= 2; ++c) {
                // Float addition is not associative, so adding the 16 products in another order
                // could change the last bits.
                rowX += grid.weight(c, ku) * grid.at(iv + r, iu + c).target.x();
                rowY += grid.weight(c, ku) * grid.at(iv + r, iu + c).target.y();
            }
            x += grid.weight(r, kv) * rowX;
            y += grid.weight(r, kv) * rowY;
        }
        return std::pair { x, y };
    };
    int checked = 0;
    // The limits keep the nodes inside the grid: the last cell is column 8 and row 5, which read
    // up to column 10 and row 7.
    for (float v = 1.0f; v < 6.0f; v += 0.37f)
        for (float u = 1.0f; u < 9.0f; u += 0.13f) {
            // Each position is tried as it is, on a column line (step 0) and at the far end of its
            // row cell (step 2048).
            for (const auto& [pu, pv] :
                { std::pair { u, v }, { std::floor(u), v }, { u, std::floor(v) + 0.99999f } }) {
                const VL::TPoint2D<float> p = VL::interpolate(grid, pu, pv);
                const auto [x, y] = reference(pu, pv);
                // Comparing bits also tells -0 from +0, which `==` would call equal.
                ASSERT_EQ(std::bit_cast<uint32_t>(p.x()), std::bit_cast<uint32_t>(x))
                    << pu << ", " << pv;
                ASSERT_EQ(std::bit_cast<uint32_t>(p.y()), std::bit_cast<uint32_t>(y))
                    << pu << ", " << pv;
                ++checked;
            }
        }
    // Guards against loops that hardly run: 14 values of v, 62 of u and three points each make
    // 2604 checks.
    EXPECT_GT(checked, 1000);
}

} // namespace
