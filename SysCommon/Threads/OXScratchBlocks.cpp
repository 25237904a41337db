#include "OXScratchBlocks.h"

#include "OXLargeBlocks.h"

#include <algorithm>
#include <cassert>
#include <cstring>

// GCC's and Clang's own header: without AddressSanitizer its region macros do nothing.
#include <sanitizer/asan_interface.h>

namespace VL {

namespace {
    /// The store the calling thread's renders use, while an `OXScratchBlocks::Use` lives.
    thread_local OXScratchBlocks* t_store = nullptr;
} // namespace

OXScratchBlocks::~OXScratchBlocks()
{
    assert(m_out.empty());
    release();
}

void OXScratchBlocks::release()
{
    std::vector<Block> kept;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        kept.swap(m_kept);
    }
    for (const Block& b : kept) {
        ASAN_UNPOISON_MEMORY_REGION(b.data, b.bytes);
        OXLargeBlocks::deallocate(b.data, b.bytes);
    }
}

size_t OXScratchBlocks::keptBytes() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    size_t bytes = 0;
    for (const Block& b : m_kept)
        bytes += b.bytes;
    return bytes;
}

OXScratchBlocks::Use::Use(OXScratchBlocks& store)
    : m_outer(std::exchange(t_store, &store))
{
}

OXScratchBlocks::Use::~Use() { t_store = m_outer; }

void* OXScratchBlocks::take(size_t bytes, OXScratchBlocks*& from, OXLargeBlocks::Pages pages)
{
    from = nullptr;
    if (t_store != nullptr && bytes >= kMinBytes) {
        from = t_store;
        return from->takeKept(bytes, pages);
    }
    return OXLargeBlocks::allocate(bytes, pages);
}

void OXScratchBlocks::giveBack(void* block, size_t bytes, OXScratchBlocks* from)
{
    if (from != nullptr)
        from->keep(block, bytes);
    else
        OXLargeBlocks::deallocate(block, bytes);
}

void* OXScratchBlocks::takeKept(size_t bytes, OXLargeBlocks::Pages pages)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // The smallest kept block that holds it.
        auto best = m_kept.end();
        for (auto b = m_kept.begin(); b != m_kept.end(); ++b)
            if (b->bytes >= bytes && (best == m_kept.end() || b->bytes < best->bytes))
                best = b;
        if (best != m_kept.end()) {
            const Block block = *best;
            m_kept.erase(best);
            m_out.push_back(block);
            ASAN_UNPOISON_MEMORY_REGION(block.data, block.bytes);
#if defined(__SANITIZE_ADDRESS__)
            // Not the zeros of fresh pages: a user that reads before it writes shows.
            std::memset(block.data, 0xff, block.bytes);
#endif
            return block.data;
        }
    }
    void* data = OXLargeBlocks::allocate(bytes, pages);
    if (data == nullptr)
        return nullptr;
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_out.push_back(Block { data, bytes });
    return data;
}

void OXScratchBlocks::keep(void* data, size_t bytes)
{
    // The block itself when it is not one of the store's.
    Block freed { data, bytes };
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto out = std::find_if(
            m_out.begin(), m_out.end(), [data](const Block& b) { return b.data == data; });
        assert(out != m_out.end());
        if (out != m_out.end()) {
            const Block block = *out;
            m_out.erase(out);
            ASAN_POISON_MEMORY_REGION(block.data, block.bytes);
            m_kept.insert(m_kept.begin(), block);
            freed = Block { nullptr, 0 };
            // Sizes no longer asked for go, the least recently given back first.
            if (m_kept.size() > kMaxBlocks) {
                freed = m_kept.back();
                ASAN_UNPOISON_MEMORY_REGION(freed.data, freed.bytes);
                m_kept.pop_back();
            }
        }
    }
    if (freed.data != nullptr)
        OXLargeBlocks::deallocate(freed.data, freed.bytes);
}

} // namespace VL
