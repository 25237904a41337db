/*
 * Checks how suite holders acquire, keep and release host suites, and how VL_ModuleHandle uses the
 * access suite to find a module. A test fills the static fakes, beginCall publishes a record
 * pointing at a basic suite, and a holder's acquire then goes through that suite to
 * FakeBasicSuite, which logs each request as text. A holder keeps its pointer after endHostCall,
 * so later calls need no new request. As fakes and module holders outlive a single test, the
 * fixture resets the fakes before a test and empties the holders after it.
 */
#include "PSSuiteHolder.h"

#include "ModuleServices.h"
#include "OXHostInterface.h"
#include "PSHostCallState.h"
#include "VLErrors.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace VL {

namespace ps_suite_holder_test {

    /// A host's basic suite that serves the suites put into `served` and records every call.
    struct FakeBasicSuite {
        // Keyed by name and version together, so the right name with another version isn't found.
        // The map doesn't own the suites; tests put in addresses of their locals.
        static inline std::map<std::pair<std::string, int32_t>, const void*> served;
        static inline std::vector<std::string> calls;
        // Any nonzero value is returned as it is, ahead of both answerEmpty and the lookup.
        static inline int32_t refuseWith = 0;
        static inline bool answerEmpty = false;

        static int32_t acquire(const char* name, int32_t version, const void** suite)
        {
            // Logged before the outcome is decided, so refused requests appear too. Tests compare
            // the exact text, such as "acquire SP Runtime Suite 5".
            calls.push_back("acquire " + std::string(name) + " " + std::to_string(version));
            *suite = nullptr;
            if (refuseWith != 0)
                return refuseWith;
            if (answerEmpty)
                return 0;
            const auto it = served.find({ name, version });
            // A suite that isn't served gives -1, which the module handle test expects to see as
            // the thrown code.
            if (it == served.end())
                return -1;
            *suite = it->second;
            return 0;
        }
        static int32_t release(const char* name, int32_t version)
        {
            calls.push_back("release " + std::string(name) + " " + std::to_string(version));
            return 0;
        }
    };

    /// The host's access suite: one plug-in reference, its access and the answer.
    struct FakeAccess {
        // Only its address is compared. The fixture doesn't reset it, so a test that relies on it
        // sets it first.
        static inline const void* knownRef = nullptr;
        static inline OXPlatformAccessInfo info {};
        // Returned after the information has been copied out, so a failure can come with plausible
        // data and the caller has to look at the code.
        static inline int32_t infoCode = 0;
        static inline int accessCalls = 0;
        // The address of info doubles as the access token, and accessInfo accepts no other.
        static int32_t pluginAccess(const void* plugin, const void** access)
        {
            ++accessCalls;
            *access = plugin == knownRef ? &info : nullptr;
            return plugin == knownRef ? 0 : -30100;
        }
        static int32_t accessInfo(const void* access, OXPlatformAccessInfo* out)
        {
            if (access != &info)
                return -30100;
            *out = info;
            return infoCode;
        }
    };

    /// Each test starts with a fresh host and empty holders, and leaves no holder filled and
    /// the module handle as loading stores it.
    class PSSuiteHolderTest : public testing::Test {
    protected:
        PSSuiteHolderTest()
        {
            FakeBasicSuite::served.clear();
            FakeBasicSuite::calls.clear();
            FakeBasicSuite::refuseWith = 0;
            FakeBasicSuite::answerEmpty = false;
            FakeAccess::info = {};
            FakeAccess::infoCode = 0;
            FakeAccess::accessCalls = 0;
            m_record.sSPBasic = &m_basic;
            VL_StoreModuleHandle();
        }
        ~PSSuiteHolderTest() override
        {
            // Releasing needs an open host call, because outside one a holder merely forgets its
            // suite without telling the host. The call also puts m_basic back in the record in
            // case the test used another basic suite or none.
            beginCall();
            for (int i = 0; i < kHostSuiteHolderCount; ++i)
                hostSuiteHolder(i)->release();
            endHostCall();
            VL_StoreModuleHandle();
        }

