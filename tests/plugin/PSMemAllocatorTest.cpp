/*
 * Checks how PSMemAllocator chooses between the host's buffer procedures and the heap, and when it
 * hands a host buffer back. A test sets up a FakeBufferHost, ties it to procedure table N through
 * FakeCall<N>, and passes that record to beginFilterCall. From then on allocations reach the host
 * through static functions in HostSlot<N>, which count the call and forward it. The host and the
 * count are static per N, so FakeCall must be constructed before the record is used, and the tests
 * each take different numbers.
 */
#include "PSMemAllocator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace VL {

namespace ps_mem_allocator_test {

    /// A host's buffer procedures over buffers of its own. Each instance N has a procedure
    /// table of its own, so that a test can tell which call's table served a request.
    struct FakeBufferHost {
        // Each mode other than normal breaks one step: refuse returns an error code, zeroId
        // reports success with a null id, noLock creates a buffer but yields no address, and
        // misaligned yields an address one byte past the start.
        enum class Mode { normal, refuse, zeroId, noLock, misaligned };

        struct Buffer {
            std::unique_ptr<unsigned char[]> bytes;
            // Locks minus unlocks for this buffer; freeBuffer expects it to be back at 0.
            int locks = 0;
        };

        std::mutex lock;
        Mode mode = Mode::normal;
        std::map<uintptr_t, Buffer> buffers;
        // Starts at 1 because the number itself is cast to the id: 0 would be a null id, which is
        // what zeroId mode hands out.
        uintptr_t nextId = 1;
        int allocations = 0, locks = 0, unlocks = 0, frees = 0;
        // One entry per host call, in order, so that the threaded test can check afterwards which
        // threads came in.
        std::vector<std::thread::id> callers;

        // Call this only with the mutex held, since the vector has no protection of its own.
        void called() { callers.push_back(std::this_thread::get_id()); }

        int16_t allocate(int32_t size, OXBufferID* id)
        {
            std::lock_guard<std::mutex> guard(lock);
            called();
            ++allocations;
            if (mode == Mode::refuse)
                return -108;
            if (mode == Mode::zeroId) {
                *id = nullptr;
                // Success with a null id: the return code alone doesn't tell the caller that it
                // has a buffer.
                return 0;
            }
            // One byte more so that a misaligned address can be handed out.
            buffers[nextId].bytes = std::make_unique<unsigned char[]>(size_t(size) + 1);
            *id = reinterpret_cast<OXBufferID>(nextId++);
            return 0;
        }
        void* lockBuffer(OXBufferID id)
        {
            std::lock_guard<std::mutex> guard(lock);
            called();
            ++locks;
            auto it = buffers.find(reinterpret_cast<uintptr_t>(id));
            // The attempt is already counted, but the buffer's own lock count stays 0, so it can
            // be freed without an unlock.
            if (it == buffers.end() || mode == Mode::noLock)
                return nullptr;
            ++it->second.locks;
            // The misaligned address still counts as a lock, so the caller has to unlock before it
            // frees.
            return it->second.bytes.get() + (mode == Mode::misaligned ? 1 : 0);
        }
        void unlockBuffer(OXBufferID id)
        {
            std::lock_guard<std::mutex> guard(lock);
            called();
            ++unlocks;
            auto it = buffers.find(reinterpret_cast<uintptr_t>(id));
            // A fatal assertion leaves only this function, which is enough to keep the end
            // iterator from being dereferenced below.
            ASSERT_NE(it, buffers.end());
            --it->second.locks;
        }
        void freeBuffer(OXBufferID id)
        {
            std::lock_guard<std::mutex> guard(lock);
            called();
            ++frees;
            auto it = buffers.find(reinterpret_cast<uintptr_t>(id));
            ASSERT_NE(it, buffers.end());
            EXPECT_EQ(it->second.locks, 0) << "freed while locked";
            // Erasing also destroys the bytes, so an empty map means that all buffers came back.
            buffers.erase(it);
        }
        // Takes the mutex itself, which isn't recursive, so the methods above must not call it
        // while they hold their guard.
        int hostCalls()
        {
            std::lock_guard<std::mutex> guard(lock);
            return allocations + locks + unlocks + frees;
        }
    };

    /// Procedure table N over a host; counts the calls that went through this table.
    template <int N> struct HostSlot {
        // The procedures are plain functions with no context argument, so a static pointer is
        // their only way to find the host.
        static inline FakeBufferHost* host = nullptr;
        static inline std::atomic<int> calls { 0 };
        static int16_t allocate(int32_t size, OXBufferID* id)
        {
            ++calls;
            return host->allocate(size, id);
        }
        static void* lock(OXBufferID id, OXBool)
        {
            ++calls;
            return host->lockBuffer(id);
        }
        static void unlock(OXBufferID id)
        {
            ++calls;
            host->unlockBuffer(id);
        }
        static void free(OXBufferID id)
        {
            ++calls;
            host->freeBuffer(id);
        }
        static inline OXBufferProcs procs { &allocate, &lock, &unlock, &free };
    };

