#include "TBaseFactory.h"
#include "TChunkPool.h"
#include "TSysComponentCache.h"

#include "CCParams.h"
#include "TestComponents.h"
#include "VLBaseApp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

namespace VL {
namespace vl_core_factory_test {

    using Colour = Test::TestComponent<VLC_COLOR, 1>;
    using OtherColour = Test::TestComponent<VLC_COLOR, 2>;
    using Palette7 = Test::TestComponent<VLC_PALETTE, 1>;
    using ColourFactory = TBaseFactory<Colour, VLC_COLOR, 10, 0>;

    class TBaseFactoryTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            Colour::reset();
            OtherColour::reset();
            Palette7::reset();
        }
    };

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
        EXPECT_THROW((TSysComponentCache<Colour, 0>()), std::invalid_argument);
    }

    TEST(TChunkPoolTest, HandsOutAChunkFromItsLastObjectDown)
    {
        TChunkPool<int> pool(4);
        int* first = pool.acquire();
        EXPECT_EQ(pool.chunkCount(), 1u);
        for (int i = 1; i < 4; ++i)
            EXPECT_EQ(pool.acquire(), first - i);
        int* fifth = pool.acquire();
        EXPECT_EQ(pool.chunkCount(), 2u);
        EXPECT_FALSE(first - 3 <= fifth && fifth <= first);
        EXPECT_TRUE(pool.contains(first - 3));
        EXPECT_TRUE(pool.contains(fifth));
        int outside = 0;
        EXPECT_FALSE(pool.contains(&outside));
    }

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
                EXPECT_EQ(static_cast<Colour*>(out.back()), static_cast<Colour*>(first) - i);
            }
            EXPECT_EQ(factory.getCacheSize(), 10 * sizeof(Colour));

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

    TEST_F(TBaseFactoryTest, ClearCacheDestroysObjectsThatAreStillOut)
    {
        ColourFactory factory;
        for (int i = 0; i < 3; ++i)
            factory.instantiate(nullptr);
        factory.clearCache();
        EXPECT_EQ(Colour::counters.destroyed, 10);
        EXPECT_EQ(factory.getCacheSize(), 0u);

        factory.instantiate(nullptr);
        EXPECT_EQ(factory.getCacheSize(), 10 * sizeof(Colour));
        EXPECT_EQ(Colour::counters.constructed, 20);
    }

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
        factory.dispose(foreign);
        EXPECT_EQ(Colour::counters.cleanups, 1);
        SysComponent* next = factory.instantiate(nullptr);
        EXPECT_NE(next, &sameKindOtherClass);
        EXPECT_NE(next, foreign);

        EXPECT_TRUE(factory.ownsComponent(own));
        EXPECT_FALSE(factory.ownsComponent(foreign));
        EXPECT_FALSE(factory.ownsComponent(&sameKindOtherClass));
        EXPECT_TRUE(otherFactory.ownsComponent(foreign));
    }

    TEST_F(TBaseFactoryTest, ReportsItsKindAndInternalFlag)
    {
        ColourFactory open;
        TBaseFactory<Palette7, VLC_PALETTE, 3, 1> internal;
        EXPECT_EQ(open.id(), VLC_COLOR);
        EXPECT_FALSE(open.internalOnly());
        EXPECT_EQ(internal.id(), VLC_PALETTE);
        EXPECT_TRUE(internal.internalOnly());
    }

    TEST_F(TBaseFactoryTest, ReleaseIntoAPoolWithoutChunksIsIgnored)
    {
        TSysComponentCache<Colour, 10> cache;
        Colour outside;
        cache.release(&outside);
        EXPECT_EQ(cache.cacheSize(), 0u);
        EXPECT_NE(cache.acquire(), &outside);
        EXPECT_FALSE(cache.holds(&outside));
    }

    TEST(TSysComponentCacheTest, MutexPoolLocksItselfWithItsOwnObject)
    {
        TBaseFactory<VL::Test::CountingMutex, VLC_MUTEX, 10, 0> factory;
        auto* first = static_cast<VL::Test::CountingMutex*>(factory.instantiate(nullptr));
        auto* second = static_cast<VL::Test::CountingMutex*>(factory.instantiate(nullptr));
        // The object between them is the pool's lock.
        EXPECT_EQ(second, first - 2);
        EXPECT_EQ(factory.getCacheSize(), 10 * sizeof(VL::Test::CountingMutex));
        EXPECT_TRUE(first[-1].tryLock()) << "the pool's lock is free between calls";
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
        static inline bool fail = false;
    };

    struct ThrowingComponent : SysComponent {
        ThrowingComponent() { throw std::runtime_error("refused"); }
        VLE_SYS_COMPONENT id() const override { return VLC_DIB_STATISTICS; }
    };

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
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(std::exit(failedGrowthChild()), ::testing::ExitedWithCode(0), "");
    }

    struct Flagged : SysComponent {
        VLE_SYS_COMPONENT id() const override { return VLC_COLOR; }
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
                while (!go.load())
                    std::this_thread::yield();
                for (int i = 0; i < 300; ++i) {
                    std::vector<Flagged*> held;
                    for (int k = 0; k < 1 + i % 4; ++k) {
                        auto* object = static_cast<Flagged*>(factory.instantiate(nullptr));
                        if (object->inUse.exchange(true))
                            ++doubles;
                        held.push_back(object);
                    }
                    for (Flagged* object : held) {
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

} // namespace
} // namespace VL
