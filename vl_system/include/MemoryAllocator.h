#pragma once

#include <cstdint>

namespace VL {

/// Exchangeable raw allocator behind the memory manager (the plug-in installs one over the
/// host's buffer procedures). Called from any thread that allocates framework memory.
class MemoryAllocator {
public:
    /// A block of at least `size` bytes, or null when none can be had.
    virtual void* allocate(uint64_t size) = 0;
    /// Gives back a block that `allocate` returned.
    virtual void free(void* block) = 0;

protected:
    MemoryAllocator() = default;
    MemoryAllocator(const MemoryAllocator&) = default;
    MemoryAllocator& operator=(const MemoryAllocator&) = default;
    ~MemoryAllocator() = default;
};

/// The plain allocator over the global operators new and delete, for clients; the framework
/// itself never installs it.
class VLBaseMemAllocator : public MemoryAllocator {
public:
    void* allocate(uint64_t size) override;
    void free(void* block) override;
    virtual ~VLBaseMemAllocator() = default;
};

} // namespace VL
