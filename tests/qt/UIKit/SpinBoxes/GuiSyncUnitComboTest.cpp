// The parameter binding with a spin-box combo: values go through the combo's setters and
// getters in either mode, and a blocking unit keeps the combo from reporting.

#include "GuiSyncUnit.h"

#include "AbstractGuiDataAdapter.h"
#include "Parameter.h"
#include "PopupSliderCombo.h"
#include "SilentControls.h"
#include "SpinBoxCombo.h"
#include "SpinBoxesTestSupport.h"
#include "Settings.h"
#include "SysCompAutoPtr.h"
#include "VLCreate.h"

#include <QDoubleSpinBox>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace VL {
namespace gui_sync_unit_combo_test {

    /// A fraction shown as a percentage: 0.5 shows as 50.
    class PercentAdapter : public AbstractGuiDataAdapter {
    public:
        // Used on the way from parameter to combo: 0.5 becomes 50.
        QVariant toWidget(const QVariant& value) const override
        {
            return value.toDouble() * 100;
        }
        // The inverse of toWidget, so that a round trip keeps the stored fraction: 75 becomes
        // 0.75.
        QVariant toParameter(const QVariant& value) const override
        {
            return value.toDouble() / 100;
        }
    };

    // Builds a fresh node on each call, so values written by one test cannot reach the other.
    // Angle and Ratio are made from doubles and Count from an int, which matches the combo mode
    // each is bound to.
    SysCompAutoPtr<Settings> node()
    {
        SysCompAutoPtr<Settings> settings(VL_CreateSettings());
        EXPECT_EQ(settings->addParameter(0, "Angle", VL_MakeParameter(12.5)), VLE_SUCCESS);
        EXPECT_EQ(settings->addParameter(1, "Count", VL_MakeParameter(7)), VLE_SUCCESS);
        EXPECT_EQ(settings->addParameter(2, "Ratio", VL_MakeParameter(0.5)), VLE_SUCCESS);
        return settings;
    }

    TEST(GuiSyncUnitComboTest, RealAndIntegerCombosTransferBothWays)
    {
        SysCompAutoPtr<Settings> settings = node();
        SpinBoxCombo real(nullptr, -90.0, 90.0, 1, 1.0, false);
        SpinBoxCombo integer(nullptr, 0, 100);
        SpinBoxCombo percent(nullptr, 0.0, 100.0, 1, 1.0, false);
        GuiSyncUnit angle(&real, "Angle");
        GuiSyncUnit count(&integer, "Count");
        // The combo's 0..100 range holds percentages, while the parameter stays a fraction; the
        // adapter converts between them in both directions.
        GuiSyncUnit ratio(&percent, "Ratio", new PercentAdapter);

        EXPECT_TRUE(angle.updateWidget(settings));
        EXPECT_TRUE(count.updateWidget(settings));
        EXPECT_TRUE(ratio.updateWidget(settings));
        EXPECT_DOUBLE_EQ(real.doubleValue(), 12.5);
        EXPECT_EQ(integer.value(), 7);
        EXPECT_DOUBLE_EQ(percent.doubleValue(), 50.0);
        // Through the combo's setters: the pop-up sliders follow.
        EXPECT_EQ(real.popup()->slider()->value(), 12);
        // An integer value reaches the slider unchanged, whereas the real combo's 12.5 appears
        // there as 12.
        EXPECT_EQ(integer.popup()->slider()->value(), 7);

        // The edits go to the inner spin boxes, past the combo's own setters, so updateParameter
        // must pick up what a user would have typed. Each new value differs from the one loaded
        // above, so a transfer that did nothing would be noticed.
        real.doubleSpinBox()->setValue(-33.3);
        integer.spinBox()->setValue(42);
        percent.doubleSpinBox()->setValue(75.0);
        EXPECT_TRUE(angle.updateParameter(settings));
        EXPECT_TRUE(count.updateParameter(settings));
        EXPECT_TRUE(ratio.updateParameter(settings));
        double a = 0;
        int n = 0;
        double r = 0;
        settings->getParameter("Angle")->getValue(a);
        settings->getParameter("Count")->getValue(n);
        settings->getParameter("Ratio")->getValue(r);
        EXPECT_DOUBLE_EQ(a, -33.3);
        EXPECT_EQ(n, 42);
        EXPECT_DOUBLE_EQ(r, 0.75);
    }

    TEST(GuiSyncUnitComboTest, TheBlockFlagSilencesTheInnerSpinBox)
    {
        SysCompAutoPtr<Settings> settings = node();
        // One node serves both passes because only updateWidget runs and Angle stays 12.5; the
        // combo is new each time, so its value really changes.
        for (const bool block : { true, false }) {
            SCOPED_TRACE(block ? "blocking" : "not blocking");
            SpinBoxCombo combo(nullptr, -90.0, 90.0, 1, 1.0, false);
            GuiSyncUnit unit(&combo, "Angle", nullptr, block);
            // The combo's valueChanged is overloaded, so the double version has to be picked
            // explicitly.
            QSignalSpy reports(&combo, qOverload<double>(&SpinBoxCombo::valueChanged));
            QSignalSpy spinChanged(combo.doubleSpinBox(), &QDoubleSpinBox::valueChanged);
            ASSERT_TRUE(unit.updateWidget(settings));
            EXPECT_DOUBLE_EQ(combo.doubleValue(), 12.5);
            // Checked straight after the update, with no event processing: the spin box signals
            // within the call itself, or not at all when blocked.
            EXPECT_EQ(spinChanged.size(), block ? 0 : 1);
            EXPECT_FALSE(combo.doubleSpinBox()->signalsBlocked());
            if (block) {
                // A report could also be delivered later through the event loop, so a few rounds
                // are run before concluding that none came.
                for (int i = 0; i < 3; ++i)
                    QCoreApplication::processEvents();
                EXPECT_EQ(reports.size(), 0);
            } else {
                // The combo's report may arrive only once events are processed, hence the wait;
                // the check after it makes sure that a single update was not reported twice by
                // then.
                ASSERT_TRUE(QTest::qWaitFor([&] { return reports.size() > 0; }));
                EXPECT_EQ(reports.size(), 1);
            }
        }
    }

} // namespace
} // namespace VL
