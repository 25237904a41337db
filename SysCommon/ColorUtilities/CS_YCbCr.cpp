#include "CS_YCbCr.h"

#include "CS_Depth_p.h"
#include "CS_Scale.h"

namespace VL {

namespace {

    // Products i * k for every byte i, one table per coefficient of the 8-bit formulas.
    struct YCbCrMulTables {
        int32_t k21[256], k29[256], k43[256], k44[256], k77[256], k85[256], k92[256], k107[256],
            k128[256], k150[256], k179[256], k227[256];

        YCbCrMulTables()
        {
            const auto fill = [](int32_t(&table)[256], int32_t k) {
                for (int32_t i = 0; i < 256; ++i)
                    table[i] = i * k;
            };
            fill(k21, 21);
            fill(k29, 29);
            fill(k43, 43);
            fill(k44, 44);
            fill(k77, 77);
            fill(k85, 85);
            fill(k92, 92);
            fill(k107, 107);
            fill(k128, 128);
            fill(k150, 150);
            fill(k179, 179);
            fill(k227, 227);
        }
    };

    // Built once, by start-up or by the first 8-bit conversion, whichever comes first.
    const YCbCrMulTables& mulTables()
    {
        static const YCbCrMulTables tables;
        return tables;
    }

    // Fixed-point coefficients trunc(1024 * c), rows over (R, G, B) and (Y, Cb', Cr').
    template <typename S> struct TYCbCrCoefficients {
        static constexpr S scaled(double c) { return S(1024.0 * c); }
        static constexpr S forward[3][3] = {
            { scaled(0.299), scaled(0.587), scaled(0.114) },
            { scaled(-0.169), scaled(-0.331), scaled(0.5) },
            { scaled(0.5), scaled(-0.419), scaled(-0.081) },
        };
        static constexpr S inverse[3][3] = {
            { scaled(1.0), scaled(0.0), scaled(1.403) },
            { scaled(1.0), scaled(-0.344), scaled(-0.714) },
            { scaled(1.0), scaled(1.773), scaled(0.0) },
        };
    };
    static_assert(TYCbCrCoefficients<int32_t>::forward[1][0] == -173);
    static_assert(TYCbCrCoefficients<int32_t>::inverse[2][1] == 1815);

    // The 16- and 32-bit conversions: one formula, coefficients and sums in the depth's signed
    // type (32 bits for 16-bit channels, 64 bits for 32-bit channels). Chroma sums are often
    // negative; `>>` on a negative signed value is an arithmetic shift (rounds toward minus
    // infinity), which the formulas rely on. The coefficients themselves truncate toward zero.
    template <typename T> void rgbToYCbCrFixed(T r, T g, T b, T& y, T& cb, T& cr)
    {
        using D = cs::TChannelDepth<T>;
        using S = typename D::Signed;
        constexpr auto& f = TYCbCrCoefficients<S>::forward;
        const S sr = r, sg = g, sb = b, half = D::half;
        y = D::clamp((f[0][0] * sr + f[0][1] * sg + f[0][2] * sb) >> 10);
        cb = D::clamp(((f[1][0] * sr + f[1][1] * sg + f[1][2] * sb) >> 10) + half);
        cr = D::clamp(((f[2][0] * sr + f[2][1] * sg + f[2][2] * sb) >> 10) + half);
    }

    template <typename T> void yCbCrToRgbFixed(T y, T cb, T cr, T& r, T& g, T& b)
    {
        using D = cs::TChannelDepth<T>;
        using S = typename D::Signed;
        constexpr auto& v = TYCbCrCoefficients<S>::inverse;
        const S sy = y, scb = S(cb) - S(D::half), scr = S(cr) - S(D::half);
        r = D::clamp((v[0][0] * sy + v[0][1] * scb + v[0][2] * scr) >> 10);
        g = D::clamp((v[1][0] * sy + v[1][1] * scb + v[1][2] * scr) >> 10);
        b = D::clamp((v[2][0] * sy + v[2][1] * scb + v[2][2] * scr) >> 10);
    }

