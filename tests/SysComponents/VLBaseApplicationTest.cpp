/*
 * Tests the application object that keeps one factory for each component kind from 0 to 24 and
 * sends requests to instantiate or dispose components to them. The tests follow components out of
 * a factory's pool and back, and check whether a refusal throws, sets the last error or just
 * returns null. Others replace factories, count the mutexes given to the slots, stop the
 * application with a fatal code and check the order of teardown. Factories are passed as raw
 * pointers that the application owns from then on, even when it refuses them. The component
 * counters are static, so they have to be reset before a test that expects exact numbers.
 */
#include "VLBaseApp.h"

#include "CCParams.h"
#include "TBaseFactory.h"
#include "TestComponents.h"
#include "VLMemoryManager.h"
#include "VLTestApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace VL {
namespace vl_base_application_test {

    using TestApp = VL::Test::VLTestApp;
    using VL::Test::CountingMutex;
    using VL::Test::RecordingFactory;
    using VL::Test::TestParams;
    using Colour = VL::Test::TestComponent<VLC_COLOR, 10>;
    using OtherColour = VL::Test::TestComponent<VLC_COLOR, 11>;
    using ColourFactory = TBaseFactory<Colour, VLC_COLOR, 10, 0>;

    /// Checks that `call` throws a VLSysException with the given message, line and code.
    template <class Call>
    void expectSysException(Call call, const char* message, int32_t line, int32_t code)
    {
        // The line and code are the values stored in the exception. The source file only has to
        // contain the expected name, so the path before it does not matter. Other exception types
        // are not caught here.
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const VLSysException& e) {
            EXPECT_STREQ(e.what(), message);
            EXPECT_EQ(e.line, line);
            EXPECT_EQ(e.code, code);
            EXPECT_NE(std::strstr(e.sourceFile, "VLBaseApplication"), nullptr);
        }
    }

    class VLBaseAppTest : public ::testing::Test {
    protected:
        // Both component types count in static members, so numbers left by an earlier test would
        // break the exact counts expected in the next one.
        void SetUp() override
        {
            Colour::reset();
            OtherColour::reset();
        }

        // A new application for each test. It outlives the locals of the test body, so a test
        // whose factories write to a local vector when they are deleted has to call teardown
        // itself before it ends.
        TestApp app;
    };

    TEST_F(VLBaseAppTest, KindsOutsideTheRegistryAreRefused)
    {
        // 25 is one past the last slot and -1 one before the first.
        for (int32_t kind : { 25, -1 }) {
            SCOPED_TRACE(kind);
            // A new application for each kind, so the last error left by the first round cannot
            // satisfy the check in the second.
            TestApp fresh;
            TestParams params(kind);
            expectSysException([&] { fresh.instantiate(&params); },
                "Component instantiation error: bad ID number.", 178, VLE_INSTANTIATION_ERROR);
            EXPECT_EQ(fresh.Sys_GetLastError(), VLE_INSTANTIATION_ERROR);
        }

        std::vector<int32_t> deleted;
        app.registerFactory(new RecordingFactory<Colour>(25, &deleted));
        // registerFactory reports a bad kind only through the last error, whereas instantiate
        // throws for one.
        EXPECT_EQ(app.Sys_GetLastError(), VLE_BAD_ARGUMENT);
        EXPECT_EQ(deleted, (std::vector<int32_t> { 25 })) << "a refused factory is not leaked";
    }

    TEST_F(VLBaseAppTest, KindsWithoutFactoryGiveNullAndRecordNothing)
    {
        CCParams_DIBStatistics statistics(nullptr);
        EXPECT_EQ(app.instantiate(&statistics), nullptr);
        TestParams command(VLC_DIB_COMMAND);
        EXPECT_EQ(app.instantiate(&command), nullptr);
        // 24 is the highest kind in range, so it gets the quiet null of an empty slot and not the
        // exception that 25 gets.
        TestParams unused(24);
        EXPECT_EQ(app.instantiate(&unused), nullptr);
        EXPECT_EQ(app.instantiate(nullptr), nullptr);
        // None of the four null results above left an error behind, so a caller has to test the
        // returned pointer and cannot rely on the last error.
        EXPECT_EQ(app.Sys_GetLastError(), VLE_SUCCESS);
    }

    TEST_F(VLBaseAppTest, InstantiateRunsCreateWithTheRecord)
    {
        app.registerFactory(new ColourFactory);
        CCParams_Color params;
        SysComponent* colour = app.instantiate(&params);
        ASSERT_NE(colour, nullptr);
        EXPECT_EQ(colour->id(), VLC_COLOR);
        EXPECT_EQ(Colour::counters.creates, 1);
        // The answer for a successful disposal is VLE_DISPOSED, not VLE_SUCCESS. The component is
        // cleaned up and returned to its pool, not destroyed.
        EXPECT_EQ(app.dispose(colour), VLE_DISPOSED);
        EXPECT_EQ(Colour::counters.cleanups, 1);
        EXPECT_EQ(app.instantiate(&params), colour) << "the pool hands it out again";
    }

    TEST_F(VLBaseAppTest, FailedCreateHandsTheComponentBackAndThrowsItsCode)
    {
        app.registerFactory(new ColourFactory);
        CCParams_Color params;
        // Taking a component and giving it back shows which one the pool hands out next, so the
        // test knows which one the failing creation will use.
        SysComponent* top = app.instantiate(&params);
        EXPECT_EQ(VLE_DISPOSED, app.dispose(top));
        Colour::createResult = VLE_BAD_PIXEL_FORMAT;
        expectSysException([&] { app.instantiate(&params); },
            "Component instantiation error: component creation failed.", 228, VLE_BAD_PIXEL_FORMAT);
        // Two codes come out of one failure: the exception carries the component's own code, while
        // the last error holds the general instantiation error.
        EXPECT_EQ(app.Sys_GetLastError(), VLE_INSTANTIATION_ERROR);
        // One cleanup comes from the dispose above and one from the failed creation, so a
        // component whose create fails is cleaned up as well.
        EXPECT_EQ(Colour::counters.cleanups, 2);
        Colour::createResult = VLE_SUCCESS;
        EXPECT_EQ(app.instantiate(&params), top) << "the failed component went back";
    }

    /// A factory that fails in a chosen way.
    class FailingFactory : public RecordingFactory<Colour> {
    public:
        enum Mode { Null, SysException, OtherException };
        explicit FailingFactory(Mode mode)
            : RecordingFactory<Colour>(VLC_COLOR)
            , m_mode(mode)
        {
        }
        // The three modes cover a null result, an exception of the library's own type and a
        // foreign one. The text and line of the library exception differ from what the application
        // reports, which shows whether it was passed on or replaced.
        SysComponent* instantiate(const ComponentCreationParams*) const override
        {
            if (m_mode == SysException)
                throw VLSysException("pool failed", "here", 1, VLE_INSTANTIATION_ERROR);
            if (m_mode == OtherException)
                throw std::logic_error("other");
            return nullptr;
        }

    private:
        Mode m_mode;
    };

    TEST_F(VLBaseAppTest, FactoryFailuresBecomeInstantiationErrors)
    {
        for (auto mode : { FailingFactory::Null, FailingFactory::SysException }) {
            SCOPED_TRACE(mode);
            TestApp fresh;
            fresh.registerFactory(new FailingFactory(mode));
            CCParams_Color params;
            // A null result and the factory's own "pool failed" exception look the same to the
            // caller: both arrive as the application's exception with its message and line.
            expectSysException([&] { fresh.instantiate(&params); },
                "Component instantiation error.", 217, VLE_INSTANTIATION_ERROR);
            EXPECT_EQ(fresh.Sys_GetLastError(), VLE_INSTANTIATION_ERROR);
        }
        app.registerFactory(new FailingFactory(FailingFactory::OtherException));
        CCParams_Color params;
        // An exception that is not a VLSysException reaches the caller instead of being turned
        // into an instantiation error.
        EXPECT_THROW(app.instantiate(&params), std::logic_error);
    }

    TEST_F(VLBaseAppTest, DisposeAnswersForEveryKindOfArgument)
    {
        app.registerFactory(new ColourFactory);
        CCParams_Color params;
        SysComponent* colour = app.instantiate(&params);

        EXPECT_EQ(app.dispose(nullptr), VLE_BAD_ARGUMENT);
        // Outside 0..24, or a kind without factory: left untouched.
        VL::Test::TestComponent<25> beyond;
        // Both components live on the stack and belong to no pool, so the application must neither
        // clean them up nor take them in.
        VL::Test::TestComponent<VLC_PALETTE> unserved;
        EXPECT_EQ(app.dispose(&beyond), VLE_BAD_ARGUMENT);
        EXPECT_EQ(app.dispose(&unserved), VLE_BAD_ARGUMENT);
        EXPECT_EQ((VL::Test::TestComponent<VLC_PALETTE>::counters.cleanups), 0);

        EXPECT_EQ(app.dispose(colour), VLE_DISPOSED);
        app.teardown();
        // Teardown has destroyed the pool's components, so this pointer no longer refers to a live
        // one. The application has to answer from its own state before it looks at the argument.
        EXPECT_EQ(app.dispose(colour), VLE_NOT_READY);
        EXPECT_EQ(app.instantiate(&params), nullptr);
    }

    TEST_F(VLBaseAppTest, CodesEightAndTenStopTheApplication)
    {
        for (VLE_ERROR_CODE stopping : { VLE_ALLOC_ERROR, VLE_ALLOCATOR_FAILED }) {
            SCOPED_TRACE(stopping);
            TestApp fresh;
            fresh.registerFactory(new ColourFactory);
            CCParams_Color params;
            SysComponent* colour = fresh.instantiate(&params);
            // An ordinary error is recorded but leaves the application running.
            fresh.setLastError(VLE_BAD_ARGUMENT, nullptr);
            EXPECT_FALSE(fresh.isStopped());

            fresh.setLastError(stopping, nullptr);
            EXPECT_TRUE(fresh.isStopped());
            // The stopping code stays: a later ordinary error does not overwrite it, so the cause
            // of the stop can still be read afterwards.
            fresh.setLastError(VLE_BAD_ARGUMENT, nullptr);
            EXPECT_EQ(fresh.Sys_GetLastError(), stopping);
            EXPECT_EQ(fresh.instantiate(&params), nullptr);
            // The component was handed out before the stop, and even so it is no longer taken
            // back.
            EXPECT_EQ(fresh.dispose(colour), VLE_NOT_READY);

            std::vector<int32_t> deleted;
            // The palette slot is still empty, so the refusal comes from the stopped state and not
            // from a factory already in place.
            fresh.registerFactory(new RecordingFactory<Colour>(VLC_PALETTE, &deleted));
            EXPECT_EQ(deleted, (std::vector<int32_t> { VLC_PALETTE })) << "refused, not leaked";
            EXPECT_EQ(fresh.Sys_GetLastError(), stopping);
        }
    }

    TEST_F(VLBaseAppTest, ReplacedFactoryKeepsServingItsOwnComponents)
    {
        // The test keeps the raw pointers only to look inside the factories; the application
        // deletes them.
        auto* first = new ColourFactory;
        app.registerFactory(first);
        CCParams_Color params;
        SysComponent* old = app.instantiate(&params);

        // The pools differ in size, 10 and 5, so the destroyed counts at the end tell which pool
        // was cleared.
        auto* second = new TBaseFactory<OtherColour, VLC_COLOR, 5, 0>;
        app.registerFactory(second);
        EXPECT_NE(first->getCacheSize(), 0u) << "the old pool is left alone";
        SysComponent* fresh = app.instantiate(&params);
        EXPECT_TRUE(second->ownsComponent(fresh));
        EXPECT_EQ(Colour::counters.destroyed, 0);

        // The old component goes back to the pool that made it.
        EXPECT_EQ(app.dispose(old), VLE_DISPOSED);
        EXPECT_EQ(Colour::counters.cleanups, 1);
        // Asking the factory directly, past the application, shows that the old component is in
        // the first pool again.
        EXPECT_EQ(first->instantiate(nullptr), old);
        EXPECT_EQ(app.dispose(fresh), VLE_DISPOSED);
        EXPECT_EQ(OtherColour::counters.cleanups, 1);

        app.teardown();
        // The replaced factory lives until teardown, when both pools are cleared: 10 components
        // from the first and 5 from the second.
        EXPECT_EQ(Colour::counters.destroyed, 10);
        EXPECT_EQ(OtherColour::counters.destroyed, 5);
    }

    TEST_F(VLBaseAppTest, InternalOnlyFactoryCannotReplace)
    {
        std::vector<int32_t> deleted;
        auto* first = new RecordingFactory<Colour>(VLC_COLOR, &deleted);
        app.registerFactory(first);
        // The last argument marks the factory as internal-only. The colour slot is taken, so it is
        // refused and deleted at once, which is the first entry in the list.
        app.registerFactory(new RecordingFactory<Colour>(VLC_COLOR, &deleted, true));
        EXPECT_EQ(app.Sys_GetLastError(), VLE_NOT_IMPLEMENTED);
        EXPECT_EQ(deleted, (std::vector<int32_t> { VLC_COLOR }));
        CCParams_Color params;
        app.instantiate(&params);
        EXPECT_EQ(first->instantiations, 1);

        // An internal-only factory may fill an empty slot.
        auto* internal = new RecordingFactory<Colour>(VLC_PALETTE, &deleted, true);
        app.registerFactory(internal);
        TestParams palette(VLC_PALETTE);
        app.instantiate(&palette);
        EXPECT_EQ(internal->instantiations, 1);

        app.registerFactory(first); // already held: no second owner
        app.teardown();
        // The first entry is the refused factory; the other two come from teardown. The colour
        // factory was registered twice but appears there only once, since a second deletion would
        // add a fourth entry.
        EXPECT_EQ(deleted, (std::vector<int32_t> { VLC_COLOR, VLC_PALETTE, VLC_COLOR }));
    }

    TEST_F(VLBaseAppTest, MutexFactoryGivesEverySlotAndTheApplicationAMutex)
    {
        auto* colours = new RecordingFactory<Colour>(VLC_COLOR);
        app.registerFactory(colours);
        CCParams_Color params;
        app.instantiate(&params);
        EXPECT_EQ(colours->heldWhileInstantiating, 0) << "no mutex before the mutex factory";

        auto* mutexes = new RecordingFactory<CountingMutex>(VLC_MUTEX);
        std::vector<SysComponent*> givenBack;
        // Set before registration, so the factory records each mutex that is given back from the
        // start.
        mutexes->disposalSink = &givenBack;
        app.registerFactory(mutexes);
        // One for the application, one for each of the 25 slots, all from null records.
        EXPECT_EQ(mutexes->instantiations, 26);
        EXPECT_EQ(mutexes->nullRecords, 26);
        app.instantiate(&params);
        EXPECT_EQ(colours->heldWhileInstantiating, 1) << "the slot's mutex is held";
        // The slot's mutex is released again by the time instantiate returns.
        EXPECT_EQ(CountingMutex::held.load(), 0);

        // A second mutex factory replaces only the application's mutex.
        auto* replacement = new RecordingFactory<CountingMutex>(VLC_MUTEX);
        app.registerFactory(replacement);
        // A single request means that the 25 slots keep the mutexes they got from the first mutex
        // factory.
        EXPECT_EQ(replacement->instantiations, 1);

        // At teardown the slots' mutexes go back to the factory that made them.
        app.teardown();
        EXPECT_EQ(givenBack.size(), 25u);
    }

    TEST(VLBaseAppTeardownTest, DeletesFactoriesDependantsFirstAndMutexesLast)
    {
        // Declared outside the block because the factories and the marker write to it while the
        // application is being destroyed.
        std::vector<int32_t> deleted;
        {
            TestApp app;
            app.registerFactory(new RecordingFactory<CountingMutex>(VLC_MUTEX, &deleted));
            // Registering in ascending order makes sure that the expected sequence, which starts
            // with 23 and 17, cannot be a mere echo of the registration order.
            for (int32_t kind = 0; kind < 25; ++kind)
                if (kind != VLC_MUTEX)
                    app.registerFactory(new RecordingFactory<Colour>(kind, &deleted));
            // A live block whose destructor marks when the memory manager went.
            struct Marker {
                ~Marker() { log->push_back(-1); }
                std::vector<int32_t>* log = nullptr;
            };
            // The block is deliberately not freed, so its destructor runs when the memory manager
            // goes. The log has to be set at once, because that destructor writes through it.
            app.getMemoryManager()->alloc<Marker>(1)->log = &deleted;
        }
        // 25 kinds and the marker make 26 entries. The marker's -1 comes after 24 factories and
        // before the last one, so that last factory is deleted when the memory manager is already
        // gone.
        const std::vector<int32_t> expected = { 23, 17, 16, 15, 13, 12, 11, 8, 7, 6, 0, 2, 3, 4, 9,
            10, 14, 18, 19, 20, 21, 22, 24, 5, -1, 1 };
        EXPECT_EQ(deleted, expected);
    }

    TEST(VLBaseAppTeardownTest, ClearsPoolsWithComponentsStillOut)
    {
        // This test does not use the fixture, so it resets the counters itself.
        Colour::reset();
        {
            TestApp app;
            app.registerFactory(new ColourFactory);
            CCParams_Color params;
            app.instantiate(&params);
            app.teardown();
            // The pool holds 10 components and all are destroyed, including the one that was never
            // given back.
            EXPECT_EQ(Colour::counters.destroyed, 10);
            EXPECT_EQ(app.getMemoryManager(), nullptr);
            EXPECT_TRUE(app.isStopped());
        }
        EXPECT_EQ(Colour::counters.destroyed, 10) << "the destructor does not tear down twice";
    }

    /// Gives a component back from a static destroyed after the module's application.
    struct LateGiver {
        ~LateGiver()
        {
            // This runs during static destruction, when calling std::exit again would be
            // undefined. _Exit ends the process at once, and its code 3 tells the parent that the
            // answer was wrong.
            if (appInstance()->dispose(component) != VLE_NOT_READY)
                std::_Exit(3);
        }
        SysComponent* component = nullptr;
    };

    int lateGiverChild()
    {
        static LateGiver giver; // built before the application, so destroyed after it
        CCParams_Mutex params;
        giver.component = appInstance()->instantiate(&params);
        // The child's exit codes separate the outcomes: 0 for success, 2 when no mutex was made,
        // and 3 from the destructor.
        return giver.component != nullptr ? 0 : 2;
    }

    TEST(VLBaseAppModuleDeathTest, StaticsDestroyedAfterTheApplicationMeetAStoppedOne)
    {
        // The threadsafe style runs the test program again for the child, so tests that ran
        // earlier have not already started the module's application there. Otherwise it would be
        // older than the static giver and be destroyed after it.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(std::exit(lateGiverChild()), ::testing::ExitedWithCode(0), "");
    }

    TEST(VLBaseAppModuleTest, TheModulesApplicationIsStartedOnce)
    {
        VLBaseApp* app = appInstance();
        EXPECT_EQ(appInstance(), app);
        CCParams_Mutex params;
        SysComponent* mutex = app->instantiate(&params);
        ASSERT_NE(mutex, nullptr) << "the test hook registered a mutex factory";
        EXPECT_EQ(mutex->id(), VLC_MUTEX);
        // This application is shared by the whole process, so the test gives its mutex back and
        // does not tear the application down.
        EXPECT_EQ(app->dispose(mutex), VLE_DISPOSED);
        EXPECT_NE(app->getMemoryManager(), nullptr);
    }

} // namespace
} // namespace VL
