#pragma once
// Clamping helpers shared by the product's parameter records.

#include <cmath>
#include <cstdint>

namespace VL::ParamLimits {

/// x limited to lo..hi; a non-finite x becomes the field's default.
inline double clampReal(double x, double lo, double hi, double fallback)
{
    if (!std::isfinite(x))
        return fallback;
    return x < lo ? lo : (x > hi ? hi : x);
}

inline int32_t clampInt(int32_t x, int32_t lo, int32_t hi)
{
    return x < lo ? lo : (x > hi ? hi : x);
}

/// |a - b| < eps.
inline bool within(double a, double b, double eps) { return std::fabs(a - b) < eps; }

} // namespace VL::ParamLimits
