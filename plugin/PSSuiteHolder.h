#pragma once
// Holders of the host's suites: one static object per suite the framework may ask the host
// for, made when the module is loaded and empty until a suite is acquired. A held suite is
// kept across host calls and given back at module exit.
//
// Rules for the whole header:
// - Only the host's thread uses the holders, one selector call at a time; they have no lock.
// - The host is reached through the basic suite of the current host call (PSHostCallState.h)
//   and only while that call is in progress: the host's procedure tables are not valid once
//   the call has returned. A suite still held when that is no longer so is forgotten without
//   calling the host.
// - Failures throw VLSysException with source "plugin/PSSuiteHolder".

#include <cstdint>

namespace VL {

/// One suite of the host: name, version and the suite once acquired. Module data, made
/// constant (so that it exists before any code of the module runs); its destructor gives the
/// suite back at module exit.
class PSSuiteHolder {
public:
    constexpr PSSuiteHolder(const char* name, int32_t version)
        : m_name(name)
        , m_version(version)
    {
    }
    ~PSSuiteHolder();
    PSSuiteHolder(const PSSuiteHolder&) = delete;
    PSSuiteHolder& operator=(const PSSuiteHolder&) = delete;

    const char* name() const { return m_name; }
    int32_t version() const { return m_version; }
    /// The held suite; null until acquired.
    const void* suite() const { return m_suite; }

    /// The suite, acquired through the host's basic suite on the first call and held from then
    /// on; never null. Throws VLE_NOT_READY outside a host call or when the call has no basic
    /// suite, the host's non-zero code when it refuses the suite, and VLE_NO_RESOURCE when it
    /// answers success without one (which is then given back).
    const void* acquire();
    /// Gives the held suite back through the host's basic suite when a host call is in
    /// progress; forgets it in any case.
    void release();

private:
    const char* m_name;
    int32_t m_version;
    const void* m_suite = nullptr;
};

/// The number of the module's holders.
constexpr int kHostSuiteHolderCount = 18;

/// The module's holder number `index` (0 .. kHostSuiteHolderCount - 1); null outside.
PSSuiteHolder* hostSuiteHolder(int index);
/// The holder of the access suite (`OX_ACCESS_SUITE_NAME`), one of the module's holders.
PSSuiteHolder& accessSuiteHolder();

} // namespace VL
