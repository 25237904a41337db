/*
 * Exercises a panel that keeps spin boxes and a tree of settings nodes in step. In one direction,
 * a change restarts a timer, and when it runs out the widgets' values are copied into the tree and
 * controlsUpdated is emitted. In the other, updating or resetting a node changes the tree at once,
 * refreshes the widgets with settingsUpdated and then starts the same timer. Each case builds a
 * fresh PanelFixture, while the source of the timer's delay is shared by the program, so a test
 * installs it before the panel and removes it afterwards. The waits run the event loop, without
 * which neither timer nor queued call would arrive.
 */
#include "BaseControlsDlg.h"

#include "GuiSyncUnit.h"
#include "PanelUpdateDelay.h"
#include "PanelsTestSupport.h"
#include "Settings.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace VL {

namespace base_controls_dlg_test {

    using Test::intValue;
    using Test::PanelFixture;
    using Test::setIntValue;

    /// Installs an update-delay source for one test; without a delay, as a window that is not
    /// current (no answer).
    class DelaySource {
    public:
        // The lambda holds its own copy of the delay and so does not depend on this object.
        explicit DelaySource(std::optional<int> delay)
        {
            VL_SetPanelUpdateDelaySource([delay] { return delay; });
        }
        // Puts an empty source in place rather than the previous one, so two of these must not
        // overlap: the first to end would remove the other's source.
        ~DelaySource() { VL_SetPanelUpdateDelaySource({}); }
    };

    /// Waits until `ms` milliseconds have passed on `clock`.
    void waitUntil(const QElapsedTimer& clock, qint64 ms)
    {
        // `ms` is a reading of `clock`, not a span from now. The event loop runs during the wait,
        // so the panel's timer may fire in it. The extra 5000 ms is slack for a slow machine and
        // is not used up when the time is reached normally.
        ASSERT_TRUE(QTest::qWaitFor([&] { return clock.elapsed() >= ms; }, int(ms) + 5000));
    }

    /// True when `spy` sees another signal within `ms` milliseconds.
    bool anotherSignalWithin(QSignalSpy& spy, int ms)
    {
        // Counts from the present number, so earlier signals do not matter. A true result returns
        // as soon as the signal comes; a false one takes the full `ms`.
        const qsizetype seen = spy.count();
        return QTest::qWaitFor([&] { return spy.count() > seen; }, ms);
    }

    // ---- the debounce -------------------------------------------------------------------

    struct DebounceCase {
        // There are two ways to have no delay from a window: no source installed, or a source that
        // answers with nothing. Both must end in the same default, hence the separate withSource
        // flag.
        const char* name;
        std::optional<int> installedDelay; ///< what the window answers; nothing: no window
        bool withSource;
        int expectedDelay;
    };
    const DebounceCase kDebounceCases[] = {
        { "the product's window, 500 ms", 500, true, 500 },
        { "no source: the record's default", std::nullopt, false, 200 },
        { "a source without a current window", std::nullopt, true, 200 },
    };

