#pragma once
// The host's own colour conversions between RGB and its document modes. Simple and documented
// rather than colour-managed; they only have to make the host's documents from image files and
// back, and to answer the colour services.
//
// Unit values run 0..1. Samples run 0..fullScale (255 at 8 bits, 32768 at 16 bits).
// - Grey: 0.299 R + 0.587 G + 0.114 B of the encoded RGB values.
// - CMYK: each sample is the complement of an ink amount (full scale = no ink): K' = max(R, G, B)
//   and C', M', Y' = R, G, B divided by K' (all full scale for black); back: R = C' K'.
// - Lab: CIE L*a*b* relative to D50 over sRGB with its transfer curve, through the
//   Bradford-adapted sRGB matrices. Samples: L' = L / 100 full scale; a' = a + 128 at 8 bits and
//   (a + 128) * 128 at 16 bits (0 lies at 128 or 16384); the same for b.
// All functions are pure and thread-safe.

#include <cstdint>

enum class OXHostMode { Grey, Rgb, Cmyk, Lab };

/// Colour planes of a mode (1, 3, 4, 3).
int oxhostColorPlanes(OXHostMode mode);

double oxhostRgbToGrey(double r, double g, double b);
void oxhostRgbToCmyk(double r, double g, double b, double& c, double& m, double& y, double& k);
void oxhostCmykToRgb(double c, double m, double y, double k, double& r, double& g, double& b);
/// L in 0..100, a and b in about -128..127.
void oxhostRgbToLab(double r, double g, double b, double& l, double& a, double& bb);
void oxhostLabToRgb(double l, double a, double bb, double& r, double& g, double& b);

/// Unit RGB to the mode's samples (oxhostColorPlanes(mode) of them), rounded and clamped.
void oxhostRgbToSamples(
    OXHostMode mode, double r, double g, double b, int fullScale, uint16_t* samples);
/// The mode's samples to unit RGB, clamped to 0..1.
void oxhostSamplesToRgb(
    OXHostMode mode, const uint16_t* samples, int fullScale, double& r, double& g, double& b);