        void beginCall(OXBasicSuite* basic)
        {
            m_record.sSPBasic = basic;
            // Receives pointers to fixture members, and basic may be a test's local, so they must
            // stay alive until endHostCall.
            beginHostCall(OX_SELECTOR_START, &m_record, &m_data, &m_result);
        }
        void beginCall() { beginCall(&m_basic); }

        OXBasicSuite m_basic { &FakeBasicSuite::acquire, &FakeBasicSuite::release };
        FilterRecord m_record {};
        intptr_t m_data = 0;
        int16_t m_result = 0;
    };

    /// The code `action` throws; VLE_SUCCESS when it throws nothing.
    template <class Action> VLE_ERROR_CODE codeOf(Action action)
    {
        // Other exception types pass through and fail the test, so a returned code came from a
        // VLSysException or from no exception at all.
        try {
            action();
            return VLE_SUCCESS;
        } catch (const VLSysException& e) {
            return e.code;
        }
    }

    TEST_F(PSSuiteHolderTest, TheModuleHasEighteenDistinctHoldersEmptyUntilAcquired)
    {
        std::set<std::pair<std::string, int32_t>> suites;
        for (int i = 0; i < kHostSuiteHolderCount; ++i) {
            const PSSuiteHolder* holder = hostSuiteHolder(i);
            ASSERT_NE(holder, nullptr);
            EXPECT_EQ(holder->suite(), nullptr) << holder->name();
            EXPECT_GT(holder->version(), 0) << holder->name();
            suites.insert({ holder->name(), holder->version() });
        }
        // A repeated pair would be dropped by the set and make it smaller than the count. The same
        // name with two versions still counts as two suites.
        EXPECT_EQ(suites.size(), size_t(kHostSuiteHolderCount));
        // One step outside each end of the range gives null and no neighbouring holder.
        EXPECT_EQ(hostSuiteHolder(-1), nullptr);
        EXPECT_EQ(hostSuiteHolder(kHostSuiteHolderCount), nullptr);
        EXPECT_STREQ(accessSuiteHolder().name(), "SP Access Suite");
        EXPECT_EQ(accessSuiteHolder().version(), 3);
    }

    TEST_F(PSSuiteHolderTest, ASuiteIsAcquiredOnceAndHeldAcrossCalls)
    {
        // The value is irrelevant; its address stands for a suite and is only compared.
        const int suite = 7;
        PSSuiteHolder& holder = *hostSuiteHolder(11);
        // The key comes from the holder itself, so the literal text in the final comparison is
        // what ties index 11 to a particular name and version.
        FakeBasicSuite::served[{ holder.name(), holder.version() }] = &suite;
        for (int call = 0; call < 2; ++call) {
            beginCall();
            // Four acquires over two calls leave a single line in the log, so three of them were
            // answered from the holder.
            EXPECT_EQ(holder.acquire(), &suite);
            EXPECT_EQ(holder.acquire(), &suite);
            endHostCall();
        }
        EXPECT_EQ(holder.suite(), &suite);
        EXPECT_EQ(FakeBasicSuite::calls,
            std::vector<std::string> { "acquire Photoshop Buffer Suite for Plug-ins 1" });
    }

