#include "Qt_VLMutex.h"

#include "CCParams.h"
#include "QtSystemFactories.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace VL {

namespace qt_vl_mutex_test {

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

    TEST(Qt_VLMutexThreadedTest, AMutexHandedOutAgainIsANewLockToTheLockOrder)
    {
        // The pool hands the mutex given back last out again, at the same address. Taken in
        // opposite orders with another lock before and after that reuse, it must count as two
        // locks: as one, ThreadSanitizer reports a lock-order inversion no run can reach.
        Qt_VLMutexFactory factory;
        const CCParams_Mutex record;
        const auto take = [&] {
            auto* mutex = static_cast<Mutex*>(factory.instantiate(&record));
            EXPECT_EQ(mutex->create(record), VLE_SUCCESS);
            return mutex;
        };
        Mutex* other = take();
        Mutex* first = take();
        std::thread([&] {
            first->lock();
            other->lock();
            other->unlock();
            first->unlock();
        }).join();
        factory.dispose(first);
        Mutex* second = take();
        ASSERT_EQ(second, first) << "the pool made a new mutex instead of reusing one";
        std::thread([&] {
            other->lock();
            second->lock();
            second->unlock();
            other->unlock();
        }).join();
        factory.dispose(second);
        factory.dispose(other);
    }

} // namespace

} // namespace VL
