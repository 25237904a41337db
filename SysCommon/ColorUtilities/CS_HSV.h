#pragma once
// Hue-based colour models: HSV at every depth, HSL on reals, and the hexcone hue and colour that
// they and the lightness-hue-D model share.
//
// Hue runs from 0 (red) through yellow 1/6, green 1/3, cyan 1/2, blue 2/3 and magenta 5/6 to one
// full turn, stored on the channel's own scale (0.5 is cyan at every depth). A colour whose
// largest and smallest channels differ by less than 1e-6 has hue 0 and saturation 0. Depth
// suffixes: _08 (full scale 255), _16 (32768), _32 (2^30) take their channels to reals, run the
// _64 formula and cast the results back. All functions are pure and may run on any thread.

#include <cstdint>

namespace VL {

/// Hue in 0..1 of (r, g, b) whose largest channel is max and whose spread max - min is d > 0.
/// A tie for the largest channel takes red first, then green.
double VL_HexconeHue(double r, double g, double b, double max, double d);
/// The fully saturated colour of hue h (0..1) with chroma c: one channel c, one 0, one between.
void VL_HexconeColor(double h, double c, double& r, double& g, double& b);

void VL_RgbToHsv_08(uint8_t r, uint8_t g, uint8_t b, uint8_t& h, uint8_t& s, uint8_t& v);
void VL_RgbToHsv_16(uint16_t r, uint16_t g, uint16_t b, uint16_t& h, uint16_t& s, uint16_t& v);
void VL_RgbToHsv_32(uint32_t r, uint32_t g, uint32_t b, uint32_t& h, uint32_t& s, uint32_t& v);
void VL_RgbToHsv_64(double r, double g, double b, double& h, double& s, double& v);

/// The _64 results are limited to 0..1 unless s is below 1e-6 (then r = g = b = v).
void VL_HsvToRgb_08(uint8_t h, uint8_t s, uint8_t v, uint8_t& r, uint8_t& g, uint8_t& b);
void VL_HsvToRgb_16(uint16_t h, uint16_t s, uint16_t v, uint16_t& r, uint16_t& g, uint16_t& b);
void VL_HsvToRgb_32(uint32_t h, uint32_t s, uint32_t v, uint32_t& r, uint32_t& g, uint32_t& b);
void VL_HsvToRgb_64(double h, double s, double v, double& r, double& g, double& b);

/// (0, 0, grey).
void VL_GreyToHsv_08(uint8_t grey, uint8_t& h, uint8_t& s, uint8_t& v);
void VL_GreyToHsv_16(uint16_t grey, uint16_t& h, uint16_t& s, uint16_t& v);
void VL_GreyToHsv_32(uint32_t grey, uint32_t& h, uint32_t& s, uint32_t& v);
void VL_GreyToHsv_64(double grey, double& h, double& s, double& v);

/// Hue, saturation and lightness (max + min) / 2 of a real colour; there is no inverse.
void VL_RgbToHsl(double r, double g, double b, double& h, double& s, double& l);

} // namespace VL
