#pragma once
// Reference channel orders for the pixel tests, written out from the format documentation
// rather than taken from the code under test.

#include "VLPixelEnums.h"

#include <vector>

namespace VL::Test {

/// Colour channels of each mode (0..7) in storage order.
inline const std::vector<VLE_DIB_COLOR_CHANNEL>& storageOrder(int mode)
{
    static const std::vector<VLE_DIB_COLOR_CHANNEL> orders[8] = {
        {},
        { VLE_CH_GREY },
        { VLE_CH_RED, VLE_CH_GREEN, VLE_CH_BLUE },
        { VLE_CH_BLUE, VLE_CH_GREEN, VLE_CH_RED },
        { VLE_CH_L, VLE_CH_A, VLE_CH_B },
        { VLE_CH_C, VLE_CH_M, VLE_CH_Y, VLE_CH_K },
        { VLE_CH_YY, VLE_CH_CB, VLE_CH_CR },
        { VLE_CH_H, VLE_CH_S, VLE_CH_V },
    };
    return orders[mode];
}

enum class AlphaPlacement { None, Trailing, Leading };

/// Every channel of a direct format in element order, alpha included.
inline std::vector<VLE_DIB_COLOR_CHANNEL> elementOrder(int mode, AlphaPlacement alpha)
{
    std::vector<VLE_DIB_COLOR_CHANNEL> out = storageOrder(mode);
    if (alpha == AlphaPlacement::Leading)
        out.insert(out.begin(), VLE_CH_ALPHA);
    else if (alpha == AlphaPlacement::Trailing)
        out.push_back(VLE_CH_ALPHA);
    return out;
}

} // namespace VL::Test
