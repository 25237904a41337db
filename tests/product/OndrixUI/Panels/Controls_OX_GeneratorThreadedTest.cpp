// The generator panel over the "Generator" group: its defaults, the rule that one curve stays
// on, the balance lock, the percent adapter, the record sent at once to the working-area
// panel, and its panel-preset header. Threaded: the two curve previews render on their own
// workers once the panel is shown.

#include "Controls_OX_Generator.h"

#include "Controls_OX_Curve.h"
#include "Controls_OX_Grid.h"
#include "DarkSheetScope.h"
#include "DynSettingsAccessor.h"
#include "GroupWidget.h"
#include "OndrixPanelsTestSupport.h"
#include "OndrixPreview.h"
#include "Settings.h"
#include "SettingsPresetMenu.h"
#include "SpinBoxCombo.h"
#include "TestScreenshots.h"
#include "VantorelStyle.h"
#include "XTickSlider.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace VL {
namespace controls_ox_generator_threaded_test {

    using VL::Test::doubleOf;
    using VL::Test::setDouble;

    // A generator panel over the product's tree with short ways to its controls. `tree` must stay
    // declared before `panel`, which is bound to its groups and has to be destroyed first. In the
    // helpers `first` true means the tree's curve 0 and false its curve 1.
    struct GeneratorPanel {
        VL::Test::PanelTestWindow window;
        VL::Test::ProductTree tree;
        Controls_OX_Generator panel { tree.generator() };

        XTickSlider* slider(const char* name) const
        {
            return panel.findChild<XTickSlider*>(QLatin1String(name));
        }
        // Slider positions are whole percents of the values in the tree and the record: position
        // 40 stands for 0.4.
        int position(const char* name) const { return slider(name)->slider()->value(); }
        QCheckBox* lockBox() const { return panel.findChild<QCheckBox*>("lockBalances"); }
        QCheckBox* curveBox(bool first) const
        {
            return panel.curvePanel(first)->group()->header()->checkBox();
        }
        /// The record the last `generatorParamsUpdated` carried.
        static GeneratorParams sent(const QSignalSpy& spy)
        {
            // Takes the last entry without a check, so the spy must have recorded at least one
            // signal before this is called.
            return spy.last().at(0).value<GeneratorParams>();
        }
    };

    TEST(Controls_OX_GeneratorThreadedTest, DefaultsShowBothCurvesOnNoBalanceAndFullBending)
    {
        GeneratorPanel f;
        EXPECT_EQ(f.position("balanceX"), 0);
        EXPECT_EQ(f.position("balanceY"), 0);
        // The slider's 100 is the record's 1.0, checked further down.
        EXPECT_EQ(f.position("bending"), 100) << "the plasma end";
        for (bool first : { true, false }) {
            SCOPED_TRACE(first);
            EXPECT_TRUE(f.panel.curvePanel(first)->isCurveEnabled());
            EXPECT_TRUE(f.panel.preview(first)->isEnabled());
            EXPECT_EQ(f.panel.preview(first)->size(), QSize(84, 84));
        }
        EXPECT_TRUE(f.panel.balanceSection()->isEnabled());
        EXPECT_FALSE(f.lockBox()->isChecked());
        EXPECT_EQ(f.panel.curvePanel(true)->settings(), f.tree.curve(0));
        EXPECT_EQ(f.panel.curvePanel(false)->settings(), f.tree.curve(1));

        QSignalSpy sent(&f.panel, &Controls_OX_Generator::generatorParamsUpdated);
        // The spy was attached after the panel was built, so a load is needed to get a record to
        // look at.
        f.panel.updateControls();
        ASSERT_GE(sent.count(), 1);
        const GeneratorParams params = GeneratorPanel::sent(sent);
        EXPECT_EQ(params.balanceX, 0.0);
        EXPECT_EQ(params.balanceY, 0.0);
        EXPECT_EQ(params.bending, 1.0);
        EXPECT_DOUBLE_EQ(params.curve1.signal.frequencyX, 2.2);
        EXPECT_TRUE(params.curve1.enabled);
        EXPECT_TRUE(params.curve2.enabled);
    }

