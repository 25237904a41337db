#include "MasterParams.h"

#include "ParamLimits_p.h"

#include <initializer_list>

namespace VL {

using ParamLimits::clampInt;
using ParamLimits::clampReal;
using ParamLimits::within;

namespace {
    constexpr double kEps = 1e-6;
    constexpr double kPhaseEps = 1e-4;

    bool sameColor(const TRgba<unsigned int>& a, const TRgba<unsigned int>& b) { return a == b; }

    void clampColor(TRgba<unsigned int>& c)
    {
        for (unsigned int* v : { &c.r, &c.g, &c.b, &c.a })
            if (*v > 255u)
                *v = 255u;
    }
}

// ---- Lissajous1dParams ------------------------------------------------------------------

bool Lissajous1dParams::Signal::operator==(const Signal& o) const
{
    return within(frequencyX, o.frequencyX, kEps) && within(frequencyY, o.frequencyY, kEps)
        && within(phaseX, o.phaseX, kPhaseEps) && within(phaseY, o.phaseY, kPhaseEps);
}

void Lissajous1dParams::Signal::normalize()
{
    const Signal d;
    frequencyX = clampReal(frequencyX, 0.01, 10.0, d.frequencyX);
    frequencyY = clampReal(frequencyY, 0.01, 10.0, d.frequencyY);
    phaseX = clampReal(phaseX, -360.0, 360.0, d.phaseX);
    phaseY = clampReal(phaseY, -360.0, 360.0, d.phaseY);
}

bool Lissajous1dParams::operator==(const Lissajous1dParams& o) const
{
    return signal == o.signal && within(skew, o.skew, kEps) && within(spread, o.spread, kEps)
        && enabled == o.enabled;
}

void Lissajous1dParams::normalize()
{
    signal.normalize();
    spread = clampReal(spread, -1.0, 1.0, 0.0);
    skew = clampReal(skew, -1.0, 1.0, 0.0);
}

void Lissajous1dParams::setSignal(
    double frequencyX, double frequencyY, double phaseX, double phaseY, bool inRadians)
{
    // The pi of every degree conversion of the product, so that a value the panels convert
    // and one the generator converts agree.
    const double toRadians = inRadians ? 1.0 : 3.14159265358979 / 180.0;
    signal.frequencyX = frequencyX;
    signal.frequencyY = frequencyY;
    signal.phaseX = phaseX * toRadians;
    signal.phaseY = phaseY * toRadians;
    signal.normalize();
}

void Lissajous1dParams::set(const Signal& newSignal, double newSpread, double newSkew, bool on)
{
    signal = newSignal;
    spread = newSpread;
    skew = newSkew;
    enabled = on;
    normalize();
}

// ---- GeneratorParams --------------------------------------------------------------------

bool GeneratorParams::operator==(const GeneratorParams& o) const
{
    return curve1 == o.curve1 && curve2 == o.curve2 && within(balanceX, o.balanceX, kEps)
        && within(balanceY, o.balanceY, kEps) && within(bending, o.bending, kEps);
}

void GeneratorParams::normalize()
{
    curve1.normalize();
    curve2.normalize();
    balanceX = clampReal(balanceX, 0.0, 1.0, 0.0);
    balanceY = clampReal(balanceY, 0.0, 1.0, 0.0);
    bending = clampReal(bending, 0.0, 1.0, 1.0);
}

// ---- RenderingParams --------------------------------------------------------------------

bool RenderingParams::operator==(const RenderingParams& o) const
{
    return sameColor(curveColor, o.curveColor) && sameColor(backgroundColor, o.backgroundColor)
        && colorizeBackground == o.colorizeBackground
        && transparentBackground == o.transparentBackground && within(intensity, o.intensity, kEps)
        && within(scale, o.scale, kEps) && within(colorBoost, o.colorBoost, kEps)
        && proportions == o.proportions && quality == o.quality;
}

void RenderingParams::normalize()
{
    const RenderingParams d;
    intensity = clampReal(intensity, 0.0, 150.0, d.intensity);
    scale = clampReal(scale, 0.01, 3.0, d.scale);
    quality = clampInt(quality, 0, 4);
    proportions = clampInt(proportions, 0, 6);
    colorBoost = clampReal(colorBoost, -1.0, 1.0, d.colorBoost);
    clampColor(curveColor);
    clampColor(backgroundColor);
}

// ---- WorkingAreaParams ------------------------------------------------------------------

bool WorkingAreaParams::operator==(const WorkingAreaParams& o) const
{
    return areaShape == o.areaShape && within(edgeFuzziness, o.edgeFuzziness, kEps);
}

void WorkingAreaParams::normalize()
{
    if (areaShape != 0 && areaShape != 1)
        areaShape = 0;
    edgeFuzziness = clampReal(edgeFuzziness, 0.0, 1.0, 0.0);
}

// ---- MasterParams -----------------------------------------------------------------------

bool MasterParams::operator==(const MasterParams& o) const
{
    return workingArea == o.workingArea && generator == o.generator && rendering == o.rendering;
}

void MasterParams::normalize()
{
    generator.normalize();
    rendering.normalize();
    workingArea.normalize();
}

} // namespace VL
