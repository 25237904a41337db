/*
 * Checks a curve fitted through a list of points, and the text form those points are read from and
 * written to. The usual path goes from text or number pairs to a VLPointList, then through
 * setPoints to evaluate, with mode and findSegment showing which fit was chosen. Reference values
 * for the blended curves come from a Lagrange formula written here. A curve keeps its segments
 * between calls of setPoints, so some tests fit the same object more than once.
 */
#include "SegmentCurve.h"

#include "RowFilterTestImages.h"
#include "VLMemAlloc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace VL {
namespace segment_curve_test {

    using Points = std::vector<std::pair<double, double>>;

    VLPointList toList(const Points& points)
    {
        VLPointList list;
        for (const auto& [x, y] : points)
            list.emplace_back(x, y);
        return list;
    }

    Points fromList(const VLPointList& list)
    {
        Points points;
        for (const TPoint2D<double>& p : list)
            points.emplace_back(p.x(), p.y());
        return points;
    }

    TEST(PointListTextTest, ReadsEveryWellFormedGroupAndSkipsTheRest)
    {
        struct Case {
            const char* name;
            const char* text;
            Points points;
        };
        const std::string longX = "(" + std::string(64, '1') + " 2)(3 4)";
        const std::string longY = "(1 " + std::string(64, '2') + ")(3 4)";
        // An empty x and an empty y are treated differently: in ( 1 2) the blank ends an empty x,
        // which reads as 0, so 1 becomes y and 2 is the ignored third number, while (1 ) has no y
        // and yields no point.
        const Case cases[] = {
            { "default curve", "(0 0.5)(1 0.5)", { { 0, 0.5 }, { 1, 0.5 } } },
            { "semicolon, blank, tab", "(0;1) (0.5\t2)", { { 0, 1 }, { 0.5, 2 } } },
            { "comma is no separator", "(0,1)", {} },
            { "unterminated group", "abc(1 2", {} },
            { "group restarted at (", "(1 (2 3)", { { 2, 3 } } },
            { "((1 2) reads one point", "((1 2)", { { 1, 2 } } },
            { "third number ignored", "(1 2 3)", { { 1, 2 } } },
            { "leading blank gives empty x", "( 1 2)", { { 0, 1 } } },
            { "empty y skipped", "(1 )(3 4)", { { 3, 4 } } },
            { "text outside groups ignored", "x(1 2)y(3 4)z", { { 1, 2 }, { 3, 4 } } },
            { "not a number reads 0", "(a b)", { { 0, 0 } } },
            { "x of 64 characters skipped", longX.c_str(), { { 3, 4 } } },
            { "y of 64 characters skipped", longY.c_str(), { { 3, 4 } } },
            { "empty text", "", {} },
            { "null text", nullptr, {} },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(fromList(textToPointList(c.text)), c.points);
        }
    }

    TEST(PointListTextTest, WritesShortestFormsThatReadBack)
    {
        appInstance();
        // An empty list is written as null, not as an empty string; textToPointList reads null as
        // no points, so the empty list still makes the round trip.
        EXPECT_EQ(pointListToText({}), nullptr);
        struct Case {
            Points points;
            const char* text;
        };
        const Case cases[] = {
            { { { 0.1234567, 2 } }, "(0.123457 2)" },
            { { { 0, 0.5 }, { 1, 0.5 } }, "(0 0.5)(1 0.5)" },
            { { { -1e-7, 1e20 } }, "(-1e-07 1e+20)" },
        };
        // Numbers keep six significant digits, 0.1234567 becoming 0.123457, so only the number of
        // points is compared after reading back, not their values.
        for (const Case& c : cases) {
            char* text = pointListToText(toList(c.points));
            ASSERT_NE(text, nullptr);
            EXPECT_STREQ(text, c.text);
            EXPECT_EQ(fromList(textToPointList(text)).size(), c.points.size());
            VL_MemFree(text);
        }
    }