    TEST(Controls_OX_GeneratorThreadedTest, OneCurveAloneTakesTheWholeBalanceAndOneAlwaysStaysOn)
    {
        GeneratorPanel f;
        QSignalSpy sent(&f.panel, &Controls_OX_Generator::generatorParamsUpdated);
        f.curveBox(true)->setChecked(false);
        EXPECT_FALSE(f.panel.curvePanel(true)->isCurveEnabled());
        EXPECT_FALSE(f.panel.balanceSection()->isEnabled());
        EXPECT_FALSE(f.panel.preview(true)->isEnabled());
        EXPECT_TRUE(f.panel.preview(false)->isEnabled());
        ASSERT_GE(sent.count(), 1);
        // The balance runs from 0, the first curve alone, to 1, the second alone. With one curve
        // off the record carries that end of the range instead of the slider's value.
        EXPECT_EQ(GeneratorPanel::sent(sent).balanceX, 1.0) << "the second curve alone";
        EXPECT_EQ(GeneratorPanel::sent(sent).balanceY, 1.0);
        // A curve that is off is expressed through the balances only; both curves in the record
        // stay marked as enabled.
        EXPECT_TRUE(GeneratorPanel::sent(sent).curve1.enabled) << "records always carry on";

        // The last curve on cannot be switched off.
        f.curveBox(false)->setChecked(false);
        // The click was undone: the box, the tree's flag and the previews must all be as they were
        // before it, not only the check box.
        EXPECT_TRUE(f.panel.curvePanel(false)->isCurveEnabled());
        EXPECT_TRUE(f.tree.curve(1)->isEnabled());
        EXPECT_FALSE(f.panel.curvePanel(true)->isCurveEnabled());
        EXPECT_FALSE(f.panel.balanceSection()->isEnabled());
        EXPECT_FALSE(f.panel.preview(true)->isEnabled());
        EXPECT_TRUE(f.panel.preview(false)->isEnabled());
        EXPECT_EQ(GeneratorPanel::sent(sent).balanceX, 1.0);

        // The first back on: both on, the balances count again.
        f.slider("balanceX")->setValue(40);
        // The slider was moved to 40 while its section was disabled. The value is kept but not
        // used until both curves are on; then the record changes from 1.0 to 0.4.
        f.curveBox(true)->setChecked(true);
        EXPECT_TRUE(f.panel.balanceSection()->isEnabled());
        EXPECT_TRUE(f.panel.preview(true)->isEnabled());
        EXPECT_DOUBLE_EQ(GeneratorPanel::sent(sent).balanceX, 0.4);

        // The second off while the first is on: the first alone.
        f.curveBox(false)->setChecked(false);
        // The slider still stands at 40, but with only the first curve on the record says 0.
        EXPECT_EQ(GeneratorPanel::sent(sent).balanceX, 0.0);
        EXPECT_EQ(GeneratorPanel::sent(sent).balanceY, 0.0);
        EXPECT_TRUE(f.panel.preview(true)->isEnabled());
        EXPECT_FALSE(f.panel.preview(false)->isEnabled());
    }

    TEST(Controls_OX_GeneratorThreadedTest, APresetWithACurveOffDisablesItAfterTheUpdate)
    {
        GeneratorPanel f;
        f.tree.curve(0)->setEnabled(false);
        QSignalSpy sent(&f.panel, &Controls_OX_Generator::generatorParamsUpdated);
        // The panel learns of the tree's flag only through this load, which has to disable the
        // balances and the preview as a click on the check box does.
        f.panel.updateControls();
        EXPECT_FALSE(f.panel.curvePanel(true)->isCurveEnabled());
        EXPECT_FALSE(f.panel.balanceSection()->isEnabled());
        EXPECT_FALSE(f.panel.preview(true)->isEnabled());
        EXPECT_EQ(GeneratorPanel::sent(sent).balanceX, 1.0);

        // A tree with both curves off keeps one on.
        f.tree.curve(0)->setEnabled(false);
        f.tree.curve(1)->setEnabled(false);
        f.panel.updateControls();
        // Which of the two curves stays on is left open; the rule is only that they are never both
        // off.
        EXPECT_TRUE(f.panel.curvePanel(true)->isCurveEnabled()
            || f.panel.curvePanel(false)->isCurveEnabled());
    }

