/*
 * Exercises the controls a view lays over its pictures, a turn button and four scroll strips,
 * together with the view's own scroll bar, split mode and fade animations. The tests build a
 * ControlledView and, where geometry or input matters, show it at a fixed size first, because the
 * expected pixel positions follow from that size. Mouse events are sent to the viewport and reach
 * a control through the view; the effect is then read from the scroll bar, the split mode or the
 * control itself. The fade test also depends on the view's timer and on the order in which its two
 * animations were created.
 */
#include "FadeControl.h"
#include "FadeScrollBar.h"
#include "TurnViewsButton.h"

#include "VLDibDocument.h"
#include "VLDibView.h"
#include "ViewTestSupport.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include <memory>

namespace VL {

namespace overlay_controls_test {

    using VL::Test::showView;
    using VL::Test::solidDocument;

    /// A view with controls over two documents of one size, in mode 0 unless told.
    struct ControlledView {
        explicit ControlledView(QSize size, VLDibView::SplitMode mode = VLDibView::SplitOriginal)
            : original(solidDocument(size, Qt::red))
            , processed(solidDocument(size, Qt::blue))
            , view(original.get(), processed.get(), nullptr, true)
        {
            // Without fitting, the zoom stays as the test sets it, and a large document keeps a
            // scroll range: 2000 pixels over a page of 500 leave 1500.
            view.setZoomFitMode(VLDibView::FitNone);
            view.setSplitMode(mode);
        }
        // Takes an index from 1 to 4, as 0 is the turn button. The cast is unchecked and relies on
        // the list order that FiveControlsInListOrder verifies.
        FadeScrollBar* strip(int index) const
        {
            return static_cast<FadeScrollBar*>(view.overlayControls().at(index));
        }
        TurnViewsButton* button() const
        {
            return dynamic_cast<TurnViewsButton*>(view.overlayControls().at(0));
        }
        // The documents are declared before the view, which gets plain pointers to them: they are
        // built first and destroyed last.
        std::unique_ptr<VLDibDocument> original;
        std::unique_ptr<VLDibDocument> processed;
        VLDibView view;
    };

    TEST(OverlayControlsTest, FiveControlsInListOrder)
    {
        ControlledView c(QSize(100, 100));
        const QList<FadeControl*>& controls = c.view.overlayControls();
        ASSERT_EQ(controls.size(), 5);
        EXPECT_NE(dynamic_cast<TurnViewsButton*>(controls[0]), nullptr);
        // Pairs of orientation and picture, with Qt::Horizontal being 1 and Qt::Vertical 2: the
        // first two strips belong to picture 0, the last two to picture 1.
        const int expected[4][2] = { { 1, 0 }, { 2, 0 }, { 1, 1 }, { 2, 1 } };
        for (int i = 0; i < 4; ++i) {
            auto* strip = qobject_cast<FadeScrollBar*>(controls[i + 1]);
            ASSERT_NE(strip, nullptr) << i;
            EXPECT_EQ(strip->orientation(), expected[i][0]) << i;
            EXPECT_EQ(strip->picture(), expected[i][1]) << i;
            EXPECT_EQ(strip->bkgndImage(), QStringLiteral("panel_bgnd.png"));
        }
        // A new background must reach controls that already exist; `controls` refers to the view's
        // list, so the strip is read again through it.
        c.view.setControlsBackgroundImage(QStringLiteral("other.png"));
        EXPECT_EQ(controls[3]->bkgndImage(), QStringLiteral("other.png"));

        VLDibView plain(c.original.get(), nullptr, nullptr, false);
        EXPECT_TRUE(plain.overlayControls().isEmpty());
    }

