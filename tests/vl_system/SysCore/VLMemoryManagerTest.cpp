/*
 * Tests a typed block manager: what it requests from a user allocator or the global operators, how
 * it counts bytes, which objects it destroys, and which errors it returns, records or throws. The
 * evidence comes from logs: a recording allocator keeps sizes and pointers, and tracked objects
 * keep the addresses of those destroyed. Apart from the tests of VL_MemAlloc and VL_MemFree, each
 * test builds its own application, so a recorded error or a stop stays with that application.
 */
#include "VLMemoryManager.h"

#include "MemoryAllocator.h"
#include "VLMemAlloc.h"
#include "VLTestApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

namespace VL {
namespace vl_memory_manager_test {

    using TestApp = VL::Test::VLTestApp;

    /// User allocator over malloc that records every request; `failing` makes it answer null.
    class RecordingAllocator : public MemoryAllocator {
    public:
        void* allocate(uint64_t size) override
        {
            // Noted before the outcome is decided, so a refused request is in the log as well.
            requests.push_back(size);
            return failing ? nullptr : std::malloc(size);
        }
        void free(void* block) override
        {
            freed.push_back(block);
            std::free(block);
        }

        bool failing = false;
        std::vector<uint64_t> requests;
        std::vector<void*> freed;
    };

    /// Logs the address of each destroyed object; construction number `throwAt` throws
    /// `Failure` (counting from 1 since the last reset).
    template <class Failure> struct Logged {
        // The count goes up before the throw, so the failing construction is included in
        // `constructed`. Its destructor never runs, as the object was not completed, so it is
        // missing from `destroyed`: with throwAt 3, three are counted and two logged.
        Logged()
        {
            if (++constructed == throwAt)
                throw Failure("constructor failure");
        }
        // The address is kept for comparison; the object behind it is gone and must not be read.
        ~Logged() { destroyed.push_back(this); }
        static void reset()
        {
            constructed = 0;
            throwAt = -1;
            destroyed.clear();
        }
        double payload = 0;
        // Each Failure type has its own set of these statics, so Tracked and Starving do not
        // disturb each other. They are not synchronised: use such objects from one thread at a
        // time.
        static inline int constructed = 0;
        // Counting begins at 1, so -1 is never reached and means that no constructor throws.
        static inline int throwAt = -1;
        static inline std::vector<const void*> destroyed;
    };
    // Accepts the message that Logged passes, which std::bad_alloc has no standard constructor
    // for, and drops it. Being a bad_alloc is what matters: the manager treats it as lack of
    // memory.
    struct BadAlloc : std::bad_alloc {
        explicit BadAlloc(const char*) { }
    };
    using Tracked = Logged<std::runtime_error>;
    using Starving = Logged<BadAlloc>;

    // A round size keeps the byte counts easy to check, and the destructor counts its calls.
    struct Block64 {
        char bytes[64];
        ~Block64() { ++destroyed; }
        static inline int destroyed = 0;
    };
    static_assert(sizeof(Block64) == 64);

    class VLMemoryManagerTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            Tracked::reset();
            Starving::reset();
            Block64::destroyed = 0;
        }

