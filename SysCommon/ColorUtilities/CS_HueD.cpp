/*
 * Splits a colour into grey, hue and spread, and rebuilds it. Hue and spread are measured on
 * channels converted to L* / 100, whereas the lightness stays an sRGB-encoded grey. The way back
 * makes a pure hexcone colour, lets VL_FitLightness match its luminance, then re-encodes each
 * channel.
 */
#include "CS_HueD.h"

#include "CS_Grey.h"
#include "CS_HSV.h"
#include "CS_Lab.h"

#include <algorithm>
#include <cmath>

namespace VL {

namespace {

    // L* / 100 of the D50 luminance of three components given in L* / 100 units.
    double lightnessOf(double p, double q, double u)
    {
        return VL_LabLightness(VL_LinearLuminance(
            VL_LightnessToLuminance(p), VL_LightnessToLuminance(q), VL_LightnessToLuminance(u)));
    }

    double channelLightness(double c) { return VL_LabLightness(VL_SrgbToLinear(c)); }

    double channelFromLightness(double c) { return VL_LinearToSrgb(VL_LightnessToLuminance(c)); }

} // namespace

void VL_RgbToHd(double r, double g, double b, double& lightness, double& hue, double& d)
{
    lightness = VL_SrgbToGrey(r, g, b);
    const double rl = channelLightness(r), gl = channelLightness(g), bl = channelLightness(b);
    const double max = std::max({ rl, gl, bl });
    d = max - std::min({ rl, gl, bl });
    hue = d < 1e-6 ? 0.0 : VL_HexconeHue(rl, gl, bl, max, d);
}

void VL_HdToRgb(double lightness, double hue, double d, double& r, double& g, double& b)
{
    // Without a spread there is no hue to restore, and lightness is already an sRGB-encoded grey.
    if (d < 1e-6) {
        r = g = b = lightness;
        return;
    }
    double p, q, u;
    VL_HexconeColor(hue, d, p, q, u);
    VL_FitLightness(channelLightness(lightness), p, q, u);
    r = channelFromLightness(p);
    g = channelFromLightness(q);
    b = channelFromLightness(u);
}

void VL_FitLightness(double target, double& p, double& q, double& u)
{
    // Adding one amount to all three leaves their differences, and so hue and spread, unchanged.
    const double shift = 0.5 - lightnessOf(p, q, u);
    p += shift;
    q += shift;
    u += shift;
    const double min = std::min({ p, q, u }), max = std::max({ p, q, u });
    // One correction suffices for a spread up to 1: raising min to 0 then puts max at the spread
    // itself.
    const double inside = min < 0.0 ? -min : (max > 1.0 ? 1.0 - max : 0.0);
    const double base[3] = { p + inside, q + inside, u + inside };

    double w = lightnessOf(base[0], base[1], base[2]);
    double lo = 0.0, hi = 1.0, wlo = 0.0, whi = 1.0;
    double blend[3] = { base[0], base[1], base[2] };
    for (int i = 0; i < 20; ++i) {
        // The bracket starts at black (gain 0) and white (gain 1); later steps interpolate between
        // the lightnesses found at its ends.
        const double t = i == 0 ? w : (target - wlo) / (whi - wlo);
        const double gain = lo + (hi - lo) * t;
        for (int c = 0; c < 3; ++c) {
            // Gain 0.5 yields base from both formulas. Either side scales all differences equally,
            // so the hue survives while the spread shrinks: base 0.4 becomes 0.2 at gain 0.25 and
            // 0.7 at 0.75.
            blend[c] = gain <= 0.5 ? 2.0 * gain * base[c]
                                   : (1.0 - base[c]) * (2.0 * gain - 1.0) + base[c];
        }
        w = lightnessOf(blend[0], blend[1], blend[2]);
        if (std::fabs(target - w) < 1e-6)
            break;
        if (target < w) {
            hi = gain;
            whi = w;
        } else {
            lo = gain;
            wlo = w;
        }
    }
    p = blend[0];
    q = blend[1];
    u = blend[2];
}

} // namespace VL
