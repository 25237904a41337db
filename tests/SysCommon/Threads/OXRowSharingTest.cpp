#include "OXRowSharing.h"

#include "OXProgress.h"
#include "TestProgress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace ox_row_sharing_test {

using namespace VL;

/// Answers a cancel from the given report on; the calling thread's alone.
class CancelAt : public OXProgress {
public:
    explicit CancelAt(int report)
        : m_report(report)
    {
    }
    void start(int32_t) override { }
    int32_t progressRelative(int32_t steps) override
    {
        reports += steps;
        return reports >= m_report ? 1 : 0;
    }
    int reports = 0;

private:
    int m_report;
};

TEST(OXRowSharingThreadedTest, SharedRowsEachRunOnceAndStopOnACancel)
{
    struct Case {
        const char* name;
        int threads;
        int cancelAt; // 0: never
    };
    const Case cases[] = {
        { "one thread", 1, 0 },
        { "five threads", 5, 0 },
        { "one thread, cancel", 1, 7 },
        { "five threads, cancel", 5, 7 },
    };
    constexpr int kRows = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::atomic<int>> runs(kRows);
        CancelAt watch(c.cancelAt > 0 ? c.cancelAt : kRows + 1);
        const bool whole = shareRows(10, 10 + kRows - 1, c.threads, &watch,
            [&](int32_t, int32_t row) { runs[size_t(row - 10)].fetch_add(1); });
        int ran = 0;
        for (const std::atomic<int>& r : runs) {
            EXPECT_LE(r.load(), 1);
            ran += r.load();
        }
        if (c.cancelAt == 0) {
            EXPECT_TRUE(whole);
            EXPECT_EQ(ran, kRows);
            EXPECT_EQ(watch.reports, kRows);
        } else {
            EXPECT_FALSE(whole);
            EXPECT_EQ(watch.reports, c.cancelAt) << "no report after the cancel";
            if (c.threads == 1) {
                EXPECT_EQ(ran, c.cancelAt) << "the serial rows stop after the cancelled report";
            }
        }
    }
}

/// Counts the polls that heard the request: only the helpers poll while the calling thread is
/// held in its row.
class HeardPolls : public PollingProgress {
public:
    bool cancelRequested() const override
    {
        const bool requested = PollingProgress::cancelRequested();
        if (requested)
            heard.fetch_add(1);
        return requested;
    }
    mutable std::atomic<int> heard { 0 };
};

TEST(OXRowSharingThreadedTest, HelpersStopOnACancelWhileTheReportingThreadIsBusy)
{
    // The calling thread, which alone reports, asks for the cancel in its first row and stays
    // there until a helper has heard it from its own poll (or the helpers have drawn every
    // row, which is the fault). The helpers' rows wait for the request, so that each helper
    // is in one row at the most when it comes: after it, every thread stops after its current
    // row, so no more rows run than there are threads, however the threads are scheduled.
    constexpr int kRows = 2000;
    constexpr int kThreads = 4;
    std::vector<std::atomic<int>> runs(kRows);
    std::atomic<int> inRow { 0 };
    std::atomic<int> started { 0 };
    std::atomic<bool> requested { false };
    HeardPolls watch;
    const bool whole = shareRows(0, kRows - 1, kThreads, &watch, [&](int32_t thread, int32_t row) {
        inRow.fetch_add(1);
        runs[size_t(row)].fetch_add(1);
        started.fetch_add(1);
        if (thread == 0 && !requested.load()) {
            watch.request();
            requested.store(true);
            requested.notify_all();
            // A hang guard only: the verdict below holds whenever this row ends.
            const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!(inRow.load() == 1 && (watch.heard.load() > 0 || started.load() == kRows))
                && std::chrono::steady_clock::now() < guard)
                std::this_thread::yield();
        } else {
            requested.wait(false);
        }
        inRow.fetch_sub(1);
    });
    // Which rows ran is the scheduler's choice; how many ran is not.
    int ran = 0;
    for (const std::atomic<int>& r : runs) {
        EXPECT_LE(r.load(), 1);
        ran += r.load();
    }
    EXPECT_FALSE(whole);
    EXPECT_EQ(watch.taken, 1) << "one report took the cancel";
    EXPECT_GT(watch.heard.load(), 0) << "a helper heard the cancel from its own poll";
    EXPECT_GE(ran, 1);
    EXPECT_LE(ran, kThreads) << "each thread stopped after the row it was in";
}

} // namespace
