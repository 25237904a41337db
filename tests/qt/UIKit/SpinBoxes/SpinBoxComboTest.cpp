// The spin-box combo offscreen: one deferred report per pass of the event loop, slider units
// and ranges in real mode, fine tuning, setters of the other mode, arrow keys on the closed
// arrow, Tab from field to field past the arrows, buddies, and the silent controls.

#include "SpinBoxCombo.h"

#include "CustomPopup.h"
#include "PopupSliderCombo.h"
#include "SegmentedButton.h"
#include "SilentControls.h"
#include "SpinBoxesTestSupport.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace VL {
namespace spin_box_combo_test {

    // Picks the int overload of valueChanged, which also exists for double. The spy is returned
    // through a pointer because a QObject can be neither copied nor moved. It counts from this
    // call on, so a report still pending from earlier edits would be counted too; tests that set a
    // value first call settle() before they make the spy.
    std::unique_ptr<QSignalSpy> intReports(SpinBoxCombo& combo)
    {
        return std::make_unique<QSignalSpy>(&combo, qOverload<int>(&SpinBoxCombo::valueChanged));
    }

    // The same for the double overload, the one a combo in real mode emits.
    std::unique_ptr<QSignalSpy> realReports(SpinBoxCombo& combo)
    {
        return std::make_unique<QSignalSpy>(&combo, qOverload<double>(&SpinBoxCombo::valueChanged));
    }

