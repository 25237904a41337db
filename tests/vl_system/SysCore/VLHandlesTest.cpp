/*
 * Exercises the mutex, lock-holder, thread and time handles with real threads and a settable
 * clock, then the same handles and the shared-data handle with no component behind them. A lock is
 * judged by asking a second thread whether it can take it. Thread runs are held open with a latch
 * and a promise, so a test sees the running state without sleeping. The degraded checks first tear
 * down the module's application, so they run in a child process and answer through its exit code
 * and stderr.
 */
#include "CCParams.h"
#include "Mutex.h"
#include "MutexLocker.h"
#include "StdSystemComponents.h"
#include "ThreadContext.h"
#include "VLBaseApp.h"
#include "VLCreate.h"
#include "VLTestApp.h"
#include "W_Mutex.h"
#include "W_SharedData.h"
#include "W_Thread.h"
#include "W_Time.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <latch>
#include <sstream>
#include <string>
#include <thread>

namespace VL {
namespace vl_handles_test {

    constexpr int32_t kHour = 3600000;
    constexpr int32_t kMinute = 60000;

    /// Whether another thread finds the mutex (a W_Mutex or a Mutex) taken; a non-recursive
    /// mutex cannot be probed from the thread that holds it.
    template <class M> bool takenForOthers(M& mutex)
    {
        // A plain bool is enough: the probe thread writes it and the caller reads it after join(),
        // which orders the two.
        bool taken = false;
        std::thread probe([&] {
            taken = !mutex.tryLock();
            // A probe that got the lock gives it back from the same thread, so asking leaves the
            // mutex as it was found.
            if (!taken)
                mutex.unlock();
        });
        probe.join();
        return taken;
    }

    /// Records where and with what it ran; when holding, signals `started` and waits for
    /// `release` (once per context).
    class RecordingContext : public ThreadContext {
    public:
        VLE_SYS_COMPONENT id() const override { return VLC_THREAD_CONTEXT; }
        VLE_ERROR_CODE run(ProgressWatch* watch) override
        {
            // A held run works once per context: the latch starts at 1 and must not be counted
            // below 0, and get_future() throws when called a second time on the same promise.
            // Clear the flag before starting the same context again.
            if (holdUntilReleased) {
                started.count_down();
                release.get_future().wait();
            }
            // These two fields are plain, so read them after the thread handle's wait() has
            // returned or its destructor has finished, or on the thread that ran the context.
            ranOn = std::this_thread::get_id();
            lastWatch = watch;
            runs.fetch_add(1);
            return VLE_SUCCESS;
        }

        // Set this before start(); run() reads it without synchronisation.
        bool holdUntilReleased = false;
        std::latch started { 1 };
        std::promise<void> release;
        std::thread::id ranOn;
        ProgressWatch* lastWatch = nullptr;
        std::atomic<int> runs { 0 };
    };

    /// A watch address the contexts only compare, never use.
    ProgressWatch* fakeWatch(int& storage) { return reinterpret_cast<ProgressWatch*>(&storage); }

    TEST(HandlesThreadedTest, MutexIsMadeOnFirstLockAndExcludesOtherThreads)
    {
        W_Mutex mutex;
        // Has to be read ahead of lock(), since that first lock makes the component.
        EXPECT_EQ(mutex.getMutex(), nullptr);
        mutex.lock();
        EXPECT_NE(mutex.getMutex(), nullptr);
        EXPECT_TRUE(takenForOthers(mutex));
        mutex.unlock();
        EXPECT_FALSE(takenForOthers(mutex));
    }