    /// The polynomial of lowest degree through `points`, by Lagrange's formula.
    double lagrange(const Points& points, double x)
    {
        // Term i equals the y of point i at its own x and 0 at the x of the others. For (0 0)(1
        // 1)(2 0) at 0.5 only the middle term counts: 1 * 0.5 / 1 * (-1.5) / (-1) = 0.75. Two
        // points with the same x would divide by zero.
        double sum = 0.0;
        for (size_t i = 0; i < points.size(); ++i) {
            double term = points[i].second;
            for (size_t j = 0; j < points.size(); ++j)
                if (j != i)
                    term *= (x - points[j].first) / (points[i].first - points[j].first);
            sum += term;
        }
        return sum;
    }

    TEST(SegmentCurveTest, TwoPointsGiveAStraightLineAndConstantEnds)
    {
        // Two points leave only a line to fit, so the cubic asked for is lowered to linear. Beyond
        // the first and last point, as at -3 and 7, the curve holds the end value.
        SegmentCurve constant;
        ASSERT_TRUE(constant.setPoints(textToPointList("(0 0.5)(1 0.5)"), SegmentCurve::kCubic));
        EXPECT_EQ(constant.mode(), SegmentCurve::kLinear);
        for (double x : { -3.0, 0.0, 0.25, 0.999, 1.0, 7.0 })
            EXPECT_DOUBLE_EQ(constant.evaluate(x), 0.5) << x;

        SegmentCurve line;
        // Of two points with the same x the first is kept. Dropping (0 1) leaves the line from (0
        // 0) to (1 1), which gives 0.3 at 0.3.
        ASSERT_TRUE(line.setPoints(toList({ { 0, 0 }, { 0, 1 }, { 1, 1 } }), SegmentCurve::kCubic));
        EXPECT_EQ(fromList(line.points()), (Points { { 0, 0 }, { 1, 1 } }));
        EXPECT_EQ(line.mode(), SegmentCurve::kLinear);
        EXPECT_DOUBLE_EQ(line.evaluate(0.3), 0.3);
    }

    TEST(SegmentCurveTest, RefusesTooFewPointsAndFallingXKeepingTheLastFit)
    {
        SegmentCurve curve;
        ASSERT_TRUE(curve.setPoints(toList({ { 0, 0 }, { 1, 1 } }), SegmentCurve::kCubic));
        // A step of 1e-7 in x is too small to give a second point, so that pair is refused as a
        // single point is. A NaN or infinite coordinate refuses the whole list, although the two
        // points around it would make a line.
        const Points refused[] = {
            {},
            { { 0.5, 0.5 } },
            { { 0, 0 }, { 1e-7, 1 } },
            { { 0, 0 }, { 1, 1 }, { 0.5, 2 } },
            { { 0, 0 }, { std::nan(""), 1 }, { 1, 1 } },
            { { 0, 0 }, { 0.5, HUGE_VAL }, { 1, 1 } },
        };
        for (const Points& points : refused) {
            EXPECT_FALSE(curve.setPoints(toList(points), SegmentCurve::kCubic));
            EXPECT_EQ(fromList(curve.points()), (Points { { 0, 0 }, { 1, 1 } }));
            EXPECT_DOUBLE_EQ(curve.evaluate(0.25), 0.25);
        }
    }

