#pragma once
// A row filter: one object per filter kind, held by the registry from registration to process
// exit. It names the filter, makes its contexts and keeps a pool of descriptor variants, one
// per data layout. After registration a filter is only read: `createDescriptor` and
// `createContext` may run on any thread.
//
// Failures throw VLSysException with source "SysComponents/RowFilterCore/RowFilter" and
// record no last error: VLE_DESCRIPTOR_POOL_ERROR for pool errors, VLE_ALLOC_ERROR when a factory
// yields nothing, VLE_NOT_READY without a context factory, VLE_DATASPEC_MISMATCH when a context
// cannot take a command context's settings.

#include "RowFilterDescriptor.h"
#include "TObjFactory.h"
#include "VLMemAlloc.h"

#include <vector>

namespace VL {

class DIBCmdContext;
class IODataSpec;
class RowFilterContext;

/// Base of every filter class (`RF_...`). Owns its context factory and every pool entry.
/// Not copyable: nothing needs copies, and a copy would share what each copy frees.
class RowFilter {
public:
    /// One descriptor variant: the factory that makes it and a prototype that answers
    /// `supportedIODataSpec`; both owned.
    struct PoolEntry {
        GenericAbstractFactory* factory = nullptr;
        RowFilterDescriptor* prototype = nullptr;
    };

    RowFilter() = default;
    RowFilter(const RowFilter&) = delete;
    RowFilter& operator=(const RowFilter&) = delete;
    /// Frees the context factory, then every pool entry's factory and prototype.
    virtual ~RowFilter();

    /// The filter's command name, its registry key.
    virtual const char* name() const = 0;
    /// Fills the pool with one `registerDescriptor` call per variant.
    virtual void registerDescriptors() = 0;
    /// Makes a context factory of `RowFilterContext` unless one exists.
    virtual void registerContextFactory();
    /// Registers the private filters this filter's designer uses; nothing here.
    virtual void registerSubFilters();

    /// Adds variant D under `id`; nothing when a prototype already has that id, or when the
    /// application has no memory manager.
    template <class D> void registerDescriptor(int id);

    /// A new descriptor of the first variant, in registration order, that accepts `spec`;
    /// owned by the caller.
    RowFilterDescriptor* createDescriptor(const IODataSpec& spec) const;
    /// A new context, configured from `cmd` when it is not null; owned by the caller.
    RowFilterContext* createContext(const DIBCmdContext* cmd) const;
    /// A new context for a unit of a designer's sub-graph: the parent's preview flag and,
    /// unless `keepScale`, its scale factor.
    RowFilterContext* createContext(const RowFilterContext& parent, bool keepScale) const;

    const std::vector<PoolEntry>& getPool() const { return m_pool; }
    bool hasContextFactory() const { return m_contextFactory != nullptr; }

protected:
    /// For `registerContextFactory` overrides: a factory of C unless one exists.
    template <class C> void makeContextFactory()
    {
        if (m_contextFactory == nullptr)
            m_contextFactory = VL_MemAlloc<TObjFactory<C>>(1);
    }

private:
    bool hasVariant(int id) const;
    /// Appends an entry; frees both pointers when the pool cannot grow.
    void appendEntry(GenericAbstractFactory* factory, RowFilterDescriptor* prototype);

    GenericAbstractFactory* m_contextFactory = nullptr;
    std::vector<PoolEntry> m_pool;
};

template <class D> void RowFilter::registerDescriptor(int id)
{
    if (hasVariant(id))
        return;
    TObjFactory<D>* factory = VL_MemAlloc<TObjFactory<D>>(1);
    if (factory == nullptr)
        return;
    D* prototype = nullptr;
    try {
        prototype = static_cast<D*>(factory->makeObject());
    } catch (...) {
        VL_MemFree(factory);
        throw;
    }
    if (prototype != nullptr)
        prototype->setId(id);
    appendEntry(factory, prototype);
}

} // namespace VL
