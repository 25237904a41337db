/*
 * Checks that shareRows runs each row of an inclusive range once, on one thread or on five, and
 * stops reporting after a cancel. Rows count their runs in atomics because several threads may
 * execute them, while the progress object gets by with a plain int.
 */
#include "OXRowSharing.h"

#include "OXProgress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

using namespace VL;

/// Answers a cancel from the given report on; the calling thread's alone.
class CancelAt : public OXProgress {
public:
    explicit CancelAt(int report)
        : m_report(report)
    {
    }
    void start(int32_t) override { }
    // Nonzero asks for the cancel. With m_report at 7 and one step a call, the first six calls
    // return 0 and the seventh 1.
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
        // Without a cancel the limit is 301, which 300 rows never reach.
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
            // With more threads, other rows may be under way at the cancel, so their number is not
            // fixed.
            if (c.threads == 1) {
                EXPECT_EQ(ran, c.cancelAt) << "the serial rows stop after the cancelled report";
            }
        }
    }
}

} // namespace
