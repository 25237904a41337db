/*
 * Packs colours into one QRgb integer and unpacks them through QColor; real colours pass through
 * the 8-bit overload, so a widget holds them in steps of 1/255.
 */
#include "GuiColorValue.h"

#include <QColor>

#include <algorithm>

namespace VL {

namespace {

    // Limited while still unsigned: 300 gives 255, and a number above INT_MAX cannot turn negative
    // in the cast.
    int channel(unsigned int v) { return int(std::min(v, 255u)); }

} // namespace

uint VL_ColorToGuiValue(const TRgbQuad<unsigned int>& color)
{
    return QColor(channel(color.r), channel(color.g), channel(color.b), channel(color.a)).rgba();
}

uint VL_ColorToGuiValue(const TRgbQuad<double>& color)
{
    return VL_ColorToGuiValue(VL_DataCast_64to08::cast(color));
}

TRgbQuad<unsigned int> VL_GuiValueToColor(uint value)
{
    const QColor color(static_cast<QRgb>(value));
    return { unsigned(color.red()), unsigned(color.green()), unsigned(color.blue()),
        unsigned(color.alpha()) };
}

TRgbQuad<double> VL_GuiValueToRealColor(uint value)
{
    const QColor color(static_cast<QRgb>(value));
    return { color.redF(), color.greenF(), color.blueF(), color.alphaF() };
}

} // namespace VL
