#pragma once
// Work shared out among the calling thread and helper threads, kept for a scope or made for
// one call, on the processors the calling thread may run on.

#include <cstdint>
#include <functional>
#include <memory>

namespace VL {

/// Calls `task`(thread) on the calling thread (thread 0) and on up to `threads` - 1 helper
/// threads (1 and up, each number once), and returns when every call has returned. The
/// helpers run on the calling thread's processors; while an `OXHelperThreads` of the calling
/// thread lives they are its helpers, kept from one call to the next, otherwise helpers made
/// for the call. A helper that cannot be had or joins only after the calling thread's own
/// call has returned is left out, so the calls must share their work by drawing it, not by
/// their numbers.
void runOnThreads(int32_t threads, const std::function<void(int32_t thread)>& task);

/// Called inside a task of `runOnThreads` (on any of its threads) when the work stops early
/// for a cancel and nothing follows: the run's helpers end as they leave it, while they still
/// have their processors, instead of waiting to be woken for the end of their scope. A run
/// after it makes helpers anew. Outside a run, nothing.
void endHelpersWithThisRun();

/// Helper threads that the calling thread's `runOnThreads` keep while this lives (one
/// render's stages, or one host run's tiles), so that a stage neither makes threads nor waits
/// for new ones to be scheduled. Its helpers have ended when it is destroyed: nothing of them outlives
/// the scope, which a module that may be unloaded right after a render needs. Lives on one
/// thread; scopes nest.
class OXHelperThreads {
public:
    OXHelperThreads();
    OXHelperThreads(const OXHelperThreads&) = delete;
    OXHelperThreads& operator=(const OXHelperThreads&) = delete;
    ~OXHelperThreads();

    /// The next run of this scope's helpers is its last (a render's conversion, say): they end
    /// as they leave it, while they still have their processors, so that the scope's end
    /// does not wait for each to be woken. A run after it makes helpers anew.
    void endWithNextRun();

    class HelperPool;

private:
    std::unique_ptr<HelperPool> m_pool;
    HelperPool* m_outer;
};

/// The processors the calling thread may run on (its affinity mask, which the process's
/// threads inherit), at least 1.
int32_t availableProcessors();

} // namespace VL
