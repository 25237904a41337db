#pragma once
// RGB and grey to and from CMYK without a profile or ink model. Each CMYK channel is the
// complement of an ink amount: K is the largest of R, G and B, and C, M, Y are R, G, B relative
// to it, so full scale in all four channels is white and 0 in all four is black.
//
// Depth suffixes: _08 (full scale 255), _16 (32768), _32 (2^30), _64 (reals 0..1). Integer
// results are truncated. Inputs are passed by value and outputs returned through references in
// the colour order of the name. All functions are pure and may run on any thread.

#include <cstdint>

namespace VL {

void VL_RgbToCmyk_08(
    uint8_t r, uint8_t g, uint8_t b, uint8_t& c, uint8_t& m, uint8_t& y, uint8_t& k);
void VL_RgbToCmyk_16(
    uint16_t r, uint16_t g, uint16_t b, uint16_t& c, uint16_t& m, uint16_t& y, uint16_t& k);
void VL_RgbToCmyk_32(
    uint32_t r, uint32_t g, uint32_t b, uint32_t& c, uint32_t& m, uint32_t& y, uint32_t& k);
/// A K below 1e-6 passes r, g, b and K through unchanged.
void VL_RgbToCmyk_64(double r, double g, double b, double& c, double& m, double& y, double& k);

void VL_CmykToRgb_08(
    uint8_t c, uint8_t m, uint8_t y, uint8_t k, uint8_t& r, uint8_t& g, uint8_t& b);
void VL_CmykToRgb_16(
    uint16_t c, uint16_t m, uint16_t y, uint16_t k, uint16_t& r, uint16_t& g, uint16_t& b);
void VL_CmykToRgb_32(
    uint32_t c, uint32_t m, uint32_t y, uint32_t k, uint32_t& r, uint32_t& g, uint32_t& b);
void VL_CmykToRgb_64(double c, double m, double y, double k, double& r, double& g, double& b);

void VL_GreyToCmyk_08(uint8_t grey, uint8_t& c, uint8_t& m, uint8_t& y, uint8_t& k);
void VL_GreyToCmyk_16(uint16_t grey, uint16_t& c, uint16_t& m, uint16_t& y, uint16_t& k);
void VL_GreyToCmyk_32(uint32_t grey, uint32_t& c, uint32_t& m, uint32_t& y, uint32_t& k);
void VL_GreyToCmyk_64(double grey, double& c, double& m, double& y, double& k);

/// Grey of the RGB colour with the weights 0.3, 0.59, 0.11 (77, 151, 28 / 256 in integers).
uint8_t VL_CmykToGrey_08(uint8_t c, uint8_t m, uint8_t y, uint8_t k);
uint16_t VL_CmykToGrey_16(uint16_t c, uint16_t m, uint16_t y, uint16_t k);
uint32_t VL_CmykToGrey_32(uint32_t c, uint32_t m, uint32_t y, uint32_t k);
double VL_CmykToGrey_64(double c, double m, double y, double k);

} // namespace VL
