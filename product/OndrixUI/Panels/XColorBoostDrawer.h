#pragma once

#include "XAbstractImageDrawer.h"

#include <QColor>

namespace VL {

/// The groove picture of the rendering panel's colour-boost slider: the curve colour in the
/// middle, what "darken" makes of it at the left end and what "lighten" makes of it at the
/// right end. Holds the colour; an invalid colour counts as black. GUI thread only.
class XColorBoostDrawer : public XAbstractImageDrawer {
public:
    /// The picture's height.
    static constexpr int kHeight = 3;

    void setColor(const QColor& color) { m_color = color; }
    const QColor& color() const { return m_color; }

    void draw(QImage& image) override;
    /// (0, 3).
    QSize sizeHint() const override;

    /// The darkened end: each channel c becomes 255 - min(255, 10 (255 - c)); opaque.
    static QColor darkened(const QColor& color);
    /// The lightened end: each channel c becomes min(255, 10 c); opaque.
    static QColor lightened(const QColor& color);

private:
    QColor m_color;
};

} // namespace VL
