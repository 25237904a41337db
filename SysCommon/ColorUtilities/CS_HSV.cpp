/*
 * Converts between RGB and the hue models HSV and HSL. The channels are taken to reals, split into
 * largest value, spread and hue, and cast back only at the end. VL_HexconeHue and VL_HexconeColor
 * hold the sextant logic for the two directions, and grey colours are caught by a threshold before
 * any division by the spread.
 */
#include "CS_HSV.h"

#include "CS_Depth_p.h"

#include <algorithm>
#include <cmath>

namespace VL {

namespace {

    // trunc(x) with its lowest bit cleared, as a two's-complement integer would have it. Values
    // beyond 2^53 are even already; NaN stays NaN.
    double evenPart(double x)
    {
        const double t = std::trunc(x);
        // Written as a negated comparison so that NaN also returns here; neither NaN nor a huge
        // value may reach the integer cast.
        if (!(std::fabs(t) < 9007199254740992.0))
            return t;
        // Clearing the bit rounds negative odd values down: 3.7 gives 2, while -1.5 truncates to
        // -1 and gives -2.
        return double(static_cast<int64_t>(t) & ~int64_t(1));
    }

    template <typename T> void rgbToHsv(T r, T g, T b, T& h, T& s, T& v)
    {
        using D = cs::TChannelDepth<T>;
        const double rr = D::toReal(r), gr = D::toReal(g), br = D::toReal(b);
        const double max = std::max({ rr, gr, br });
        const double d = max - std::min({ rr, gr, br });
        v = D::fromReal(max);
        // Below this spread the hue quotient would be mostly rounding noise, and black would
        // divide by a zero max.
        if (d < 1e-6) {
            h = D::fromReal(0.0);
            s = D::fromReal(0.0);
            return;
        }
        s = D::fromReal(d / max);
        h = D::fromReal(VL_HexconeHue(rr, gr, br, max, d));
    }

    // Builds the pure colour of chroma c = s * v, then lifts all channels by v - c so the largest
    // equals v. For h = 0.25, s = 0.5, v = 0.8: c is 0.4, the pure colour (0.2, 0.4, 0) and the
    // result (0.6, 0.8, 0.4).
    template <typename T> void hsvToRgb(T h, T s, T v, T& r, T& g, T& b)
    {
        using D = cs::TChannelDepth<T>;
        const double sr = D::toReal(s), vr = D::toReal(v);
        if (sr < 1e-6) {
            r = g = b = D::fromReal(vr);
            return;
        }
        const double c = sr * vr;
        double rr, gr, br;
        VL_HexconeColor(D::toReal(h), c, rr, gr, br);
        const auto limit = [](double x) { return std::clamp(x, 0.0, 1.0); };
        r = D::fromReal(limit(rr + vr - c));
        g = D::fromReal(limit(gr + vr - c));
        b = D::fromReal(limit(br + vr - c));
    }

