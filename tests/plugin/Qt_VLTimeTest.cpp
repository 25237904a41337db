/*
 * Checks a time-of-day object against a clock the tests control. The fixture swaps in fakeClock
 * before a test and takes it out afterwards; a test sets g_now, fills the object through create,
 * current or copy, then reads its parts or elapsed(). Clock readings are milliseconds since
 * midnight. The last test stays outside the fixture and compares with QTime instead.
 */
#include "Qt_VLTime.h"

#include "CCParams.h"

#include <gtest/gtest.h>

#include <atomic>

namespace VL {

namespace qt_vl_time_test {

    // Does no range check, so ms(24, 0, 0, 0) gives 86400000, the first value past the end of a
    // day. Being constexpr, it can fill the constant case tables.
    constexpr int32_t ms(int32_t h, int32_t m, int32_t s, int32_t milli)
    {
        return ((h * 60 + m) * 60 + s) * 1000 + milli;
    }

    // Keeps its value from one test to the next, since SetUp doesn't reset it: set it before a
    // call that reads the clock.
    std::atomic<int32_t> g_now { 0 };
    int32_t fakeClock() { return g_now.load(); }

    /// Drives every Qt_VLTime's clock for one test.
    class Qt_VLTimeTest : public ::testing::Test {
    protected:
        void SetUp() override { Qt_VLTime::setClock(&fakeClock); }
        // The clock is set for the whole class and outlives the fixture, so leaving fakeClock in
        // place would feed g_now to the real-clock test.
        void TearDown() override { Qt_VLTime::setClock(nullptr); }

        // Expects success even for parts out of range, which show only in the stored values. A
        // failed ASSERT here leaves just this helper, and the calling test goes on.
        static void created(Qt_VLTime& time, int32_t h, int32_t m, int32_t s, int32_t milli)
        {
            ASSERT_EQ(time.create(CCParams_Time(h, m, s, milli)), VLE_SUCCESS);
        }
    };

    TEST_F(Qt_VLTimeTest, PartsOutOfRangeGiveTheNullTime)
    {
        struct Case {
            const char* name;
            int32_t h, m, s, milli;
            bool valid;
        };
        constexpr Case kCases[] = {
            { "midnight", 0, 0, 0, 0, true },
            { "last millisecond", 23, 59, 59, 999, true },
            { "24:00", 24, 0, 0, 0, false },
            { "minute 60", 12, 60, 0, 0, false },
            { "second 60", 12, 0, 60, 0, false },
            { "millisecond 1000", 12, 0, 0, 1000, false },
            { "negative hour", -1, 0, 0, 0, false },
            { "negative millisecond", 1, 2, 3, -4, false },
        };
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.name);
            Qt_VLTime time;
            created(time, 7, 8, 9, 10); // something other than null first
            created(time, c.h, c.m, c.s, c.milli);
            // One bad part clears all four: 12:60 has to read as 0:00, not as 12:00.
            EXPECT_EQ(time.hour(), c.valid ? c.h : 0);
            EXPECT_EQ(time.minute(), c.valid ? c.m : 0);
            EXPECT_EQ(time.second(), c.valid ? c.s : 0);
            EXPECT_EQ(time.msecond(), c.valid ? c.milli : 0);
        }
    }

    TEST_F(Qt_VLTimeTest, ANewTimeIsNullAndCountsFromMidnight)
    {
        Qt_VLTime time;
        EXPECT_EQ(time.hour(), 0);
        EXPECT_EQ(time.msecond(), 0);
        g_now = ms(0, 0, 5, 250);
        EXPECT_EQ(time.elapsed(), 5250);
        // 24:00:00.000 is null too.
        created(time, 24, 0, 0, 0);
        g_now = ms(1, 0, 0, 0);
        EXPECT_EQ(time.elapsed(), ms(1, 0, 0, 0));
    }

    TEST_F(Qt_VLTimeTest, ElapsedFromTheStartedTime)
    {
        struct Case {
            const char* name;
            int32_t start, now, elapsed;
        };
        // Across midnight the plain difference is 500 - 86399000 = -86398500; a day's 86400000
        // added to it gives the expected 1500.
        constexpr Case kCases[] = {
            { "same moment", ms(10, 0, 0, 0), ms(10, 0, 0, 0), 0 },
            { "within the day", ms(10, 0, 0, 0), ms(10, 0, 1, 500), 1500 },
            { "across midnight", ms(23, 59, 59, 0), ms(0, 0, 0, 500), 1500 },
            { "from the last millisecond", ms(23, 59, 59, 999), ms(0, 0, 0, 0), 1 },
        };
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.name);
            Qt_VLTime time;
            // Must come before current(), which takes the start from the clock.
            g_now = c.start;
            time.current();
            g_now = c.now;
            EXPECT_EQ(time.elapsed(), c.elapsed);
        }
    }

    TEST_F(Qt_VLTimeTest, CurrentTakesTheClocksTimeOfDay)
    {
        Qt_VLTime time;
        g_now = ms(13, 14, 15, 16);
        time.current();
        EXPECT_EQ(time.hour(), 13);
        EXPECT_EQ(time.minute(), 14);
        EXPECT_EQ(time.second(), 15);
        EXPECT_EQ(time.msecond(), 16);
    }

    TEST_F(Qt_VLTimeTest, CopyTakesTheOthersParts)
    {
        Qt_VLTime source;
        created(source, 21, 22, 23, 24);
        Qt_VLTime copy;
        ASSERT_EQ(copy.copy(source), VLE_SUCCESS);
        EXPECT_EQ(copy.hour(), 21);
        EXPECT_EQ(copy.minute(), 22);
        EXPECT_EQ(copy.second(), 23);
        EXPECT_EQ(copy.msecond(), 24);
        // 21:22:24.000 less the copied 21:22:23.024 leaves 976 ms.
        g_now = ms(21, 22, 24, 0);
        EXPECT_EQ(copy.elapsed(), 976);
    }

    TEST_F(Qt_VLTimeTest, ARecordOfAnotherKindIsRefused)
    {
        Qt_VLTime time;
        created(time, 1, 2, 3, 4);
        // Unlike parts out of range, a record of the wrong kind returns an error and leaves the
        // earlier time as it was.
        EXPECT_EQ(time.create(CCParams_Mutex()), VLE_BAD_ARGUMENT);
        EXPECT_EQ(time.hour(), 1);
    }

    TEST(Qt_VLTimeRealClockTest, FollowsTheLocalTimeOfDay)
    {
        // Bracketed by Qt's own clock; a midnight between the readings is the one case the
        // bracket cannot hold, so that case only checks the range.
        const int32_t before = QTime::currentTime().msecsSinceStartOfDay();
        Qt_VLTime time;
        time.current();
        const int32_t after = QTime::currentTime().msecsSinceStartOfDay();
        const int32_t stored
            = ((time.hour() * 60 + time.minute()) * 60 + time.second()) * 1000 + time.msecond();
        // A smaller second reading means midnight passed in between, so the stored time may belong
        // to either day.
        if (before <= after) {
            EXPECT_GE(stored, before);
            EXPECT_LE(stored, after);
        } else {
            EXPECT_LT(stored, ms(24, 0, 0, 0));
        }
        EXPECT_GE(time.elapsed(), 0);
    }

} // namespace

} // namespace VL
