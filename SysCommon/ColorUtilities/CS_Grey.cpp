/*
 * Turns sRGB colours into grey by decoding to linear light, weighting into a luminance and
 * encoding again; integer depths wrap that real calculation.
 */
#include "CS_Grey.h"

#include "CS_D50.h"
#include "CS_Depth_p.h"

#include <cmath>

namespace VL {

namespace {

    template <typename T> T srgbToGrey(T r, T g, T b)
    {
        using D = cs::TChannelDepth<T>;
        return D::fromReal(VL_SrgbToGrey(D::toReal(r), D::toReal(g), D::toReal(b)));
    }

} // namespace

double VL_SrgbToLinear(double v)
{
    // Negative values take this linear branch too, which keeps them out of pow. The factor is 1 /
    // 12.92.
    if (v <= 0.04045)
        return v * 0.07739938080495357;
    return std::pow((v + 0.055) / 1.055, 2.4);
}

double VL_LinearToSrgb(double v)
{
    if (v <= 0.0031308)
        return 12.92 * v;
    return 1.055 * std::pow(v, 0.4166666666666667) - 0.055;
}

double VL_LinearLuminance(double r, double g, double b)
{
    // Row 1 is Y. Its weights add up to 1, so equal channels keep their value.
    const double(&y)[3] = VL_SrgbToXyzD50[1];
    return y[0] * r + y[1] * g + y[2] * b;
}

double VL_SrgbToGrey(double r, double g, double b)
{
    return VL_LinearToSrgb(
        VL_LinearLuminance(VL_SrgbToLinear(r), VL_SrgbToLinear(g), VL_SrgbToLinear(b)));
}

uint8_t VL_SrgbToGrey_08(uint8_t r, uint8_t g, uint8_t b) { return srgbToGrey(r, g, b); }
uint16_t VL_SrgbToGrey_16(uint16_t r, uint16_t g, uint16_t b) { return srgbToGrey(r, g, b); }
uint32_t VL_SrgbToGrey_32(uint32_t r, uint32_t g, uint32_t b) { return srgbToGrey(r, g, b); }

} // namespace VL
