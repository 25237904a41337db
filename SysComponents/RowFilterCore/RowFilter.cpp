/*
 * Keeps a filter's descriptor variants and makes the descriptors and contexts that a graph needs.
 * Registration must come first, because it fills the pool and the context factory that creation
 * only reads. A descriptor comes from the first pool entry whose prototype accepts the data spec;
 * a context comes from the one context factory and is then configured from a command context or a
 * parent.
 */
#include "RowFilter.h"

#include "DIBCmdContext.h"
#include "RowFilterContext.h"
#include "RowFilterCore_p.h"

#include <new>

namespace VL {

namespace {

    constexpr const char* kSource = "SysComponents/RowFilterCore/RowFilter";

    // Does not return, so code after a failed check may rely on what was checked, such as `chosen`
    // not being null.
    [[noreturn]] void fail(int line, VLE_ERROR_CODE code, const char* message)
    {
        VL_Throw(code, message, kSource, line);
    }

} // namespace

RowFilter::~RowFilter()
{
    VL_MemFree(m_contextFactory);
    m_contextFactory = nullptr;
    for (PoolEntry& entry : m_pool) {
        VL_MemFree(entry.factory);
        VL_MemFree(entry.prototype);
    }
    m_pool.clear();
}

void RowFilter::registerContextFactory() { makeContextFactory<RowFilterContext>(); }

void RowFilter::registerSubFilters() { }

// Entries without a prototype are passed over, so an id whose prototype could not be made may be
// registered again.
bool RowFilter::hasVariant(int id) const
{
    for (const PoolEntry& entry : m_pool)
        if (entry.prototype != nullptr && entry.prototype->getId() == id)
            return true;
    return false;
}

void RowFilter::appendEntry(GenericAbstractFactory* factory, RowFilterDescriptor* prototype)
{
    try {
        m_pool.push_back(PoolEntry { factory, prototype });
    } catch (const std::bad_alloc&) {
        // `registerDescriptor` has already handed both pointers over and does not free them itself
        // at this point.
        VL_MemFree(factory);
        VL_MemFree(prototype);
        throw;
    }
}

RowFilterDescriptor* RowFilter::createDescriptor(const IODataSpec& spec) const
{
    if (m_pool.empty())
        fail(185, VLE_DESCRIPTOR_POOL_ERROR, "Row filter descriptors pool is empty.");
    const PoolEntry* chosen = nullptr;
    // Registration order is priority: when entries 0 and 2 both accept `spec`, entry 0 is used.
    for (const PoolEntry& entry : m_pool) {
        if (entry.prototype != nullptr && entry.prototype->supportedIODataSpec(spec)) {
            chosen = &entry;
            break;
        }
    }
    if (chosen == nullptr)
        fail(230, VLE_DESCRIPTOR_POOL_ERROR, "No appropriate row filter descriptor found.");
    if (chosen->factory == nullptr || chosen->prototype == nullptr)
        fail(211, VLE_DESCRIPTOR_POOL_ERROR, "Row filter descriptors pool is corrupted.");
    auto* descriptor = static_cast<RowFilterDescriptor*>(chosen->factory->makeObject());
    if (descriptor == nullptr)
        fail(225, VLE_ALLOC_ERROR, "Descriptor factory failed to generate object.");
    // Registration gave the id to the prototype, not to the factory, so each new descriptor needs
    // it copied.
    descriptor->setId(chosen->prototype->getId());
    return descriptor;
}

RowFilterContext* RowFilter::createContext(const DIBCmdContext* cmd) const
{
    if (m_contextFactory == nullptr)
        fail(238, VLE_NOT_READY, "The row filter context is not registered.");
    rfcore::MemPtr<RowFilterContext> context(
        static_cast<RowFilterContext*>(m_contextFactory->makeObject()));
    if (!context)
        fail(244, VLE_ALLOC_ERROR, "Row filter context factory failed to generate object.");
    // An exception from the context (its own data spec missing) frees it as well.
    if (cmd != nullptr && context->fromCmdContext(cmd) != VLE_SUCCESS)
        fail(252, VLE_DATASPEC_MISMATCH,
            "Failed to create row filter context from the command context.");
    return context.release();
}

RowFilterContext* RowFilter::createContext(const RowFilterContext& parent, bool keepScale) const
{
    rfcore::MemPtr<RowFilterContext> context(createContext(nullptr));
    // With `keepScale` the context stays at the scale factor it was made with.
    if (!keepScale)
        VL_CannotFail(context->setScaleFactor(parent.getScaleFactor()),
            "the parent's factor passed the same check");
    context->setPreviewMode(parent.getPreviewMode());
    return context.release();
}

} // namespace VL