    TEST(HandlesThreadedTest, LockerHoldsItsTargetForItsScope)
    {
        W_Mutex handle;
        // Owned by the test, not by a locker, and disposed at the end when the lockers of both
        // rounds are gone.
        Mutex* bare = VL_CreateMutex();
        ASSERT_NE(bare, nullptr);
        // The same steps run against both constructors of the locker: one taking a handle, one
        // taking a bare mutex.
        for (bool useBare : { false, true }) {
            SCOPED_TRACE(useBare ? "bare mutex" : "handle");
            auto taken = [&] { return useBare ? takenForOthers(*bare) : takenForOthers(handle); };
            {
                // Both arms of the conditional are temporaries of the same type, so the chosen one
                // is built directly in `locker` and no locker is copied.
                MutexLocker locker = useBare ? MutexLocker(bare) : MutexLocker(handle);
                EXPECT_TRUE(taken());
                locker.unlock();
                EXPECT_FALSE(taken());
                // Locked again so that the end of the scope has something to release; the check
                // after the brace shows that the destructor follows the current state, not the
                // first lock.
                locker.lock();
                EXPECT_TRUE(taken());
            }
            EXPECT_FALSE(taken());
            {
                // Unlocked early: the destructor must not unlock a second time.
                MutexLocker locker = useBare ? MutexLocker(bare) : MutexLocker(handle);
                locker.unlock();
            }
            EXPECT_FALSE(taken());
        }
        VL_DisposeComponent(bare);
    }

    TEST(HandlesThreadedTest, TryLockerHoldsAFreeTargetForItsScopeAndLeavesAHeldOne)
    {
        W_Mutex handle;
        {
            const MutexTryLocker locker(handle);
            EXPECT_TRUE(locker.locked());
            EXPECT_TRUE(takenForOthers(handle));
        }
        EXPECT_FALSE(takenForOthers(handle)) << "unlocked at the end of its scope";

        // Held by another thread: the locker neither waits nor unlocks the holder's lock.
        std::latch held(1);
        // The holder signals `held` once it owns the lock and keeps it until `release` is set, so
        // both probes below meet a lock that is surely taken.
        std::promise<void> release;
        // Locking and unlocking happen inside the one thread, because a mutex must be released by
        // the thread that took it.
        std::thread holder([&] {
            handle.lock();
            held.count_down();
            release.get_future().wait();
            handle.unlock();
        });
        held.wait();
        {
            const MutexTryLocker locker(handle);
            EXPECT_FALSE(locker.locked());
        }
        // Asked after the failed locker has been destroyed, so a stray unlock in its destructor
        // would show here.
        EXPECT_TRUE(takenForOthers(handle)) << "the holder's lock stays";
        // Must come before join(): the holder blocks on this promise and would otherwise never
        // end.
        release.set_value();
        holder.join();
        EXPECT_FALSE(takenForOthers(handle));
    }

    TEST(HandlesThreadedTest, FreshMutexSharedByThreadsSerialisesThem)
    {
        // Both threads find the handle without a component and race to make it.
        constexpr int kRounds = 20000;
        W_Mutex mutex;
        // Deliberately neither atomic nor otherwise guarded: if the two threads ever held
        // different mutexes, increments could be lost and the sum could fall below 40000.
        int counter = 0;
        // Releases both threads together, which makes it likely that their first locks overlap.
        std::barrier go(2);
        auto work = [&] {
            go.arrive_and_wait();
            for (int i = 0; i < kRounds; ++i) {
                MutexLocker locker(mutex);
                ++counter;
            }
        };
        std::thread first(work);
        std::thread second(work);
        first.join();
        second.join();
        EXPECT_EQ(counter, 2 * kRounds);
    }

    TEST(HandlesThreadedTest, CopiedMutexHandleGetsItsOwnLock)
    {
        W_Mutex original;
        original.lock();
        // Copied while the original is locked, so a copy sharing the lock would be seen as taken
        // by the probe below.
        W_Mutex copy(original);
        EXPECT_EQ(copy.getMutex(), nullptr);
        EXPECT_FALSE(takenForOthers(copy));
        copy = original;
        // The original has had a component since its lock(), so equal pointers could only mean
        // that the assignment shared it.
        EXPECT_NE(copy.getMutex(), original.getMutex());
        original.unlock();
    }