    TEST(OverlayControlsTest, StripGeometryFollowsTheScrollRange)
    {
        struct Case {
            const char* name;
            QSize document;
            double zoom;
            int value; // -1: as the view starts
            double scale;
            int gripWidth;
            int gripStart; // from the strip's start
        };
        // Mode 0 in 525 x 400: a picture 500 pixels wide at (12, 49), 300 high, so that the
        // vertical bar has no range; the page is 500. The long range comes from a zoom (a
        // layer 100500 pixels wide is more than a document takes).
        const Case cases[] = {
            { "range 0..1500 at the start", { 2000, 300 }, 1.0, 0, 0.25, 125, 0 },
            { "range 0..1500 at the end", { 2000, 300 }, 1.0, 1500, 0.25, 125, 375 },
            { "range 0..1500 as the view starts", { 2000, 300 }, 1.0, -1, 0.25, 125, 188 },
            { "a long range keeps a 33-pixel grip", { 20100, 60 }, 5.0, 0, 469.0 / 100500, 33, 0 },
            { "a long range at its end", { 20100, 60 }, 5.0, 100000, 469.0 / 100500, 33, 467 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ControlledView v(c.document);
            ASSERT_TRUE(showView(v.view, QSize(525, 400)));
            // The zoom comes before the scroll value, because a scroll bar clamps to its range: at
            // zoom 1 the 20100-pixel document would end at 19600, and 100000 could not be set.
            v.view.setZoom(c.zoom);
            // With -1 the view's own start is kept, the middle of the range: 750 * 0.25 = 187.5,
            // which rounds to a grip start of 188.
            if (c.value >= 0)
                v.view.horizontalScrollBar()->setValue(c.value);
            const FadeScrollBar* strip = v.strip(1);
            EXPECT_EQ(
                v.view.horizontalScrollBar()->maximum(), qRound(c.document.width() * c.zoom) - 500);
            // 500 x 11 along the picture's bottom, grown by one pixel on every side.
            EXPECT_EQ(strip->bounds(), QRect(QPoint(11, 337), QPoint(512, 349)));
            // The scale is strip pixels per scroll unit, 500 / 2000 = 0.25 in the short cases. In
            // the long ones the grip is held at 33 pixels, and the scale makes it end with the
            // track: 100000 * 469 / 100500 rounds to 467, and 467 + 33 = 500.
            EXPECT_DOUBLE_EQ(strip->scale(), c.scale);
            EXPECT_EQ(strip->grip().width(), c.gripWidth);
            EXPECT_EQ(strip->grip().height(), 11);
            // The picture starts at x = 12, so taking that off measures the grip from the start of
            // its track.
            EXPECT_EQ(strip->grip().x() - 12, c.gripStart);
            // The picture fits vertically: no vertical strip; mode 0 has no second picture.
            for (int i : { 2, 3, 4 }) {
                EXPECT_TRUE(v.strip(i)->bounds().isEmpty()) << i;
                EXPECT_TRUE(v.strip(i)->grip().isEmpty()) << i;
            }
        }
    }

    TEST(OverlayControlsTest, ATrackNoLongerThanTheShortestGripHasNoStrip)
    {
        struct Case {
            int viewportWidth;
            bool strip;
        };
        // Areas of 32 and 34 pixels (odd widths lose a pixel) over a 400-pixel document.
        const Case cases[] = { { 57, false }, { 58, false }, { 59, true } };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.viewportWidth);
            ControlledView v(QSize(400, 20));
            ASSERT_TRUE(showView(v.view, QSize(c.viewportWidth, 100)));
            const FadeScrollBar* strip = v.strip(1);
            // The shortest grip is 33 pixels: an area of 32, from widths 57 and 58, cannot hold
            // it, while 34, from width 59, leaves it one pixel to move.
            EXPECT_EQ(!strip->bounds().isEmpty(), c.strip);
            EXPECT_EQ(!strip->grip().isEmpty(), c.strip);
            if (c.strip) {
                // In proportion the grip would be about 34 * 34 / 400, or 3 pixels, so the minimum
                // applies.
                EXPECT_EQ(strip->grip().width(), 33);
                EXPECT_GT(strip->scale(), 0.0);
            }
            // A press where a strip would be is not taken by it and nothing divides by zero.
            v.view.setFadeControlsOpacity(1.0);
            const QPoint onStrip(20, v.view.pictureRect(1).toRect().bottom() - 3);
            VL::Test::press(v.view.viewport(), Qt::LeftButton, onStrip);
            // The move matters most here, as a drag turns pixels into scroll units through the
            // scale. No expectation follows; the sequence just has to run through in all three
            // cases.
            VL::Test::move(v.view.viewport(), onStrip + QPoint(5, 0));
            VL::Test::release(v.view.viewport(), Qt::LeftButton, onStrip + QPoint(5, 0));
        }
    }

