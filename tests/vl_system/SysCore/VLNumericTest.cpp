/*
 * Pins down the numeric helpers of VLNumeric.h: tolerant comparison, clamping, rounding, wrapping
 * and reflection, 16-bit interpolation, the inverse normal CDF, curves and the random generator's
 * seeding. Expected values come from literal tables or from slow references computed here, such as
 * the two stepping functions and formulas in doubles. Most table loops set SCOPED_TRACE so that a
 * failure names its input. The tests share no state and can run in any order.
 */
#include "VLNumeric.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace vl_numeric_test {

TEST(NumericTest, DegreesUseTheTruncatedPiConstant)
{
    // Both checks compare exactly. The two literals differ by about 3.2e-15, several steps between
    // neighbouring doubles near 3, so a switch to a full-precision pi would fail here.
    EXPECT_EQ(VL::VL_DegToRad(180), 3.14159265358979);
    EXPECT_NE(VL::VL_DegToRad(180), 3.14159265358979323846);
    EXPECT_DOUBLE_EQ(VL::VL_RadToDeg(3.14159265358979 / 2), 90);
}

TEST(NumericTest, ToleranceComparisons)
{
    // The default tolerance must lie between 9e-7 and 2e-6 and apply to the magnitude, as the
    // negative input shows. An explicit second argument replaces it: 0.05 is zero within 0.1.
    EXPECT_TRUE(VL::VL_RealIsZero(9e-7));
    EXPECT_FALSE(VL::VL_RealIsZero(-2e-6));
    EXPECT_TRUE(VL::VL_RealIsZero(0.05, 0.1));
    EXPECT_TRUE(VL::VL_RealEqual(1.0, 1.0000005));
    EXPECT_FALSE(VL::VL_RealEqual(1.0, 1.000002));
    EXPECT_TRUE(VL::VL_RealEqual(1.0, 1.05, 0.1));

    // Values within the tolerance count as equal, so the result is 0 although the first is
    // smaller. This is therefore not a strict ordering of doubles.
    EXPECT_EQ(VL::VL_RealCompare(1.0, 1.0000005), 0);
    EXPECT_EQ(VL::VL_RealCompare(1.0, 1.00001), -1);
    EXPECT_EQ(VL::VL_RealCompare(2.0, 1.0), 1);

    struct Between {
        double lo, x, hi;
        bool expected;
    };
    // The tolerance widens the interval at both ends: 5e-7 outside is still between, 1e-5 outside
    // is not.
    constexpr Between kBetween[]
        = { { 0, 1.0000005, 1, true }, { 0, 1, 1, true }, { 0, 0.5, 1, true },
              { 0, -0.0000005, 1, true }, { 0, 1.00001, 1, false }, { 0, -0.00001, 1, false } };
    for (const Between& c : kBetween) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(VL::VL_RealIsBetween(c.lo, c.x, c.hi), c.expected);
    }
}

TEST(NumericTest, Signs)
{
    EXPECT_EQ(VL::VL_RealSign(-0.1), -1);
    EXPECT_EQ(VL::VL_RealSign(0.0), 0);
    EXPECT_EQ(VL::VL_RealSign(3.0), 1);
    // Zero goes with either sign, so only a strictly negative and a strictly positive value
    // differ.
    EXPECT_TRUE(VL::VL_RealSameSign(0, -5));
    EXPECT_TRUE(VL::VL_RealSameSign(5, 0));
    EXPECT_TRUE(VL::VL_RealSameSign(-1, -5));
    EXPECT_TRUE(VL::VL_RealSameSign(2, 5));
    EXPECT_FALSE(VL::VL_RealSameSign(-1, 5));
}

