/*
 * Converts a curve signal's degrees into the radian coefficients that `AxisVector` evaluates,
 * separately per image axis.
 */
#include "AxisJobs.h"

namespace VL {

namespace {
    float toRadians(float degrees)
    {
        // Computed in double, so rounding to float happens once.
        return static_cast<float>(double(degrees) * 3.14159265358979 / 180.0);
    }
}

AxisVector axisVectorX(const CurveSignal& signal)
{
    return AxisVector { toRadians(signal.xPhase), toRadians(signal.xS), toRadians(signal.xT) };
}

AxisVector axisVectorY(const CurveSignal& signal)
{
    return AxisVector { toRadians(signal.yPhase), toRadians(signal.yS), toRadians(signal.yT) };
}

} // namespace VL
