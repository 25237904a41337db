#pragma once
// Helpers shared by the sources of the row-filter engine.

#include "VLMemAlloc.h"

#include <memory>

namespace VL::rfcore {

/// Frees a `VL_MemAlloc` block; lets a failure path give back what it made.
struct MemFree {
    void operator()(void* object) const { VL_MemFree(object); }
};

template <class T> using MemPtr = std::unique_ptr<T, MemFree>;

} // namespace VL::rfcore
