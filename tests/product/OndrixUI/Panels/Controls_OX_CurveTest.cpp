// The curve panel over a "Curve" group of the product's tree: what it shows, the ratio lock,
// the zero-phase button, the degree conversion, the enable check box, the remembered
// sections and the panel-preset header.

#include "Controls_OX_Curve.h"

#include "AutoQSettings.h"
#include "CollapsibleWidget.h"
#include "DarkSheetScope.h"
#include "DynSettingsAccessor.h"
#include "GroupWidget.h"
#include "GuiDataAdapters.h"
#include "OndrixPanelsTestSupport.h"
#include "Oscilloscope.h"
#include "Parameter.h"
#include "Settings.h"
#include "SettingsPresetMenu.h"
#include "SpinBoxCombo.h"
#include "StyledLocker.h"
#include "StyledTextWidget.h"
#include "TestScreenshots.h"
#include "VantorelStyle.h"
#include "XImageSlider.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace VL {
namespace controls_ox_curve_test {

    using VL::Test::doubleOf;
    using VL::Test::setDouble;

    /// A window (for the update delay), the product's tree and a panel over its first curve.
    struct CurvePanel {
        // The members are built in this order and destroyed in reverse. The panel is bound to a
        // group owned by `tree`, so it must stay the last member: it then goes while its settings
        // still exist.
        VL::Test::PanelTestWindow window;
        VL::Test::ProductTree tree;
        Controls_OX_Curve panel { tree.curve(0), 1 };

        // Finds by object name and gives null for an unknown one. `real` and `whole` dereference
        // the result unchecked, so a misspelt name crashes the test instead of failing it. Use
        // `real` for the frequencies, skew and spread, and `whole` for the phases, which are shown
        // in whole degrees.
        SpinBoxCombo* combo(const char* name) const
        {
            return panel.findChild<SpinBoxCombo*>(QLatin1String(name));
        }
        QDoubleSpinBox* real(const char* name) const { return combo(name)->doubleSpinBox(); }
        QSpinBox* whole(const char* name) const { return combo(name)->spinBox(); }
        QCheckBox* lockBox() const { return panel.findChild<QCheckBox*>("lockRatio"); }
        StyledLocker* locker() const { return panel.findChild<StyledLocker*>("ratioLocker"); }
        QString readout() const { return panel.findChild<QLabel*>("ratioValue")->text(); }
        QCheckBox* enableBox() const { return panel.group()->header()->checkBox(); }
        // The object name belongs to a container widget, so the button itself is looked up one
        // step further in, by type.
        QAbstractButton* zeroPhases() const
        {
            return panel.findChild<QWidget*>("zeroPhases")->findChild<QAbstractButton*>();
        }
    };

    /// Lets the combos' zero-delay reports run.
    void settle() { QCoreApplication::processEvents(); }

    TEST(Controls_OX_CurveTest, DefaultsShowTheRatioZeroPhasesAndCentredSliders)
    {
        CurvePanel f;
        EXPECT_EQ(f.panel.group()->header()->title()->text(), QStringLiteral("Curve #1"));
        EXPECT_DOUBLE_EQ(f.real("frequencyX")->value(), 2.2);
        EXPECT_DOUBLE_EQ(f.real("frequencyY")->value(), 1.2);
        // 2.2 / 1.2 is 1.8333..., shown to three decimals. Trailing zeros are dropped: a ratio of
        // exactly 3 reads "= 3)". The closing bracket is part of the label's own text.
        EXPECT_EQ(f.readout(), QStringLiteral("= 1.833)"));
        for (const char* phase : { "phaseX", "phaseY" }) {
            SCOPED_TRACE(phase);
            EXPECT_EQ(f.whole(phase)->value(), 0);
            // `text()` includes the suffix, so this checks the unit as well as the number.
            EXPECT_EQ(f.whole(phase)->text(), QStringLiteral("0 \u00B0"));
        }
        // The slider ranges are those of the shown units, degrees for the skew and percent for the
        // spread, with zero in the middle.
        const struct {
            const char* name;
            int minimum;
            int maximum;
        } sliders[] = { { "skewSlider", -90, 90 }, { "spreadSlider", -100, 100 } };
        for (const auto& s : sliders) {
            SCOPED_TRACE(s.name);
            const QSlider* slider = f.panel.findChild<XTickSlider*>(s.name)->slider();
            EXPECT_EQ(slider->minimum(), s.minimum);
            EXPECT_EQ(slider->maximum(), s.maximum);
            EXPECT_EQ(slider->value(), 0);
        }
        EXPECT_FALSE(f.lockBox()->isChecked());
        EXPECT_FALSE(f.locker()->isLocked());
        EXPECT_TRUE(f.panel.isCurveEnabled());

        const Lissajous1dParams curve = f.panel.curveParams();
        EXPECT_DOUBLE_EQ(curve.signal.frequencyX, 2.2);
        EXPECT_DOUBLE_EQ(curve.signal.frequencyY, 1.2);
        EXPECT_EQ(curve.skew, 0.0);
        EXPECT_EQ(curve.spread, 0.0);
        EXPECT_TRUE(curve.enabled);
    }

