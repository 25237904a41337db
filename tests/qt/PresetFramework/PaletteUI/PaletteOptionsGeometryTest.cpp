// The palette panel's two states: where the details and the swatches stand at rest, after a
// resize at rest and after a resize during a slide; the minimum width; the pictures of the
// full form in both states.

#include "PaletteOptions.h"

#include "PaletteUITestSupport.h"

#include "PaletteDetails.h"
#include "PaletteSwatches.h"
#include "PaletteSwatchesToolbar.h"
#include "PaletteToolbar.h"

#include <QComboBox>
#include <QImage>
#include <QStackedWidget>
#include <QToolButton>

namespace VL {
namespace palette_options_geometry_test {

    using VL::Test::PanelHost;

    // Drives the panel through its two states, state1 with the details hidden and state2 with them
    // shown, and compares the real geometry with the placement worked out in atRest.
    class PaletteOptionsGeometryTest : public VL::Test::PaletteFixture {
    protected:
        /// The details and the swatches stand where the state's table puts them at the
        /// panel's size now: b the toolbar's last row, H the panel's height, h the swatch
        /// toolbar's height; the details are 105 rows high.
        static bool atRest(const PanelHost& host, bool shown)
        {
            const PaletteOptions* panel = host.panel;
            const int b = panel->toolbar()->geometry().bottom();
            const int w = panel->toolbar()->width();
            // The last row the swatches cover, which reaches a little past the panel's height less
            // the bar's. With H = 380 and h = 30 it is 353.
            const int last = panel->height() - panel->swatchesToolbar()->height() + 3;
            // With b = 40, shown details fill rows 41 to 145 and the swatches start at 146. Hidden
            // details fill rows -65 to 39, behind the toolbar, and the swatches start at 41. The
            // two-point QRect includes both corners, hence w - 1.
            const QRect details = shown ? QRect(0, b + 1, w, 105) : QRect(0, b - 105, w, 105);
            const QRect swatches = shown ? QRect(QPoint(0, b + 106), QPoint(w - 1, last))
                                         : QRect(QPoint(0, b + 1), QPoint(w - 1, last));
            // Both the widgets and the panel's own stateGeometry must agree with the table, so an
            // error in either one shows.
            return panel->details()->geometry() == details
                && panel->swatches()->geometry() == swatches
                && panel->stateGeometry(shown).details == details
                && panel->stateGeometry(shown).swatches == swatches;
        }

        // Clicks the button that leads to the wanted state and waits until the slide is over and
        // the parts are in place. The result says which of the steps failed; the panel must be in
        // the other state beforehand.
        static ::testing::AssertionResult slide(PanelHost& host, bool show)
        {
            QState* target = show ? host.panel->state2() : host.panel->state1();
            QToolButton* button = show ? host.panel->toolbar()->showDetailsButton()
                                       : host.panel->toolbar()->hideDetailsButton();
            // click() works on a hidden button too, so visibility is checked on its own: the user
            // must be able to reach this button.
            if (!button->isVisible())
                return ::testing::AssertionFailure() << "the button is not shown";
            button->click();
            // Both conditions are needed. The state alone does not say that the animation is over,
            // and no slide running could also mean that none has begun.
            if (!QTest::qWaitFor(
                    [&] { return host.panel->currentState() == target && !host.sliding(); }))
                return ::testing::AssertionFailure() << "the slide did not end";
            if (!QTest::qWaitFor([&] { return atRest(host, show); }))
                return ::testing::AssertionFailure() << "the parts are not where the state says";
            return ::testing::AssertionSuccess();
        }

        static void resize(PanelHost& host, QSize size)
        {
            // The window and the panel get the same size, so the panel is not cut off in the
            // captures taken of the window.
            host.window->resize(size);
            host.panel->resize(size);
        }
    };

