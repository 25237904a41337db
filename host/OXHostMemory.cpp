/*
 * Hands a plug-in numbered handles and buffers through tables of plain function pointers, and
 * records misuse as problems. Each table procedure first gets the one live host from `current`,
 * then takes the mutex, then looks its id up in a map; a failed lookup adds a problem and gives a
 * harmless result. The host arms the tables before a selector call, poisons them after it, and can
 * then check for locks left behind and, later, for leaks. Freed large buffers pass through a pool
 * that `takeBufferMemory` and `giveBackBufferMemory` share, so both need the mutex held.
 */
#include "OXHostMemory.h"

#include "OXHostFailLoudly.h"
#include "OXHostPoison_p.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

// GCC's and Clang's own header: without AddressSanitizer its region macros do nothing.
#include <sanitizer/asan_interface.h>

namespace {

// The table procedures are static and get no context argument, so this pointer is how they find
// their host. The constructor sets it and the destructor clears it.
OXHostMemory* s_current = nullptr;

// Ids step by 16 from distinct bases, so that a handle passed as a buffer id (or the reverse) is
// unknown to the other table.
constexpr uintptr_t kHandleBase = 0x10000000;
// The gap between the bases leaves room for 0x10000000 / 16 = 16,777,216 handles before handle ids
// reach the buffer range. Ids are not reused after a dispose or free, which is how a stale one is
// recognised.
constexpr uintptr_t kBufferBase = 0x20000000;
constexpr uintptr_t kIdStep = 16;

/// Buffers from this size on are image-sized: their memory is pooled when they are freed.
constexpr size_t kPooledBuffer = size_t(8) << 20;
/// The pool holds at most this much; memory freed beyond it goes back to the system.
constexpr size_t kPoolLimit = size_t(1) << 30;

// Gives hexadecimal with a prefix, so the second handle made reads 0x10000010 in a problem text.
std::string idText(uintptr_t id)
{
    char text[32];
    std::snprintf(text, sizeof text, "%#zx", size_t(id));
    return text;
}

} // namespace

OXHostMemory::OXHostMemory(const OXHostCallState& call, OXHostProblems& problems)
    : m_call(call)
    , m_problems(problems)
    , m_nextHandle(kHandleBase)
    , m_nextBuffer(kBufferBase)
{
    // Throwing here leaves the first host registered: the destructor of an object whose
    // constructor threw does not run, so it cannot clear `s_current`.
    if (s_current)
        throw std::logic_error("only one host may exist at a time");
    s_current = this;
    poison();
}

OXHostMemory::~OXHostMemory()
{
    // Pooled blocks are poisoned over their whole capacity. That is lifted before `m_pool` is
    // destroyed and its memory goes back to the allocator.
    for (Pooled& pooled : m_pool)
        ASAN_UNPOISON_MEMORY_REGION(pooled.bytes.get(), pooled.capacity);
    s_current = nullptr;
}

OXHostMemory& OXHostMemory::current(const char* procedure)
{
    // A plug-in may keep a procedure pointer beyond the host's life; the cleared `s_current` turns
    // such a call into a loud failure instead of an access to a destroyed object.
    if (!s_current)
        oxhostFailLoudly(std::string(procedure) + " was called after the host had gone");
    s_current->m_call.requireCall(procedure);
    return *s_current;
}

void OXHostMemory::arm()
{
    // The entries are assigned by position, so their order must follow the fields of the table
    // struct. The tables are changed in place, so pointers from `handleProcs()` and
    // `bufferProcs()` stay valid.
    m_handleProcs = { &procNewHandle, &procDisposeHandle, &procGetHandleSize, &procLockHandle,
        &procUnlockHandle };
    m_bufferProcs = { &procAllocateBuffer, &procLockBuffer, &procUnlockBuffer, &procFreeBuffer };
}

