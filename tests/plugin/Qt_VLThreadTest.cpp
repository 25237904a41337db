#include "Qt_VLThread.h"

#include "ThreadContext.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#endif

// These run under AddressSanitizer only, not in the ThreadSanitizer pass: QThread::wait
// synchronises through Qt's futex-based mutex inside an uninstrumented Qt, so ThreadSanitizer
// sees no ordering between the thread's writes and the reads after the join.

namespace VL {

class ProgressWatch;

namespace qt_vl_thread_test {

    /// Records each run: how many, on which thread, with which watch; a run can be held
    /// until the test releases it.
    class RecordingContext : public ThreadContext {
    public:
        VLE_SYS_COMPONENT id() const override { return VLC_THREAD_CONTEXT; }
        VLE_ERROR_CODE run(ProgressWatch* watch) override
        {
            runs.fetch_add(1);
            thread = std::this_thread::get_id();
            lastWatch = watch;
            started.set_value();
            if (holdRun)
                release.get_future().wait();
            return VLE_SUCCESS;
        }

        std::atomic<int> runs { 0 };
        std::thread::id thread;
        ProgressWatch* lastWatch = nullptr;
        bool holdRun = false;
        std::promise<void> started;
        std::promise<void> release;
    };

    ProgressWatch* fakeWatch(uintptr_t n) { return reinterpret_cast<ProgressWatch*>(n * 16); }

    TEST(Qt_VLThreadTest, RunsTheContextOnItsOwnThreadWithTheWatch)
    {
        Qt_VLThread thread;
        RecordingContext context;
        thread.setThreadContext(context);
        thread.start(VLT_PRIORITY_NORMAL, fakeWatch(1));
        EXPECT_TRUE(thread.wait());
        EXPECT_FALSE(thread.isRunning());
        EXPECT_EQ(context.runs.load(), 1);
        EXPECT_NE(context.thread, std::this_thread::get_id());
        EXPECT_EQ(context.lastWatch, fakeWatch(1));
    }

    TEST(Qt_VLThreadTest, ANullWatchKeepsThePreviousOne)
    {
        Qt_VLThread thread;
        RecordingContext first;
        thread.setThreadContext(first);
        thread.start(VLT_PRIORITY_NORMAL, fakeWatch(2));
        thread.wait();
        RecordingContext second;
        thread.setThreadContext(second);
        thread.start(VLT_PRIORITY_LOW, nullptr);
        thread.wait();
        EXPECT_EQ(second.lastWatch, fakeWatch(2));
    }

    TEST(Qt_VLThreadTest, StartWhileRunningDoesNothing)
    {
        Qt_VLThread thread;
        RecordingContext context;
        context.holdRun = true;
        thread.setThreadContext(context);
        thread.start(VLT_PRIORITY_NORMAL, nullptr);
        context.started.get_future().wait();
        EXPECT_TRUE(thread.isRunning());
        thread.start(VLT_PRIORITY_NORMAL, fakeWatch(3));
        context.release.set_value();
        thread.wait();
        EXPECT_EQ(context.runs.load(), 1);
        EXPECT_EQ(context.lastWatch, nullptr);
    }

    TEST(Qt_VLThreadTest, PrioritiesOutsideQtsRangeStillRun)
    {
        for (int priority : { -1, 8, 1000 }) {
            SCOPED_TRACE(priority);
            Qt_VLThread thread;
            RecordingContext context;
            thread.setThreadContext(context);
            thread.start(VLE_THREAD_PRIORITY(priority), nullptr);
            thread.wait();
            EXPECT_EQ(context.runs.load(), 1);
        }
    }

    TEST(Qt_VLThreadTest, CleanupWaitsAndForgetsTheContext)
    {
        Qt_VLThread thread;
        RecordingContext context;
        context.holdRun = true;
        thread.setThreadContext(context);
        thread.start(VLT_PRIORITY_NORMAL, fakeWatch(4));
        context.started.get_future().wait();
        auto cleaned = std::async(std::launch::async, [&] { return thread.cleanup(); });
        context.release.set_value();
        EXPECT_EQ(cleaned.get(), VLE_SUCCESS);
        EXPECT_FALSE(thread.isRunning());
        // A thread handed out again runs nothing of its previous user.
        thread.start(VLT_PRIORITY_NORMAL, nullptr);
        thread.wait();
        EXPECT_EQ(context.runs.load(), 1);
    }

#ifdef __linux__
    /// The calling thread's nice value.
    int ownNice()
    {
        errno = 0;
        const int nice = getpriority(PRIO_PROCESS, id_t(gettid()));
        EXPECT_EQ(errno, 0);
        return nice;
    }

    /// Records the nice value of its run's thread and of a thread that run makes.
    class NiceContext : public ThreadContext {
    public:
        VLE_SYS_COMPONENT id() const override { return VLC_THREAD_CONTEXT; }
        VLE_ERROR_CODE run(ProgressWatch*) override
        {
            own = ownNice();
            priority = Qt_VLThread::runPriority();
            std::thread([this] {
                made = ownNice();
                madePriority = Qt_VLThread::runPriority();
            }).join();
            return VLE_SUCCESS;
        }
        int own = 0;
        int made = 0;
        /// What the run's thread, and a thread it makes, tell of their run's priority.
        VLE_THREAD_PRIORITY priority = VLT_PRIORITY_INHERIT;
        VLE_THREAD_PRIORITY madePriority = VLT_PRIORITY_NORMAL;
    };

    TEST(Qt_VLThreadTest, APriorityBelowNormalRaisesTheNiceValueOfTheRunAndItsThreads)
    {
        // A render's helper threads are made by its run: they share its lowered priority.
        const int base = ownNice();
        struct Case {
            VLE_THREAD_PRIORITY priority;
            int step;
        };
        for (const Case& c : { Case { VLT_PRIORITY_IDLE, 19 }, Case { VLT_PRIORITY_LOWEST, 10 },
                 Case { VLT_PRIORITY_LOW, 5 }, Case { VLT_PRIORITY_NORMAL, 0 },
                 Case { VLT_PRIORITY_HIGH, 0 }, Case { VLT_PRIORITY_INHERIT, 0 } }) {
            SCOPED_TRACE(int(c.priority));
            Qt_VLThread thread;
            NiceContext context;
            thread.setThreadContext(context);
            thread.start(c.priority, nullptr);
            ASSERT_TRUE(thread.wait());
            EXPECT_EQ(context.own, std::min(base + c.step, 19));
            EXPECT_EQ(context.made, context.own);
            // A render tells a preview from its run's priority (the inherited one is none).
            EXPECT_EQ(context.priority, c.priority);
            EXPECT_EQ(context.madePriority, VLT_PRIORITY_INHERIT) << "only the run's thread";
        }
        EXPECT_EQ(ownNice(), base) << "the caller keeps its priority";
        EXPECT_EQ(Qt_VLThread::runPriority(), VLT_PRIORITY_INHERIT) << "not a run's thread";
    }
#endif

    TEST(Qt_VLThreadTest, WaitWithoutStartReturnsAtOnce)
    {
        Qt_VLThread thread;
        EXPECT_TRUE(thread.wait());
        EXPECT_FALSE(thread.isRunning());
    }

} // namespace

} // namespace VL
