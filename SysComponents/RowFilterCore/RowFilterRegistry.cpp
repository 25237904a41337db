#include "RowFilterRegistry.h"

#include "MutexLocker.h"
#include "RowFilter.h"
#include "VLApplication.h"
#include "VLErrors.h"
#include "VLHash.h"

namespace VL {

__RF_Registry& __RF_Registry::instance()
{
    // Statics are destroyed in reverse order of construction: building the application
    // first keeps its memory manager alive while the registry frees its filters.
    appInstance();
    static __RF_Registry registry;
    return registry;
}

bool __RF_Registry::registerRowFilter(RowFilter* filter)
{
    {
        MutexLocker lock(m_mutex);
        if (filter == nullptr)
            return false;
        const char* name = filter->name();
        if (name == nullptr || *name == '\0')
            return false;
        const uint32_t key = djb2(name);
        if (m_filters.find(key) != m_filters.end())
            return false;
        filter->registerDescriptors();
        filter->registerContextFactory();
        m_filters.emplace(key, filter);
    }
    // Outside the lock: sub-filters register through this registry.
    filter->registerSubFilters();
    return true;
}

RowFilter* __RF_Registry::lookup(uint32_t key)
{
    MutexLocker lock(m_mutex);
    const auto it = m_filters.find(key);
    return it != m_filters.end() ? it->second : nullptr;
}

__RF_Registry::~__RF_Registry()
{
    for (auto& entry : m_filters) {
        VL_MemFree(entry.second);
        entry.second = nullptr;
    }
    m_filters.clear();
}

RowFilter* findRowFilter(const char* name)
{
    RowFilter* filter = name != nullptr ? __RF_Registry::instance().lookup(djb2(name)) : nullptr;
    if (filter == nullptr)
        VL_Throw(VLE_FILTER_NOT_FOUND, "The row filter not found.",
            "SysComponents/RowFilterCore/RowFilter", 129);
    return filter;
}

RowFilterRegistrar::RowFilterRegistrar(RowFilter* filter)
{
    if (filter == nullptr)
        return;
    __RF_Registry& registry = __RF_Registry::instance();
    // Frees the filter unless the registry holds it: after a failure in its sub-filter
    // registration it stays registered, and a filter registered twice is not freed.
    auto release = [&registry, filter] {
        const char* name = filter->name();
        if (name == nullptr || registry.lookup(djb2(name)) != filter)
            VL_MemFree(filter);
    };
    try {
        if (!registry.registerRowFilter(filter))
            release();
    } catch (...) {
        release();
        throw;
    }
}

} // namespace VL
