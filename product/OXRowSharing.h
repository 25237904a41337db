#pragma once
// Rows of work shared out among threads, with progress and cancel through one callback that
// only the calling thread uses.

#include <cstdint>
#include <functional>
#include <memory>

namespace VL {

class OXProgress;

/// Runs `task`(thread, row) for every row from `first` to `last`. With `threads` of 1 the
/// calling thread runs the rows in order and reports one step to the watch after each,
/// stopping after the row whose report answers a cancel. With more, up to `threads` threads
/// (the calling thread is thread 0; the others are numbered 1 and up) each take the next row
/// as they finish one; the calling thread alone reports, one step for every finished row,
/// and after a cancel every thread stops after its current row. False after a cancel.
/// `task` must be safe to run on several rows at once.
bool shareRows(int32_t first, int32_t last, int32_t threads, OXProgress* watch,
    const std::function<void(int32_t thread, int32_t row)>& task);

/// Calls `task`(thread) on the calling thread (thread 0) and on up to `threads` - 1 helper
/// threads (1 and up, each number once), and returns when every call has returned. The
/// helpers run on the calling thread's processors; while an `OXHelperThreads` of the calling
/// thread lives they are its helpers, kept from one call to the next, otherwise helpers made
/// for the call. A helper that cannot be had or joins only after the calling thread's own
/// call has returned is left out, so the calls must share their work by drawing it, not by
/// their numbers.
void runOnThreads(int32_t threads, const std::function<void(int32_t thread)>& task);

/// Helper threads that the calling thread's `runOnThreads` and `shareRows` keep while this
/// lives (one render's stages, say), so that a stage neither makes threads nor waits for new
/// ones to be scheduled. Its helpers have ended when it is destroyed: nothing of them outlives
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
