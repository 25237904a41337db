#pragma once

#include <QColor>
#include <QString>

#include <array>

namespace VL {

/// A colour name with the opaque colour of that CSS colour keyword.
struct WebColor {
    QString name;
    QColor color;
};

/// The 140 CSS colour keywords grouped by hue (pinks, reds, oranges, yellows, browns, greens,
/// cyans, blues, purples, whites, greys); Aqua and Cyan, Fuchsia and Magenta are separate
/// entries of equal value.
using WebColorTable = std::array<WebColor, 140>;

/// A new table (names in CamelCase, "LightGoldenrodYellow").
WebColorTable VL_MakeWebColorTable();

} // namespace VL