    TEST(Controls_OX_CurveTest, TheTreeIsShownAndWrittenBackThroughTheAdapters)
    {
        CurvePanel f;
        Settings* curve = f.tree.curve(0);
        // The tree holds phases in radians, and skew and spread as fractions. 0.5 rad is 28.65
        // degrees and shows as 29, a skew of -0.5 shows as -45 (times 90), and a spread of 0.635
        // shows as 63.5 (times 100).
        setDouble(curve, "Phase x", 0.5);
        setDouble(curve, "Phase y", -0.5);
        setDouble(curve, "Skew", -0.5);
        setDouble(curve, "Spread", 0.635);
        // The spy is made after the tree was changed and before the load, so it counts the reports
        // of `updateControls` alone: one for the whole curve, not one for each changed value.
        QSignalSpy updates(&f.panel, &Controls_OX_Curve::curveUpdated);
        f.panel.updateControls();
        EXPECT_EQ(updates.count(), 1) << "the preview follows a loaded curve";
        EXPECT_EQ(f.whole("phaseX")->value(), 29);
        EXPECT_EQ(f.whole("phaseY")->value(), -29);
        EXPECT_DOUBLE_EQ(f.real("skew")->value(), -45.0);
        EXPECT_DOUBLE_EQ(f.real("spread")->value(), 63.5);
        // The silent spin boxes still move their sliders.
        EXPECT_EQ(f.panel.findChild<XTickSlider*>("skewSlider")->slider()->value(), -45);
        // The slider has whole positions only, so 63.5 loses its half here while the spin box
        // keeps it.
        EXPECT_EQ(f.panel.findChild<XTickSlider*>("spreadSlider")->slider()->value(), 63);

        // The record is taken from what the controls show, not from the tree. The phase is
        // therefore 29 degrees in radians, about 0.50615, although the tree still holds 0.5.
        const Lissajous1dParams params = f.panel.curveParams();
        EXPECT_NEAR(params.signal.phaseX, 29 * kPanelPi / 180, 1e-12);
        EXPECT_NEAR(params.skew, -0.5, 1e-12);
        EXPECT_NEAR(params.spread, 0.635, 1e-12);

        // 29 degrees written back are 0.50614548... radians, not the 0.5 that was loaded.
        QSignalSpy written(&f.panel, &Controls_OX_Curve::controlsUpdated);
        // Writes back directly, without waiting for the update timer, so the tree can be read on
        // the next lines.
        f.panel.doUpdate();
        EXPECT_EQ(written.count(), 1);
        EXPECT_NEAR(doubleOf(curve, "Phase x"), 0.506145483078355, 1e-12);
        EXPECT_NEAR(doubleOf(curve, "Phase y"), -0.506145483078355, 1e-12);
        EXPECT_NEAR(doubleOf(curve, "Skew"), -0.5, 1e-12);
        EXPECT_NEAR(doubleOf(curve, "Spread"), 0.635, 1e-12);
    }

