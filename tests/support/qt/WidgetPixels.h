#pragma once
// Pixel checks of widgets.

#include <QColor>
#include <QImage>

class QWidget;

namespace VL::Test {

/// The pixels a widget paints itself, as non-premultiplied ARGB: `grab()` starts from the
/// window colour, which is made transparent for the grab.
QImage grabOwnPixels(QWidget* widget);

/// A control and its open pop-up on one picture, each at its place on the screen, on a dark
/// ground with a margin of 4 pixels.
QImage grabWithPopup(QWidget* control, QWidget* popup);

/// The contrast ratio of two colours, from 1 (equal) to 21 (black on white), over their
/// relative sRGB luminances as readability guidelines define it.
double contrastRatio(const QColor& a, const QColor& b);

} // namespace VL::Test