    /// A filter record whose buffer procedures are those of host N.
    template <int N> struct FakeCall {
        explicit FakeCall(FakeBufferHost& host)
        {
            // Redirects the whole table: a second FakeCall with the same N would take over from
            // the first. The count is reset because it outlives a single test or loop pass.
            HostSlot<N>::host = &host;
            HostSlot<N>::calls = 0;
            record.bufferProcs = &HostSlot<N>::procs;
        }
        FilterRecord record {};
    };

    TEST(PSMemAllocatorTest, OutsideAFilterCallEveryBlockIsTheHeaps)
    {
        FakeBufferHost host;
        FakeCall<0> call(host);
        PSMemAllocator allocator;
        // Before any call, and after one ended.
        void* before = allocator.allocate(64);
        allocator.beginFilterCall(call.record);
        allocator.endFilterCall();
        void* after = allocator.allocate(64);
        ASSERT_NE(before, nullptr);
        ASSERT_NE(after, nullptr);
        std::memset(before, 0xab, 64);
        EXPECT_EQ(allocator.heapBlockCount(), 2u);
        allocator.free(before);
        allocator.free(after);
        EXPECT_EQ(allocator.heapBlockCount(), 0u);
        EXPECT_EQ(host.hostCalls(), 0);
    }

    TEST(PSMemAllocatorTest, DuringAFilterCallBlocksAreHostBuffers)
    {
        FakeBufferHost host;
        FakeCall<1> call(host);
        PSMemAllocator allocator;
        allocator.beginFilterCall(call.record);
        // Costs two host calls, one to allocate and one to lock, as the counters below confirm.
        void* block = allocator.allocate(100);
        ASSERT_NE(block, nullptr);
        std::memset(block, 0xcd, 100);
        EXPECT_EQ(allocator.hostBlockCount(), 1u);
        EXPECT_EQ(host.allocations, 1);
        EXPECT_EQ(host.locks, 1);
        allocator.free(block);
        allocator.endFilterCall();
        // Read after endFilterCall, so the test leaves open whether free or the end of the call
        // gives the buffer back.
        EXPECT_EQ(host.unlocks, 1);
        EXPECT_EQ(host.frees, 1);
        EXPECT_TRUE(host.buffers.empty());
        EXPECT_EQ(allocator.hostBlockCount(), 0u);
    }