    TEST(Controls_OX_CurveTest, AChangedControlIsReportedAtOnceAndWrittenAfterTheDelay)
    {
        CurvePanel f;
        QSignalSpy curve(&f.panel, &Controls_OX_Curve::curveUpdated);
        QSignalSpy written(&f.panel, &Controls_OX_Curve::controlsUpdated);
        f.real("spread")->setValue(-40.0);
        // The combo reports through the event loop with no delay, hence the wait. The write-back
        // runs on the longer update timer, and the next check relies on that timer not having
        // fired by the time this wait ends.
        QTRY_VERIFY(curve.count() >= 1);
        EXPECT_EQ(written.count(), 0) << "the write-back waits for the update timer";
        EXPECT_NEAR(f.panel.curveParams().spread, -0.4, 1e-12);
        QTRY_COMPARE(written.count(), 1);
        // The percent shown is divided by 100 on its way into the tree: -40 becomes -0.4.
        EXPECT_NEAR(doubleOf(f.tree.curve(0), "Spread"), -0.4, 1e-12);
    }

    TEST(Controls_OX_CurveTest, TheOscilloscopeDrawsTheCurvesSignal)
    {
        CurvePanel f;
        auto* scope = f.panel.findChild<Oscilloscope*>("oscilloscope");
        ASSERT_NE(scope, nullptr);
        EXPECT_EQ(scope->size(), QSize(119, 87));
        // A longer figure is drawn with more segments: the scope follows the frequencies.
        double segments[2] = {};
        // Both frequencies are raised together, so the ratio stays 1 and only the length of the
        // figure changes. Ten times the frequency must give more than five times the segments,
        // which leaves room for the scope's own rounding.
        const double frequencies[2] = { 1.0, 10.0 };
        for (int i = 0; i < 2; ++i) {
            setDouble(f.tree.curve(0), "Frequency x", frequencies[i]);
            setDouble(f.tree.curve(0), "Frequency y", frequencies[i]);
            f.panel.updateControls();
            segments[i] = scope->segmentsPerUnit();
        }
        // Needed before the next check: with no segments in the first figure, any positive number
        // in the second would pass it.
        EXPECT_GT(segments[0], 0.0);
        EXPECT_GT(segments[1], 5 * segments[0]);
    }

