/*
 * Checks the clamps that limit integer sums to a channel's full scale and the casts between 32-bit
 * channels and reals, then has eight threads race through the 8-bit YCbCr conversions and the
 * 8-bit clamp. The single-threaded tests compare fixed inputs with exact results. The threaded one
 * gathers each thread's bytes, compares them across threads and pins a few to values worked out by
 * hand.
 */
#include "CS_Scale.h"

#include "CS_YCbCr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <latch>
#include <limits>
#include <thread>
#include <vector>

namespace cs_scale_test {
using namespace VL;

constexpr uint32_t kFull32 = uint32_t(1) << 30;

TEST(ColorScaleTest, ClampFFLimitsEveryInt)
{
    struct Case {
        int32_t in;
        int expected;
    };
    // Inside the table (-128..383), at its ends, and beyond them where the 8-bit YCbCr sums
    // reach (down to -135, up to 480) and further.
    constexpr Case kCases[]
        = { { std::numeric_limits<int32_t>::min(), 0 }, { -135, 0 }, { -129, 0 }, { -128, 0 },
              { -1, 0 }, { 0, 0 }, { 1, 1 }, { 200, 200 }, { 255, 255 }, { 256, 255 }, { 383, 255 },
              { 384, 255 }, { 480, 255 }, { std::numeric_limits<int32_t>::max(), 255 } };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(VL_ClampFF(c.in), c.expected);
    }
}

TEST(ColorScaleTest, WideClampsLimitToFullScale)
{
    EXPECT_EQ(VL_Clamp8000(-1), 0);
    EXPECT_EQ(VL_Clamp8000(12345), 12345);
    // Full scale itself is a legal value, so 32768 passes unchanged and 32769 is the first input
    // to be limited.
    EXPECT_EQ(VL_Clamp8000(32768), 32768);
    EXPECT_EQ(VL_Clamp8000(32769), 32768);
    EXPECT_EQ(VL_Clamp8000(std::numeric_limits<int32_t>::min()), 0);

    EXPECT_EQ(VL_Clamp40000000(-1), 0u);
    EXPECT_EQ(VL_Clamp40000000(int64_t(kFull32) - 1), kFull32 - 1);
    EXPECT_EQ(VL_Clamp40000000(int64_t(kFull32)), kFull32);
    EXPECT_EQ(VL_Clamp40000000(int64_t(kFull32) + 1), kFull32);
    EXPECT_EQ(VL_Clamp40000000(std::numeric_limits<int64_t>::max()), kFull32);
}

TEST(ColorScaleTest, ThirtyTwoBitCasts)
{
    EXPECT_EQ(VL_Cast40000000toReal(kFull32), 1.0);
    EXPECT_EQ(VL_Cast40000000toReal(kFull32 / 2), 0.5);
    EXPECT_EQ(VL_Cast40000000toReal(0), 0.0);

    struct Case {
        const char* name;
        double in;
        uint32_t expected;
    };
    const Case kCases[] = {
        { "one is full scale", 1.0, kFull32 },
        { "half truncates down", 0.5, kFull32 / 2 }, // 536870912.49995
        { "above one limits", 2.0, kFull32 },
        { "negative gives zero", -0.1, 0 },
        { "NaN gives zero", std::nan(""), 0 },
        { "one step", 1.0 / kFull32, 1 }, // 1.0000000000931
        { "just below one step", 0.99999 / kFull32, 0 },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VL_CastRealto40000000(c.in), c.expected);
    }
}

TEST(ColorScaleTest, ThirtyTwoBitCastsRoundTripEveryLatticeValue)
{
    // Dividing by 2^30 is exact in a double, so the cast back yields v plus a fraction below 1,
    // which truncation drops.
    for (uint64_t v = 0; v <= kFull32; v += 104729) {
        ASSERT_EQ(VL_CastRealto40000000(VL_Cast40000000toReal(uint32_t(v))), v);
    }
    // The stride ends at 1073681708, so the value next to full scale needs its own check.
    EXPECT_EQ(VL_CastRealto40000000(VL_Cast40000000toReal(kFull32 - 1)), kFull32 - 1);
}

// Each test runs in a process of its own, so the threads below race to build the tables on
// first use while others build them explicitly.
TEST(ColorTablesThreadedTest, FirstUseFromManyThreadsAgrees)
{
    constexpr int kThreads = 8;
    // The count must equal the number of threads, or arrive_and_wait would never return.
    std::latch start(kThreads);
    // Sized before any thread starts and never resized after, so each thread can fill its own
    // element without a lock.
    std::vector<std::vector<uint8_t>> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it; the locals taken by
        // reference outlive the threads, which are joined below.
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            if (t % 2 == 0)
                VL_InitColorSpaceTables();
            std::vector<uint8_t>& out = results[t];
            for (int v = 0; v < 256; v += 3) {
                uint8_t y, cb, cr, r, g, b;
                VL_RgbToYCbCr_08(uint8_t(v), uint8_t(255 - v), uint8_t(v / 2), y, cb, cr);
                VL_YCbCrToRgb_08(y, cb, cr, r, g, b);
                // The clamp's input runs from -128 at v = 0 to 382 at v = 255.
                out.insert(out.end(), { y, cb, cr, r, g, b, VL_ClampFF(v * 2 - 128) });
            }
        });
    }
    for (std::thread& th : threads)
        th.join();

    // Agreement alone would also pass if every thread were wrong in the same way, hence the fixed
    // values after it.
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(results[t], results[0]) << "thread " << t;
    // v = 0 converts (0, 255, 0): Y = (150 * 255 + 128) >> 8 = 149, Cb = floor(-21547 / 256) +
    // 128 = 43, Cr = floor(-27157 / 256) + 128 = 21; the clamp of -128 is 0.
    ASSERT_GE(results[0].size(), 7u);
    EXPECT_EQ(results[0][0], 149);
    EXPECT_EQ(results[0][1], 43);
    EXPECT_EQ(results[0][2], 21);
    EXPECT_EQ(results[0][6], 0);
}

} // namespace
