/*
 * Exercises the chunked component pools at three levels: the bare pool, the component cache built
 * around it, and the factory that applications register. A pool grows by whole chunks, hands
 * objects out from a chunk's last one downwards and reuses returned ones last in, first out; the
 * tests check this through pointer arithmetic and object counts. Components keep static counters
 * of constructions, cleanups and destructions, so a test can tell an object that was merely
 * cleaned up from one that was destroyed. The later tests cover growth that fails, which stops the
 * application and therefore runs in a child process, and concurrent use from several threads.
 */
#include "TBaseFactory.h"
#include "TChunkPool.h"
#include "TSysComponentCache.h"

#include "CCParams.h"
#include "TestComponents.h"
#include "VLBaseApp.h"
#include "VLTestApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numeric>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace VL {
namespace vl_core_factory_test {

    using Colour = Test::TestComponent<VLC_COLOR, 1>;
    using OtherColour = Test::TestComponent<VLC_COLOR, 2>;
    using Palette7 = Test::TestComponent<VLC_PALETTE, 1>;
    using ColourFactory = TBaseFactory<Colour, VLC_COLOR, 10, 0>;

    // The counters are static members of the component classes, so they outlive a test and would
    // carry its counts into the next one. Tests that compare absolute counts rely on this reset.
    class TBaseFactoryTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            Colour::reset();
            OtherColour::reset();
            Palette7::reset();
        }
    };

    // Zero and a negative size are both refused in the constructor, before any chunk can exist.
    // The message is part of what is checked, which is why the exception is caught by hand here
    // instead of with EXPECT_THROW.
    TEST(TChunkPoolTest, RejectsChunkSizesBelowOne)
    {
        for (int32_t size : { 0, -3 }) {
            SCOPED_TRACE(size);
            try {
                TChunkPool<int> pool(size);
                FAIL() << "no exception";
            } catch (const std::invalid_argument& e) {
                EXPECT_STREQ(e.what(), "chunk size must be positive");
            }
        }
        // The cache passes its template chunk size on to the same check. The extra parentheses
        // keep the comma between the template arguments from splitting the macro's argument.
        EXPECT_THROW((TSysComponentCache<Colour, 0>()), std::invalid_argument);
    }

    TEST(TChunkPoolTest, HandsOutAChunkFromItsLastObjectDown)
    {
        // With four objects per chunk the first acquire returns index 3, and the next three return
        // indexes 2, 1 and 0. The fifth finds nothing idle and starts a second chunk.
        TChunkPool<int> pool(4);
        int* first = pool.acquire();
        EXPECT_EQ(pool.chunkCount(), 1u);
        for (int i = 1; i < 4; ++i)
            EXPECT_EQ(pool.acquire(), first - i);
        int* fifth = pool.acquire();
        EXPECT_EQ(pool.chunkCount(), 2u);
        // The first chunk spans first - 3 to first, so the fifth object must lie outside that
        // range.
        EXPECT_FALSE(first - 3 <= fifth && fifth <= first);
        EXPECT_TRUE(pool.contains(first - 3));
        EXPECT_TRUE(pool.contains(fifth));
        int outside = 0;
        EXPECT_FALSE(pool.contains(&outside));
    }

    // A whole chunk is constructed at the first request, and instantiate and dispose then only
    // move finished objects in and out. Destruction waits until the factory itself goes, hence the
    // inner scope and the final count of 20.
    TEST_F(TBaseFactoryTest, FirstObjectIsTheLastOfANewChunkAndReuseIsLastInFirstOut)
    {
        {
            ColourFactory factory;
            EXPECT_EQ(factory.getCacheSize(), 0u);
            SysComponent* first = factory.instantiate(nullptr);
            EXPECT_EQ(factory.getCacheSize(), 10 * sizeof(Colour));
            EXPECT_EQ(Colour::counters.constructed, 10);

            std::vector<SysComponent*> out { first };
            for (int i = 1; i < 10; ++i) {
                out.push_back(factory.instantiate(nullptr));
                // The casts matter: subtracting i must step by sizeof(Colour), not by the size of
                // the base class.
                EXPECT_EQ(static_cast<Colour*>(out.back()), static_cast<Colour*>(first) - i);
            }
            EXPECT_EQ(factory.getCacheSize(), 10 * sizeof(Colour));

            // Index 0 goes back first and index 3 second, so index 3 sits on top and comes out
            // first. Dispose runs the cleanup at once, while the constructed count stays at 10
            // throughout the reuse.
            factory.dispose(out[0]);
            factory.dispose(out[3]);
            EXPECT_EQ(Colour::counters.cleanups, 2);
            EXPECT_EQ(factory.instantiate(nullptr), out[3]);
            EXPECT_EQ(factory.instantiate(nullptr), out[0]);
            EXPECT_EQ(Colour::counters.constructed, 10);

            // The eleventh simultaneous object needs a second chunk.
            factory.instantiate(nullptr);
            EXPECT_EQ(factory.getCacheSize(), 20 * sizeof(Colour));
            EXPECT_EQ(Colour::counters.constructed, 20);
            EXPECT_EQ(Colour::counters.destroyed, 0);
        }
        EXPECT_EQ(Colour::counters.destroyed, 20);
    }

    // Clearing works on chunks, not on idle objects: three of ten are out, yet all ten are
    // destroyed. Pointers obtained before the call dangle afterwards and must not be used or
    // disposed.
    TEST_F(TBaseFactoryTest, ClearCacheDestroysObjectsThatAreStillOut)
    {
        ColourFactory factory;
        for (int i = 0; i < 3; ++i)
            factory.instantiate(nullptr);
        factory.clearCache();
        EXPECT_EQ(Colour::counters.destroyed, 10);
        EXPECT_EQ(factory.getCacheSize(), 0u);

        // The factory stays usable after clearing and simply grows again. The constructed count is
        // cumulative, so the second chunk brings it to 20.
        factory.instantiate(nullptr);
        EXPECT_EQ(factory.getCacheSize(), 10 * sizeof(Colour));
        EXPECT_EQ(Colour::counters.constructed, 20);
    }

    // Two factories of the same type are needed here, because an object of exactly the right class
    // can still belong to another pool. Taking such an object in would let two pools hand out the
    // same memory.
    TEST_F(TBaseFactoryTest, DisposeTakesBackOnlyItsOwnObjects)
    {
        ColourFactory factory;
        ColourFactory otherFactory;
        SysComponent* own = factory.instantiate(nullptr);
        SysComponent* foreign = otherFactory.instantiate(nullptr);
        OtherColour sameKindOtherClass;
        Palette7 otherKind;

        // Null and other kinds: nothing happens.
        factory.dispose(nullptr);
        factory.dispose(&otherKind);
        EXPECT_EQ(Palette7::counters.cleanups, 0);

        // The right kind but not this pool's object: cleaned up, not pooled.
        factory.dispose(&sameKindOtherClass);
        EXPECT_EQ(OtherColour::counters.cleanups, 1);
        // The foreign object is a Colour, so its cleanup is counted there, while the earlier one
        // was counted by OtherColour. Each count therefore reaches 1 separately.
        factory.dispose(foreign);
        EXPECT_EQ(Colour::counters.cleanups, 1);
        SysComponent* next = factory.instantiate(nullptr);
        EXPECT_NE(next, &sameKindOtherClass);
        EXPECT_NE(next, foreign);

        // Ownership is about which chunks an object lies in, not whether it is idle: own is still
        // out and is owned all the same. The foreign object still belongs to its own factory after
        // the wrong one has cleaned it.
        EXPECT_TRUE(factory.ownsComponent(own));
        EXPECT_FALSE(factory.ownsComponent(foreign));
        EXPECT_FALSE(factory.ownsComponent(&sameKindOtherClass));
        EXPECT_TRUE(otherFactory.ownsComponent(foreign));
    }

    // The second template argument becomes the reported kind and the fourth the internal flag.
    TEST_F(TBaseFactoryTest, ReportsItsKindAndInternalFlag)
    {
        ColourFactory open;
        TBaseFactory<Palette7, VLC_PALETTE, 3, 1> internal;
        EXPECT_EQ(open.id(), VLC_COLOR);
        EXPECT_FALSE(open.internalOnly());
        EXPECT_EQ(internal.id(), VLC_PALETTE);
        EXPECT_TRUE(internal.internalOnly());
    }

    // Nothing has been acquired yet, so there is no chunk to search. The release must neither
    // create one nor queue the outside object for the next acquire.
    TEST_F(TBaseFactoryTest, ReleaseIntoAPoolWithoutChunksIsIgnored)
    {
        TSysComponentCache<Colour, 10> cache;
        Colour outside;
        cache.release(&outside);
        EXPECT_EQ(cache.cacheSize(), 0u);
        EXPECT_NE(cache.acquire(), &outside);
        EXPECT_FALSE(cache.holds(&outside));
    }

    // Each case builds a fresh pool of four with two objects out, brings one pointer into the
    // state under test, releases it and then drains the pool to see what it would hand out.
    TEST(TChunkPoolTest, ReleaseTakesBackOnlyItsOwnObjectsThatAreOut)
    {
        enum Handed { OwnOut, OwnIdle, OwnNeverHandedOut, Outside, KeptFromBeforeClear };
        struct Case {
            const char* what;
            Handed handed;
            bool accepted;
            int handedOutAgain; ///< times among the idle objects of the chunk afterwards
        };
        const Case cases[] = {
            { "an object that is out", OwnOut, true, 1 },
            { "an object given back already", OwnIdle, false, 1 },
            { "an idle object never handed out", OwnNeverHandedOut, false, 1 },
            { "an object of no chunk", Outside, false, 0 },
            { "an object of a chunk cleared since", KeptFromBeforeClear, false, 0 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            TChunkPool<int> pool(4);
            int outside = 0;
            int* first = pool.acquire();
            int* second = pool.acquire();
            int* handed = first;
            switch (c.handed) {
            case OwnOut:
                break;
            case OwnIdle:
                ASSERT_TRUE(pool.release(first));
                break;
            case OwnNeverHandedOut:
                // The first two acquires returned indexes 3 and 2, so the one below second is
                // index 1, which is idle but has never been out.
                handed = second - 1;
                break;
            case Outside:
                handed = &outside;
                break;
            case KeptFromBeforeClear:
                pool.clear();
                break;
            }
            // The baseline is taken after the case's preparation, since that may have changed it
            // already: there are normally two idle objects, three after the early release, and
            // none, with no chunk either, after clear.
            const size_t idle = pool.idleCount();
            const size_t chunks = pool.chunkCount();

            EXPECT_EQ(pool.release(handed), c.accepted);
            EXPECT_EQ(pool.idleCount(), idle + (c.accepted ? 1 : 0));
            EXPECT_EQ(pool.chunkCount(), chunks);
            // Without a chunk the drain below would not run at all, and pop_back on the empty
            // vector would be undefined behaviour.
            if (c.handed == KeptFromBeforeClear)
                continue;
            // Whatever was refused is not handed out: the idle objects come back each once,
            // then a new chunk starts.
            std::vector<int*> next;
            // The loop can only notice that the first chunk is used up by drawing the object that
            // starts the second, and pop_back drops that one again. For an accepted release, two
            // idle plus one returned give four draws, of which three remain.
            while (pool.chunkCount() == 1)
                next.push_back(pool.acquire());
            next.pop_back();
            EXPECT_EQ(std::count(next.begin(), next.end(), handed), c.handedOutAgain);
            EXPECT_EQ(std::count(next.begin(), next.end(), second), 0) << "out all along";
            EXPECT_EQ(next.size(), idle + (c.accepted ? 1 : 0));
        }
    }

    TEST(TChunkPoolTest, ObjectsOfManyChunksComeBackInAnyOrderAndAreReusedLastInFirstOut)
    {
        struct Case {
            int32_t chunkSize;
            size_t count;
        };
        // One object per chunk; a last chunk only partly used; many chunks of many objects.
        for (const Case& c : { Case { 1, 300 }, Case { 7, 351 }, Case { 64, 64 * 40 } }) {
            SCOPED_TRACE(c.chunkSize);
            TChunkPool<int> pool(c.chunkSize);
            // Rounds the division up. For 351 objects in sevens, 357 / 7 gives 51 chunks, and 51 *
            // 7 - 351 leaves six objects idle.
            const size_t chunks = (c.count + c.chunkSize - 1) / c.chunkSize;
            std::vector<int*> out;
            for (size_t i = 0; i < c.count; ++i)
                out.push_back(pool.acquire());
            ASSERT_EQ(pool.chunkCount(), chunks);
            EXPECT_EQ(std::set<int*>(out.begin(), out.end()).size(), c.count);
            EXPECT_EQ(pool.idleCount(), chunks * c.chunkSize - c.count);

            // The fixed seed makes a failing order repeatable with the same standard library.
            std::shuffle(out.begin(), out.end(), std::mt19937(c.count));
            for (int* object : out) {
                EXPECT_TRUE(pool.contains(object));
                EXPECT_TRUE(pool.release(object));
            }
            // Every object is idle by now, so a second release must be refused; otherwise the idle
            // count would exceed the number of objects that exist.
            for (int* object : out)
                EXPECT_FALSE(pool.release(object)) << "idle already";
            EXPECT_EQ(pool.idleCount(), chunks * c.chunkSize);

            std::vector<int*> again;
            for (size_t i = 0; i < c.count; ++i)
                again.push_back(pool.acquire());
            // The reuse order holds across chunk borders: the result is the exact reverse of the
            // shuffled releases. Objects never drawn, six in the second case, lie beneath the
            // returned ones and stay untouched.
            EXPECT_TRUE(std::equal(again.begin(), again.end(), out.rbegin(), out.rend()));
            EXPECT_EQ(pool.chunkCount(), chunks);
        }
    }

    /// An object whose arrays come from a fixed arena, block by block in the order the test
    /// sets: chunks then lie anywhere in memory, with gaps between them, whatever the
    /// allocator would have done.
    struct Placed {
        int value = 0;
        static constexpr size_t kBlock = 64;
        static constexpr size_t kBlocks = 24;
        static void* operator new[](size_t bytes)
        {
            // An oversized array or a chunk beyond the planned places fails loudly instead of
            // running over the arena.
            if (bytes > kBlock || next == order.size())
                throw std::bad_alloc();
            return arena[order[next++]];
        }
        // Blocks are never given back, so a test must reset next, along with order, before it
        // builds another pool.
        static void operator delete[](void*) noexcept { }
        // The block size is a multiple of the strictest fundamental alignment on common platforms,
        // so aligning the arena aligns the start of each block too.
        alignas(std::max_align_t) static inline std::byte arena[kBlocks][kBlock];
        static inline std::vector<size_t> order;
        static inline size_t next = 0;
    };

    TEST(TChunkPoolTest, ChunksAreFoundWhereverTheyLie)
    {
        // Sixteen chunks of four in rising, falling and scrambled places; the other eight
        // blocks are gaps between them.
        std::vector<size_t> scrambledPlaces(Placed::kBlocks);
        std::iota(scrambledPlaces.begin(), scrambledPlaces.end(), size_t(0));
        std::shuffle(scrambledPlaces.begin(), scrambledPlaces.end(), std::mt19937(7));
        std::vector<size_t> rising, falling;
        for (size_t i = 0; i < 16; ++i) {
            // Skips every third block: i = 0, 1, 2, 3 gives 0, 1, 3, 4, and i = 15 gives 22. The
            // falling layout mirrors this from block 23 down to block 1.
            rising.push_back(i + i / 2);
            falling.push_back(Placed::kBlocks - 1 - (i + i / 2));
        }
        // Cutting a shuffled permutation to its first 16 entries leaves distinct places, so no two
        // chunks can share a block.
        scrambledPlaces.resize(16);
        const std::pair<const char*, std::vector<size_t>> layouts[] = {
            { "rising", rising },
            { "falling", falling },
            { "scrambled", scrambledPlaces },
        };
        for (const auto& [layout, places] : layouts) {
            SCOPED_TRACE(layout);
            Placed::order = places;
            // Must happen before the pool asks for its first chunk. The counter still stands at 16
            // from the previous layout, and the next request would throw.
            Placed::next = 0;
            TChunkPool<Placed> pool(4);
            std::vector<Placed*> out;
            for (int i = 0; i < 64; ++i)
                out.push_back(pool.acquire());
            ASSERT_EQ(pool.chunkCount(), 16u);

            for (size_t block = 0; block < Placed::kBlocks; ++block) {
                const bool used = std::count(places.begin(), places.end(), block) != 0;
                // Relies on the array starting right at the block. Placed has a trivial
                // destructor, so common ABIs store no element count in front of it.
                auto* first = reinterpret_cast<Placed*>(Placed::arena[block]);
                // Probes both ends of the place a chunk would take, where a wrong range comparison
                // shows first. Only objects in gaps are released here; releasing a real one would
                // spoil the shuffled pass below.
                for (Placed* object : { first, first + 3 }) {
                    SCOPED_TRACE(block);
                    EXPECT_EQ(pool.contains(object), used);
                    if (!used) {
                        EXPECT_FALSE(pool.release(object));
                    }
                }
            }
            std::shuffle(out.begin(), out.end(), std::mt19937(11));
            for (Placed* object : out)
                EXPECT_TRUE(pool.release(object));
            EXPECT_EQ(pool.idleCount(), 64u);
            for (auto it = out.rbegin(); it != out.rend(); ++it)
                EXPECT_EQ(pool.acquire(), *it);
        }
    }

    // The same ownership rules seen through the application's registry. The returned code says
    // whether the component was dealt with, not whether a pool took it back: any component answers
    // VLE_DISPOSED, and only null is a bad argument.
    TEST_F(TBaseFactoryTest, DisposeThroughTheApplicationAnswersForEveryComponentHandedBack)
    {
        enum Handed { Null, Own, OwnTwice, OtherPools, OutsideAnyPool, OtherClass };
        struct Case {
            const char* what;
            Handed handed;
            std::vector<VLE_ERROR_CODE> codes; ///< one per dispose
            int cleanups; ///< of the handed component's class
            bool pooled; ///< the next instantiation hands it out
        };
        const Case cases[] = {
            { "null", Null, { VLE_BAD_ARGUMENT }, 0, false },
            { "one of the pool's, out", Own, { VLE_DISPOSED }, 1, true },
            { "one of the pool's, twice", OwnTwice, { VLE_DISPOSED, VLE_DISPOSED }, 2, true },
            { "another pool's", OtherPools, { VLE_DISPOSED }, 1, false },
            { "the class, in no pool", OutsideAnyPool, { VLE_DISPOSED }, 1, false },
            { "the kind, another class", OtherClass, { VLE_DISPOSED }, 1, false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // The fixture resets the counters once per test, while this loop needs them at zero
            // for every case.
            SetUp();
            VL::Test::VLTestApp app;
            auto* factory = new ColourFactory;
            app.registerFactory(factory);
            ColourFactory otherFactory;
            Colour outside;
            OtherColour otherClass;
            CCParams_Color params;
            SysComponent* own = app.instantiate(&params);
            SysComponent* kept = app.instantiate(&params);
            SysComponent* handed = nullptr;
            switch (c.handed) {
            case Null:
                break;
            case Own:
            case OwnTwice:
                handed = own;
                break;
            case OtherPools:
                handed = otherFactory.instantiate(nullptr);
                break;
            case OutsideAnyPool:
                handed = &outside;
                break;
            case OtherClass:
                handed = &otherClass;
                break;
            }

            // The null case passes through here too, with handed still null. The comparisons below
            // then also show that both new components are real objects.
            for (VLE_ERROR_CODE code : c.codes)
                EXPECT_EQ(app.dispose(handed), code);
            EXPECT_EQ(
                c.handed == OtherClass ? OtherColour::counters.cleanups : Colour::counters.cleanups,
                c.cleanups);
            // Handed out again once at most, and never what is still out.
            SysComponent* next = app.instantiate(&params);
            SysComponent* after = app.instantiate(&params);
            EXPECT_EQ(next == handed, c.pooled);
            EXPECT_NE(after, handed);
            EXPECT_NE(next, kept);
            EXPECT_NE(after, kept);
            EXPECT_EQ(factory->getCacheSize(), 10 * sizeof(Colour)) << "no chunk was added";
            if (c.handed == OtherPools) {
                EXPECT_TRUE(otherFactory.ownsComponent(handed));
            }
            EXPECT_FALSE(factory->ownsComponent(&outside));
        }
    }

    // Uses 350 components over 50 chunks of seven, released in shuffled order, so that finding the
    // owning chunk is tried for many chunks and not just the newest.
    TEST_F(TBaseFactoryTest, ComponentsOfManyChunksDisposedInAnyOrderAllComeBack)
    {
        constexpr size_t kChunks = 50;
        constexpr size_t kCount = 7 * kChunks;
        {
            TBaseFactory<Colour, VLC_COLOR, 7, 0> factory;
            std::vector<SysComponent*> out;
            for (size_t i = 0; i < kCount; ++i)
                out.push_back(factory.instantiate(nullptr));
            EXPECT_EQ(factory.getCacheSize(), kCount * sizeof(Colour));
            EXPECT_EQ(std::set<SysComponent*>(out.begin(), out.end()).size(), kCount);

            std::shuffle(out.begin(), out.end(), std::mt19937(2026));
            for (SysComponent* component : out) {
                EXPECT_TRUE(factory.ownsComponent(component));
                factory.dispose(component);
            }
            EXPECT_EQ(Colour::counters.cleanups, static_cast<int>(kCount));

            // The last one given back is the first handed out again; nothing new is made.
            std::vector<SysComponent*> again;
            for (size_t i = 0; i < kCount; ++i)
                again.push_back(factory.instantiate(nullptr));
            EXPECT_TRUE(std::equal(again.begin(), again.end(), out.rbegin(), out.rend()));
            EXPECT_EQ(Colour::counters.constructed, static_cast<int>(kCount));
            EXPECT_EQ(factory.getCacheSize(), kCount * sizeof(Colour));

            // The 351st simultaneous component forces a 51st chunk, which brings the total to 357
            // objects.
            factory.instantiate(nullptr);
            EXPECT_EQ(factory.getCacheSize(), (kCount + 7) * sizeof(Colour));
            factory.clearCache();
            EXPECT_EQ(Colour::counters.destroyed, static_cast<int>(kCount + 7));
            EXPECT_EQ(factory.getCacheSize(), 0u);
        }
        // The factory's destructor has run by now. An unchanged count shows that it does not
        // destroy again what clearCache already did.
        EXPECT_EQ(Colour::counters.destroyed, static_cast<int>(kCount + 7));
    }

    // A pool of mutexes can supply its own lock. From the ten objects, index 9 goes to the caller,
    // index 8 becomes the lock and index 7 is the next one handed out.
    TEST(TSysComponentCacheTest, MutexPoolLocksItselfWithItsOwnObject)
    {
        TBaseFactory<VL::Test::CountingMutex, VLC_MUTEX, 10, 0> factory;
        auto* first = static_cast<VL::Test::CountingMutex*>(factory.instantiate(nullptr));
        auto* second = static_cast<VL::Test::CountingMutex*>(factory.instantiate(nullptr));
        // The object between them is the pool's lock.
        EXPECT_EQ(second, first - 2);
        EXPECT_EQ(factory.getCacheSize(), 10 * sizeof(VL::Test::CountingMutex));
        EXPECT_TRUE(first[-1].tryLock()) << "the pool's lock is free between calls";
        // The lock must be given back, because the factory is still alive and would find its own
        // pool locked.
        first[-1].unlock();
    }

    /// A component whose construction fails for lack of memory while `fail` is set.
    struct StarvedComponent : SysComponent {
        StarvedComponent()
        {
            if (fail)
                throw std::bad_alloc();
        }
        VLE_SYS_COMPONENT id() const override { return VLC_DIB_STATISTICS; }
        // Static, so that the factory can be registered first and its construction made to fail
        // afterwards.
        static inline bool fail = false;
    };

    struct ThrowingComponent : SysComponent {
        ThrowingComponent() { throw std::runtime_error("refused"); }
        VLE_SYS_COMPONENT id() const override { return VLC_DIB_STATISTICS; }
    };

    // Only running out of memory is turned into the library's own exception. Any other exception
    // reaches the caller as thrown, and the half-built chunk is not counted, so the next acquire
    // starts over.
    TEST(TSysComponentCacheTest, OtherConstructorExceptionsPassThroughUnchanged)
    {
        TSysComponentCache<ThrowingComponent, 2> cache;
        EXPECT_THROW(cache.acquire(), std::runtime_error);
        EXPECT_EQ(cache.cacheSize(), 0u);
        EXPECT_THROW(cache.acquire(), std::runtime_error) << "a second attempt fails the same way";
    }

    // Runs in a child process: the registry path first, then a pool used directly. Answers
    // 0 when both failed as they should.
    int failedGrowthChild()
    {
        VLBaseApp* app = appInstance();
        app->registerFactory(new TBaseFactory<StarvedComponent, 14, 4, 0>);
        StarvedComponent::fail = true;
        // Stays 0 if nothing is thrown, which then fails the comparison below.
        int registryLine = 0;
        CCParams_DIBStatistics params(nullptr);
        try {
            app->instantiate(&params);
        } catch (const VLSysException& e) {
            registryLine = e.line;
        }
        // The code that stopped the application stays the last one recorded.
        const bool registryOk
            = registryLine == 217 && app->isStopped() && app->Sys_GetLastError() == VLE_ALLOC_ERROR;

        TSysComponentCache<StarvedComponent, 4> cache;
        bool directOk = false;
        try {
            cache.acquire();
        } catch (const VLSysException& e) {
            directOk = e.line == 208 && e.code == VLE_ALLOC_ERROR
                && std::strcmp(e.what(), "Memory allocation error.") == 0
                && std::strstr(e.sourceFile, "VLCoreFactory") != nullptr;
        }
        return registryOk && directOk && cache.cacheSize() == 0 ? 0 : 1;
    }

    // A pool that cannot grow stops the module's application, so this runs in a child process.
    TEST(TSysComponentCacheDeathTest, FailedGrowthRecordsEightAndStopsTheApplication)
    {
        // In this style the child process runs the test binary anew, so it starts with fresh
        // static state and without threads inherited from other tests.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // The statement has to end the process itself; std::exit turns the function's answer into
        // the exit status that is compared.
        EXPECT_EXIT(std::exit(failedGrowthChild()), ::testing::ExitedWithCode(0), "");
    }

    struct Flagged : SysComponent {
        VLE_SYS_COMPONENT id() const override { return VLC_COLOR; }
        // Set by whichever thread holds the object, independently of the pool's own bookkeeping.
        std::atomic<bool> inUse { false };
    };

    TEST(TBaseFactoryThreadedTest, NoObjectIsHandedOutTwiceAtOnce)
    {
        appInstance(); // the pools take their locks from it
        TBaseFactory<Flagged, VLC_COLOR, 10, 0> factory;
        std::atomic<bool> go { false };
        std::atomic<int> doubles { 0 };
        std::vector<std::thread> threads;
        for (int t = 0; t < 6; ++t)
            threads.emplace_back([&] {
                // Holds the threads back until all have been created, so that their first
                // requests, and with them the first growth, overlap.
                while (!go.load())
                    std::this_thread::yield();
                for (int i = 0; i < 300; ++i) {
                    std::vector<Flagged*> held;
                    // Holding one to four objects in turn varies the demand, so the pool is
                    // sometimes drained and has to grow under contention.
                    for (int k = 0; k < 1 + i % 4; ++k) {
                        auto* object = static_cast<Flagged*>(factory.instantiate(nullptr));
                        // The exchange returns the previous value, so true means that another
                        // holder has not let go yet. Reading and setting in one step lets two
                        // simultaneous holders find each other.
                        if (object->inUse.exchange(true))
                            ++doubles;
                        held.push_back(object);
                    }
                    for (Flagged* object : held) {
                        // The flag must drop before the dispose. Once the object is back in the
                        // pool another thread may receive it, and a flag still set would count as
                        // a false double.
                        object->inUse.store(false);
                        factory.dispose(object);
                    }
                }
            });
        go = true;
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(doubles.load(), 0);
        // At most 6 threads x 4 objects were out at once: three chunks at most.
        EXPECT_LE(factory.getCacheSize(), 30 * sizeof(Flagged));
    }

} // namespace vl_core_factory_test
} // namespace VL