    TEST(Controls_OX_CurveTest, TheLockKeepsTheRatioAndStopsBothFrequenciesAtTheBounds)
    {
        CurvePanel f;
        // Kept unrounded, because the lock must hold 2.2 / 1.2 itself and not the 1.833 of the
        // read-out.
        const double ratio = 2.2 / 1.2;
        f.lockBox()->setChecked(true);
        EXPECT_TRUE(f.locker()->isLocked()) << "the locker mirrors the check box";
        QSignalSpy curve(&f.panel, &Controls_OX_Curve::curveUpdated);

        // `heldX` and `heldY` are the full-precision values the panel keeps, `shownX` and `shownY`
        // the same values rounded to the two decimals of the spin boxes.
        struct Case {
            const char* name;
            const char* moved;
            double value;
            double heldX;
            double heldY;
            double shownX;
            double shownY;
        };
        // The cases run in order on one panel, each starting from the last one's values, so every
        // move must change the box it names or no report comes. For "y up to the top", x would
        // have to be 18.33, above 10: x stops at 10 and y falls back to 10 / 1.8333 = 5.4545,
        // shown as 5.45.
        const Case cases[] = {
            { "x up to the top", "frequencyX", 10.0, 10.0, 10.0 / ratio, 10.0, 5.45 },
            // y would be 0.00545..., below 0.01: y stops there and x follows the ratio.
            { "x down past the bottom", "frequencyX", 0.01, 0.01 * ratio, 0.01, 0.02, 0.01 },
            { "y up to the top", "frequencyY", 10.0, 10.0, 10.0 / ratio, 10.0, 5.45 },
            { "y to the middle", "frequencyY", 3.0, 3.0 * ratio, 3.0, 5.5, 3.0 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Drops the reports of the case before, so that the wait below is met only by this
            // move.
            curve.clear();
            f.real(c.moved)->setValue(c.value);
            QTRY_VERIFY(curve.count() >= 1);
            const Lissajous1dParams held = f.panel.signalParams();
            EXPECT_NEAR(held.signal.frequencyX, c.heldX, 1e-9);
            EXPECT_NEAR(held.signal.frequencyY, c.heldY, 1e-9);
            EXPECT_NEAR(f.real("frequencyX")->value(), c.shownX, 1e-9);
            EXPECT_NEAR(f.real("frequencyY")->value(), c.shownY, 1e-9);
            // The ratio must not be taken from the rounded boxes: after the first case they show
            // 10 and 5.45, which would give 1.835 and drift further with each move.
            EXPECT_NEAR(f.panel.frequencyRatio(), ratio, 1e-12);
            EXPECT_EQ(f.readout(), QStringLiteral("= 1.833)"));
        }
    }

    TEST(Controls_OX_CurveTest, APresetOfAnotherRatioReleasesTheLockOneOfTheSameKeepsIt)
    {
        CurvePanel f;
        f.lockBox()->setChecked(true);
        Settings* curve = f.tree.curve(0);
        // One panel goes through all the cases and the lock is set only once, so the case that
        // releases it has to come last. 4.4 / 2.4 equals 2.2 / 1.2, and the second case is off by
        // a factor of 1e-7, within the tolerance.
        const struct {
            const char* name;
            double x;
            double y;
            bool locked;
        } cases[] = {
            { "same ratio", 4.4, 2.4, true },
            { "within 1e-6", 2.2 * (1 + 1e-7), 1.2, true },
            { "another ratio", 3.0, 1.0, false },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            setDouble(curve, "Frequency x", c.x);
            setDouble(curve, "Frequency y", c.y);
            f.panel.updateControls();
            EXPECT_EQ(f.lockBox()->isChecked(), c.locked);
            EXPECT_EQ(f.locker()->isLocked(), c.locked);
        }
        // With the lock released, the read-out and the ratio are those of the last loaded pair,
        // 3.0 and 1.0, and not the formerly locked 1.833.
        EXPECT_EQ(f.readout(), QStringLiteral("= 3)"));
        EXPECT_DOUBLE_EQ(f.panel.frequencyRatio(), 3.0);
    }

    TEST(Controls_OX_CurveTest, FrequenciesAreHeldWithinTheirRangeWhateverThePresetHolds)
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        // Values that are not finite are not clamped: even minus infinity ends at 1.2, the value a
        // new panel shows, while a finite -3 goes to the lower bound 0.01 and 50 to the upper
        // bound 10.
        const struct {
            const char* name;
            double x;
            double y;
            double heldX;
            double heldY;
        } cases[] = {
            { "not numbers", nan, nan, 2.2, 1.2 },
            { "infinities", inf, -inf, 2.2, 1.2 },
            { "zero and below", 0.0, -3.0, 0.01, 0.01 },
            { "too high", 50.0, 11.0, 10.0, 10.0 },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // A new panel for each case, so that no frequency or lock is left over from the one
            // before.
            CurvePanel f;
            setDouble(f.tree.curve(0), "Frequency x", c.x);
            setDouble(f.tree.curve(0), "Frequency y", c.y);
            f.panel.updateControls();
            // Locking takes up the ratio of the held frequencies, which must not move them. Since
            // neither can be below 0.01, the ratio is finite and above zero, for example 1 for the
            // pair 0.01 and 0.01.
            f.lockBox()->setChecked(true);
            const Lissajous1dParams held = f.panel.signalParams();
            EXPECT_DOUBLE_EQ(held.signal.frequencyX, c.heldX);
            EXPECT_DOUBLE_EQ(held.signal.frequencyY, c.heldY);
            EXPECT_DOUBLE_EQ(f.real("frequencyX")->value(), c.heldX);
            EXPECT_DOUBLE_EQ(f.real("frequencyY")->value(), c.heldY);
            EXPECT_TRUE(std::isfinite(f.panel.frequencyRatio()));
            EXPECT_GT(f.panel.frequencyRatio(), 0.0);
            // Moving a frequency under the lock keeps both in range.
            f.real("frequencyX")->setValue(9.99);
            // 9.99 fits the two decimals of the box, so the held and the shown value can be
            // compared exactly once the report has run. With a ratio of 1.8333 y follows to about
            // 5.45, with a ratio of 1 to 9.99.
            QTRY_COMPARE(f.panel.signalParams().signal.frequencyX, f.real("frequencyX")->value());
            EXPECT_GE(f.real("frequencyY")->value(), 0.01);
            EXPECT_LE(f.real("frequencyY")->value(), 10.0);
        }
    }

