#include "PSTileWorkers.h"

#include "LiveThreads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <vector>

using namespace VL;

TEST(PSTileWorkersThreadedTest, BandsCoverEveryRowOnceInEveryRun)
{
    struct Case {
        int32_t threads;
        int32_t rows;
        int32_t bands; // expected
    };
    const int32_t min = PSTileWorkers::kMinBandRows;
    const int32_t max = PSTileWorkers::kMaxBands;
    const Case cases[] = {
        { 1, 320, 1 },
        { 4, 0, 0 },
        { 4, 1, 1 },
        { 4, min - 1, 1 },
        { 4, 2 * min - 1, 1 },
        { 4, 2 * min, 2 },
        { 3, 320, 320 / min },
        { 8, 13 * min + 5, 13 },
        { 8, max * min + 3 * min, max },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("threads " + std::to_string(c.threads) + ", rows " + std::to_string(c.rows));
        PSTileWorkers workers(c.threads);
        ASSERT_EQ(workers.threads(), c.threads);
        // Many tiles in a row: a helper late for one tile must not draw a band of the next.
        for (int run = 0; run < 200; ++run) {
            std::vector<std::atomic<int>> hits(size_t(c.rows));
            std::atomic<int> bands { 0 };
            std::atomic<int> shortBands { 0 };
            const VLE_ERROR_CODE code = workers.run(c.rows, [&](int32_t top, int32_t bottom) {
                ++bands;
                if (bottom - top < std::min(min, c.rows))
                    ++shortBands;
                for (int32_t row = top; row < bottom; ++row)
                    ++hits[size_t(row)];
                return VLE_SUCCESS;
            });
            ASSERT_EQ(code, VLE_SUCCESS);
            ASSERT_EQ(bands.load(), c.bands);
            ASSERT_EQ(shortBands.load(), 0);
            for (int32_t row = 0; row < c.rows; ++row)
                ASSERT_EQ(hits[size_t(row)].load(), 1) << "row " << row << " of run " << run;
        }
    }
}

TEST(PSTileWorkersThreadedTest, BandsRunOnSeveralThreadsAtOnce)
{
    // Every band waits until all have begun: only threads that run together get there.
    constexpr int32_t kThreads = 4;
    PSTileWorkers workers(kThreads);
    ASSERT_EQ(workers.threads(), kThreads);
    std::mutex lock;
    std::condition_variable allBegun;
    int begun = 0;
    std::set<std::thread::id> ids;
    const VLE_ERROR_CODE code = workers.run(kThreads * PSTileWorkers::kMinBandRows, [&](int32_t, int32_t) {
        std::unique_lock<std::mutex> guard(lock);
        ++begun;
        ids.insert(std::this_thread::get_id());
        allBegun.notify_all();
        // A bound keeps a broken hand-out from hanging the test, which then fails on the count.
        allBegun.wait_for(guard, std::chrono::seconds(20), [&] { return begun == kThreads; });
        return VLE_SUCCESS;
    });
    EXPECT_EQ(code, VLE_SUCCESS);
    EXPECT_EQ(begun, kThreads);
    EXPECT_EQ(ids.size(), size_t(kThreads));
    EXPECT_EQ(ids.count(std::this_thread::get_id()), 1U) << "the calling thread takes bands too";
}

TEST(PSTileWorkersThreadedTest, TheTopmostFailingBandAnswersAndTheWorkersGoOn)
{
    struct Case {
        const char* name;
        int failFrom; // bands from this one on fail
        int how; // 0 a code, 1 a framework exception, 2 no memory
        VLE_ERROR_CODE expected;
    };
    const Case cases[] = {
        { "the last band answers a code", 3, 0, VLE_BAD_ARGUMENT },
        { "the topmost of several failures", 1, 0, VLE_BAD_ARGUMENT },
        { "a framework exception gives its code", 2, 1, VLE_NO_CONVERSION_PATH },
        { "no memory", 0, 2, VLE_ALLOC_ERROR },
    };
    const int32_t rows = 4 * PSTileWorkers::kMinBandRows;
    PSTileWorkers workers(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> calls { 0 };
        const VLE_ERROR_CODE code = workers.run(rows, [&](int32_t top, int32_t) {
            ++calls;
            const int band = top / PSTileWorkers::kMinBandRows;
            if (band < c.failFrom)
                return VLE_SUCCESS;
            // The later bands fail differently: only the topmost one's answer counts.
            if (band > c.failFrom)
                return VLE_UNSUPPORTED;
            if (c.how == 1)
                throw VLSysException("no path", __FILE__, __LINE__, VLE_NO_CONVERSION_PATH);
            if (c.how == 2)
                throw std::bad_alloc();
            return VLE_BAD_ARGUMENT;
        });
        EXPECT_EQ(code, c.expected);
        EXPECT_EQ(calls.load(), 4) << "every band runs even after a failure";
        EXPECT_EQ(workers.run(rows, [](int32_t, int32_t) { return VLE_SUCCESS; }), VLE_SUCCESS);
    }
}

TEST(PSTileWorkersThreadedTest, HelpersAreKeptFromTileToTileAndEndWithTheWorkers)
{
    // A host run converts tile after tile: helpers made for each would cost every tile thread
    // starts. None may outlive the workers, as the host may unload the module right after.
    using VL::Test::liveThreads;
    const auto convert = [](int32_t, int32_t) { return VLE_SUCCESS; };
    const int32_t rows = 4 * PSTileWorkers::kMinBandRows;
    // A first run lets a sanitizer start the thread it keeps once any thread has been made.
    PSTileWorkers(2).run(rows, convert);
    const int before = liveThreads();
    {
        PSTileWorkers workers(4);
        for (int tile = 0; tile < 3; ++tile) {
            ASSERT_EQ(workers.run(rows, convert), VLE_SUCCESS);
            // The first tile's helpers are made while it is converted; later tiles keep them.
            if (tile == 0)
                EXPECT_TRUE(VL::Test::threadsReach(before + 3)) << "three helpers made";
            EXPECT_EQ(liveThreads(), before + 3) << "helpers after tile " << tile;
        }
    }
    EXPECT_TRUE(VL::Test::threadsAtMost(before)) << "helpers of the workers";
}
