#include "CS_Lab.h"

#include "CS_D50.h"
#include "CS_Grey.h"
#include "ColorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace cs_lab_test {
using namespace VL;
using VL::test::fullScale;
using VL::test::LcmsTransform;
using Triple = std::array<double, 3>;

double deltaE(const Triple& p, const Triple& q)
{
    return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1])
        + (p[2] - q[2]) * (p[2] - q[2]));
}

// LittleCMS as the independent reference: its sRGB profile to a D50 Lab profile, unoptimised,
// in doubles. Its sRGB primaries and its D50 white (0.9642, 1, 0.8249) differ from ours in the
// fifth decimal, which gives up to about 0.013 dE76 on the lattice below. Any wrong constant,
// curve branch or matrix entry shows as well over 0.1, so 0.05 separates the two.
constexpr double kLcmsDeltaE = 0.05;
// The same difference seen after the sRGB curve, whose slope near 0 is 12.92: up to about
// 0.0013 in RGB (0..1), under one 8-bit step (0.0039).
constexpr double kLcmsRgb = 0.003;

class LabVsLcmsTest : public ::testing::Test {
protected:
    LcmsTransform toLab { cmsCreate_sRGBProfile(), TYPE_RGB_DBL, cmsCreateLab4Profile(cmsD50_xyY()),
        TYPE_Lab_DBL };
    LcmsTransform toRgb { cmsCreateLab4Profile(cmsD50_xyY()), TYPE_Lab_DBL, cmsCreate_sRGBProfile(),
        TYPE_RGB_DBL };

    void SetUp() override
    {
        ASSERT_TRUE(toLab.valid());
        ASSERT_TRUE(toRgb.valid());
    }

    Triple lcmsLab(const Triple& rgb) const
    {
        Triple lab;
        toLab.run(rgb.data(), lab.data());
        return lab;
    }
    Triple lcmsRgb(const Triple& lab) const
    {
        Triple rgb;
        toRgb.run(lab.data(), rgb.data());
        return rgb;
    }

    static std::vector<Triple> rgbLattice(int step)
    {
        std::vector<Triple> out;
        for (int r = 0; r <= 255; r += step)
            for (int g = 0; g <= 255; g += step)
                for (int b = 0; b <= 255; b += step)
                    out.push_back({ r / 255.0, g / 255.0, b / 255.0 });
        return out;
    }
};

Triple ourLab(const Triple& rgb)
{
    Triple xyz, lab;
    VL_SrgbToXyz(rgb[0], rgb[1], rgb[2], xyz[0], xyz[1], xyz[2]);
    VL_XyzToLab(xyz[0], xyz[1], xyz[2], VL_D50White.X, VL_D50White.Y, VL_D50White.Z, lab[0], lab[1],
        lab[2]);
    return lab;
}

TEST(LabLightnessTest, Fixtures)
{
    EXPECT_NEAR(VL_LabLightness(1.0), 1.0, 1e-15);
    EXPECT_EQ(VL_LabLightness(0.0), 0.0);
    // At epsilon the linear and the cube-root branches meet at L* = 8.
    EXPECT_NEAR(VL_LabLightness(VL_LabEpsilon), 0.08, 1e-15);
    EXPECT_NEAR(VL_LabLightness(std::nextafter(VL_LabEpsilon, 1.0)), 0.08, 1e-12);
    EXPECT_NEAR(VL_LightnessToLuminance(0.08), VL_LabEpsilon, 1e-17);
    EXPECT_NEAR(VL_LightnessToLuminance(1.0), 1.0, 1e-15);
    // Published: 18% grey has L* 49.496.
    EXPECT_NEAR(VL_LabLightness(0.18), 0.49496, 1e-5);
    EXPECT_EQ(VL_LabLightness(-0.5), -VL_LabLightness(0.5));
    EXPECT_EQ(VL_LightnessToLuminance(-0.3), -VL_LightnessToLuminance(0.3));
}

TEST(LabLightnessTest, InverseUndoesLightnessOnBothBranchesAndSigns)
{
    for (int i = -200; i <= 200; ++i) {
        const double y = i / 150.0; // -1.33 .. 1.33, through both branches
        ASSERT_NEAR(VL_LightnessToLuminance(VL_LabLightness(y)), y, 1e-13) << y;
    }
}

TEST_F(LabVsLcmsTest, LightnessOfGreysMatchesLittleCms)
{
    for (int v = 0; v <= 255; ++v) {
        const double unit = v / 255.0;
        const Triple lab = lcmsLab({ unit, unit, unit });
        ASSERT_NEAR(VL_LabLightness(VL_SrgbToLinear(unit)), lab[0] / 100.0, 1e-6) << v;
    }
}

TEST_F(LabVsLcmsTest, RgbToLabMatchesLittleCms)
{
    for (const Triple& rgb : rgbLattice(15)) {
        const Triple ours = ourLab(rgb), ref = lcmsLab(rgb);
        ASSERT_LE(deltaE(ours, ref), kLcmsDeltaE)
            << rgb[0] << ' ' << rgb[1] << ' ' << rgb[2] << " gives " << ours[0] << ' ' << ours[1]
            << ' ' << ours[2] << ", LittleCMS " << ref[0] << ' ' << ref[1] << ' ' << ref[2];
    }
}

