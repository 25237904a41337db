/*
 * Fills rectangles with a checker pattern and builds a picture's drop shadow from eight small
 * images. Both fill helpers share one routine and take their tile from file-wide pointers that
 * VL_SetCheckerTiles replaces, with a built-in tile when a pointer is null. The shadow needs the
 * embedded images, so drawing it registers them first.
 */
#include "ImageViewPainting.h"

#include "CachedPixmap.h"
#include "CheckerTile.h"
#include "EmbeddedResourceTree.h"

#include <QPainter>
#include <QRect>
#include <QResource>

#include <algorithm>

// The view's resource tree as rcc's binary form, embedded by the build.
extern const unsigned char vl_imageview_rcc[];

namespace VL {

namespace {

    const CheckerTile* g_tile = nullptr;
    const CheckerTile* g_smallTile = nullptr;

    const CheckerTile& defaultTile()
    {
        // Built on first use and not at load, because pixmaps need a running QGuiApplication.
        static const CheckerTile tile;
        return tile;
    }

    void fillWithTile(QPainter* painter, const QRect& rect, const CheckerTile& tile)
    {
        painter->save();
        painter->setPen(Qt::NoPen);
        painter->setBrush(QBrush(tile.pixmap()));
        // A fixed origin makes neighbouring partial repaints meet without a seam in the pattern.
        painter->setBrushOrigin(0, 0);
        painter->drawRect(rect);
        painter->restore();
    }

    int shadowMargin(const QRect& rect)
    {
        const int longer = std::max(rect.width(), rect.height());
        const int shorter = std::min(rect.width(), rect.height());
        if (longer > 249)
            return 5;
        return shorter < 64 ? 8 : 7;
    }

    QPixmap shadowPiece(const char* name)
    {
        return VL_LoadCachedPixmap(
            QStringLiteral(":/images/navi_shadow_%1.png").arg(QLatin1String(name)));
    }

} // namespace

void VL_RegisterImageViewResources()
{
    // The function-local static is constructed once, so later calls do nothing.
    static const EmbeddedResourceTree tree(vl_imageview_rcc);
}

void VL_SetCheckerTiles(const CheckerTile* tile, const CheckerTile* smallTile)
{
    g_tile = tile;
    g_smallTile = smallTile;
}

void VL_FillCheckerRect(QPainter* painter, const QRect& rect, const QRect& exposed)
{
    const QRect r = rect & exposed;
    if (!r.isEmpty())
        fillWithTile(painter, r, g_tile ? *g_tile : defaultTile());
}

void VL_FillSmallCheckerRect(QPainter* painter, const QRect& rect)
{
    fillWithTile(painter, rect, g_smallTile ? *g_smallTile : defaultTile());
}

void VL_DrawImageShadow(QPainter* painter, const QRect& rect, const QRect& exposed)
{
    if (rect.isEmpty() || rect.contains(exposed))
        return;
    const int m = shadowMargin(rect);
    // The edge strips need at least 2 pixels between the margins: a picture 100 by 17 has margin
    // 8, leaves 1 and gets no shadow, while 18 leaves 2 and gets one.
    if (std::min(rect.width(), rect.height()) - 2 * m <= 1)
        return;
    if (!rect.adjusted(-20, -20, 20, 20).intersects(exposed))
        return;

    VL_RegisterImageViewResources();
    const QPixmap topLeft = shadowPiece("top_left");
    const QPixmap topRight = shadowPiece("top_right");
    const QPixmap bottomLeft = shadowPiece("bottom_left");
    const QPixmap bottomRight = shadowPiece("bottom_right");
    // Every corner is taken as the size of the top-left one.
    const int cw = topLeft.width();
    const int ch = topLeft.height();

    const int left = rect.left() + m + 2 - cw;
    const int top = rect.top() + m + 2 - ch;
    // The + 3 makes the pieces meet, as QRect::right() is the last pixel inside. For a rect from
    // 0, 300 wide, with margin 5 and corners of 12, left is -5, the top strip covers 7 to 296, and
    // the right corner starts at 299 - 5 + 3 = 297.
    const int right = rect.right() - m + 3;
    const int bottom = rect.bottom() - m + 3;
    const int innerLeft = left + cw;
    const int innerTop = top + ch;
    const int innerWidth = rect.width() - 2 * m;
    const int innerHeight = rect.height() - 2 * m;

    painter->drawPixmap(QRect(left, top, cw, ch), topLeft);
    painter->drawPixmap(QRect(right, top, cw, ch), topRight);
    painter->drawPixmap(QRect(left, bottom, cw, ch), bottomLeft);
    painter->drawPixmap(QRect(right, bottom, cw, ch), bottomRight);
    painter->drawTiledPixmap(QRect(innerLeft, top, innerWidth, ch), shadowPiece("top_stretch"));
    painter->drawTiledPixmap(QRect(left, innerTop, cw, innerHeight), shadowPiece("left_stretch"));
    painter->drawTiledPixmap(QRect(right, innerTop, cw, innerHeight), shadowPiece("right_stretch"));
    painter->drawTiledPixmap(
        QRect(innerLeft, bottom, innerWidth, ch), shadowPiece("bottom_stretch"));
}

} // namespace VL
