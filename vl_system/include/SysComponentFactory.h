#pragma once

#include "SysComponent.h"

#include <cstdint>

namespace VL {

/// Abstract factory of one component kind. The application's registry owns the factories
/// registered with it; their operations may be called from any thread once registered.
class SysComponentFactory {
public:
    /// The kind served, which is also the factory's registry slot.
    virtual VLE_SYS_COMPONENT id() const = 0;
    /// Hands out an object of the kind; `params` may be null (the registry asks for mutexes
    /// that way). The application runs the object's `create` afterwards.
    virtual SysComponent* instantiate(const ComponentCreationParams* params) const = 0;
    /// Takes an object back; objects that are not the factory's own are ignored.
    virtual void dispose(SysComponent* component) const = 0;
    /// Destroys every object of the pool, including objects still handed out.
    virtual void clearCache() const = 0;
    /// Bytes held by the pool: chunk count x chunk size x object size.
    virtual uint64_t getCacheSize() const = 0;
    /// True: may only fill an empty registry slot, never replace a registered factory.
    virtual bool internalOnly() const = 0;
    /// True when the component is an object of this factory's own pools. The registry asks
    /// this to route a component made by a replaced factory back to it; a factory that
    /// cannot tell answers false.
    virtual bool ownsComponent(const SysComponent*) const { return false; }
    virtual ~SysComponentFactory() = default;

protected:
    SysComponentFactory() = default;
    SysComponentFactory(const SysComponentFactory&) = delete;
    SysComponentFactory& operator=(const SysComponentFactory&) = delete;
};

} // namespace VL
