/*
 * Paints the zoom control's wedge into whatever image it is handed, scaling bars, shading and
 * diagonal to that image's width and height.
 */
#include "XZoomDrawer.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace VL {

namespace {

    constexpr int kHeight = 12;

} // namespace

QSize XZoomDrawer::sizeHint() const { return QSize(0, kHeight); }

void XZoomDrawer::draw(QImage& image)
{
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = image.width();
    const double h = image.height();

    const QColor base(108, 120, 138);
    QLinearGradient shade(0, 0, 0, h);
    shade.setColorAt(0, base.lighter(110));
    shade.setColorAt(0.5, base);
    shade.setColorAt(1, base.darker(110));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shade);
    // Bars on every other pixel, each as high as the wedge is at its left edge.
    for (double x = 0.5; x < w; x += 1.0) {
        if (int(x) % 2 != 0)
            continue;
        // In a 100 x 12 image the bar at x = 50.5 gets g = 11 * 50.5 / 100 = 5.56 and starts at y
        // = 5.44; its height of h + 1 overshoots the bottom, where the image clips it.
        const double g = (h - 1) * x / w;
        painter.drawRect(QRectF(x, h - g - 1, 1.5, h + 1));
    }

    painter.setPen(QColor(32, 32, 32, 128));
    painter.drawLine(QPointF(0.5, h - 0.5), QPointF(w - 0.5, 0.5));
}

} // namespace VL
