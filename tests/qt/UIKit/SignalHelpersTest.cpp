// SignalBlocker, SignalDisabler and ScopedConnection put back what they found.

#include "Connection.h"
#include "SignalBlocker.h"

#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace VL {

namespace signal_helpers_test {

    TEST(SignalBlockerTest, RestoresTheBlockedStateItFound)
    {
        for (const bool blockedBefore : { false, true }) {
            SCOPED_TRACE(blockedBefore ? "blocked before" : "not blocked before");
            QSpinBox spin;
            spin.blockSignals(blockedBefore);
            QSignalSpy changes(&spin, &QSpinBox::valueChanged);
            {
                const SignalBlocker blocker(&spin);
                EXPECT_EQ(blocker.wasBlocked(), blockedBefore);
                spin.setValue(5);
                EXPECT_EQ(changes.count(), 0);
            }
            EXPECT_EQ(spin.signalsBlocked(), blockedBefore);
            spin.setValue(6);
            EXPECT_EQ(changes.count(), blockedBefore ? 0 : 1);
        }
        // A null object is allowed and changes nothing.
        const SignalBlocker nothing(nullptr);
        EXPECT_FALSE(nothing.wasBlocked());
    }

    /// A spin box that drives a slider through a string-based connection, as the kit's
    /// compound widgets do.
    struct Pair {
        QSpinBox spin;
        QSlider slider;
        int sliderFollows(int value)
        {
            slider.setValue(0);
            spin.setValue(value);
            return slider.value();
        }
    };

    const char* const kSignal = SIGNAL(valueChanged(int));
    const char* const kSlot = SLOT(setValue(int));

    TEST(SignalDisablerTest, DisconnectsForItsLifetimeAndReconnectsWhatItRemoved)
    {
        Pair pair;
        QObject::connect(&pair.spin, kSignal, &pair.slider, kSlot);
        {
            const SignalDisabler disabler(&pair.spin, kSignal, &pair.slider, kSlot);
            EXPECT_FALSE(disabler.isConnected());
            EXPECT_EQ(pair.sliderFollows(7), 0);
        }
        EXPECT_EQ(pair.sliderFollows(8), 8);
        // Exactly one connection again: one emission moves the slider once.
        QSignalSpy moves(&pair.slider, &QSlider::valueChanged);
        pair.spin.setValue(9);
        EXPECT_EQ(moves.count(), 1);
    }

    TEST(SignalDisablerTest, LeavesAnAbsentConnectionAbsent)
    {
        Pair pair;
        {
            const SignalDisabler disabler(&pair.spin, kSignal, &pair.slider, kSlot);
        }
        EXPECT_EQ(pair.sliderFollows(7), 0);
    }

    TEST(ScopedConnectionTest, ConnectsForItsLifetimeAndRemovesOnlyItsOwnConnection)
    {
        for (const bool connectedBefore : { false, true }) {
            SCOPED_TRACE(connectedBefore ? "connected before" : "not connected before");
            Pair pair;
            if (connectedBefore)
                QObject::connect(&pair.spin, kSignal, &pair.slider, kSlot);
            {
                const ScopedConnection connection(&pair.spin, kSignal, &pair.slider, kSlot);
                EXPECT_TRUE(connection.isConnected());
                EXPECT_EQ(pair.sliderFollows(4), 4);
            }
            EXPECT_EQ(pair.sliderFollows(5), connectedBefore ? 5 : 0);
        }
    }

    TEST(ScopedConnectionTest, NestedGuardsRestoreTheWiringInReverseOrder)
    {
        // A long operation routes the end of a render to itself and keeps the progress bar
        // still meanwhile: a scoped connection, then a disabler of another pair.
        QSpinBox source;
        QSlider progressBar;
        QSlider loop;
        QSignalSpy barMoves(&progressBar, &QSlider::valueChanged);
        QSignalSpy loopMoves(&loop, &QSlider::valueChanged);
        QObject::connect(&source, kSignal, &progressBar, kSlot);
        {
            const ScopedConnection finished(&source, kSignal, &loop, kSlot);
            const SignalDisabler progress(&source, kSignal, &progressBar, kSlot);
            source.setValue(1);
            EXPECT_EQ(loopMoves.count(), 1);
            EXPECT_EQ(barMoves.count(), 0);
        }
        // Both undone: the disabler (made later) reconnected the bar, the scoped connection
        // removed only its own.
        source.setValue(2);
        EXPECT_EQ(barMoves.count(), 1);
        EXPECT_EQ(loopMoves.count(), 1);

        // Two disablers of the same pair: the inner finds nothing to take, so only the outer
        // reconnects, and exactly once.
        {
            const SignalDisabler outer(&source, kSignal, &progressBar, kSlot);
            {
                const SignalDisabler inner(&source, kSignal, &progressBar, kSlot);
                EXPECT_FALSE(inner.isConnected());
            }
            source.setValue(3);
            EXPECT_EQ(barMoves.count(), 1);
        }
        source.setValue(4);
        EXPECT_EQ(barMoves.count(), 2);
        EXPECT_EQ(progressBar.value(), 4);
    }

} // namespace

} // namespace VL
