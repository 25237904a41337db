/*
 * Runs scripted commands through the command processor's worker thread and checks what the caller,
 * the context and the listener get to see. A test fills the fixture's Script, the factory makes a
 * ScriptedCommand that follows it through g_script, and the results come back as counters, finish
 * records and the last run time. Errors found while starting are returned by start(), whereas the
 * outcome of the run itself arrives through the listener's onFinish. Gates fix the order between
 * threads and a fake clock fixes the times, so no test depends on sleeping. The script and the
 * factory must outlive the command the processor keeps between runs.
 */
#include "VLBaseCmdProcessor.h"

#include "CCParams.h"
#include "CommandTestSupport_p.h"
#include "DIBCommand.h"
#include "ProgressWatch.h"
#include "StdSystemComponents.h"
#include "SysCompAutoPtr.h"
#include "TBaseFactory.h"
#include "TestComponents.h"
#include "VLBaseApp.h"
#include "VLBaseCmdContext.h"
#include "VLCreate.h"
#include "VLTestApp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>

namespace VL {
namespace vl_base_cmd_processor_test {

    using Test::FakeClock;
    using Test::FinishRecord;
    using Test::RecordingListener;

    /// A one-shot gate: `wait` blocks until `open`.
    class Gate {
    public:
        // The flag changes under the lock, so a waiter cannot miss it between testing it and going
        // to sleep.
        void open()
        {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_open = true;
            }
            m_changed.notify_all();
        }
        // The predicate lets a wait that comes after open() return at once, and it sends spurious
        // wake-ups back to sleep.
        void wait()
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return m_open; });
        }

    private:
        std::mutex m_mutex;
        std::condition_variable m_changed;
        // Goes from false to true once and is not reset, so each handover between threads needs a
        // Gate of its own.
        bool m_open = false;
    };

    /// What the scripted commands do; set by each test before it starts the processor.
    struct Script {
        // What the command's create() answers; a failure here plays the part of a context that the
        // command will not bind to.
        VLE_ERROR_CODE createResult = VLE_SUCCESS;
        // Left empty, the run simply succeeds.
        std::function<VLE_ERROR_CODE(ProgressWatch*)> run;
        std::atomic<int> runs { 0 };
        std::atomic<int> concurrentRuns { 0 };
        // The highest number of runs seen inside run() at one time; 1 proves that runs did not
        // overlap.
        std::atomic<int> maxConcurrentRuns { 0 };
        std::atomic<int> cleanups { 0 };
        // Compared as an address only, to tell whether a command was reused; it may point to a
        // command already given back.
        std::atomic<const void*> lastCommand { nullptr };
        std::atomic<std::thread::id> runThread {};
    };
    // The factory makes the commands itself, so they reach their script through this global. It
    // has to stay set until the processor has let go of its command, because cleanup() counts
    // through it.
    Script* g_script = nullptr;

    /// A command whose binding and run follow the current script; it keeps the bound
    /// context so that the processor's before and after steps run.
    class ScriptedCommand : public DIBCommand {
    public:
        VLE_ERROR_CODE create(const ComponentCreationParams& params) override
        {
            m_context = static_cast<const CCParams_DIBCommand&>(params).context;
            return g_script->createResult;
        }
        VLE_ERROR_CODE cleanup() override
        {
            ++g_script->cleanups;
            m_context = nullptr;
            return VLE_SUCCESS;
        }
        VLE_ERROR_CODE run(ProgressWatch* watch) override
        {
            Script& script = *g_script;
            script.lastCommand = this;
            script.runThread = std::this_thread::get_id();
            ++script.runs;
            const int concurrent = ++script.concurrentRuns;
            // Raises the maximum without a lock. A failed exchange reloads seen, so the loop ends
            // as soon as another thread has stored a value at least as high: with concurrent at 2
            // and seen at 1 it stores 2, or stops if 2 is already there.
            int seen = script.maxConcurrentRuns;
            while (concurrent > seen
                && !script.maxConcurrentRuns.compare_exchange_weak(seen, concurrent)) { }
            // Leaving is counted in a destructor so that a script that throws still brings
            // concurrentRuns back down.
            struct Leave {
                Script& script;
                ~Leave() { --script.concurrentRuns; }
            } leave { script };
            return script.run ? script.run(watch) : VLE_SUCCESS;
        }
        uint32_t getCmdID() const override { return VLBaseCmdContext::kBaseCmdID; }
        VLE_ERROR_CODE verifyContext(const DIBCmdContext&) override { return VLE_SUCCESS; }
        VLE_ERROR_CODE setContext(DIBCmdContext& context) override
        {
            m_context = &context;
            return VLE_SUCCESS;
        }
        DIBCmdContext* getContext() const override { return m_context; }
        bool supportedIODataSpec(const IODataSpec&) const override { return true; }
        bool reservedQuery() const override { return true; }
        virtual ~ScriptedCommand() = default;

    private:
        DIBCmdContext* m_context = nullptr;
    };

    using CommandFactory = TBaseFactory<ScriptedCommand, VLC_DIB_COMMAND, 1, 0>;

    /// A context that counts the processor's before and after steps.
    class CountingContext : public VLBaseCmdContext {
    public:
        VLE_ERROR_CODE beforeRun(bool checkInput) override
        {
            ++befores;
            lastCheckInput = checkInput;
            // An injected failure returns before the base has prepared anything, yet the call has
            // already been counted.
            if (beforeFailure.load() != VLE_SUCCESS)
                return beforeFailure.load();
            return VLBaseCmdContext::beforeRun(checkInput);
        }
        VLE_ERROR_CODE afterRun() override
        {
            ++afters;
            return VLBaseCmdContext::afterRun();
        }
        // The counters are atomic because the worker writes them while the test thread may read
        // them.
        std::atomic<int> befores { 0 };
        std::atomic<int> afters { 0 };
        std::atomic<bool> lastCheckInput { false };
        /// What beforeRun answers instead of the base's work, when not VLE_SUCCESS.
        std::atomic<VLE_ERROR_CODE> beforeFailure { VLE_SUCCESS };
    };

    class CmdProcessorThreadedTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            g_script = &m_script;
            // The last error belongs to the application and would otherwise carry over from an
            // earlier test.
            appInstance()->setLastError(VLE_SUCCESS, nullptr);
            m_processor = VL_CreateCmdProcessor();
            ASSERT_FALSE(m_processor.isNull());
            m_context.setListener(&m_listener);
        }
        void TearDown() override
        {
            // Gives the command back while the factory and the script still exist.
            m_processor = nullptr;
            g_script = nullptr;
        }

        /// Starts and waits for the run to end.
        VLE_ERROR_CODE runOnce()
        {
            // The returned code is that of start() alone. What the run gave is found in the
            // listener's finish records, complete once wait() has returned.
            const VLE_ERROR_CODE started = m_processor->start(&m_factory, &m_context);
            EXPECT_TRUE(m_processor->wait());
            return started;
        }

        Script m_script;
        FakeClock m_clock;
        CommandFactory m_factory;
        RecordingListener m_listener;
        CountingContext m_context;
        // Declared last, so it would be destroyed before the factory, context, listener and script
        // it uses, even without the release in TearDown.
        SysCompAutoPtr<DIBCmdProcessor> m_processor;
    };

    TEST_F(CmdProcessorThreadedTest, RunsTheCommandOnTheWorkerAndReportsItsTime)
    {
        // Moving the fake clock inside the run makes the elapsed time exactly 120 ms. The script
        // ends with an error code to show that the code is passed on unchanged while start() still
        // reports success.
        m_script.run = [this](ProgressWatch* watch) {
            EXPECT_NE(watch, nullptr);
            m_clock.advance(120);
            return VLE_CHANNEL_NOT_IN_FORMAT;
        };
        ASSERT_EQ(runOnce(), VLE_SUCCESS);

        EXPECT_NE(m_script.runThread.load(), std::this_thread::get_id());
        EXPECT_FALSE(m_processor->isRunning());
        EXPECT_EQ(m_listener.starts, 1);
        const std::vector<FinishRecord> finishes = m_listener.finished();
        ASSERT_EQ(finishes.size(), 1u);
        EXPECT_EQ(finishes[0].result, VLE_CHANNEL_NOT_IN_FORMAT);
        EXPECT_EQ(finishes[0].elapsedMs, 120u);
        EXPECT_EQ(m_processor->lastRunTime(), 120);
        EXPECT_EQ(m_context.befores, 1);
        EXPECT_TRUE(m_context.lastCheckInput);
        // The after step runs although the command ended with an error.
        EXPECT_EQ(m_context.afters, 1);
    }

    TEST_F(CmdProcessorThreadedTest, AContextThatCannotPrepareItsRunSkipsTheCommand)
    {
        // Without its saved outputs the context could not give back what lies outside the
        // mask: the command must not write them.
        m_context.beforeFailure.store(VLE_INSTANTIATION_ERROR);
        // Preparation belongs to the run, so start() succeeds and the failure shows up only in the
        // finish record. With nothing prepared, the after step is left out too.
        ASSERT_EQ(runOnce(), VLE_SUCCESS);
        EXPECT_EQ(m_script.runs, 0);
        EXPECT_EQ(m_context.afters, 0);
        const std::vector<FinishRecord> finishes = m_listener.finished();
        ASSERT_EQ(finishes.size(), 1u);
        EXPECT_EQ(finishes[0].result, VLE_INSTANTIATION_ERROR);
    }

    TEST_F(CmdProcessorThreadedTest, TheWorkerStartsWithTheSetPriority)
    {
        // Starts from a value that no check expects, so a run that recorded nothing would be
        // noticed.
        std::atomic<VLE_THREAD_PRIORITY> seen { VLT_PRIORITY_INHERIT };
        m_script.run = [&seen](ProgressWatch*) {
            seen = VL::Test::startedPriority();
            return VLE_SUCCESS;
        };
        // Normal until set; a set priority holds for every later run.
        ASSERT_EQ(runOnce(), VLE_SUCCESS);
        EXPECT_EQ(seen.load(), VLT_PRIORITY_NORMAL);
        // LOW comes twice to cover setting an unchanged priority, and NORMAL comes last to show
        // that the way back from IDLE works.
        for (const VLE_THREAD_PRIORITY priority : { VLT_PRIORITY_LOW, VLT_PRIORITY_LOW,
                 VLT_PRIORITY_IDLE, VLT_PRIORITY_NORMAL }) {
            m_processor->setPriority(priority);
            ASSERT_EQ(runOnce(), VLE_SUCCESS);
            EXPECT_EQ(seen.load(), priority);
        }
    }

    TEST_F(CmdProcessorThreadedTest, LastRunTimeIsUnsetUntilTheFirstRun)
    {
        VLBaseCmdProcessor processor;
        // -1 stands for no run yet, because 0 is a valid duration for a run within one clock tick.
        EXPECT_EQ(processor.lastRunTime(), -1);
        m_script.run = [this](ProgressWatch*) {
            m_clock.advance(7);
            return VLE_SUCCESS;
        };
        ASSERT_EQ(processor.start(&m_factory, &m_context), VLE_SUCCESS);
        EXPECT_TRUE(processor.wait());
        EXPECT_EQ(processor.lastRunTime(), 7);
        // The command came from the fixture's factory, so this local processor gives it back while
        // that factory exists.
        EXPECT_EQ(VLE_SUCCESS, processor.cleanup());
    }

    TEST_F(CmdProcessorThreadedTest, WatchCarriesTheContextsListener)
    {
        m_script.run = [this](ProgressWatch* watch) {
            // start() on the watch reaches the listener as onRange(3) and progress() as
            // onProgress(2), which shows that the watch was wired to the context's listener.
            VLE_ERROR_CODE r = watch->start(3);
            m_clock.advance(50);
            if (r == VLE_SUCCESS)
                r = watch->progress(2);
            return r;
        };
        ASSERT_EQ(runOnce(), VLE_SUCCESS);
        EXPECT_EQ(m_listener.ranges, std::vector<int32_t>({ 3 }));
        EXPECT_EQ(m_listener.progress, std::vector<int32_t>({ 2 }));
    }

    TEST_F(CmdProcessorThreadedTest, DeclinedStartSkipsTheCommandAndFinishesWithCancel)
    {
        // The listener is asked before the context prepares, so a refusal leaves both the before
        // step and the command untouched. It still gets its onFinish, with 0 ms since the clock
        // has not moved.
        m_listener.startAnswer = false;
        ASSERT_EQ(runOnce(), VLE_SUCCESS);
        EXPECT_EQ(m_script.runs, 0);
        EXPECT_EQ(m_context.befores, 0);
        const std::vector<FinishRecord> finishes = m_listener.finished();
        ASSERT_EQ(finishes.size(), 1u);
        EXPECT_EQ(finishes[0].result, VLE_CANCELLED);
        EXPECT_EQ(finishes[0].elapsedMs, 0u);
    }

    TEST_F(CmdProcessorThreadedTest, SameFactoryReusesTheCommand)
    {
        ASSERT_EQ(runOnce(), VLE_SUCCESS);
        // The same address and no cleanup in between show that the processor keeps its command
        // while the factory stays the same.
        const void* first = m_script.lastCommand;
        ASSERT_EQ(runOnce(), VLE_SUCCESS);
        EXPECT_EQ(m_script.lastCommand.load(), first);
        EXPECT_EQ(m_script.runs, 2);
        EXPECT_EQ(m_script.cleanups, 0);

        // Another factory: the first command goes back to its own factory.
        CommandFactory other;
        ASSERT_EQ(m_processor->start(&other, &m_context), VLE_SUCCESS);
        EXPECT_TRUE(m_processor->wait());
        EXPECT_EQ(m_script.cleanups, 1);
        EXPECT_NE(m_script.lastCommand.load(), first);
        // The second command belongs to the local factory, so it must go back before that factory
        // leaves scope. The count of 2 is one cleanup for each factory's command.
        EXPECT_EQ(VLE_SUCCESS, m_processor->cleanup());
        EXPECT_EQ(m_script.cleanups, 2);
    }

    TEST_F(CmdProcessorThreadedTest, RefusesFactoriesAndContextsItCannotUse)
    {
        // A working factory of the wrong component category: it makes contexts where commands are
        // needed.
        TBaseFactory<VL::Test::TestComponent<VLC_DIB_CMD_CONTEXT>, VLC_DIB_CMD_CONTEXT, 1, 0>
            contexts;
        EXPECT_EQ(m_processor->start(&contexts, &m_context), VLE_BAD_ARGUMENT);
        EXPECT_EQ(m_processor->start(nullptr, &m_context), VLE_BAD_ARGUMENT);
        EXPECT_EQ(m_processor->start(&m_factory, nullptr), VLE_BAD_ARGUMENT);
        EXPECT_EQ(m_script.runs, 0);
    }

    TEST_F(CmdProcessorThreadedTest, BindingErrorIsReturnedAndTheCommandGivenBack)
    {
        m_script.createResult = VLE_CONTEXT_REJECTED;
        // Binding happens inside start() on the calling thread, so its error is returned directly
        // and no worker is left running.
        EXPECT_EQ(m_processor->start(&m_factory, &m_context), VLE_CONTEXT_REJECTED);
        EXPECT_EQ(m_script.cleanups, 1);
        EXPECT_FALSE(m_processor->isRunning());

        // A failed binding must not block the processor; the next start gets a command and runs
        // it.
        m_script.createResult = VLE_SUCCESS;
        ASSERT_EQ(runOnce(), VLE_SUCCESS);
        EXPECT_EQ(m_script.runs, 1);
    }

    TEST_F(CmdProcessorThreadedTest, CancelOnAnIdleProcessorIsRefused)
    {
        // Refused both before the first run and after a finished one: having run once does not
        // make a processor cancellable.
        EXPECT_FALSE(m_processor->cancel());
        ASSERT_EQ(runOnce(), VLE_SUCCESS);
        EXPECT_FALSE(m_processor->cancel());
    }

    TEST_F(CmdProcessorThreadedTest, CancelReachesTheRunningCommand)
    {
        Gate started;
        Gate cancelled;
        // The script opens started once its range is set and then blocks, so the cancel falls in
        // the middle of a run. After that the next progress report has to bring the cancel back as
        // its result.
        m_script.run = [&](ProgressWatch* watch) {
            VLE_ERROR_CODE r = watch->start(100);
            started.open();
            cancelled.wait();
            // The limit of 100 rows lets a lost cancel end as a failed check instead of a test
            // that hangs.
            for (int row = 0; r == VLE_SUCCESS && row < 100; ++row)
                r = watch->progressRelative(1);
            return r;
        };
        ASSERT_EQ(m_processor->start(&m_factory, &m_context), VLE_SUCCESS);
        started.wait();
        EXPECT_TRUE(m_processor->isRunning());
        EXPECT_TRUE(m_processor->cancel());
        cancelled.open();
        EXPECT_TRUE(m_processor->wait());
        const std::vector<FinishRecord> finishes = m_listener.finished();
        ASSERT_EQ(finishes.size(), 1u);
        EXPECT_EQ(finishes[0].result, VLE_CANCELLED);
    }

    TEST_F(CmdProcessorThreadedTest, ACancelAfterTheLastReportDoesNotReachTheNextRun)
    {
        // The first run hears of its cancel no more; the second polls before any report.
        Gate lastReportMade;
        Gate cancelled;
        m_script.run = [&](ProgressWatch* watch) {
            // runs is raised before the script is called, so it reads 1 during the first run and 2
            // during the second.
            if (m_script.runs == 1) {
                lastReportMade.open();
                cancelled.wait();
                return VLE_SUCCESS;
            }
            // Asks the watch directly, without a report first: a cancel left over from the first
            // run would turn this one into VLE_CANCELLED.
            return watch->cancelRequested() ? VLE_CANCELLED : VLE_SUCCESS;
        };
        ASSERT_EQ(m_processor->start(&m_factory, &m_context), VLE_SUCCESS);
        lastReportMade.wait();
        // Accepted because the command is still held inside its run, even though it will not look
        // at the watch again.
        EXPECT_TRUE(m_processor->cancel());
        cancelled.open();
        EXPECT_TRUE(m_processor->wait());
        ASSERT_EQ(runOnce(), VLE_SUCCESS);
        const std::vector<FinishRecord> finishes = m_listener.finished();
        ASSERT_EQ(finishes.size(), 2u);
        EXPECT_EQ(finishes[0].result, VLE_SUCCESS);
        EXPECT_EQ(finishes[1].result, VLE_SUCCESS);
    }

    TEST_F(CmdProcessorThreadedTest, SecondStartWaitsForTheRunningCommand)
    {
        Gate started;
        Gate release;
        m_script.run = [&](ProgressWatch*) {
            if (m_script.runs == 1) {
                started.open();
                release.wait();
            }
            return VLE_SUCCESS;
        };
        ASSERT_EQ(m_processor->start(&m_factory, &m_context), VLE_SUCCESS);
        // Makes sure the first command is inside its run before the other thread tries to start.
        started.wait();
        // Seeded with an error, so the success checked below must have come from the second
        // start().
        std::atomic<VLE_ERROR_CODE> second { VLE_UNKNOWN_EXCEPTION };
        std::thread other([&] { second.store(m_processor->start(&m_factory, &m_context)); });
        // The second start() may arrive before or after this release; both orders must end with
        // two runs, one after the other.
        release.open();
        // The join comes before wait(), so that wait() covers the second run and not just the
        // first.
        other.join();
        EXPECT_TRUE(m_processor->wait());
        EXPECT_EQ(second.load(), VLE_SUCCESS);
        EXPECT_EQ(m_script.runs, 2);
        EXPECT_EQ(m_script.maxConcurrentRuns, 1);
        EXPECT_EQ(m_listener.finished().size(), 2u);
    }

    TEST_F(CmdProcessorThreadedTest, OnlyASimultaneousStartIsRefused)
    {
        // A context whose listener is asked for while the first start is inside the
        // processor: it holds that start there until the second one has answered.
        struct HoldingContext : VLBaseCmdContext {
            EventListener* getListener() const override
            {
                entered.open();
                release.wait();
                return nullptr;
            }
            mutable Gate entered;
            mutable Gate release;
        } holding;
        // The starter thread stays inside start() at getListener(), before its command can run, so
        // the call below meets a start in progress and not a running command.
        std::atomic<VLE_ERROR_CODE> first { VLE_UNKNOWN_EXCEPTION };
        std::thread starter([&] { first.store(m_processor->start(&m_factory, &holding)); });
        holding.entered.wait();
        // This must answer at once. Were it to wait for the first start, the test would hang,
        // since release opens only afterwards.
        EXPECT_EQ(m_processor->start(&m_factory, &m_context), VLE_NOT_READY);
        holding.release.open();
        starter.join();
        EXPECT_TRUE(m_processor->wait());
        EXPECT_EQ(first.load(), VLE_SUCCESS);
        // Only the held start led to a run; the refused one left nothing queued.
        EXPECT_EQ(m_script.runs, 1);
    }

    TEST_F(CmdProcessorThreadedTest, StartFromTheWorkerIsRefusedInsteadOfJoiningItself)
    {
        // Both results begin as the opposite of what is expected, so a hook that was never called
        // fails the checks.
        std::atomic<VLE_ERROR_CODE> nested { VLE_SUCCESS };
        std::atomic<bool> nestedWait { true };
        std::atomic<bool> once { false };
        // The hook runs on the worker, after the listener has dropped its lock. From there both
        // start() and wait() would have to join the calling thread, so they must refuse instead.
        m_listener.finishHook = [&](VLE_ERROR_CODE) {
            // Keeps the hook from recursing through further finishes if the nested start were
            // accepted.
            if (once.exchange(true))
                return;
            nested.store(m_processor->start(&m_factory, &m_context));
            nestedWait.store(m_processor->wait());
        };
        ASSERT_EQ(runOnce(), VLE_SUCCESS);
        EXPECT_EQ(nested.load(), VLE_NOT_READY);
        EXPECT_FALSE(nestedWait.load());
        EXPECT_EQ(m_script.runs, 1);
    }

    TEST_F(CmdProcessorThreadedTest, ExceptionsBecomeTheRunsCodeAndStillFinish)
    {
        // expected is the code that both the finish record and the application's last error must
        // show once the exception has been caught on the worker.
        struct Case {
            const char* name;
            std::function<VLE_ERROR_CODE(ProgressWatch*)> run;
            VLE_ERROR_CODE expected;
        };
        const Case cases[] = {
            { "framework exception",
                [](ProgressWatch*) -> VLE_ERROR_CODE {
                    throw VLSysException("test", __FILE__, __LINE__, VLE_BUFFER_TOO_SMALL);
                },
                VLE_BUFFER_TOO_SMALL },
            { "foreign exception",
                [](ProgressWatch*) -> VLE_ERROR_CODE { throw std::runtime_error("test"); },
                VLE_UNKNOWN_EXCEPTION },
            { "out of memory", [](ProgressWatch*) -> VLE_ERROR_CODE { throw std::bad_alloc(); },
                VLE_ALLOC_ERROR },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Reset for every case, so that a code left by the previous one cannot satisfy the
            // check.
            appInstance()->setLastError(VLE_SUCCESS, nullptr);
            // Cleared without the listener's lock, which is possible because no worker is running
            // between two cases.
            m_listener.finishes.clear();
            m_script.run = c.run;
            // start() still succeeds: the exception is thrown later, on the worker, and must not
            // escape the thread, which would end the process.
            ASSERT_EQ(runOnce(), VLE_SUCCESS);
            const std::vector<FinishRecord> finishes = m_listener.finished();
            ASSERT_EQ(finishes.size(), 1u);
            EXPECT_EQ(finishes[0].result, c.expected);
            EXPECT_EQ(appInstance()->Sys_GetLastError(), c.expected);
            // An allocation error stops the application; later cases and tests need it serving.
            VL::Test::testApp().resumeAfterMemoryError();
        }
    }

    TEST_F(CmdProcessorThreadedTest, DisposingARunningProcessorCancelsAndWaits)
    {
        Gate started;
        // The loop has no end of its own: reporting a step of 0 moves nothing but still hears of a
        // cancel. Disposal that waited without cancelling would hang here.
        m_script.run = [&](ProgressWatch* watch) {
            VLE_ERROR_CODE r = watch->start(1);
            started.open();
            while (r == VLE_SUCCESS)
                r = watch->progressRelative(0);
            return r;
        };
        ASSERT_EQ(m_processor->start(&m_factory, &m_context), VLE_SUCCESS);
        started.wait();
        // Must not return before the worker has ended, because the script refers to locals of this
        // test and the worker still uses the context and the listener.
        m_processor = nullptr;
        // Read straight after disposal, without a wait(), so 0 shows that the command had already
        // left its run.
        EXPECT_EQ(m_script.concurrentRuns, 0);
        const std::vector<FinishRecord> finishes = m_listener.finished();
        ASSERT_EQ(finishes.size(), 1u);
        EXPECT_EQ(finishes[0].result, VLE_CANCELLED);
    }

} // namespace
} // namespace VL