    TEST(PSMemAllocatorTest, ARequestTheHostDoesNotFullyServeGoesToTheHeap)
    {
        struct Case {
            const char* name;
            FakeBufferHost::Mode mode;
            int expectedFrees; ///< buffers the allocator handed back at once
        };
        // In the first two cases no buffer was created, so there is nothing to free. In the last
        // two the host holds a buffer that is of no use, and it must go back once.
        constexpr Case kCases[] = {
            { "host refuses", FakeBufferHost::Mode::refuse, 0 },
            { "no buffer id", FakeBufferHost::Mode::zeroId, 0 },
            { "buffer cannot be locked", FakeBufferHost::Mode::noLock, 1 },
            { "misaligned buffer", FakeBufferHost::Mode::misaligned, 1 },
        };
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.name);
            FakeBufferHost host;
            host.mode = c.mode;
            FakeCall<2> call(host);
            PSMemAllocator allocator;
            allocator.beginFilterCall(call.record);
            void* block = allocator.allocate(32);
            ASSERT_NE(block, nullptr);
            std::memset(block, 0, 32);
            EXPECT_EQ(allocator.heapBlockCount(), 1u);
            EXPECT_EQ(allocator.hostBlockCount(), 0u);
            // Checked before the block is freed, so the give-back has to happen inside allocate
            // itself.
            EXPECT_EQ(host.frees, c.expectedFrees);
            EXPECT_TRUE(host.buffers.empty());
            allocator.free(block);
            allocator.endFilterCall();
        }
    }

    TEST(PSMemAllocatorTest, SizesAboveInt32MaxAndRecordsWithoutProceduresUseTheHeap)
    {
        FakeBufferHost host;
        FakeCall<3> call(host);
        PSMemAllocator allocator;
        allocator.beginFilterCall(call.record);
        // Not touched, so the heap only reserves it.
        void* big = allocator.allocate(uint64_t(INT32_MAX) + 1);
        // The size is 2147483648, one more than the procedure's int32_t size can carry. The heap
        // may fail to provide that much, so null is accepted here; the host must not be asked
        // either way.
        if (big != nullptr) {
            EXPECT_EQ(allocator.heapBlockCount(), 1u);
            allocator.free(big);
        }
        EXPECT_EQ(host.allocations, 0);
        allocator.endFilterCall();

        // Value-initialised, so its procedure pointer is null, and the same allocator has to cope
        // with it after a call that had procedures.
        FilterRecord bare {};
        allocator.beginFilterCall(bare);
        void* block = allocator.allocate(16);
        EXPECT_EQ(allocator.heapBlockCount(), 1u);
        allocator.free(block);
        allocator.endFilterCall();
        EXPECT_EQ(host.hostCalls(), 0);
    }

    TEST(PSMemAllocatorTest, ABufferFreedAfterItsCallGoesBackInTheNextCall)
    {
        FakeBufferHost host;
        // Two tables over one host: the totals are shared, while each slot's count shows which
        // record was used.
        FakeCall<4> callA(host);
        FakeCall<5> callB(host);
        PSMemAllocator allocator;
        allocator.beginFilterCall(callA.record);
        void* block = allocator.allocate(48);
        allocator.endFilterCall();
        ASSERT_EQ(HostSlot<4>::calls, 2); // allocate and lock

        // Between calls the host's procedures are not valid: nothing is called.
        allocator.free(block);
        EXPECT_EQ(host.hostCalls(), 2);
        // The block stops counting as soon as it is freed, although the host still has the buffer
        // until the next call.
        EXPECT_EQ(allocator.hostBlockCount(), 0u);

        // The record of the later call serves the give-back.
        allocator.beginFilterCall(callB.record);
        // Already 2 before anything is allocated, so beginFilterCall does the pending give-back
        // itself.
        EXPECT_EQ(HostSlot<5>::calls, 2); // unlock and free
        EXPECT_TRUE(host.buffers.empty());
        allocator.endFilterCall();
        EXPECT_EQ(HostSlot<4>::calls, 2);
    }

    TEST(PSMemAllocatorTest, AtDestructionHostBuffersAreAbandonedAndHeapBlocksFreed)
    {
        FakeBufferHost host;
        FakeCall<6> call(host);
        {
            PSMemAllocator allocator;
            allocator.beginFilterCall(call.record);
            void* outstanding = allocator.allocate(24);
            void* waiting = allocator.allocate(24);
            allocator.endFilterCall();
            // Freed between calls, so it is pending when the allocator is destroyed, whereas the
            // other buffer was never freed.
            allocator.free(waiting);
            // Heap blocks left outstanding are freed by the destructor (the leak check sees it).
            allocator.allocate(40);
            allocator.allocate(1);
            EXPECT_NE(outstanding, nullptr);
        }
        EXPECT_EQ(host.unlocks, 0);
        EXPECT_EQ(host.frees, 0);
        // Both buffers remain in the fake host's map, which releases their memory when the host
        // goes out of scope.
        EXPECT_EQ(host.buffers.size(), 2u); // still the host's
    }

    TEST(PSMemAllocatorTest, NullAndForeignAddressesAreIgnored)
    {
        PSMemAllocator allocator;
        void* block = allocator.allocate(8);
        int local = 0;
        allocator.free(nullptr);
        // A stack address: the allocator has to recognise that it never handed this out, as
        // passing it to the heap would be undefined.
        allocator.free(&local);
        EXPECT_EQ(allocator.heapBlockCount(), 1u);
        allocator.free(block);
        allocator.free(block); // the second time it is foreign
        EXPECT_EQ(allocator.heapBlockCount(), 0u);
    }

    TEST(PSMemAllocatorThreadedTest, OtherThreadsNeverCallTheHost)
    {
        FakeBufferHost host;
        FakeCall<7> call(host);
        PSMemAllocator allocator;
        // Begun on the test's thread, which thereby becomes the one allowed to reach the host.
        allocator.beginFilterCall(call.record);
        void* hostBlock = allocator.allocate(64);
        ASSERT_EQ(allocator.hostBlockCount(), 1u);
        const int callsBefore = host.hostCalls();

        // A worker during the call: its own blocks come from the heap, and a host buffer it
        // frees waits for the host's thread.
        std::async(std::launch::async, [&] {
            void* block = allocator.allocate(64);
            EXPECT_EQ(allocator.heapBlockCount(), 1u);
            allocator.free(block);
            allocator.free(hostBlock);
        }).get();
        // Waiting on the future has already finished the worker, so this total can't change under
        // the comparison.
        EXPECT_EQ(host.hostCalls(), callsBefore);

        // Hands back the buffer the worker freed, now on the thread that began the call.
        allocator.endFilterCall();
        EXPECT_EQ(host.frees, 1);
        EXPECT_TRUE(host.buffers.empty());
        for (std::thread::id caller : host.callers)
            EXPECT_EQ(caller, std::this_thread::get_id());
    }

} // namespace

} // namespace VL