    // Checks that each change starts the delay afresh, so a burst of three gives one update
    // holding the last value.
    TEST(BaseControlsDlgTest, BurstOfChangesGivesOneUpdateOneDelayAfterTheLast)
    {
        for (const DebounceCase& c : kDebounceCases) {
            SCOPED_TRACE(c.name);
            // Declared before the panel, so it is still installed when the panel is destroyed, and
            // it is gone before the next case, which may need no source at all.
            std::optional<DelaySource> source;
            if (c.withSource)
                source.emplace(c.installedDelay);
            PanelFixture f;
            QObject::connect(f.frequencyBox, &QSpinBox::valueChanged, f.panel.get(),
                &BaseControlsDlg::resetTimer);
            QSignalSpy updates(f.panel.get(), &BaseControlsDlg::controlsUpdated);

            // Three user changes 100 ms apart; none may report on its own. The clock is read
            // before each change: the panel's timer, started by the change, cannot fire less
            // than the delay (less a coarse timer's 5 %) after that reading. A machine too
            // loaded to make the changes within the delay of each other may see an update
            // between them; the verdicts below hold whatever the gaps were.
            const qint64 leastDelay = c.expectedDelay * 95 / 100 - 1;
            QElapsedTimer clock;
            clock.start();
            qint64 lastChange = clock.elapsed();
            qint64 longestGap = 0;
            f.frequencyBox->setValue(10);
            for (const int value : { 11, 12 }) {
                // Measured from the reading before the last change, so each gap is at least 100 ms
                // and, on a machine that keeps up, well below the smaller limit of 189.
                waitUntil(clock, lastChange + 100);
                const qint64 now = clock.elapsed();
                longestGap = std::max(longestGap, now - lastChange);
                lastChange = now;
                f.frequencyBox->setValue(value);
            }
            // The delay the last change chose, read where no load can change it.
            const auto* timer = f.panel->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
            ASSERT_NE(timer, nullptr);
            EXPECT_EQ(timer->interval(), c.expectedDelay);
            // Normally 0. On a loaded machine it can be more, so the checks after the wait are
            // made relative to it.
            const qsizetype between = updates.count();
            if (longestGap < leastDelay) {
                EXPECT_EQ(between, 0);
                EXPECT_EQ(intValue(f.curve, "Frequency"), 5) << "copied before the timer ran";
            }

            ASSERT_TRUE(QTest::qWaitFor([&] { return updates.count() > between; }, 5000));
            EXPECT_GE(clock.elapsed() - lastChange, leastDelay);
            EXPECT_EQ(intValue(f.curve, "Frequency"), 12);
            // A timer that kept repeating would fire again one delay later, so the quiet time has
            // to be longer than the delay: 700 ms for a delay of 500.
            EXPECT_FALSE(anotherSignalWithin(updates, c.expectedDelay + 200));
            EXPECT_EQ(updates.count(), between + 1);
        }
    }

    TEST(BaseControlsDlgTest, NegativeWindowDelayRunsAtOnceWithoutWarnings)
    {
        const DelaySource source(-30);
        PanelFixture f;
        QSignalSpy updates(f.panel.get(), &BaseControlsDlg::controlsUpdated);
        // Called directly, with no widget changed: restarting the timer is enough to get an
        // update, even when the values are the same.
        f.panel->resetTimer();
        EXPECT_TRUE(QTest::qWaitFor([&] { return updates.count() == 1; }, 2000));
    }

    // flush() returns whether there was something to run. It does the update within the call, so
    // the tree and the signal count can be checked without waiting.
    TEST(BaseControlsDlgTest, FlushRunsAPendingUpdateAtOnceAndOnlyThen)
    {
        const DelaySource source(500);
        PanelFixture f;
        QSignalSpy updates(f.panel.get(), &BaseControlsDlg::controlsUpdated);

        EXPECT_FALSE(f.panel->isUpdatePending());
        EXPECT_FALSE(f.panel->flush()) << "nothing pending";
        EXPECT_EQ(updates.count(), 0);

        f.sizeBox->setValue(77);
        f.panel->resetTimer();
        EXPECT_TRUE(f.panel->isUpdatePending());
        EXPECT_TRUE(f.panel->flush());
        EXPECT_FALSE(f.panel->isUpdatePending());
        EXPECT_EQ(updates.count(), 1);
        EXPECT_EQ(intValue(f.work, "Size"), 77);
        // The timer is stopped: the flushed change is not reported a second time.
        EXPECT_FALSE(anotherSignalWithin(updates, 700));
        EXPECT_FALSE(f.panel->flush());
    }

    // ---- operations re-entered from the panel's own signals ----------------------------

    /// A handler of one of the panel's signals calls back into the panel once; the call
    /// must neither block on the panel's mutex nor be lost.
    struct ReentryCase {
        // `callBack` is run inside the handler, while the panel is still emitting. `done` is
        // polled afterwards and says by signal counts and values that the postponed call has taken
        // effect.
        const char* name;
        bool fromControlsUpdated; ///< else from settingsUpdated
        std::function<void(PanelFixture&)> callBack;
        std::function<bool(PanelFixture&, QSignalSpy& controls, QSignalSpy& settings)> done;
    };