    TEST(Controls_OX_GeneratorThreadedTest, TheLockKeepsBothBalancesEqual)
    {
        GeneratorPanel f;
        f.slider("balanceX")->setValue(20);
        f.slider("balanceY")->setValue(70);
        // The two balances differ on purpose, 20 and 70, so that the direction of the copy can be
        // seen: y takes the value of x and not the other way round.
        f.lockBox()->setChecked(true);
        EXPECT_EQ(f.position("balanceY"), 20) << "locking copies x into y";

        QSignalSpy sent(&f.panel, &Controls_OX_Generator::generatorParamsUpdated);
        // Once locked, the coupling works both ways: moving y to 30 pulls x along.
        f.slider("balanceY")->setValue(30);
        EXPECT_EQ(f.position("balanceX"), 30);
        // The last record has to hold both new values; one sent between the two slider moves, with
        // x still at 20, must not be the final word.
        EXPECT_DOUBLE_EQ(GeneratorPanel::sent(sent).balanceX, 0.3);
        EXPECT_DOUBLE_EQ(GeneratorPanel::sent(sent).balanceY, 0.3);
        f.slider("balanceX")->setValue(55);
        EXPECT_EQ(f.position("balanceY"), 55);

        // Loading balances of the same value keeps the lock; different ones release it.
        setDouble(f.tree.generator(), "Balance x", 0.4);
        setDouble(f.tree.generator(), "Balance y", 0.4);
        f.panel.updateControls();
        EXPECT_TRUE(f.lockBox()->isChecked());
        // The lock has to be released before the values are shown. Otherwise the coupling would
        // make them equal and the loaded 0.25 would be lost.
        setDouble(f.tree.generator(), "Balance x", 0.2);
        setDouble(f.tree.generator(), "Balance y", 0.25);
        f.panel.updateControls();
        EXPECT_FALSE(f.lockBox()->isChecked());
        EXPECT_EQ(f.position("balanceX"), 20);
        EXPECT_EQ(f.position("balanceY"), 25);
    }

    TEST(Controls_OX_GeneratorThreadedTest, BalancesShowWholePercentsAndAreWrittenBackAfterTheDelay)
    {
        GeneratorPanel f;
        // Both values lie halfway between two percents and are rounded up: 33.5 to 34 and 37.5 to
        // 38.
        setDouble(f.tree.generator(), "Balance x", 0.335);
        setDouble(f.tree.generator(), "Bending", 0.375);
        f.panel.updateControls();
        EXPECT_EQ(f.position("balanceX"), 34);
        EXPECT_EQ(f.position("bending"), 38);
        EXPECT_EQ(f.panel.findChild<QSpinBox*>("balanceXValue")->value(), 34);
        EXPECT_EQ(f.panel.findChild<QSpinBox*>("bendingValue")->value(), 38);

        // Finishes an update that may still be pending from the load, so that the spy made next
        // counts only the write-back of the moves below.
        f.panel.flush();
        QSignalSpy written(&f.panel, &Controls_OX_Generator::controlsUpdated);
        // The slider is already at 34, so this call changes nothing. The next two do, and both
        // fall within one delay: a single write-back follows, with the last value.
        f.slider("balanceX")->setValue(34);
        f.slider("balanceX")->setValue(33);
        f.slider("balanceX")->setValue(34);
        QTRY_COMPARE(written.count(), 1);
        EXPECT_DOUBLE_EQ(doubleOf(f.tree.generator(), "Balance x"), 0.34);
        // Bending was never touched, yet its 0.375 has become the shown 0.38: a write-back stores
        // all the panel's values, not just the one that was moved.
        EXPECT_DOUBLE_EQ(doubleOf(f.tree.generator(), "Bending"), 0.38);
    }

