#pragma once

#include "XAbstractImageDrawer.h"

namespace VL {

/// The groove picture of the curve panel's spread slider: a row of 7, 5 or 3 ellipses (as
/// many as fit 13 pixels apart), tall and thin at the "heighten" end, a dot in the middle and
/// wide and flat at the "widen" end. A groove narrower than 39 pixels stays empty. Stateless.
class XSurfaceSpreadDrawer : public XAbstractImageDrawer {
public:
    /// The picture's height.
    static constexpr int kHeight = 13;

    void draw(QImage& image) override;
    /// (0, 13).
    QSize sizeHint() const override;
};

} // namespace VL
