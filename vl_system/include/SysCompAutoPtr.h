#pragma once

#include "TSysComponentCache.h"

#include <type_traits>

namespace VL {

/// Owning pointer to a component: gives it back through the application on destruction.
/// Copying moves the component (the source becomes empty). Not locked: one thread at a time.
template <class T> class SysCompAutoPtr {
public:
    SysCompAutoPtr(T* component = nullptr)
        : m_component(component)
    {
    }
    SysCompAutoPtr(const SysCompAutoPtr& other)
        : m_component(other.m_component)
    {
        other.m_component = nullptr;
    }
    /// Disposes the held component, then takes the other's.
    SysCompAutoPtr& operator=(const SysCompAutoPtr& other)
    {
        if (this != &other) {
            T* component = other.m_component;
            other.m_component = nullptr;
            reset(component);
        }
        return *this;
    }
    /// Disposes the held component, then holds the given one.
    SysCompAutoPtr& operator=(T* component)
    {
        reset(component);
        return *this;
    }
    /// An empty pointer is passed on too; the application answers it with VLE_BAD_ARGUMENT.
    ~SysCompAutoPtr() { detail::disposeComponent(m_component); }

    operator T*() { return m_component; }
    operator const T*() const { return m_component; }
    T* operator->() const { return m_component; }
    T& operator*() const { return *m_component; }
    bool isNull() const { return m_component == nullptr; }
    /// Pointer equality; a template so that pointers to derived classes compare without
    /// competing with the built-in comparison through the conversion operator.
    template <class U>
    requires std::is_convertible_v<U*, const T*>
    bool operator==(U* component) const { return m_component == static_cast<const T*>(component); }

private:
    void reset(T* component)
    {
        // Re-assigning the held component must not give it back while it is still held.
        if (component == m_component)
            return;
        T* old = m_component;
        m_component = component;
        detail::disposeComponent(old);
    }

    mutable T* m_component;
};

} // namespace VL
