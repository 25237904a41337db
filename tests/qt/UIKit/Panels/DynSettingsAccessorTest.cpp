/*
 * Tests an accessor that ties a settings holder to one named node, first against a holder that
 * records its calls, then against a real panel. Calls travel from the accessor to the holder with
 * the node name added, and the holder's settingsUpdated signal travels back out through the
 * accessor. The second test replaces the panel update delay source while it runs and clears it
 * once its panel is gone.
 */
#include "DynSettingsAccessor.h"

#include "BaseControlsDlg.h"
#include "PanelUpdateDelay.h"
#include "PanelsTestSupport.h"
#include "Settings.h"

#include <QPointer>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace VL {

namespace dyn_settings_accessor_test {

    using Test::intValue;
    using Test::PanelFixture;
    using Test::setIntValue;

    /// Records what reaches a holder's slots.
    class RecordingHolder : public SettingsHolder {
    public:
        using SettingsHolder::SettingsHolder;

        void updateSettings(const Settings* source) override { updated = source; }
        void resetSettings(QLatin1String name) override { reset = QString(name); }
        void enableSettings(QLatin1String name, bool on) override
        {
            // Name and flag are folded into one string, such as "Curve off"; with an empty name
            // the suffix still shows that the call arrived.
            enabled = QString(name) + (on ? QStringLiteral(" on") : QStringLiteral(" off"));
        }

        const Settings* updated = nullptr;
        QString reset;
        QString enabled;
    };

    TEST(DynSettingsAccessorTest, SlotsForwardWithTheNodeName)
    {
        struct Case {
            const char* nodeName;
            const char* forwardedName;
        };
        // A null node name has to reach the holder as an empty one.
        for (const Case c : { Case { "Curve", "Curve" }, Case { "", "" }, Case { nullptr, "" } }) {
            SCOPED_TRACE(c.forwardedName);
            RecordingHolder holder;
            // The holder is the accessor's parent and deletes it at the end of the iteration.
            auto* accessor = new DynSettingsAccessor(&holder, c.nodeName);
            EXPECT_EQ(accessor->parent(), &holder);
            SysCompAutoPtr<Settings> source = VL::Test::makeNode("Curve", "Frequency", 1);

            accessor->updateSettings(source);
            accessor->resetSettings();
            accessor->enableSettings(false);
            // Compares addresses: the holder must receive the very object that was passed in. The
            // spelled-out conversion gives both sides the same pointer type.
            EXPECT_EQ(holder.updated, source.operator const Settings*());
            EXPECT_EQ(holder.reset, QLatin1String(c.forwardedName));
            EXPECT_EQ(holder.enabled, QLatin1String(c.forwardedName) + QStringLiteral(" off"));

            QSignalSpy forwarded(accessor, &DynSettingsAccessor::settingsUpdated);
            emit holder.settingsUpdated();
            EXPECT_EQ(forwarded.count(), 1);
        }
    }

    TEST(DynSettingsAccessorTest, DrivesOneNodeOfARealPanel)
    {
        VL_SetPanelUpdateDelaySource([] { return std::optional<int>(50); });
        {
            // The inner block destroys the fixture and its panel before the delay source is
            // cleared.
            PanelFixture f;
            auto* accessor = new DynSettingsAccessor(f.panel.get(), "Curve");
            QPointer<DynSettingsAccessor> watch(accessor);
            QSignalSpy forwarded(accessor, &DynSettingsAccessor::settingsUpdated);
            QSignalSpy controls(f.panel.get(), &BaseControlsDlg::controlsUpdated);
            setIntValue(f.curve, "Frequency", 9);
            // Changes a second node as a witness: resetting "Curve" must take Frequency from 9
            // back to 3 and leave this 50 alone.
            setIntValue(f.work, "Size", 50);

            accessor->resetSettings();
            EXPECT_EQ(intValue(f.curve, "Frequency"), 3);
            EXPECT_EQ(intValue(f.work, "Size"), 50) << "another node was reset";
            EXPECT_EQ(f.frequencyBox->value(), 3);
            EXPECT_EQ(forwarded.count(), 1);

            accessor->enableSettings(false);
            // Disabling acts on the node's flag, not on the panel widget.
            EXPECT_FALSE(f.curve->isEnabled());
            EXPECT_TRUE(f.panel->isEnabled());

            SysCompAutoPtr<Settings> source = VL::Test::makeNode("Curve", "Frequency", 12);
            accessor->updateSettings(source);
            EXPECT_EQ(f.frequencyBox->value(), 12);
            EXPECT_FALSE(f.curve->isEnabled()) << "the node's own flag is kept";
            // One signal came from the reset and one from the update; enableSettings added none.
            EXPECT_EQ(forwarded.count(), 2);
            // Runs the event loop until controlsUpdated has been counted once, for at most 2000
            // ms.
            EXPECT_TRUE(QTest::qWaitFor([&] { return controls.count() == 1; }, 2000));

            // The accessor is the panel's child and goes with it.
            f.panel.reset();
            // The raw accessor pointer dangles from here on, whereas the QPointer turns null by
            // itself.
            EXPECT_TRUE(watch.isNull());
        }
        VL_SetPanelUpdateDelaySource({});
    }

} // namespace

} // namespace VL
