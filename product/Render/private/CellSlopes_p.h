#pragma once
// How far the grid's interpolated target y can move inside one cell: the rasteriser passes the
// parts of a cell whose points cannot reach the rows it draws.

#include "PtMappingArray2D.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace VL {

/// The range of a cubic interpolation between b and c of the nodes a, b, c, d, at any
/// position 0..1: the weights of b and c lie in 0..1 and those of a and d in -0.0642..0,
/// so the value stays within b..c widened by 0.0642 (|a - b| + |d - b|).
/// The bound with room for the tables' rounding (their weights of a and d reach -0.0642).
constexpr double kCubicOvershoot = 0.07;

/// Room for the rounding of the interpolation tables and of the float sums around targets of
/// at most `largest` in magnitude.
inline double roundingRoom(double largest) { return 1e-4 * largest + 0.01; }

/// The largest slope, per unit of position, of the cubic through the nodes a, b, c, d between
/// b and c: its derivative there is (c - b) + α ((b - a) - (c - b)) + γ ((d - c) - (c - b)),
/// with α and γ in -1/6..1/3.
inline double cubicSlope(double a, double b, double c, double d)
{
    const double middle = c - b;
    return std::fabs(middle) + (std::fabs(b - a - middle) + std::fabs(d - c - middle)) / 3.0;
}

/// The largest bend (second derivative) of the same cubic between b and c: it moves linearly
/// from a - 2b + c at b to b - 2c + d at c.
inline double cubicBend(double a, double b, double c, double d)
{
    return std::max(std::fabs(a - 2.0 * b + c), std::fabs(b - 2.0 * c + d));
}

/// Bounds on the slopes and bends of the target y over one cell, per unit of source along u
/// and v, and room for the rounding of the tables and of the float sums.
struct CellSlopes {
    float u;
    float v;
    float bendU;
    float bendV;
    float margin;

    /// How far beyond its corners' range the target y of a point of the part of the cell
    /// spanning extentU x extentV of source can lie. Each point is the surface at table
    /// positions between those of the corners (each within half a table step of its source),
    /// so within half the part's extent of the nearest corner along each axis; and it lies
    /// within the bends times an eighth of the extents squared of the bilinear blend of the
    /// corners, which stays within their range. The lesser of the two.
    float reach(float extentU, float extentV, float tableStep) const
    {
        const float du = extentU + 2.0f * tableStep;
        const float dv = extentV + 2.0f * tableStep;
        return std::min(0.5f * (u * du + v * dv), 0.125f * (bendU * du * du + bendV * dv * dv))
            + margin;
    }
};

/// The bounds of the cell whose top left grid point is column u, row v: along a source axis
/// the surface is a sum of the cubics of the four grid lines across it, with weights in
/// -0.0642..1 adding up to 1, so its slope and bend stay within those of the two inner lines
/// widened by the outer ones. None where the neighbourhood holds a target that is not finite
/// or too large to bound.
inline std::optional<CellSlopes> cellSlopes(const PointGrid& grid, int32_t u, int32_t v)
{
    double y[4][4];
    double largest = 0.0;
    for (int32_t r = 0; r < 4; ++r) {
        const PointMapping* p = grid.rowPtr(v - 1 + r) + u - 1;
        for (int32_t c = 0; c < 4; ++c) {
            y[r][c] = p[c].target.y();
            if (!(std::fabs(y[r][c]) < 1e30))
                return std::nullopt;
            largest = std::max(largest, std::fabs(y[r][c]));
        }
    }
    double slopes[2][4];
    double bends[2][4];
    for (int32_t i = 0; i < 4; ++i) {
        slopes[0][i] = cubicSlope(y[i][0], y[i][1], y[i][2], y[i][3]);
        slopes[1][i] = cubicSlope(y[0][i], y[1][i], y[2][i], y[3][i]);
        bends[0][i] = cubicBend(y[i][0], y[i][1], y[i][2], y[i][3]);
        bends[1][i] = cubicBend(y[0][i], y[1][i], y[2][i], y[3][i]);
    }
    const auto across = [](const double(&s)[4]) {
        return float(
            (1.0 + 2.0 * kCubicOvershoot) * std::max(s[1], s[2]) + kCubicOvershoot * (s[0] + s[3]));
    };
    return CellSlopes { across(slopes[0]), across(slopes[1]), across(bends[0]), across(bends[1]),
        float(roundingRoom(largest)) };
}

} // namespace VL
