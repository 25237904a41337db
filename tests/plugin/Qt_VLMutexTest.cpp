#include "Qt_VLMutex.h"

#include <gtest/gtest.h>

#include <future>

namespace VL {

namespace {

    TEST(Qt_VLMutexTest, IsNotRecursive)
    {
        Qt_VLMutex mutex;
        ASSERT_TRUE(mutex.tryLock());
        // A second take by the holder fails instead of counting up.
        EXPECT_FALSE(mutex.tryLock());
        mutex.unlock();
        EXPECT_TRUE(mutex.tryLock());
        mutex.unlock();
    }

    TEST(Qt_VLMutexThreadedTest, TryLockFailsWhileAnotherThreadHoldsIt)
    {
        Qt_VLMutex mutex;
        mutex.lock();
        EXPECT_FALSE(std::async(std::launch::async, [&] { return mutex.tryLock(); }).get());
        mutex.unlock();
        const bool taken = std::async(std::launch::async, [&] {
            const bool ok = mutex.tryLock();
            if (ok)
                mutex.unlock();
            return ok;
        }).get();
        EXPECT_TRUE(taken);
    }

    TEST(Qt_VLMutexThreadedTest, LockWaitsForTheHolder)
    {
        Qt_VLMutex mutex;
        int shared = 0;
        mutex.lock();
        auto other = std::async(std::launch::async, [&] {
            mutex.lock();
            const int seen = shared;
            mutex.unlock();
            return seen;
        });
        shared = 42;
        mutex.unlock();
        EXPECT_EQ(other.get(), 42);
    }

} // namespace

} // namespace VL