        // As a fixture member it outlives an application that is local to a test body, which may
        // still hand blocks back to it while being destroyed.
        RecordingAllocator allocator;
    };

    TEST_F(VLMemoryManagerTest, UserAllocatorIsAskedForEightMoreBytesThanTheObjects)
    {
        TestApp app(&allocator);
        VLMemoryManager* manager = app.getMemoryManager();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->getMemoryAllocator(), &allocator);

        Block64* block = manager->alloc<Block64>(1);
        ASSERT_NE(block, nullptr);
        // 64 bytes for the object and 8 more make 72; the total below leaves the 8 out and reads
        // 64.
        EXPECT_EQ(allocator.requests, (std::vector<uint64_t> { 72 }));
        EXPECT_EQ(manager->getTotalBytes(), 64u);

        EXPECT_EQ(manager->free(block), VLE_SUCCESS);
        EXPECT_EQ(Block64::destroyed, 1);
        EXPECT_EQ(allocator.freed.size(), 1u);
        EXPECT_EQ(manager->getTotalBytes(), 0u);
    }

    TEST_F(VLMemoryManagerTest, ArrayIsDestroyedElementByElementAndItsBlockFreedOnce)
    {
        TestApp app(&allocator);
        VLMemoryManager* manager = app.getMemoryManager();
        Tracked* objects = manager->alloc<Tracked>(3);
        // The 8 extra bytes are added once per block, not once per element.
        EXPECT_EQ(allocator.requests, (std::vector<uint64_t> { 3 * sizeof(Tracked) + 8 }));
        EXPECT_EQ(manager->getTotalBytes(), 3 * sizeof(Tracked));
        EXPECT_EQ(Tracked::constructed, 3);

        EXPECT_EQ(manager->free(objects), VLE_SUCCESS);
        // Elements go first to last here, the reverse of the order used when a constructor throws.
        EXPECT_EQ(
            Tracked::destroyed, (std::vector<const void*> { objects, objects + 1, objects + 2 }));
        // The allocator gets back the very pointer that alloc() returned, so the extra bytes do
        // not sit in front of the objects.
        EXPECT_EQ(allocator.freed, (std::vector<void*> { objects }));
    }

    TEST_F(VLMemoryManagerTest, GlobalOperatorsServeWhenThereIsNoUserAllocator)
    {
        TestApp app;
        VLMemoryManager* manager = app.getMemoryManager();
        EXPECT_EQ(manager->getMemoryAllocator(), nullptr);
        int* numbers = manager->alloc<int>(5);
        Tracked* single = manager->alloc<Tracked>(1);
        Tracked* triple = manager->alloc<Tracked>(3);
        // The single object and the array of three make the 4 Tracked; the total adds up blocks of
        // different types.
        EXPECT_EQ(manager->getTotalBytes(), 5 * sizeof(int) + 4 * sizeof(Tracked));
        for (int i = 0; i < 5; ++i)
            numbers[i] = i; // the block is writable across its whole size

        EXPECT_EQ(manager->free(numbers), VLE_SUCCESS);
        EXPECT_EQ(manager->free(single), VLE_SUCCESS);
        EXPECT_EQ(manager->free(triple), VLE_SUCCESS);
        EXPECT_EQ(Tracked::destroyed.size(), 4u);
        EXPECT_EQ(manager->getTotalBytes(), 0u);
        EXPECT_EQ(app.Sys_GetLastError(), VLE_SUCCESS);
    }

    TEST_F(VLMemoryManagerTest, FreeingWhatIsNotABlockReportsNineAndFreesNothing)
    {
        TestApp app;
        VLMemoryManager* manager = app.getMemoryManager();
        EXPECT_EQ(manager->free(nullptr), VLE_BAD_ARGUMENT);
        EXPECT_EQ(app.Sys_GetLastError(), VLE_SUCCESS) << "null is not reported";

        int* numbers = manager->alloc<int>(4);
        // Blocks are known by their exact start address, so a pointer into the middle of one
        // counts as unknown, and the block and the total stay as they were.
        EXPECT_EQ(manager->free(numbers + 1), VLE_BAD_ARGUMENT);
        EXPECT_EQ(app.Sys_GetLastError(), VLE_NO_MEMORY_RECORD);
        EXPECT_EQ(manager->getTotalBytes(), 4 * sizeof(int));
        numbers[3] = 7; // still allocated

        EXPECT_EQ(manager->free(numbers), VLE_SUCCESS);
        // The earlier failure left its code behind; without clearing it, the check after the
        // second free would pass on the old value.
        app.setLastError(VLE_SUCCESS, nullptr);
        // The first free removed the record, so the same address is now unknown.
        EXPECT_EQ(manager->free(numbers), VLE_BAD_ARGUMENT);
        EXPECT_EQ(app.Sys_GetLastError(), VLE_NO_MEMORY_RECORD);
        // A bad free is recorded but, unlike a failed allocation, does not stop the application.
        EXPECT_FALSE(app.isStopped());
    }

    TEST_F(VLMemoryManagerTest, AllocatorCanOnlyBeExchangedBeforeFirstUse)
    {
        TestApp app;
        VLMemoryManager* manager = app.getMemoryManager();
        RecordingAllocator other;
        EXPECT_EQ(manager->setMemoryAllocator(&other), VLE_SUCCESS);
        // A second exchange is still accepted, because nothing has been requested in between.
        EXPECT_EQ(manager->setMemoryAllocator(&allocator), VLE_SUCCESS);
        EXPECT_EQ(manager->alloc<int>(0), nullptr) << "a count of 0 gives no block";
        EXPECT_TRUE(allocator.requests.empty());
        // After the call for 0 objects the exchange is refused and the allocator set earlier
        // stays, although it was never asked for memory.
        EXPECT_EQ(manager->setMemoryAllocator(nullptr), VLE_NOT_IMPLEMENTED);
        EXPECT_EQ(manager->getMemoryAllocator(), &allocator);
    }

    TEST_F(VLMemoryManagerTest, FailingUserAllocatorReportsTenAndStopsTheApplication)
    {
        // Set before the application is built, so not a single request can succeed.
        allocator.failing = true;
        TestApp app(&allocator);
        VLMemoryManager* manager = app.getMemoryManager();
        try {
            manager->alloc<Tracked>(2);
            FAIL() << "no exception";
        } catch (const VLSysException& e) {
            EXPECT_STREQ(e.what(), "Memory allocator failed to allocate memory.");
            // The line is compared exactly and tells the failures apart: 116 when the user
            // allocator answers null, 129 when a constructor runs out of memory in a user
            // allocator's block, 106 for the other allocation errors tested below.
            EXPECT_EQ(e.line, 116);
            EXPECT_EQ(e.code, VLE_ALLOCATOR_FAILED);
            EXPECT_NE(std::strstr(e.sourceFile, "VLCoreMemory"), nullptr);
        }
        // No memory came back, so no constructor may have run.
        EXPECT_EQ(Tracked::constructed, 0);
        EXPECT_EQ(app.Sys_GetLastError(), VLE_ALLOCATOR_FAILED);
        EXPECT_TRUE(app.isStopped());
        // The failed attempt counts as use.
        EXPECT_EQ(manager->setMemoryAllocator(nullptr), VLE_NOT_IMPLEMENTED);
        EXPECT_EQ(manager->getTotalBytes(), 0u);
    }

    TEST_F(VLMemoryManagerTest, SizesThatCannotBeHadReportEight)
    {
        struct Case {
            const char* name;
            bool withUserAllocator;
            bool byteCountOverflows; // else only the 8 extra bytes do not fit
        };
        const Case cases[] = {
            { "product overflows, user allocator", true, true },
            { "product overflows, global operators", false, true },
            { "no room for the extra bytes, user allocator", true, false },
            { "no room for the extra bytes, global operators", false, false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Declared ahead of the application so that it is destroyed after it.
            RecordingAllocator recorder;
            TestApp app(c.withUserAllocator ? &recorder : nullptr);
            VLMemoryManager* manager = app.getMemoryManager();
            const uint64_t max = std::numeric_limits<uint64_t>::max();
            try {
                // max / 64 + 1 is 2^58, and times 64 that is 2^64, which wraps to 0. max - 3 bytes
                // fit, but adding 8 wraps to 4. Unchecked, either request would look tiny and
                // could succeed, which is why the recorder must have seen none.
                if (c.byteCountOverflows)
                    manager->alloc<Block64>(max / 64 + 1);
                else
                    manager->alloc<char>(max - 3);
                // FAIL() returns from the test body, so a missing exception also ends the
                // remaining cases.
                FAIL() << "no exception";
            } catch (const VLSysException& e) {
                EXPECT_STREQ(e.what(), "Memory allocation error.");
                EXPECT_EQ(e.code, VLE_ALLOC_ERROR);
                EXPECT_EQ(e.line, 106);
            }
            EXPECT_TRUE(recorder.requests.empty());
            EXPECT_EQ(app.Sys_GetLastError(), VLE_ALLOC_ERROR);
            EXPECT_TRUE(app.isStopped());
            EXPECT_EQ(manager->getTotalBytes(), 0u);
        }
    }

    TEST_F(VLMemoryManagerTest, ThrowingConstructorGivesTheBlockBackAndPassesThrough)
    {
        for (bool withUserAllocator : { true, false }) {
            SCOPED_TRACE(withUserAllocator ? "user allocator" : "global operators");
            // The statics survive from one round to the next; without a reset the second round
            // would start counting at 3 and never meet throwAt.
            Tracked::reset();
            RecordingAllocator recorder;
            TestApp app(withUserAllocator ? &recorder : nullptr);
            VLMemoryManager* manager = app.getMemoryManager();
            // The third of five constructors throws: objects one and two exist and must be
            // destroyed, four and five are never begun.
            Tracked::throwAt = 3;
            EXPECT_THROW(manager->alloc<Tracked>(5), std::runtime_error);
            // The two built objects are destroyed, last first.
            ASSERT_EQ(Tracked::destroyed.size(), 2u);
            // alloc() returned no pointer to compare with, so the order is read from the
            // addresses: the first one destroyed lies one element above the second.
            EXPECT_EQ(static_cast<const Tracked*>(Tracked::destroyed[0]),
                static_cast<const Tracked*>(Tracked::destroyed[1]) + 1);
            // One request and one free with the user allocator, none of either with the global
            // operators, so the same check serves both rounds.
            EXPECT_EQ(recorder.freed.size(), recorder.requests.size());
            EXPECT_EQ(manager->getTotalBytes(), 0u);
            // An exception that is not about memory belongs to the caller: it is passed on and
            // leaves no error code.
            EXPECT_EQ(app.Sys_GetLastError(), VLE_SUCCESS);
        }
    }

    TEST_F(VLMemoryManagerTest, ConstructorOutOfMemoryReportsEight)
    {
        struct Case {
            const char* name;
            bool withUserAllocator;
            int32_t line;
            const char* message;
        };
        // The same failure is reported in two ways. With a user allocator the constructor calls
        // get a message and line of their own; with the global operators it reads like any other
        // allocation error.
        const Case cases[] = {
            { "user allocator", true, 129, "Memory allocation error: constructor calls failed" },
            { "global operators", false, 106, "Memory allocation error." },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Starving::reset();
            RecordingAllocator recorder;
            TestApp app(c.withUserAllocator ? &recorder : nullptr);
            // The second of two constructors throws, so one finished object has to be destroyed
            // and the block given back before the error is reported.
            Starving::throwAt = 2;
            try {
                app.getMemoryManager()->alloc<Starving>(2);
                FAIL() << "no exception";
            } catch (const VLSysException& e) {
                EXPECT_STREQ(e.what(), c.message);
                EXPECT_EQ(e.line, c.line);
                EXPECT_EQ(e.code, VLE_ALLOC_ERROR);
            }
            EXPECT_EQ(Starving::destroyed.size(), 1u);
            EXPECT_EQ(recorder.freed.size(), recorder.requests.size());
            EXPECT_EQ(app.Sys_GetLastError(), VLE_ALLOC_ERROR);
        }
    }

    TEST_F(VLMemoryManagerTest, DestructionFreesRemainingBlocksLowestAddressFirst)
    {
        std::vector<const void*> blocks;
        {
            // The inner scope destroys the application with five blocks still live; freeing them
            // is then up to the manager.
            TestApp app(&allocator);
            for (int i = 0; i < 5; ++i)
                blocks.push_back(app.getMemoryManager()->alloc<Tracked>(1));
        }
        // malloc promises no rising addresses, so the expected order is a sorted copy and not the
        // order of allocation.
        std::vector<const void*> ascending = blocks;
        // std::less orders pointers into unrelated blocks, which the built-in < does not
        // guarantee.
        std::sort(ascending.begin(), ascending.end(), std::less<const void*>());
        EXPECT_EQ(Tracked::destroyed, ascending);
        EXPECT_EQ(allocator.freed.size(), 5u);
    }

    TEST_F(VLMemoryManagerTest, MemAllocGoesThroughTheModulesApplication)
    {
        VLMemoryManager* manager = appInstance()->getMemoryManager();
        ASSERT_NE(manager, nullptr);
        // The module's application is shared, so the total is compared with its value before the
        // test and not with 0.
        const uint64_t before = manager->getTotalBytes();
        Tracked* objects = VL_MemAlloc<Tracked>(2);
        ASSERT_NE(objects, nullptr);
        EXPECT_EQ(manager->getTotalBytes(), before + 2 * sizeof(Tracked));
        VL_MemFree(objects);
        // Null is accepted and changes nothing.
        VL_MemFree(nullptr);
        EXPECT_EQ(manager->getTotalBytes(), before);
        EXPECT_EQ(Tracked::destroyed.size(), 2u);
    }

    // Freeing a block the manager does not know means the caller's memory is corrupt: a
    // checked build stops at VL_MemFree, naming it; a release build leaves the block alone and
    // records the manager's last error.
    TEST(VLMemoryManagerDeathTest, FreeingAnUnknownBlockStopsACheckedBuild)
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        VLMemoryManager* manager = appInstance()->getMemoryManager();
        int* numbers = VL_MemAlloc<int>(4);
        ASSERT_NE(numbers, nullptr);
        // Read after the allocation, so it includes the four ints that the bad free must leave
        // alone.
        const uint64_t before = manager->getTotalBytes();
#ifdef VL_CHECKED
        // The death happens in a child process. The parent's block is untouched, so the checks
        // after the #endif hold in both builds.
        EXPECT_DEATH(VL_MemFree(numbers + 1),
            "VL_StopOnCorruption: [^ ]*VLCoreMemory\\.cpp:[0-9]+ in .*VL_MemFree.*: failed with "
            "code 16: a block the manager does not know");
#else
        // Clears what earlier users of the shared application may have left, so the code checked
        // below comes from this free.
        appInstance()->setLastError(VLE_SUCCESS, nullptr);
        VL_MemFree(numbers + 1);
        EXPECT_EQ(appInstance()->Sys_GetLastError(), VLE_NO_MEMORY_RECORD);
#endif
        EXPECT_EQ(manager->getTotalBytes(), before);
        numbers[3] = 7; // still allocated
        VL_MemFree(numbers);
    }

    TEST(VLMemoryManagerThreadedTest, ConcurrentAllocationsKeepTheTotal)
    {
        TestApp app;
        VLMemoryManager* manager = app.getMemoryManager();
        // Called before the threads start, so none of them is the first to ask for it.
        appInstance(); // the manager's lock comes from the module's application
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([manager, t] {
                // Local to each thread, so the manager is the one thing the threads work on
                // together.
                std::vector<int*> live;
                for (int i = 0; i < 400; ++i) {
                    // Sizes run from 1 to 7 ints, and t shifts the sequence so that the threads
                    // ask for different sizes at the same step.
                    live.push_back(manager->alloc<int>(1 + (i + t) % 7));
                    // Frees the oldest block on each third step, mixing frees with allocations:
                    // 133 of the 400 go here and the other 267 after the loop.
                    if (i % 3 == 2) {
                        EXPECT_EQ(VLE_SUCCESS, manager->free(live.front()));
                        live.erase(live.begin());
                    }
                }
                for (int* block : live)
                    EXPECT_EQ(VLE_SUCCESS, manager->free(block));
            });
        for (std::thread& thread : threads)
            thread.join();
        // Read after the joins. A lost update to the total in either direction would leave it
        // different from 0.
        EXPECT_EQ(manager->getTotalBytes(), 0u);
        EXPECT_EQ(app.Sys_GetLastError(), VLE_SUCCESS);
    }

} // namespace
} // namespace VL