    TEST(BaseControlsDlgTest, HandlerCallingBackIntoThePanelRunsLaterInsteadOfHanging)
    {
        // Far longer than the 2000 ms allowed below, so the timer cannot add a signal and the
        // counts come from the direct call and the call back alone.
        const DelaySource source(10000);
        const ReentryCase cases[] = {
            { "controlsUpdated -> updateControls", true,
                [](PanelFixture& f) { f.panel->updateControls(); },
                [](PanelFixture&, QSignalSpy&, QSignalSpy& settings) {
                    // updateControls() emits settingsUpdated, and the doUpdate() that started this
                    // case does not, so one signal proves the call back ran.
                    return settings.count() == 1;
                } },
            { "controlsUpdated -> doUpdate", true, [](PanelFixture& f) { f.panel->doUpdate(); },
                [](PanelFixture&, QSignalSpy& controls, QSignalSpy&) {
                    // The first signal comes from the direct call, the second from the one made in
                    // the handler.
                    return controls.count() == 2;
                } },
            { "controlsUpdated -> resetSettings", true,
                [](PanelFixture& f) { f.panel->resetSettings(QLatin1String("curve")); },
                [](PanelFixture& f, QSignalSpy&, QSignalSpy& settings) {
                    // The fixture starts with a frequency of 5 and a reset gives 3, so 3 in both
                    // the node and the box shows that the reset reached the tree and the widget.
                    return settings.count() == 1 && intValue(f.curve, "Frequency") == 3
                        && f.frequencyBox->value() == 3;
                } },
            { "settingsUpdated -> updateSettings from a passing tree", false,
                [](PanelFixture& f) {
                    // The source is gone when the call returns: the panel must keep a copy.
                    SysCompAutoPtr<Settings> source = VL::Test::makeNode("Work", "Size", 640);
                    f.panel->updateSettings(source);
                },
                [](PanelFixture& f, QSignalSpy&, QSignalSpy& settings) {
                    // One settingsUpdated comes from the updateControls() that started the case,
                    // the second from applying the kept copy.
                    return settings.count() == 2 && intValue(f.work, "Size") == 640
                        && f.sizeBox->value() == 640;
                } },
            { "settingsUpdated -> resetSettings", false,
                [](PanelFixture& f) { f.panel->resetSettings(QLatin1String("Work")); },
                [](PanelFixture& f, QSignalSpy&, QSignalSpy& settings) {
                    // The reset's own refresh is the second settingsUpdated.
                    return settings.count() == 2 && intValue(f.work, "Size") == 20
                        && f.sizeBox->value() == 20;
                } },
        };
        for (const ReentryCase& c : cases) {
            SCOPED_TRACE(c.name);
            PanelFixture f;
            QSignalSpy controls(f.panel.get(), &BaseControlsDlg::controlsUpdated);
            QSignalSpy settings(f.panel.get(), &SettingsHolder::settingsUpdated);
            int calls = 0;
            const auto handler = [&] {
                // Calls back on the first signal only. The postponed operation can emit the same
                // signal again, and answering that too would go on without end.
                if (calls++ == 0)
                    c.callBack(f);
            };
            if (c.fromControlsUpdated) {
                QObject::connect(
                    f.panel.get(), &BaseControlsDlg::controlsUpdated, f.panel.get(), handler);
                f.panel->doUpdate();
            } else {
                QObject::connect(
                    f.panel.get(), &SettingsHolder::settingsUpdated, f.panel.get(), handler);
                f.panel->updateControls();
            }
            // Reaching here means nothing blocked; the call back runs on the event loop.
            EXPECT_EQ(calls, 1);
            EXPECT_TRUE(QTest::qWaitFor([&] { return c.done(f, controls, settings); }, 2000));
        }
    }

    TEST(BaseControlsDlgTest, DeferredCallIsDroppedWithThePanel)
    {
        PanelFixture f;
        QObject::connect(f.panel.get(), &SettingsHolder::settingsUpdated, f.panel.get(),
            [&] { f.panel->resetSettings(QLatin1String("Work")); });
        f.panel->updateControls();
        // Deletes the panel while the reset requested by the handler is still queued. The
        // fixture's nodes stay readable, which the last check relies on.
        f.panel.reset();
        // The queued reset must not run on the deleted panel.
        QCoreApplication::processEvents();
        // 40 is the size the fixture starts with; a reset that still ran would have made it 20.
        EXPECT_EQ(intValue(f.work, "Size"), 40);
    }

    // ---- node lookup --------------------------------------------------------------------

