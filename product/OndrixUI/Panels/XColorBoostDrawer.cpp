/*
 * Paints a horizontal three-stop gradient from the stored colour, with both ends computed by a
 * tenfold stretch of its channels, clamped to a byte.
 */
#include "XColorBoostDrawer.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace VL {

namespace {

    /// Ten times the value, held within 0..255 and truncated.
    int boosted(double value) { return int(std::min(255.0, std::max(0.0, 10.0 * value))); }

    /// An invalid colour reads 0 in every channel.
    QColor readable(const QColor& color) { return color.isValid() ? color : QColor(0, 0, 0, 0); }

} // namespace

QSize XColorBoostDrawer::sizeHint() const { return QSize(0, kHeight); }

// Stretches each channel's distance from 255: 250 is 5 away, which becomes 50 and gives 205.
// Channels of 229 or less end at 0.
QColor XColorBoostDrawer::darkened(const QColor& color)
{
    const QColor c = readable(color);
    return QColor(255 - boosted(255.0 - c.red()), 255 - boosted(255.0 - c.green()),
        255 - boosted(255.0 - c.blue()), 255);
}

QColor XColorBoostDrawer::lightened(const QColor& color)
{
    // A channel of 20 gives 200; from 26 up it is held at 255.
    const QColor c = readable(color);
    return QColor(boosted(c.red()), boosted(c.green()), boosted(c.blue()), 255);
}

void XColorBoostDrawer::draw(QImage& image)
{
    const QRect r = image.rect();
    QLinearGradient gradient(r.left(), r.top(), r.right(), r.top());
    gradient.setColorAt(0, darkened(m_color));
    gradient.setColorAt(0.5, readable(m_color));
    gradient.setColorAt(1, lightened(m_color));
    QPainter painter(&image);
    // Overwrites the old pixels, so a translucent middle colour keeps its own alpha instead of
    // blending with them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(r, gradient);
}

} // namespace VL