    TEST(Controls_OX_CurveTest, ZeroPhaseShiftsUpdatesOnlyWhenAPhaseChanges)
    {
        CurvePanel f;
        QSignalSpy curve(&f.panel, &Controls_OX_Curve::curveUpdated);
        QSignalSpy written(&f.panel, &Controls_OX_Curve::controlsUpdated);
        ASSERT_NE(f.zeroPhases(), nullptr);
        EXPECT_EQ(f.zeroPhases()->toolTip(), QStringLiteral("Zero phase shifts"));

        f.zeroPhases()->click();
        // Gives a wrongly posted report the chance to arrive; without this pass of the event loop
        // a count of zero would prove nothing.
        settle();
        EXPECT_EQ(curve.count(), 0);
        // `flush` returns whether an update was pending, so false shows that the click did not
        // start the timer.
        EXPECT_FALSE(f.panel.flush()) << "no update was started";
        EXPECT_EQ(written.count(), 0);

        setDouble(f.tree.curve(0), "Phase x", 1.0);
        setDouble(f.tree.curve(0), "Phase y", -2.0);
        f.panel.updateControls();
        // `updateControls` reports the curve itself, and that report must not satisfy the wait
        // after the click. `written` is deliberately left uncleared: its final count of one also
        // shows that loading wrote nothing back.
        curve.clear();
        f.zeroPhases()->click();
        QTRY_VERIFY(curve.count() >= 1);
        EXPECT_EQ(f.whole("phaseX")->value(), 0);
        EXPECT_EQ(f.whole("phaseY")->value(), 0);
        QTRY_COMPARE(written.count(), 1);
        // Exact comparison is right here, since zero degrees convert to exactly zero radians.
        EXPECT_EQ(doubleOf(f.tree.curve(0), "Phase x"), 0.0);
        EXPECT_EQ(doubleOf(f.tree.curve(0), "Phase y"), 0.0);
    }

    TEST(Controls_OX_CurveTest, UncheckingTheCurveDisablesItsControlsAndClearsTheGroupFlag)
    {
        CurvePanel f;
        QSignalSpy checks(&f.panel, &Controls_OX_Curve::checkStateChanged);
        QSignalSpy curve(&f.panel, &Controls_OX_Curve::curveUpdated);
        GroupWidgetHeader* header = f.panel.group()->header();
        f.enableBox()->setChecked(false);
        // Checked without running the event loop: the signal, the tree's flag and the disabled
        // widgets all follow within the `setChecked` call.
        EXPECT_EQ(checks.count(), 1);
        EXPECT_FALSE(checks.at(0).at(0).toBool());
        EXPECT_GE(curve.count(), 1) << "the previews follow the enable state";
        EXPECT_FALSE(f.panel.isCurveEnabled());
        EXPECT_FALSE(f.tree.curve(0)->isEnabled());
        EXPECT_FALSE(f.panel.group()->contentFrame()->isEnabled());
        EXPECT_FALSE(f.real("frequencyX")->isEnabled());
        EXPECT_FALSE(header->presetsButton()->isEnabled());
        EXPECT_FALSE(header->resetButton()->isEnabled());
        // Only the contents and the header's buttons are disabled. The check box and the panel
        // around it must stay enabled, or the user could not switch the curve on again.
        EXPECT_TRUE(f.enableBox()->isEnabled());
        EXPECT_TRUE(f.panel.isEnabled());
        EXPECT_TRUE(f.tree.curve(1)->isEnabled()) << "the other curve is untouched";

        // The way back through the panel's own setter must restore the tree's flag as well as the
        // controls.
        f.panel.setCurveEnabled(true);
        EXPECT_TRUE(f.tree.curve(0)->isEnabled());
        EXPECT_TRUE(f.real("frequencyX")->isEnabled());
        EXPECT_TRUE(header->presetsButton()->isEnabled());
    }

