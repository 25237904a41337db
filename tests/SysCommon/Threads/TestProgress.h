#pragma once
// Progress callbacks that record what the loops report and show them a cancel, for the tests of
// the loops shared out among threads.

#include "OXProgress.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace VL {

/// Records ranges and steps; answers a cancel from step `cancelAfter` on (never when < 0).
class RecordingProgress : public OXProgress {
public:
    void start(int32_t total) override { starts.push_back(total); }
    int32_t progressRelative(int32_t delta) override
    {
        steps += delta;
        return cancelAfter >= 0 && steps >= cancelAfter ? 1 : 0;
    }

    std::vector<int32_t> starts;
    int32_t steps = 0;
    int32_t cancelAfter = -1;
};

/// Records like `RecordingProgress` and also shows a cancel request to the loops' polls: once
/// `request` has been called, or from the `requestAfterPolls`-th call of `cancelRequested` on
/// (counted over every thread; never when < 0). While the request shows, every report takes
/// it: it answers the cancel and counts in `taken`. Only `cancelRequested` is thread-safe.
class PollingProgress : public RecordingProgress {
public:
    bool cancelRequested() const override
    {
        const int32_t polls = m_polls.fetch_add(1);
        if (requestAfterPolls >= 0 && polls >= requestAfterPolls)
            m_requested.store(true);
        return m_requested.load();
    }
    int32_t progressRelative(int32_t delta) override
    {
        if (!m_requested.load())
            return RecordingProgress::progressRelative(delta);
        ++taken;
        return 1;
    }
    void request() { m_requested.store(true); }
    /// Shows the request from the `polls`-th poll after this call on.
    void requestAfterMorePolls(int32_t polls) { requestAfterPolls = m_polls.load() + polls; }

    std::atomic<int32_t> requestAfterPolls { -1 };
    int32_t taken = 0;

private:
    mutable std::atomic<int32_t> m_polls { 0 };
    mutable std::atomic<bool> m_requested { false };
};

} // namespace VL
