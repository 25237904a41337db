#pragma once

#include <QColor>

namespace VL {

/// The transparency grid's values: the edge of the checker squares in pixels and the two
/// checker colours (QRgb, 0xAARRGGBB). Copied and compared field by field.
struct GridPreferences {
    int checkerSize = 16;
    QRgb color1 = 0xFFFFFFFF;
    QRgb color2 = 0xFFC0C0C0;

    friend bool operator==(const GridPreferences&, const GridPreferences&) = default;
};

} // namespace VL
