#include "HelperThreads.h"

#include "LiveThreads.h"
#include "OneProcessor.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace helper_threads_threaded_test {

using namespace VL;

/// Items drawn by the calls of one run: each call takes the next until none is left and marks
/// it (plain writes, which the run's return must make visible to the caller), and notes the
/// number it was called with.
struct DrawnRun {
    explicit DrawnRun(int items, int threads)
        : marks(size_t(items), 0)
        , numbers(size_t(threads), 0)
    {
    }
    void call(int32_t thread)
    {
        ++numbers[size_t(thread)];
        for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < marks.size();)
            ++marks[i];
    }
    /// Every item marked once, every number in range called at most once, 0 exactly once.
    void check() const
    {
        EXPECT_TRUE(std::all_of(marks.begin(), marks.end(), [](int m) { return m == 1; }));
        EXPECT_EQ(numbers[0], 1);
        EXPECT_TRUE(std::all_of(numbers.begin(), numbers.end(), [](int n) { return n <= 1; }));
    }

    std::atomic<size_t> next { 0 };
    std::vector<int> marks;
    std::vector<int> numbers;
};

/// A run of `helpersWanted` + 1 threads whose caller stays in it until that many helpers have
/// joined (or 10 s have passed); how many joined.
int runJoinedBy(int helpersWanted)
{
    std::atomic<int> joined { 0 };
    runOnThreads(helpersWanted + 1, [&](int32_t thread) {
        if (thread != 0) {
            joined.fetch_add(1);
            return;
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (joined.load() < helpersWanted && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
    });
    return joined.load();
}

TEST(HelperThreadsThreadedTest, EveryCallEndsBeforeTheRunAndNumbersItsThreadsOnce)
{
    // Many short runs back to back: helpers of one run must not spill into the next, nor be
    // left running when the caller reads what they wrote.
    const std::thread::id caller = std::this_thread::get_id();
    std::optional<OXHelperThreads> kept;
    for (int round = 0; round < 300; ++round) {
        // Helpers made for each run, then helpers kept from run to run.
        if (round == 150)
            kept.emplace();
        const int threads = 2 + round % 7;
        DrawnRun run(round % 3 == 0 ? 1 : 500, threads);
        bool onCaller = false;
        runOnThreads(threads, [&](int32_t thread) {
            if (thread == 0)
                onCaller = std::this_thread::get_id() == caller;
            run.call(thread);
        });
        SCOPED_TRACE(round);
        EXPECT_TRUE(onCaller) << "thread 0 is the calling thread";
        run.check();
    }
}

TEST(HelperThreadsThreadedTest, RunsFromSeveralThreadsAtOnceEachEndWhole)
{
    // Four callers share the helpers: a helper joins one run at a time, and a run whose
    // helpers are busy elsewhere is drawn by fewer threads, never left unfinished.
    std::vector<std::thread> callers;
    std::atomic<int> failures { 0 };
    for (int c = 0; c < 4; ++c)
        callers.emplace_back([&failures] {
            for (int round = 0; round < 100; ++round) {
                DrawnRun run(200, 4);
                runOnThreads(4, [&run](int32_t thread) { run.call(thread); });
                const bool whole
                    = std::all_of(run.marks.begin(), run.marks.end(), [](int m) { return m == 1; })
                    && run.numbers[0] == 1
                    && std::all_of(
                        run.numbers.begin(), run.numbers.end(), [](int n) { return n <= 1; });
                if (!whole)
                    failures.fetch_add(1);
            }
        });
    for (std::thread& t : callers)
        t.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(HelperThreadsThreadedTest, HelpersRunOnTheCallersProcessors)
{
    // Helpers are kept between runs: one made while the caller could use every processor must
    // still keep to the processor the caller is pinned to now, or a render limited to some
    // processors would spread over all of them.
    const OXHelperThreads helpers;
    runOnThreads(4, [](int32_t) {}); // helpers made with the whole mask
    std::optional<VL::Test::OneProcessor> pin;
    pin.emplace();
    ASSERT_TRUE(pin->pinned());
    const cpu_set_t one = pin->mask();
    EXPECT_EQ(availableProcessors(), 1);

    std::atomic<bool> helperCalled { false };
    std::vector<int> onOther(4, 0);
    runOnThreads(4, [&](int32_t thread) {
        cpu_set_t mine;
        CPU_ZERO(&mine);
        sched_getaffinity(0, sizeof mine, &mine);
        onOther[size_t(thread)] = CPU_EQUAL(&mine, &one) ? 0 : 1;
        if (thread != 0) {
            helperCalled.store(true);
            return;
        }
        // The caller keeps the run open until a helper has joined it.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!helperCalled.load() && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
    });
    pin.reset();
    EXPECT_TRUE(helperCalled.load()) << "no helper joined within 10 s";
    EXPECT_EQ(std::count(onOther.begin(), onOther.end(), 1), 0);
}

/// The threads of the process that are not in `before`.
std::vector<pid_t> threadsMadeSince(const std::set<pid_t>& before)
{
    std::vector<pid_t> made;
    for (const pid_t id : VL::Test::threadIds())
        if (before.count(id) == 0)
            made.push_back(id);
    return made;
}

/// The processors thread `id` may run on.
cpu_set_t maskOf(pid_t id)
{
    cpu_set_t mask;
    CPU_ZERO(&mask);
    EXPECT_EQ(sched_getaffinity(id, sizeof mask, &mask), 0);
    return mask;
}

TEST(HelperThreadsThreadedTest, AHelperStartsAwayFromItsMakersProcessorAndTakesTheRunsMask)
{
    // The system tends to queue a new thread on the processor of the thread that makes it,
    // where it waits until that thread gives the processor up: a caller busy with its own share
    // of the run (a render's grid) would have it to itself until it is done. A helper therefore
    // starts on the run's processors other than its maker's; where it then runs is the
    // scheduler's choice, what it may run on is not. Once in a run, it takes the run's mask.
    const VL::Test::FirstProcessors pin(2);
    if (!pin.pinned())
        GTEST_SKIP() << "fewer than two processors";
    // Threads the tools start with the first thread made are there before counting.
    runOnThreads(2, [](int32_t) {});
    const std::set<pid_t> before = VL::Test::threadIds();
    OXHelperThreads helpers;
    // Made ahead, by this thread, and parked before any run.
    helpers.prepare(2);
    ASSERT_TRUE(VL::Test::threadsReach(int(before.size()) + 1)) << "one helper made";
    const std::vector<pid_t> made = threadsMadeSince(before);
    ASSERT_EQ(made.size(), 1u);
    cpu_set_t start = maskOf(made[0]);
    EXPECT_EQ(CPU_COUNT(&start), 1) << "one of the two processors, not its maker's";
    cpu_set_t within;
    CPU_AND(&within, &start, &pin.mask());
    EXPECT_TRUE(CPU_EQUAL(&within, &start)) << "within the caller's processors";

    EXPECT_EQ(runJoinedBy(1), 1);
    cpu_set_t joined = maskOf(made[0]);
    EXPECT_TRUE(CPU_EQUAL(&joined, &pin.mask())) << "the run's whole mask";
}

TEST(HelperThreadsThreadedTest, HelpersMadeTogetherStartAwayFromTheCallersProcessor)
{
    // A new thread that the system places on the processor of the caller, busy with its own
    // share of the run, takes that processor over while others idle, and the run then waits
    // for the caller's share: every helper made for it, also those its first helper makes,
    // starts away from the caller's processor.
    const VL::Test::FirstProcessors pin(3);
    if (!pin.pinned())
        GTEST_SKIP() << "fewer than three processors";
    runOnThreads(2, [](int32_t) {});
    const std::set<pid_t> before = VL::Test::threadIds();
    OXHelperThreads helpers;
    const int callerBefore = sched_getcpu();
    helpers.prepare(3);
    const int callerAfter = sched_getcpu();
    ASSERT_TRUE(VL::Test::threadsReach(int(before.size()) + 2)) << "two helpers made";
    if (callerBefore != callerAfter)
        GTEST_SKIP() << "the caller moved to another processor";
    const std::vector<pid_t> made = threadsMadeSince(before);
    EXPECT_EQ(made.size(), 2u);
    for (const pid_t id : made) {
        const cpu_set_t mask = maskOf(id);
        EXPECT_FALSE(CPU_ISSET(callerBefore, &mask)) << "helper " << id;
        EXPECT_GT(CPU_COUNT(&mask), 0);
    }
}

TEST(HelperThreadsThreadedTest, AHelperJoiningOnTheProcessorOfAnotherThreadOfTheRunMovesToAFreeOne)
{
    // The system may wake a helper on the processor of a thread of the run that is busy with
    // its share, and leave it queued there for tens of milliseconds while other processors
    // idle. Here the helper is made while the caller is pinned to one processor, so it wakes
    // there, on the caller's, though the caller may now use two.
    std::optional<VL::Test::OneProcessor> one;
    one.emplace();
    if (!one->pinned())
        GTEST_SKIP() << "the mask is not known";
    const OXHelperThreads helpers;
    ASSERT_EQ(runJoinedBy(1), 1);
    one.reset();
    const VL::Test::FirstProcessors two(2);
    if (!two.pinned())
        GTEST_SKIP() << "fewer than two processors";

    std::atomic<int> helperOn { -1 };
    int callerOn = -1;
    runOnThreads(2, [&](int32_t thread) {
        if (thread != 0) {
            helperOn.store(sched_getcpu());
            return;
        }
        callerOn = sched_getcpu();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (helperOn.load() < 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
    });
    ASSERT_GE(helperOn.load(), 0) << "no helper joined within 10 s";
    EXPECT_NE(helperOn.load(), callerOn);
    EXPECT_TRUE(CPU_ISSET(helperOn.load(), &two.mask()));
}

/// A helper's stack (lowest address, bytes) and a page deep in it that its call wrote.
struct HelperStack {
    uintptr_t base = 0;
    size_t bytes = 0;
    uintptr_t deep = 0;
    auto operator<=>(const HelperStack&) const = default;
};

/// Writes a page 64 KiB below the caller's frame; its address.
[[gnu::noinline]] uintptr_t writeDeepInTheStack()
{
    volatile char deep[64 * 1024];
    deep[0] = 1;
    return reinterpret_cast<uintptr_t>(&deep[0]);
}

/// The stacks of the helpers of a run of 15 helpers, once they are joined, in order; empty
/// when not every helper joined within 10 s.
std::vector<HelperStack> stacksOfJoinedHelpers()
{
    constexpr int kHelpers = 15;
    std::mutex mutex;
    std::vector<HelperStack> stacks;
    std::atomic<int> joined { 0 };
    runOnThreads(kHelpers + 1, [&](int32_t thread) {
        if (thread != 0) {
            const uintptr_t deep = writeDeepInTheStack();
            pthread_attr_t attr;
            void* base = nullptr;
            size_t bytes = 0;
            if (pthread_getattr_np(pthread_self(), &attr) == 0) {
                pthread_attr_getstack(&attr, &base, &bytes);
                pthread_attr_destroy(&attr);
            }
            const std::lock_guard<std::mutex> lock(mutex);
            stacks.push_back({ reinterpret_cast<uintptr_t>(base), bytes, deep });
            joined.fetch_add(1);
        }
        // Every helper a thread of its own.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (joined.load() < kHelpers && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
    });
    if (int(stacks.size()) != kHelpers)
        stacks.clear();
    std::sort(stacks.begin(), stacks.end());
    return stacks;
}

/// The protection ("rw-p", "---p", ...) of the mapping that holds `address`, empty if none.
std::string protectionAt(uintptr_t address)
{
    std::FILE* maps = std::fopen("/proc/self/maps", "r");
    if (maps == nullptr)
        return {};
    std::string found;
    unsigned long from = 0;
    unsigned long to = 0;
    char perms[8] = {};
    char line[512];
    while (std::fgets(line, sizeof line, maps) != nullptr)
        if (std::sscanf(line, "%lx-%lx %7s", &from, &to, perms) == 3 && address >= from
            && address < to) {
            found = perms;
            break;
        }
    std::fclose(maps);
    return found;
}

/// What is wrong with the stacks of joined helpers, and with those of the next helpers; empty
/// when nothing is.
std::string faultsOfKeptStacks()
{
    const std::vector<HelperStack> first = stacksOfJoinedHelpers();
    if (first.empty())
        return "not every helper joined within 10 s";
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    for (const HelperStack& stack : first) {
        // Still mapped with the pages its thread used, also deep below where it ended.
        unsigned char resident = 0;
        void* deep = reinterpret_cast<void*>(stack.deep & ~uintptr_t(page - 1));
        if (stack.deep < stack.base || stack.deep >= stack.base + stack.bytes
            || mincore(deep, page, &resident) != 0)
            return "a joined helper's stack was unmapped";
        if ((resident & 1) == 0)
            return "a joined helper's stack was emptied";
        // An overflow stops at a page that cannot be touched, not in the memory below.
        if (protectionAt(stack.base - page).rfind("---", 0) != 0)
            return "no guard page below a helper's stack";
    }
    // The next helpers run on the same stacks: none mapped anew, none left unused.
    std::vector<HelperStack> next = stacksOfJoinedHelpers();
    const auto place = [](const HelperStack& s) { return std::pair(s.base, s.bytes); };
    if (next.size() != first.size()
        || !std::equal(first.begin(), first.end(), next.begin(),
            [&](const HelperStack& a, const HelperStack& b) { return place(a) == place(b); }))
        return "the next helpers did not run on the kept stacks";
    return {};
}

TEST(HelperThreadsThreadedTest, TheStacksOfEndedHelpersAreKeptWholeForTheNextOnes)
{
    // A render's end waits for its helpers to be joined. A stack the C library makes is
    // emptied as its thread ends, which has every processor of the process drop its address
    // translations while the caller waits, and it keeps only 40 MiB of stacks, unmapping each
    // one past it as its thread is joined: the helpers' stacks are kept, with their pages,
    // for the next helpers. Measured in a process of its own, whose helpers are the only ones.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string faults = faultsOfKeptStacks();
            std::fprintf(stderr, "%s\n", faults.c_str());
            std::exit(faults.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

using VL::Test::liveThreads;

using VL::Test::threadsReach;

TEST(HelperThreadsThreadedTest, KeptHelpersEndWithTheirScope)
{
    // A module may be unloaded as soon as a render returns: no helper may outlive its scope,
    // nor one made for a single run outlive the run.
    // A first run lets a sanitizer start the thread it keeps once any thread has been made.
    runOnThreads(2, [](int32_t) {});
    const int before = liveThreads();
    runOnThreads(4, [](int32_t) {});
    EXPECT_TRUE(VL::Test::threadsAtMost(before)) << "helpers of one run";
    {
        const OXHelperThreads helpers;
        runOnThreads(4, [](int32_t) {});
        // The first helper makes the others while the runs go on.
        EXPECT_TRUE(threadsReach(before + 3)) << "three helpers made";
        runOnThreads(3, [](int32_t) {});
        EXPECT_EQ(liveThreads(), before + 3) << "three helpers kept between the runs";
    }
    EXPECT_TRUE(VL::Test::threadsAtMost(before)) << "helpers of the scope";
}

TEST(HelperThreadsThreadedTest, PreparedHelpersAreMadeBeforeTheFirstRun)
{
    // A render begins making its helpers before it lays out its grid: they are made while it
    // does, the first run draws them, and a scope that never runs still ends them.
    runOnThreads(2, [](int32_t) {});
    const int before = liveThreads();
    {
        OXHelperThreads helpers;
        helpers.prepare(4);
        EXPECT_TRUE(threadsReach(before + 3)) << "three helpers made before any run";
        EXPECT_EQ(runJoinedBy(3), 3) << "the first run draws them";
        EXPECT_EQ(liveThreads(), before + 3) << "none made again";
    }
    EXPECT_TRUE(VL::Test::threadsAtMost(before)) << "helpers of the scope";
    {
        OXHelperThreads helpers;
        helpers.prepare(4);
    }
    EXPECT_TRUE(VL::Test::threadsAtMost(before)) << "helpers of a scope without a run";
}

TEST(HelperThreadsThreadedTest, HelpersOfALastRunEndAsTheyLeaveIt)
{
    // The helpers of a run marked as the last end without the scope's end waking them, and
    // a run after it in the same scope still gets helpers, made anew.
    runOnThreads(2, [](int32_t) {});
    const int before = liveThreads();
    OXHelperThreads helpers;
    runOnThreads(4, [](int32_t) {});
    ASSERT_TRUE(threadsReach(before + 3)) << "three helpers made";
    helpers.endWithNextRun();
    EXPECT_EQ(runJoinedBy(3), 3);
    EXPECT_TRUE(threadsReach(before)) << "the last run's helpers ended within the scope";
    EXPECT_GE(runJoinedBy(1), 1) << "a later run has a helper";
}

/// The calling thread's kernel id and nice value.
struct ThreadInfo {
    pid_t tid = 0;
    int nice = 0;
};
ThreadInfo thisThread() { return { gettid(), getpriority(PRIO_PROCESS, id_t(gettid())) }; }

/// The helpers that joined a run of `threads` on the calling thread. Every call stays in the
/// run until all helpers have joined (or 10 s have passed), so that each is a thread of its own.
std::vector<ThreadInfo> helpersOfRun(int threads)
{
    std::mutex mutex;
    std::vector<ThreadInfo> helpers;
    std::atomic<int> joined { 0 };
    runOnThreads(threads, [&](int32_t thread) {
        if (thread != 0) {
            const std::lock_guard<std::mutex> lock(mutex);
            helpers.push_back(thisThread());
            joined.fetch_add(1);
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (joined.load() < threads - 1 && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
    });
    return helpers;
}

std::set<pid_t> idsOf(const std::vector<ThreadInfo>& helpers)
{
    std::set<pid_t> ids;
    for (const ThreadInfo& h : helpers)
        ids.insert(h.tid);
    return ids;
}

/// Runs `body` on a new thread, as a command processor runs each command on a new worker,
/// raising that thread's nice value by `niceStep` first.
template <typename Body> void onNewThread(int niceStep, const Body& body)
{
    std::thread([&] {
        if (niceStep > 0)
            setpriority(PRIO_PROCESS, id_t(gettid()), thisThread().nice + niceStep);
        body();
    }).join();
}

TEST(HelperThreadsThreadedTest, KeptHelpersServeTheUsesOfEveryThreadAndEndWithTheirOwner)
{
    // A window's previews run on a new worker each: the same helpers must serve them all,
    // a render's own scope inside a use must neither make helpers nor end the kept ones, and
    // nothing may outlive the owner.
    runOnThreads(2, [](int32_t) {});
    const int before = liveThreads();
    std::optional<OXKeptHelpers> kept;
    kept.emplace();
    std::set<pid_t> first;
    onNewThread(0, [&] {
        const OXKeptHelpers::Use use(*kept);
        first = idsOf(helpersOfRun(4));
    });
    ASSERT_EQ(first.size(), 3u);
    EXPECT_TRUE(threadsReach(before + 3)) << "three helpers kept after the use";
    onNewThread(0, [&] {
        const OXKeptHelpers::Use use(*kept);
        OXHelperThreads scope;
        scope.endWithNextRun(); // the kept helpers are not the scope's to end
        EXPECT_EQ(idsOf(helpersOfRun(4)), first) << "the helpers of the first use";
        EXPECT_EQ(idsOf(helpersOfRun(3)).size(), 2u);
    });
    EXPECT_TRUE(threadsReach(before + 3)) << "no helper made or ended by a later use";
    kept->release();
    EXPECT_TRUE(VL::Test::threadsAtMost(before)) << "helpers of a release";
    onNewThread(0, [&] {
        const OXKeptHelpers::Use use(*kept);
        EXPECT_EQ(helpersOfRun(2).size(), 1u) << "a use after a release has helpers";
    });
    EXPECT_TRUE(threadsReach(before + 1));
    kept.reset();
    EXPECT_TRUE(VL::Test::threadsAtMost(before)) << "helpers of the owner";
}

/// Whether every thread of `ids` is asleep within 10 s.
bool asleepSoon(const std::set<pid_t>& ids)
{
    return VL::Test::soon([&ids] {
        return std::all_of(
            ids.begin(), ids.end(), [](pid_t id) { return VL::Test::threadState(id) == "S"; });
    });
}

TEST(HelperThreadsThreadedTest, KeptHelpersSleepSoonAfterARunAndAllJoinTheNextOne)
{
    // Kept helpers stay awake a moment after a run for a render's next stage, but must not
    // burn a processor between previews: they sleep soon after any run, and at once after a
    // render's last. The caller of a run wakes one sleeping helper, which wakes the others:
    // every one of them must join.
    OXKeptHelpers kept;
    onNewThread(0, [&] {
        const OXKeptHelpers::Use use(kept);
        const std::set<pid_t> helpers = idsOf(helpersOfRun(4));
        ASSERT_EQ(helpers.size(), 3u);
        EXPECT_TRUE(asleepSoon(helpers)) << "asleep after a run";
        EXPECT_EQ(idsOf(helpersOfRun(4)), helpers) << "all woken for the next run";
        OXHelperThreads render;
        render.endWithNextRun();
        EXPECT_EQ(idsOf(helpersOfRun(4)), helpers) << "the render's last run";
        EXPECT_TRUE(asleepSoon(helpers)) << "asleep after the render";
        EXPECT_EQ(idsOf(helpersOfRun(4)), helpers) << "all woken for the next render";
    });
}

TEST(HelperThreadsThreadedTest, ACancelLeavesKeptHelpersForTheNextRender)
{
    // A preview cancelled by the next change must not cost the next preview its helpers.
    runOnThreads(2, [](int32_t) {});
    const int before = liveThreads();
    OXKeptHelpers kept;
    std::set<pid_t> first;
    onNewThread(0, [&] {
        const OXKeptHelpers::Use use(kept);
        first = idsOf(helpersOfRun(3));
        // All three in the run before the calling thread hears the cancel.
        std::atomic<int> joined { 0 };
        runOnThreads(3, [&](int32_t thread) {
            joined.fetch_add(1);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (joined.load() < 3 && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            if (thread == 0)
                endHelpersWithThisRun();
        });
        EXPECT_EQ(joined.load(), 3);
    });
    ASSERT_EQ(first.size(), 2u);
    EXPECT_TRUE(threadsReach(before + 2)) << "the cancelled run's helpers stay";
    onNewThread(0, [&] {
        const OXKeptHelpers::Use use(kept);
        EXPECT_EQ(idsOf(helpersOfRun(3)), first) << "the next render has the same helpers";
    });
}

TEST(HelperThreadsThreadedTest, KeptHelpersRunAtTheNiceValueOfTheirUse)
{
    // Helpers made for a preview at a raised nice value cannot lower it again: a final render
    // at the normal value after the previews must get helpers of its own value.
    const int base = thisThread().nice;
    if (base + 5 > 19)
        GTEST_SKIP() << "already at the lowest priority";
    OXKeptHelpers kept;
    struct Case {
        const char* name;
        int niceStep;
    };
    for (const Case& c : { Case { "normal", 0 }, Case { "preview", 5 }, Case { "preview again", 5 },
             Case { "final", 0 } }) {
        SCOPED_TRACE(c.name);
        onNewThread(c.niceStep, [&] {
            const OXKeptHelpers::Use use(kept);
            const std::vector<ThreadInfo> helpers = helpersOfRun(3);
            ASSERT_EQ(helpers.size(), 2u);
            for (const ThreadInfo& h : helpers)
                EXPECT_EQ(h.nice, base + c.niceStep);
        });
    }
}

TEST(HelperThreadsThreadedTest, HelpersOfARunStoppedForACancelEndAsTheyLeaveIt)
{
    // Whichever thread of a run hears a cancel ends the run's helpers with it: the scope's end
    // then has no helper to wake. Outside a run the call changes nothing.
    runOnThreads(2, [](int32_t) {});
    const int before = liveThreads();
    struct Case {
        const char* name;
        int32_t stopper; // the thread that ends the run's helpers
    };
    for (const Case c : { Case { "by the calling thread", 0 }, Case { "by a helper", 2 } }) {
        SCOPED_TRACE(c.name);
        OXHelperThreads helpers;
        endHelpersWithThisRun();
        runOnThreads(4, [](int32_t) {});
        ASSERT_TRUE(threadsReach(before + 3)) << "three helpers made and kept";
        // All four in the run; the others leave it once the stopper has heard the cancel, as
        // a stage's threads leave once its poll has.
        std::atomic<int> joined { 0 };
        std::atomic<bool> stopped { false };
        runOnThreads(4, [&](int32_t thread) {
            joined.fetch_add(1);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (joined.load() < 4 && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            if (thread == c.stopper) {
                endHelpersWithThisRun();
                stopped.store(true);
            }
            while (!stopped.load() && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
        });
        EXPECT_EQ(joined.load(), 4);
        EXPECT_TRUE(threadsReach(before)) << "the helpers ended within the scope";
        EXPECT_EQ(runJoinedBy(1), 1) << "a later run has a helper, made anew";
    }
    EXPECT_TRUE(VL::Test::threadsAtMost(before));
}

TEST(HelperThreadsThreadedTest, ACancelEndsTheHelpersOutsideTheRunToo)
{
    // A cancel heard while the helpers are still being made: the caller's run closes before
    // most of them join it. Those, and any made after, must end with the cancel rather than
    // wait parked for the scope's end, which would then wait for each to be scheduled again.
    // On one processor the helpers are made while the caller goes on, so that few or none join.
    runOnThreads(2, [](int32_t) {});
    const int before = liveThreads();
    const VL::Test::OneProcessor pin;
    ASSERT_TRUE(pin.pinned());
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        OXHelperThreads helpers;
        runOnThreads(8, [](int32_t thread) {
            if (thread == 0)
                endHelpersWithThisRun();
        });
        EXPECT_TRUE(VL::Test::threadsAtMost(before))
            << "helpers left after the cancel, while the scope lives";
        EXPECT_EQ(runJoinedBy(2), 2)
            << "the scope still serves a later run, with helpers made anew";
    }
    EXPECT_TRUE(VL::Test::threadsAtMost(before));
}

} // namespace
