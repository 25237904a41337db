#pragma once
// Factories of the row-filter engine: one per descriptor class and one per context class,
// themselves made with `VL_MemAlloc` and freed with `VL_MemFree` by the filter that owns them.

#include "VLMemAlloc.h"

namespace VL {

/// Makes objects of one class; the caller owns them (`VL_MemFree`).
class GenericAbstractFactory {
public:
    /// A new object, or null when the application has no memory manager. Allocation
    /// failures throw as `VL_MemAlloc`.
    virtual void* makeObject() const = 0;

protected:
    GenericAbstractFactory() = default;
    GenericAbstractFactory(const GenericAbstractFactory&) = default;
    GenericAbstractFactory& operator=(const GenericAbstractFactory&) = default;
    ~GenericAbstractFactory() = default;
};

/// Makes one T at a time through the memory manager. T must derive from its engine base
/// (descriptor or context) as its first and only polymorphic base, so that the object and
/// its base share an address.
template <class T> class TObjFactory final : public GenericAbstractFactory {
public:
    void* makeObject() const override { return VL_MemAlloc<T>(1); }
};

} // namespace VL
