#pragma once
// The product's parameter limits and defaults (OXParams.h) as the panels show them: multiplied
// by the scale of the widget's adapter (100 for a fraction shown in percent) and rounded half
// away from zero to the whole numbers of an integer spin box or slider.

#include "OXParams.h"

#include <cmath>

namespace VL {

/// The scale of `GuiDataAdapter_Percentage` and `GuiDataAdapter_PercentageD`.
inline constexpr int kPercent = 100;

struct OXShownRange {
    int minimum;
    int maximum;
};

inline OXShownRange VL_ShownRange(OXParam param, int scale = 1)
{
    const OXParamSpec& row = oxParam(param);
    return { int(std::lround(row.minimum * scale)), int(std::lround(row.maximum * scale)) };
}

inline int VL_ShownDefault(OXParam param, int scale = 1)
{
    return int(std::lround(oxParam(param).defaultValue * scale));
}

} // namespace VL
