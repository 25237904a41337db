// The checker tile: its layout and when its pixmap is rebuilt.

#include "CheckerTile.h"

#include <QImage>

#include <gtest/gtest.h>

namespace VL {

namespace checker_tile_test {

    TEST(CheckerTileTest, TwoEdgesSquareWithTheSecondColourTopLeftAndBottomRight)
    {
        // An edge of 3 gives a pixmap two edges wide and high, hence the 6 by 6 size asserted
        // before any pixel is read.
        const CheckerTile tile(3, Qt::white, QColor(10, 20, 30));
        const QImage image = tile.pixmap().toImage();
        ASSERT_EQ(image.size(), QSize(6, 6));
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) {
                SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ")");
                // The comparisons agree in the top-left and bottom-right squares: (1, 1) gives
                // true == true and (4, 5) gives false == false, so the second colour is due there.
                // At (4, 1) they differ and the first colour is due.
                const bool second = (x < 3) == (y < 3);
                EXPECT_EQ(image.pixel(x, y), second ? qRgb(10, 20, 30) : qRgb(255, 255, 255));
            }
        const CheckerTile initial;
        EXPECT_EQ(initial.edge(), 16);
        EXPECT_EQ(initial.firstColor(), QColor(Qt::white));
        EXPECT_EQ(initial.secondColor(), QColor(230, 230, 230));
    }

    TEST(CheckerTileTest, RebuildsOnlyWhenSomethingChanges)
    {
        CheckerTile tile;
        // The cache key of a QPixmap identifies its contents, so an unchanged key shows that
        // nothing was rebuilt.
        const qint64 first = tile.pixmap().cacheKey();
        // These equal the default values checked above, so the call must keep the pixmap.
        tile.setTile(16, Qt::white, QColor(230, 230, 230));
        EXPECT_EQ(tile.pixmap().cacheKey(), first);
        tile.setTile(8, Qt::white, QColor(230, 230, 230));
        EXPECT_NE(tile.pixmap().cacheKey(), first);
        EXPECT_EQ(tile.pixmap().size(), QSize(16, 16));
        const qint64 second = tile.pixmap().cacheKey();
        tile.setTile(8, Qt::white, QColor(192, 192, 192));
        EXPECT_NE(tile.pixmap().cacheKey(), second);
        // An edge of 0 is drawn as 1, which gives 2 by 2 pixels.
        tile.setTile(0, Qt::white, QColor(192, 192, 192));
        EXPECT_EQ(tile.pixmap().size(), QSize(2, 2));
    }

} // namespace

} // namespace VL