TEST(NumericTest, ClampFamily)
{
    struct Case {
        double x;
        double expected;
    };
    constexpr Case kCases[] = { { -3, 1 }, { 1, 1 }, { 2.5, 2.5 }, { 4, 4 }, { 9, 4 } };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.x);
        // All three calls limit to the closed range [1, 4]. VL_RealRepeat holds at the ends here
        // rather than cycling: 9 gives 4, where a wrap would start again from 1.
        EXPECT_EQ(VL::VL_RealClamp(c.x, 1, 4), c.expected);
        EXPECT_EQ(VL::VL_ClampToDiapason<double>(c.x, 1, 4), c.expected);
        EXPECT_EQ(VL::VL_RealRepeat(c.x, 1, 4), c.expected);
    }
    // With two arguments the lower end is 0 and the second argument is the upper end, which is
    // itself reachable.
    EXPECT_EQ(VL::VL_RealRepeat(-0.5, 3), 0);
    EXPECT_EQ(VL::VL_RealRepeat(1.5, 3), 1.5);
    EXPECT_EQ(VL::VL_RealRepeat(3.5, 3), 3);

    EXPECT_EQ(VL::VL_IntToByte(-1), 0);
    EXPECT_EQ(VL::VL_IntToByte(77), 77);
    EXPECT_EQ(VL::VL_IntToByte(256), 255);
    // Rounding comes before limiting: 254.5 becomes 255 and -0.4 becomes 0. The value 1e30 fits no
    // int, so it must be saturated rather than simply cast.
    EXPECT_EQ(VL::VL_RealRoundToByte(254.5), 255);
    EXPECT_EQ(VL::VL_RealRoundToByte(-0.4), 0);
    EXPECT_EQ(VL::VL_RealRoundToByte(300.0), 255);
    EXPECT_EQ(VL::VL_RealRoundToByte(1e30), 255);
}

TEST(NumericTest, RoundHalfAwayFromZero)
{
    struct Case {
        double in;
        int expected;
    };
    // 2147483646.6 rounds up to exactly INT_MAX, the last result that is reached without
    // saturating. NaN has no nearest integer and is defined to give 0.
    const Case kCases[] = { { 2.5, 3 }, { -2.5, -3 }, { 1.5, 2 }, { -1.5, -2 }, { 0.4999, 0 },
        { -0.4999, 0 }, { 7.0, 7 }, { -7.2, -7 }, { 2147483646.6, INT_MAX },
        // Beyond the int range the result saturates instead of being undefined.
        { 1e20, INT_MAX }, { -1e20, INT_MIN }, { std::numeric_limits<double>::quiet_NaN(), 0 } };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(VL::VL_RealRound(c.in), c.expected);
    }
}

TEST(NumericTest, RealWrapAndReflect)
{
    struct Case {
        double x, expected;
    };
    // Period 3: negative multiples give the period itself, not 0.
    constexpr Case kWrap[]
        = { { -3, 3 }, { -1, 2 }, { 0, 0 }, { 3, 0 }, { 4, 1 }, { 7.5, 1.5 }, { -7.5, 1.5 } };
    // Worked example: -7.5 plus three periods of 3 is 1.5, and 7.5 less two periods is 1.5 too.
    // The upper end 3 itself goes to 0.
    for (const Case& c : kWrap) {
        SCOPED_TRACE(c.x);
        EXPECT_DOUBLE_EQ(VL::VL_RealWrap(c.x, 3), c.expected);
        // Moving the value and both ends by 10 must move the result by 10, which ties the
        // three-argument form to the two-argument one.
        EXPECT_DOUBLE_EQ(VL::VL_RealWrap(c.x + 10, 10, 13), c.expected + 10);
    }
    // Triangle wave 0 -> 2 -> 0 with period 4.
    constexpr Case kReflect[] = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 1 }, { 4, 0 }, { 5, 1 },
        { 6.5, 1.5 }, { -1, 1 }, { -3, 1 }, { -2, 2 } };
    // Worked example: 6.5 less one period of 4 is 2.5, which lies on the falling half, so the
    // result is 4 - 2.5 = 1.5. Negative inputs mirror positive ones.
    for (const Case& c : kReflect) {
        SCOPED_TRACE(c.x);
        EXPECT_DOUBLE_EQ(VL::VL_RealReflect(c.x, 2), c.expected);
        // The range [-5, -3] also has length 2, so the same table holds after a shift of -5.
        EXPECT_DOUBLE_EQ(VL::VL_RealReflect(c.x - 5, -5, -3), c.expected - 5);
    }
}

