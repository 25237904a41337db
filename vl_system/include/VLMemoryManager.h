#pragma once
// Typed allocation with typeless freeing. Every live block has a header, keyed by the
// address of its first object, that knows how to destroy and free the block.
//
// Rules for the whole manager:
// - Failures are reported to the owning application (`setLastError`, codes VLE_ALLOC_ERROR,
// VLE_NO_MEMORY_RECORD and VLE_ALLOCATOR_FAILED;
//   VLE_ALLOC_ERROR and VLE_ALLOCATOR_FAILED stop it) and allocation failures are thrown as
//   VLSysException.
// - Any thread may allocate and free. The manager's lock is held while constructors run, so
//   constructors of managed types must not allocate through the same manager.
// - Objects start at the beginning of the raw block; a block from a user allocator is asked
//   for 8 bytes more than the objects need. The element count lives in the block header.

#include "MemoryAllocator.h"
#include "SysComponent.h"

#include <cstdint>
#include <memory>
#include <new>

namespace VL {

class Application;

/// The application's memory manager (component kind 0, made by the application, no factory).
class VLMemoryManager final : public SysComponent {
public:
    /// Header of one live block; the manager owns it.
    class __BaseBlockHdr {
    public:
        virtual ~__BaseBlockHdr() = default;
        /// Destroys the objects; frees their memory too unless it came from the user
        /// allocator, which the caller then gives the raw block back to.
        virtual void release(bool fromUserAllocator) = 0;

        uint64_t byteSize = 0; ///< count x sizeof(T)
        bool isArray = false; ///< count > 1
        void* rawBlock = nullptr; ///< block from the user allocator; null with the global operators
        void* object = nullptr; ///< first object (the map key); null once released
    };

    template <class T> class __TBlockHdr final : public __BaseBlockHdr {
    public:
        void release(bool fromUserAllocator) override
        {
            if (object == nullptr)
                return;
            T* first = static_cast<T*>(object);
            const uint64_t count = byteSize / sizeof(T);
            if (fromUserAllocator) {
                for (uint64_t i = 0; i < count; ++i)
                    first[i].~T();
            } else {
                for (uint64_t i = count; i > 0; --i)
                    first[i - 1].~T();
                ::operator delete(object);
            }
            object = nullptr;
        }
    };

    /// `owner` receives the manager's error reports and must outlive it.
    explicit VLMemoryManager(Application& owner);
    /// Frees every remaining block, lowest address first, unless another thread holds the
    /// manager's lock at that moment (then the blocks stay allocated).
    ~VLMemoryManager();
    VLMemoryManager(const VLMemoryManager&) = delete;
    VLMemoryManager& operator=(const VLMemoryManager&) = delete;

    VLE_SYS_COMPONENT id() const override { return VLC_MEMORY_MANAGER; }

    /// Allocates and default-constructs `count` objects; null for a count of 0. Throws
    /// VLSysException on allocation failure (codes VLE_ALLOC_ERROR and VLE_ALLOCATOR_FAILED); other
    /// exceptions of T's constructor pass through after the block is given back.
    template <class T> T* alloc(uint64_t count);

    /// Destroys and frees a block by the address of its first object: 0; VLE_BAD_ARGUMENT for null;
    /// VLE_BAD_ARGUMENT with code VLE_NO_MEMORY_RECORD reported for an address that starts no live
    /// block.
    VLE_ERROR_CODE free(void* object);

    /// Installs the user allocator (null: the global operators): 0, or VLE_NOT_IMPLEMENTED once any
    /// allocation has been tried.
    VLE_ERROR_CODE setMemoryAllocator(MemoryAllocator* allocator);
    const MemoryAllocator* getMemoryAllocator() const;

    /// Sum of count x sizeof(T) over the live blocks.
    uint64_t getTotalBytes() const;

private:
    struct Private;

    class Locker {
    public:
        explicit Locker(VLMemoryManager& manager);
        ~Locker();
        Locker(const Locker&) = delete;
        Locker& operator=(const Locker&) = delete;

    private:
        VLMemoryManager& m_manager;
    };

    /// Marks the manager used and answers the user allocator; called under the lock.
    MemoryAllocator* beginAllocation();
    /// Reports `code` to the owner and throws it with the given message and line.
    [[noreturn]] void fail(VLE_ERROR_CODE code, int32_t line, const char* message);
    /// Size in bytes of `count` objects of `size` bytes, or false when it cannot be had.
    static bool blockSize(uint64_t count, uint64_t size, uint64_t& bytes);
    void giveBack(void* raw, MemoryAllocator* user);
    /// Enters a filled header in the block map; the manager owns it from then on.
    void registerBlock(__BaseBlockHdr* header);
    /// Destroys a block taken out of the map and gives its memory back.
    void destroyBlock(__BaseBlockHdr* header);

    std::unique_ptr<Private> d;
};

template <class T> T* VLMemoryManager::alloc(uint64_t count)
{
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
        "the memory manager does not serve over-aligned types");
    Locker lock(*this);
    MemoryAllocator* user = beginAllocation();
    if (count == 0)
        return nullptr;

    std::unique_ptr<__TBlockHdr<T>> header(new (std::nothrow) __TBlockHdr<T>);
    if (!header)
        fail(VLE_ALLOC_ERROR, 92, "Memory allocation error.");
    uint64_t bytes = 0;
    if (!blockSize(count, sizeof(T), bytes))
        fail(VLE_ALLOC_ERROR, 106, "Memory allocation error.");

    void* raw = nullptr;
    if (user != nullptr) {
        raw = user->allocate(bytes + 8);
        if (raw == nullptr)
            fail(VLE_ALLOCATOR_FAILED, 116, "Memory allocator failed to allocate memory.");
    } else {
        raw = ::operator new(static_cast<size_t>(bytes), std::nothrow);
        if (raw == nullptr)
            fail(VLE_ALLOC_ERROR, 106, "Memory allocation error.");
    }

    T* first = static_cast<T*>(raw);
    uint64_t built = 0;
    try {
        for (; built < count; ++built)
            ::new (static_cast<void*>(first + built)) T;
    } catch (...) {
        while (built > 0)
            first[--built].~T();
        giveBack(raw, user);
        try {
            throw;
        } catch (const std::bad_alloc&) {
            if (user != nullptr)
                fail(VLE_ALLOC_ERROR, 129, "Memory allocation error: constructor calls failed");
            fail(VLE_ALLOC_ERROR, 106, "Memory allocation error.");
        }
    }

    header->byteSize = bytes;
    header->isArray = count > 1;
    header->rawBlock = user != nullptr ? raw : nullptr;
    header->object = raw;
    registerBlock(header.release());
    return first;
}

} // namespace VL
