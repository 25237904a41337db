#pragma once
// How colour parameters travel through widgets: as a QRgb value (0xAARRGGBB) in a
// QVariant's `uint`. Towards the parameter the colour is read with `QColor(QRgb)`, which is
// opaque, so colours always arrive with full alpha.

#include "VLColorTypes.h"

#include <QtGlobal>

namespace VL {

/// The widget value of an 8-bit colour (channels limited to 0..255), alpha included.
uint VL_ColorToGuiValue(const TRgbQuad<unsigned int>& color);
/// A real colour cast to 8-bit channels (trunc(v * 255.9999), limited to 0..255) first.
uint VL_ColorToGuiValue(const TRgbQuad<double>& color);
/// The 8-bit colour of a widget value; alpha 255.
TRgbQuad<unsigned int> VL_GuiValueToColor(uint value);
/// The real colour (channels / 255) of a widget value; alpha 1.
TRgbQuad<double> VL_GuiValueToRealColor(uint value);

} // namespace VL
