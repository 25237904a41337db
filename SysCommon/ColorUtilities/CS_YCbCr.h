#pragma once
// RGB and grey to and from YCbCr (coefficients 0.299, 0.587, 0.114). Cb and Cr carry an offset
// of half the full scale: 128, 16384, 2^29 or 0.5.
//
// Depth suffixes: _08 (full scale 255; table lookups and shifts only), _16 (32768) and _32
// (2^30) in fixed point with scale 1024, _64 (reals, not limited). Integer results are limited
// to the channel's range. Inputs are passed by value and outputs returned through references in
// the colour order of the name. The 8-bit functions read tables built by
// VL_InitColorSpaceTables (CS_Scale.h), or on their first call; all functions are pure
// afterwards and may run on any thread.

#include <cstdint>

namespace VL {

void VL_RgbToYCbCr_08(uint8_t r, uint8_t g, uint8_t b, uint8_t& y, uint8_t& cb, uint8_t& cr);
void VL_RgbToYCbCr_16(uint16_t r, uint16_t g, uint16_t b, uint16_t& y, uint16_t& cb, uint16_t& cr);
void VL_RgbToYCbCr_32(uint32_t r, uint32_t g, uint32_t b, uint32_t& y, uint32_t& cb, uint32_t& cr);
void VL_RgbToYCbCr_64(double r, double g, double b, double& y, double& cb, double& cr);

void VL_YCbCrToRgb_08(uint8_t y, uint8_t cb, uint8_t cr, uint8_t& r, uint8_t& g, uint8_t& b);
void VL_YCbCrToRgb_16(uint16_t y, uint16_t cb, uint16_t cr, uint16_t& r, uint16_t& g, uint16_t& b);
void VL_YCbCrToRgb_32(uint32_t y, uint32_t cb, uint32_t cr, uint32_t& r, uint32_t& g, uint32_t& b);
void VL_YCbCrToRgb_64(double y, double cb, double cr, double& r, double& g, double& b);

/// (grey, half, half).
void VL_GreyToYCbCr_08(uint8_t grey, uint8_t& y, uint8_t& cb, uint8_t& cr);
void VL_GreyToYCbCr_16(uint16_t grey, uint16_t& y, uint16_t& cb, uint16_t& cr);
void VL_GreyToYCbCr_32(uint32_t grey, uint32_t& y, uint32_t& cb, uint32_t& cr);
void VL_GreyToYCbCr_64(double grey, double& y, double& cb, double& cr);

} // namespace VL