    TEST_F(PSSuiteHolderTest, AFailedAcquireLeavesTheHolderEmptyAndTheHostBalanced)
    {
        struct Case {
            const char* name;
            bool inCall;
            bool withBasicSuite;
            OXBasicSuite basic;
            int32_t refuseWith;
            bool answerEmpty;
            VLE_ERROR_CODE expected;
            std::vector<std::string> hostCalls;
        };
        const OXBasicSuite full { &FakeBasicSuite::acquire, &FakeBasicSuite::release };
        const std::string acquire = "acquire JavaScript Scripting Suite 2";
        const std::string release = "release JavaScript Scripting Suite 2";
        // The first four cases must fail before the host is asked, hence the empty logs. A refusal
        // is passed on with the host's own code and needs no release. Success without a suite
        // does, since the host believes it gave one out.
        const Case cases[] = {
            { "outside a host call", false, true, full, 0, false, VLE_NOT_READY, {} },
            { "no basic suite", true, false, full, 0, false, VLE_NOT_READY, {} },
            { "a basic suite without acquire", true, true, { nullptr, &FakeBasicSuite::release }, 0,
                false, VLE_NOT_READY, {} },
            { "a basic suite without release", true, true, { &FakeBasicSuite::acquire, nullptr }, 0,
                false, VLE_NOT_READY, {} },
            { "the host refuses", true, true, full, -30100, false, VLE_ERROR_CODE(-30100),
                { acquire } },
            { "success without a suite", true, true, full, 0, true, VLE_NO_RESOURCE,
                { acquire, release } },
        };
        PSSuiteHolder& holder = *hostSuiteHolder(17);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            FakeBasicSuite::calls.clear();
            FakeBasicSuite::refuseWith = c.refuseWith;
            FakeBasicSuite::answerEmpty = c.answerEmpty;
            // A modifiable copy, because beginCall takes a non-const pointer; it lives until
            // endHostCall below.
            OXBasicSuite basic = c.basic;
            // The first case skips this, so its acquire runs with no call open even though a
            // complete basic suite exists.
            if (c.inCall)
                beginCall(c.withBasicSuite ? &basic : nullptr);
            EXPECT_EQ(codeOf([&] { holder.acquire(); }), c.expected);
            endHostCall();
            // Every case reuses this one holder, so a pointer left behind would let the next
            // acquire succeed without asking.
            EXPECT_EQ(holder.suite(), nullptr);
            EXPECT_EQ(FakeBasicSuite::calls, c.hostCalls);
        }
    }

    TEST_F(PSSuiteHolderTest, ReleaseCallsTheHostOnlyDuringAHostCall)
    {
        const int suite = 3;
        FakeBasicSuite::served[{ "SP Runtime Suite", 5 }] = &suite;
        struct Case {
            const char* name;
            bool releaseInCall;
            std::vector<std::string> hostCalls;
        };
        const Case cases[] = {
            { "during a call: given back", true,
                { "acquire SP Runtime Suite 5", "release SP Runtime Suite 5" } },
            // The basic suite of the last call is no longer valid: nothing reaches the host.
            { "after the call: forgotten", false, { "acquire SP Runtime Suite 5" } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            FakeBasicSuite::calls.clear();
            {
                // A holder of its own, whose destructor is the release at exit.
                PSSuiteHolder holder("SP Runtime Suite", 5);
                beginCall();
                EXPECT_EQ(holder.acquire(), &suite);
                // Ending the call here makes the destructor at the closing brace run outside it;
                // otherwise it runs while the call is still open.
                if (!c.releaseInCall)
                    endHostCall();
            }
            // Closes the call for the first case. In the second it is already closed, and ending
            // it again has to be harmless.
            endHostCall();
            EXPECT_EQ(FakeBasicSuite::calls, c.hostCalls);
        }
        // A holder that never held a suite releases nothing, in a call or not.
        FakeBasicSuite::calls.clear();
        beginCall();
        // Nothing in this test acquires through holder 0, so it is empty both times.
        hostSuiteHolder(0)->release();
        endHostCall();
        hostSuiteHolder(0)->release();
        EXPECT_TRUE(FakeBasicSuite::calls.empty());
    }

    TEST_F(PSSuiteHolderTest, TheModuleHandleComesFromTheAccessSuiteWithAReference)
    {
        OXAccessSuite access { &FakeAccess::pluginAccess, &FakeAccess::accessInfo };
        FakeBasicSuite::served[{ "SP Access Suite", 3 }] = &access;
        // These three are used only for their distinct addresses: one as the plug-in reference,
        // two as module handles.
        int plugin = 0;
        int defaultModule = 0;
        int resourceModule = 0;
        FakeAccess::knownRef = &plugin;
        void* const loaded = VL_ModuleHandle();
        ASSERT_NE(loaded, nullptr);

        beginCall();
        // Without a reference nothing asks the host.
        EXPECT_EQ(VL_ModuleHandle(nullptr), loaded);
        EXPECT_TRUE(FakeBasicSuite::calls.empty());
        // With no second entry the first one is the answer; once both are set, as below, the
        // second wins.
        FakeAccess::info = { &defaultModule, nullptr };
        EXPECT_EQ(VL_ModuleHandle(&plugin), &defaultModule);
        FakeAccess::info = { &defaultModule, &resourceModule };
        EXPECT_EQ(VL_ModuleHandle(&plugin), &resourceModule);
        // The handle found with a reference is stored, so a later request without one returns it
        // and no longer the one from loading.
        EXPECT_EQ(VL_ModuleHandle(), &resourceModule);
        endHostCall();
        EXPECT_EQ(accessSuiteHolder().suite(), &access);
        // Two lookups with a reference ask for access twice, while the suite itself is acquired
        // once and kept after the call.
        EXPECT_EQ(FakeAccess::accessCalls, 2);
        EXPECT_EQ(FakeBasicSuite::calls, std::vector<std::string> { "acquire SP Access Suite 3" });
    }

    TEST_F(PSSuiteHolderTest, AModuleHandleTheHostCannotGiveKeepsTheStoredOne)
    {
        OXAccessSuite access { &FakeAccess::pluginAccess, &FakeAccess::accessInfo };
        OXAccessSuite incomplete { &FakeAccess::pluginAccess, nullptr };
        int plugin = 0;
        int stranger = 0;
        int module = 0;
        FakeAccess::knownRef = &plugin;
        struct Case {
            const char* name;
            const OXAccessSuite* suite;
            const void* ref;
            OXPlatformAccessInfo info;
            int32_t infoCode;
            VLE_ERROR_CODE expected;
        };
        // The cases fail at successive steps: acquiring the suite, checking its functions, getting
        // access, reading the information, and finding a module in it. Host codes such as -108
        // come through unchanged.
        const Case cases[] = {
            { "the host has no access suite", nullptr, &plugin, { &module, nullptr }, 0,
                VLE_ERROR_CODE(-1) },
            { "an incomplete access suite", &incomplete, &plugin, { &module, nullptr }, 0,
                VLE_NOT_READY },
            { "a reference the host does not know", &access, &stranger, { &module, nullptr }, 0,
                VLE_ERROR_CODE(-30100) },
            { "no access information", &access, &plugin, { &module, nullptr }, -108,
                VLE_ERROR_CODE(-108) },
            { "no module named", &access, &plugin, { nullptr, nullptr }, 0, VLE_NO_RESOURCE },
        };
        void* const loaded = VL_ModuleHandle();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Without this the first case could still find a suite, and later ones the suite of
            // the case before.
            FakeBasicSuite::served.clear();
            if (c.suite != nullptr)
                FakeBasicSuite::served[{ "SP Access Suite", 3 }] = c.suite;
            FakeAccess::info = c.info;
            FakeAccess::infoCode = c.infoCode;
            beginCall();
            EXPECT_EQ(codeOf([&] { VL_ModuleHandle(c.ref); }), c.expected);
            // Holders keep a suite across calls, so without the release the next case would run on
            // this case's suite instead of its own.
            accessSuiteHolder().release();
            endHostCall();
            // Compared after each case, so a lookup that fails at any of these steps must not have
            // overwritten the stored handle.
            EXPECT_EQ(VL_ModuleHandle(), loaded);
        }
    }

} // namespace

} // namespace VL