// Slow references: step one unit at a time around the cycle or back and forth between the ends.
int wrapByStepping(int i, int n)
{
    // Starts at 0 and takes |i| steps, up for positive i and down for negative. With n = 1 each
    // step lands on 0 again. It needs n of at least 1, and i must not be INT_MIN, whose absolute
    // value does not fit an int.
    int r = 0;
    for (int k = 0; k < std::abs(i); ++k)
        r = i > 0 ? (r + 1 == n ? 0 : r + 1) : (r == 0 ? n - 1 : r - 1);
    return r;
}

int reflectByStepping(int i, int n)
{
    int r = 0;
    int dir = 1;
    for (int k = 0; k < std::abs(i); ++k) {
        // The direction turns before the step that would leave [0, n], so each end appears once
        // per pass: n = 2 gives 0, 1, 2, 1, 0. The sign of i is dropped because reflection is
        // symmetric about 0. With n = 0 the walk would leave the range, so callers pass at least
        // 1.
        if (r + dir < 0 || r + dir > n)
            dir = -dir;
        r += dir;
    }
    return r;
}

TEST(NumericTest, IntegerWrapAndReflectMatchStepping)
{
    for (int n = 1; n <= 5; ++n) {
        // 23 steps either way cover more than four full wraps and two full reflections even at n =
        // 5, where the reflection period is 10.
        for (int i = -23; i <= 23; ++i) {
            SCOPED_TRACE(testing::Message() << "i=" << i << " n=" << n);
            EXPECT_EQ(VL::VL_IntegerWrap(i, n), wrapByStepping(i, n));
            EXPECT_EQ(VL::VL_IntegerReflect(i, n), reflectByStepping(i, n));
            // The range starts at -4, so the reference walks i + 4 steps from its 0 and the result
            // is shifted back. The next check does the same with a start of 7.
            EXPECT_EQ(VL::VL_IntegerWrap(i, -4, n - 4), wrapByStepping(i + 4, n) - 4);
            EXPECT_EQ(VL::VL_IntegerReflect(i, 7, n + 7), reflectByStepping(i - 7, n) + 7);
        }
    }
}

TEST(NumericTest, IntegerWrapAndReflectEdgeCases)
{
    // An integer multiple of the period gives 0 even when negative, unlike VL_RealWrap, which
    // gives 3 for the same arguments.
    EXPECT_EQ(VL::VL_IntegerWrap(-3, 3), 0);
    EXPECT_EQ(VL::VL_IntegerWrap(-1, 3), 2);
    constexpr int kReflect4[] = { 0, 1, 2, 3, 4, 3, 2, 1, 0, 1 };
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(VL::VL_IntegerReflect(i, 4), kReflect4[i]);
        EXPECT_EQ(VL::VL_IntegerReflect(-i, 4), kReflect4[i]);
    }
    // Extreme arguments stay defined: the differences are taken in 64 bits.
    EXPECT_EQ(VL::VL_IntegerReflect(INT_MIN, 4), 0);
    // The range is 4000000000 long, more than an int holds. The upper end is exclusive, so it maps
    // to the lower one.
    EXPECT_EQ(VL::VL_IntegerWrap(2000000000, -2000000000, 2000000000), -2000000000);
    // 2147483648 % 7 is 2, so the expected value is 7 - 2 = 5.
    EXPECT_EQ(VL::VL_IntegerWrap(INT_MIN, 7), 7 - 2147483648LL % 7);
    // Reflection includes its upper end, so INT_MAX stays put although its distance from the start
    // is 2^32 - 1.
    EXPECT_EQ(VL::VL_IntegerReflect(INT_MAX, INT_MIN, INT_MAX), INT_MAX);
    // An empty cycle gives its start instead of dividing by zero.
    EXPECT_EQ(VL::VL_IntegerWrap(5, 0), 0);
    EXPECT_EQ(VL::VL_IntegerReflect(5, 0), 0);
    EXPECT_EQ(VL::VL_IntegerWrap(5, 3, 3), 3);
}

