/*
 * Writes red, green and blue, in that order, through one shared helper; the alpha in the `QRgb` is
 * ignored.
 */
#include "ColorText.h"

namespace VL {

namespace {

    QString formatRgb(QRgb rgb, QChar separator, int width, int base, QChar fill)
    {
        QString text;
        for (const int channel : { qRed(rgb), qGreen(rgb), qBlue(rgb) }) {
            // Appending a null `QChar` would put a U+0000 character into the text, so it is
            // skipped.
            if (!text.isEmpty() && !separator.isNull())
                text += separator;
            text += QStringLiteral("%1").arg(channel, width, base, fill);
        }
        // `arg` writes hexadecimal digits in lower case.
        return text.toUpper();
    }

} // namespace

QString VL_FormatRgbHex(QRgb rgb, QChar separator)
{
    return formatRgb(rgb, separator, 2, 16, QLatin1Char('0'));
}

QString VL_FormatRgbDecimal(QRgb rgb, QChar separator)
{
    return formatRgb(rgb, separator, 3, 10, QLatin1Char(' '));
}

} // namespace VL
