// The slider wrapper: replacing the inner slider keeps every outside connection, and the
// binding reads, writes and silences the inner slider.

#include "XSlider.h"

#include "GuiSyncUnit.h"
#include "Parameter.h"
#include "Settings.h"
#include "SysCompAutoPtr.h"
#include "VLCreate.h"
#include "WidgetContainer.h"
#include "XImageSlider.h"
#include "XTickSlider.h"

#include <QPointer>
#include <QSignalSpy>
#include <QSlider>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace VL {

namespace x_slider_test {

    /// Spies on the six relayed signals of an `XSlider`.
    struct RelaySpies {
        // Each spy attaches to the wrapper, not to the inner slider, so a count rises only when
        // the wrapper passes the inner signal on.
        explicit RelaySpies(XSlider* slider)
            : value(slider, &XSlider::valueChanged)
            , pressed(slider, &XSlider::sliderPressed)
            , moved(slider, &XSlider::sliderMoved)
            , released(slider, &XSlider::sliderReleased)
            , range(slider, &XSlider::rangeChanged)
            , action(slider, &XSlider::actionTriggered)
        {
        }
        QSignalSpy value, pressed, moved, released, range, action;
    };

    /// Moves the inner slider through all six signals.
    void driveAllSignals(QSlider* inner)
    {
        // Widening or narrowing the range must leave the value alone here, because the expected
        // count of value changes starts with the 7 set next.
        inner->setRange(0, 50);
        inner->setValue(7);
        // One single step takes the value from 7 to 8 and emits actionTriggered as well as
        // valueChanged.
        inner->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        inner->setSliderDown(true);
        // While the slider is down, a new position emits sliderMoved and, with tracking on, also
        // triggers a move action that sets the value to 20. This one call therefore adds to three
        // counts.
        inner->setSliderPosition(20);
        // Position and value are both 20 by now, so letting go emits sliderReleased without a
        // further action or value change.
        inner->setSliderDown(false);
    }