    TEST(HandlesThreadedTest, ThreadRunsContextElsewhereUntilWaitedFor)
    {
        RecordingContext context;
        context.holdUntilReleased = true;
        int watchStorage = 0;
        ProgressWatch* watch = fakeWatch(watchStorage);

        W_Thread thread;
        thread.setThreadContext(context);
        thread.start(VLT_PRIORITY_NORMAL, watch);
        // Once the latch opens, run() is under way and stuck on the promise, so isRunning() has
        // one right answer and no timing enters into it.
        context.started.wait();
        EXPECT_TRUE(thread.isRunning());
        // Release first, then wait: the other way round, wait() would block on a run that itself
        // waits for this promise.
        context.release.set_value();
        EXPECT_TRUE(thread.wait());
        EXPECT_FALSE(thread.isRunning());
        EXPECT_EQ(context.runs.load(), 1);
        EXPECT_NE(context.ranOn, std::this_thread::get_id());
        EXPECT_EQ(context.lastWatch, watch);

        // A second start without a watch runs with the one given before.
        context.holdUntilReleased = false;
        // The hold had to be switched off for this run, as the latch and the promise are used up.
        // The null watch must not replace the stored one.
        thread.start(VLT_PRIORITY_LOW, nullptr);
        EXPECT_TRUE(thread.wait());
        EXPECT_EQ(context.runs.load(), 2);
        EXPECT_EQ(context.lastWatch, watch);
    }

    TEST(HandlesThreadedTest, ThreadWithoutContextEndsAtOnce)
    {
        W_Thread thread;
        EXPECT_TRUE(thread.wait()); // never started
        // With no context set there is nothing to run, yet start() must leave the handle in a
        // state where wait() answers true and does not hang.
        thread.start(VLT_PRIORITY_NORMAL, nullptr);
        EXPECT_TRUE(thread.wait());
        EXPECT_FALSE(thread.isRunning());
    }

    TEST(HandlesThreadedTest, DestroyingThreadHandleWaitsForTheRun)
    {
        RecordingContext context;
        context.holdUntilReleased = true;
        // Declared outside the inner scope so that it outlives the thread handle and can be joined
        // afterwards.
        std::thread releaser;
        {
            W_Thread thread;
            thread.setThreadContext(context);
            thread.start(VLT_PRIORITY_NORMAL, nullptr);
            context.started.wait();
            // The release has to come from another thread, because this one goes straight on into
            // the handle's destructor and waits there for the run.
            releaser = std::thread([&] { context.release.set_value(); });
        }
        // Checked before the releaser is joined: what guarantees a finished run at this point is
        // the wait in the handle's destructor.
        EXPECT_EQ(context.runs.load(), 1);
        releaser.join();
    }

    /// The std clock is driven by the tests; each test here leaves it real again.
    class HandlesTimeTest : public ::testing::Test {
    protected:
        void TearDown() override { VL::Test::useRealClock(); }
    };

    void expectParts(const W_Time& time, int32_t h, int32_t m, int32_t s, int32_t ms)
    {
        // Non-fatal checks, so one wrong part does not hide the other three.
        EXPECT_EQ(time.hour(), h);
        EXPECT_EQ(time.minute(), m);
        EXPECT_EQ(time.second(), s);
        EXPECT_EQ(time.msecond(), ms);
    }

