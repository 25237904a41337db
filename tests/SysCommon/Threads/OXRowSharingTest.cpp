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

TEST(OXRowSharingThreadedTest, HelpersStopOnACancelWhileTheReportingThreadIsBusy)
{
    // The calling thread, which alone reports, is held in its first row once the cancel is
    // asked for: the helpers must hear it from their own polls, not go on through the rows.
    constexpr int kRows = 2000;
    std::vector<std::atomic<int>> runs(kRows);
    std::atomic<int> inRow { 0 };
    PollingProgress watch;
    const bool whole = shareRows(0, kRows - 1, 4, &watch, [&](int32_t thread, int32_t row) {
        inRow.fetch_add(1);
        runs[size_t(row)].fetch_add(1);
        if (thread == 0 && !watch.cancelRequested()) {
            watch.request();
            // Until the helpers have left their rows: those that poll stop there.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (inRow.load() > 1 && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
        } else {
            // A row's work: long enough that the helpers cannot pass every row at once.
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
            while (std::chrono::steady_clock::now() < until) { }
        }
        inRow.fetch_sub(1);
    });
    int ran = 0;
    for (const std::atomic<int>& r : runs) {
        EXPECT_LE(r.load(), 1);
        ran += r.load();
    }
    EXPECT_FALSE(whole);
    EXPECT_EQ(watch.taken, 1) << "one report took the cancel";
    EXPECT_LT(ran, kRows / 2) << "the helpers stopped at their next row";
}

} // namespace
