#include "OXRowSharing.h"

#include "OXProgress.h"

#include <sched.h>

#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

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
    // Draws rows until none is left or the run stops; `afterRow` runs after each one.
    const auto work = [&](int32_t thread, const auto& afterRow) {
        while (!stop.load(std::memory_order_relaxed)) {
            const int32_t row = nextRow.fetch_add(1, std::memory_order_relaxed);
            if (row > last)
                break;
            task(thread, row);
            finishedRows.fetch_add(1, std::memory_order_relaxed);
            afterRow();
        }
    };

    std::vector<std::thread> helpers;
    // Helpers finish their current row and are joined on every way out.
    struct Joiner {
        std::vector<std::thread>& threads;
        std::atomic<bool>& stop;
        ~Joiner()
        {
            stop.store(true, std::memory_order_relaxed);
            for (std::thread& t : threads)
                t.join();
        }
    } joiner { helpers, stop };
    try {
        for (int32_t i = 1; i < threads && i < rows; ++i)
            helpers.emplace_back([&work, i] { work(i, [] {}); });
    } catch (const std::system_error&) {
        // Fewer threads than asked for: the rows are shared among those that started.
    }

    int32_t reported = 0;
    bool cancelled = false;
    const auto report = [&] {
        const int32_t finished = finishedRows.load(std::memory_order_relaxed);
        for (; reported < finished && !cancelled; ++reported) {
            if (watch->progressRelative(1) != 0) {
                cancelled = true;
                stop.store(true, std::memory_order_relaxed);
            }
        }
    };
    if (watch != nullptr)
        work(0, report);
    else
        work(0, [] {});
    for (std::thread& t : helpers)
        t.join();
    helpers.clear();
    if (watch != nullptr)
        report();
    return !cancelled;
}

void runOnThreads(int32_t threads, const std::function<void(int32_t thread)>& task)
{
    std::vector<std::thread> helpers;
    // Helpers are joined on every way out.
    struct Joiner {
        std::vector<std::thread>& threads;
        ~Joiner()
        {
            for (std::thread& t : threads)
                t.join();
        }
    } joiner { helpers };
    try {
        for (int32_t i = 1; i < threads; ++i)
            helpers.emplace_back([&task, i] { task(i); });
    } catch (const std::system_error&) {
        // Fewer threads than asked for: the work is drawn by those that started.
    }
    task(0);
}

int32_t availableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return int32_t(count);
    }
    const unsigned processors = std::thread::hardware_concurrency();
    return processors > 0 ? int32_t(processors) : 1;
}

} // namespace VL