    TEST(Controls_OX_CurveTest, AGroupSwitchedOffInTheTreeIsUncheckedAndReported)
    {
        CurvePanel f;
        QSignalSpy checks(&f.panel, &Controls_OX_Curve::checkStateChanged);
        f.tree.curve(0)->setEnabled(false);
        // Changing the tree does not reach the panel by itself; the load compares nothing for the
        // caller but unchecks the box and reports it once, as a click would.
        f.panel.updateControls();
        EXPECT_FALSE(f.panel.isCurveEnabled());
        ASSERT_EQ(checks.count(), 1);
        EXPECT_FALSE(checks.at(0).at(0).toBool());
        EXPECT_FALSE(f.real("frequencyX")->isEnabled());
    }

    TEST(Controls_OX_CurveTest, TheSectionsFoldStatesAreRememberedUnderTheirKeys)
    {
        const QString harmonicsKey = QStringLiteral("Curve harmonics collapsed");
        const QString surfaceKey = QStringLiteral("Curve surface options collapsed");
        {
            AutoQSettings store;
            // The store is closed at the end of this block, before the panel that reads it is
            // built. One key is set and the other removed, so both a remembered state and the
            // default are covered.
            store.setValue(harmonicsKey, true);
            store.remove(surfaceKey);
        }
        {
            CurvePanel f;
            // `isHidden` and not `isVisible`: the panel is never shown, so `isVisible` would be
            // false for an open section too.
            EXPECT_TRUE(f.panel.harmonicsSection()->widget()->isHidden());
            EXPECT_FALSE(f.panel.surfaceSection()->widget()->isHidden()) << "open by default";
            // `toggle(true)` folds a section and `toggle(false)` opens it, matching the
            // "collapsed" in the keys. Both states are reversed here, so the values read later
            // cannot be the ones stored at the start.
            f.panel.harmonicsSection()->toggle(false);
            f.panel.surfaceSection()->toggle(true);
        }
        {
            // Read only after the panel is gone, so the test does not depend on whether a state is
            // saved at the toggle or on destruction.
            AutoQSettings store;
            EXPECT_FALSE(store.value(harmonicsKey).toBool());
            EXPECT_TRUE(store.value(surfaceKey).toBool());
            // The keys are removed so that panels in later tests start with the default fold
            // states.
            store.remove(harmonicsKey);
            store.remove(surfaceKey);
        }
    }

    TEST(Controls_OX_CurveTest, BothCurvesHeadersOfferThePresetsOfTheCurveGroup)
    {
        VL::Test::PanelTestWindow window;
        VL::Test::ProductTree tree;
        Controls_OX_Curve first(tree.curve(0), 1);
        Controls_OX_Curve second(tree.curve(1), 2);
        EXPECT_EQ(second.group()->header()->title()->text(), QStringLiteral("Curve #2"));
        for (Controls_OX_Curve* panel : { &first, &second }) {
            SCOPED_TRACE(panel->curveNumber());
            GroupWidgetHeader* header = panel->group()->header();
            ASSERT_NE(header->presetsButton(), nullptr);
            auto* presetMenu = qobject_cast<SettingsPresetMenu*>(header->presetsButton()->menu());
            ASSERT_NE(presetMenu, nullptr);
            EXPECT_EQ(presetMenu->settingsAccessor(), header->accessor());
            DynSettingsAccessor* accessor = header->accessor();
            ASSERT_NE(accessor, nullptr);
            EXPECT_EQ(accessor->holder(), panel);
            EXPECT_EQ(accessor->whatsThisPage(), QStringLiteral("curve settings.html"));
            QFile page(QStringLiteral(":/WhatsThisInfo/") + accessor->whatsThisPage());
            ASSERT_TRUE(page.open(QIODevice::ReadOnly));
            EXPECT_TRUE(page.readAll().contains("<b>Contains curve settings.</b>"));
            const Settings* group
                = accessor->holder()->getSettings(QLatin1String(accessor->nodeName()));
            ASSERT_NE(group, nullptr);
            // Both groups have the key "Curve", so the key alone cannot tell them apart. Comparing
            // the pointers shows that each header's presets act on its own panel's group.
            EXPECT_EQ(group, panel->settings());
            EXPECT_STREQ(group->getKey(), "Curve");
        }
    }

