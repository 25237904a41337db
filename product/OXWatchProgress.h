#pragma once
// The framework's progress watch behind the generator's progress callback.

#include "OXProgress.h"
#include "ProgressWatch.h"

namespace VL {

/// Forwards range and steps to a progress watch (not owned, may be null), whose non-zero
/// answer is the cancel. Lives on the rendering thread for one run.
class OXWatchProgress : public OXProgress {
public:
    explicit OXWatchProgress(ProgressWatch* watch)
        : m_watch(watch)
    {
    }
    /// This callback, or null without a watch: what the generator's loops take.
    OXProgress* progress() { return m_watch != nullptr ? this : nullptr; }

    void start(int32_t total) override { m_watch->start(total); }
    int32_t progressRelative(int32_t delta) override { return m_watch->progressRelative(delta); }

private:
    ProgressWatch* m_watch;
};

} // namespace VL
