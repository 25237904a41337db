#pragma once
// The process-wide registry of row filters, keyed by the djb2 hash of their names. Filters
// are registered during start-up (from the explicit start-up path, never from static
// objects) and freed when the process exits; nothing is removed before. Registration and
// lookup are serialised by the registry's mutex; sub-filters register from inside a
// registration without waiting on it.

#include "VLMemAlloc.h"
#include "W_Mutex.h"

#include <cstdint>
#include <map>

namespace VL {

class RowFilter;

/// The registry; exactly one per process, reached through `instance()`. Owns its filters and
/// frees them at exit, while the application object still exists.
class __RF_Registry {
public:
    /// The singleton, made on first use after the module's application object, so that the
    /// application outlives it.
    static __RF_Registry& instance();

    /// True when the registry took the filter over. False, leaving the filter with the
    /// caller, for null, a null or empty name, or a name whose hash is taken.
    [[nodiscard]] bool registerRowFilter(RowFilter* filter);
    /// The filter stored under `key`, or null.
    RowFilter* lookup(uint32_t key);

    __RF_Registry(const __RF_Registry&) = delete;
    __RF_Registry& operator=(const __RF_Registry&) = delete;
    /// Frees every filter, in key order.
    virtual ~__RF_Registry();

private:
    __RF_Registry() = default;

    std::map<uint32_t, RowFilter*> m_filters;
    W_Mutex m_mutex;
};

/// The registered filter of that name; never null. Throws VLSysException "The row filter not
/// found." (code VLE_FILTER_NOT_FOUND) otherwise.
RowFilter* findRowFilter(const char* name);

/// Registers one filter with the process registry. A filter the registry refuses, or whose
/// registration throws, is freed with `VL_MemFree`: it must come from `VL_MemAlloc`.
class RowFilterRegistrar {
public:
    explicit RowFilterRegistrar(RowFilter* filter);
};

/// Makes a filter of class F through the memory manager and registers it. Allocation
/// failures throw as `VL_MemAlloc`.
template <class F> void VL_RegisterNewRowFilter()
{
    RowFilterRegistrar registrar(VL_MemAlloc<F>(1));
}

} // namespace VL
