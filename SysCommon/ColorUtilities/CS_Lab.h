#pragma once
// CIE XYZ and L*a*b* relative to the D50 white (CS_D50.h), over sRGB with the standard transfer
// curve.
//
// Unit-range Lab is how Lab channel values are stored at every depth: L_u = L / 100,
// a_u = (a + 128) / 255.9960937 and b_u = (b + 128) / 255.9960937, cast to the depth.
// Depth suffixes: _08 (full scale 255), _16 (32768), _32 (2^30). Real functions do not limit
// their results (out-of-gamut colours leave 0..1). All functions are pure and may run on any
// thread.

#include <cstdint>

namespace VL {

void VL_SrgbToXyz(double r, double g, double b, double& x, double& y, double& z);
void VL_XyzToSrgb(double x, double y, double z, double& r, double& g, double& b);

/// L* / 100 of a luminance Y, with the sign of Y.
double VL_LabLightness(double y);
/// The luminance of L* / 100, with the sign of l; the inverse of VL_LabLightness.
double VL_LightnessToLuminance(double l);

/// L in 0..100, a and b about -128..127, relative to the white (xn, yn, zn).
void VL_XyzToLab(
    double x, double y, double z, double xn, double yn, double zn, double& l, double& a, double& b);
void VL_LabToSrgb(double l, double a, double b, double& r, double& g, double& bl);

void VL_LabToUnit(double l, double a, double b, double& lu, double& au, double& bu);
void VL_LabToUnit_08(double l, double a, double b, uint8_t& lu, uint8_t& au, uint8_t& bu);
void VL_LabToUnit_16(double l, double a, double b, uint16_t& lu, uint16_t& au, uint16_t& bu);
void VL_LabToUnit_32(double l, double a, double b, uint32_t& lu, uint32_t& au, uint32_t& bu);

void VL_SrgbToUnitLab(double r, double g, double b, double& lu, double& au, double& bu);
void VL_SrgbToUnitLab_08(uint8_t r, uint8_t g, uint8_t b, uint8_t& lu, uint8_t& au, uint8_t& bu);
void VL_SrgbToUnitLab_16(
    uint16_t r, uint16_t g, uint16_t b, uint16_t& lu, uint16_t& au, uint16_t& bu);
void VL_SrgbToUnitLab_32(
    uint32_t r, uint32_t g, uint32_t b, uint32_t& lu, uint32_t& au, uint32_t& bu);

/// The 8-bit form reads a and b as a8 - 128 (scale 255, not 255.9960937): the 8-bit encoding
/// stores a + 128 to within its truncation.
void VL_UnitLabToRgb(double lu, double au, double bu, double& r, double& g, double& b);
void VL_UnitLabToRgb_08(uint8_t lu, uint8_t au, uint8_t bu, uint8_t& r, uint8_t& g, uint8_t& b);
void VL_UnitLabToRgb_16(
    uint16_t lu, uint16_t au, uint16_t bu, uint16_t& r, uint16_t& g, uint16_t& b);
void VL_UnitLabToRgb_32(
    uint32_t lu, uint32_t au, uint32_t bu, uint32_t& r, uint32_t& g, uint32_t& b);

} // namespace VL
