#pragma once

#include "SysComponentFactory.h"
#include "TSysComponentCache.h"

#include <cstdint>

namespace VL {

/// Factory of kind ID serving objects of class T from a pool grown N at a time; INTERNAL 1
/// makes it internal-only (it may only fill an empty registry slot).
template <class T, int32_t ID, int32_t N, int32_t INTERNAL>
class TBaseFactory : public SysComponentFactory {
public:
    TBaseFactory() = default;

    VLE_SYS_COMPONENT id() const override { return static_cast<VLE_SYS_COMPONENT>(ID); }

    /// The record is not read: the application's `create` call initialises the object.
    SysComponent* instantiate(const ComponentCreationParams*) const override
    {
        return m_cache.acquire();
    }

    /// Components of another kind are ignored. One of the right kind is cleaned up; it
    /// returns to the pool only when it is one of the pool's own objects and is out (a second
    /// dispose cleans it up again but does not pool it twice).
    void dispose(SysComponent* component) const override
    {
        if (component == nullptr || component->id() != ID)
            return;
        // The component is going back to the pool or away; a failed cleanup changes neither.
        VL_IgnoreError(component->cleanup(), "a failed cleanup changes neither");
        // The pool takes back only its own objects, and only when they are out.
        if (T* object = dynamic_cast<T*>(component))
            m_cache.release(object);
    }

    void clearCache() const override { m_cache.clear(); }
    uint64_t getCacheSize() const override { return m_cache.cacheSize(); }
    bool internalOnly() const override { return INTERNAL != 0; }

    bool ownsComponent(const SysComponent* component) const override
    {
        const T* object = dynamic_cast<const T*>(component);
        return object != nullptr && m_cache.holds(object);
    }

private:
    mutable TSysComponentCache<T, N> m_cache;
};

} // namespace VL