TEST_F(LabVsLcmsTest, LabToRgbMatchesLittleCms)
{
    for (const Triple& rgb : rgbLattice(15)) {
        const Triple lab = lcmsLab(rgb), ref = lcmsRgb(lab);
        Triple ours;
        VL_LabToSrgb(lab[0], lab[1], lab[2], ours[0], ours[1], ours[2]);
        for (int c = 0; c < 3; ++c)
            ASSERT_NEAR(ours[c], ref[c], kLcmsRgb)
                << "channel " << c << " of Lab " << lab[0] << ' ' << lab[1] << ' ' << lab[2];
    }
}

TEST(LabTest, RealRoundTripThroughXyzAndLab)
{
    // The two published matrices are inverses to about seven digits.
    for (double r : { 0.0, 0.02, 0.3, 0.77, 1.0 })
        for (double g : { 0.0, 0.01, 0.5, 1.0 })
            for (double b : { 0.0, 0.04, 0.6, 1.0 }) {
                Triple xyz, rgb, unit, back;
                VL_SrgbToXyz(r, g, b, xyz[0], xyz[1], xyz[2]);
                VL_XyzToSrgb(xyz[0], xyz[1], xyz[2], rgb[0], rgb[1], rgb[2]);
                VL_SrgbToUnitLab(r, g, b, unit[0], unit[1], unit[2]);
                VL_UnitLabToRgb(unit[0], unit[1], unit[2], back[0], back[1], back[2]);
                const Triple in { r, g, b };
                for (int c = 0; c < 3; ++c) {
                    EXPECT_NEAR(rgb[c], in[c], 1e-6) << r << ' ' << g << ' ' << b;
                    EXPECT_NEAR(back[c], in[c], 1e-6) << r << ' ' << g << ' ' << b;
                }
            }
}

TEST(LabTest, UnitRangeEncoding)
{
    Triple unit;
    VL_LabToUnit(100.0, 127.9960937, -128.0, unit[0], unit[1], unit[2]);
    EXPECT_NEAR(unit[0], 1.0, 1e-15);
    EXPECT_NEAR(unit[1], 1.0, 1e-15);
    EXPECT_EQ(unit[2], 0.0);

    uint8_t l8, a8, b8;
    VL_LabToUnit_08(50.0, 0.0, 0.0, l8, a8, b8); // 0.5 x 255.9999 = 127.99
    EXPECT_EQ((std::array<int, 3> { l8, a8, b8 }), (std::array { 127, 128, 128 }));
    uint16_t l16, a16, b16;
    VL_LabToUnit_16(100.0, -128.0, 200.0, l16, a16, b16); // b beyond the range limits
    EXPECT_EQ((std::array<int, 3> { l16, a16, b16 }), (std::array { 32768, 0, 32768 }));
    uint32_t l32, a32, b32;
    VL_LabToUnit_32(25.0, 0.0, 0.0, l32, a32, b32);
    EXPECT_EQ(l32, 1u << 28);
    EXPECT_EQ(a32, uint32_t(128.0 / 255.9960937 * 1073741824.9999));
}

TEST(LabTest, EightBitFixtures)
{
    uint8_t l, a, b;
    // L* 54.29, a* 80.81, b* 69.89 in the unit-range encoding.
    VL_SrgbToUnitLab_08(255, 0, 0, l, a, b);
    EXPECT_EQ((std::array<int, 3> { l, a, b }), (std::array { 138, 208, 197 }));
    VL_SrgbToUnitLab_08(255, 255, 255, l, a, b);
    EXPECT_EQ((std::array<int, 3> { l, a, b }), (std::array { 255, 128, 128 }));
    VL_SrgbToUnitLab_08(0, 0, 0, l, a, b);
    EXPECT_EQ((std::array<int, 3> { l, a, b }), (std::array { 0, 128, 128 }));
    uint8_t r, g, bl;
    VL_UnitLabToRgb_08(255, 128, 128, r, g, bl);
    EXPECT_EQ((std::array<int, 3> { r, g, bl }), (std::array { 255, 255, 255 }));
    VL_UnitLabToRgb_08(0, 128, 128, r, g, bl);
    EXPECT_EQ((std::array<int, 3> { r, g, bl }), (std::array { 0, 0, 0 }));
}