    /// Lets the event loop run until nothing is pending.
    void settle()
    {
        // Handling one event may post another, which a single pass can leave behind; three passes
        // give such follow-ups time to arrive. Nothing here waits for a timer.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    TEST(SpinBoxComboTest, ChangesInOnePassAreReportedOnceWithTheFinalValue)
    {
        SpinBoxCombo combo(nullptr, 0, 100);
        const auto reports = intReports(combo);
        // Three edits by three routes before the event loop runs: 3, then 7, then one step up from
        // 7 to 8. Only the 8 may be reported.
        combo.spinBox()->setValue(3);
        combo.setValue(7);
        combo.spinBox()->stepBy(1);
        EXPECT_EQ(reports->size(), 0) << "reported before the event loop ran";
        ASSERT_TRUE(QTest::qWaitFor([&] { return reports->size() > 0; }));
        // The wait above ends at the first report. Without further passes a second, unwanted
        // report could still be on its way when the count is checked.
        settle();
        ASSERT_EQ(reports->size(), 1);
        EXPECT_EQ(reports->at(0).at(0).toInt(), 8);
        // The pop-up's slider followed without a report of its own.
        EXPECT_EQ(combo.popup()->slider()->value(), 8);

        // Real mode keeps the same rule: 12.5 is overwritten by -3.3 before the loop runs, so it
        // never appears in a report.
        SpinBoxCombo real(nullptr, -90.0, 90.0, 1, 1.0, false);
        const auto realSpy = realReports(real);
        real.setValue(12.5);
        real.doubleSpinBox()->setValue(-3.3);
        EXPECT_EQ(realSpy->size(), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return realSpy->size() > 0; }));
        settle();
        ASSERT_EQ(realSpy->size(), 1);
        EXPECT_DOUBLE_EQ(realSpy->at(0).at(0).toDouble(), -3.3);
    }

    TEST(SpinBoxComboTest, RealModeStepsRangesAndBuddy)
    {
        // One construction of a real-mode combo and what must follow from it: the spin box's step
        // after correction, the pop-up slider's range and the buddy's range and step. Slider
        // numbers are counts of steps, not values.
        struct Case {
            const char* name;
            double minimum, maximum;
            int decimals;
            double step;
            double singleStep;
            int popupMinimum, popupMaximum;
            int buddyMinimum, buddyMaximum, buddyStep;
        };
        // Slider ends are the limits divided by the corrected step: 10 / 2.5 gives 4, and 1 / 0.01
        // gives 100. A step finer than the decimals can show is raised, so 0.001 with 2 decimals
        // becomes 0.01, and 0.5 with none becomes 1. In floating point 0.7 / 0.1 falls just below
        // 7, so cutting off the fraction would lose a position. The buddy's step covers a change
        // of 1 in value, 1 / 0.1 = 10 positions, but is at least 1.
        const Case cases[] = {
            { "-90..90, 1 decimal, step 1", -90, 90, 1, 1.0, 1.0, -90, 90, -90, 90, 1 },
            { "decimals 2, step 0.001 becomes 0.01", 0, 1, 2, 0.001, 0.01, 0, 100, 0, 100, 100 },
            { "quotients of 0.1 count whole", -0.7, 0.7, 1, 0.1, 0.1, -7, 7, -7, 7, 10 },
            { "a step above 1 keeps a buddy step of 1", 0, 10, 1, 2.5, 2.5, 0, 4, 0, 4, 1 },
            { "negative decimals count as none", 0, 10, -2, 0.5, 1.0, 0, 10, 0, 10, 1 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SpinBoxCombo combo(nullptr, c.minimum, c.maximum, c.decimals, c.step, false);
            // Stops this test if the combo was built in integer mode, since the lines below
            // dereference the real spin box.
            ASSERT_TRUE(combo.doubleSpinBox());
            EXPECT_FALSE(combo.spinBox());
            EXPECT_DOUBLE_EQ(combo.doubleSpinBox()->singleStep(), c.singleStep);
            EXPECT_EQ(combo.popup()->slider()->minimum(), c.popupMinimum);
            EXPECT_EQ(combo.popup()->slider()->maximum(), c.popupMaximum);
            QSlider buddy(Qt::Horizontal);
            combo.setBuddySlider(&buddy);
            EXPECT_EQ(buddy.minimum(), c.buddyMinimum);
            EXPECT_EQ(buddy.maximum(), c.buddyMaximum);
            EXPECT_EQ(buddy.singleStep(), c.buddyStep);
        }

        // Integer mode does no division: both sliders take the limits as they are, and one
        // position is one unit.
        SpinBoxCombo integer(nullptr, -5, 50);
        QSlider buddy(Qt::Horizontal);
        integer.setBuddySlider(&buddy);
        EXPECT_EQ(buddy.minimum(), -5);
        EXPECT_EQ(buddy.maximum(), 50);
        EXPECT_EQ(buddy.singleStep(), 1);
        EXPECT_EQ(integer.popup()->slider()->minimum(), -5);
        EXPECT_EQ(integer.popup()->slider()->maximum(), 50);
    }

    TEST(SpinBoxComboTest, FineTuningMovesByATenthAroundTheValue)
    {
        SpinBoxCombo combo(nullptr, -90.0, 90.0, 1, 1.0, false);
        combo.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
        // A window 20 wide, moved through in tenths, gives 20 / 0.1 = 200 positions. The slider
        // counts from the window's lower end, so it starts at 0 whatever the value is.
        combo.setFineTuning(20);
        PopupSliderCombo* popup = combo.popup();
        QSlider* slider = popup->slider();
        EXPECT_TRUE(popup->isFineMode());
        EXPECT_EQ(slider->minimum(), 0);
        EXPECT_EQ(slider->maximum(), 200);
        EXPECT_DOUBLE_EQ(popup->fineStep(), 0.1);
        EXPECT_EQ(popup->arrowButton()->toolTip(), QStringLiteral("Fine tuning"));

        // A value, the slider position it must get in fine mode, and the values that the two ends
        // of the slider then stand for.
        struct Case {
            const char* name;
            double value;
            int position;
            // The value at the slider's ends.
            double atZero, atMaximum;
        };
        // The window is centred on the value and pushed back inside -90..90 where it would stick
        // out. Around -85 it would be -95..-75, so it becomes -90..-70, and the position is (-85 +
        // 90) / 0.1 = 50. Around 85 it becomes 70..90, and the position is (85 - 70) / 0.1 = 150.
        const Case cases[] = {
            { "middle", 10.0, 100, 0.0, 20.0 },
            { "near the minimum", -85.0, 50, -90.0, -70.0 },
            { "at the minimum", -90.0, 0, -90.0, -70.0 },
            { "near the maximum", 85.0, 150, 70.0, 90.0 },
            { "at the maximum", 90.0, 200, 70.0, 90.0 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            combo.setValue(c.value);
            // Delivers the report of the setValue above, so that the spy made further down sees
            // only what the drag causes.
            settle();
            EXPECT_EQ(slider->value(), c.position);
            EXPECT_NEAR(popup->fineValue(), c.value, 1e-9);
            // The user drags in the open pop-up, which is not re-centred meanwhile.
            popup->popup()->show();
            // The first report is read before the jumps to the slider's ends. Reports are merged
            // per pass, so jumping first would replace the moved value with an end value.
            const auto reports = realReports(combo);
            // A move of one position changes the value by 0.1.
            slider->triggerAction(
                c.position < 200 ? QSlider::SliderSingleStepAdd : QSlider::SliderSingleStepSub);
            // At position 200 the slider cannot go further up, so that case steps down and expects
            // 0.1 less.
            const double moved = c.position < 200 ? c.value + 0.1 : c.value - 0.1;
            EXPECT_NEAR(combo.doubleValue(), moved, 1e-9);
            ASSERT_TRUE(QTest::qWaitFor([&] { return reports->size() > 0; }));
            EXPECT_NEAR(reports->at(0).at(0).toDouble(), moved, 1e-9);
            // Both ends are measured from the window as it was when the pop-up opened. Had the
            // single step above re-centred it, the middle case would reach 0.1 here instead of 0.
            slider->triggerAction(QSlider::SliderToMinimum);
            EXPECT_NEAR(combo.doubleValue(), c.atZero, 1e-9);
            slider->triggerAction(QSlider::SliderToMaximum);
            EXPECT_NEAR(combo.doubleValue(), c.atMaximum, 1e-9);
            popup->popup()->hide();
            settle();
        }

        // Closed, a move re-centres on the new value.
        combo.setValue(10.0);
        // From 10.0 at position 100 the step goes to 101, which is 10.1. The window then moves to
        // 0.1..20.1, which puts the slider back at 100.
        slider->triggerAction(QSlider::SliderSingleStepAdd);
        EXPECT_NEAR(combo.doubleValue(), 10.1, 1e-9);
        EXPECT_EQ(slider->value(), 100);

        // Leaving fine mode must restore the whole range in steps of 1 and take away the tool tip
        // that fine tuning set.
        popup->setNormalMode();
        EXPECT_FALSE(popup->isFineMode());
        EXPECT_EQ(slider->minimum(), -90);
        EXPECT_EQ(slider->maximum(), 90);
        EXPECT_TRUE(popup->arrowButton()->toolTip().isEmpty());
    }

    TEST(SpinBoxComboTest, UnderAnApplicationSheetTheArrowIsStyledAtThePolishInTheSheetsInk)
    {
        // Before its polish the combo has the default light palette; the sheet's ground is
        // dark. The arrow's sheet waits for the polish, then shows the light glyphs.
        qApp->setStyleSheet(QStringLiteral("QWidget { background-color: rgb(40, 40, 40); }"));
        {
            // The inner block destroys the window before the application's sheet is cleared at the
            // end. The window is never shown, so nothing polishes it before the explicit call
            // below.
            QWidget window;
            auto* combo = new SpinBoxCombo(&window, 0.0, 100.0, 0, 1.0, false);
            // Both mode changes choose a glyph, and neither may write the arrow's sheet yet. The
            // loop ends in fine mode, which is why the magnifier is expected after the polish.
            for (const bool fine : { false, true }) {
                SCOPED_TRACE(fine ? "fine" : "normal");
                if (fine)
                    combo->popup()->setFineTuning(10, 1);
                else
                    combo->popup()->setNormalMode();
                EXPECT_TRUE(combo->popup()->arrowButton()->styleSheet().isEmpty());
            }
            // Polishing the window also polishes its children, so the combo and its arrow get the
            // application's sheet here.
            window.ensurePolished();
            const QString sheet = combo->popup()->arrowButton()->styleSheet();
            EXPECT_TRUE(sheet.contains(QStringLiteral("url(:/images/zoom_ico_small.png)")))
                << sheet.toStdString();
            // Once polished, a change of mode must show in the arrow's sheet at once, without
            // another polish.
            combo->popup()->setNormalMode();
            EXPECT_TRUE(combo->popup()->arrowButton()->styleSheet().contains(
                QStringLiteral("url(:/images/down_arrow.png)")));
        }
        // The application object is shared by the tests of this program, so a sheet left behind
        // would restyle the later ones.
        qApp->setStyleSheet(QString());
    }

    TEST(SpinBoxComboTest, NormalModeSliderMovesInSingleSteps)
    {
        SpinBoxCombo combo(nullptr, 0.0, 1.0, 2, 0.01, false);
        QSlider* slider = combo.popup()->slider();
        combo.setValue(0.7);
        // One position is 0.01, so 0.7 sits at 70. The step to 71 must give 0.71 again, not a
        // value off by a rounding error.
        EXPECT_EQ(slider->value(), 70);
        slider->triggerAction(QSlider::SliderSingleStepAdd);
        EXPECT_DOUBLE_EQ(combo.doubleValue(), 0.71);
    }

    TEST(SpinBoxComboTest, SettersOfTheOtherModeDoNothing)
    {
        SpinBoxCombo integer(nullptr, 0, 100);
        integer.setValue(40);
        // Drains the report of the 40, so that the spy below counts nothing but what the two calls
        // for real mode cause.
        settle();
        const auto intSpy = intReports(integer);
        // The literal's type picks the overload: 12.5 goes to the double setter, which an integer
        // combo ignores rather than rounding it to 12.
        integer.setValue(12.5);
        integer.setFineTuning(20);
        settle();
        EXPECT_EQ(integer.value(), 40);
        // The getter of the other mode gives 0 instead of converting the 40.
        EXPECT_DOUBLE_EQ(integer.doubleValue(), 0);
        EXPECT_FALSE(integer.popup()->isFineMode());
        EXPECT_EQ(integer.popup()->slider()->maximum(), 100);
        EXPECT_EQ(intSpy->size(), 0);

        SpinBoxCombo real(nullptr, 0.0, 100.0, 1, 1.0, false);
        real.setValue(40.5);
        settle();
        const auto realSpy = realReports(real);
        // An int literal picks the integer setter, which leaves a real combo at 40.5 and reports
        // nothing.
        real.setValue(12);
        settle();
        EXPECT_DOUBLE_EQ(real.doubleValue(), 40.5);
        EXPECT_EQ(real.value(), 0);
        EXPECT_EQ(realSpy->size(), 0);
    }

    TEST(SpinBoxComboTest, ArrowKeysOnTheClosedArrowEditTheSpinBox)
    {
        struct Case {
            const char* name;
            bool real;
        };
        for (const Case c : { Case { "integer", false }, Case { "real", true } }) {
            SCOPED_TRACE(c.name);
            std::unique_ptr<SpinBoxCombo> combo = c.real
                ? std::make_unique<SpinBoxCombo>(nullptr, 0.0, 10.0, 1, 0.5, false)
                : std::make_unique<SpinBoxCombo>(nullptr, 0, 10);
            combo->show();
            combo->activateWindow();
            // Keyboard focus is only given inside an active window, so the focus set on the arrow
            // below depends on this wait.
            ASSERT_TRUE(QTest::qWaitForWindowActive(combo.get()));
            // Reads both modes as a double, so that one set of expectations serves the two cases.
            const auto value
                = [&] { return c.real ? combo->doubleValue() : double(combo->value()); };
            // The focused arrow leaves the keys to the combo.
            QWidget* arrow = combo->popup()->arrowButton();
            arrow->setFocus();
            ASSERT_TRUE(QTest::qWaitFor([&] { return arrow->hasFocus(); }));
            const double step = c.real ? 0.5 : 1.0;
            // The key is sent to the arrow button, yet the spin box must step: the button passes
            // the key on and the combo handles it.
            QTest::keyClick(arrow, Qt::Key_Up);
            EXPECT_DOUBLE_EQ(value(), step);
            // Up to two steps and back down to one. A second Up that did nothing would leave 0
            // after the Down, so both directions are checked.
            QTest::keyClick(arrow, Qt::Key_Up);
            QTest::keyClick(arrow, Qt::Key_Down);
            EXPECT_DOUBLE_EQ(value(), step);
            EXPECT_TRUE(arrow->hasFocus()) << "the focus went back to the arrow";
            // The arrow keys must edit in place and not open the slider.
            EXPECT_FALSE(combo->popup()->popup()->isVisible());
        }
    }

    TEST(SpinBoxComboTest, TabGoesFromFieldToFieldPastTheArrows)
    {
        // A form of three fields, as a panel lays them out: a user types 45, Tab, 90, Tab.
        QWidget form;
        auto* row = new QHBoxLayout(&form);
        auto* phaseX = new SpinBoxCombo(&form, -180, 180);
        auto* phaseY = new SpinBoxCombo(&form, -180, 180);
        auto* spread = new SpinBoxCombo(&form, 0.0, 100.0, 1, 1.0, false);
        for (SpinBoxCombo* combo : { phaseX, phaseY, spread })
            row->addWidget(combo);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        phaseX->spinBox()->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return phaseX->spinBox()->hasFocus(); }));
        // Selects the field's text, so that the typed digits replace the old value instead of
        // joining it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        // Looks up the focused widget for each call, because the Tab key moves the focus and the
        // next text belongs to the next field. The second field needs no Ctrl+A: a spin box
        // selects its text when Tab brings the focus.
        const auto typeAndTab = [](const char* text) {
            QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(text));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        };
        // What each field reports, seen before the event loop runs again: a value typed and
        // left is reported as the field is left, not a pass later, when an OK or a panel's
        // write-back in the same pass would have missed it.
        QSignalSpy phaseXReports(phaseX, qOverload<int>(&SpinBoxCombo::valueChanged));
        QSignalSpy phaseYReports(phaseY, qOverload<int>(&SpinBoxCombo::valueChanged));
        QSignalSpy spreadReports(spread, qOverload<double>(&SpinBoxCombo::valueChanged));
        typeAndTab("45");
        EXPECT_TRUE(phaseY->spinBox()->hasFocus())
            << "the focus is on " << QApplication::focusWidget()->metaObject()->className();
        typeAndTab("90");
        EXPECT_TRUE(spread->doubleSpinBox()->hasFocus());
        EXPECT_EQ(phaseX->value(), 45);
        EXPECT_EQ(phaseY->value(), 90);
        // Typing 45 passes through 4, yet one report with the final value is all that may come
        // out. No event loop pass has been asked for since the typing, so the report must come
        // from leaving the field.
        ASSERT_EQ(phaseXReports.count(), 1);
        EXPECT_EQ(phaseXReports.last().at(0).toInt(), 45);
        ASSERT_EQ(phaseYReports.count(), 1);
        EXPECT_EQ(phaseYReports.last().at(0).toInt(), 90);
        // Return hands the value on as well; leaving a field unchanged reports nothing.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("30"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_EQ(spreadReports.count(), 1);
        EXPECT_DOUBLE_EQ(spreadReports.last().at(0).toDouble(), 30.0);
        // Moves the focus away from the third field and then out of the first one, with no edit in
        // between. The counts must stay at 1, or each walk through a form would look like a
        // change.
        phaseX->spinBox()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(phaseXReports.count(), 1);
        EXPECT_EQ(phaseYReports.count(), 1);
        // The merged report on the next pass adds none for a value already handed on.
        QCoreApplication::processEvents();
        // The edits above also queued their deferred reports. On this pass these must notice that
        // the value has already been handed on, or each edit would be reported twice.
        EXPECT_EQ(phaseXReports.count(), 1);
        EXPECT_EQ(spreadReports.count(), 1);
        // The arrow still opens its slider under the mouse.
        QTest::mouseClick(phaseY->popup()->arrowButton(), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return phaseY->popup()->popup()->isVisible(); }));
        phaseY->popup()->popup()->hide();
    }

    TEST(SpinBoxComboTest, ASecondBuddyDetachesTheFirst)
    {
        for (const bool real : { false, true }) {
            SCOPED_TRACE(real ? "real" : "integer");
            // The two combos have the same slider range: 10.0 / 0.5 gives 20 positions in real
            // mode, and integer mode has 0..20 directly. The same slider numbers therefore serve
            // both passes.
            std::unique_ptr<SpinBoxCombo> combo = real
                ? std::make_unique<SpinBoxCombo>(nullptr, 0.0, 10.0, 1, 0.5, false)
                : std::make_unique<SpinBoxCombo>(nullptr, 0, 20);
            // In slider units either way: position p stands for p x 0.5 in real mode.
            const auto value
                = [&] { return real ? combo->doubleValue() / 0.5 : double(combo->value()); };
            // The reverse of the reading above: 6 units are 3.0 in the real spin box and 6 in the
            // integer one.
            const auto setSpin = [&](int units) {
                if (real)
                    combo->doubleSpinBox()->setValue(units * 0.5);
                else
                    combo->spinBox()->setValue(units);
            };
            QSlider first(Qt::Horizontal);
            QSlider second(Qt::Horizontal);
            combo->setBuddySlider(&first);
            // Checks the link both ways: the slider drives the spin box here, and the spin box
            // drives the slider just below.
            first.setValue(4);
            EXPECT_DOUBLE_EQ(value(), 4);
            setSpin(6);
            EXPECT_EQ(first.value(), 6);

            combo->setBuddySlider(&second);
            // A null buddy is ignored rather than detaching the current one, so the second slider
            // stays connected.
            combo->setBuddySlider(nullptr);
            EXPECT_EQ(combo->buddySlider(), &second);
            // Position 2 differs from the slider's current 6, so the slider does emit its signal.
            // Only a cut connection explains a spin box that stays at 6.
            first.setValue(2);
            EXPECT_DOUBLE_EQ(value(), 6) << "the first buddy still drives the spin box";
            second.setValue(9);
            EXPECT_DOUBLE_EQ(value(), 9);
            // The first slider must keep its 2: detaching also ends the updates from the spin box
            // to the old buddy.
            setSpin(11);
            EXPECT_EQ(second.value(), 11);
            EXPECT_EQ(first.value(), 2);
        }
    }

    TEST(SpinBoxComboTest, ABuddyMoveIsReportedOnce)
    {
        SpinBoxCombo combo(nullptr, 0.0, 10.0, 2, 0.01, false);
        QSlider buddy(Qt::Horizontal);
        combo.setBuddySlider(&buddy);
        const auto reports = realReports(combo);
        // One position is 0.01, so the moves stand for 2.5 and 3.33. The buddy, the spin box and
        // the pop-up's slider are kept in step, and none of these updates may add a report of its
        // own.
        buddy.setValue(250);
        buddy.setValue(333);
        EXPECT_DOUBLE_EQ(combo.doubleValue(), 3.33);
        EXPECT_EQ(combo.popup()->slider()->value(), 333);
        ASSERT_TRUE(QTest::qWaitFor([&] { return reports->size() > 0; }));
        settle();
        ASSERT_EQ(reports->size(), 1);
        EXPECT_DOUBLE_EQ(reports->at(0).at(0).toDouble(), 3.33);
    }

    TEST(SpinBoxComboTest, SilentSettersEmitNothingUserEditsDo)
    {
        // A silent control takes a value from the program without emitting valueChanged, while
        // changes made the way a user makes them still emit it.
        SilentSpinBox spin;
        spin.setRange(0, 50);
        QSignalSpy spinChanged(&spin, &QSpinBox::valueChanged);
        spin.setValue(20);
        EXPECT_EQ(spin.value(), 20);
        EXPECT_EQ(spinChanged.size(), 0);
        // stepBy is what the arrow keys and the spin buttons use, so it counts as a user's edit
        // and must be signalled.
        spin.stepBy(1);
        EXPECT_EQ(spinChanged.size(), 1);
        // Signals blocked before stay blocked.
        spin.blockSignals(true);
        spin.setValue(30);
        EXPECT_TRUE(spin.signalsBlocked());
        spin.blockSignals(false);

        SilentSlider slider(Qt::Horizontal);
        slider.setRange(0, 50);
        QSignalSpy sliderChanged(&slider, &QSlider::valueChanged);
        slider.setValue(20);
        EXPECT_EQ(slider.value(), 20);
        EXPECT_EQ(sliderChanged.size(), 0);
        // triggerAction is the route of the slider's keys, so it emits where setValue did not.
        slider.triggerAction(QSlider::SliderSingleStepAdd);
        EXPECT_EQ(sliderChanged.size(), 1);

        SpinBox255 channel;
        EXPECT_EQ(channel.minimum(), 0);
        EXPECT_EQ(channel.maximum(), 255);
        QSignalSpy channelChanged(&channel, &QSpinBox::valueChanged);
        channel.setValue(128);
        EXPECT_EQ(channelChanged.size(), 0);
        // The cast works through the meta-object, so it also shows that the class is declared to
        // Qt as derived from the silent spin box.
        EXPECT_TRUE(qobject_cast<SilentSpinBox*>(&channel));
    }

    TEST(SpinBoxComboTest, SizesSuffixAndSliderLength)
    {
        SpinBoxCombo combo(nullptr, 0.0, 10.0, 1, 0.5, false);
        combo.setSuffix(QStringLiteral(" %"));
        EXPECT_EQ(combo.doubleSpinBox()->suffix(), QStringLiteral(" %"));
        combo.setSpinMinimumWidth(60);
        EXPECT_EQ(combo.doubleSpinBox()->minimumWidth(), 48);
        EXPECT_EQ(combo.popup()->sliderLength(), 200);
        // Zero and negative lengths are ignored, so the 200 from construction stays in force.
        combo.setSliderLength(0);
        combo.setSliderLength(-4);
        EXPECT_EQ(combo.popup()->sliderLength(), 200);
        combo.setSliderLength(150);
        EXPECT_EQ(combo.popup()->slider()->width(), 150);
        // Equal minimum and maximum widths fix the pop-up to the slider's length, so it cannot be
        // sized differently when it opens.
        EXPECT_EQ(combo.popup()->popup()->minimumWidth(), 150);
        EXPECT_EQ(combo.popup()->popup()->maximumWidth(), 150);

        // Sizes set by a layout are only reliable once the window is shown, so the checks below
        // wait for it.
        combo.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
        // The arrow button is 2 pixels narrower than the widget that holds it.
        EXPECT_EQ(combo.popup()->width(), 17);
        EXPECT_EQ(combo.popup()->arrowButton()->width(), 15);
        // The combo adds no height of its own around the spin box, and the arrow's part is as tall
        // as the field beside it.
        EXPECT_EQ(combo.height(), combo.doubleSpinBox()->sizeHint().height());
        EXPECT_EQ(combo.popup()->height(), combo.doubleSpinBox()->height());
        EXPECT_FALSE(combo.popup()->iconButton()->isVisible());
    }

} // namespace
} // namespace VL
