// The filler shows its picture centred once it is more than 10 pixels taller than it.

#include "PaddingWidget.h"

#include "ColorsTestSupport.h"
#include "VantorelStyle.h"
#include "WidgetPixels.h"

#include <QPixmap>

#include <gtest/gtest.h>

namespace VL {
namespace padding_widget_test {

    TEST(PaddingWidgetTest, EmptyUnlessTallerThanThePicturePlusTen)
    {
        // The style registers the kit's images; it need not be installed.
        const VantorelStyle style;
        const QPixmap picture(QStringLiteral(":/images/padding_pat.png"));
        ASSERT_FALSE(picture.isNull());
        const int ph = picture.height();
        for (const int height : { ph, ph + 10, ph + 11, ph + 40 }) {
            SCOPED_TRACE(height);
            PaddingWidget padding;
            padding.resize(60, height);
            const QImage pixels = VL::Test::grabOwnPixels(&padding);
            int painted = 0;
            QRect where;
            for (int y = 0; y < pixels.height(); ++y)
                for (int x = 0; x < pixels.width(); ++x)
                    if (qAlpha(pixels.pixel(x, y)) != 0) {
                        ++painted;
                        where |= QRect(x, y, 1, 1);
                    }
            if (height <= ph + 10) {
                EXPECT_EQ(painted, 0);
                continue;
            }
            EXPECT_GT(painted, 0);
            // At its own size, centred on ((w − 1) / 2, (h − 1) / 2).
            QRect expected(QPoint(0, 0), picture.size());
            expected.moveCenter(QPoint(59 / 2, (height - 1) / 2));
            EXPECT_TRUE(expected.contains(where));
        }
    }

} // namespace
} // namespace VL
