// Placing a pop-up beside its anchor: the pure rule on a 1920 × 1080 area, then the
// widget form on the offscreen screen (which size it takes, which screen it uses).

#include "PlacePopup.h"

#include "PopupsTestSupport.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace VL {
namespace place_popup_test {

    // The points below and above are the two candidate anchors: the pop-up's top goes at the
    // first, or its bottom at the second when it would leave the area downwards. With rightToLeft
    // set, their x is where the pop-up ends, not where it starts. The expected point is its
    // top-left corner.
    struct PlaceCase {
        const char* name;
        QRect area;
        QSize size;
        QPoint below;
        QPoint above;
        bool rightToLeft;
        QPoint expected;
    };

    // Inclusive edges: the 1920 × 1080 area ends at x 1919 and y 1079, and a pop-up counts
    // as leaving it when x + w (y + h) passes those.
    const QRect kScreen(0, 0, 1920, 1080);
    // Begins at x 1920 and ends at 3199, so a pop-up 200 wide can start at 2999 at most. It checks
    // that the rule uses the area's own origin and not zero.
    const QRect kSecond(1920, 0, 1280, 1024);
    // Rightmost start for a width of 200: 1919 - 200 = 1719. Lowest y for a height of 100: 1079 -
    // 100 = 979; at 980 it flips to 950 - 100 = 850. Too wide: 1919 - 2000 = -81, then the left
    // edge wins and gives 0. Too tall: 570 - 1200 = -630 is raised to 0, then the bottom edge wins
    // with 1079 - 1200 = -121. Right-to-left: 900 - 200 = 700.
    const PlaceCase kPlaceCases[] = {
        { "fits below", kScreen, { 200, 100 }, { 100, 500 }, { 100, 470 }, false, { 100, 500 } },
        { "right edge clamps", kScreen, { 200, 100 }, { 1800, 500 }, { 1800, 470 }, false,
            { 1719, 500 } },
        { "ends on the right edge", kScreen, { 200, 100 }, { 1719, 500 }, { 1719, 470 }, false,
            { 1719, 500 } },
        { "one past the right edge", kScreen, { 200, 100 }, { 1720, 500 }, { 1720, 470 }, false,
            { 1719, 500 } },
        { "left edge clamps", kScreen, { 200, 100 }, { -50, 500 }, { -50, 470 }, false,
            { 0, 500 } },
        { "wider than the screen keeps the left edge", kScreen, { 2000, 100 }, { 300, 500 },
            { 300, 470 }, false, { 0, 500 } },
        { "ends on the bottom edge", kScreen, { 200, 100 }, { 100, 979 }, { 100, 949 }, false,
            { 100, 979 } },
        { "one past the bottom flips above", kScreen, { 200, 100 }, { 100, 980 }, { 100, 950 },
            false, { 100, 850 } },
        { "flipped above, clamped to the top", kScreen, { 200, 700 }, { 100, 600 }, { 100, 570 },
            false, { 100, 0 } },
        { "taller than the screen: top, then bottom", kScreen, { 200, 1200 }, { 100, 600 },
            { 100, 570 }, false, { 100, -121 } },
        { "anchor above the screen's top", kScreen, { 200, 100 }, { 100, -40 }, { 100, -70 }, false,
            { 100, 0 } },
        { "second screen's right edge", kSecond, { 200, 100 }, { 3100, 100 }, { 3100, 70 }, false,
            { 2999, 100 } },
        { "second screen's left edge", kSecond, { 200, 100 }, { 1900, 100 }, { 1900, 70 }, false,
            { 1920, 100 } },
        // Right-to-left: the pop-up ends at the anchor's right edge.
        { "rtl fits", kScreen, { 200, 100 }, { 900, 500 }, { 900, 470 }, true, { 700, 500 } },
        { "rtl left edge clamps", kScreen, { 200, 100 }, { 150, 500 }, { 150, 470 }, true,
            { 0, 500 } },
        { "rtl right edge clamps", kScreen, { 200, 100 }, { 1950, 500 }, { 1950, 470 }, true,
            { 1719, 500 } },
        { "rtl anchor far past the right edge", kScreen, { 200, 100 }, { 2300, 500 }, { 2300, 470 },
            true, { 1719, 500 } },
        { "rtl flips above too", kScreen, { 200, 100 }, { 900, 1000 }, { 900, 970 }, true,
            { 700, 870 } },
    };

