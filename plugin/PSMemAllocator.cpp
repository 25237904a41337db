/*
 * Hands out raw blocks from host buffers or the heap and records in one map where each came from,
 * so that a later free returns it the right way whatever the state of the filter call by then. A
 * call opens with beginFilterCall, which copies the host's procedures, and closes with
 * endFilterCall, which drops them; in between, hostUsable decides for each request. One mutex
 * guards all of this state, and the private helpers expect it to be held already.
 */
#include "PSMemAllocator.h"

#include <cstdint>
#include <new>

namespace VL {

namespace {

    /// Objects start at the beginning of a block, so a block must suit any object type.
    bool suitsAnyObject(const void* address)
    {
        // With an alignment of 16, an address ending in hexadecimal 8 leaves a remainder of 8 and
        // is refused, and allocate turns to the heap.
        return reinterpret_cast<uintptr_t>(address) % __STDCPP_DEFAULT_NEW_ALIGNMENT__ == 0;
    }

} // namespace

PSMemAllocator::PSMemAllocator() = default;

PSMemAllocator::~PSMemAllocator()
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (const auto& [address, id] : m_blocks)
        if (id == nullptr)
            delete[] static_cast<unsigned char*>(address);
    m_blocks.clear();
    m_waiting.clear();
}

PSMemAllocator& PSMemAllocator::instance()
{
    static PSMemAllocator allocator;
    return allocator;
}

PSMemAllocator::HeapOnlyScope::HeapOnlyScope()
{
    PSMemAllocator& allocator = instance();
    std::lock_guard<std::mutex> lock(allocator.m_lock);
    ++allocator.m_heapOnlyScopes;
}

PSMemAllocator::HeapOnlyScope::~HeapOnlyScope()
{
    PSMemAllocator& allocator = instance();
    std::lock_guard<std::mutex> lock(allocator.m_lock);
    --allocator.m_heapOnlyScopes;
}

bool PSMemAllocator::hostUsable() const
{
    // All four procedures are required together, because a buffer that could be allocated but not
    // unlocked or freed could never be given back.
    return m_heapOnlyScopes == 0 && m_inFilterCall && std::this_thread::get_id() == m_hostThread
        && m_procs.allocateProc != nullptr && m_procs.lockProc != nullptr
        && m_procs.unlockProc != nullptr && m_procs.freeProc != nullptr;
}

void* PSMemAllocator::allocate(uint64_t size)
{
    if (size > SIZE_MAX)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_lock);
    if (hostUsable() && size <= uint64_t(INT32_MAX)) {
        OXBufferID id = nullptr;
        if (m_procs.allocateProc(int32_t(size), &id) == 0 && id != nullptr) {
            void* address = m_procs.lockProc(id, 1);
            if (address != nullptr && suitsAnyObject(address)) {
                // Recording the block may itself run out of memory; the buffer is then unlocked
                // and freed below and the heap is tried, since free ignores a block that is not in
                // the map.
                try {
                    m_blocks.emplace(address, id);
                    return address;
                } catch (const std::bad_alloc&) {
                }
            }
            if (address != nullptr)
                m_procs.unlockProc(id);
            m_procs.freeProc(id);
        }
    }
    unsigned char* block = new (std::nothrow) unsigned char[size_t(size)];
    if (block == nullptr)
        return nullptr;
    try {
        m_blocks.emplace(block, nullptr);
    } catch (const std::bad_alloc&) {
        delete[] block;
        return nullptr;
    }
    return block;
}

void PSMemAllocator::free(void* block)
{
    if (block == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    const auto it = m_blocks.find(block);
    if (it == m_blocks.end())
        return;
    const OXBufferID id = it->second;
    // Erased whichever way the block goes back, so a second free of the address finds nothing, and
    // a waiting buffer no longer counts in hostBlockCount.
    m_blocks.erase(it);
    if (id == nullptr) {
        delete[] static_cast<unsigned char*>(block);
    } else if (hostUsable()) {
        m_procs.unlockProc(id);
        m_procs.freeProc(id);
    } else {
        try {
            m_waiting.push_back(id);
        } catch (const std::bad_alloc&) {
            // Abandoned to the host, which owns it.
        }
    }
}

void PSMemAllocator::beginFilterCall(const FilterRecord& record)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_inFilterCall = true;
    m_hostThread = std::this_thread::get_id();
    m_procs = record.bufferProcs != nullptr ? *record.bufferProcs : OXBufferProcs {};
    // Must follow the assignments above, which hostUsable tests.
    giveBackWaiting();
}

void PSMemAllocator::endFilterCall()
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Must come before the reset below, after which hostUsable is false. While a HeapOnlyScope
    // lives, the buffers stay queued for a later call.
    giveBackWaiting();
    m_inFilterCall = false;
    m_hostThread = std::thread::id {};
    m_procs = OXBufferProcs {};
}

void PSMemAllocator::giveBackWaiting()
{
    if (!hostUsable())
        return;
    for (OXBufferID id : m_waiting) {
        m_procs.unlockProc(id);
        m_procs.freeProc(id);
    }
    m_waiting.clear();
}

size_t PSMemAllocator::countHeapBlocks() const
{
    size_t count = 0;
    for (const auto& entry : m_blocks)
        count += entry.second == nullptr ? 1 : 0;
    return count;
}

size_t PSMemAllocator::heapBlockCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return countHeapBlocks();
}

size_t PSMemAllocator::hostBlockCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_blocks.size() - countHeapBlocks();
}

} // namespace VL
