// The drawn anchor icons, edge by edge: the centre square and, for each anchor, the part of
// the frame that lies towards it.

#include "AnchorIcons.h"

#include "LocksTestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

namespace VL {
namespace anchor_icons_test {

    using VL::Test::isLit;

    struct Edges {
        bool top;
        bool bottom;
        bool left;
        bool right;
    };

    struct IconCase {
        const char* anchor;
        Edges visible;
    };

    const IconCase kIcons[] = {
        { "top-left", { true, false, true, false } },
        { "top", { true, false, false, false } },
        { "top-right", { true, false, false, true } },
        { "left", { false, false, true, false } },
        { "centre", { false, false, false, false } },
        { "right", { false, false, false, true } },
        { "bottom-left", { false, true, true, false } },
        { "bottom", { false, true, false, false } },
        { "bottom-right", { false, true, false, true } },
    };

    // The frame's edges lie on the clip's border: rows and columns 2 and 9.
    constexpr int kNear = 2;
    constexpr int kFar = 9;

    TEST(AnchorIconsTest, EachAnchorShowsTheFrameEdgesTowardsIt)
    {
        const QColor frameColour = QColor(192, 192, 192).darker(120);
        for (int type = 0; type < 9; ++type) {
            const IconCase& c = kIcons[type];
            SCOPED_TRACE(c.anchor);
            const QImage icon = VL_AnchorIcon(type).toImage();
            ASSERT_EQ(icon.size(), QSize(12, 12));

            // The square, 4..6 both ways, in the lighter grey only at the centre.
            const QColor square = type == 4 ? QColor(192, 192, 192) : frameColour;
            for (int y = 4; y <= 6; ++y)
                for (int x = 4; x <= 6; ++x)
                    EXPECT_EQ(icon.pixel(x, y), square.rgb()) << x << "," << y;
            EXPECT_FALSE(isLit(icon, 3, 5));
            EXPECT_FALSE(isLit(icon, 7, 5));
            EXPECT_FALSE(isLit(icon, 5, 3));
            EXPECT_FALSE(isLit(icon, 5, 7));

            // Each edge checked along its middle, away from the rounded corners.
            for (int i = 4; i <= 7; ++i) {
                EXPECT_EQ(isLit(icon, i, kNear), c.visible.top) << "top " << i;
                EXPECT_EQ(isLit(icon, i, kFar), c.visible.bottom) << "bottom " << i;
                EXPECT_EQ(isLit(icon, kNear, i), c.visible.left) << "left " << i;
                EXPECT_EQ(isLit(icon, kFar, i), c.visible.right) << "right " << i;
            }
            if (c.visible.top) {
                EXPECT_EQ(icon.pixel(5, kNear), frameColour.rgb());
            }

            // Nothing outside the clip, 2 pixels in from every side.
            for (int i = 0; i < 12; ++i) {
                for (int edge : { 0, 1, 10, 11 }) {
                    EXPECT_FALSE(isLit(icon, i, edge)) << i << "," << edge;
                    EXPECT_FALSE(isLit(icon, edge, i)) << edge << "," << i;
                }
            }
        }
    }

    TEST(AnchorIconsTest, TwoVisibleEdgesMeetInARoundedCorner)
    {
        // Radius 2: the outermost corner pixel stays empty while the edges next to it show.
        const QImage topLeft = VL_AnchorIcon(0).toImage();
        EXPECT_FALSE(isLit(topLeft, kNear, kNear));
        EXPECT_TRUE(isLit(topLeft, kNear + 2, kNear));
        EXPECT_TRUE(isLit(topLeft, kNear, kNear + 2));
        const QImage bottomRight = VL_AnchorIcon(8).toImage();
        EXPECT_FALSE(isLit(bottomRight, kFar, kFar));
        EXPECT_TRUE(isLit(bottomRight, kFar - 2, kFar));
    }

    TEST(AnchorIconsTest, UnknownTypesGiveNullPixmaps)
    {
        for (int type : { -1, 9, 100 })
            EXPECT_TRUE(VL_AnchorIcon(type).isNull()) << type;
    }

    TEST(AnchorIconsTest, CentreIconIsASquareInARoundedCrossedFrame)
    {
        const QImage icon = VL_CenterAnchorIcon().toImage();
        ASSERT_EQ(icon.size(), QSize(12, 12));
        // The frame's sides on the outer pixels, its corners rounded off.
        EXPECT_TRUE(isLit(icon, 3, 0));
        EXPECT_TRUE(isLit(icon, 0, 3));
        EXPECT_TRUE(isLit(icon, 11, 8));
        EXPECT_TRUE(isLit(icon, 8, 11));
        EXPECT_LT(qAlpha(icon.pixel(0, 0)), qAlpha(icon.pixel(3, 0)));
        // Between frame and square, only the centre lines show.
        EXPECT_FALSE(isLit(icon, 2, 2));
        EXPECT_FALSE(isLit(icon, 9, 9));
        EXPECT_TRUE(isLit(icon, 2, 6));
        EXPECT_TRUE(isLit(icon, 6, 2));
        // The square 4..7 under the crossing.
        for (int y = 4; y <= 7; ++y)
            for (int x = 4; x <= 7; ++x)
                EXPECT_GT(qAlpha(icon.pixel(x, y)), 150) << x << "," << y;
        EXPECT_FALSE(isLit(icon, 3, 3));
        EXPECT_FALSE(isLit(icon, 8, 8));
    }

} // namespace
} // namespace VL