    TEST_F(HandlesTimeTest, OutOfRangePartsMakeANullTimeThatReadsZero)
    {
        struct Case {
            const char* name;
            int32_t h, m, s, ms;
            bool valid;
        };
        // Each upper limit is met exactly with the other parts in range, so 24, 60, 60 and 1000
        // are each the sole reason for a null time. The negative hour comes with a valid minute of
        // 30, which must read 0 as well: one bad part voids the whole time.
        constexpr Case kCases[] = {
            { "ordinary", 1, 2, 3, 4, true },
            { "last millisecond of the day", 23, 59, 59, 999, true },
            { "hour 24", 24, 0, 0, 0, false },
            { "minute 60", 0, 60, 0, 0, false },
            { "second 60", 0, 0, 60, 0, false },
            { "msecond 1000", 0, 0, 0, 1000, false },
            { "negative hour", -1, 30, 0, 0, false },
        };
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.name);
            W_Time time(c.h, c.m, c.s, c.ms);
            if (c.valid)
                expectParts(time, c.h, c.m, c.s, c.ms);
            else
                expectParts(time, 0, 0, 0, 0);
            // create() on an existing handle follows the same rule.
            W_Time recreated(5, 5, 5, 5);
            // Success is answered even for parts out of range. The handle starts at 5:05:05.005,
            // so reading zeros shows that a bad time replaces the old one and does not leave it
            // standing.
            EXPECT_EQ(recreated.create(CCParams_Time(c.h, c.m, c.s, c.ms)), VLE_SUCCESS);
            if (c.valid)
                expectParts(recreated, c.h, c.m, c.s, c.ms);
            else
                expectParts(recreated, 0, 0, 0, 0);
        }
    }

    TEST_F(HandlesTimeTest, CopiesCarryTheTime)
    {
        const W_Time original(10, 20, 30, 400);
        const W_Time copied(original);
        expectParts(copied, 10, 20, 30, 400);
        // Starts with a nonzero value in each part, so one that the assignment missed would read
        // 1.
        W_Time assigned(1, 1, 1, 1);
        assigned = original;
        expectParts(assigned, 10, 20, 30, 400);
    }

    TEST_F(HandlesTimeTest, ElapsedCountsFromTheStoredTimeAcrossMidnight)
    {
        struct Case {
            const char* name;
            W_Time stored;
            int32_t now;
            int32_t expected;
        };
        // Across midnight: 23:59:59.900 is 86399900 ms and the clock reads 100, so the difference
        // is -86399800; adding a day of 86400000 gives 200. Hour 25 makes a null time, which
        // counts as 0, so the clock value 5000 is itself the elapsed time.
        const Case cases[] = {
            { "same moment", W_Time(10, 0, 0, 0), 10 * kHour, 0 },
            { "later the same day", W_Time(10, 0, 0, 0), 10 * kHour + 1500, 1500 },
            { "across midnight", W_Time(23, 59, 59, 900), 100, 200 },
            { "null time counts from midnight", W_Time(25, 0, 0, 0), 5000, 5000 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            VL::Test::setFakeNow(c.now);
            EXPECT_EQ(c.stored.elapsed(), c.expected);
        }
    }

    TEST_F(HandlesTimeTest, CurrentTakesTheClockTime)
    {
        // 46800000 + 840000 + 15000 + 16 = 47655016 ms, with a different value in each part so
        // that swapped parts would show.
        VL::Test::setFakeNow(13 * kHour + 14 * kMinute + 15 * 1000 + 16);
        W_Time time;
        time.current();
        expectParts(time, 13, 14, 15, 16);
        EXPECT_EQ(time.elapsed(), 0);

        // The real clock answers a time of the day.
        VL::Test::useRealClock();
        // The real time cannot be predicted, so the checks settle for the range: 0 up to but not
        // including 86400000.
        const int32_t now = VL::Test::clockNow();
        EXPECT_GE(now, 0);
        EXPECT_LT(now, 24 * kHour);
    }

    // ---- Degraded handles. They need an application that serves no mutex, thread, time or
    // shared data; the module's one application can only be made so by stopping it, so the
    // checks run in a child process whose application has been torn down.

    void check(std::ostringstream& failures, bool ok, const char* what)
    {
        // Gathered as text, since gtest failures raised in the child process would not reach the
        // parent's result.
        if (!ok)
            failures << "failed: " << what << '\n';
    }

    // Returns one line per failed check, or an empty string when all hold. Call it in a process
    // that can be thrown away, as the application is not restored.
    std::string degradedHandleFailures()
    {
        // Comes before any handle is made, so that none can obtain a component. The cast relies on
        // the module's application being a VLTestApp.
        static_cast<VL::Test::VLTestApp*>(appInstance())->teardown();
        std::ostringstream failures;

        W_Mutex mutex;
        mutex.lock(); // returns at once
        // Callers that test the result go on as if they held the lock, so code guarded by such a
        // mutex runs without exclusion.
        check(failures, mutex.tryLock(), "tryLock without a mutex succeeds");
        mutex.unlock();
        check(failures, mutex.getMutex() == nullptr, "no mutex component");
        {
            // There is no result to check: taking and releasing a handle without a component just
            // has to get through.
            MutexLocker locker(mutex);
        }

        RecordingContext context;
        int watchStorage = 0;
        W_Thread thread;
        thread.setThreadContext(context);
        // Without a thread component the run happens inside start(), on the caller. The context
        // must therefore not be set to hold, or this call would wait for a release that nobody can
        // give.
        thread.start(VLT_PRIORITY_NORMAL, fakeWatch(watchStorage));
        check(failures, context.runs.load() == 1, "start ran the context before returning");
        check(failures, context.ranOn == std::this_thread::get_id(), "ran on the caller");
        check(failures, context.lastWatch == fakeWatch(watchStorage), "ran with the watch");
        check(failures, !thread.isRunning(), "not running");
        check(failures, thread.wait(), "wait answers true");
        W_Thread idle;
        idle.start(VLT_PRIORITY_NORMAL, nullptr); // no context: nothing to run
        check(failures, idle.wait(), "wait without a context answers true");

        W_Time time(12, 30, 15, 500);
        // Neither the parts given at construction nor this call can store anything, so the time
        // reads 0 and not 12:30:15.500.
        time.current();
        const W_Time copied(time);
        check(failures,
            time.hour() == 0 && time.minute() == 0 && time.second() == 0 && time.msecond() == 0
                && time.elapsed() == 0,
            "a missing clock reads zero");
        check(failures, copied.hour() == 0 && copied.msecond() == 0, "its copy reads zero");
        check(failures, time.create(CCParams_Time(1, 2, 3, 4)) == VLE_SUCCESS, "create answers 0");

        char buffer[8] = {};
        // Asks for 16 bytes, but with no component behind it the handle must report size 0 and a
        // null pointer, and the calls that would change it answer VLE_NO_SHARED_DATA.
        W_SharedData shared(16, true);
        const W_SharedData other;
        check(failures, shared.size() == 0 && shared.data() == nullptr, "no buffer");
        check(failures, static_cast<SharedData*>(shared) == nullptr, "no component");
        check(failures, shared.create(CCParams_SharedData(8, true)) == VLE_NO_SHARED_DATA,
            "create answers 11");
        check(failures, shared.attach(buffer, sizeof buffer) == VLE_NO_SHARED_DATA,
            "attach answers 11");
        check(failures, shared.detach() == VLE_NO_SHARED_DATA, "detach answers 11");
        check(failures, shared.cleanup() == VLE_NO_SHARED_DATA, "cleanup answers 11");
        return failures.str();
    }

    TEST(HandlesDegradedDeathTest, HandlesWithoutComponentsFallBack)
    {
        // This style runs the test binary afresh for the child, so the teardown does not touch the
        // application that the parent's other tests use.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // The child leaves through _Exit, which skips static destructors and exit handlers; they
        // would otherwise run with the application already torn down. Exit code 0 means that no
        // check failed.
        EXPECT_EXIT(
            {
                const std::string failures = degradedHandleFailures();
                std::fputs(failures.c_str(), stderr);
                std::_Exit(failures.empty() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }

} // namespace
} // namespace VL
