// A guide arrow never arms its automatic fade-out when the pointer leaves it, where the
// fading icon it is made from does; a faded-in arrow's screenshot; what an arrow keeps clear of
// (texts, buttons, value fields, slider handles and tick texts) and the place it takes to keep
// clear.

#include "GuidePointerWidget.h"

#include "CachedPixmap.h"
#include "DarkSheetScope.h"
#include "HeadersTestSupport.h"
#include "OpacityAnimation.h"
#include "TestScreenshots.h"
#include "VantorelStyle.h"
#include "WindowWaits.h"
#include "XTickDrawer.h"
#include "XTickSlider.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace VL {

namespace guide_pointer_widget_test {

    QPixmap arrow() { return VL_LoadCachedPixmap(QStringLiteral(":/images/guide_arrow1.png")); }

    // Sends the same enter and leave events to both widgets. After the enter neither may be armed;
    // after the leave the plain fading icon is armed and the guide arrow is not.
    TEST(GuidePointerWidgetTest, LeavingNeverArmsTheFadeOut)
    {
        struct Case {
            const char* name;
            // Held through the base class, so both rows run the same code and only the overridden
            // behaviour differs.
            std::unique_ptr<FadeIconWidget> widget;
            bool armedAfterLeaving;
        };
        Case cases[] = {
            { "fading icon", std::make_unique<FadeIconWidget>(arrow()), true },
            { "guide arrow", std::make_unique<GuidePointerWidget>(arrow()), false },
        };
        for (Case& c : cases) {
            SCOPED_TRACE(c.name);
            OpacityAnimation* animation = c.widget->animation();
            ASSERT_NE(animation, nullptr);
            EXPECT_EQ(c.widget->size(), arrow().size());
            // sendEvent delivers at once, without the event loop, so the animation's flag can be
            // read on the next line.
            QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
            QApplication::sendEvent(c.widget.get(), &enter);
            EXPECT_FALSE(animation->autoFadeOut());
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(c.widget.get(), &leave);
            EXPECT_EQ(animation->autoFadeOut(), c.armedAfterLeaving);
        }
    }

    // Fades an arrow in from hidden and takes the picture only once it is fully opaque, because a
    // half-faded arrow could leave too few marks.
    TEST(GuidePointerWidgetTest, Screenshot)
    {
        const VL::Test::DarkSheetScope look(new VantorelStyle);
        VL::Test::HeaderTestWindow window;
        window.resize(300, 200);
        auto* pointer = new GuidePointerWidget(arrow(), &window);
        pointer->move(40, 40);
        pointer->hide();
        pointer->fadeIn(false);
        // The opacity changes while events are processed, so the wait must run the event loop; the
        // guard time only ends a wait that would hang.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return pointer->animation()->opacity() >= 1.0; }, VL::Test::kHangGuardMs))
            << "waited for the arrow to fade in";
        // Asks isHidden and not isVisible: the window is not shown yet, so the arrow can't be
        // visible, but the explicit hide above must have been undone.
        EXPECT_FALSE(pointer->isHidden());
        const QImage shot
            = VL::Test::showAndSaveScreenshot(&window, QStringLiteral("GuidePointerWidget.png"));
        // The arrow covers about half of its box.
        EXPECT_TRUE(VL::Test::marksIn(
            shot, VL::Test::placeOf(pointer), pointer->width() * pointer->height() / 3));
    }

