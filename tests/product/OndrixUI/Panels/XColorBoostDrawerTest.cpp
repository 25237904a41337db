// The colour-boost groove: darkened colour, curve colour, lightened colour, left to right.

#include "XColorBoostDrawer.h"

#include "OndrixPanelsTestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

namespace VL {
namespace x_color_boost_drawer_test {

    // Draws the groove 201 pixels wide, so that pixel 100 is the exact middle, and samples both
    // ends and the middle in each of the three rows. The expected ends follow one rule per
    // channel: ten times the distance from white on the left, ten times the value on the right,
    // both held within 0 to 255. Blue 64 therefore gives 255 - 1910, held at 0, and 640, held at
    // 255.
    TEST(XColorBoostDrawerTest, ThreePixelsHighFromDarkenedThroughTheColourToLightened)
    {
        EXPECT_EQ(XColorBoostDrawer().sizeHint().height(), 3);
        const struct {
            const char* name;
            QColor colour;
            QColor left;
            QColor right;
        } cases[] = {
            { "white", QColor(255, 255, 255), QColor(255, 255, 255), QColor(255, 255, 255) },
            { "grey 128", QColor(128, 128, 128), QColor(0, 0, 0), QColor(255, 255, 255) },
            { "dark blue", QColor(0, 0, 64), QColor(0, 0, 0), QColor(0, 0, 255) },
            // 10 x (255 - 240) = 150 below white; 10 x 20 = 200.
            { "light with some dark", QColor(240, 20, 250), QColor(105, 0, 205),
                QColor(255, 200, 255) },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            XColorBoostDrawer drawer;
            drawer.setColor(c.colour);
            QImage image(201, 3, QImage::Format_ARGB32);
            // nearColour compares alpha too, so a pixel the drawer leaves untouched stays
            // transparent and fails.
            image.fill(Qt::transparent);
            drawer.draw(image);
            for (int y = 0; y < 3; ++y) {
                EXPECT_TRUE(VL::Test::nearColour(image.pixelColor(0, y), c.left, 3));
                EXPECT_TRUE(VL::Test::nearColour(image.pixelColor(100, y), c.colour, 3));
                EXPECT_TRUE(VL::Test::nearColour(image.pixelColor(200, y), c.right, 3));
            }
        }
    }

    // No setColor call here: with channels at 0 both ends come out black, yet they must still be
    // opaque.
    TEST(XColorBoostDrawerTest, WithoutAColourTheChannelsReadZero)
    {
        XColorBoostDrawer drawer;
        QImage image(101, 3, QImage::Format_ARGB32);
        drawer.draw(image);
        EXPECT_TRUE(VL::Test::nearColour(image.pixelColor(0, 1), QColor(0, 0, 0, 255), 3));
        EXPECT_TRUE(VL::Test::nearColour(image.pixelColor(100, 1), QColor(0, 0, 0, 255), 3));
    }

} // namespace
} // namespace VL
