#pragma once
// Constants of the D50-based colour models: sRGB primaries adapted to D50 with the Bradford
// transform, the D50 white and the CIE L* constants.

namespace VL {

/// An XYZ white point.
struct VLS_WhitePoint {
    double X;
    double Y;
    double Z;
};

inline constexpr VLS_WhitePoint VL_D50White { 0.96421991, 1.0, 0.82520699 };

/// Linear sRGB to XYZ (D50): rows X, Y, Z over R, G, B. Each row sums to the white's channel.
inline constexpr double VL_SrgbToXyzD50[3][3] = {
    { 0.43605092, 0.38508309, 0.1430859 },
    { 0.222491, 0.716888, 0.060621 },
    { 0.01392889, 0.09709693, 0.71418117 },
};

/// XYZ (D50) to linear sRGB: rows R, G, B over X, Y, Z.
inline constexpr double VL_XyzD50ToSrgb[3][3] = {
    { 3.1340605, -1.617035, -0.4906508 },
    { -0.9787603, 1.9161379, 0.0334489 },
    { 0.0719434, -0.2289722, 1.4052267 },
};

/// CIE L* constants: epsilon = 216 / 24389 and kappa = 24389 / 27.
inline constexpr double VL_LabEpsilon = 216.0 / 24389.0;
inline constexpr double VL_LabKappa = 24389.0 / 27.0;

} // namespace VL