    // Each row gives a wanted top-left corner, the corners allowed and the obstacles. The result
    // is the allowed corner nearest to the wanted one at which the arrow's drawn box touches no
    // obstacle, or the one that covers least when none is free.
    TEST(GuidePointerWidgetTest, AFreePlaceIsTheNearestCornerOfItsAreaThatHidesNothing)
    {
        // A 10 x 10 arrow without a mask paints its whole box.
        QPixmap square(10, 10);
        square.fill(Qt::black);
        const GuidePointerWidget pointer(square);
        // The expected corners below are worked out for a drawn box of exactly 10 x 10 at the
        // origin, so the rows mean nothing if this fails.
        ASSERT_EQ(pointer.drawnRect(), QRect(0, 0, 10, 10));
        struct Case {
            const char* name;
            QPoint place;
            // The places the arrow's top-left corner may take, not the area the arrow may cover. A
            // height of 1 therefore allows only sideways moves.
            QRect corners;
            QList<QRect> obstacles;
            // In the row with nothing free, corners run from x 40 to 60. At x 50 the arrow spans
            // 50 to 59 and covers 3 x 2 = 6 pixels of the right obstacle. At 49 it covers 10 of
            // the left one and 4 of the right one, and at 51 it covers 8, so 50 wins.
            QPoint expected;
        };
        // The obstacle QRect(45, 45, 8, 20) spans x 45 to 52. An arrow 10 wide clears it at x 53,
        // 3 to the right, or at x 35, 15 to the left, so 53 is taken unless a second obstacle
        // blocks it. For the fully blocked line, the obstacle spans y 45 to 64: going up would
        // need y 35, outside the allowed 40 to 69, so the arrow goes down to 65.
        const Case cases[] = {
            { "nothing in the way", { 50, 50 }, QRect(0, 50, 100, 1), { QRect(0, 0, 5, 5) },
                { 50, 50 } },
            { "along its line, to the nearer side", { 50, 50 }, QRect(0, 50, 100, 1),
                { QRect(45, 45, 8, 20) }, { 53, 50 } },
            { "along its line, to the other side when the nearer one is blocked", { 50, 50 },
                QRect(0, 50, 100, 1), { QRect(45, 45, 8, 20), QRect(53, 40, 30, 20) }, { 35, 50 } },
            { "off its line when the whole line is blocked", { 50, 50 }, QRect(0, 40, 100, 30),
                { QRect(0, 45, 120, 20) }, { 50, 65 } },
            { "up when that is nearer", { 50, 50 }, QRect(0, 20, 100, 60),
                { QRect(0, 55, 120, 10) }, { 50, 45 } },
            { "nothing free: the corner that hides least", { 45, 50 }, QRect(40, 50, 21, 1),
                { QRect(0, 50, 50, 10), QRect(57, 50, 50, 2) }, { 50, 50 } },
            { "an empty area keeps the place", { 50, 50 }, QRect(), { QRect(45, 45, 10, 10) },
                { 50, 50 } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // The third argument takes obstacles in the same coordinates as the place and the
            // corners.
            const QPoint got = pointer.freePlace(c.place, c.corners, c.obstacles);
            EXPECT_EQ(got, c.expected) << got.x() << "," << got.y();
        }
    }

    // Lays out one widget of each kind at known places and checks which of them are reported. The
    // count at the end matters as much as the single checks, because it catches extra rectangles
    // that no check names.
    TEST(GuidePointerWidgetTest, ObstaclesAreShownTextsButtonsAndValueFieldsWithinReach)
    {
        QWidget window;
        window.resize(400, 200);
        auto* label = new QLabel(QStringLiteral("Spread:"), &window);
        label->setGeometry(10, 10, 200, 20);
        auto* empty = new QLabel(&window);
        empty->setGeometry(10, 40, 50, 20);
        auto* spin = new QDoubleSpinBox(&window);
        spin->setGeometry(100, 40, 60, 20);
        auto* edit = new QLineEdit(&window);
        edit->setGeometry(100, 70, 60, 20);
        auto* button = new QPushButton(QStringLiteral("OK"), &window);
        button->setGeometry(100, 100, 60, 20);
        auto* hidden = new QPushButton(QStringLiteral("Hidden"), &window);
        hidden->setGeometry(100, 130, 60, 20);
        auto* far = new QPushButton(QStringLiteral("Far"), &window);
        far->setGeometry(300, 100, 60, 20);
        window.show();
        // Hidden after the window is shown, since showing a window also shows its children. The
        // button keeps its geometry, so only its hidden state can exclude it.
        hidden->hide();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        // The region ends at x 250, which leaves out the button that starts at x 300.
        const QList<QRect> obstacles
            = GuidePointerWidget::obstaclesIn(&window, QRegion(0, 0, 250, 200));
        // Obstacles are reported 2 pixels larger on each side: the spin box at (100, 40), 60 x 20,
        // comes back as (98, 38), 64 x 24.
        const auto has
            = [&](const QRect& r) { return obstacles.contains(r.adjusted(-2, -2, 2, 2)); };
        // The label's text, not its whole box: it is far narrower than 200 pixels.
        const auto text = std::find_if(obstacles.begin(), obstacles.end(),
            [&](const QRect& r) { return r.intersects(label->geometry()); });
        // The text's width depends on the font, so it is found by its overlap with the label and
        // not by an exact rectangle. The iterator is used below, so a miss must stop the test
        // here.
        ASSERT_NE(text, obstacles.end());
        EXPECT_LT(text->width(), 100);
        EXPECT_TRUE(has(spin->geometry())) << "a spin box, once with its own line edit";
        EXPECT_TRUE(has(edit->geometry()));
        EXPECT_TRUE(has(button->geometry()));
        EXPECT_FALSE(has(hidden->geometry()));
        EXPECT_FALSE(has(far->geometry())) << "out of reach";
        // The four are the label's text, the spin box, the line edit and the button. The line edit
        // inside the spin box must not add a fifth.
        EXPECT_EQ(obstacles.size(), 4) << "a label without a text hides nothing";
    }

    // Covers widgets of which only a part counts as an obstacle: a slider's handle, the tick
    // texts, and a label's text without its indent.
    TEST(GuidePointerWidgetTest, ObstaclesAreSliderHandlesTickTextsAndIndentedTexts)
    {
        QWidget window;
        window.resize(400, 200);
        auto* slider = new QSlider(Qt::Horizontal, &window);
        slider->setRange(0, 100);
        slider->setValue(50);
        slider->setGeometry(10, 10, 300, 20);
        auto* ticks = new XTickSlider(&window);
        ticks->setRange(0, 100);
        // Three ticks of which the middle one has no text, so only ticks 0 and 2 can give a text
        // obstacle.
        ticks->setTicks({ QStringLiteral("left"), QString(), QStringLiteral("right") });
        ticks->setGeometry(10, 60, 300, 40);
        // A header's label: its text starts after a picture in its indent.
        auto* header = new QLabel(QStringLiteral("HEADER"), &window);
        header->setIndent(40);
        header->setGeometry(10, 120, 300, 20);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        const QList<QRect> obstacles
            = GuidePointerWidget::obstaclesIn(&window, QRegion(window.rect()));
        // Goes by the centre, because an obstacle's 2 pixel margin may reach past the edge of its
        // widget.
        const auto within = [&](const QRect& area) {
            QList<QRect> found;
            for (const QRect& r : obstacles)
                if (area.contains(r.center()))
                    found.append(r);
            return found;
        };
        // The plain slider's handle, near its middle, and none of its groove's ends.
        const QList<QRect> handle = within(slider->geometry());
        ASSERT_EQ(handle.size(), 1);
        EXPECT_LT(handle[0].width(), 60);
        // Value 50 of 0 to 100 puts the handle halfway along the slider: 10 + 300 / 2 = 160.
        EXPECT_TRUE(handle[0].contains(QPoint(160, handle[0].center().y())))
            << handle[0].x() << " " << handle[0].width();
        // The tick slider's handle and its two texts at its ends; the tick without a text
        // hides nothing.
        const XTickDrawer* drawer = ticks->tickDrawer();
        // textBox is in the drawer's own coordinates while obstacles are in the window's, so each
        // box is moved by the drawer's origin before the 2 pixel margin is added.
        const QPoint row = drawer->mapTo(&window, QPoint(0, 0));
        for (const int tick : { 0, 2 })
            EXPECT_TRUE(
                obstacles.contains(drawer->textBox(tick).translated(row).adjusted(-2, -2, 2, 2)))
                << "tick " << tick;
        EXPECT_EQ(within(ticks->geometry()).size(), 3);
        // The header's text begins after its indent.
        const QList<QRect> text = within(header->geometry());
        ASSERT_EQ(text.size(), 1);
        // The text starts no earlier than the label's x plus its indent, less the margin: 10 + 40
        // - 2 = 48.
        EXPECT_GE(text[0].left(), header->x() + 40 - 2);
    }

} // namespace

} // namespace VL