    TEST(Controls_OX_GeneratorThreadedTest, TheWorkingAreaPreviewFollowsAtOnceBeforeAnyTimer)
    {
        GeneratorPanel f;
        Controls_OX_Grid area(f.tree.root()->getChild("Working area", 0));
        // Both panels live in this thread, so the slot runs inside the emitting call. That is what
        // lets the checks on sliders below do without an event loop. `area` is declared after `f`
        // and goes first, which ends the connection.
        QObject::connect(&f.panel, &Controls_OX_Generator::generatorParamsUpdated, &area,
            &Controls_OX_Grid::onGeneratorParamsUpdated);
        // Both panels are brought to rest first, so that a write-back counted below could come
        // only from the changes made here.
        f.panel.flush();
        area.flush();
        QSignalSpy written(&f.panel, &Controls_OX_Generator::controlsUpdated);
        // Reads the parameters handed to the preview, not a finished picture, so no render has to
        // be waited for. It returns a copy, which stays valid when the preview gets new ones.
        auto rendered = [&area] { return area.preview()->storedParams().generator; };

        // A curve change reaches the preview in the same pass of the event loop that
        // reports it, long before the panel writes anything back.
        QSignalSpy curve(f.panel.curvePanel(false), &Controls_OX_Curve::curveUpdated);
        auto* spread = f.panel.curvePanel(false)->findChild<SpinBoxCombo*>("spread");
        spread->doubleSpinBox()->setValue(-70.0);
        // Only the spin box's own report needs the event loop. Once the curve has reported, the
        // record must already be with the area panel, so the checks after this do not wait again.
        QTRY_VERIFY(curve.count() >= 1);
        EXPECT_NEAR(area.previewParams().generator.curve2.spread, -0.7, 1e-12);
        EXPECT_NEAR(rendered().curve2.spread, -0.7, 1e-12);
        EXPECT_EQ(written.count(), 0);

        // A balance or the bending at once, without any event loop.
        f.slider("balanceY")->setValue(65);
        // The slider's signal, the record and the slot form one chain of direct calls: 65 is the
        // preview's 0.65 when `setValue` returns.
        EXPECT_DOUBLE_EQ(rendered().balanceY, 0.65);
        f.slider("bending")->setValue(10);
        EXPECT_DOUBLE_EQ(rendered().bending, 0.1);
        // The second curve off: the preview shows the first alone.
        f.curveBox(false)->setChecked(false);
        // The balance slider is still at 65; the zeros come from the first curve being the only
        // one on.
        EXPECT_EQ(rendered().balanceX, 0.0);
        EXPECT_EQ(rendered().balanceY, 0.0);
        EXPECT_EQ(written.count(), 0);
        // Compares the whole record, which also catches fields that the single checks above do not
        // look at.
        EXPECT_TRUE(rendered() == f.panel.generatorParams());
    }

    TEST(Controls_OX_GeneratorThreadedTest, EachPreviewShowsItsCurveAloneBentLikeTheImage)
    {
        GeneratorPanel f;
        // Each value differs from the other curve's and the balance is set away from 0, so a
        // preview that showed the wrong curve or the image's mix would be noticed.
        setDouble(f.tree.curve(0), "Spread", 0.25);
        setDouble(f.tree.curve(1), "Spread", -0.5);
        setDouble(f.tree.generator(), "Balance x", 0.8);
        setDouble(f.tree.generator(), "Bending", 0.3);
        f.panel.updateControls();
        for (bool first : { true, false }) {
            SCOPED_TRACE(first);
            const MasterParams& shown = f.panel.preview(first)->storedParams();
            // Each preview holds its curve in the place of `curve1`, the second curve's preview
            // too. A balance of 0 then shows that curve alone, whatever the generator's own
            // balance of 0.8 says.
            EXPECT_TRUE(shown.generator.curve1 == f.panel.curvePanel(first)->curveParams());
            EXPECT_DOUBLE_EQ(shown.generator.curve1.spread, first ? 0.25 : -0.5);
            EXPECT_EQ(shown.generator.balanceX, 0.0) << "the curve alone";
            EXPECT_EQ(shown.generator.balanceY, 0.0);
            EXPECT_DOUBLE_EQ(shown.generator.bending, 0.3);
            // The previews' quality and scale are set by the panel for these small pictures;
            // nothing in this test loads them from the tree.
            EXPECT_EQ(shown.rendering.quality, 0);
            EXPECT_DOUBLE_EQ(shown.rendering.scale, 0.9);
        }
        f.slider("bending")->setValue(70);
        // The bending is shared by both previews and reaches them within the slider's call,
        // without a load or a wait.
        EXPECT_DOUBLE_EQ(f.panel.preview(false)->storedParams().generator.bending, 0.7);
    }

    TEST(Controls_OX_GeneratorThreadedTest, TheRecordAlsoTravelsQueued)
    {
        // Has to come before the queued connection is used: Qt can queue an argument only if its
        // type is known to the meta-type system.
        VL_RegisterOXMetaTypes();
        GeneratorPanel f;
        GeneratorParams received;
        int deliveries = 0;
        QObject::connect(
            &f.panel, &Controls_OX_Generator::generatorParamsUpdated, &f.window,
            [&](const GeneratorParams& params) {
                received = params;
                ++deliveries;
            },
            Qt::QueuedConnection);
        f.slider("bending")->setValue(42);
        // Still zero after the signal was sent: a queued call runs only when the event loop does,
        // which the next line lets happen. The record is copied for that, and the copy must keep
        // its values.
        EXPECT_EQ(deliveries, 0);
        QTRY_VERIFY(deliveries >= 1);
        EXPECT_DOUBLE_EQ(received.bending, 0.42);
    }

