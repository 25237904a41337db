#pragma once
// Numerical integration of a real function over an interval. Pure; usable from any thread.

#include <cmath>

namespace VL::Fn {

/// The integral of `f` (anything callable as double(double)) from `a` to `b` by the trapezoidal
/// rule, halving the step until two successive estimates differ by less than `eps` relative to
/// the newer one. The comparison starts at the third halving and the eighth (256 intervals) is
/// the answer whatever its change, so `f` is called at most 257 times. A newer estimate of 0
/// gives a non-finite relative change, which never stops the halving early.
template <typename F> double TFindIntegral(const F& f, double a, double b, double eps)
{
    constexpr int kLevels = 8;
    constexpr int kFirstCompared = 2;
    double h = b - a;
    double estimate = (f(a) + f(b)) * h / 2.0;
    long points = 1;
    double refined = estimate;
    for (int level = 0; level < kLevels; ++level) {
        h /= 2.0;
        double sum = 0.0;
        for (long j = 1; j <= points; ++j)
            sum += f(a + double(2 * j - 1) * h);
        refined = sum * h + estimate / 2.0;
        if (level >= kFirstCompared && eps > std::fabs(estimate / refined - 1.0))
            return refined;
        estimate = refined;
        points *= 2;
    }
    return refined;
}

} // namespace VL::Fn
