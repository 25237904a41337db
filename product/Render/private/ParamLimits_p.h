#pragma once
// The comparison the product's parameter records share; their limits are in OXParams.h.

#include <cmath>

namespace VL::ParamLimits {

/// |a - b| < eps.
inline bool within(double a, double b, double eps) { return std::fabs(a - b) < eps; }

} // namespace VL::ParamLimits
