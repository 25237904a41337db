/*
 * Carries colours between sRGB, XYZ, L*a*b* and the unit-range Lab encoding. Encoding decodes sRGB
 * to linear light, applies the matrix, divides by the D50 white and takes the Lab curve; decoding
 * runs the same steps backwards. The work is done in doubles, and the integer templates cast only
 * at their two ends. The lightness pair works on luminance alone.
 */
#include "CS_Lab.h"

#include "CS_D50.h"
#include "CS_Depth_p.h"
#include "CS_Grey.h"

#include <cmath>
#include <type_traits>

namespace VL {

namespace {

    // Used by both the real encoder and decoder, which must agree. With it a = 0 encodes to about
    // 0.5000076, and 1.0 decodes to about 127.996.
    constexpr double kUnitAbScale = 255.9960937;

    // The vector arrives by value, so the outputs may be the same variables as the inputs.
    void multiply(
        const double (&m)[3][3], double x, double y, double z, double& o0, double& o1, double& o2)
    {
        o0 = m[0][0] * x + m[0][1] * y + m[0][2] * z;
        o1 = m[1][0] * x + m[1][1] * y + m[1][2] * z;
        o2 = m[2][0] * x + m[2][1] * y + m[2][2] * z;
    }

    double labF(double t)
    {
        // The two pieces meet at epsilon, where kappa * t is 8 and both give 24 / 116. The
        // straight piece also takes zero and negative ratios.
        return t > VL_LabEpsilon ? std::cbrt(t) : (VL_LabKappa * t + 16.0) / 116.0;
    }

    double cube(double x) { return x * x * x; }

    double labFInverse(double f)
    {
        const double f3 = cube(f);
        // Tests the cube because the threshold is stated for t, not f; a negative f has a negative
        // cube and takes the straight piece.
        return f3 >= VL_LabEpsilon ? f3 : (116.0 * f - 16.0) / VL_LabKappa;
    }

    template <typename T> void labToUnit(double l, double a, double b, T& lu, T& au, T& bu)
    {
        using D = cs::TChannelDepth<T>;
        double rl, ra, rb;
        VL_LabToUnit(l, a, b, rl, ra, rb);
        lu = D::fromReal(rl);
        au = D::fromReal(ra);
        bu = D::fromReal(rb);
    }

    template <typename T> void srgbToUnitLab(T r, T g, T b, T& lu, T& au, T& bu)
    {
        using D = cs::TChannelDepth<T>;
        double x, y, z, l, a, bb;
        VL_SrgbToXyz(D::toReal(r), D::toReal(g), D::toReal(b), x, y, z);
        // The white must be the one the matrix rows sum to; then equal r, g, b give equal ratios,
        // and a and b vanish up to rounding.
        VL_XyzToLab(x, y, z, VL_D50White.X, VL_D50White.Y, VL_D50White.Z, l, a, bb);
        labToUnit(l, a, bb, lu, au, bu);
    }