    TEST(Controls_OX_CurveTest, TheReadOutsColoursAreMixedFromTheSheetsPalette)
    {
        // The panel has the sheet's palette from its first polish on, after it was built: the
        // read-out shows the colours of a panel polished afresh once built.
        const VL::Test::DarkSheetScope look(new VantorelStyle);
        // Takes the text colour of the read-out from a panel that is on screen. With `repolished`
        // the whole tree is polished once more after it was built, which gives the reference
        // colour.
        const auto shownColour = [](CurvePanel& f, bool locked, bool repolished) {
            f.lockBox()->setChecked(locked);
            if (repolished)
                VL_RepolishTree(&f.panel);
            f.panel.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&f.panel));
            return f.panel.findChild<QLabel*>("ratioValue")->palette().color(QPalette::WindowText);
        };
        for (bool locked : { false, true }) {
            SCOPED_TRACE(locked);
            CurvePanel reference;
            const QColor expected = shownColour(reference, locked, true);
            // A second panel, because repolishing has already changed the reference. Only the
            // polish that showing brings is allowed here, and it must lead to the same colour.
            CurvePanel f;
            EXPECT_EQ(shownColour(f, locked, false), expected);
        }
    }

    TEST(Controls_OX_CurveTest, NoStyledWidgetMovesAfterItWasMade)
    {
        // Each widget is made where it stays: moved, it is polished again with every widget
        // inside it.
        const VL::Test::DarkSheetScope look(new VantorelStyle);
        VL::Test::ProductTree tree;
        // Declared after `tree` and made the parent of the panel, so it deletes the panel before
        // the settings group goes.
        QWidget window;
        Controls_OX_Curve* panel = nullptr;
        EXPECT_TRUE(VL::Test::noStyledMoves(
            [&] { panel = new Controls_OX_Curve(tree.curve(0), 1, &window); }));
        // Guards against an empty pass: without a good number of widgets, finding no moves would
        // say nothing.
        ASSERT_GT(panel->findChildren<QWidget*>().size(), 100);
    }

    TEST(Controls_OX_CurveTest, Screenshot)
    {
        // In force before the panel is built, so the widgets are made under the product's style
        // and not restyled later.
        const VL::Test::DarkSheetScope look(new VantorelStyle);
        CurvePanel f;
        f.lockBox()->setChecked(true);
        setDouble(f.tree.curve(0), "Spread", 0.4);
        setDouble(f.tree.curve(0), "Skew", -0.3);
        f.panel.updateControls();
        // Both sections are opened explicitly because their fold states are remembered in the
        // store, and they must be open before `sizeHint` is asked for the height.
        f.panel.harmonicsSection()->toggle(false);
        f.panel.surfaceSection()->toggle(false);
        f.panel.resize(260, f.panel.sizeHint().height());
        const QImage shot
            = VL::Test::showAndSaveScreenshot(&f.panel, QStringLiteral("curve_panel.png"));
        auto* scope = f.panel.findChild<Oscilloscope*>("oscilloscope");
        ASSERT_NE(scope, nullptr);
        EXPECT_TRUE(scope->isVisible());
        // The curve's trace, not only the scope's grid.
        EXPECT_TRUE(VL::Test::marksIn(shot, VL::Test::placeOf(scope, &f.panel, 3), 300));
        EXPECT_TRUE(VL::Test::textsFit(&f.panel));
    }

} // namespace
} // namespace VL