    TEST(Controls_OX_GeneratorThreadedTest, TheSectionsOfBothCurvesFoldTogether)
    {
        GeneratorPanel f;
        // `toggle(true)` folds. Surface and harmonics are each tried from a different curve, so
        // the coupling is checked in both directions. `isHidden` is used because the panel is not
        // on screen.
        f.panel.curvePanel(true)->surfaceSection()->toggle(true);
        EXPECT_TRUE(f.panel.curvePanel(false)->surfaceSection()->widget()->isHidden());
        f.panel.curvePanel(false)->surfaceSection()->toggle(false);
        EXPECT_FALSE(f.panel.curvePanel(true)->surfaceSection()->widget()->isHidden());
        f.panel.curvePanel(false)->harmonicsSection()->toggle(true);
        EXPECT_TRUE(f.panel.curvePanel(true)->harmonicsSection()->widget()->isHidden());
        // Fold states are remembered beyond the panel's life, so the section is left open for the
        // tests that come after.
        f.panel.curvePanel(false)->harmonicsSection()->toggle(false);
    }

    TEST(Controls_OX_GeneratorThreadedTest, TheGeneratorHeaderOffersThePresetsOfItsGroup)
    {
        GeneratorPanel f;
        // The accessor finds its group by name through the panel, as its holder. The last check
        // shows that "Generator" leads to this tree's group, the one the presets are to be applied
        // to.
        auto* accessor = new DynSettingsAccessor(&f.panel, "Generator");
        GroupWidgetHeader header(QStringLiteral("Generator settings"), QPixmap(), accessor, true,
            false, false, true, true, false, nullptr);
        ASSERT_NE(header.presetsButton(), nullptr);
        auto* presetMenu = qobject_cast<SettingsPresetMenu*>(header.presetsButton()->menu());
        ASSERT_NE(presetMenu, nullptr);
        EXPECT_EQ(presetMenu->settingsAccessor(), header.accessor());
        EXPECT_EQ(header.accessor()->holder()->getSettings(QLatin1String(accessor->nodeName())),
            f.tree.generator());
    }

    /// The preview shows a render: its picture is more than the empty ground.
    bool rendered(const OndrixPreview* preview)
    {
        const QImage picture = preview->shownImage();
        // A picture counts as rendered as soon as one pixel differs from the top left one. Before
        // there is any picture the size is zero, the loops do not run and the answer is false, so
        // this can be polled from the start.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixel(x, y) != picture.pixel(0, 0))
                    return true;
        return false;
    }

    TEST(Controls_OX_GeneratorThreadedTest, NoStyledWidgetMovesAfterItWasMade)
    {
        // Each widget is made where it stays: moved, it is polished again with every widget
        // inside it. The separator lines move, plain and unpolished.
        const VL::Test::DarkSheetScope look(new VantorelStyle);
        VL::Test::PanelTestWindow window;
        VL::Test::ProductTree tree;
        // Owns the panel that is made without being kept, and is declared after `tree`, so the
        // panel is deleted before its groups.
        QWidget parent;
        EXPECT_TRUE(
            VL::Test::noStyledMoves([&] { new Controls_OX_Generator(tree.generator(), &parent); }));
    }

    TEST(Controls_OX_GeneratorThreadedTest, Screenshot)
    {
        GeneratorPanel f;
        f.slider("balanceX")->setValue(30);
        f.slider("balanceY")->setValue(60);
        // 520 is twice the 260 used for a single curve panel's picture. The check at the end of
        // the test needs this width: the two curves side by side must not require a horizontal
        // scroll bar.
        f.panel.resize(520, 640);
        // The previews render on their own workers once shown; the picture waits for both.
        const VL::Test::DarkSheetScope look(new VantorelStyle);
        f.panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.panel));
        // The wait keeps the event loop running while both workers render. Without it the picture
        // could be taken with one or both previews still empty; the limit of 20 seconds only ends
        // a render that never arrives.
        QTRY_VERIFY_WITH_TIMEOUT(
            rendered(f.panel.preview(true)) && rendered(f.panel.preview(false)), 20000);
        const QImage shot
            = VL::Test::saveScreenshot(&f.panel, QStringLiteral("generator_panel.png"));
        // Looks for marks inside each preview's own place, so a picture in one cannot stand in for
        // an empty other one.
        for (const bool first : { true, false })
            EXPECT_TRUE(VL::Test::marksIn(
                shot, VL::Test::placeOf(f.panel.preview(first), &f.panel, 3), 300))
                << "preview " << (first ? 1 : 2);
        EXPECT_TRUE(VL::Test::textsFit(&f.panel));
        auto* scroll = f.panel.findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << "both curves fit the width";
    }

} // namespace
} // namespace VL