    TEST_F(PaletteOptionsGeometryTest, BothStatesAtRestAndAfterAResize)
    {
        addPalette(QStringLiteral("Autumn"), 12);
        PanelHost host(&palettes, false);
        ASSERT_TRUE(host.start());
        // Page 0 carries the button that shows the details and page 1 the one that hides them, so
        // the page must change with the state.
        QStackedWidget* buttons = host.panel->toolbar()->detailsButtons();
        ASSERT_TRUE(QTest::qWaitFor([&] { return atRest(host, false); }));
        EXPECT_EQ(buttons->currentIndex(), 0);
        const QImage hidden = VL::Test::saveScreenshot(
            host.window.get(), QStringLiteral("palette-panel-details-hidden.png"));
        // The palette's twelve colours and its group's, under captions that show whole.
        const QRect colours = VL::Test::placeOf(host.panel->view()->viewport(), host.window.get());
        EXPECT_TRUE(VL::Test::hasColours(hidden.copy(colours), 12));
        EXPECT_TRUE(VL::Test::textsFit(host.window.get()));

        ASSERT_TRUE(slide(host, true));
        EXPECT_EQ(buttons->currentIndex(), 1);
        const QImage shown = VL::Test::saveScreenshot(
            host.window.get(), QStringLiteral("palette-panel-details-shown.png"));
        EXPECT_TRUE(VL::Test::hasColours(
            shown.copy(VL::Test::placeOf(host.panel->view()->viewport(), host.window.get())), 12));
        EXPECT_TRUE(VL::Test::textsFit(host.window.get()));
        // A resize at rest re-places the parts at once.
        resize(host, QSize(420, 380));
        // Read without waiting, unlike after a slide: a panel at rest has to place its parts
        // within the resize itself.
        EXPECT_TRUE(atRest(host, true));

        ASSERT_TRUE(slide(host, false));
        EXPECT_EQ(buttons->currentIndex(), 0);
        resize(host, QSize(360, 440));
        EXPECT_TRUE(atRest(host, false));
    }

    TEST_F(PaletteOptionsGeometryTest, HiddenDetailsStayCoveredByTheToolbar)
    {
        // The compact toolbar leaves room right of the chooser, over the hidden details.
        addPalette(QStringLiteral("Autumn"));
        PanelHost host(&palettes, true);
        ASSERT_TRUE(host.start());
        ASSERT_TRUE(QTest::qWaitFor([&] { return atRest(host, false); }));
        PaletteToolbar* toolbar = host.panel->toolbar();
        const QRect combo = toolbar->combo()->geometry();
        // A point eight pixels right of the chooser at half its height. The two ASSERTs make sure
        // that it lies left of the details buttons and that the hidden details really are behind
        // it; otherwise the colour check would prove nothing.
        const QPoint gap(combo.right() + 8, combo.center().y());
        ASSERT_LT(gap.x(), toolbar->detailsButtons()->x());
        ASSERT_TRUE(host.panel->details()->geometry().contains(toolbar->mapTo(host.panel, gap)));
        const QImage picture = host.window->grab().toImage();
        // The toolbar's own grey is expected. Were the toolbar not painted there, the details
        // behind it would show through.
        EXPECT_EQ(
            picture.pixelColor(toolbar->mapTo(host.window.get(), gap)), QColor(0x4c, 0x4c, 0x4c));
    }