void OXHostMemory::poison()
{
    oxhostPoison<"handleProcs->newProc">(m_handleProcs.newProc);
    oxhostPoison<"handleProcs->disposeProc">(m_handleProcs.disposeProc);
    oxhostPoison<"handleProcs->getSizeProc">(m_handleProcs.getSizeProc);
    oxhostPoison<"handleProcs->lockProc">(m_handleProcs.lockProc);
    oxhostPoison<"handleProcs->unlockProc">(m_handleProcs.unlockProc);
    oxhostPoison<"bufferProcs->allocateProc">(m_bufferProcs.allocateProc);
    oxhostPoison<"bufferProcs->lockProc">(m_bufferProcs.lockProc);
    oxhostPoison<"bufferProcs->unlockProc">(m_bufferProcs.unlockProc);
    oxhostPoison<"bufferProcs->freeProc">(m_bufferProcs.freeProc);
}

// The caller holds the mutex and passes a size that is not negative. Null means that memory ran
// out, and then no id is used up and nothing is counted. The bytes are not initialised.
OXHandle OXHostMemory::addHandle(int32_t size)
{
    Block block;
    // An empty handle still gets one byte, so locking it yields the address of real storage.
    block.bytes.reset(new (std::nothrow) uint8_t[size_t(size) + (size == 0 ? 1 : 0)]);
    if (!block.bytes)
        return nullptr;
    block.size = size;
    const uintptr_t id = m_nextHandle;
    m_nextHandle += kIdStep;
    m_handles.emplace(id, std::move(block));
    ++m_handlesAllocated;
    return reinterpret_cast<OXHandle>(id);
}

// `size` must fit in an int32_t, because it is narrowed before the allocation while the copy uses
// the full value. The handle is filled under the same lock that registers it.
OXHandle OXHostMemory::newHandle(const void* bytes, size_t size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    OXHandle handle = addHandle(int32_t(size));
    if (handle && size > 0)
        std::memcpy(m_handles.at(reinterpret_cast<uintptr_t>(handle)).bytes.get(), bytes, size);
    return handle;
}

bool OXHostMemory::isLive(OXHandle handle) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_handles.count(reinterpret_cast<uintptr_t>(handle)) != 0;
}

// Returns a copy, which outlives the handle. An empty result means either an unknown handle or one
// of size 0; `isLive` tells them apart.
std::vector<uint8_t> OXHostMemory::handleBytes(OXHandle handle) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_handles.find(reinterpret_cast<uintptr_t>(handle));
    if (it == m_handles.end())
        return {};
    const uint8_t* bytes = it->second.bytes.get();
    return std::vector<uint8_t>(bytes, bytes + it->second.size);
}

// Unlike `procDisposeHandle`, this adds no problem for an unknown handle: erasing a missing key
// does nothing.
void OXHostMemory::disposeHandle(OXHandle handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handles.erase(reinterpret_cast<uintptr_t>(handle));
}

// The mutex must be held, and the returned pointer is good only until the entry is erased. Null is
// never a key, since ids start at the base, so it takes the failure path with its own wording.
OXHostMemory::Block* OXHostMemory::findHandle(OXHandle handle, const char* procedure)
{
    const auto it = m_handles.find(reinterpret_cast<uintptr_t>(handle));
    if (it != m_handles.end())
        return &it->second;
    m_problems.add(std::string(procedure) + " got "
        + (handle ? "the unknown or disposed handle " + idText(reinterpret_cast<uintptr_t>(handle))
                  : std::string("a null handle")));
    return nullptr;
}

OXHostMemory::Block* OXHostMemory::findBuffer(OXBufferID id, const char* procedure)
{
    const auto it = m_buffers.find(reinterpret_cast<uintptr_t>(id));
    if (it != m_buffers.end())
        return &it->second;
    m_problems.add(std::string(procedure) + " got "
        + (id ? "the unknown or freed buffer " + idText(reinterpret_cast<uintptr_t>(id))
              : std::string("a null buffer id")));
    return nullptr;
}

OXHandle OXHostMemory::procNewHandle(int32_t size)
{
    OXHostMemory& self = current("handleProcs->newProc");
    if (size < 0)
        return nullptr;
    std::lock_guard<std::mutex> lock(self.m_mutex);
    return self.addHandle(size);
}