template <typename T> struct LabFns;
template <> struct LabFns<uint8_t> {
    static constexpr auto toLab = &VL_SrgbToUnitLab_08;
    static constexpr auto toRgb = &VL_UnitLabToRgb_08;
    static constexpr auto toUnit = &VL_LabToUnit_08;
    // Storage truncates a and b to whole units; the round trip may also move an out-of-gamut
    // neighbour back inside, so up to about 1.5 dE plus an 8-bit output step.
    static constexpr double roundTripDeltaE = 2.5;
    // 8-bit pixels store a + 128 to within truncation: read back on the scale 255.
    static Triple decode(uint8_t l, uint8_t a, uint8_t b)
    {
        return { 100.0 * l / 255.0, a - 128.0, b - 128.0 };
    }
};
template <> struct LabFns<uint16_t> {
    static constexpr auto toLab = &VL_SrgbToUnitLab_16;
    static constexpr auto toRgb = &VL_UnitLabToRgb_16;
    static constexpr auto toUnit = &VL_LabToUnit_16;
    static constexpr double roundTripDeltaE = 0.03;
};
template <> struct LabFns<uint32_t> {
    static constexpr auto toLab = &VL_SrgbToUnitLab_32;
    static constexpr auto toRgb = &VL_UnitLabToRgb_32;
    static constexpr auto toUnit = &VL_LabToUnit_32;
    static constexpr double roundTripDeltaE = 1e-4;
};

template <typename T> Triple decodeUnitLab(T l, T a, T b)
{
    if constexpr (std::is_same_v<T, uint8_t>) {
        return LabFns<T>::decode(l, a, b);
    } else {
        const double full = double(fullScale<T>());
        return { 100.0 * l / full, 255.9960937 * a / full - 128.0, 255.9960937 * b / full - 128.0 };
    }
}

template <typename T> T fromUnit(double v) { return T(std::llround(v * double(fullScale<T>()))); }

template <typename T> class LabDepthTest : public LabVsLcmsTest {
};
using IntegerDepths = ::testing::Types<uint8_t, uint16_t, uint32_t>;
TYPED_TEST_SUITE(LabDepthTest, IntegerDepths);

// Decoded, the stored Lab is LittleCMS's within the real tolerance plus one step of the depth.
TYPED_TEST(LabDepthTest, EncodingMatchesLittleCms)
{
    using T = TypeParam;
    const double full = double(fullScale<T>());
    const double tolL = 0.05 + 100.0 / full, tolAb = 0.05 + 256.0 / full;
    for (const Triple& rgb : this->rgbLattice(15)) {
        T l, a, b;
        LabFns<T>::toLab(fromUnit<T>(rgb[0]), fromUnit<T>(rgb[1]), fromUnit<T>(rgb[2]), l, a, b);
        const Triple ref = this->lcmsLab(
            { fromUnit<T>(rgb[0]) / full, fromUnit<T>(rgb[1]) / full, fromUnit<T>(rgb[2]) / full });
        const Triple got = decodeUnitLab(l, a, b);
        ASSERT_NEAR(got[0], ref[0], tolL) << rgb[0] << ' ' << rgb[1] << ' ' << rgb[2];
        ASSERT_NEAR(got[1], ref[1], tolAb) << rgb[0] << ' ' << rgb[1] << ' ' << rgb[2];
        ASSERT_NEAR(got[2], ref[2], tolAb) << rgb[0] << ' ' << rgb[1] << ' ' << rgb[2];
    }
}

// Stored Lab of in-gamut colours decodes to the RGB that LittleCMS gives for the decoded Lab,
// within the real tolerance plus one output step.
TYPED_TEST(LabDepthTest, DecodingMatchesLittleCms)
{
    using T = TypeParam;
    const double full = double(fullScale<T>());
    for (const Triple& rgb : this->rgbLattice(15)) {
        const Triple lab = this->lcmsLab(rgb);
        T l, a, b, r, g, bl;
        LabFns<T>::toUnit(lab[0], lab[1], lab[2], l, a, b);
        LabFns<T>::toRgb(l, a, b, r, g, bl);
        const Triple ref = this->lcmsRgb(decodeUnitLab(l, a, b));
        const Triple got { r / full, g / full, bl / full };
        for (int c = 0; c < 3; ++c)
            ASSERT_NEAR(got[c], std::clamp(ref[c], 0.0, 1.0), kLcmsRgb + 1.0 / full)
                << "channel " << c << " of " << +l << ' ' << +a << ' ' << +b;
    }
}

// RGB -> Lab -> RGB, judged by how far the colour moved (dE76, measured by LittleCMS).
TYPED_TEST(LabDepthTest, RoundTripKeepsTheColour)
{
    using T = TypeParam;
    const double full = double(fullScale<T>());
    double worst = 0.0;
    for (const Triple& rgb : this->rgbLattice(5)) {
        const T r = fromUnit<T>(rgb[0]), g = fromUnit<T>(rgb[1]), b = fromUnit<T>(rgb[2]);
        T l, a, bb, r2, g2, b2;
        LabFns<T>::toLab(r, g, b, l, a, bb);
        LabFns<T>::toRgb(l, a, bb, r2, g2, b2);
        worst = std::max(worst,
            deltaE(this->lcmsLab({ r / full, g / full, b / full }),
                this->lcmsLab({ r2 / full, g2 / full, b2 / full })));
    }
    EXPECT_LE(worst, LabFns<T>::roundTripDeltaE);
}

} // namespace