TEST(NumericTest, IntegerRepeat)
{
    // The upper end is exclusive for integers: 5 with limit 5 gives 4, and 6 in [2, 6) gives 5.
    // Values are held at the ends, not cycled.
    EXPECT_EQ(VL::VL_IntegerRepeat(-1, 5), 0);
    EXPECT_EQ(VL::VL_IntegerRepeat(3, 5), 3);
    EXPECT_EQ(VL::VL_IntegerRepeat(5, 5), 4);
    EXPECT_EQ(VL::VL_IntegerRepeat(1, 2, 6), 2);
    EXPECT_EQ(VL::VL_IntegerRepeat(4, 2, 6), 4);
    EXPECT_EQ(VL::VL_IntegerRepeat(6, 2, 6), 5);
}

TEST(NumericTest, Interpolate16)
{
    // 255 * 32768 / 65536 is 127.5, which rounds up to 128.
    EXPECT_EQ(VL::VL_Interpolate16(0, 255, 32768), 128);
    // The weight never reaches 1, as 65535 is its largest value. The exact result is about
    // 100.0015, and rounding brings it to the end value.
    EXPECT_EQ(VL::VL_Interpolate16(200, 100, 65535), 100);
    EXPECT_EQ(VL::VL_Interpolate16(100, 200, 65535), 200);
    EXPECT_EQ(VL::VL_Interpolate16(37, 240, 0), 37);
    // Halfway rounds up in both directions, as the arithmetic shift floors.
    EXPECT_EQ(VL::VL_Interpolate16(10, 11, 32768), 11);
    EXPECT_EQ(VL::VL_Interpolate16(11, 10, 32768), 11);
    // Reference: a + (b - a) * t / 65536 rounded half up, in doubles.
    for (int a = 0; a < 256; a += 5) {
        for (int b = 0; b < 256; b += 3) {
            for (int t : { 1, 1000, 21845, 32767, 40000, 65535 }) {
                // Exact in a double, because the fraction has a power of two below it and the
                // product needs few bits. The reference thus adds no rounding error at the halfway
                // cases.
                const double exact = a + (b - a) * (t / 65536.0);
                ASSERT_EQ(VL::VL_Interpolate16(uint8_t(a), uint8_t(b), uint16_t(t)),
                    int(std::floor(exact + 0.5)))
                    << a << " " << b << " " << t;
            }
        }
    }
}

