/*
 * Compares the nested parameter records and forces their fields into the limits of the parameter
 * table. Both operations run from the outside in: the master record hands the work to its three
 * parts, the generator part to its two curves, and each curve to its signal. The setters store raw
 * values first and normalise afterwards, whereas comparison takes the fields as they stand and
 * changes nothing.
 */
#include "MasterParams.h"

#include "ParamLimits_p.h"

#include <initializer_list>

namespace VL {

using ParamLimits::within;

namespace {
    using P = OXParam;

    /// `a` and `b` within the parameter's tolerance.
    bool same(P param, double a, double b) { return within(a, b, oxParam(param).tolerance); }

    // Channels are integers, so colours must match exactly; no tolerance applies.
    bool sameColor(const TRgba<unsigned int>& a, const TRgba<unsigned int>& b) { return a == b; }

    void clampColor(P param, TRgba<unsigned int>& c)
    {
        // Pointers to the channels let the loop write each clamped value back into the colour;
        // with limits of 0 to 255, a channel of 300 becomes 255.
        for (unsigned int* v : { &c.r, &c.g, &c.b, &c.a })
            *v = oxClamp(param, *v);
    }
}

// ---- Lissajous1dParams ------------------------------------------------------------------

bool Lissajous1dParams::Signal::operator==(const Signal& o) const
{
    // Phases have the wider tolerance of 1e-4, the frequencies 1e-6: a difference of 0.00005
    // leaves two phases equal but makes two frequencies differ.
    return same(P::FrequencyX, frequencyX, o.frequencyX)
        && same(P::FrequencyY, frequencyY, o.frequencyY) && same(P::PhaseX, phaseX, o.phaseX)
        && same(P::PhaseY, phaseY, o.phaseY);
}

void Lissajous1dParams::Signal::normalize()
{
    // A frequency of 0 rises to the minimum of 0.01, while NaN becomes the default, 2.2 for x.
    frequencyX = oxClamp(P::FrequencyX, frequencyX);
    frequencyY = oxClamp(P::FrequencyY, frequencyY);
    phaseX = oxClamp(P::PhaseX, phaseX);
    phaseY = oxClamp(P::PhaseY, phaseY);
}

bool Lissajous1dParams::operator==(const Lissajous1dParams& o) const
{
    // A disabled curve is still compared in full, so two disabled curves with different signals
    // are unequal.
    return signal == o.signal && same(P::Skew, skew, o.skew) && same(P::Spread, spread, o.spread)
        && enabled == o.enabled;
}

void Lissajous1dParams::normalize()
{
    signal.normalize();
    spread = oxClamp(P::Spread, spread);
    skew = oxClamp(P::Skew, skew);
}

void Lissajous1dParams::setSignal(
    double frequencyX, double frequencyY, double phaseX, double phaseY, bool inRadians)
{
    // The pi of every degree conversion of the product, so that a value the panels convert
    // and one the generator converts agree.
    const double toRadians = inRadians ? 1.0 : 3.14159265358979 / 180.0;
    signal.frequencyX = frequencyX;
    signal.frequencyY = frequencyY;
    // Conversion must precede the clamp, because the limits of +-360 are in radians: 720 degrees
    // becomes about 12.57 and is kept.
    signal.phaseX = phaseX * toRadians;
    signal.phaseY = phaseY * toRadians;
    // Spread, skew and the enabled flag are left untouched here.
    signal.normalize();
}

void Lissajous1dParams::set(const Signal& newSignal, double newSpread, double newSkew, bool on)
{
    // The signal's phases must already be in radians, as nothing converts them here.
    signal = newSignal;
    spread = newSpread;
    skew = newSkew;
    enabled = on;
    normalize();
}

// ---- GeneratorParams --------------------------------------------------------------------

bool GeneratorParams::operator==(const GeneratorParams& o) const
{
    return curve1 == o.curve1 && curve2 == o.curve2 && same(P::BalanceX, balanceX, o.balanceX)
        && same(P::BalanceY, balanceY, o.balanceY) && same(P::Bending, bending, o.bending);
}

void GeneratorParams::normalize()
{
    curve1.normalize();
    curve2.normalize();
    balanceX = oxClamp(P::BalanceX, balanceX);
    balanceY = oxClamp(P::BalanceY, balanceY);
    bending = oxClamp(P::Bending, bending);
}

// ---- RenderingParams --------------------------------------------------------------------

bool RenderingParams::operator==(const RenderingParams& o) const
{
    return sameColor(curveColor, o.curveColor) && sameColor(backgroundColor, o.backgroundColor)
        && colorizeBackground == o.colorizeBackground
        && transparentBackground == o.transparentBackground
        && same(P::Intensity, intensity, o.intensity) && same(P::Scale, scale, o.scale)
        && same(P::ColorBoost, colorBoost, o.colorBoost) && proportions == o.proportions
        && quality == o.quality;
}

void RenderingParams::normalize()
{
    // The field is a double although its table row is an integer type, so the real overload runs
    // and a fraction such as 7.5 survives.
    intensity = oxClamp(P::Intensity, intensity);
    scale = oxClamp(P::Scale, scale);
    // Quality and proportions take the integer overload, so a quality of 9 becomes 4.
    quality = oxClamp(P::Quality, quality);
    proportions = oxClamp(P::Proportions, proportions);
    colorBoost = oxClamp(P::ColorBoost, colorBoost);
    clampColor(P::CurveColor, curveColor);
    clampColor(P::BackgroundColor, backgroundColor);
}

// ---- WorkingAreaParams ------------------------------------------------------------------

bool WorkingAreaParams::operator==(const WorkingAreaParams& o) const
{
    return areaShape == o.areaShape && same(P::EdgeFuzziness, edgeFuzziness, o.edgeFuzziness);
}

// A shape of 5 clamps to 1, which differs from 5, so the default 0 is stored instead of the nearer
// limit.
void WorkingAreaParams::normalize()
{
    // Shapes are choices, not a scale: one outside the limits is no nearer to either end.
    if (oxClamp(P::AreaShape, areaShape) != areaShape)
        areaShape = oxDefault<int32_t>(P::AreaShape);
    edgeFuzziness = oxClamp(P::EdgeFuzziness, edgeFuzziness);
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
