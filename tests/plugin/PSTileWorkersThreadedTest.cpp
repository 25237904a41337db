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
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace ps_tile_workers_threaded_test {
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
    EXPECT_EQ(VLE_SUCCESS, PSTileWorkers(2).run(rows, convert));
    const int before = liveThreads();
    {
        PSTileWorkers workers(4);
        for (int tile = 0; tile < 3; ++tile) {
            ASSERT_EQ(workers.run(rows, convert), VLE_SUCCESS);
            // The first tile's helpers are made while it is converted; later tiles keep them.
            if (tile == 0) {
                EXPECT_TRUE(VL::Test::threadsReach(before + 3)) << "three helpers made";
            }
            EXPECT_EQ(liveThreads(), before + 3) << "helpers after tile " << tile;
        }
    }
    EXPECT_TRUE(VL::Test::threadsAtMost(before)) << "helpers of the workers";
}

/// What one `runAhead` did, checked as it happens: every call sees its slot holding its tile,
/// tiles are prepared and finished in order with at most `kSlots` in flight, and a tile is
/// finished only once each of its rows has been converted exactly once.
struct AheadLog {
    explicit AheadLog(std::vector<int32_t> heights, int32_t threads)
        : heights(std::move(heights))
        , threads(threads)
        , hits(this->heights.size())
    {
        for (size_t t = 0; t < this->heights.size(); ++t)
            hits[t] = std::vector<std::atomic<int>>(size_t(this->heights[t]));
        for (std::atomic<int32_t>& o : owner)
            o = -1;
    }

    int32_t prepare(int32_t tile, int32_t slot)
    {
        EXPECT_EQ(tile, prepared.load()) << "tiles are prepared in order";
        EXPECT_EQ(slot, tile % PSTileWorkers::kSlots);
        EXPECT_EQ(owner[size_t(slot)].load(), -1) << "slot of tile " << tile << " still in use";
        EXPECT_LT(tile - finished.load(), threads == 1 ? 1 : PSTileWorkers::kSlots)
            << "tiles in flight";
        owner[size_t(slot)] = tile;
        ++prepared;
        return heights[size_t(tile)];
    }

    VLE_ERROR_CODE convert(int32_t tile, int32_t slot, int32_t top, int32_t bottom)
    {
        EXPECT_EQ(owner[size_t(slot)].load(), tile) << "band of tile " << tile;
        EXPECT_LT(top, bottom);
        for (int32_t row = top; row < bottom; ++row)
            ++hits[size_t(tile)][size_t(row)];
        ++bands;
        return VLE_SUCCESS;
    }

    bool finish(int32_t tile, int32_t slot)
    {
        EXPECT_EQ(tile, finished.load()) << "tiles are finished in order";
        EXPECT_EQ(owner[size_t(slot)].load(), tile);
        for (int32_t row = 0; row < heights[size_t(tile)]; ++row)
            EXPECT_EQ(hits[size_t(tile)][size_t(row)].load(), 1)
                << "row " << row << " of tile " << tile << " when it is finished";
        owner[size_t(slot)] = -1;
        ++finished;
        return true;
    }

    VLE_ERROR_CODE run(PSTileWorkers& workers)
    {
        return workers.runAhead(
            int32_t(heights.size()),
            [this](int32_t tile, int32_t slot) { return prepare(tile, slot); },
            [this](int32_t tile, int32_t slot, int32_t top, int32_t bottom) {
                return convert(tile, slot, top, bottom);
            },
            [this](int32_t tile, int32_t slot) { return finish(tile, slot); });
    }

    std::vector<int32_t> heights;
    int32_t threads;
    std::vector<std::vector<std::atomic<int>>> hits;
    std::atomic<int32_t> owner[PSTileWorkers::kSlots];
    std::atomic<int32_t> prepared { 0 };
    std::atomic<int32_t> finished { 0 };
    std::atomic<int32_t> bands { 0 };
};

TEST(PSTileWorkersThreadedTest, TilesAheadArePreparedAndFinishedInOrderAndEveryRowConvertedOnce)
{
    // Full tiles, an empty one, single rows and odd heights, more tiles than slots.
    const std::vector<int32_t> shape = { 320, 0, 7, 320, 33, 1, 320, 320, 100, 9, 0, 0, 320 };
    for (const int32_t threads : { 1, 2, 3, 8 }) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        PSTileWorkers workers(threads);
        for (int run = 0; run < 20; ++run) {
            std::vector<int32_t> heights;
            for (int copy = 0; copy < 3; ++copy)
                heights.insert(heights.end(), shape.begin(), shape.end());
            AheadLog log(heights, threads);
            ASSERT_EQ(log.run(workers), VLE_SUCCESS);
            ASSERT_EQ(log.finished.load(), int32_t(heights.size()));
            if (threads == 1) {
                EXPECT_EQ(log.bands.load(), int32_t(std::count_if(heights.begin(), heights.end(),
                                                 [](int32_t h) { return h > 0; })))
                    << "one band a tile";
            }
            if (HasFailure())
                return;
        }
    }
    // No tiles: nothing is called.
    PSTileWorkers workers(4);
    AheadLog none({}, 4);
    EXPECT_EQ(none.run(workers), VLE_SUCCESS);
    EXPECT_EQ(none.prepared.load(), 0);
}