    template <typename T> void greyToHsv(T grey, T& h, T& s, T& v)
    {
        // The same hue and saturation as the grey branch of rgbToHsv; v is copied without a trip
        // through reals.
        h = T(0);
        s = T(0);
        v = grey;
    }

} // namespace

double VL_HexconeHue(double r, double g, double b, double max, double d)
{
    double h;
    // Exact comparison: max must be the very value of one of the channels, as a recomputed one
    // could match none and fall through to blue.
    if (r == max)
        h = (g - b) / d;
    else if (g == max)
        h = (b - r) / d + 2.0;
    else
        h = (r - g) / d + 4.0;
    // Hues between magenta and red come out negative in the red branch: (1, 0, 0.5) gives -0.5,
    // which becomes 5.5 and then about 0.917.
    if (h < 0.0)
        h += 6.0;
    else if (h > 6.0)
        h -= 6.0;
    return h / 6.0;
}

void VL_HexconeColor(double h, double c, double& r, double& g, double& b)
{
    const double x = 6.0 * h;
    // x2 is the position within a pair of sextants, 0..2, so mid rises from 0 to c and falls back.
    // The hue is not wrapped here; h = 1 gives x = 6, mid = 0 and thus red again.
    const double x2 = x - evenPart(x);
    const double mid = c * (1.0 - std::fabs(x2 - 1.0));
    if (x < 1.0) {
        r = c, g = mid, b = 0.0;
    } else if (x < 2.0) {
        r = mid, g = c, b = 0.0;
    } else if (x < 3.0) {
        r = 0.0, g = c, b = mid;
    } else if (x < 4.0) {
        r = 0.0, g = mid, b = c;
    } else if (x < 5.0) {
        r = mid, g = 0.0, b = c;
    } else {
        r = c, g = 0.0, b = mid;
    }
}

void VL_RgbToHsv_08(uint8_t r, uint8_t g, uint8_t b, uint8_t& h, uint8_t& s, uint8_t& v)
{
    rgbToHsv(r, g, b, h, s, v);
}
void VL_RgbToHsv_16(uint16_t r, uint16_t g, uint16_t b, uint16_t& h, uint16_t& s, uint16_t& v)
{
    rgbToHsv(r, g, b, h, s, v);
}
void VL_RgbToHsv_32(uint32_t r, uint32_t g, uint32_t b, uint32_t& h, uint32_t& s, uint32_t& v)
{
    rgbToHsv(r, g, b, h, s, v);
}
void VL_RgbToHsv_64(double r, double g, double b, double& h, double& s, double& v)
{
    rgbToHsv(r, g, b, h, s, v);
}

// An 8-bit hue has 255 steps to the turn, about 1.4 degrees each, so a round trip at this depth
// can shift the hue.
void VL_HsvToRgb_08(uint8_t h, uint8_t s, uint8_t v, uint8_t& r, uint8_t& g, uint8_t& b)
{
    hsvToRgb(h, s, v, r, g, b);
}
void VL_HsvToRgb_16(uint16_t h, uint16_t s, uint16_t v, uint16_t& r, uint16_t& g, uint16_t& b)
{
    hsvToRgb(h, s, v, r, g, b);
}
void VL_HsvToRgb_32(uint32_t h, uint32_t s, uint32_t v, uint32_t& r, uint32_t& g, uint32_t& b)
{
    hsvToRgb(h, s, v, r, g, b);
}
void VL_HsvToRgb_64(double h, double s, double v, double& r, double& g, double& b)
{
    hsvToRgb(h, s, v, r, g, b);
}

void VL_GreyToHsv_08(uint8_t grey, uint8_t& h, uint8_t& s, uint8_t& v) { greyToHsv(grey, h, s, v); }
void VL_GreyToHsv_16(uint16_t grey, uint16_t& h, uint16_t& s, uint16_t& v)
{
    greyToHsv(grey, h, s, v);
}
void VL_GreyToHsv_32(uint32_t grey, uint32_t& h, uint32_t& s, uint32_t& v)
{
    greyToHsv(grey, h, s, v);
}
void VL_GreyToHsv_64(double grey, double& h, double& s, double& v) { greyToHsv(grey, h, s, v); }

void VL_RgbToHsl(double r, double g, double b, double& h, double& s, double& l)
{
    const double max = std::max({ r, g, b }), min = std::min({ r, g, b });
    const double d = max - min;
    l = (max + min) / 2.0;
    if (d < 1e-6) {
        h = 0.0;
        s = 0.0;
        return;
    }
    // Divides by the largest spread possible at this lightness. For channels in 0..1 either
    // divisor is at least d, hence not zero. (0.8, 0.4, 0.4) has l = 0.6, d = 0.4 and s = 0.4 /
    // 0.8 = 0.5.
    s = l < 0.5 ? d / (2.0 * l) : d / (2.0 - 2.0 * l);
    h = VL_HexconeHue(r, g, b, max, d);
}

} // namespace VL