    TEST(BaseControlsDlgTest, GetSettingsFindsRootAndChildrenInAnyLetterCase)
    {
        PanelFixture f;
        struct Case {
            const char* name;
            Settings* expected;
        };
        // The last two rows must find nothing: "Frequency" is a parameter of a node and not a
        // node, and "Curves" merely begins with a node's name, so the whole name has to match.
        const Case cases[] = { { "", f.root }, { "pANEL", f.root }, { "cURVE", f.curve },
            { "WORK", f.work }, { "Frequency", nullptr }, { "Curves", nullptr } };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(f.panel->getSettings(QLatin1String(c.name)), c.expected);
        }
        // A name without any text stands for the root. The conversion is spelled out so that two
        // plain pointers are compared.
        EXPECT_EQ(f.panel->getSettings(QLatin1String()), f.root.operator Settings*());
        // A name that is a prefix of a longer text finds by its length alone.
        EXPECT_EQ(f.panel->getSettings(QLatin1String("Curve settings", 5)), f.curve);

        // A panel may have no tree at all; a lookup then gives null instead of failing. The object
        // is const, so this also needs getSettings() to be callable on a const panel.
        const BaseControlsDlg rootless(nullptr);
        EXPECT_EQ(rootless.getSettings(QLatin1String("Curve")), nullptr);
    }

    // ---- updateSettings, resetSettings, enableSettings -----------------------------------

    TEST(BaseControlsDlgTest, UpdateSettingsCopiesValuesButKeepsTheNodesEnabledFlag)
    {
        const DelaySource source(50);
        struct Case {
            const char* name;
            bool nodeEnabled;
        };
        for (const Case c : { Case { "enabled node, disabled source", true },
                 Case { "disabled node, enabled source", false } }) {
            SCOPED_TRACE(c.name);
            PanelFixture f;
            f.curve->setEnabled(c.nodeEnabled);
            // The name differs from the node's in letter case, so this also covers how the target
            // is matched.
            SysCompAutoPtr<Settings> update = VL::Test::makeNode("CURVE", "Frequency", 99);
            // The source gets the opposite flag in both cases, so a copied flag cannot go
            // unnoticed.
            update->setEnabled(!c.nodeEnabled);
            QSignalSpy settings(f.panel.get(), &SettingsHolder::settingsUpdated);
            QSignalSpy controls(f.panel.get(), &BaseControlsDlg::controlsUpdated);

            f.panel->updateSettings(update);
            // No waiting is needed here: node, widget and settingsUpdated are all done when
            // updateSettings() returns.
            EXPECT_EQ(f.curve->isEnabled(), c.nodeEnabled);
            EXPECT_EQ(intValue(f.curve, "Frequency"), 99);
            EXPECT_EQ(f.frequencyBox->value(), 99);
            EXPECT_EQ(settings.count(), 1);
            // Then the copy back and its report, one delay later.
            EXPECT_TRUE(QTest::qWaitFor([&] { return controls.count() == 1; }, 2000));
        }
    }

    TEST(BaseControlsDlgTest, UpdateSettingsWithoutAMatchingNodeOnlyRestartsTheTimer)
    {
        const DelaySource source(50);
        PanelFixture f;
        SysCompAutoPtr<Settings> stranger = VL::Test::makeNode("Grid", "Size", 5);
        // Makes the widget differ from its node, which holds 40, so the later copy can be told
        // from no copy at all.
        f.sizeBox->setValue(41);
        QSignalSpy settings(f.panel.get(), &SettingsHolder::settingsUpdated);
        QSignalSpy controls(f.panel.get(), &BaseControlsDlg::controlsUpdated);

        f.panel->updateSettings(nullptr);
        // flush() serves as the probe: false means that the null source left no update pending.
        EXPECT_FALSE(f.panel->flush()) << "a null source starts nothing";

        // No node is called "Grid", so nothing is copied in and the widgets are not refreshed, yet
        // the timer does start. A refresh would have put the box back to 40 and lost the 41.
        f.panel->updateSettings(stranger);
        EXPECT_EQ(settings.count(), 0);
        EXPECT_EQ(intValue(f.work, "Size"), 40);
        EXPECT_TRUE(QTest::qWaitFor([&] { return controls.count() == 1; }, 2000));
        EXPECT_EQ(intValue(f.work, "Size"), 41) << "the widget's value went into the tree";
    }

    TEST(BaseControlsDlgTest, ResetSettingsResetsTheNamedNodeAndShowsIt)
    {
        const DelaySource source(50);
        struct Case {
            const char* name;
            const char* node;
            // The values expected in the tree and in the three boxes alike. An untouched node
            // keeps the 7, 9 or 50 written below; a reset one goes to 0, 3 or 20.
            int value, frequency, size; ///< after the reset
            bool curveEnabled;
        };
        // Resetting the root resets its children and their enabled flags too.
        const Case cases[] = {
            { "the root", "", 0, 3, 20, true },
            { "a child in other letter case", "curve", 7, 3, 50, false },
            { "no such node", "Grid", 7, 9, 50, false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            PanelFixture f;
            // Written straight into the tree, past the widgets, so the boxes can show these
            // numbers only if the reset refreshes them. The curve is disabled for the same
            // purpose: resetting the root has to bring it back, resetting the curve alone must
            // not.
            setIntValue(f.root, "Value", 7);
            setIntValue(f.curve, "Frequency", 9);
            setIntValue(f.work, "Size", 50);
            f.curve->setEnabled(false);
            QSignalSpy settings(f.panel.get(), &SettingsHolder::settingsUpdated);
            QSignalSpy controls(f.panel.get(), &BaseControlsDlg::controlsUpdated);

            f.panel->resetSettings(QLatin1String(c.node));
            EXPECT_EQ(intValue(f.root, "Value"), c.value);
            EXPECT_EQ(intValue(f.curve, "Frequency"), c.frequency);
            EXPECT_EQ(intValue(f.work, "Size"), c.size);
            EXPECT_EQ(f.curve->isEnabled(), c.curveEnabled);
            // The widgets show the tree whether or not a node was reset.
            EXPECT_EQ(f.valueBox->value(), c.value);
            EXPECT_EQ(f.frequencyBox->value(), c.frequency);
            EXPECT_EQ(f.sizeBox->value(), c.size);
            EXPECT_EQ(settings.count(), 1);
            EXPECT_TRUE(QTest::qWaitFor([&] { return controls.count() == 1; }, 2000));
        }
    }

    // The root's flag stands for the whole panel, so it also switches the widget. A child's flag
    // changes that node alone and leaves even its own box enabled.
    TEST(BaseControlsDlgTest, EnableSettingsOfTheRootAlsoDisablesThePanel)
    {
        const DelaySource source(50);
        struct Case {
            const char* name;
            const char* node;
            bool rootEnabled, curveEnabled, panelEnabled;
        };
        // Disabling the root does not pass down the tree: the curve's flag stays true in the first
        // row, unlike a reset of the root, which reaches the children.
        const Case cases[] = {
            { "root key in other letter case", "panel", false, true, false },
            { "child key", "Curve", true, false, true },
            { "no such node", "Grid", true, true, true },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            PanelFixture f;
            QSignalSpy controls(f.panel.get(), &BaseControlsDlg::controlsUpdated);
            f.panel->enableSettings(QLatin1String(c.node), false);
            EXPECT_EQ(f.root->isEnabled(), c.rootEnabled);
            EXPECT_EQ(f.curve->isEnabled(), c.curveEnabled);
            EXPECT_EQ(f.panel->isEnabled(), c.panelEnabled);
            EXPECT_EQ(f.frequencyBox->isEnabled(), c.panelEnabled);
            EXPECT_TRUE(QTest::qWaitFor([&] { return controls.count() == 1; }, 2000));
            // The way back is tried for the root alone, as the other rows never disabled the
            // panel.
            if (c.rootEnabled)
                continue;
            f.panel->enableSettings(QLatin1String("Panel"), true);
            EXPECT_TRUE(f.root->isEnabled());
            EXPECT_TRUE(f.frequencyBox->isEnabled());
        }
    }

    // ---- transfers ----------------------------------------------------------------------

    TEST(BaseControlsDlgTest, UnitUnderAMissingNodeStopsTheCopyAndItsReport)
    {
        PanelFixture f;
        QSpinBox stray;
        // "Missing" sorts after "Curve" and before "Work".
        f.panel->addSyncUnit(new GuiSyncUnit(&stray, "Size"), QLatin1String("Missing"));
        // A null unit must be ignored; if it counted as a failure, the copy would end at "Curve"
        // and the reason for the stop would be a different one.
        f.panel->addSyncUnit(nullptr, QLatin1String("Curve"));
        QSignalSpy controls(f.panel.get(), &BaseControlsDlg::controlsUpdated);
        f.valueBox->setValue(8);
        f.frequencyBox->setValue(18);
        f.sizeBox->setValue(28);

        // The second run shows that a failed copy leaves the panel able to run again and fail the
        // same way, still without a signal.
        for (int run = 0; run < 2; ++run) {
            f.panel->doUpdate();
            EXPECT_EQ(controls.count(), 0);
        }
        // Root and "Curve" come before "Missing" and have the new values 8 and 18. "Work" comes
        // after it and keeps 40 although its box says 28.
        EXPECT_EQ(intValue(f.root, "Value"), 8);
        EXPECT_EQ(intValue(f.curve, "Frequency"), 18);
        EXPECT_EQ(intValue(f.work, "Size"), 40) << "a name after the missing one was visited";

        // The two transfers report the failure in their result, for a missing node and for a null
        // tree alike.
        EXPECT_FALSE(f.panel->settingsToControls(f.root));
        EXPECT_FALSE(f.panel->controlsToSettings(nullptr));
        EXPECT_FALSE(f.panel->settingsToControls(nullptr));
    }

    TEST(BaseControlsDlgTest, UnitsOfOneNodeRunInTheOrderAdded)
    {
        // Two units write one parameter: the later one's widget wins.
        PanelFixture f;
        // The fixture's own frequency unit was added before these two, so 1, 2 and 3 are written
        // in turn and 3 is left. Any other order would leave one of the smaller numbers.
        QSpinBox first, second;
        f.panel->addSyncUnit(new GuiSyncUnit(&first, "Frequency"), QLatin1String("Curve"));
        f.panel->addSyncUnit(new GuiSyncUnit(&second, "Frequency"), QLatin1String("Curve"));
        f.frequencyBox->setValue(1);
        first.setValue(2);
        second.setValue(3);
        // Called directly instead of through the timer, so the result shows the order of the units
        // and nothing else.
        ASSERT_TRUE(f.panel->controlsToSettings(f.root));
        EXPECT_EQ(intValue(f.curve, "Frequency"), 3);
    }

    // ---- the meta-object interface ------------------------------------------------------

    TEST(BaseControlsDlgTest, SignalsAndSlotsAreRegisteredUnderTheirNames)
    {
        struct Case {
            const QMetaObject* meta;
            const char* signature;
            bool signal;
        };
        // The argument types have to be spelled as in the declaration, namespace included where it
        // is written there. addSyncUnit appears twice because the form without a node name is a
        // separate entry.
        const Case cases[] = {
            { &SettingsHolder::staticMetaObject, "settingsUpdated()", true },
            { &SettingsHolder::staticMetaObject, "updateSettings(const VL::Settings*)", false },
            { &SettingsHolder::staticMetaObject, "resetSettings(QLatin1String)", false },
            { &SettingsHolder::staticMetaObject, "enableSettings(QLatin1String,bool)", false },
            { &BaseControlsDlg::staticMetaObject, "controlsUpdated()", true },
            { &BaseControlsDlg::staticMetaObject, "updateControls()", false },
            { &BaseControlsDlg::staticMetaObject, "setEnabled(bool)", false },
            { &BaseControlsDlg::staticMetaObject, "addSyncUnit(GuiSyncUnit*,QLatin1String)",
                false },
            { &BaseControlsDlg::staticMetaObject, "addSyncUnit(GuiSyncUnit*)", false },
            { &BaseControlsDlg::staticMetaObject, "doUpdate()", false },
            { &BaseControlsDlg::staticMetaObject, "resetTimer()", false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.signature);
            // Signals and slots are looked up separately, so a method registered as the wrong kind
            // fails too. A signature that is not found gives -1.
            const int index
                = c.signal ? c.meta->indexOfSignal(c.signature) : c.meta->indexOfSlot(c.signature);
            EXPECT_GE(index, 0);
        }
    }

} // namespace

} // namespace VL
