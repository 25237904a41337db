#pragma once
// The lightness-hue-D model of the colourise tools, on reals. Lightness is the grey of the
// colour (CS_Grey.h); hue and D are the hexcone hue and the spread of the channels after each is
// taken to its own L* / 100. Converting back keeps the lightness and the hue and fits the spread
// into 0..1. All functions are pure and may run on any thread.

namespace VL {

void VL_RgbToHd(double r, double g, double b, double& lightness, double& hue, double& d);
/// Up to 20 evaluations of three cube-law curves; meant to be sampled into tables, not run per
/// pixel.
void VL_HdToRgb(double lightness, double hue, double d, double& r, double& g, double& b);

/// Moves the components (in L* / 100 units, changed in place) so that the L* / 100 of their
/// D50 luminance approaches target (to within 1e-6 where 20 steps of false position reach
/// it): shifts them to lightness 0.5 inside 0..1, then blends them towards black or white.
void VL_FitLightness(double target, double& p, double& q, double& u);

} // namespace VL
