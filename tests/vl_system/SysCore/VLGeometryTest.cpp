/*
 * Checks the arithmetic of the geometry types through small tables of inputs and expected results.
 * Integer rectangles may be inverted, with right below left or bottom below top, and much of the
 * checking concerns which operations normalise such a rectangle and which keep it as it is.
 * Real-valued points and rectangles are compared and rounded with a small tolerance.
 */
#include "VLGeometry.h"

#include "GeometryPrinting_p.h"

#include <gtest/gtest.h>

namespace vl_geometry_test {

using VL::Rect;

TEST(GeometryTest, PointSetterRoundsRealsHalfAwayFromZero)
{
    struct Case {
        double in;
        int expected;
    };
    constexpr Case kCases[] = { { 2.5, 3 }, { -2.5, -3 }, { -0.5, -1 }, { 0.5, 1 }, { 0.4999, 0 },
        { -0.4999, 0 }, { 1.2, 1 }, { -1.7, -2 } };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.in);
        VL::Point p;
        p.setX(c.in);
        // Feeding the negated value to y tests the symmetry as well: 2.5 gives x = 3 and y = -3.
        p.setY(-c.in);
        EXPECT_EQ(p.x(), c.expected);
        EXPECT_EQ(p.y(), -c.expected);
    }
    VL::Point p;
    p.setX(-7);
    EXPECT_EQ(p.x(), -7);
}

TEST(GeometryTest, RectFromPointAndSizeAndInvertedMeasures)
{
    const Rect r(VL::Point(3, -4), VL::Size(10, 20));
    EXPECT_EQ(r, Rect(3, -4, 13, 16));
    EXPECT_EQ(r.size(), VL::Size(10, 20));
    const VL::VLS_RECT s = r.toStruct();
    EXPECT_EQ(Rect(s), r);

    // The measures are plain differences, so 0 - 10 gives a width of -10. Such a rectangle still
    // covers an area and is not empty; emptiness needs a width or height of exactly zero. sameSize
    // ignores the sign.
    const Rect inverted(10, 8, 0, 3);
    EXPECT_FALSE(inverted.isEmpty());
    EXPECT_EQ(inverted.width(), -10);
    EXPECT_EQ(inverted.height(), -5);
    EXPECT_TRUE(inverted.sameSize(Rect(0, 0, 10, 5)));
    EXPECT_FALSE(inverted.sameSize(Rect(0, 0, 10, 6)));
    EXPECT_TRUE(Rect(4, 1, 4, 9).isEmpty());
    EXPECT_TRUE(Rect(1, 4, 9, 4).isEmpty());
    EXPECT_NE(inverted, Rect(10, 8, 0, 4));
}

struct RectPairCase {
    const char* name;
    Rect a;
    Rect b;
    Rect expected;
};

// Inverted operands are normalised first: the pair covers 0 to 10 and 5 to 20 across, 0 to 10 and
// 3 to 12 down, which gives (5, 3, 10, 10). Rectangles that merely share an edge yield the default
// Rect, not one of zero width.
TEST(GeometryTest, Intersected)
{
    const RectPairCase kCases[] = {
        { "overlap", Rect(0, 0, 10, 10), Rect(5, 3, 20, 8), Rect(5, 3, 10, 8) },
        { "contained", Rect(0, 0, 10, 10), Rect(2, 2, 4, 4), Rect(2, 2, 4, 4) },
        { "shared vertical edge", Rect(0, 0, 10, 10), Rect(10, 0, 20, 10), Rect() },
        { "shared horizontal edge", Rect(0, 0, 10, 10), Rect(0, 10, 10, 20), Rect() },
        { "disjoint", Rect(0, 0, 10, 10), Rect(30, 30, 40, 40), Rect() },
        { "inverted operand", Rect(10, 10, 0, 0), Rect(5, 12, 20, 3), Rect(5, 3, 10, 10) },
        { "empty operand inside", Rect(0, 0, 10, 10), Rect(2, 2, 2, 8), Rect() },
        { "empty this", Rect(2, 5, 8, 5), Rect(0, 0, 10, 10), Rect() },
    };
    for (const RectPairCase& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.intersected(c.b), c.expected);
        EXPECT_EQ(c.b.intersected(c.a), c.expected);
    }
}

