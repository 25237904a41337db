#pragma once
// The signal of one curve as the samplers use it, and its derivation from the curve's
// parameters. Pure functions.

namespace VL {

struct Lissajous1dParams;

/// The signal of one curve in degrees: x = sin(xS * s + xT * t + xPhase) and
/// y = sin(yS * s + yT * t + yPhase) over the grid parameters s, t in 0..1.
struct CurveSignal {
    float xS = 0.0f;
    float yS = 0.0f;
    float xT = 0.0f;
    float yT = 0.0f;
    float xPhase = 0.0f;
    float yPhase = 0.0f;
    bool enabled = false;
};

/// Spread frequency in cycles: 0 for spread 0, 0.5 for |spread| 0.7, 10 for |spread| 1
/// (a power curve on each side of 0.7). The spread is clamped to -1..1 first.
double spreadCurve(double spread);

/// The curve's coefficients in degrees (computed in double, stored as floats); the enabled
/// flag is false, the caller sets it.
CurveSignal curveSurfaceSignal(const Lissajous1dParams& params);

} // namespace VL
