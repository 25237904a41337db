#pragma once
// The host's handle and buffer procedures. Handles and buffer ids are opaque numbers, never
// addresses, so that a disposed or made-up handle is recognised instead of dereferenced, and the
// memory behind them is released on dispose so that stale pointers show up under
// AddressSanitizer. Every handle and buffer is tracked: leaks, unlocks without a lock, handles
// left locked after a selector call and unknown or already disposed ids become problems.
//
// The procedures may be called from any thread while a selector call is in progress; between
// calls their table entries are traps.
//
// Image-sized buffers (8 MiB and more) go back into a pool when freed, as a host's memory manager
// keeps its memory, and serve later allocations of about their size; the pool is returned to the
// system when the host goes. A pooled buffer is poisoned for AddressSanitizer until it is handed
// out again, so stale pointers into it still show up.

#include "OXHostCallState.h"
#include "OXHostInterface.h"
#include "OXHostProblems.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

/// Handles and buffers of one host. Owned by `OXHost`; at most one exists at a time.
class OXHostMemory {
public:
    OXHostMemory(const OXHostCallState& call, OXHostProblems& problems);
    ~OXHostMemory();
    OXHostMemory(const OXHostMemory&) = delete;
    OXHostMemory& operator=(const OXHostMemory&) = delete;

    OXHandleProcs* handleProcs() { return &m_handleProcs; }
    OXBufferProcs* bufferProcs() { return &m_bufferProcs; }
    /// Real procedures in the tables (before a call) or traps (after it).
    void arm();
    void poison();

    /// Host-side access, without the call checks.
    OXHandle newHandle(const void* bytes, size_t size);
    bool isLive(OXHandle handle) const;
    std::vector<uint8_t> handleBytes(OXHandle handle) const;
    void disposeHandle(OXHandle handle);

    /// Refuse buffer allocations once this many bytes are outstanding (negative: no limit).
    void setBufferLimit(int64_t bytes)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bufferLimit = bytes;
    }

    /// Problems for handles still locked after a selector call; their locks are cleared.
    void checkLocksAfterCall(const std::string& selectorName);
    /// Problems for handles (other than `hostOwned`) and buffers still alive.
    void reportLeaks(const std::set<OXHandle>& hostOwned, const std::string& when);

    size_t liveBufferCount() const;
    size_t handlesAllocated() const;
    size_t buffersAllocated() const;

private:
    struct Block {
        std::unique_ptr<uint8_t[]> bytes;
        int32_t size = 0;
        int lockCount = 0;
        size_t capacity = 0; ///< bytes behind `bytes`, at least `size`
    };
    /// Freed image-sized memory kept for later buffers.
    struct Pooled {
        std::unique_ptr<uint8_t[]> bytes;
        size_t capacity = 0;
    };

    static OXHandle procNewHandle(int32_t size);
    static void procDisposeHandle(OXHandle handle);
    static int32_t procGetHandleSize(OXHandle handle);
    static void* procLockHandle(OXHandle handle, OXBool moveHigh);
    static void procUnlockHandle(OXHandle handle);
    static int16_t procAllocateBuffer(int32_t size, OXBufferID* id);
    static void* procLockBuffer(OXBufferID id, OXBool moveHigh);
    static void procUnlockBuffer(OXBufferID id);
    static void procFreeBuffer(OXBufferID id);
    static OXHostMemory& current(const char* procedure);

    OXHandle addHandle(int32_t size);
    Block* findHandle(OXHandle handle, const char* procedure);
    Block* findBuffer(OXBufferID id, const char* procedure);
    /// Memory for a buffer of `size` bytes: a pooled block of about that size, or new memory.
    /// Null when there is none. Called with the mutex held.
    Block takeBufferMemory(size_t size);
    /// Pools the memory of an image-sized freed buffer, releases any other. Mutex held.
    void giveBackBufferMemory(Block& block);

    const OXHostCallState& m_call;
    OXHostProblems& m_problems;
    mutable std::mutex m_mutex;
    std::map<uintptr_t, Block> m_handles;
    std::map<uintptr_t, Block> m_buffers;
    std::vector<Pooled> m_pool;
    size_t m_pooledBytes = 0;
    uintptr_t m_nextHandle;
    uintptr_t m_nextBuffer;
    size_t m_handlesAllocated = 0;
    size_t m_buffersAllocated = 0;
    int64_t m_bufferBytes = 0;
    int64_t m_bufferLimit = -1;
    OXHandleProcs m_handleProcs {};
    OXBufferProcs m_bufferProcs {};
};
