#include "SysCompBatchCleaner.h"

#include "TSysComponentCache.h"

#include <utility>

namespace VL {

SysCompBatchCleaner::~SysCompBatchCleaner() { clear(true); }

void SysCompBatchCleaner::addComponent(SysComponent* component)
{
    if (component != nullptr)
        m_components.push_back(component);
}

void SysCompBatchCleaner::clear(bool dispose)
{
    // Taken out first, so that the list is empty even if a give-back throws.
    std::vector<SysComponent*> components;
    components.swap(m_components);
    if (dispose)
        for (SysComponent* component : components)
            detail::disposeComponent(component);
}

} // namespace VL