TEST(NumericTest, InverseNormalCdfMatchesReferenceValues)
{
    // Reference quantiles of the standard normal distribution for the exact double inputs,
    // computed with mpmath 1.3.0 at 50 or more digits (root of ln Phi(x) = ln y). 0.975 gives
    // the familiar published 97.5% quantile 1.959963984540054. The double nearest 1 - 1e-10
    // lies slightly below it, so its quantile differs from that of 1e-10 from the 8th digit on.
    struct Case {
        double y, x;
    };
    constexpr Case kCases[] = {
        { 0.975, 1.9599639845400539 },
        { 0.8, 0.84162123357291436 },
        { 0.2, -0.84162123357291417 },
        { 0.1, -1.2815515655446004 },
        { 0.9, 1.2815515655446006 },
        { 0.01, -2.3263478740408411 },
        { 0.99, 2.3263478740408408 },
        { 0.135, -1.1030625561995975 },
        { 0.14, -1.0803193408149561 },
        { 0.86, 1.0803193408149561 },
        { 0.87, 1.1263911290388006 },
        { 1e-10, -6.3613409024040562 },
        { 1 - 1e-10, 6.3613408896974219 },
        { 1e-20, -9.2623400897984076 },
        { 1e-300, -37.047096299361199 },
        { 5e-324, -38.467405617144346 },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.y);
        // The allowance is 2e-15 absolute for quantiles up to 1 in size and relative beyond that:
        // about 7.7e-14 for the last case, whose input is the smallest positive double.
        EXPECT_NEAR(VL::VL_InverseNormalCDF(c.y), c.x, 2e-15 * std::max(1.0, std::fabs(c.x)));
    }
    EXPECT_EQ(VL::VL_InverseNormalCDF(0.5), 0.0);
    // Probabilities at or beyond 0 and 1 give large finite values, not infinities or NaN.
    EXPECT_EQ(VL::VL_InverseNormalCDF(0.0), -1e300);
    EXPECT_EQ(VL::VL_InverseNormalCDF(-0.5), -1e300);
    EXPECT_EQ(VL::VL_InverseNormalCDF(1.0), 1e300);
    EXPECT_EQ(VL::VL_InverseNormalCDF(2.0), 1e300);
}

TEST(NumericTest, InverseNormalCdfInvertsTheDistributionFunction)
{
    // Phi(x) = erfc(-x / sqrt 2) / 2; compare the smaller tail probability relatively.
    auto check = [](double y) {
        SCOPED_TRACE(y);
        const double x = VL::VL_InverseNormalCDF(y);
        // Taking the tail on the side of x keeps erfc small and precise. The other side would give
        // a value near 1, where a relative check could not see errors in a tiny tail.
        const double tail
            = y < 0.5 ? 0.5 * std::erfc(-x / std::sqrt(2.0)) : 0.5 * std::erfc(x / std::sqrt(2.0));
        // 1 - y is exact for y from 0.5 to 1, so the expected tail carries no rounding error of
        // its own.
        const double expected = y < 0.5 ? y : 1 - y;
        EXPECT_NEAR(tail, expected, 1e-12 * expected);
    };
    for (int k = 1; k < 1000; ++k)
        check(k / 1000.0);
    // Exponents run from 3 to 297 in steps of 7, so the smallest input is still a normal double.
    for (int e = 3; e <= 300; e += 7)
        check(std::pow(10.0, -e));
}

TEST(NumericTest, PowerCurve3)
{
    using P = VL::TPoint2D<double>;
    // Through (0, 0), (0.5, 0.25) and (1, 1) the curve is x^2, clamped to [0, 1].
    for (double x : { 0.0, 0.1, 0.3, 0.5, 0.8, 1.0 }) {
        SCOPED_TRACE(x);
        // The middle point is passed last, after both end points. The curve's exponent here is 2,
        // since 0.5^2 = 0.25.
        EXPECT_NEAR(VL::VL_PowerCurve3(P(0, 0), P(1, 1), P(0.5, 0.25), x), x * x, 1e-12);
    }
    EXPECT_NEAR(VL::VL_PowerCurve3(P(0, 0), P(1, 1), P(0.5, 0.25), -2), 0, 1e-12);
    EXPECT_NEAR(VL::VL_PowerCurve3(P(0, 0), P(1, 1), P(0.5, 0.25), 3), 1, 1e-12);

    // Any curve passes through its three points; a collinear middle point gives a line.
    const P p0(10, 100), p1(12, 130), p2(20, 200);
    EXPECT_NEAR(VL::VL_PowerCurve3(p0, p2, p1, 10), 100, 1e-9);
    EXPECT_NEAR(VL::VL_PowerCurve3(p0, p2, p1, 12), 130, 1e-9);
    EXPECT_NEAR(VL::VL_PowerCurve3(p0, p2, p1, 20), 200, 1e-9);
    // The points (1, 2), (2, 3) and (5, 6) lie on y = x + 1, so 4.5 gives 5.5.
    EXPECT_NEAR(VL::VL_PowerCurve3(P(1, 2), P(5, 6), P(2, 3), 4.5), 5.5, 1e-12);
}