    TEST(OverlayControlsTest, PressingAndDraggingTheStrip)
    {
        ControlledView v(QSize(2000, 300));
        ASSERT_TRUE(showView(v.view, QSize(525, 400)));
        QScrollBar* bar = v.view.horizontalScrollBar();
        QWidget* viewport = v.view.viewport();
        const FadeScrollBar* strip = v.strip(1);
        bar->setValue(800);
        // 800 units at 0.25 put the grip 200 pixels into the track, at x 212 to 336. The clicks
        // below rely on this: 100 lies left of it.
        ASSERT_EQ(strip->grip().x(), 12 + 200);
        const int y = strip->grip().center().y();

        // Beside the grip: a page back, then a page forward.
        VL::Test::press(viewport, Qt::LeftButton, QPoint(100, y));
        EXPECT_TRUE(strip->pushed());
        VL::Test::release(viewport, Qt::LeftButton, QPoint(100, y));
        EXPECT_FALSE(strip->pushed());
        // A page is 500 units, so 800 becomes 300. The grip now covers x 87 to 211, which leaves
        // 400 on its right for the page forward.
        EXPECT_EQ(bar->value(), 300);
        VL::Test::click(viewport, Qt::LeftButton, QPoint(400, y));
        EXPECT_EQ(bar->value(), 800);

        // The grip dragged 50 pixels at 0.25 pixels per unit: 200 units.
        const QPoint start(strip->grip().x() + 10, y);
        // The grip is taken 10 pixels from its left edge. The press alone must not scroll, or the
        // drag would not end at exactly 800 + 200.
        VL::Test::press(viewport, Qt::LeftButton, start);
        VL::Test::move(viewport, start + QPoint(50, 0));
        EXPECT_EQ(bar->value(), 1000);
        EXPECT_EQ(strip->grip().x(), 12 + 250);
        // Dragging past the end stops at the range's end.
        VL::Test::move(viewport, start + QPoint(400, 0));
        // 400 pixels would be 1600 units, and 800 + 1600 = 2400 is cut to the maximum of 1500.
        EXPECT_EQ(bar->value(), 1500);
        VL::Test::release(viewport, Qt::LeftButton, start + QPoint(400, 0));
        // Once released, the strip must ignore the pointer; if it were still held, this move would
        // take the value back to 800.
        VL::Test::move(viewport, start);
        EXPECT_EQ(bar->value(), 1500);
    }

