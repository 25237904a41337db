#include "SliderUnits.h"

#include <cmath>
#include <limits>

namespace VL {

namespace {

    constexpr double kWholeTolerance = 1e-9;

    /// A whole double as an int, clamped to the int's range; 0 for NaN. A double outside the
    /// range has no int, and converting it is undefined.
    int clampedInt(double whole)
    {
        if (std::isnan(whole))
            return 0;
        if (whole <= double(std::numeric_limits<int>::min()))
            return std::numeric_limits<int>::min();
        if (whole >= double(std::numeric_limits<int>::max()))
            return std::numeric_limits<int>::max();
        return static_cast<int>(whole);
    }

} // namespace

int VL_TruncQuotient(double q)
{
    const double nearest = std::round(q);
    if (std::abs(q - nearest) <= kWholeTolerance)
        return clampedInt(nearest);
    return clampedInt(std::trunc(q));
}

int VL_RoundHalfAway(double x)
{
    return clampedInt(std::trunc(x < 0 ? x - 0.5 : x + 0.5));
}

double VL_FineBasePosition(
    double v, double minimum, double maximum, int sliderMaximum, double fineStep)
{
    const int half = sliderMaximum / 2;
    if (minimum > v - half * fineStep)
        return VL_RoundHalfAway((v - minimum) / fineStep);
    if (v + (sliderMaximum - half) * fineStep > maximum)
        return sliderMaximum - (maximum - v) / fineStep;
    return half;
}

int VL_SliderHandleX(int value, int minimum, int maximum, int width, int margin)
{
    if (maximum == minimum)
        return margin;
    // In 64 bits: the ends of a range of ints may lie further apart than an int reaches.
    const long long span = (static_cast<long long>(value) - minimum) * (width - 2 * margin);
    return margin + static_cast<int>(span / (static_cast<long long>(maximum) - minimum));
}

} // namespace VL