// An empty operand adds nothing, and the other one comes back exactly as it was, even inverted.
// Only when both have an area is the result normalised.
TEST(GeometryTest, United)
{
    const RectPairCase kCases[] = {
        { "disjoint", Rect(0, 0, 10, 10), Rect(20, -5, 30, 5), Rect(0, -5, 30, 10) },
        { "contained", Rect(0, 0, 10, 10), Rect(2, 2, 4, 4), Rect(0, 0, 10, 10) },
        { "inverted operands", Rect(10, 10, 0, 0), Rect(25, 3, 15, 1), Rect(0, 0, 25, 10) },
        { "empty this gives the other unchanged", Rect(3, 3, 3, 9), Rect(10, 10, 0, 0),
            Rect(10, 10, 0, 0) },
        { "empty other gives this unchanged", Rect(9, 1, 2, 7), Rect(0, 5, 100, 5),
            Rect(9, 1, 2, 7) },
    };
    for (const RectPairCase& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.united(c.b), c.expected);
    }
}

// The rectangle is shifted first and cut only if it is still too large. For the widest case, -50
// to 150 moves by 50 to 0 to 200, and the right edge is then cut to 100. The returned pair reports
// the shift alone, not the cut.
TEST(GeometryTest, MoveInside)
{
    struct Case {
        const char* name;
        Rect rect;
        Rect bounds;
        Rect expected;
        int dx;
        int dy;
    };
    const Case kCases[] = {
        { "left overhang", Rect(-5, 0, 5, 10), Rect(0, 0, 100, 100), Rect(0, 0, 10, 10), 5, 0 },
        { "already inside", Rect(10, 20, 30, 40), Rect(0, 0, 100, 100), Rect(10, 20, 30, 40), 0,
            0 },
        { "bottom-right overhang", Rect(95, 90, 105, 120), Rect(0, 0, 100, 100),
            Rect(90, 70, 100, 100), -5, -20 },
        { "top overhang", Rect(20, -30, 40, 10), Rect(0, -10, 100, 100), Rect(20, -10, 40, 30), 0,
            20 },
        { "wider than bounds", Rect(-50, 10, 150, 20), Rect(0, 0, 100, 100), Rect(0, 10, 100, 20),
            50, 0 },
        { "larger than bounds both ways", Rect(-10, -10, 200, 300), Rect(5, 6, 50, 60),
            Rect(5, 6, 50, 60), 15, 16 },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Rect r = c.rect;
        const VL::TPair<int, int> shift = r.moveInside(c.bounds);
        EXPECT_EQ(r, c.expected);
        EXPECT_EQ(shift.first, c.dx);
        EXPECT_EQ(shift.second, c.dy);
    }
}

// Left and top round down, right and bottom round up, unless an edge lies within the tolerance of
// an integer. 1.9999995 is close enough to become 2, while 0.999998 falls to 0 and 4.000002 rises
// to 5.
TEST(GeometryTest, EnclosingRectSnapsWithinTolerance)
{
    struct Case {
        const char* name;
        VL::RectR in;
        Rect expected;
    };
    const Case kCases[] = {
        { "fractions and a near-integer edge", VL::RectR(0.5, 0.5, 10.2, 10.0000001),
            Rect(0, 0, 11, 10) },
        { "negative values", VL::RectR(-0.5, -1.0000001, -0.2, 2.9999995), Rect(-1, -1, 0, 3) },
        { "just beyond the tolerance", VL::RectR(0.999998, 1.9999995, 4.000002, 5.0000005),
            Rect(0, 2, 5, 5) },
        { "integers", VL::RectR(VL::Rect(-3, 4, 7, 9)), Rect(-3, 4, 7, 9) },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.in.enclosingRect(), c.expected);
    }
}

TEST(GeometryTest, InflateGrowsEveryEdge)
{
    // Each amount applies to both sides, so the width grows by twice 0.5, from 2 to 3.
    VL::RectR r(1, 2, 3, 4);
    r.inflate(0.5, 1);
    EXPECT_DOUBLE_EQ(r.left(), 0.5);
    EXPECT_DOUBLE_EQ(r.top(), 1);
    EXPECT_DOUBLE_EQ(r.right(), 3.5);
    EXPECT_DOUBLE_EQ(r.bottom(), 5);
}

TEST(GeometryTest, RealPointEqualityUsesTolerance)
{
    using P = VL::TPoint2D<double>;
    // A difference of 0.0000005 in both coordinates still counts as equal, while 0.000002 in
    // either one alone does not.
    EXPECT_TRUE(P(1, 2) == P(1.0000005, 1.9999995));
    EXPECT_FALSE(P(1, 2) == P(1.000002, 2));
    EXPECT_FALSE(P(1, 2) == P(1, 2.000002));
}

TEST(GeometryTest, ResetRowRangeGivesEmptyRange)
{
    // Starts from a filled range to show that both ends are overwritten. With the second below the
    // first, a loop running from first through second does nothing.
    VL::TPair<int, int> range(4, 17);
    VL::resetRowRange(range);
    EXPECT_EQ(range.first, 0);
    EXPECT_EQ(range.second, -1);
}

} // namespace
