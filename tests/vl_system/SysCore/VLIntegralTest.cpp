/*
 * Checks a numeric integrator in two ways: by its results on integrals with known values, and by
 * how often it calls the integrand. The call count shows at which halving it stopped, since each
 * halving evaluates new midpoints alone.
 */
#include "VLIntegral.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace vl_integral_test {

constexpr double kPi = 3.14159265358979323846;

struct IntegralCase {
    const char* name;
    std::function<double(double)> f;
    double a;
    double b;
    double expected; ///< in closed form
    double tolerance;
};

TEST(IntegralTest, MatchesIntegralsKnownInClosedForm)
{
    // The constant and the line allow for rounding error alone, the curves for 1e-3, and the empty
    // interval must give exactly 0.
    const IntegralCase cases[] = {
        { "constant: exact at once", [](double) { return 3.0; }, -1.0, 2.0, 9.0, 1e-12 },
        { "straight line: exact at once", [](double t) { return 2.0 * t + 1.0; }, 0.0, 3.0, 12.0,
            1e-12 },
        { "sine over a half period", [](double t) { return std::sin(t); }, 0.0, kPi, 2.0, 1e-3 },
        { "parabola", [](double t) { return t * t; }, 0.0, 1.0, 1.0 / 3.0, 1e-3 },
        { "|cos| over a full period", [](double t) { return std::fabs(std::cos(t)); }, 0.0,
            2.0 * kPi, 4.0, 1e-3 },
        { "reversed bounds give the negative", [](double t) { return t * t; }, 1.0, 0.0, -1.0 / 3.0,
            1e-3 },
        { "empty interval", [](double t) { return t; }, 2.0, 2.0, 0.0, 0.0 },
    };
    for (const IntegralCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(VL::Fn::TFindIntegral(c.f, c.a, c.b, 0.001), c.expected, c.tolerance);
    }
}

struct EvaluationCase {
    const char* name;
    std::function<double(double)> f;
    double eps;
    int evaluations;
};

TEST(IntegralTest, StopsAtTheThirdHalvingAtTheEarliestAndAfterTheEighthAtTheLatest)
{
    // Halving number k adds 2^(k-1) midpoints, so three give 2 + 7 = 9 calls and eight give 2 +
    // 255 = 257.
    const EvaluationCase cases[] = {
        // 2 ends + 1 + 2 + 4 midpoints: the third halving is the first one compared.
        { "a line converges at once", [](double t) { return t; }, 0.001, 9 },
        // 2 ends + 1 + 2 + ... + 128 midpoints.
        { "eps 0 never converges", [](double t) { return std::exp(t); }, 0.0, 257 },
        // Every estimate is 0: the relative change is not a number and never stops it early.
        { "a zero integrand", [](double) { return 0.0; }, 0.001, 257 },
    };
    for (const EvaluationCase& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        const double result = VL::Fn::TFindIntegral(
            [&](double t) {
                // Counts through a reference, so calls made on a copy of the lambda are counted
                // too.
                ++calls;
                return c.f(t);
            },
            0.0, 1.0, c.eps);
        // For the zero integrand the relative change is 0/0; it must not find its way into the
        // result.
        EXPECT_TRUE(std::isfinite(result));
        EXPECT_EQ(calls, c.evaluations);
    }
}

} // namespace
