/*
 * Converts RGB and grey to CMYK and back by plain scaling against K. One template per direction
 * holds the arithmetic, written against cs::TChannelDepth<T>, and the exported functions select
 * the depth through their argument types. Grey from CMYK goes back through RGB first, so both
 * inverse directions share cmykToRgb.
 */
#include "CS_Cmyk.h"

#include "CS_Depth_p.h"

#include <algorithm>

namespace VL {

namespace {

    // Divides each channel by the largest one. In reals (0.8, 0.4, 0.2) gives K = 0.8 and C, M, Y
    // = 1, 0.5, 0.25, so the largest channel lands on full scale.
    template <typename T> void rgbToCmyk(T r, T g, T b, T& c, T& m, T& y, T& k)
    {
        using D = cs::TChannelDepth<T>;
        k = std::max({ r, g, b });
        // K is the divisor below, so a zero K has to leave here. The channels are no larger than K
        // and are handed on as they are.
        if (D::isZero(k)) {
            c = r;
            m = g;
            y = b;
            return;
        }
        c = D::ratio(r, k);
        m = D::ratio(g, k);
        y = D::ratio(b, k);
    }

    // Undoes rgbToCmyk by multiplying K back in: 0.5 * 0.8 returns the 0.4 of the example there.
    // Integer depths can lose a little to truncation on the way.
    template <typename T> void cmykToRgb(T c, T m, T y, T k, T& r, T& g, T& b)
    {
        using D = cs::TChannelDepth<T>;
        r = D::mul(c, k);
        g = D::mul(m, k);
        b = D::mul(y, k);
    }

    template <typename T> void greyToCmyk(T grey, T& c, T& m, T& y, T& k)
    {
        using D = cs::TChannelDepth<T>;
        k = grey;
        // A grey has three equal channels, so each ratio to K is full scale: 8-bit 128 becomes
        // (255, 255, 255, 128). Zero keeps zero colour, matching the black branch of rgbToCmyk.
        const T colour = D::isZero(grey) ? grey : D::full;
        c = colour;
        m = colour;
        y = colour;
    }

    template <typename T> T cmykToGrey(T c, T m, T y, T k)
    {
        using D = cs::TChannelDepth<T>;
        T r, g, b;
        cmykToRgb(c, m, y, k, r, g, b);
        // The integer weights add up to 256, so the shift by 8 restores the scale: 8-bit red 255
        // gives 77 * 255 >> 8 = 76. Products are formed in D::Wide because 151 * 2^30 does not fit
        // in 32 bits.
        if constexpr (D::isReal)
            return 0.3 * r + 0.59 * g + 0.11 * b;
        else
            return T(
                (77 * typename D::Wide(r) + 151 * typename D::Wide(g) + 28 * typename D::Wide(b))
                >> 8);
    }

} // namespace

// T is deduced from inputs and outputs together, so all seven arguments must keep one type.
void VL_RgbToCmyk_08(
    uint8_t r, uint8_t g, uint8_t b, uint8_t& c, uint8_t& m, uint8_t& y, uint8_t& k)
{
    rgbToCmyk(r, g, b, c, m, y, k);
}
void VL_RgbToCmyk_16(
    uint16_t r, uint16_t g, uint16_t b, uint16_t& c, uint16_t& m, uint16_t& y, uint16_t& k)
{
    rgbToCmyk(r, g, b, c, m, y, k);
}
void VL_RgbToCmyk_32(
    uint32_t r, uint32_t g, uint32_t b, uint32_t& c, uint32_t& m, uint32_t& y, uint32_t& k)
{
    rgbToCmyk(r, g, b, c, m, y, k);
}
void VL_RgbToCmyk_64(double r, double g, double b, double& c, double& m, double& y, double& k)
{
    rgbToCmyk(r, g, b, c, m, y, k);
}

void VL_CmykToRgb_08(uint8_t c, uint8_t m, uint8_t y, uint8_t k, uint8_t& r, uint8_t& g, uint8_t& b)
{
    cmykToRgb(c, m, y, k, r, g, b);
}
void VL_CmykToRgb_16(
    uint16_t c, uint16_t m, uint16_t y, uint16_t k, uint16_t& r, uint16_t& g, uint16_t& b)
{
    cmykToRgb(c, m, y, k, r, g, b);
}
void VL_CmykToRgb_32(
    uint32_t c, uint32_t m, uint32_t y, uint32_t k, uint32_t& r, uint32_t& g, uint32_t& b)
{
    cmykToRgb(c, m, y, k, r, g, b);
}
void VL_CmykToRgb_64(double c, double m, double y, double k, double& r, double& g, double& b)
{
    cmykToRgb(c, m, y, k, r, g, b);
}

void VL_GreyToCmyk_08(uint8_t grey, uint8_t& c, uint8_t& m, uint8_t& y, uint8_t& k)
{
    greyToCmyk(grey, c, m, y, k);
}
void VL_GreyToCmyk_16(uint16_t grey, uint16_t& c, uint16_t& m, uint16_t& y, uint16_t& k)
{
    greyToCmyk(grey, c, m, y, k);
}
void VL_GreyToCmyk_32(uint32_t grey, uint32_t& c, uint32_t& m, uint32_t& y, uint32_t& k)
{
    greyToCmyk(grey, c, m, y, k);
}
void VL_GreyToCmyk_64(double grey, double& c, double& m, double& y, double& k)
{
    greyToCmyk(grey, c, m, y, k);
}

uint8_t VL_CmykToGrey_08(uint8_t c, uint8_t m, uint8_t y, uint8_t k)
{
    return cmykToGrey(c, m, y, k);
}
uint16_t VL_CmykToGrey_16(uint16_t c, uint16_t m, uint16_t y, uint16_t k)
{
    return cmykToGrey(c, m, y, k);
}
uint32_t VL_CmykToGrey_32(uint32_t c, uint32_t m, uint32_t y, uint32_t k)
{
    return cmykToGrey(c, m, y, k);
}
double VL_CmykToGrey_64(double c, double m, double y, double k) { return cmykToGrey(c, m, y, k); }

} // namespace VL