    TEST(SegmentCurveTest, PassesThroughEveryPointInEveryKind)
    {
        // The cases take the first three or all five points. A cubic needs four, so with three
        // points mode() reports the quadratic used in its place.
        const Points points = { { 0, 0 }, { 1, 1 }, { 2, 0 }, { 3, 1 }, { 4.5, -2 } };
        struct Case {
            const char* name;
            size_t count;
            int kind;
            int used;
        };
        const Case cases[] = {
            { "three points, linear", 3, SegmentCurve::kLinear, SegmentCurve::kLinear },
            { "three points, cubic asked", 3, SegmentCurve::kCubic, SegmentCurve::kQuadratic },
            { "five points, quadratic", 5, SegmentCurve::kQuadratic, SegmentCurve::kQuadratic },
            { "five points, cubic", 5, SegmentCurve::kCubic, SegmentCurve::kCubic },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const Points used(points.begin(), points.begin() + long(c.count));
            SegmentCurve curve;
            ASSERT_TRUE(curve.setPoints(toList(used), c.kind));
            EXPECT_EQ(curve.mode(), c.used);
            for (const auto& [x, y] : used)
                EXPECT_NEAR(curve.evaluate(x), y, 1e-9) << x;
            // Again, with the segments' cached fits: still through the points.
            ASSERT_TRUE(curve.setPoints(toList(used), c.kind));
            for (const auto& [x, y] : used)
                EXPECT_NEAR(curve.evaluate(x), y, 1e-9) << x;
        }
    }

    TEST(SegmentCurveTest, BlendsNeighbouringPolynomials)
    {
        const Points points = { { 0, 0 }, { 1, 1 }, { 2, 0 }, { 3, 1 } };
        SegmentCurve quadratic;
        ASSERT_TRUE(quadratic.setPoints(toList({ { 0, 0 }, { 1, 1 }, { 2, 0 } }), 2));
        // Two parabolas through the same three points: their blend is that parabola.
        EXPECT_NEAR(
            quadratic.evaluate(0.5), lagrange({ { 0, 0 }, { 1, 1 }, { 2, 0 } }, 0.5), 1e-12);

        SegmentCurve cubic;
        ASSERT_TRUE(cubic.setPoints(toList(points), SegmentCurve::kCubic));
        // Middle segment: the cubic through all four points, its left neighbour the parabola
        // through the first three, its right one the parabola through the last three, each
        // weighted by the distance from its own end.
        const double x = 1.5;
        const double w = 0.5;
        const double expected
            = (lagrange(points, x) + lagrange({ points[0], points[1], points[2] }, x) * w
                  + lagrange({ points[1], points[2], points[3] }, x) * (1 - w))
            / 2;
        // Here the cubic gives 0.5, the left parabola 0.75 and the right one 0.25, so the blend is
        // (0.5 + 0.375 + 0.125) / 2 = 0.5. The divisor 2 is the sum of the weights 1, w and 1 - w.
        EXPECT_NEAR(cubic.evaluate(x), expected, 1e-12);
        // First segment: the parabola blended with the cubic on its right.
        const double v = 0.25;
        // The parabola gives 0.4375 and the cubic 0.65625, so the result is (0.4375 + 0.65625 *
        // 0.25) / 1.25 = 0.48125. The cubic's weight is the distance from the first point and
        // vanishes there.
        EXPECT_NEAR(cubic.evaluate(0.25),
            (lagrange({ points[0], points[1], points[2] }, 0.25) + lagrange(points, 0.25) * v)
                / (v + 1),
            1e-12);
        // Searching down from the last segment found finds the middle one again.
        EXPECT_NEAR(cubic.evaluate(2.5),
            (lagrange({ points[1], points[2], points[3] }, 2.5) + lagrange(points, 2.5) * 0.5)
                / 1.5,
            1e-12);
        EXPECT_NEAR(cubic.evaluate(x), expected, 1e-12);
        // Segments count from 0 by the interval between points, so 2.5 lies in the third; an x
        // outside the points gives -1.
        EXPECT_EQ(cubic.findSegment(2.5), 2);
        EXPECT_EQ(cubic.findSegment(0.5), 0);
        EXPECT_EQ(cubic.findSegment(-1), -1);
        EXPECT_EQ(cubic.findSegment(9), -1);
    }

