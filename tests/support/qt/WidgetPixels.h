#pragma once
// Pixel checks of widgets.

#include <QImage>

class QWidget;

namespace VL::Test {

/// The pixels a widget paints itself, as non-premultiplied ARGB: `grab()` starts from the
/// window colour, which is made transparent for the grab.
QImage grabOwnPixels(QWidget* widget);

} // namespace VL::Test
