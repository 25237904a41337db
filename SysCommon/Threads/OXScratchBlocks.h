#pragma once
// The large blocks of one render (its point grid, the rasteriser's tables of cells), kept from
// one render to the next for a render thread that renders again and again (a window's
// previews), so that a render neither has fresh pages mapped nor takes their first-touch faults
// each time. A block's contents are whatever its last user left: its users write every element
// before they read it.

#include "OXLargeBlocks.h"

#include <cstddef>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace VL {

/// Blocks kept for the renders of whichever thread has the store in use, one thread at a time.
/// A block given back is kept, the most recently given back first; a block is taken by the
/// smallest kept one that holds it. Up to `kMaxBlocks` are kept (the big blocks of a couple of
/// renders); the least recently given back goes first. `release` and the destructor free the
/// kept blocks; the destructor only when no block is out.
class OXScratchBlocks {
public:
    static constexpr size_t kMaxBlocks = 12;
    /// Smaller blocks come from the allocator as usual: its own free lists keep them.
    static constexpr size_t kMinBytes = 64 * 1024;

    OXScratchBlocks() = default;
    OXScratchBlocks(const OXScratchBlocks&) = delete;
    OXScratchBlocks& operator=(const OXScratchBlocks&) = delete;
    ~OXScratchBlocks();

    /// Frees the kept blocks.
    void release();
    /// The bytes of the blocks kept, not counting those out.
    size_t keptBytes() const;

    /// While it lives, the calling thread's blocks are taken from and given back to the store.
    class Use {
    public:
        explicit Use(OXScratchBlocks& store);
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;
        ~Use();

    private:
        OXScratchBlocks* m_outer;
    };

    /// A block of at least `bytes` bytes, not initialised: from the store the calling thread
    /// uses, which `from` receives, or from the allocator (`from` null). Null when none can be
    /// had. Goes back with `giveBack`, the same `bytes` and the same `from`. Blocks from
    /// `OXLargeBlocks::kMappedFrom` bytes on are mapped, a new one with `pages` (a kept one
    /// has whichever pages it was made with).
    static void* take(size_t bytes, OXScratchBlocks*& from,
        OXLargeBlocks::Pages pages = OXLargeBlocks::Pages::Huge);
    static void giveBack(void* block, size_t bytes, OXScratchBlocks* from);

private:
    struct Block {
        void* data;
        size_t bytes;
    };
    void* takeKept(size_t bytes, OXLargeBlocks::Pages pages);
    void keep(void* block, size_t bytes);

    mutable std::mutex m_mutex;
    std::vector<Block> m_kept;
    std::vector<Block> m_out;
};

/// `count` elements of a trivially copied type, not initialised, from `OXScratchBlocks::take`,
/// and given back when it goes.
template <typename T> class OXScratchArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    OXScratchArray() = default;
    /// Throws std::bad_alloc when no block can be had.
    explicit OXScratchArray(size_t count)
    {
        if (count > size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        m_bytes = count * sizeof(T);
        m_data = static_cast<T*>(OXScratchBlocks::take(m_bytes, m_from));
        if (m_data == nullptr && count > 0)
            throw std::bad_alloc();
    }
    OXScratchArray(OXScratchArray&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr))
        , m_bytes(std::exchange(other.m_bytes, 0))
        , m_from(std::exchange(other.m_from, nullptr))
    {
    }
    OXScratchArray& operator=(OXScratchArray&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_data = std::exchange(other.m_data, nullptr);
            m_bytes = std::exchange(other.m_bytes, 0);
            m_from = std::exchange(other.m_from, nullptr);
        }
        return *this;
    }
    OXScratchArray(const OXScratchArray&) = delete;
    OXScratchArray& operator=(const OXScratchArray&) = delete;
    ~OXScratchArray() { reset(); }

    T* get() const { return m_data; }
    T& operator[](size_t i) const { return m_data[i]; }

private:
    void reset()
    {
        if (m_data != nullptr)
            OXScratchBlocks::giveBack(m_data, m_bytes, m_from);
        m_data = nullptr;
        m_bytes = 0;
        m_from = nullptr;
    }

    T* m_data = nullptr;
    size_t m_bytes = 0;
    OXScratchBlocks* m_from = nullptr;
};

} // namespace VL
