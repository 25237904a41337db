#pragma once
// Allocation of framework objects through the application's memory manager.

#include "VLMemoryManager.h"

#include <cstdint>

namespace VL {

/// The application's memory manager, or null when it has none.
VLMemoryManager* VL_GetMemoryManager();

/// Allocates and constructs `count` objects of T through the application's memory manager;
/// null when the application has no manager. Throws as `VLMemoryManager::alloc`.
template <class T> T* VL_MemAlloc(uint64_t count)
{
    VLMemoryManager* manager = VL_GetMemoryManager();
    return manager != nullptr ? manager->template alloc<T>(count) : nullptr;
}

/// Destroys and frees a block from the address `VL_MemAlloc` returned; nothing for null or
/// when the application has no manager.
void VL_MemFree(void* object);

} // namespace VL
