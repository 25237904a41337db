#pragma once
// The sRGB transfer curves and grey. Grey is the sRGB-encoded D50 luminance of an sRGB colour.
//
// Real functions take and give values nominally 0..1 and do not limit their results. The
// integer variants _08 (full scale 255), _16 (32768) and _32 (2^30) take their channels to
// reals with the depth's cast and cast the result back. All functions are pure and may run on
// any thread.

#include <cstdint>

namespace VL {

/// Decodes an sRGB value: v / 12.92 up to 0.04045, else ((v + 0.055) / 1.055)^2.4.
double VL_SrgbToLinear(double v);
/// Encodes a linear value: 12.92 v up to 0.0031308, else 1.055 v^(1/2.4) - 0.055.
double VL_LinearToSrgb(double v);

/// D50 luminance Y of linear R, G, B.
double VL_LinearLuminance(double r, double g, double b);

double VL_SrgbToGrey(double r, double g, double b);
uint8_t VL_SrgbToGrey_08(uint8_t r, uint8_t g, uint8_t b);
uint16_t VL_SrgbToGrey_16(uint16_t r, uint16_t g, uint16_t b);
uint32_t VL_SrgbToGrey_32(uint32_t r, uint32_t g, uint32_t b);

} // namespace VL
