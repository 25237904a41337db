#pragma once
// How the threads of one stage of a render hear a cancel between the stage's reports.

#include "HelperThreads.h"
#include "OXProgress.h"

#include <atomic>

namespace VL {

/// The stop of one stage, shared by its threads. Each thread asks `stopRequested` once per
/// block of work: a relaxed read of the stage's own flag and, when that is clear, the
/// callback's lock-free `cancelRequested`; nothing locks. The first thread to hear a cancel
/// stops the others, and the helpers of the stage's run end as they leave it (nothing
/// follows a stopped stage), so that the render's end need not wake them. Lives on the
/// calling thread for one stage; `reportedStop` and `finish` are the calling thread's alone.
class OXCancelPoll {
public:
    /// `watch` may be null: then only `reportedStop` stops the stage.
    explicit OXCancelPoll(OXProgress* watch)
        : m_watch(watch)
    {
    }
    OXCancelPoll(const OXCancelPoll&) = delete;
    OXCancelPoll& operator=(const OXCancelPoll&) = delete;

    bool stopRequested()
    {
        if (m_stop.load(std::memory_order_relaxed))
            return true;
        if (m_watch == nullptr || !m_watch->cancelRequested())
            return false;
        stop();
        return true;
    }
    /// Whether the stage stops, without asking the callback.
    bool stopped() const { return m_stop.load(std::memory_order_relaxed); }
    /// A report answered the cancel: the others stop at their next poll.
    void reportedStop()
    {
        m_reported = true;
        stop();
    }
    /// After the other threads have ended: whether the stage stopped. A cancel heard by a
    /// poll is taken with one report of no steps, so that the caller hears it as it hears a
    /// cancel that a report answered.
    bool finish()
    {
        if (!m_stop.load(std::memory_order_relaxed))
            return false;
        if (!m_reported && m_watch != nullptr) {
            m_watch->progressRelative(0);
            m_reported = true;
        }
        return true;
    }

private:
    /// The run's helpers are told first: one that leaves the run on seeing the flag then
    /// finds its run ended (the pool's lock orders the two).
    void stop()
    {
        if (m_stop.load(std::memory_order_relaxed))
            return;
        endHelpersWithThisRun();
        m_stop.store(true, std::memory_order_relaxed);
    }

    OXProgress* m_watch;
    std::atomic<bool> m_stop { false };
    bool m_reported = false;
};

} // namespace VL