void OXHostMemory::procDisposeHandle(OXHandle handle)
{
    OXHostMemory& self = current("handleProcs->disposeProc");
    std::lock_guard<std::mutex> lock(self.m_mutex);
    if (self.findHandle(handle, "handleProcs->disposeProc"))
        self.m_handles.erase(reinterpret_cast<uintptr_t>(handle));
}

// A result of 0 is also what an empty handle gives; only the unknown handle adds a problem.
int32_t OXHostMemory::procGetHandleSize(OXHandle handle)
{
    OXHostMemory& self = current("handleProcs->getSizeProc");
    std::lock_guard<std::mutex> lock(self.m_mutex);
    const Block* block = self.findHandle(handle, "handleProcs->getSizeProc");
    return block ? block->size : 0;
}

// Locking only counts, as the memory never moves: the address is the same for each lock, and the
// second argument is ignored. Locks nest, so two locks need two unlocks.
void* OXHostMemory::procLockHandle(OXHandle handle, OXBool)
{
    OXHostMemory& self = current("handleProcs->lockProc");
    std::lock_guard<std::mutex> lock(self.m_mutex);
    Block* block = self.findHandle(handle, "handleProcs->lockProc");
    if (!block)
        return nullptr;
    ++block->lockCount;
    return block->bytes.get();
}

void OXHostMemory::procUnlockHandle(OXHandle handle)
{
    OXHostMemory& self = current("handleProcs->unlockProc");
    std::lock_guard<std::mutex> lock(self.m_mutex);
    Block* block = self.findHandle(handle, "handleProcs->unlockProc");
    if (!block)
        return;
    // The count stays at 0 here, so a surplus unlock cannot cancel out a later lock.
    if (block->lockCount == 0) {
        self.m_problems.add("handleProcs->unlockProc unlocked the handle "
            + idText(reinterpret_cast<uintptr_t>(handle)) + ", which was not locked");
        return;
    }
    --block->lockCount;
}

int16_t OXHostMemory::procAllocateBuffer(int32_t size, OXBufferID* id)
{
    OXHostMemory& self = current("bufferProcs->allocateProc");
    if (!id)
        return OX_RESULT_BAD_PARAMETERS;
    *id = nullptr;
    // The id has been set to null by now, so every failure from here on leaves the caller with a
    // null id.
    if (size <= 0)
        return OX_RESULT_BAD_PARAMETERS;
    std::lock_guard<std::mutex> lock(self.m_mutex);
    // The sum is 64-bit, so adding an int32_t size does not overflow. With a limit of 100 and 60
    // bytes outstanding, a request for 40 passes and one for 41 is refused.
    if (self.m_bufferLimit >= 0 && self.m_bufferBytes + size > self.m_bufferLimit)
        return OX_RESULT_MEMORY;
    Block block = self.takeBufferMemory(size_t(size));
    if (!block.bytes)
        return OX_RESULT_MEMORY;
    block.size = size;
    const uintptr_t key = self.m_nextBuffer;
    self.m_nextBuffer += kIdStep;
    self.m_buffers.emplace(key, std::move(block));
    self.m_bufferBytes += size;
    ++self.m_buffersAllocated;
    *id = reinterpret_cast<OXBufferID>(key);
    return OX_RESULT_OK;
}

void* OXHostMemory::procLockBuffer(OXBufferID id, OXBool)
{
    OXHostMemory& self = current("bufferProcs->lockProc");
    std::lock_guard<std::mutex> lock(self.m_mutex);
    Block* block = self.findBuffer(id, "bufferProcs->lockProc");
    if (!block)
        return nullptr;
    ++block->lockCount;
    return block->bytes.get();
}

void OXHostMemory::procUnlockBuffer(OXBufferID id)
{
    OXHostMemory& self = current("bufferProcs->unlockProc");
    std::lock_guard<std::mutex> lock(self.m_mutex);
    Block* block = self.findBuffer(id, "bufferProcs->unlockProc");
    if (!block)
        return;
    if (block->lockCount == 0) {
        self.m_problems.add("bufferProcs->unlockProc unlocked the buffer "
            + idText(reinterpret_cast<uintptr_t>(id)) + ", which was not locked");
        return;
    }
    --block->lockCount;
}

