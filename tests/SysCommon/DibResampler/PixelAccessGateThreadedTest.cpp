#include "PixelAccessGate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace pixel_access_gate_threaded_test {

using namespace VL;

/// Whether `entered` is ready within 10 s.
bool readySoon(std::future<void>& entered)
{
    return entered.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
}

TEST(PixelAccessGateThreadedTest, WritersShareItAndReadersShareIt)
{
    // A render's rows are written by several threads at once, and several views may read at
    // once: a second holder of the same kind enters while the first still holds the gate.
    for (const bool write : { true, false }) {
        SCOPED_TRACE(write ? "writers" : "readers");
        PixelAccessGate& gate = PixelAccessGate::instance();
        write ? gate.lockWrite() : gate.lockRead();
        std::promise<void> release;
        std::promise<void> enteredPromise;
        std::future<void> entered = enteredPromise.get_future();
        std::thread second([&] {
            write ? gate.lockWrite() : gate.lockRead();
            enteredPromise.set_value();
            release.get_future().wait();
            write ? gate.unlockWrite() : gate.unlockRead();
        });
        EXPECT_TRUE(readySoon(entered)) << "the second entered while the first holds it";
        release.set_value();
        second.join();
        write ? gate.unlockWrite() : gate.unlockRead();
    }
}

TEST(PixelAccessGateThreadedTest, AReaderNeverSeesARowBeingWritten)
{
    // Writers fill rows of their own with one value at a time; readers check that every row
    // holds one value throughout, and that no writer holds the gate while they do. Plain
    // writes and reads, so that a race the gate lets through is also one for the sanitizer.
    constexpr int kWriters = 4;
    constexpr int kReaders = 2;
    constexpr int kRounds = 400;
    constexpr size_t kWidth = 256;
    std::vector<std::vector<int>> rows(kWriters, std::vector<int>(kWidth, 0));
    std::atomic<int> writersIn { 0 };
    std::atomic<int> readersIn { 0 };
    std::atomic<int> wrongs { 0 };
    std::atomic<int> writersLeft { kWriters };
    std::vector<std::thread> threads;
    (void)PixelAccessGate::instance();
    for (int w = 0; w < kWriters; ++w)
        threads.emplace_back([&, w] {
            for (int round = 1; round <= kRounds; ++round) {
                const PixelAccessGate::WriteLocker writing;
                writersIn.fetch_add(1);
                if (readersIn.load() != 0)
                    wrongs.fetch_add(1);
                std::fill(rows[size_t(w)].begin(), rows[size_t(w)].end(), round);
                writersIn.fetch_sub(1);
            }
            writersLeft.fetch_sub(1);
        });
    for (int r = 0; r < kReaders; ++r)
        threads.emplace_back([&] {
            // Reads at least once after every writer has finished, so that readers and
            // writers meet however the threads are scheduled.
            for (bool last = false; !last;) {
                last = writersLeft.load() == 0;
                const PixelAccessGate::ReadLocker reading;
                readersIn.fetch_add(1);
                if (writersIn.load() != 0)
                    wrongs.fetch_add(1);
                for (const std::vector<int>& row : rows)
                    if (std::any_of(row.begin(), row.end(), [&](int v) { return v != row[0]; }))
                        wrongs.fetch_add(1);
                readersIn.fetch_sub(1);
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrongs.load(), 0);
    for (const std::vector<int>& row : rows)
        EXPECT_EQ(row.front(), kRounds) << "every write went through";
}

} // namespace
