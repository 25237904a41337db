/*
 * Converts colours between unit RGB and the samples of grey, RGB, CMYK and Lab documents.
 * oxhostRgbToSamples and oxhostSamplesToRgb choose the path by mode and scale between unit values
 * and 0..fullScale; the functions above them do the arithmetic in doubles. Lab passes through
 * linear light and XYZ, and the steps there come in pairs of function and inverse, so a constant
 * changed in one direction must be changed in the other. Intermediate values are not clamped:
 * toSample and clampUnit bring them into range at the end.
 */
#include "OXHostColor.h"

#include <algorithm>
#include <cmath>

namespace {

// D50 white and the Bradford-adapted sRGB <-> XYZ (D50) matrices as published with the sRGB
// working-space tables.
constexpr double kWhite[3] = { 0.96422, 1.0, 0.82521 };
// The rows sum to kWhite, so RGB white divides out to 1, 1, 1 in oxhostRgbToLab and gives L = 100
// with a and b at 0.
constexpr double kRgbToXyz[3][3] = { { 0.4360747, 0.3850649, 0.1430804 },
    { 0.2225045, 0.7168786, 0.0606169 }, { 0.0139322, 0.0971045, 0.7141733 } };
constexpr double kXyzToRgb[3][3] = { { 3.1338561, -1.6168667, -0.4906146 },
    { -0.9787684, 1.9161415, 0.0334540 }, { 0.0719453, -0.2289914, 1.4052427 } };

double toLinear(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }

// Lab colours outside sRGB arrive here as negative values. The linear branch takes them, since pow
// of a negative base with this exponent would give NaN.
double fromLinear(double v)
{
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
}

// The two branches of labF meet at this threshold: kKappa * kEpsilon is 8, and (8 + 16) / 116
// equals the cube root, 6/29.
constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;

double labF(double t) { return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0; }

double labFInverse(double f)
{
    const double t = f * f * f;
    return t > kEpsilon ? t : (116.0 * f - 16.0) / kKappa;
}

double clampUnit(double v) { return std::clamp(v, 0.0, 1.0); }

// Clamps before the narrowing cast, so a negative value becomes 0 instead of wrapping. Halves
// round away from zero: 0.5 at full scale 255 is 127.5 and gives 128.
uint16_t toSample(double v, int fullScale)
{
    return uint16_t(std::clamp(std::lround(v), 0L, long(fullScale)));
}

// a* and b* to a sample and back: a + 128 at 8 bits, (a + 128) * 128 at 16 bits.
double abScale(int fullScale) { return fullScale == 255 ? 1.0 : fullScale / 256.0; }

} // namespace

int oxhostColorPlanes(OXHostMode mode)
{
    switch (mode) {
    case OXHostMode::Grey:
        return 1;
    case OXHostMode::Cmyk:
        return 4;
    case OXHostMode::Rgb:
    case OXHostMode::Lab:
        break;
    }
    return 3;
}

double oxhostRgbToGrey(double r, double g, double b) { return 0.299 * r + 0.587 * g + 0.114 * b; }

// For RGB 0.5, 0.25, 0 the result is k = 0.5 and c, m, y = 1, 0.5, 0. Black is handled apart
// because the division by k would fail.
void oxhostRgbToCmyk(double r, double g, double b, double& c, double& m, double& y, double& k)
{
    k = std::max({ r, g, b });
    if (k <= 0.0) {
        c = m = y = 1.0;
        k = 0.0;
        return;
    }
    c = r / k;
    m = g / k;
    y = b / k;
}

void oxhostCmykToRgb(double c, double m, double y, double k, double& r, double& g, double& b)
{
    r = c * k;
    g = m * k;
    b = y * k;
}

void oxhostRgbToLab(double r, double g, double b, double& l, double& a, double& bb)
{
    const double lin[3] = { toLinear(r), toLinear(g), toLinear(b) };
    double f[3];
    for (int i = 0; i < 3; ++i) {
        const double xyz
            = kRgbToXyz[i][0] * lin[0] + kRgbToXyz[i][1] * lin[1] + kRgbToXyz[i][2] * lin[2];
        f[i] = labF(xyz / kWhite[i]);
    }
    l = 116.0 * f[1] - 16.0;
    a = 500.0 * (f[0] - f[1]);
    bb = 200.0 * (f[1] - f[2]);
}

// Solves the Lab formulas for f, starting from fy because L depends on it alone. The result may
// leave 0..1.
void oxhostLabToRgb(double l, double a, double bb, double& r, double& g, double& b)
{
    const double fy = (l + 16.0) / 116.0;
    const double f[3] = { fy + a / 500.0, fy, fy - bb / 200.0 };
    double xyz[3];
    for (int i = 0; i < 3; ++i)
        xyz[i] = labFInverse(f[i]) * kWhite[i];
    double rgb[3];
    for (int i = 0; i < 3; ++i)
        rgb[i] = fromLinear(
            kXyzToRgb[i][0] * xyz[0] + kXyzToRgb[i][1] * xyz[1] + kXyzToRgb[i][2] * xyz[2]);
    r = rgb[0];
    g = rgb[1];
    b = rgb[2];
}

void oxhostRgbToSamples(
    OXHostMode mode, double r, double g, double b, int fullScale, uint16_t* samples)
{
    switch (mode) {
    case OXHostMode::Grey:
        samples[0] = toSample(oxhostRgbToGrey(r, g, b) * fullScale, fullScale);
        return;
    case OXHostMode::Rgb:
        samples[0] = toSample(r * fullScale, fullScale);
        samples[1] = toSample(g * fullScale, fullScale);
        samples[2] = toSample(b * fullScale, fullScale);
        return;
    case OXHostMode::Cmyk: {
        double c, m, y, k;
        oxhostRgbToCmyk(r, g, b, c, m, y, k);
        samples[0] = toSample(c * fullScale, fullScale);
        samples[1] = toSample(m * fullScale, fullScale);
        samples[2] = toSample(y * fullScale, fullScale);
        samples[3] = toSample(k * fullScale, fullScale);
        return;
    }
    case OXHostMode::Lab: {
        double l, a, bb;
        oxhostRgbToLab(r, g, b, l, a, bb);
        samples[0] = toSample(l / 100.0 * fullScale, fullScale);
        // A neutral a of 0 gives 128 at full scale 255 and 128 * 128 = 16384 at 32768.
        samples[1] = toSample((a + 128.0) * abScale(fullScale), fullScale);
        samples[2] = toSample((bb + 128.0) * abScale(fullScale), fullScale);
        return;
    }
    }
}

void oxhostSamplesToRgb(
    OXHostMode mode, const uint16_t* samples, int fullScale, double& r, double& g, double& b)
{
    const double fs = fullScale;
    switch (mode) {
    case OXHostMode::Grey:
        r = g = b = samples[0] / fs;
        return;
    case OXHostMode::Rgb:
        r = samples[0] / fs;
        g = samples[1] / fs;
        b = samples[2] / fs;
        return;
    case OXHostMode::Cmyk:
        oxhostCmykToRgb(
            samples[0] / fs, samples[1] / fs, samples[2] / fs, samples[3] / fs, r, g, b);
        return;
    case OXHostMode::Lab:
        oxhostLabToRgb(samples[0] / fs * 100.0, samples[1] / abScale(fullScale) - 128.0,
            samples[2] / abScale(fullScale) - 128.0, r, g, b);
        // Only Lab needs this: the other modes stay within 0..1 as long as the samples do not
        // exceed fullScale.
        r = clampUnit(r);
        g = clampUnit(g);
        b = clampUnit(b);
        return;
    }
}
