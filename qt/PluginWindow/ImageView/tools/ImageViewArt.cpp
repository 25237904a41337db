// Draws the image view's own pictures and writes their resource tree's .qrc.
//
//   vl_imageview_art <output folder>
//
// The drop shadow: one soft grey shadow of a square, cut into four corners and four edge
// strips (nine-patch fashion, the middle left out) that the view places around a picture.
// The zoom cursor: a magnifying glass with a plus in its lens. The overlay controls: the
// round turn button (plain and hovered) and the ridges on the scroll strips' grips.

#include "ArtTool.h"

#include <QImage>
#include <QPainter>

#include <utility>
#include <vector>

namespace {

/// Edge of a shadow corner; the whole shadow is three corners square.
constexpr int kPiece = 16;
/// Where the shadow's solid body starts inside the whole shadow, and how far it fades out.
constexpr int kBodyInset = 10;
constexpr int kFade = 7;

QImage drawShadow()
{
    QImage image(3 * kPiece, 3 * kPiece, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Rings of faint black laid over each other: the alpha adds up towards the body. The
    // corner radius grows with the ring so that every ring's straight part starts at the
    // same place and the edge strips stay uniform along their length.
    const QRectF body(
        kBodyInset, kBodyInset, 3 * kPiece - 2 * kBodyInset, 3 * kPiece - 2 * kBodyInset);
    painter.setBrush(QColor(0, 0, 0, 13));
    for (int i = 2 * kFade; i >= 0; --i) {
        const qreal grow = i / 2.0;
        painter.drawRoundedRect(body.adjusted(-grow, -grow, grow, grow), grow, grow);
    }
    return image;
}

QImage drawZoomCursor()
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(12.5, 12.5);
    const qreal radius = 8;
    // White under black so that the cursor shows on dark and light pictures alike.
    painter.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(19, 19), QPointF(28, 28));
    painter.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(19, 19), QPointF(28, 28));
    painter.setPen(QPen(Qt::white, 4));
    painter.setBrush(QColor(230, 240, 255, 150));
    painter.drawEllipse(centre, radius, radius);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawEllipse(centre, radius, radius);
    painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(centre.x() - 4, centre.y()), QPointF(centre.x() + 4, centre.y()));
    painter.drawLine(QPointF(centre.x(), centre.y() - 4), QPointF(centre.x(), centre.y() + 4));
    return image;
}

/// The overlay button that turns the split: a dark round button with two arrows chasing each
/// other round its centre; lighter while hovered.
QImage drawTurnButton(bool hover)
{
    QImage image(27, 27, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(1.5, 1.5, 24, 24);
    painter.setPen(QPen(QColor(255, 255, 255, hover ? 220 : 160), 1.5));
    painter.setBrush(hover ? QColor(70, 90, 120, 230) : QColor(30, 32, 36, 200));
    painter.drawEllipse(disc);
    const QColor ink = hover ? QColor(255, 255, 255) : QColor(225, 228, 232);
    painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    const QRectF ring(7.5, 7.5, 12, 12);
    // Two arcs of 120 degrees, each ending in an arrow head pointing round the ring.
    painter.drawArc(ring, 30 * 16, 120 * 16);
    painter.drawArc(ring, 210 * 16, 120 * 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    const QPointF heads[2][3] = {
        { { 5.0, 11.0 }, { 10.0, 11.0 }, { 7.5, 15.0 } },
        { { 22.0, 16.0 }, { 17.0, 16.0 }, { 19.5, 12.0 } },
    };
    for (const auto& head : heads)
        painter.drawPolygon(head, 3);
    return image;
}

/// The ridges in the middle of a scroll strip's grip: three lines across the strip.
QImage drawGripMark(bool horizontal)
{
    const QSize size = horizontal ? QSize(7, 5) : QSize(5, 7);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    for (int i = 0; i < 3; ++i) {
        const QRect ridge = horizontal ? QRect(i * 3, 0, 1, 5) : QRect(0, i * 3, 5, 1);
        painter.fillRect(ridge, QColor(255, 255, 255, 200));
        painter.fillRect(
            ridge.translated(horizontal ? 1 : 0, horizontal ? 0 : 1), QColor(0, 0, 0, 90));
    }
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    return VL::Art::folderToolMain(argc, argv, QStringLiteral("imageview.qrc"), [] {
        const QImage shadow = drawShadow();
        const int p = kPiece;
        const std::vector<std::pair<QString, QImage>> images {
            { QStringLiteral("navi_shadow_top_left"), shadow.copy(0, 0, p, p) },
            { QStringLiteral("navi_shadow_top_right"), shadow.copy(2 * p, 0, p, p) },
            { QStringLiteral("navi_shadow_bottom_left"), shadow.copy(0, 2 * p, p, p) },
            { QStringLiteral("navi_shadow_bottom_right"), shadow.copy(2 * p, 2 * p, p, p) },
            { QStringLiteral("navi_shadow_top_stretch"), shadow.copy(p, 0, p, p) },
            { QStringLiteral("navi_shadow_left_stretch"), shadow.copy(0, p, p, p) },
            { QStringLiteral("navi_shadow_right_stretch"), shadow.copy(2 * p, p, p, p) },
            { QStringLiteral("navi_shadow_bottom_stretch"), shadow.copy(p, 2 * p, p, p) },
            { QStringLiteral("navi_zoom_cursor"), drawZoomCursor() },
            { QStringLiteral("navi_rotate_views"), drawTurnButton(false) },
            { QStringLiteral("navi_rotate_views_hover"), drawTurnButton(true) },
            { QStringLiteral("scrollbar_grip_horz"), drawGripMark(true) },
            { QStringLiteral("scrollbar_grip_vert"), drawGripMark(false) },
        };
        VL::Art::Pictures pictures;
        for (const auto& [name, image] : images)
            pictures.emplace_back(QStringLiteral("images/") + name + QStringLiteral(".png"),
                image.convertToFormat(QImage::Format_ARGB32));
        return pictures;
    });
}
