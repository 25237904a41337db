#pragma once
// Enumerations naming pixel modes, channels and standard palettes; shared by creation
// records, pixel formats, cursors and palettes.

#include <cstdint>

namespace VL {

enum VLE_DIB_MODE : int32_t {
    VLE_DIB_MODE_NONE = -1,
    VLE_DIB_MODE_INDEXED = 0,
    VLE_DIB_MODE_GREY = 1,
    VLE_DIB_MODE_RGB = 2, // stored R, G, B
    VLE_DIB_MODE_BGR = 3, // stored B, G, R: the memory order of 32-bit platform bitmaps
    VLE_DIB_MODE_LAB = 4,
    VLE_DIB_MODE_CMYK = 5,
    VLE_DIB_MODE_YCBCR = 6,
    VLE_DIB_MODE_HSV = 7,
};

enum VLE_DIB_COLOR_CHANNEL : int32_t {
    VLE_CH_ALL = -1,
    VLE_CH_BLUE = 0,
    VLE_CH_GREEN = 1,
    VLE_CH_RED = 2,
    VLE_CH_GREY = 3,
    VLE_CH_ALPHA = 4,
    VLE_CH_L = 5,
    VLE_CH_A = 6,
    VLE_CH_B = 7,
    VLE_CH_C = 8,
    VLE_CH_M = 9,
    VLE_CH_Y = 10,
    VLE_CH_K = 11,
    VLE_CH_YY = 12,
    VLE_CH_CB = 13,
    VLE_CH_CR = 14,
    VLE_CH_H = 15,
    VLE_CH_S = 16,
    VLE_CH_V = 17,
    VLE_CH_COUNT = 18,
};

/// Standard palette kinds for 8-bit indexed palettes created without entries.
enum VLE_DIB_PALETTE : int32_t {
    VLE_PALETTE_GREY = 0,
    VLE_PALETTE_CUBE_1 = 1,
    VLE_PALETTE_CUBE_2 = 2,
    VLE_PALETTE_CUBE_3 = 3,
};

} // namespace VL