    TEST_F(PaletteOptionsGeometryTest, AResizeDuringASlideIsAppliedWhenItEnds)
    {
        addPalette(QStringLiteral("Autumn"), 12);
        PanelHost host(&palettes, false);
        ASSERT_TRUE(host.start());
        struct Case {
            bool show;
            QSize size;
        };
        // The order matters: each case starts from the state the one before left, so showing and
        // hiding must alternate, beginning with the details hidden. The widths all stay above the
        // toolbar's minimum of 332.
        for (const Case& c : { Case { true, QSize(460, 520) }, Case { false, QSize(350, 400) },
                 Case { true, QSize(340, 360) }, Case { false, QSize(500, 600) } }) {
            SCOPED_TRACE(c.show ? "showing" : "hiding");
            QToolButton* button = c.show ? host.panel->toolbar()->showDetailsButton()
                                         : host.panel->toolbar()->hideDetailsButton();
            button->click();
            // The resize must fall inside the slide. Made before the slide has begun, it would be
            // a resize at rest, which another test covers.
            ASSERT_TRUE(QTest::qWaitFor([&] { return host.sliding(); }));
            resize(host, c.size);
            QState* target = c.show ? host.panel->state2() : host.panel->state1();
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return host.panel->currentState() == target && !host.sliding(); }));
            EXPECT_TRUE(QTest::qWaitFor([&] { return atRest(host, c.show); }));
            // Worked out from the size asked for and not from the panel's present height, so a
            // resize lost during the slide is noticed. For a height of 520 and a bar of 30 the
            // last row is 493.
            EXPECT_EQ(host.panel->swatches()->geometry().bottom(),
                c.size.height() - host.panel->swatchesToolbar()->height() + 3);
        }
    }

    TEST_F(PaletteOptionsGeometryTest, SlidesLastThreeHundredMillisecondsEasedOut)
    {
        PanelHost host(&palettes, false);
        // The transitions are inspected without starting the host, so nothing here depends on
        // timing. Each state has one way out, to the other state.
        for (QState* state : { host.panel->state1(), host.panel->state2() }) {
            ASSERT_EQ(state->transitions().size(), 1);
            const QList<QAbstractAnimation*> animations = state->transitions()[0]->animations();
            ASSERT_EQ(animations.size(), 2);
            QList<QObject*> targets;
            for (QAbstractAnimation* animation : animations) {
                auto* property = qobject_cast<QPropertyAnimation*>(animation);
                ASSERT_NE(property, nullptr);
                EXPECT_EQ(property->duration(), 300);
                EXPECT_EQ(property->easingCurve().type(), QEasingCurve::OutCubic);
                EXPECT_EQ(property->propertyName(), QByteArray("geometry"));
                targets << property->targetObject();
            }
            // The order of the animations is part of the check: the details first, then the
            // swatches.
            EXPECT_EQ(targets, (QList<QObject*> { host.panel->details(), host.panel->swatches() }));
        }
    }

    TEST_F(PaletteOptionsGeometryTest, TheToolbarIsAtLeast332Wide)
    {
        addPalette(QStringLiteral("Autumn"));
        for (const bool compact : { false, true }) {
            SCOPED_TRACE(compact ? "compact" : "full");
            // The host is asked for 200 pixels, well under the minimum, so the toolbar's width
            // after the start shows that the limit really holds.
            PanelHost host(&palettes, compact, QSize(200, 300));
            EXPECT_EQ(host.panel->toolbar()->minimumWidth(), 332);
            EXPECT_EQ(host.panel->minimumSizeHint().width(), 332);
            ASSERT_TRUE(host.start());
            EXPECT_GE(host.panel->toolbar()->width(), 332);
        }
    }

    TEST_F(PaletteOptionsGeometryTest, APanelDeletedMidSlideLeavesTheMachineRunning)
    {
        PanelHost host(&palettes, false);
        ASSERT_TRUE(host.start());
        host.panel->toolbar()->showDetailsButton()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return host.sliding(); }));
        // A QPointer turns null if its object is destroyed, so the ASSERT below tells whether the
        // state outlived the panel.
        QPointer<QState> shown = host.panel->state2();
        delete host.panel;
        // Cleared so that nothing reaches the deleted panel through the host.
        host.panel = nullptr;
        ASSERT_TRUE(shown);
        // The transitions must go with the panel, because their animations target its details and
        // swatches; the states and the machine stay.
        EXPECT_TRUE(shown->transitions().isEmpty());
        // Lets the machine handle events still pending from the broken-off slide before it is
        // asked whether it runs.
        QCoreApplication::processEvents();
        EXPECT_TRUE(host.machine->isRunning());
    }

} // namespace
} // namespace VL