    // The 8-bit branch keeps neutrals neutral: a stored 128 reads back as a = 0, whereas
    // kUnitAbScale would make it 128 / 255 * 255.9960937 - 128, about 0.5.
    template <typename T> void unitLabToRgb(T lu, T au, T bu, T& r, T& g, T& b)
    {
        using D = cs::TChannelDepth<T>;
        double rr, gr, br;
        if constexpr (std::is_same_v<T, uint8_t>) {
            // The 8-bit encoding stores a + 128 to within its truncation: read it back on the
            // scale 255.
            VL_LabToSrgb(100.0 * lu / 255.0, 255.0 * D::toReal(au) - 128.0,
                255.0 * D::toReal(bu) - 128.0, rr, gr, br);
        } else {
            VL_UnitLabToRgb(D::toReal(lu), D::toReal(au), D::toReal(bu), rr, gr, br);
        }
        r = D::fromReal(rr);
        g = D::fromReal(gr);
        b = D::fromReal(br);
    }

} // namespace

void VL_SrgbToXyz(double r, double g, double b, double& x, double& y, double& z)
{
    multiply(VL_SrgbToXyzD50, VL_SrgbToLinear(r), VL_SrgbToLinear(g), VL_SrgbToLinear(b), x, y, z);
}

void VL_XyzToSrgb(double x, double y, double z, double& r, double& g, double& b)
{
    multiply(VL_XyzD50ToSrgb, x, y, z, r, g, b);
    // The matrix yields linear light, so the transfer curve has to come last.
    r = VL_LinearToSrgb(r);
    g = VL_LinearToSrgb(g);
    b = VL_LinearToSrgb(b);
}

double VL_LabLightness(double y)
{
    // Works on the magnitude and restores the sign, which keeps negative luminances away from pow.
    // For y = 0.18 the result is about 0.495.
    const double s = y < 0.0 ? -1.0 : 1.0;
    const double t = s * y;
    const double u
        = t <= VL_LabEpsilon ? t * VL_LabKappa : 116.0 * std::pow(t, 0.3333333333333333) - 16.0;
    return s * 0.01 * u;
}

double VL_LightnessToLuminance(double l)
{
    const double s = l < 0.0 ? -1.0 : 1.0;
    const double t = 100.0 * s * l;
    if (t <= 8.0)
        return s * (t * 27.0 / 24389.0);
    // This is ((t + 16) / 116)^3 multiplied out, with 116^3 = 1560896. At t = 8 it meets the
    // straight piece at about 0.00886.
    return s * ((((t + 48.0) * t + 768.0) * t + 4096.0) / 1560896.0);
}

void VL_XyzToLab(
    double x, double y, double z, double xn, double yn, double zn, double& l, double& a, double& b)
{
    // The white's components are divisors and must not be zero.
    const double fx = labF(x / xn), fy = labF(y / yn), fz = labF(z / zn);
    l = 116.0 * fy - 16.0;
    a = 500.0 * (fx - fy);
    b = 200.0 * (fy - fz);
}

void VL_LabToSrgb(double l, double a, double b, double& r, double& g, double& bl)
{
    // L = 8 is the junction of the curve. Y is found first because fy, the base for both other
    // axes, is derived from it.
    const double y = l <= 8.0 ? l / VL_LabKappa : cube((l + 16.0) / 116.0);
    const double fy = y > VL_LabEpsilon ? (l + 16.0) / 116.0 : (VL_LabKappa * y + 16.0) / 116.0;
    // 0.002 and 0.005 are 1 / 500 and 1 / 200, undoing the factors of a and b in VL_XyzToLab.
    const double xr = labFInverse(fy + 0.002 * a);
    const double zr = labFInverse(fy - 0.005 * b);
    VL_XyzToSrgb(VL_D50White.X * xr, VL_D50White.Y * y, VL_D50White.Z * zr, r, g, bl);
}

void VL_LabToUnit(double l, double a, double b, double& lu, double& au, double& bu)
{
    // Nothing is limited here: a below -128 gives a negative au.
    lu = l / 100.0;
    au = (a + 128.0) / kUnitAbScale;
    bu = (b + 128.0) / kUnitAbScale;
}

void VL_LabToUnit_08(double l, double a, double b, uint8_t& lu, uint8_t& au, uint8_t& bu)
{
    labToUnit(l, a, b, lu, au, bu);
}
void VL_LabToUnit_16(double l, double a, double b, uint16_t& lu, uint16_t& au, uint16_t& bu)
{
    labToUnit(l, a, b, lu, au, bu);
}
void VL_LabToUnit_32(double l, double a, double b, uint32_t& lu, uint32_t& au, uint32_t& bu)
{
    labToUnit(l, a, b, lu, au, bu);
}

void VL_SrgbToUnitLab(double r, double g, double b, double& lu, double& au, double& bu)
{
    srgbToUnitLab(r, g, b, lu, au, bu);
}
void VL_SrgbToUnitLab_08(uint8_t r, uint8_t g, uint8_t b, uint8_t& lu, uint8_t& au, uint8_t& bu)
{
    srgbToUnitLab(r, g, b, lu, au, bu);
}
void VL_SrgbToUnitLab_16(
    uint16_t r, uint16_t g, uint16_t b, uint16_t& lu, uint16_t& au, uint16_t& bu)
{
    srgbToUnitLab(r, g, b, lu, au, bu);
}
void VL_SrgbToUnitLab_32(
    uint32_t r, uint32_t g, uint32_t b, uint32_t& lu, uint32_t& au, uint32_t& bu)
{
    srgbToUnitLab(r, g, b, lu, au, bu);
}

void VL_UnitLabToRgb(double lu, double au, double bu, double& r, double& g, double& b)
{
    // Inverts VL_LabToUnit term by term before the Lab decoding.
    VL_LabToSrgb(100.0 * lu, kUnitAbScale * au - 128.0, kUnitAbScale * bu - 128.0, r, g, b);
}

void VL_UnitLabToRgb_08(uint8_t lu, uint8_t au, uint8_t bu, uint8_t& r, uint8_t& g, uint8_t& b)
{
    unitLabToRgb(lu, au, bu, r, g, b);
}
void VL_UnitLabToRgb_16(
    uint16_t lu, uint16_t au, uint16_t bu, uint16_t& r, uint16_t& g, uint16_t& b)
{
    unitLabToRgb(lu, au, bu, r, g, b);
}
// Like the 16-bit form this decodes through VL_UnitLabToRgb, so a and b use kUnitAbScale, unlike
// in _08.
void VL_UnitLabToRgb_32(
    uint32_t lu, uint32_t au, uint32_t bu, uint32_t& r, uint32_t& g, uint32_t& b)
{
    unitLabToRgb(lu, au, bu, r, g, b);
}

} // namespace VL
