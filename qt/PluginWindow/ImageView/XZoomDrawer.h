#pragma once

#include "XAbstractImageDrawer.h"

namespace VL {

/// The zoom control's picture strip, 12 pixels high: a wedge of thin bars rising from one
/// pixel at the left to the full height at the right, under a diagonal line.
class XZoomDrawer : public XAbstractImageDrawer {
public:
    void draw(QImage& image) override;
    QSize sizeHint() const override;
};

} // namespace VL
