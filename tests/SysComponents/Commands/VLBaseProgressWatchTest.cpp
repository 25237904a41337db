/*
 * Drives a progress watch, which passes progress and changed areas from a running command to a
 * listener and carries cancel requests back as return codes. A fake clock moves time by hand, so
 * the 50 ms reporting interval can be tested to the millisecond, and a recording listener keeps
 * what it was told and gives the answers each test sets. A run begins with start, or startStage
 * for a later part, and then reports through progress, progressRelative and updateRegion. The last
 * test leaves the fixture and cancels a real loop from a second thread.
 */
#include "VLBaseProgressWatch.h"

#include "CCParams.h"
#include "CommandTestSupport_p.h"
#include "SysCompAutoPtr.h"
#include "TestComponents.h"
#include "VLCreate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace VL {
namespace vl_base_progress_watch_test {

    using Test::FakeClock;
    using Test::RecordingListener;

    /// A watch from the application over a fake clock; the listener records.
    class ProgressWatchTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            m_watch = VL_CreateProgressWatch(10, &m_listener);
            ASSERT_FALSE(m_watch.isNull());
        }

        // Members are destroyed in reverse order, so the watch pointer goes first, before the
        // listener whose address the watch was given and before the clock.
        FakeClock m_clock;
        RecordingListener m_listener;
        SysCompAutoPtr<ProgressWatch> m_watch;
    };

    TEST_F(ProgressWatchTest, ReportsProgressOncePerFiftyMilliseconds)
    {
        // Starting reports the range at once, without waiting for the interval.
        ASSERT_EQ(m_watch->start(10), VLE_SUCCESS);
        EXPECT_EQ(m_listener.ranges, std::vector<int32_t>({ 10 }));

        // At 49 ms the value is stored but not reported; the fiftieth millisecond lets the next
        // call through. A value held back this way is not sent later by itself, so the listener
        // gets 4 and never sees 3.
        m_clock.advance(49);
        EXPECT_EQ(m_watch->progress(3), VLE_SUCCESS);
        EXPECT_TRUE(m_listener.progress.empty());
        EXPECT_EQ(m_watch->current(), 3);

        m_clock.advance(1);
        EXPECT_EQ(m_watch->progress(4), VLE_SUCCESS);
        EXPECT_EQ(m_listener.progress, std::vector<int32_t>({ 4 }));

        // The report restarted the interval.
        m_clock.advance(49);
        EXPECT_EQ(m_watch->progressRelative(2), VLE_SUCCESS);
        EXPECT_EQ(m_listener.progress.size(), 1u);
        m_clock.advance(1);
        // Relative steps build on the stored value, reported or not: 4 + 2 gives 6, which is held
        // back, and 6 + 1 gives the reported 7.
        EXPECT_EQ(m_watch->progressRelative(1), VLE_SUCCESS);
        EXPECT_EQ(m_listener.progress, std::vector<int32_t>({ 4, 7 }));
    }

    TEST_F(ProgressWatchTest, ProgressIsClampedToTheRange)
    {
        struct Case {
            const char* name;
            int32_t value;
            int32_t expected;
        };
        const Case cases[] = { { "below", -5, 0 }, { "inside", 6, 6 }, { "above", 11, 10 },
            { "far above", INT32_MAX, 10 } };
        ASSERT_EQ(m_watch->start(10), VLE_SUCCESS);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // A full interval passes before each case, so each value is reported and the
            // listener's last entry can be compared.
            m_clock.advance(50);
            EXPECT_EQ(m_watch->progress(c.value), VLE_SUCCESS);
            EXPECT_EQ(m_watch->current(), c.expected);
            ASSERT_FALSE(m_listener.progress.empty());
            EXPECT_EQ(m_listener.progress.back(), c.expected);
        }
        // A relative step that would overflow still ends at the total.
        EXPECT_EQ(m_watch->progressRelative(INT32_MAX), VLE_SUCCESS);
        EXPECT_EQ(m_watch->current(), 10);
        // The stored value is 10 here, so the sum is far below zero and is clamped to 0.
        EXPECT_EQ(m_watch->progressRelative(INT32_MIN), VLE_SUCCESS);
        EXPECT_EQ(m_watch->current(), 0);
    }

    TEST_F(ProgressWatchTest, CancelAnswersExactlyOneReport)
    {
        ASSERT_EQ(m_watch->start(10), VLE_SUCCESS);
        m_watch->cancel();
        // No time has passed since start, so a cancel is answered even when a report is not yet
        // due. Answering uses up the request, and the next call succeeds.
        EXPECT_EQ(m_watch->progress(1), VLE_CANCELLED);
        EXPECT_EQ(m_watch->progress(2), VLE_SUCCESS);

        m_watch->cancel();
        EXPECT_EQ(m_watch->updateRegion(Rect(0, 0, 4, 1), true), VLE_CANCELLED);
        EXPECT_TRUE(m_listener.areas.empty());
        // The area that met the cancel was neither reported nor kept. Had it been kept, the
        // listener would receive Rect(0, 0, 4, 2) instead.
        EXPECT_EQ(m_watch->updateRegion(Rect(0, 1, 4, 2), true), VLE_SUCCESS);
        ASSERT_EQ(m_listener.areas.size(), 1u);
        EXPECT_EQ(m_listener.areas[0], Rect(0, 1, 4, 2));

        // A cancel left over from an earlier run does not reach the next one.
        m_watch->cancel();
        ASSERT_EQ(m_watch->start(10), VLE_SUCCESS);
        EXPECT_EQ(m_watch->progress(1), VLE_SUCCESS);
    }

    TEST_F(ProgressWatchTest, CancelRequestedShowsTheRequestUntilAReportTakesIt)
    {
        ASSERT_EQ(m_watch->start(10), VLE_SUCCESS);
        EXPECT_FALSE(m_watch->cancelRequested());
        m_watch->cancel();
        EXPECT_TRUE(m_watch->cancelRequested());
        EXPECT_TRUE(m_watch->cancelRequested()) << "asking does not take the request";
        // A step of 0 leaves the progress where it is, so it can serve to poll for a cancel.
        // Unlike cancelRequested, it takes the request.
        EXPECT_EQ(m_watch->progressRelative(0), VLE_CANCELLED);
        EXPECT_FALSE(m_watch->cancelRequested());

        // Every way a request ends: a region report, a new range, the watch's cleanup.
        m_watch->cancel();
        EXPECT_EQ(m_watch->updateRegion(Rect(0, 0, 1, 1), false), VLE_CANCELLED);
        EXPECT_FALSE(m_watch->cancelRequested());
        m_watch->cancel();
        ASSERT_EQ(m_watch->start(10), VLE_SUCCESS);
        EXPECT_FALSE(m_watch->cancelRequested());
        m_watch->cancel();
        EXPECT_EQ(VLE_SUCCESS, m_watch->cleanup());
        EXPECT_FALSE(m_watch->cancelRequested());
    }

    TEST_F(ProgressWatchTest, AStageStartKeepsAPendingCancelForTheNextReport)
    {
        ASSERT_EQ(m_watch->start(10), VLE_SUCCESS);
        ASSERT_EQ(m_watch->progress(4), VLE_SUCCESS);
        m_watch->cancel();
        // A stage sets a new total, returns the current value to 0 and reports the range as start
        // does. The difference is that start discards a pending cancel, while a stage must keep
        // it, or a request made between two stages would be lost.
        ASSERT_EQ(m_watch->startStage(6), VLE_SUCCESS);
        EXPECT_EQ(m_watch->total(), 6);
        EXPECT_EQ(m_watch->current(), 0);
        EXPECT_EQ(m_listener.ranges, (std::vector<int32_t> { 10, 6 }));
        EXPECT_TRUE(m_watch->cancelRequested());
        EXPECT_EQ(m_watch->progress(1), VLE_CANCELLED);
        EXPECT_EQ(m_watch->progress(2), VLE_SUCCESS) << "taken once, as any request";

        // Without a request it is a start; a listener's false still stops the run.
        m_listener.rangeAnswer = false;
        EXPECT_EQ(m_watch->startStage(3), VLE_CANCELLED);
        // A stop that comes from the listener's answer is given in the return code alone and
        // leaves no request pending.
        EXPECT_FALSE(m_watch->cancelRequested());
    }

    TEST_F(ProgressWatchTest, AreasWithinTheIntervalAreMergedIntoOneReport)
    {
        ASSERT_EQ(m_watch->start(60), VLE_SUCCESS);
        m_clock.advance(10);
        EXPECT_EQ(m_watch->updateRegion(Rect(0, 0, 8, 20), false), VLE_SUCCESS);
        m_clock.advance(10);
        EXPECT_EQ(m_watch->updateRegion(Rect(0, 20, 8, 40), false), VLE_SUCCESS);
        EXPECT_TRUE(m_listener.areas.empty());
        // The steps add up to 10 + 10 + 30 = 50 ms since start, so the third area makes the report
        // due. The strips 0 to 20, 20 to 40 and 40 to 60 go out as one rectangle.
        m_clock.advance(30);
        EXPECT_EQ(m_watch->updateRegion(Rect(0, 40, 8, 60), false), VLE_SUCCESS);
        ASSERT_EQ(m_listener.areas.size(), 1u);
        EXPECT_EQ(m_listener.areas[0], Rect(0, 0, 8, 60));

        // The reported area is gone: the next report holds only what came after it.
        EXPECT_EQ(m_watch->updateRegion(Rect(2, 3, 4, 5), true), VLE_SUCCESS);
        ASSERT_EQ(m_listener.areas.size(), 2u);
        EXPECT_EQ(m_listener.areas[1], Rect(2, 3, 4, 5));
    }

    TEST_F(ProgressWatchTest, ForcedReportEmptiesThePendingAreaWithoutListener)
    {
        ASSERT_EQ(m_watch->start(10), VLE_SUCCESS);
        EXPECT_EQ(VLE_SUCCESS, m_watch->setListener(nullptr));
        // With nobody to tell, the forced report still succeeds and empties the pending area. If
        // it stayed, the next report would be the union Rect(0, 0, 5, 7).
        EXPECT_EQ(m_watch->updateRegion(Rect(0, 0, 5, 5), true), VLE_SUCCESS);
        EXPECT_EQ(VLE_SUCCESS, m_watch->setListener(&m_listener));
        EXPECT_EQ(m_watch->updateRegion(Rect(1, 6, 3, 7), true), VLE_SUCCESS);
        ASSERT_EQ(m_listener.areas.size(), 1u);
        EXPECT_EQ(m_listener.areas[0], Rect(1, 6, 3, 7));
    }

    TEST_F(ProgressWatchTest, ListenerAnsweringFalseStopsTheRun)
    {
        m_listener.rangeAnswer = false;
        EXPECT_EQ(m_watch->start(10), VLE_CANCELLED);

        // The watch stays usable after a refused start, so the same run can go on to test the
        // other two answers.
        m_listener.progressAnswer = false;
        m_clock.advance(50);
        EXPECT_EQ(m_watch->progress(1), VLE_CANCELLED);

        m_listener.areaAnswer = false;
        // No force is needed: 50 ms have passed since start without an area report. The listener
        // records the area before declining it, which is why two areas are counted below.
        EXPECT_EQ(m_watch->updateRegion(Rect(0, 0, 2, 2), false), VLE_CANCELLED);
        // The declined area was dropped.
        m_listener.areaAnswer = true;
        EXPECT_EQ(m_watch->updateRegion(Rect(0, 2, 2, 3), true), VLE_SUCCESS);
        ASSERT_EQ(m_listener.areas.size(), 2u);
        EXPECT_EQ(m_listener.areas[1], Rect(0, 2, 2, 3));
    }

    TEST_F(ProgressWatchTest, PercentUsesIntegerArithmetic)
    {
        struct Case {
            const char* name;
            int32_t total;
            int32_t current;
            int32_t expected;
        };
        // Results are cut off, not rounded: 2 of 3 is 66.67 and gives 66. A total of 0 must not
        // lead to a division. In the large case 1999999999 * 100 exceeds 32 bits, so the product
        // needs a wider type to reach 99.
        const Case cases[]
            = { { "no steps", 0, 0, 0 }, { "one of three", 3, 1, 33 }, { "two of three", 3, 2, 66 },
                  { "all", 7, 7, 100 }, { "large", 2000000000, 1999999999, 99 } };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ASSERT_EQ(m_watch->start(c.total), VLE_SUCCESS);
            EXPECT_EQ(m_watch->progress(c.current), VLE_SUCCESS);
            EXPECT_EQ(m_watch->total(), c.total);
            EXPECT_EQ(m_watch->percent(), c.expected);
        }
    }

    TEST_F(ProgressWatchTest, CreateTakesTheRecordAndCleanupReturnsToIdle)
    {
        // The total given at creation is in place before any start.
        EXPECT_EQ(m_watch->total(), 10);
        // Passing the watch's class id is not enough; create wants the watch's own parameter
        // record.
        EXPECT_EQ(m_watch->create(VL::Test::TestParams(VLC_PROGRESS_WATCH)), VLE_BAD_ARGUMENT);

        ASSERT_EQ(m_watch->start(10), VLE_SUCCESS);
        EXPECT_EQ(m_watch->progress(5), VLE_SUCCESS);
        m_watch->cancel();
        EXPECT_EQ(m_watch->cleanup(), VLE_SUCCESS);
        EXPECT_EQ(m_watch->total(), 0);
        EXPECT_EQ(m_watch->current(), 0);
        // Neither the listener nor the cancel request survive.
        EXPECT_EQ(m_watch->updateRegion(Rect(0, 0, 1, 1), true), VLE_SUCCESS);
        EXPECT_TRUE(m_listener.areas.empty());

        EXPECT_EQ(m_watch->create(CCParams_ProgressWatch(4, &m_listener)), VLE_SUCCESS);
        EXPECT_EQ(m_watch->total(), 4);
        m_clock.advance(50);
        // The new total of 4 limits the value, so 9 is reported as 4.
        EXPECT_EQ(m_watch->progress(9), VLE_SUCCESS);
        EXPECT_EQ(m_listener.progress, std::vector<int32_t>({ 4 }));
    }

    TEST(ProgressWatchThreadedTest, CancelFromAnotherThreadStopsAReportingLoop)
    {
        // Without a listener, nothing but the cancel request can end the worker's loop.
        SysCompAutoPtr<ProgressWatch> watch(VL_CreateProgressWatch(0, nullptr));
        ASSERT_FALSE(watch.isNull());
        ASSERT_EQ(watch->start(1000), VLE_SUCCESS);
        std::atomic<bool> looping { false };
        std::thread worker([&] {
            looping = true;
            // If the request were lost between the threads, this loop would not end and join would
            // hang.
            while (watch->progressRelative(0) == VLE_SUCCESS) { }
        });
        // Waits until the worker is running, so the cancel comes from another thread while the
        // loop is starting or under way.
        while (!looping) {
            std::this_thread::yield();
        }
        watch->cancel();
        worker.join();
        // The request was consumed by the loop that ended.
        EXPECT_EQ(watch->progress(1), VLE_SUCCESS);
    }

} // namespace
} // namespace VL
