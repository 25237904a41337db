#pragma once
// The framework's progress watch behind the generator's progress callback.

#include "OXProgress.h"
#include "ProgressWatch.h"
#include "VLErrors.h"

#include <atomic>

namespace VL {

/// Forwards range and steps to a progress watch (not owned, may be null), whose non-zero
/// answer is the cancel. Once a cancel is answered it stays: every later report answers it too.
/// Lives on the rendering thread for one run.
class OXWatchProgress : public OXProgress {
public:
    explicit OXWatchProgress(ProgressWatch* watch)
        : m_watch(watch)
    {
    }
    /// This callback, or null without a watch: what the generator's loops take.
    OXProgress* progress() { return m_watch != nullptr ? this : nullptr; }

    void start(int32_t total) override
    {
        // A pending cancel request is this run's: the stage's start keeps it. A watch that
        // cannot keep it drops it, so it is read first too.
        const bool pending = m_watch->cancelRequested();
        if (m_watch->startStage(total) != VLE_SUCCESS || pending)
            m_cancelled.store(true, std::memory_order_relaxed);
    }
    int32_t progressRelative(int32_t delta) override
    {
        if (m_cancelled.load(std::memory_order_relaxed))
            return VLE_CANCELLED;
        const int32_t answer = m_watch->progressRelative(delta);
        if (answer != VLE_SUCCESS)
            m_cancelled.store(true, std::memory_order_relaxed);
        return answer;
    }
    bool cancelRequested() const override
    {
        return m_cancelled.load(std::memory_order_relaxed) || m_watch->cancelRequested();
    }

    /// Whether a report answered a cancel.
    bool cancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

private:
    ProgressWatch* m_watch;
    std::atomic<bool> m_cancelled { false };
};

} // namespace VL
