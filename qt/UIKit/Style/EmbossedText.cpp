/*
 * Draws a text with its shadow copies into a transparent pixmap once and copies that pixmap on
 * later paints. VL_DrawEmbossedText() first checks that a copy would match direct drawing, then
 * looks the pixmap up by a key of everything that shapes it. Whatever fails the check is drawn
 * straight through the callback.
 */
#include "EmbossedText.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QTransform>

#include <cmath>

namespace VL {

namespace {

    // Room around the text's rectangle for the copies (at most 2 pixels right and 1 down),
    // the disabled etching (1 right and down) and glyphs reaching past a rectangle they fit.
    constexpr int kMargin = 4;

    int g_renders = 0;

    // A corner at 12.5 would make the copy fall between pixels and blur; the tolerance only
    // absorbs floating-point error.
    bool onPixelGrid(double value) { return std::abs(value - std::round(value)) < 1e-9; }

    QString colourKey(const QColor& colour) { return QString::number(colour.rgba64(), 16); }

    // The position is left out, so equal texts in different places share a pixmap. The text is
    // appended after the arg() calls, so a "%1" in it is not taken for a placeholder.
    QString cacheKey(const QPainter* painter, const QRect& rect, int flags, const QString& text,
        const QString& look, qreal ratio)
    {
        const QPen& pen = painter->pen();
        return QStringLiteral("vl-emboss|%1|%2x%3|%4|%5|%6|%7|%8|%9|")
                   .arg(look)
                   .arg(rect.width())
                   .arg(rect.height())
                   .arg(flags)
                   .arg(painter->font().key(), colourKey(pen.color()))
                   .arg(pen.widthF())
                   .arg(colourKey(painter->background().color()))
                   .arg(int(painter->layoutDirection()) * 1000 + int(painter->renderHints()))
            + QString::number(ratio) + QLatin1Char('|') + text;
    }

} // namespace

void VL_DrawEmbossedText(QPainter* painter, const QRect& rect, int flags, const QString& text,
    const QString& look, const std::function<void(QPainter*, const QRect&)>& draw)
{
    const QPaintDevice* device = painter->device();
    const qreal ratio = device != nullptr ? device->devicePixelRatioF() : 1.0;
    const QTransform transform = painter->deviceTransform();
    // With a pixel ratio of 1.5 and no offset, a rectangle at (10, 5) has its corner at (6, 1),
    // which maps to (9, 1.5): off the grid, so drawn directly.
    const QPointF corner = transform.map(QPointF(rect.topLeft() - QPoint(kMargin, kMargin)));
    // The key records only the pen's colour and width, so other pen styles and brushes are
    // excluded. Opacity is too, because blending overlapping copies one by one differs from
    // blending the finished pixmap once.
    const bool cacheable = transform.type() <= QTransform::TxScale
        && transform.m11() == ratio && transform.m22() == ratio && onPixelGrid(corner.x())
        && onPixelGrid(corner.y()) && !(flags & Qt::TextDontClip) && rect.isValid()
        && painter->pen().style() == Qt::SolidLine
        && painter->pen().brush().style() == Qt::SolidPattern
        && painter->opacity() == 1.0
        && painter->compositionMode() == QPainter::CompositionMode_SourceOver;
    if (!cacheable) {
        draw(painter, rect);
        return;
    }

    const QString key = cacheKey(painter, rect, flags, text, look, ratio);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        // A 100 x 20 rectangle gives 108 x 28, or 216 x 56 device pixels at a ratio of 2.
        const QSize size = rect.size() + QSize(2 * kMargin, 2 * kMargin);
        pixmap = QPixmap(size * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        // The font as the device resolved it: a pixmap of another resolution would size a
        // font given in points otherwise.
        if (pixmap.logicalDpiY() != device->logicalDpiY()) {
            draw(painter, rect);
            return;
        }
        {
            // The inner scope ends this painter before the pixmap is cached and drawn.
            QPainter local(&pixmap);
            local.setRenderHints(painter->renderHints());
            local.setFont(painter->font());
            local.setPen(painter->pen());
            local.setBackground(painter->background());
            local.setLayoutDirection(painter->layoutDirection());
            draw(&local, QRect(QPoint(kMargin, kMargin), rect.size()));
        }
        ++g_renders;
        QPixmapCache::insert(key, pixmap);
    }
    // Moved back by the margin, so the text lands on `rect` itself.
    painter->drawPixmap(rect.topLeft() - QPoint(kMargin, kMargin), pixmap);
}

int VL_EmbossedTextRenders() { return g_renders; }

} // namespace VL
