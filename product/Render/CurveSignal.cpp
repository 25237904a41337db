#include "CurveSignal.h"

#include "MasterParams.h"
#include "VLNumeric.h"

#include <cmath>

namespace VL {

namespace {
    // The constants the stored presets were made with; keep them, not a more precise pi.
    constexpr double kPi = 3.14159265358979;
    constexpr double kTwoPi = 6.28318530717958;

    double toDegrees(double radians) { return radians / kPi * 180.0; }

    /// w modulo 360 in (0, 360] for negative w and [0, 360) otherwise: -360 gives 360.
    double wrapDegrees(double w)
    {
        return w >= 0.0 ? std::fmod(w, 360.0) : 360.0 - std::fmod(-w, 360.0);
    }
}

double spreadCurve(double spread)
{
    const double x = std::fabs(spread < -1.0 ? -1.0 : (spread > 1.0 ? 1.0 : spread));
    if (x <= 0.7)
        return VL_PowerCurve3(
            TPoint2D<double>(0.0, 0.0), TPoint2D<double>(0.7, 0.5), TPoint2D<double>(0.5, 0.3), x);
    return VL_PowerCurve3(
        TPoint2D<double>(0.7, 0.5), TPoint2D<double>(1.0, 10.0), TPoint2D<double>(0.8, 1.0), x);
}

CurveSignal curveSurfaceSignal(const Lissajous1dParams& params)
{
    const double e = params.skew * kPi * 0.5;
    const double wx = params.signal.frequencyX * kTwoPi;
    const double wy = params.signal.frequencyY * kTwoPi;
    const double f = spreadCurve(params.spread) * kTwoPi;

    const double c = std::cos(e);
    const double n = std::sin(e);
    double xs = toDegrees(c * wx);
    double xt = toDegrees(n * wx);
    double yt = toDegrees(-(n * wy));
    double ys = toDegrees(-(c * wy));
    const double u = toDegrees(n * f);
    const double v = toDegrees(c * f);

    // The spread widens only one axis: x for a positive spread, y otherwise.
    if (params.spread > 0.0) {
        xs = xs - u;
        xt = xt + v;
    } else {
        ys = ys + u;
        yt = yt - v;
    }

    // Phase x is the phase at the centre s = t = 0.5; the y phase runs with opposite sign.
    const double xPhase = wrapDegrees(params.signal.phaseX / kPi * 180.0 - (xt + xs) * 0.5);
    const double yPhase = wrapDegrees(params.signal.phaseY / -kPi * 180.0 - (yt + ys) * 0.5);

    CurveSignal s;
    s.xS = static_cast<float>(xs);
    s.yS = static_cast<float>(ys);
    s.xT = static_cast<float>(xt);
    s.yT = static_cast<float>(yt);
    s.xPhase = static_cast<float>(xPhase);
    s.yPhase = static_cast<float>(yPhase);
    s.enabled = false;
    return s;
}

} // namespace VL
