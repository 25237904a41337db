// The switch: its start state, the slides and their single `toggled`, input handed to the
// hidden button (click, space, wheel), the shortcut, and a screenshot under the dark sheet.

#include "Switcher.h"

#include "DarkSheetScope.h"
#include "EventCounter.h"
#include "QtTestEnvironment.h"
#include "TestScreenshots.h"
#include "VantorelStyle.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace VL {

namespace switcher_test {

    class SwitcherEnvironment : public Test::QtTestEnvironment {
    protected:
        void started() override { QApplication::setStyle(new VantorelStyle); }
    };

    // The call in the initialiser does the work: it registers the environment before the tests
    // run. GoogleTest owns the object and deletes it.
    [[maybe_unused]] ::testing::Environment* const g_environment
        = ::testing::AddGlobalTestEnvironment(new SwitcherEnvironment);

    /// A window holding one switch, shown and active.
    struct Shown {
        // Declared before the pointer, so it exists when the switch is built as its child. The
        // window deletes the switch.
        QWidget window;
        Switcher* toggle;
        explicit Shown(bool checked = false)
            : toggle(new Switcher(&window, checked))
        {
            auto* row = new QHBoxLayout(&window);
            row->addWidget(toggle);
            window.show();
            window.activateWindow();
        }
        bool ready() { return QTest::qWaitForWindowActive(&window); }
    };

    // Waits for the slide to stop and for `count` signals since the spy was made. The count must
    // match exactly: one `toggled` too many keeps the condition false until qWaitFor times out,
    // and the caller's assertion fails.
    bool slideEnds(Switcher& toggle, QSignalSpy& spy, int count)
    {
        return QTest::qWaitFor([&] {
            return spy.count() == count
                && toggle.slideAnimation()->state() == QAbstractAnimation::Stopped;
        });
    }

