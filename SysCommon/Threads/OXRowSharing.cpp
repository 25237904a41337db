#include "OXRowSharing.h"

#include "OXCancelPoll.h"
#include "OXProgress.h"

#include <algorithm>
#include <atomic>

namespace VL {

bool shareRows(int32_t first, int32_t last, int32_t threads, OXProgress* watch,
    const std::function<void(int32_t thread, int32_t row)>& task)
{
    const int32_t rows = last - first + 1;
    if (threads <= 1 || rows <= 1) {
        for (int32_t row = first; row <= last; ++row) {
            task(0, row);
            if (watch != nullptr && watch->progressRelative(1) != 0)
                return false;
        }
        return true;
    }

    std::atomic<int32_t> nextRow { first };
    std::atomic<int32_t> finishedRows { 0 };
    std::atomic<bool> stop { false };
    // Every thread asks for a cancel before each row: a helper must not go on drawing rows
    // while the calling thread, which reports, waits for a processor.
    OXCancelPoll poll(watch);
    // Draws rows until none is left or the run stops; `afterRow` runs after each one.
    const auto work = [&](int32_t thread, const auto& afterRow) {
        while (!stop.load(std::memory_order_relaxed) && !poll.stopRequested()) {
            const int32_t row = nextRow.fetch_add(1, std::memory_order_relaxed);
            if (row > last)
                break;
            yieldToLateHelpers();
            task(thread, row);
            finishedRows.fetch_add(1, std::memory_order_relaxed);
            afterRow();
        }
    };

    int32_t reported = 0;
    const auto report = [&] {
        const int32_t finished = finishedRows.load(std::memory_order_relaxed);
        for (; reported < finished && !poll.stopped(); ++reported)
            if (watch->progressRelative(1) != 0)
                poll.reportedStop();
    };
    runOnThreads(std::min(threads, rows), [&](int32_t thread) {
        if (thread != 0) {
            work(thread, [] {});
            return;
        }
        // Once the calling thread leaves, however it leaves, the helpers take no more rows.
        struct Stopper {
            std::atomic<bool>& stop;
            ~Stopper() { stop.store(true, std::memory_order_relaxed); }
        } stopper { stop };
        if (watch != nullptr)
            work(0, report);
        else
            work(0, [] {});
    });
    if (watch != nullptr && !poll.stopped())
        report();
    return !poll.finish();
}

} // namespace VL
