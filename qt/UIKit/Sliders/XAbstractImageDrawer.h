#pragma once

#include <QSize>

class QImage;

namespace VL {

/// Paints the picture strip of an image slider (`XImageSlider`). Owned by the slider's
/// picture holder.
class XAbstractImageDrawer {
public:
    virtual ~XAbstractImageDrawer() = default;
    /// Paints the whole picture into `image` (32-bit ARGB, the strip's size).
    virtual void draw(QImage& image) = 0;
    /// Only the height is used: the strip's fixed height.
    virtual QSize sizeHint() const = 0;
};

} // namespace VL
