/*
 * Checks how curve parameters become the linear sine arguments that the surface sampler evaluates
 * over s and t. The tests build parameters through one helper, pass them to `curveSurfaceSignal`
 * and compare the resulting coefficients and phases, which are in degrees. The spread curve is
 * tested on its own, and the last test takes a hand-filled signal through the conversion to
 * radians.
 */
#include "CurveSignal.h"

#include "AxisJobs.h"
#include "MasterParams.h"

#include <gtest/gtest.h>

#include <cmath>

namespace curve_signal_test {

using VL::CurveSignal;
using VL::Lissajous1dParams;

// Phases are passed in radians, while the signal made from them holds degrees: pi / 2 comes out as
// a 90 degree share. Fields not set here keep their defaults.
Lissajous1dParams curve(double fx, double fy, double px, double py, double spread, double skew)
{
    Lissajous1dParams c;
    c.signal.frequencyX = fx;
    c.signal.frequencyY = fy;
    c.signal.phaseX = px;
    c.signal.phaseY = py;
    c.spread = spread;
    c.skew = skew;
    return c;
}

TEST(CurveSignalTest, SpreadCurvePassesThroughItsPoints)
{
    struct Case {
        double spread;
        double cycles;
    };
    // (0, 0), (0.5, 0.3), (0.7, 0.5) below the knee; (0.8, 1), (1, 10) above it; the sign
    // does not matter and the spread is clamped to -1..1.
    constexpr Case cases[] = { { 0, 0 }, { 0.5, 0.3 }, { 0.7, 0.5 }, { -0.7, 0.5 }, { 0.8, 1.0 },
        { 1, 10 }, { -1, 10 }, { 3, 10 }, { -2, 10 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spread);
        EXPECT_NEAR(VL::spreadCurve(c.spread), c.cycles, 1e-12);
    }
    // The knee must give exactly half a cycle, so this comparison has no tolerance, unlike the
    // table above.
    EXPECT_EQ(VL::spreadCurve(0.7), 0.5);
    // Monotone on both branches.
    double last = -1;
    // Steps of 0.01 cross the knee at i = 70, so a drop between the branches would show. Equal
    // neighbours pass.
    for (int i = 0; i <= 100; ++i) {
        const double v = VL::spreadCurve(i / 100.0);
        EXPECT_GE(v, last) << i;
        last = v;
    }
}

TEST(CurveSignalTest, WithoutSkewAndSpreadTheSurfaceIsOneCurve)
{
    const CurveSignal s = VL::curveSurfaceSignal(curve(2.2, 1.2, 0, 0, 0, 0));
    EXPECT_FLOAT_EQ(s.xS, 360.0f * 2.2f);
    EXPECT_EQ(s.xT, 0.0f);
    EXPECT_FLOAT_EQ(s.yS, -360.0f * 1.2f);
    EXPECT_EQ(s.yT, 0.0f);
    EXPECT_FALSE(s.enabled);
}

TEST(CurveSignalTest, SpreadWidensOneAxisByItsFrequency)
{
    // Spread 0.7 is half a cycle: 180 degrees across the curve, on x for a positive spread
    // and on y otherwise.
    const CurveSignal pos = VL::curveSurfaceSignal(curve(1, 1, 0, 0, 0.7, 0));
    EXPECT_FLOAT_EQ(pos.xS, 360.0f);
    EXPECT_FLOAT_EQ(pos.xT, 180.0f);
    EXPECT_FLOAT_EQ(pos.yS, -360.0f);
    EXPECT_EQ(pos.yT, 0.0f);

    // The sign only picks the axis. The width is still half a cycle, but y runs with opposite
    // sign, so its t coefficient is -180.
    const CurveSignal neg = VL::curveSurfaceSignal(curve(1, 1, 0, 0, -0.7, 0));
    EXPECT_FLOAT_EQ(neg.xS, 360.0f);
    EXPECT_EQ(neg.xT, 0.0f);
    EXPECT_FLOAT_EQ(neg.yS, -360.0f);
    EXPECT_FLOAT_EQ(neg.yT, -180.0f);
}

TEST(CurveSignalTest, SkewTurnsTheCurveIntoTheOtherParameter)
{
    // Skew 1 is a quarter turn: the sines advance along t instead of s.
    const CurveSignal s = VL::curveSurfaceSignal(curve(1, 0.5, 0, 0, 0, 1));
    // These compare with an absolute tolerance because a quarter turn in floating point may leave
    // a tiny remainder instead of 0, which a relative comparison would reject.
    EXPECT_NEAR(s.xS, 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(s.xT, 360.0f);
    EXPECT_NEAR(s.yS, 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(s.yT, -180.0f);
}

TEST(CurveSignalTest, PhasesAreTakenAtTheCentreAndWrapped)
{
    struct Case {
        const char* name;
        Lissajous1dParams params;
        float xPhase;
        float yPhase;
    };
    const double pi = 3.14159265358979;
    const Case cases[] = {
        // x: wrap(0 - 360 / 2) = wrap(-180) = 180; y: wrap(0 + 360 / 2) = 180.
        { "zero phase, one cycle", curve(1, 1, 0, 0, 0, 0), 180.0f, 180.0f },
        // x: wrap(-720 / 2) = wrap(-360) = 360, not 0.
        { "negative multiple of 360", curve(2, 0.5, 0, 0, 0, 0), 360.0f, 90.0f },
        // x: wrap(90 - 180) = 270; y runs with opposite sign: wrap(-90 + 180) = 90.
        { "quarter-turn phases", curve(1, 1, pi / 2, pi / 2, 0, 0), 270.0f, 90.0f },
        // x: wrap(0 - 1.25 * 360 / 2) = wrap(-225) = 135.
        { "fractional frequency", curve(1.25, 1, 0, 0, 0, 0), 135.0f, 180.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CurveSignal s = VL::curveSurfaceSignal(c.params);
        // The absolute tolerance in degrees absorbs float rounding and the shortened pi. It is far
        // too small to confuse 360 with 0.
        EXPECT_NEAR(s.xPhase, c.xPhase, 1e-3f);
        EXPECT_NEAR(s.yPhase, c.yPhase, 1e-3f);
    }
}

TEST(CurveSignalTest, AxisVectorsAreInRadians)
{
    CurveSignal s;
    s.xS = 180.0f;
    s.xT = -90.0f;
    // A full turn must stay 2 * pi here: the conversion scales the phase without wrapping it to 0.
    s.xPhase = 360.0f;
    s.yS = 45.0f;
    s.yT = 0.0f;
    s.yPhase = 90.0f;
    const VL::AxisVector x = VL::axisVectorX(s);
    const VL::AxisVector y = VL::axisVectorY(s);
    EXPECT_FLOAT_EQ(x.s, 3.14159265f);
    EXPECT_FLOAT_EQ(x.t, -3.14159265f / 2);
    EXPECT_FLOAT_EQ(x.phase, 2 * 3.14159265f);
    EXPECT_FLOAT_EQ(y.s, 3.14159265f / 4);
    EXPECT_EQ(y.t, 0.0f);
    EXPECT_FLOAT_EQ(y.phase, 3.14159265f / 2);
}

} // namespace