    TEST(SegmentCurveTest, ClampsToItsRangeWhenOneIsSet)
    {
        // The parabola through these points rises above 1 between 0.4 and 1.
        SegmentCurve curve;
        ASSERT_TRUE(curve.setPoints(toList({ { 0, 0 }, { 0.4, 1 }, { 1, 1 } }), 2));
        // The parabola is -2.5 * x * x + 3.5 * x, which gives 1.225 at 0.7 and 0.6 at 0.2. lo and
        // hi act when the curve is evaluated, so setting them after setPoints needs no new fit.
        EXPECT_GT(curve.evaluate(0.7), 1.0);
        curve.lo = 0.0;
        curve.hi = 1.0;
        EXPECT_EQ(curve.evaluate(0.7), 1.0);
        EXPECT_NEAR(curve.evaluate(0.2), lagrange({ { 0, 0 }, { 0.4, 1 }, { 1, 1 } }, 0.2), 1e-12);
    }

    TEST(SegmentCurveTest, SegmentsThatCannotBeFittedAreLeftOut)
    {
        // Too close for parabolas: no segment covers the points' intervals, and the straight
        // lines between the points stand in.
        SegmentCurve narrow;
        ASSERT_TRUE(narrow.setPoints(
            toList({ { 0, 0 }, { 0.001, 0.5 }, { 0.002, 1 } }), SegmentCurve::kCubic));
        EXPECT_EQ(narrow.findSegment(0.0015), -1);
        // Halfway along each line: between 0 and 0.5 lies 0.25, between 0.5 and 1 lies 0.75.
        EXPECT_NEAR(narrow.evaluate(0.0005), 0.25, 1e-12);
        EXPECT_NEAR(narrow.evaluate(0.0015), 0.75, 1e-12);

        // The first parabola fails, the cubic after it does not: the cubic is blended with its
        // right neighbour only, both nearly straight there.
        SegmentCurve mixed;
        ASSERT_TRUE(mixed.setPoints(
            toList({ { 0, 0 }, { 0.001, 0.5 }, { 0.002, 1 }, { 1, 1 } }), SegmentCurve::kCubic));
        EXPECT_EQ(mixed.findSegment(0.0015), 1);
        // The tolerance is wide because the fit is only nearly straight here; at the point 0.002
        // itself the curve has to be exact again.
        EXPECT_NEAR(mixed.evaluate(0.0015), 0.75, 1e-3);
        EXPECT_NEAR(mixed.evaluate(0.002), 1.0, 1e-9);
    }

    TEST(SegmentCurveTest, RefitAfterPointsTooCloseToFitGivesTheFreshCurve)
    {
        // The same number of points reuses the segments; a fit that failed in between must
        // not leave anything behind that the cached fit of the first points would pick up.
        struct Case {
            const char* name;
            Points points;
            Points tooClose;
        };
        // Both lists of a case must have the same length, since another count would not reuse the
        // segments and the test would miss its purpose.
        const Case cases[] = {
            { "parabolas", { { 0, 0 }, { 1, 1 }, { 2, 0 } },
                { { 0, 5 }, { 0.0005, 5.5 }, { 0.001, 6 } } },
            { "cubics", { { 0, 0 }, { 1, 1 }, { 2, 0 }, { 3, 1 } },
                { { 0, 5 }, { 0.001, 5 }, { 0.002, 6 }, { 0.003, 5 } } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SegmentCurve fresh;
            ASSERT_TRUE(fresh.setPoints(toList(c.points), SegmentCurve::kCubic));
            SegmentCurve reused;
            ASSERT_TRUE(reused.setPoints(toList(c.points), SegmentCurve::kCubic));
            ASSERT_TRUE(reused.setPoints(toList(c.tooClose), SegmentCurve::kCubic));
            ASSERT_TRUE(reused.setPoints(toList(c.points), SegmentCurve::kCubic));
            // The samples 0.125, 0.375 and so on lie between the points and never on one, because
            // at a point even a wrong blend of fits could give the right value.
            for (double x = 0.125; x < c.points.back().first; x += 0.25)
                EXPECT_NEAR(reused.evaluate(x), fresh.evaluate(x), 1e-12) << x;
        }
    }

} // namespace
} // namespace VL
