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
/// have their processors, instead of waiting to be woken for the end of their scope; the
/// scope's other helpers (waiting, or still being made) end at once, and no more are made. A
/// run after it makes helpers anew. Outside a run, or in helpers an `OXKeptHelpers` keeps for the
/// next render, nothing.
void endHelpersWithThisRun();

/// Called now and then by a thread inside a task of `runOnThreads`, between blocks of its work:
/// where a helper that the run takes has not joined it a while after the run began, gives
/// the processor up for a moment, at most that often. The system may have woken the helper
/// on this thread's processor and queued it there for milliseconds while other processors
/// idle; once it runs, it joins and moves to a processor of its own. Outside a run, or once
/// every helper has joined, a read of two values.
void yieldToLateHelpers();

/// Helper threads that the calling thread's `runOnThreads` keep while this lives (one
/// render's stages, or one host run's tiles), so that a stage neither makes threads nor waits
/// for new ones to be scheduled. Its helpers have ended when it is destroyed: nothing of them
/// outlives the scope, which a module that may be unloaded right after a render needs. Lives
/// on one thread. A scope made while the thread already has helpers (an outer scope's, or
/// `OXKeptHelpers` in use) makes none of its own: its runs draw those, which outlive it.
class OXHelperThreads {
public:
    OXHelperThreads();
    OXHelperThreads(const OXHelperThreads&) = delete;
    OXHelperThreads& operator=(const OXHelperThreads&) = delete;
    ~OXHelperThreads();

    /// Begins making the helpers that runs of `threads` threads (the calling thread included)
    /// want, so that they are made while the caller prepares its first run instead of after
    /// that run has begun. Acts on the helpers the scope's runs draw (its own, an outer
    /// scope's or kept ones); nothing when they are had already.
    void prepare(int32_t threads);

    /// The next run of this scope's helpers is its last (a render's conversion, say): they end
    /// as they leave it, while they still have their processors, so that the scope's end
    /// does not wait for each to be woken. A run after it makes helpers anew. For a scope that
    /// draws helpers it does not own, they sleep as they leave it instead of staying awake
    /// for a next run a while, as they do after other runs.
    void endWithNextRun();

    class HelperPool;

private:
    /// Null for a scope that draws the helpers the thread already had.
    std::unique_ptr<HelperPool> m_pool;
    HelperPool* m_outer;
};

/// Helper threads kept from one use to the next for as long as this lives, for whichever thread
/// has it in use: a window's previews, each rendered by a new run of the window's worker,
/// keep their helpers from one render to the next instead of making them for each. After a
/// run they stay awake a fraction of a millisecond for the next (a render's next stage), and
/// sleep at once after a render's last (`OXHelperThreads::endWithNextRun`). Helpers
/// share the nice value of the thread that made them, so a use from a thread of another nice
/// value (a final render after the previews) ends them and makes new ones. Used by one thread
/// at a time; `release` and the destructor, which end the helpers, only while none uses it.
class OXKeptHelpers {
public:
    OXKeptHelpers();
    OXKeptHelpers(const OXKeptHelpers&) = delete;
    OXKeptHelpers& operator=(const OXKeptHelpers&) = delete;
    ~OXKeptHelpers();

    /// Ends the helpers now; a later use makes new ones.
    void release();

    /// While it lives, the calling thread's `runOnThreads`, and its `OXHelperThreads` scopes,
    /// draw the kept helpers.
    class Use {
    public:
        explicit Use(OXKeptHelpers& kept);
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;
        ~Use();

    private:
        OXHelperThreads::HelperPool* m_outer;
    };

private:
    std::unique_ptr<OXHelperThreads::HelperPool> m_pool;
    /// The nice value of the thread that made the pool.
    int m_nice = 0;
};

/// The processors the calling thread may run on (its affinity mask, which the process's
/// threads inherit), at least 1.
int32_t availableProcessors();

} // namespace VL