    template <typename T> void greyToYCbCr(T grey, T& y, T& cb, T& cr)
    {
        y = grey;
        cb = cs::TChannelDepth<T>::half;
        cr = cs::TChannelDepth<T>::half;
    }

} // namespace

void initYCbCrTables() { mulTables(); }

// The 8-bit sums may be negative before the offset is added: arithmetic shifts, as above.
void VL_RgbToYCbCr_08(uint8_t r, uint8_t g, uint8_t b, uint8_t& y, uint8_t& cb, uint8_t& cr)
{
    const YCbCrMulTables& t = mulTables();
    const uint8_t* clamp = cs::clampTable();
    y = cs::clampFF(clamp, (t.k77[r] + t.k150[g] + t.k29[b] + 128) >> 8);
    cb = cs::clampFF(clamp, ((t.k128[b] - t.k85[g] - t.k43[r] + 128) >> 8) + 128);
    cr = cs::clampFF(clamp, ((t.k128[r] - t.k107[g] - t.k21[b] + 128) >> 8) + 128);
}

void VL_YCbCrToRgb_08(uint8_t y, uint8_t cb, uint8_t cr, uint8_t& r, uint8_t& g, uint8_t& b)
{
    const YCbCrMulTables& t = mulTables();
    const uint8_t* clamp = cs::clampTable();
    r = cs::clampFF(clamp, ((t.k179[cr] + t.k128[y] + 64) >> 7) - 179);
    g = cs::clampFF(clamp, ((t.k128[y] - t.k44[cb] - t.k92[cr] + 64) >> 7) + 136);
    b = cs::clampFF(clamp, ((t.k227[cb] + t.k128[y] + 64) >> 7) - 227);
}

void VL_RgbToYCbCr_16(uint16_t r, uint16_t g, uint16_t b, uint16_t& y, uint16_t& cb, uint16_t& cr)
{
    rgbToYCbCrFixed(r, g, b, y, cb, cr);
}
void VL_RgbToYCbCr_32(uint32_t r, uint32_t g, uint32_t b, uint32_t& y, uint32_t& cb, uint32_t& cr)
{
    rgbToYCbCrFixed(r, g, b, y, cb, cr);
}

void VL_YCbCrToRgb_16(uint16_t y, uint16_t cb, uint16_t cr, uint16_t& r, uint16_t& g, uint16_t& b)
{
    yCbCrToRgbFixed(y, cb, cr, r, g, b);
}
void VL_YCbCrToRgb_32(uint32_t y, uint32_t cb, uint32_t cr, uint32_t& r, uint32_t& g, uint32_t& b)
{
    yCbCrToRgbFixed(y, cb, cr, r, g, b);
}

void VL_RgbToYCbCr_64(double r, double g, double b, double& y, double& cb, double& cr)
{
    y = 0.299 * r + 0.587 * g + 0.114 * b;
    cb = 0.5 * b - (0.169 * r + 0.331 * g) + 0.5;
    cr = 0.5 * r - 0.419 * g - 0.081 * b + 0.5;
}

void VL_YCbCrToRgb_64(double y, double cb, double cr, double& r, double& g, double& b)
{
    const double cbp = cb - 0.5, crp = cr - 0.5;
    r = y + 1.403 * crp;
    g = y - 0.344 * cbp - 0.714 * crp;
    b = y + 1.773 * cbp;
}

void VL_GreyToYCbCr_08(uint8_t grey, uint8_t& y, uint8_t& cb, uint8_t& cr)
{
    greyToYCbCr(grey, y, cb, cr);
}
void VL_GreyToYCbCr_16(uint16_t grey, uint16_t& y, uint16_t& cb, uint16_t& cr)
{
    greyToYCbCr(grey, y, cb, cr);
}
void VL_GreyToYCbCr_32(uint32_t grey, uint32_t& y, uint32_t& cb, uint32_t& cr)
{
    greyToYCbCr(grey, y, cb, cr);
}
void VL_GreyToYCbCr_64(double grey, double& y, double& cb, double& cr)
{
    greyToYCbCr(grey, y, cb, cr);
}

} // namespace VL