    TEST(XSliderTest, AReplacedSliderKeepsOutsideConnections)
    {
        struct Case {
            const char* name;
            // A factory, because each case needs a fresh wrapper whose inner slider has not been
            // replaced yet.
            std::function<std::unique_ptr<XSlider>()> make;
            bool giveNull;
        };
        const Case cases[] = {
            { "plain, replacement", [] { return std::make_unique<XSlider>(); }, false },
            { "plain, null makes a new one", [] { return std::make_unique<XSlider>(); }, true },
            { "tick slider, replacement", [] { return std::make_unique<XTickSlider>(); }, false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            std::unique_ptr<XSlider> slider = c.make();
            // The spies and the lambda below must be connected before the swap; connecting them
            // afterwards would not show that outside connections survive it.
            RelaySpies spies(slider.get());
            int seen = -1;
            QObject::connect(slider.get(), &XSlider::valueChanged, slider.get(),
                [&](int value) { seen = value; });

            // QPointer turns null when its object is destroyed. No events run between the swap and
            // the check, so the old slider has to be deleted within setSlider itself.
            QPointer<QSlider> old = slider->slider();
            // Vertical sets the replacement apart from the horizontal slider that the wrapper
            // makes itself when given null.
            auto* replacement = c.giveNull ? nullptr : new QSlider(Qt::Vertical);
            slider->setSlider(replacement);
            EXPECT_TRUE(old.isNull()) << "the old inner slider is deleted";
            QSlider* inner = slider->slider();
            ASSERT_NE(inner, nullptr);
            if (replacement)
                EXPECT_EQ(inner, replacement);
            else
                EXPECT_EQ(inner->orientation(), Qt::Horizontal);
            // Checks for any depth of nesting rather than a direct parent, since the tick slider
            // holds its inner slider inside a box.
            EXPECT_TRUE(slider->isAncestorOf(inner));

            driveAllSignals(inner);
            EXPECT_EQ(spies.range.count(), 1);
            EXPECT_EQ(spies.value.count(), 3); // 7, 8 by the step, 20 while down
            EXPECT_EQ(spies.action.count(), 2); // the step, and the move while down
            EXPECT_EQ(spies.pressed.count(), 1);
            EXPECT_EQ(spies.moved.count(), 1);
            EXPECT_EQ(spies.released.count(), 1);
            EXPECT_EQ(seen, 20);

            // The forwarding slots and setters reach the new slider.
            slider->setRange(-5, 5);
            // The value is still 20 from the drive above, so the range -5..5 first pulls it to 5;
            // setting 3 then shows that setValue arrives too.
            slider->setValue(3);
            // Only the null case really turns here, as the replacement slider was created
            // vertical.
            slider->setOrientation(Qt::Vertical);
            EXPECT_EQ(inner->minimum(), -5);
            EXPECT_EQ(inner->maximum(), 5);
            EXPECT_EQ(inner->value(), 3);
            EXPECT_EQ(inner->orientation(), Qt::Vertical);
        }
    }

    TEST(XSliderTest, ATickSliderBoxesItsNewSliderAndIgnoresNull)
    {
        XTickSlider slider;
        QSlider* first = slider.slider();
        EXPECT_EQ(slider.sliderBox()->widget(), first);
        // Unlike the plain wrapper, which answers null with a new slider, the tick slider keeps
        // the one it has.
        slider.setSlider(nullptr);
        EXPECT_EQ(slider.slider(), first);

        auto* replacement = new QSlider(Qt::Horizontal);
        slider.setSlider(replacement);
        EXPECT_EQ(slider.sliderBox()->widget(), replacement);
        EXPECT_EQ(replacement->parentWidget(), slider.sliderBox());

        // Giving the current slider again keeps it alive and connected.
        QSignalSpy values(&slider, &XSlider::valueChanged);
        // A swap that deleted the old slider without comparing it first would destroy the very
        // slider it is about to install. The count of exactly 1 below also rules out a second set
        // of relays, which would report the change to 9 twice.
        slider.setSlider(replacement);
        EXPECT_EQ(slider.slider(), replacement);
        replacement->setValue(9);
        EXPECT_EQ(values.count(), 1);
    }

    TEST(XSliderTest, TheBindingSetsReadsAndSilencesTheInnerSlider)
    {
        SysCompAutoPtr<Settings> node(VL_CreateSettings());
        Parameter* p = VL_CreateParameter();
        p->setValue(int(0), true);
        p->setValue(int(42));
        EXPECT_EQ(VLE_SUCCESS, node->addParameter(0, "Value", p));

        struct Case {
            const char* name;
            bool image;
            bool block;
            // Emissions expected from the inner slider and from the wrapper alike when the value
            // goes from its starting 0 to 42.
            int emitted;
        };
        const Case cases[] = {
            { "tick slider, blocked", false, true, 0 },
            { "tick slider, not blocked", false, false, 1 },
            { "image slider, blocked", true, true, 0 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            std::unique_ptr<XTickSlider> slider = c.image ? std::make_unique<XImageSlider>(nullptr)
                                                          : std::make_unique<XTickSlider>();
            // Set before the spies exist, so that nothing the range change emits can enter the
            // counts; 42 and 17 both lie inside it.
            slider->setRange(0, 100);
            QSignalSpy outer(slider.get(), &XSlider::valueChanged);
            QSignalSpy inner(slider->slider(), &QSlider::valueChanged);

            GuiSyncUnit unit(slider.get(), "Value", nullptr, c.block);
            ASSERT_TRUE(unit.updateWidget(node));
            EXPECT_EQ(slider->slider()->value(), 42);
            EXPECT_EQ(outer.count(), c.emitted);
            // Zero on the inner spy as well shows that the blocking acts on the inner slider, not
            // merely on the wrapper's relay.
            EXPECT_EQ(inner.count(), c.emitted);
            // The block must be lifted once the transfer ends, or later user moves would go
            // unreported.
            EXPECT_FALSE(slider->slider()->signalsBlocked());

            // Set on the inner slider directly, so updateParameter has to read the value from
            // there.
            slider->slider()->setValue(17);
            ASSERT_TRUE(unit.updateParameter(node));
            int stored = 0;
            node->getParameter("Value")->getValue(stored);
            EXPECT_EQ(stored, 17);
            // The node is shared by all cases; without putting 42 back, the next one would start
            // from 17 and fail its first value check.
            node->getParameter("Value")->setValue(int(42));
        }
    }

} // namespace

} // namespace VL
