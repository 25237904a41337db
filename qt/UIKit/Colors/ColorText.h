#pragma once
// The text forms of a colour's red, green and blue: hexadecimal for the HTML form and the
// colour editor, decimal for the palette's colour list.

#include <QChar>
#include <QColor>
#include <QString>

namespace VL {

/// Two upper-case hexadecimal digits per channel, zero-filled: orange gives "FF8000", or
/// "FF 80 00" with ' ' as the separator. A null separator joins the pairs directly.
QString VL_FormatRgbHex(QRgb rgb, QChar separator = QChar());
/// Three decimal digits per channel, filled with spaces: "255 128   0" with ' '.
QString VL_FormatRgbDecimal(QRgb rgb, QChar separator = QChar());

} // namespace VL
