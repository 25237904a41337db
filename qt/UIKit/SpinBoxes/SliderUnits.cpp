#include "SliderUnits.h"

#include <cmath>

namespace VL {

namespace {

    constexpr double kWholeTolerance = 1e-9;

} // namespace

int VL_TruncQuotient(double q)
{
    const double nearest = std::round(q);
    if (std::abs(q - nearest) <= kWholeTolerance)
        return static_cast<int>(nearest);
    return static_cast<int>(std::trunc(q));
}

int VL_RoundHalfAway(double x)
{
    return static_cast<int>(x < 0 ? x - 0.5 : x + 0.5);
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
    const long long span = static_cast<long long>(value - minimum) * (width - 2 * margin);
    return margin + static_cast<int>(span / (maximum - minimum));
}

} // namespace VL
