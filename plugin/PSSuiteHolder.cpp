/*
 * Looks up the host's suites on demand and caches each pointer in a fixed table of static holders.
 * Acquiring and releasing both go through one check of the current host call, which yields the
 * basic suite or null. Without it an acquire throws, while a release just drops the pointer.
 */
#include "PSSuiteHolder.h"

#include "OXHostInterface.h"
#include "PSHostCallState.h"
#include "VLErrors.h"

namespace VL {

namespace {

    constexpr const char* kSource = "plugin/PSSuiteHolder";

    /// The basic suite of the host call in progress, with both procedures; null otherwise.
    const OXBasicSuite* currentBasicSuite()
    {
        // Only the pointer is copied here; the test for a call in progress comes first below, so a
        // stale table is never read.
        const OXBasicSuite* basic = hostCallState().basicSuite;
        if (!hostCallInProgress() || basic == nullptr || basic->acquireSuite == nullptr
            || basic->releaseSuite == nullptr)
            return nullptr;
        return basic;
    }

    // Constant-initialised: the holders exist before the module's first initialiser runs, and
    // their destructors run at unload in the reverse order.
    constinit PSSuiteHolder s_holders[kHostSuiteHolderCount] = {
        { "df135115-c769-11d0-8079-00c04fd7ec47", 3 },
        { "bc1e4d70-f953-11d0-8d9f-00c04fd5f7ee", 3 },
        { "3eb7c480-8797-11d1-8da7-00c04fd5f7ee", 2 },
        { "df135117-c769-11d0-8079-00c04fd7ec47", 3 },
        { "df135116-c769-11d0-8079-00c04fd7ec47", 2 },
        { "61e608b0-40fd-11d1-8da3-00c04fd5f7ee", 1 },
        { "Photoshop UIHooks Suite for Plug-ins", 1 },
        { "Photoshop Handle Suite for Plug-ins", 2 },
        { "AS ZString Suite", 1 },
        { OX_ACCESS_SUITE_NAME, OX_ACCESS_SUITE_VERSION },
        { "Photoshop GetFileList Suite for Plug-ins", 4 },
        { "Photoshop Buffer Suite for Plug-ins", 1 },
        { "Photoshop ChannelPorts Suite for Plug-ins", 3 },
        { "SP Runtime Suite", 5 },
        { "Photoshop Property Suite for Plug-ins", 1 },
        { "Photoshop Alias Utility Suite", 1 },
        { "Photoshop Resource Suite for Plug-ins", 3 },
        { "JavaScript Scripting Suite", 2 },
    };

    // Zero-based position of the OX_ACCESS_SUITE_NAME entry above; inserting or removing an entry
    // before it means changing this number too.
    constexpr int kAccessSuiteIndex = 9;

} // namespace

PSSuiteHolder::~PSSuiteHolder() { release(); }

const void* PSSuiteHolder::acquire()
{
    // A held suite is returned without checking that a host call is in progress.
    if (m_suite != nullptr)
        return m_suite;
    const OXBasicSuite* basic = currentBasicSuite();
    if (basic == nullptr)
        VL_Throw(VLE_NOT_READY, "The host's basic suite is not available.", kSource, __LINE__);
    const void* suite = nullptr;
    const int32_t code = basic->acquireSuite(m_name, m_version, &suite);
    // Throwing leaves m_suite null, so a later call asks the host again.
    if (code != 0)
        VL_Throw(VLE_ERROR_CODE(code), "The host refused a suite.", kSource, __LINE__);
    if (suite == nullptr) {
        // The host counts it as acquired: balance that before reporting.
        basic->releaseSuite(m_name, m_version);
        VL_Throw(VLE_NO_RESOURCE, "The host gave an empty suite.", kSource, __LINE__);
    }
    m_suite = suite;
    return m_suite;
}

void PSSuiteHolder::release()
{
    if (m_suite == nullptr)
        return;
    // Cleared first, so the holder ends up empty even without a basic suite; the host identifies
    // the suite by name and version, not by this pointer.
    m_suite = nullptr;
    if (const OXBasicSuite* basic = currentBasicSuite())
        basic->releaseSuite(m_name, m_version);
}

PSSuiteHolder* hostSuiteHolder(int index)
{
    // With 18 holders, 17 is the last valid index; -1 and 18 both give null.
    return index >= 0 && index < kHostSuiteHolderCount ? &s_holders[index] : nullptr;
}

PSSuiteHolder& accessSuiteHolder() { return s_holders[kAccessSuiteIndex]; }

} // namespace VL
