// The opacity animation: durations scaled by the distance to go, a fade-in that is not
// restarted, the auto-fade timer and its flag.

#include "OpacityAnimation.h"
#include "WindowWaits.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace VL {

namespace opacity_animation_test {

    // The animation is run in real time and read through its state, duration and start value, and
    // through the timer that later fades it out. The helper finds that timer as a direct child of
    // the animation, so the tests depend on that parentage. A fade-in starts the timer, and a tick
    // starts a fade-out only if the flag is on. Tests that need a given starting point set the
    // opacity before they fade, while the others begin at 0.0.
    QTimer* autoFadeTimer(OpacityAnimation& animation)
    {
        return animation.findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
    }

    TEST(OpacityAnimationTest, DurationsScaleWithTheDistanceToGo)
    {
        struct Case {
            double from;
            bool in;
            int duration; // milliseconds
        };
        // A full fade-in takes 200 ms and a full fade-out 500 ms, each scaled by the way left.
        // From 0.25, going in is 200 * 0.75 = 150 and going out is 500 * 0.25 = 125.
        const Case cases[] = {
            { 0.5, true, 100 }, { 0.5, false, 250 }, { 0.0, true, 200 }, { 1.0, false, 500 },
            { 0.25, true, 150 }, { 0.25, false, 125 },
            { 0.999, true, 0 }, // 0.2 ms truncates to nothing
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.from << (c.in ? " in" : " out"));
            OpacityAnimation animation;
            animation.setOpacity(c.from);
            c.in ? animation.fadeIn() : animation.fadeOut();
            EXPECT_EQ(animation.duration(), c.duration);
            EXPECT_EQ(animation.startValue().toDouble(), c.from);
            EXPECT_EQ(animation.endValue().toDouble(), c.in ? 1.0 : 0.0);
            // An animation of zero length finishes as soon as it starts, so the 0.999 case is not
            // fading in although its timer runs.
            EXPECT_EQ(animation.isFadingIn(), c.in && c.duration > 0);
            EXPECT_EQ(animation.isFadingOut(), !c.in);
            // Only a fade-in starts the auto-fade timer.
            EXPECT_EQ(autoFadeTimer(animation)->isActive(), c.in);
        }
    }

    TEST(OpacityAnimationTest, AFadeInRunsToTheEndWithoutRestarting)
    {
        OpacityAnimation animation;
        QSignalSpy finished(&animation, &QAbstractAnimation::finished);
        QTimer* timer = autoFadeTimer(animation);
        animation.fadeIn();
        ASSERT_TRUE(animation.isFadingIn());
        EXPECT_EQ(timer->interval(), 1200);
        // The timer has to repeat: a tick that comes while the flag is off does nothing, and a
        // later one must still follow.
        EXPECT_FALSE(timer->isSingleShot());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return animation.currentTime() >= 40; }, VL::Test::kHangGuardMs))
            << "waited for the fade-in to run 40 ms";

        // Both readings are taken before the second call. A restart would put the animation back
        // to 0 ms and the timer back to its full 1200 ms.
        const int elapsed = animation.currentTime();
        const int remaining = timer->remainingTime();
        animation.fadeIn();
        EXPECT_GE(animation.currentTime(), elapsed);
        EXPECT_LE(timer->remainingTime(), remaining);
        // A restart would also have taken the opacity reached so far as its new start value.
        EXPECT_EQ(animation.startValue().toDouble(), 0.0);

        ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, VL::Test::kHangGuardMs))
            << "waited for the fade-in to finish";
        EXPECT_EQ(animation.opacity(), 1.0);
    }

    TEST(OpacityAnimationTest, AtFullOpacityAFadeInRestartsTheTimerOnly)
    {
        OpacityAnimation animation;
        animation.setOpacity(1.0);
        QTimer* timer = autoFadeTimer(animation);
        animation.fadeIn();
        // There is no distance left to cover, so the call leaves the animation stopped and only
        // sets the timer going.
        EXPECT_EQ(animation.state(), QAbstractAnimation::Stopped);
        ASSERT_TRUE(timer->isActive());
        // A coarse timer may report up to 5 % off its interval.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return timer->remainingTime() <= 1000; }, VL::Test::kHangGuardMs))
            << "waited for the fade-out timer to run down to 1000 ms";

        animation.fadeIn();
        // The timer had run down to 1000 ms, so more than 1100 proves a restart. A 5 % deviation
        // from 1200 is 60 ms, which still leaves 1140.
        EXPECT_GT(timer->remainingTime(), 1100);
        EXPECT_EQ(animation.state(), QAbstractAnimation::Stopped);
    }

    TEST(OpacityAnimationTest, AFadeOutAtZeroDoesNothing)
    {
        OpacityAnimation animation;
        QSignalSpy updates(&animation, &OpacityAnimation::opacityUpdated);
        animation.fadeOut();
        EXPECT_EQ(animation.state(), QAbstractAnimation::Stopped);
        EXPECT_FALSE(autoFadeTimer(animation)->isActive());
        // Listeners get no update either, not even a repeated zero.
        EXPECT_EQ(updates.count(), 0);
    }

    TEST(OpacityAnimationTest, EachDirectionStopsTheOther)
    {
        OpacityAnimation animation;
        animation.fadeIn();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return animation.opacity() > 0.2; }, VL::Test::kHangGuardMs))
            << "waited for the fade-in to pass 0.2";
        animation.fadeOut();
        ASSERT_TRUE(animation.isFadingOut());
        // The exact turning point depends on timing, so it is read back from the start value and
        // the expected duration is worked out from it. Turning at 0.4, for instance, gives 200 ms.
        const double turned = animation.startValue().toDouble();
        EXPECT_GT(turned, 0.2);
        EXPECT_LT(turned, 1.0);
        EXPECT_EQ(animation.duration(), int(500 * turned));
        // A second fade-out while one runs changes nothing.
        animation.fadeOut();
        EXPECT_EQ(animation.startValue().toDouble(), turned);

        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return animation.opacity() < turned - 0.05; }, VL::Test::kHangGuardMs))
            << "waited for the fade-out to go down";
        animation.fadeIn();
        EXPECT_TRUE(animation.isFadingIn());
        // The fade-in begins at the opacity the fade-out had reached, not at zero or at the
        // earlier turning point, so the control does not jump.
        EXPECT_LT(animation.startValue().toDouble(), turned);
    }

    TEST(OpacityAnimationTest, TimerTicksFadeOutOnlyWithTheFlagOn)
    {
        OpacityAnimation animation;
        animation.setOpacity(1.0);
        animation.setAutoFadeOut(false);
        // Calling the tick's handler directly checks the flag without waiting 1200 ms for the
        // timer.
        animation.fadeOutPriv();
        EXPECT_EQ(animation.state(), QAbstractAnimation::Stopped);
        EXPECT_EQ(animation.opacity(), 1.0);

        // The real timer: idle ticks while the flag is off, then the next tick after it
        // turns on fades the control out.
        QTimer* timer = autoFadeTimer(animation);
        QSignalSpy ticks(timer, &QTimer::timeout);
        // At full opacity this starts the timer alone, so whatever the animation does next is
        // caused by a tick.
        animation.fadeIn();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.count() >= 1; }, VL::Test::kHangGuardMs))
            << "waited for the timer's first tick";
        EXPECT_EQ(animation.state(), QAbstractAnimation::Stopped);
        EXPECT_EQ(animation.opacity(), 1.0);

        // Turning the flag on starts nothing by itself; the fade-out waits for the next tick.
        animation.setAutoFadeOut(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.count() >= 2; }, VL::Test::kHangGuardMs))
            << "waited for the timer's second tick";
        EXPECT_TRUE(animation.isFadingOut());
        // The ignored tick left the opacity at 1.0, so the fade-out has the whole way to go.
        EXPECT_EQ(animation.duration(), 500);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return animation.opacity() == 0.0; }, VL::Test::kHangGuardMs))
            << "waited for the fade-out to end";
        // Later ticks find nothing to fade.
        animation.fadeOutPriv();
        EXPECT_EQ(animation.state(), QAbstractAnimation::Stopped);
    }

} // namespace

} // namespace VL