TEST(PSTileWorkersThreadedTest, TilesAheadAreConvertedOnSeveralThreadsAtOnce)
{
    // Every band waits until as many have begun as there are threads: only threads that run
    // together get there.
    constexpr int32_t kThreads = 4;
    PSTileWorkers workers(kThreads);
    std::mutex lock;
    std::condition_variable allBegun;
    int begun = 0;
    std::set<std::thread::id> ids;
    const VLE_ERROR_CODE code = workers.runAhead(
        2, [](int32_t, int32_t) { return 320; },
        [&](int32_t, int32_t, int32_t, int32_t) {
            std::unique_lock<std::mutex> guard(lock);
            ++begun;
            ids.insert(std::this_thread::get_id());
            allBegun.notify_all();
            allBegun.wait_for(guard, std::chrono::seconds(20), [&] { return begun >= kThreads; });
            return VLE_SUCCESS;
        },
        [](int32_t, int32_t) { return true; });
    EXPECT_EQ(code, VLE_SUCCESS);
    EXPECT_EQ(ids.size(), size_t(kThreads));
}

TEST(PSTileWorkersThreadedTest, TilesAheadStopAtACancelOrAFailedBand)
{
    struct Case {
        const char* name;
        int32_t threads;
        int32_t stopPrepare; // prepare answers -1 for this tile (or throws)
        int32_t stopFinish; // finish answers false for this tile
        int32_t failTile; // bands of this tile fail, and every band after it
        bool throwInPrepare;
        VLE_ERROR_CODE expected;
        int32_t firstLastFinished, lastLastFinished; // the last tile finished lies between
    };
    // The window holds three tiles: tile t is prepared once tile t - 3 is finished.
    static_assert(PSTileWorkers::kSlots == 3);
    const Case cases[] = {
        { "a cancel before a tile is served", 4, 5, -1, -1, false, VLE_CANCELLED, 2, 2 },
        { "a cancel before a tile is served, one thread", 1, 5, -1, -1, false, VLE_CANCELLED, 4,
            4 },
        { "a cancel as a tile is handed back", 4, -1, 4, -1, false, VLE_CANCELLED, 3, 3 },
        // The failing tile is never finished; the tiles before it in flight (4 and 5) may not
        // be: a failed band of tile 6 can come back while a band of tile 4 is still converted.
        { "a failed band: the first tile's topmost", 4, -1, -1, 6, false, VLE_BAD_ARGUMENT, 3,
            5 },
        { "a failed band, one thread", 1, -1, -1, 6, false, VLE_BAD_ARGUMENT, 5, 5 },
        { "an exception in prepare", 3, 3, -1, -1, true, VLE_SUCCESS, 0, 0 },
    };
    constexpr int32_t kTiles = 12;
    constexpr int32_t kRows = 128;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PSTileWorkers workers(c.threads);
        std::atomic<int32_t> lastPrepared { -1 }, lastFinished { -1 };
        const auto prepare = [&](int32_t tile, int32_t) {
            lastPrepared = tile;
            if (tile == c.stopPrepare && c.throwInPrepare)
                throw std::runtime_error("host gone");
            return tile == c.stopPrepare ? -1 : kRows;
        };
        const auto convert = [&](int32_t tile, int32_t, int32_t top, int32_t bottom) {
            if (c.failTile < 0 || tile < c.failTile)
                return VLE_SUCCESS;
            // Later failures answer differently: only the first tile's topmost one counts.
            if (tile > c.failTile)
                return VLE_UNSUPPORTED;
            if (top == 0 && bottom < kRows)
                return VLE_SUCCESS;
            return top <= kRows / 4 ? VLE_BAD_ARGUMENT : VLE_NO_CONVERSION_PATH;
        };
        const auto finish = [&](int32_t tile, int32_t) {
            if (tile == c.stopFinish)
                return false;
            lastFinished = tile;
            return true;
        };
        if (c.throwInPrepare) {
            EXPECT_THROW(VL_IgnoreError(workers.runAhead(kTiles, prepare, convert, finish),
                             "the preparation throws before the run answers"),
                std::runtime_error);
        } else {
            EXPECT_EQ(workers.runAhead(kTiles, prepare, convert, finish), c.expected);
        }
        EXPECT_GE(lastFinished.load(), c.firstLastFinished);
        EXPECT_LE(lastFinished.load(), c.lastLastFinished);
        if (c.stopPrepare >= 0) {
            EXPECT_EQ(lastPrepared.load(), c.stopPrepare) << "nothing prepared after the stop";
        }
        // The workers serve the next run.
        AheadLog log({ 320, 5, 320, 320 }, c.threads);
        EXPECT_EQ(log.run(workers), VLE_SUCCESS);
    }
}

} // namespace ps_tile_workers_threaded_test