TEST(NumericTest, ParabolaVertexAndValue)
{
    const VL::Fn::TParabola<double> unit;
    // Both values of the default parabola fit x^2 + 1.
    EXPECT_DOUBLE_EQ(unit.value(2), 5);
    EXPECT_DOUBLE_EQ(unit.vertexY(), 1);

    VL::Fn::TParabola<double> p(2, -4, 1);
    // For 2x^2 - 4x + 1 the vertex is at x = 4 / (2 * 2) = 1, with y = 2 - 4 + 1 = -1.
    EXPECT_DOUBLE_EQ(p.vertexX(), 1);
    EXPECT_DOUBLE_EQ(p.vertexY(), -1);
    EXPECT_DOUBLE_EQ(p.value(p.vertexX()), p.vertexY());
    EXPECT_DOUBLE_EQ(p.value(3), 7);

    p.set(0, 2, 1);
    EXPECT_EQ(p.vertexX(), 0);
    EXPECT_EQ(p.vertexY(), 0);
    EXPECT_DOUBLE_EQ(p.value(3), 7);

    const VL::Fn::TParabola<double> copy(VL::Fn::TParabola<double>(2, -4, 1));
    EXPECT_DOUBLE_EQ(copy.vertexY(), -1);
}

TEST(NumericTest, ParabolaThroughThreePoints)
{
    using P = VL::TPoint2D<double>;
    // Points on y = 3x^2 - 2x + 5, in several orders.
    auto f = [](double x) { return 3 * x * x - 2 * x + 5; };
    // The points are (-1, 10), (2, 13) and (4, 45).
    const P a(-1, f(-1)), b(2, f(2)), c(4, f(4));
    for (const auto& pts : { std::array<P, 3> { a, b, c }, std::array<P, 3> { c, a, b },
             std::array<P, 3> { b, c, a } }) {
        VL::Fn::TParabola<double> p;
        p.fromPointSet(pts[0], pts[1], pts[2]);
        EXPECT_NEAR(p.a(), 3, 1e-12);
        EXPECT_NEAR(p.b(), -2, 1e-12);
        EXPECT_NEAR(p.c(), 5, 1e-12);
    }

    // Two points sharing their x leave the parabola as it was.
    for (const auto& pts : { std::array<P, 3> { a, P(-1, 7), c },
             std::array<P, 3> { a, b, P(-1, 7) }, std::array<P, 3> { a, b, P(2, 0) } }) {
        // Starts from recognisable coefficients so that any write shows. The three sets cover each
        // pair of arguments that can share an x: first and second, first and third, second and
        // third.
        VL::Fn::TParabola<double> p(1, 2, 3);
        p.fromPointSet(pts[0], pts[1], pts[2]);
        EXPECT_EQ(p.a(), 1);
        EXPECT_EQ(p.b(), 2);
        EXPECT_EQ(p.c(), 3);
    }
}

TEST(NumericTest, RngSeedState)
{
    const VL::TRng2D<65535> seeded(7);
    // 7 * 1013 = 7091. Only w0 takes the seed; w1 starts at 0.
    EXPECT_EQ(seeded.w0, 7091);
    EXPECT_EQ(seeded.w1, 0);
    const VL::TRng2D<131071> unseeded;
    EXPECT_EQ(unseeded.w0, 0);
    EXPECT_EQ(unseeded.w1, 0);
    // 3000000 * 1013 = 3039000000 wraps to 3039000000 - 2^32.
    const VL::TRng2D<131071> big(3000000);
    EXPECT_EQ(big.w0, -1255967296);
}

} // namespace
