#pragma once
// The plug-in's raw allocator behind the framework's memory manager.
//
// Rules:
// - Host buffers are used only while a filter selector executes (between `beginFilterCall`
//   and `endFilterCall`) and only on the thread that runs it, the host's. Every other block,
//   and every request above INT32_MAX bytes, comes from the heap; so does a request the host
//   refuses.
// - No host procedure is called outside a filter call or off the host's thread: a host buffer
//   freed there waits, and goes back through the procedures of the next filter call on the
//   host's thread (or when the current call ends). The About selector never declares a call.
// - At destruction outstanding and waiting host buffers are abandoned (the host owns them and
//   its procedures are no longer valid); heap blocks are freed.

#include "MemoryAllocator.h"
#include "OXHostInterface.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace VL {

/// Raw allocator of the plug-in application: host buffers during a filter call on the host's
/// thread, the heap otherwise. The module has one, `instance()`, which outlives the application
/// object. Any thread may call any operation.
class PSMemAllocator final : public MemoryAllocator {
public:
    PSMemAllocator();
    ~PSMemAllocator();
    PSMemAllocator(const PSMemAllocator&) = delete;
    PSMemAllocator& operator=(const PSMemAllocator&) = delete;

    /// The module's allocator, made on first use.
    static PSMemAllocator& instance();

    /// Null when neither the host nor the heap has the bytes.
    void* allocate(uint64_t size) override;
    /// Null and addresses this allocator did not hand out are ignored.
    void free(void* block) override;

    /// The caller, the host's thread, starts executing a filter selector with `record`; its
    /// buffer procedures are used until `endFilterCall`. Buffers waiting to be freed go back now.
    void beginFilterCall(const FilterRecord& record);
    /// Gives back the waiting buffers, then forgets the record's procedures.
    void endFilterCall();

    /// While one lives, the module's allocator takes every block from the heap: for work on the
    /// host's thread that may make module-wide caches (conversion tables), which outlive the
    /// host call. (A counter, not thread-local state: thread-locals of a module loaded with
    /// dlopen do not work under ThreadSanitizer.)
    class HeapOnlyScope {
    public:
        HeapOnlyScope();
        ~HeapOnlyScope();
        HeapOnlyScope(const HeapOnlyScope&) = delete;
        HeapOnlyScope& operator=(const HeapOnlyScope&) = delete;
    };

    /// Blocks handed out and not yet freed, from the heap and from the host.
    size_t heapBlockCount() const;
    size_t hostBlockCount() const;

private:
    /// True on the host's thread inside a filter call whose record has buffer procedures.
    bool hostUsable() const;
    void giveBackWaiting();
    size_t countHeapBlocks() const;

    mutable std::mutex m_lock;
    /// Every block handed out and not freed: address -> host buffer id (null for the heap).
    std::unordered_map<void*, OXBufferID> m_blocks;
    /// Host buffers freed where the host could not be called.
    std::vector<OXBufferID> m_waiting;
    OXBufferProcs m_procs {};
    bool m_inFilterCall = false;
    int m_heapOnlyScopes = 0;
    std::thread::id m_hostThread;
};

} // namespace VL