    TEST(PlacePopupTest, KeepsThePopupOnTheScreen)
    {
        for (const PlaceCase& c : kPlaceCases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(
                VL_PlacePopupOnScreen(c.area, c.size, c.below, c.above, c.rightToLeft), c.expected);
        }
    }

    /// A top-level anchor of 100 × 30 at `position` on the offscreen screen.
    struct Anchor {
        explicit Anchor(const QPoint& position, Qt::LayoutDirection direction = Qt::LeftToRight)
        {
            widget.setLayoutDirection(direction);
            // The widget is never shown, so its position stays as set, without a shift by window
            // frames.
            widget.setGeometry(QRect(position, QSize(100, 30)));
        }
        QWidget widget;
    };

    TEST(PlacePopupTest, TakesTheSizeHintOrElseTheCurrentSize)
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        Anchor anchor(area.topLeft() + QPoint(20, 100));
        // Row 29 is the last one of an anchor 30 high, so the pop-up overlaps the anchor by one
        // pixel row.
        const QPoint below = anchor.widget.mapToGlobal(QPoint(0, 29));

        // No layout: the hint is invalid, so the current size counts.
        QWidget plain(nullptr, Qt::Popup);
        plain.resize(150, 80);
        // Makes sure that the hint really is unusable; otherwise the test would not reach the
        // fallback to the current size.
        ASSERT_LT(plain.sizeHint().width(), 1);
        EXPECT_EQ(VL_PlacePopup(&plain, &anchor.widget, anchor.widget.rect()), below);

        // Against the right edge, the width that counts shows.
        anchor.widget.move(area.right() - 120, area.top() + 100);
        const int belowY = anchor.widget.mapToGlobal(QPoint(0, 29)).y();
        // The anchor starts 120 pixels before the right edge, so a pop-up 150 wide would pass it
        // by 30 and is moved left to end there. The result therefore reveals which width was used.
        EXPECT_EQ(VL_PlacePopup(&plain, &anchor.widget, anchor.widget.rect()),
            QPoint(area.right() - 150, belowY));

        QWidget hinted(nullptr, Qt::Popup);
        auto* layout = new QHBoxLayout(&hinted);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* content = new QWidget;
        content->setFixedSize(300, 50);
        layout->addWidget(content);
        // Deliberately unlike the hint of 300 × 50: if the current size were used, the x below
        // would be the right edge less 150, not less 300.
        hinted.resize(150, 80);
        ASSERT_EQ(hinted.sizeHint(), QSize(300, 50));
        EXPECT_EQ(VL_PlacePopup(&hinted, &anchor.widget, anchor.widget.rect()),
            QPoint(area.right() - 300, belowY));
    }

    TEST(PlacePopupTest, RightToLeftAnchorsAtTheRightEdge)
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        Anchor anchor(area.topLeft() + QPoint(300, 100), Qt::RightToLeft);
        QWidget popup(nullptr, Qt::Popup);
        popup.resize(150, 80);
        // The last pixel of the 100 × 30 anchor is at (99, 29), and a right-to-left pop-up counts
        // its width back from that column.
        const QPoint rightBottom = anchor.widget.mapToGlobal(QPoint(99, 29));
        EXPECT_EQ(VL_PlacePopup(&popup, &anchor.widget, anchor.widget.rect()),
            QPoint(rightBottom.x() - 150, rightBottom.y()));
    }

    TEST(PlacePopupTest, OffEveryScreenFallsBackToTheAnchorsScreen)
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // Far enough up and left that no screen contains the anchor; the assertion below confirms
        // it before the fallback is tested.
        Anchor anchor(area.topLeft() - QPoint(5000, 5000));
        ASSERT_EQ(QGuiApplication::screenAt(anchor.widget.mapToGlobal(QPoint(0, 29))), nullptr);
        QWidget popup(nullptr, Qt::Popup);
        popup.resize(150, 80);
        // Both coordinates lie before the area's start, so they are clamped to its left and top
        // edges.
        EXPECT_EQ(VL_PlacePopup(&popup, &anchor.widget, anchor.widget.rect()), area.topLeft());
    }

} // namespace
} // namespace VL