void OXHostMemory::procFreeBuffer(OXBufferID id)
{
    OXHostMemory& self = current("bufferProcs->freeProc");
    std::lock_guard<std::mutex> lock(self.m_mutex);
    Block* block = self.findBuffer(id, "bufferProcs->freeProc");
    if (!block)
        return;
    // The size is read and the memory handed over before the erase, which destroys the block that
    // `block` points to.
    self.m_bufferBytes -= block->size;
    self.giveBackBufferMemory(*block);
    self.m_buffers.erase(reinterpret_cast<uintptr_t>(id));
}

OXHostMemory::Block OXHostMemory::takeBufferMemory(size_t size)
{
    Block block;
    if (size >= kPooledBuffer) {
        // The smallest pooled block that holds the buffer without wasting more than a quarter.
        auto best = m_pool.end();
        // Capacity is compared first, so the unsigned subtraction cannot wrap. A request for 8 MiB
        // accepts blocks up to 10 MiB, as 2 MiB is a quarter of the request; of those that fit,
        // the smallest wins.
        for (auto it = m_pool.begin(); it != m_pool.end(); ++it)
            if (it->capacity >= size && it->capacity - size <= size / 4
                && (best == m_pool.end() || it->capacity < best->capacity))
                best = it;
        if (best != m_pool.end()) {
            // The full capacity travels with the block, so a 10 MiB block serving 8 MiB returns to
            // the pool as 10 MiB.
            block.bytes = std::move(best->bytes);
            block.capacity = best->capacity;
            m_pooledBytes -= best->capacity;
            m_pool.erase(best);
            // The bytes past the buffer stay poisoned, as past the end of any allocation.
            ASAN_UNPOISON_MEMORY_REGION(block.bytes.get(), size);
            return block;
        }
    }
    block.bytes.reset(new (std::nothrow) uint8_t[size]);
    block.capacity = block.bytes ? size : 0;
    return block;
}

void OXHostMemory::giveBackBufferMemory(Block& block)
{
    // Returning hundreds of megabytes to the system page by page takes tens of milliseconds on
    // the plug-in's thread; a host's memory manager keeps image memory for the next buffers.
    if (block.capacity < kPooledBuffer || m_pooledBytes + block.capacity > kPoolLimit)
        return;
    ASAN_POISON_MEMORY_REGION(block.bytes.get(), block.capacity);
    m_pooledBytes += block.capacity;
    m_pool.push_back({ std::move(block.bytes), block.capacity });
}

void OXHostMemory::checkLocksAfterCall(const std::string& selectorName)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& [id, block] : m_handles)
        if (block.lockCount > 0) {
            m_problems.add("the handle " + idText(id) + " was still locked ("
                + std::to_string(block.lockCount) + " times) when " + selectorName + " returned");
            // Clearing the count keeps the same lock from being reported again after the next
            // call. An unlock that arrives later is then reported as unlocking something not
            // locked.
            block.lockCount = 0;
        }
}

// Only reports: nothing is released, so a second call repeats the same problems. Pooled memory
// does not count as a leak, since freeing a buffer removes it from `m_buffers`.
void OXHostMemory::reportLeaks(const std::set<OXHandle>& hostOwned, const std::string& when)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& [id, block] : m_handles)
        if (!hostOwned.count(reinterpret_cast<OXHandle>(id)))
            m_problems.add("the handle " + idText(id) + " (" + std::to_string(block.size)
                + " bytes) was never disposed " + when);
    for (const auto& [id, block] : m_buffers)
        m_problems.add("the buffer " + idText(id) + " (" + std::to_string(block.size)
            + " bytes) was never freed " + when);
}

size_t OXHostMemory::liveBufferCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_buffers.size();
}

// A running total that disposing does not lower; it includes handles the host made through
// `newHandle`.
size_t OXHostMemory::handlesAllocated() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_handlesAllocated;
}

// Counts successful allocations only, whether the memory was new or pooled, and is not lowered by
// frees.
size_t OXHostMemory::buffersAllocated() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_buffersAllocated;
}