    // Sends the help event directly, so the view has handled it when sendEvent() returns and no
    // hover delay is needed. A tool tip that is not showing counts as an empty text.
    QString toolTipAt(VLDibView& view, QPoint point)
    {
        QHelpEvent help(QEvent::ToolTip, point, view.viewport()->mapToGlobal(point));
        QApplication::sendEvent(view.viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

    TEST(OverlayControlsTest, TheTurnButtonTurnsTwoPictureModesOnly)
    {
        struct Case {
            VLDibView::SplitMode mode;
            VLDibView::SplitMode turned;
            const char* toolTip;
        };
        // The modes without a tool tip come first: QToolTip is shared by the whole application,
        // and a tip left by an earlier case could be read in their place.
        const Case cases[] = {
            { VLDibView::SplitOriginal, VLDibView::SplitOriginal, "" },
            { VLDibView::SplitProcessed, VLDibView::SplitProcessed, "" },
            { VLDibView::SplitSeparatedSideBySide, VLDibView::SplitSeparatedStacked,
                "Click to split the views vertically" },
            { VLDibView::SplitCombinedSideBySide, VLDibView::SplitCombinedStacked,
                "Click to split the views vertically" },
            { VLDibView::SplitSeparatedStacked, VLDibView::SplitSeparatedSideBySide,
                "Click to split the views horizontally" },
            { VLDibView::SplitCombinedStacked, VLDibView::SplitCombinedSideBySide,
                "Click to split the views horizontally" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(int(c.mode));
            ControlledView v(QSize(300, 200), c.mode);
            ASSERT_TRUE(showView(v.view, QSize(700, 400)));
            TurnViewsButton* button = v.button();
            const QPoint centre = button->bounds().center();
            // In the middle of the gap, or of the split line.
            const QRectF u = v.view.areaRect(1).united(v.view.areaRect(2));
            // One pixel of tolerance, because QRect::center() works in whole pixels: for x = 0 and
            // width 10 it gives 4, where QRectF gives 5.
            EXPECT_NEAR(centre.x(), u.center().x(), 1);
            EXPECT_NEAR(centre.y(), u.center().y(), 1);

            EXPECT_EQ(toolTipAt(v.view, centre).toStdString(), c.toolTip);
            // A mode that turns into itself marks the button as inactive: no cursor, and the click
            // changes nothing.
            const bool active = c.mode != c.turned;
            EXPECT_EQ(button->cursorAt(centre) != nullptr, active);
            VL::Test::click(v.view.viewport(), Qt::LeftButton, centre);
            EXPECT_EQ(v.view.splitMode(), c.turned);
            EXPECT_FALSE(button->pushed());
        }
        // Leaves no tip on the screen for the tests that run afterwards.
        QToolTip::hideText();
    }

    TEST(OverlayControlsTest, AReleaseOutsideTheButtonOnlyClearsItsPushedState)
    {
        ControlledView v(QSize(300, 200), VLDibView::SplitSeparatedSideBySide);
        ASSERT_TRUE(showView(v.view, QSize(700, 400)));
        TurnViewsButton* button = v.button();
        const QPoint centre = button->bounds().center();
        VL::Test::press(v.view.viewport(), Qt::LeftButton, centre);
        EXPECT_TRUE(button->pushed());
        // Pushed, it keeps its cursor off the button too.
        EXPECT_NE(button->cursorAt(QPoint(5, 5)), nullptr);
        VL::Test::release(v.view.viewport(), Qt::LeftButton, QPoint(5, 5));
        EXPECT_FALSE(button->pushed());
        // The press alone has not turned the views either: the turn needs a release on the button.
        EXPECT_EQ(v.view.splitMode(), VLDibView::SplitSeparatedSideBySide);
        EXPECT_EQ(button->cursorAt(QPoint(5, 5)), nullptr);
    }

    // Children are listed in the order they were added, so the position tells the two animations
    // apart. With any number other than two the result is null, and the caller's assertions fail
    // instead of testing the wrong animation.
    QPropertyAnimation* fadeAnimation(VLDibView& view, bool in)
    {
        // The fade-in animation is made first.
        const QList<QPropertyAnimation*> animations
            = view.findChildren<QPropertyAnimation*>(Qt::FindDirectChildrenOnly);
        return animations.size() == 2 ? animations[in ? 0 : 1] : nullptr;
    }

    TEST(OverlayControlsTest, FadesInAndOutUnlessAControlIsHovered)
    {
        ControlledView v(QSize(2000, 300));
        ASSERT_TRUE(showView(v.view, QSize(525, 400)));
        QPropertyAnimation* in = fadeAnimation(v.view, true);
        QPropertyAnimation* out = fadeAnimation(v.view, false);
        ASSERT_NE(in, nullptr);
        ASSERT_NE(out, nullptr);
        // Showing the view laid it out, which fades the controls in.
        ASSERT_TRUE(QTest::qWaitFor([&] { return v.view.fadeControlsOpacity() == 1.0; }));

        // Set by hand, the opacity goes straight to the controls, and 0.3 leaves the fade in some
        // way to go.
        v.view.setFadeControlsOpacity(0.3);
        EXPECT_DOUBLE_EQ(v.strip(1)->opacity(), 0.3);
        v.view.fadeControlsIn();
        EXPECT_EQ(in->duration(), 140);
        EXPECT_EQ(in->state(), QAbstractAnimation::Running);
        // Comparing for equality works because an animation finishes by setting its exact end
        // value.
        ASSERT_TRUE(QTest::qWaitFor([&] { return v.view.fadeControlsOpacity() == 1.0; }));

        v.view.setFadeControlsOpacity(0.3);
        v.view.fadeControlsOut();
        EXPECT_EQ(out->duration(), 300);
        ASSERT_TRUE(QTest::qWaitFor([&] { return v.view.fadeControlsOpacity() == 0.0; }));
        EXPECT_DOUBLE_EQ(v.button()->opacity(), 0.0);

        // A move over the pictures, beside the controls, brings them back; a hovered control
        // keeps them.
        const QPoint onPicture = v.view.pictureRect(1).topLeft().toPoint() + QPoint(10, 10);
        // The point must lie off the controls, or hovering one could be what brings them back.
        for (const FadeControl* control : v.view.overlayControls())
            ASSERT_FALSE(control->bounds().contains(onPicture));
        VL::Test::move(v.view.viewport(), onPicture);
        ASSERT_TRUE(QTest::qWaitFor([&] { return v.view.fadeControlsOpacity() == 1.0; }));
        v.strip(1)->setHover(true);
        v.view.fadeControlsOut();
        EXPECT_NE(out->state(), QAbstractAnimation::Running);
        // Not even the fade timer's next round takes them away.
        auto* timer = v.view.findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(timer, nullptr);
        // The spy connects after the view did, so the view's own handler has already run when the
        // spy hears the timeout.
        QSignalSpy fired(timer, &QTimer::timeout);
        ASSERT_TRUE(fired.wait(3000));
        EXPECT_DOUBLE_EQ(v.view.fadeControlsOpacity(), 1.0);
        EXPECT_NE(out->state(), QAbstractAnimation::Running);
        v.strip(1)->setHover(false);
        // Nothing calls fadeControlsOut() here: the timer's next round must do it, so the wait
        // allows for that round and the 300 ms fade.
        ASSERT_TRUE(QTest::qWaitFor([&] { return v.view.fadeControlsOpacity() == 0.0; }, 4000));
    }

} // namespace

} // namespace VL