    TEST(SwitcherTest, BuiltCheckedRestsAtTheEndWithoutASlide)
    {
        QWidget parent;
        Switcher on(&parent, true);
        EXPECT_TRUE(on.isChecked());
        EXPECT_TRUE(on.property("checked").toBool());
        EXPECT_EQ(on.value(), 100);
        // No slide was started, so no `toggled` can follow.
        EXPECT_EQ(on.slideAnimation()->state(), QAbstractAnimation::Stopped);
        EXPECT_EQ(on.orientation(), Qt::Horizontal);
        EXPECT_EQ(on.minimum(), 0);
        EXPECT_EQ(on.maximum(), 100);
        EXPECT_EQ(on.sizePolicy().controlType(), QSizePolicy::Slider);
        EXPECT_EQ(on.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        // The state's button is the switch's child, hidden.
        EXPECT_EQ(on.stateButton()->parent(), &on);
        EXPECT_TRUE(on.stateButton()->isHidden());

        Switcher off(&parent);
        EXPECT_FALSE(off.isChecked());
        EXPECT_EQ(off.value(), 0);
    }

    TEST(SwitcherTest, SlidesLastInProportionToTheWayLeftAndToggleOnce)
    {
        struct Case {
            const char* name;
            bool startChecked;
            int startValue;
            bool target;
            int duration;
            int endValue;
        };
        // A full slide over 100 steps lasts 200 ms, so a step is worth 2 ms: from 40 down to 0
        // gives 80, from 75 up to 100 gives 50.
        const Case cases[] = {
            { "on from 0", false, 0, true, 200, 100 },
            { "off from 40", true, 40, false, 80, 0 },
            { "on from 75", false, 75, true, 50, 100 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            QWidget parent;
            Switcher toggle(&parent, c.startChecked);
            // Puts the handle part of the way along before the state changes, as in "on from 75",
            // where the switch is still off.
            toggle.setValue(c.startValue);
            // Made after the handle is placed, so it counts what the change of state sends and
            // nothing from the setup.
            QSignalSpy toggled(&toggle, &Switcher::toggled);
            toggle.setChecked(c.target);
            EXPECT_EQ(toggle.isChecked(), c.target) << "the state changes at once";
            EXPECT_EQ(toggle.slideAnimation()->state(), QAbstractAnimation::Running);
            EXPECT_EQ(toggle.slideAnimation()->duration(), c.duration);
            EXPECT_EQ(toggle.slideAnimation()->startValue().toInt(), c.startValue);
            EXPECT_EQ(toggle.slideAnimation()->endValue().toInt(), c.endValue);
            EXPECT_EQ(toggle.slideAnimation()->easingCurve().type(), QEasingCurve::OutCubic);
            // Asserted, because the next line reads the first signal and needs it to be there.
            ASSERT_TRUE(slideEnds(toggle, toggled, 1));
            EXPECT_EQ(toggled.at(0).at(0).toBool(), c.target);
            EXPECT_EQ(toggle.value(), c.endValue);
        }
    }

    TEST(SwitcherTest, AToggleDuringASlideRestartsItFromTheHandle)
    {
        QWidget parent;
        Switcher toggle(&parent);
        QSignalSpy toggled(&toggle, &Switcher::toggled);
        toggle.setChecked(true);
        // The handle must have left 0 before the switch goes back, or there would be no way left
        // to slide and nothing to interrupt.
        ASSERT_TRUE(QTest::qWaitFor([&] { return toggle.value() > 0; }));
        toggle.setChecked(false);
        // Read from the animation rather than from the handle: this is where the second slide
        // began, whatever the timing of the machine. A start at 30, for instance, must give 30 *
        // 200 / 100 = 60 ms.
        const int from = toggle.slideAnimation()->startValue().toInt();
        EXPECT_GT(from, 0);
        EXPECT_EQ(toggle.slideAnimation()->duration(), from * 200 / 100);
        // One signal in total for two changes of state. Had the first slide also reported, the
        // count would pass 1 and the wait would fail.
        ASSERT_TRUE(slideEnds(toggle, toggled, 1));
        EXPECT_FALSE(toggled.at(0).at(0).toBool()) << "the interrupted slide sent nothing";
        EXPECT_EQ(toggle.value(), 0);
    }

    TEST(SwitcherTest, TheSameStateAndTheWheelChangeNothing)
    {
        Shown shown(true);
        ASSERT_TRUE(shown.ready());
        Switcher& toggle = *shown.toggle;
        QSignalSpy toggled(&toggle, &Switcher::toggled);
        toggle.setChecked(true);
        EXPECT_EQ(toggle.slideAnimation()->state(), QAbstractAnimation::Stopped);

        const QPointF centre = QPointF(toggle.rect().center());
        // Both directions are needed: the handle rests at the maximum, so a step beyond it would
        // be clamped and prove nothing. Only the step back could show a switch that obeys the
        // wheel.
        for (const int delta : { 120, -120 }) {
            QWheelEvent wheel(centre, toggle.mapToGlobal(centre), QPoint(), QPoint(0, delta),
                Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            // Delivered synchronously, so the checks below need no wait. The event stays the
            // caller's and may live on the stack.
            QApplication::sendEvent(&toggle, &wheel);
        }
        EXPECT_EQ(toggle.value(), 100);
        EXPECT_TRUE(toggle.isChecked());
        EXPECT_EQ(toggle.slideAnimation()->state(), QAbstractAnimation::Stopped);
        EXPECT_EQ(toggled.count(), 0);
    }

    TEST(SwitcherTest, ClickAndSpaceReachTheHiddenButton)
    {
        Shown shown;
        ASSERT_TRUE(shown.ready());
        Switcher& toggle = *shown.toggle;
        // With the same rectangle as the switch, a position in the one is the same position in the
        // other.
        EXPECT_EQ(shown.toggle->stateButton()->geometry(), toggle.rect());
        QSignalSpy toggled(&toggle, &Switcher::toggled);

        QTest::mouseClick(&toggle, Qt::LeftButton, {}, toggle.rect().center());
        EXPECT_TRUE(toggle.isChecked());
        // The first slide must end before the key is pressed. Otherwise the second change would
        // interrupt it and its signal would be missing from the count.
        ASSERT_TRUE(slideEnds(toggle, toggled, 1));

        toggle.setFocus();
        QTest::keyClick(&toggle, Qt::Key_Space);
        EXPECT_FALSE(toggle.isChecked());
        // The spy is still the one from the click, so the count runs on: one signal from the
        // mouse, one from the key.
        ASSERT_TRUE(slideEnds(toggle, toggled, 2));
        EXPECT_EQ(toggle.value(), 0);
    }

    TEST(SwitcherTest, InputTheButtonIgnoresGoesOnToTheWindowOnce)
    {
        // The button passes what it has no use for on to its parent, the switch, which must
        // neither hand it back to the button (that recursed until the stack ran out) nor
        // deliver it upwards a second time.
        Shown shown;
        ASSERT_TRUE(shown.ready());
        Switcher& toggle = *shown.toggle;
        toggle.setFocus();
        // A filter on the window sees what arrives there. A total of 0 would mean that the switch
        // swallowed the key, 2 that it was delivered twice.
        VL::Test::EventCounter keys(QEvent::KeyPress);
        shown.window.installEventFilter(&keys);
        QTest::keyClick(&toggle, Qt::Key_A);
        EXPECT_EQ(keys.total(), 1);

        // A release without its press (the press went to a pop-up that was open, say).
        VL::Test::EventCounter releases(QEvent::MouseButtonRelease);
        shown.window.installEventFilter(&releases);
        QTest::mouseRelease(&toggle, Qt::LeftButton, {}, toggle.rect().center());
        EXPECT_EQ(releases.total(), 1);
        EXPECT_FALSE(toggle.isChecked());
        EXPECT_EQ(toggle.value(), 0);
    }

    TEST(SwitcherTest, ANewShortcutReplacesTheOld)
    {
        Shown shown;
        ASSERT_TRUE(shown.ready());
        Switcher& toggle = *shown.toggle;
        EXPECT_TRUE(toggle.shortcut().isEmpty());
        // Set and replaced at once, so that A must be dead afterwards while L works.
        toggle.setShortcut(QKeySequence(Qt::Key_A));
        toggle.setShortcut(QKeySequence(Qt::Key_L));
        EXPECT_EQ(toggle.property("shortcut").value<QKeySequence>(), QKeySequence(Qt::Key_L));

        // Sent to the window and not to the switch, so only the shortcut can carry the key to it.
        QTest::keyClick(&shown.window, Qt::Key_A);
        EXPECT_FALSE(toggle.isChecked());
        QTest::keyClick(&shown.window, Qt::Key_L);
        EXPECT_TRUE(toggle.isChecked());

        // An empty sequence takes the shortcut away. The switch is on by now, so an L that still
        // worked would turn it off and fail the last check.
        toggle.setShortcut(QKeySequence());
        EXPECT_TRUE(toggle.shortcut().isEmpty());
        QTest::keyClick(&shown.window, Qt::Key_L);
        EXPECT_TRUE(toggle.isChecked());
    }

    TEST(SwitcherTest, ASwitchDeletedAloneTakesItsButton)
    {
        // Without parent the sanitiser's leak check would report a button left behind; with
        // one, the parent would keep a hidden button that no switch uses.
        QWidget parent;
        // The cast gives both entries of the list one type; a bare nullptr beside a QWidget* would
        // not compile here.
        for (QWidget* owner : { static_cast<QWidget*>(nullptr), &parent }) {
            SCOPED_TRACE(owner ? "with a parent" : "without parent");
            auto* toggle = new Switcher(owner, true);
            // Clears itself when the button is destroyed, which lets the test ask about it after
            // the switch is gone.
            QPointer<QPushButton> button = toggle->stateButton();
            delete toggle;
            EXPECT_TRUE(button.isNull());
        }
        EXPECT_TRUE(parent.findChildren<QPushButton*>().isEmpty());
    }

    TEST(SwitcherTest, ScreenshotOfBothStatesUnderTheDarkSheet)
    {
        // Declared before the window and so destroyed after it: the scope lasts as long as the
        // switches do.
        const VL::Test::DarkSheetScope dark(nullptr);
        QWidget window;
        auto* row = new QHBoxLayout(&window);
        auto* off = new Switcher(&window, false);
        auto* on = new Switcher(&window, true);
        row->addWidget(off);
        row->addWidget(on);
        const QImage shot
            = VL::Test::showAndSaveScreenshot(&window, QStringLiteral("switcher-off-on.png"));
        // The sheet's switch is 39 x 20.
        EXPECT_EQ(off->size(), QSize(39, 20));
        // Only the switch that is on lights its amber mark.
        const QColor amber(185, 137, 53);
        // Each count is taken from a cut-out of one switch, so the mark of the one cannot be
        // counted for the other.
        EXPECT_GE(VL::Test::pixelsOf(shot.copy(VL::Test::placeOf(on, &window)), amber, 20), 3);
        EXPECT_EQ(VL::Test::pixelsOf(shot.copy(VL::Test::placeOf(off, &window)), amber, 20), 0);
    }

} // namespace

} // namespace VL
