// Draws the product window's icon at the sizes the window carries and writes their resource
// tree's .qrc.
//
//   ox_window_icon_art <output folder>
//
// "images/ox_icon@16.png" to "@64.png": a rounded tile of deep blue, lit from its upper right,
// with light strands sweeping across it the way the product's default artwork does, under the
// amber wave of the product's mark. Smaller sizes draw fewer, thicker strands, so that each
// stays readable.

#include "ArtTool.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

namespace {

/// The icon on a 64-unit grid scaled to `side` pixels square.
QImage drawIcon(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal unit = side / 64.0;
    p.scale(unit, unit);
    // A pixel in grid units: strokes never get thinner than about one pixel.
    const qreal pixel = 1.0 / unit;

    const QRectF tile(1, 1, 62, 62);
    QLinearGradient ground(tile.topRight(), tile.bottomLeft());
    ground.setColorAt(0, QColor(34, 78, 190));
    ground.setColorAt(0.55, QColor(8, 18, 120));
    ground.setColorAt(1, QColor(4, 8, 64));
    p.setPen(Qt::NoPen);
    p.setBrush(ground);
    p.drawRoundedRect(tile, 12, 12);

    // The light falling on the strands from the upper right.
    QRadialGradient glow(QPointF(48, 14), 40);
    glow.setColorAt(0, QColor(150, 200, 255, 90));
    glow.setColorAt(1, QColor(150, 200, 255, 0));
    p.setBrush(glow);
    p.drawRoundedRect(tile, 12, 12);

    // The strands: each a curve from the lower left to the upper right, fanned out.
    const int strands = side <= 16 ? 2 : side <= 32 ? 3 : 5;
    const qreal width = std::max(side <= 16 ? 2.4 : 1.6, 1.1 * pixel);
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(tile, 12, 12);
    p.setClipPath(clip);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < strands; ++i) {
        const qreal t = strands == 1 ? 0.5 : qreal(i) / (strands - 1);
        QPainterPath strand;
        strand.moveTo(4 + 10 * t, 64);
        strand.cubicTo(18 + 14 * t, 30 - 10 * t, 36 + 6 * t, 46 - 24 * t, 64, 6 + 18 * t);
        // A soft halo under a bright core.
        p.setPen(QPen(QColor(120, 180, 255, 70), width * 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(strand);
        p.setPen(QPen(QColor(220, 238, 255, 235), width, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(strand);
    }
    p.restore();

    // The amber wave of the product's mark across the lower half.
    QPainterPath wave;
    wave.moveTo(12, 50);
    wave.cubicTo(24, 34, 40, 60, 52, 42);
    p.setPen(QPen(QColor(246, 178, 58), std::max(side <= 16 ? 5.0 : 4.0, 1.5 * pixel),
        Qt::SolidLine, Qt::RoundCap));
    p.drawPath(wave);

    // A thin rim, so that the tile stands out on a dark panel as well.
    p.setPen(QPen(QColor(255, 255, 255, 70), pixel));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(tile.adjusted(pixel / 2, pixel / 2, -pixel / 2, -pixel / 2), 12, 12);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    return VL::Art::folderToolMain(argc, argv, QStringLiteral("windowicon.qrc"), [] {
        VL::Art::Pictures pictures;
        for (const int side : { 16, 32, 48, 64 })
            pictures.emplace_back(QStringLiteral("images/ox_icon@%1.png").arg(side),
                drawIcon(side).convertToFormat(QImage::Format_ARGB32));
        return pictures;
    });
}
