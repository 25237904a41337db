#pragma once
// Listing and counting the process's threads, for tests that no helper thread outlives its owner.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

namespace VL::Test {

/// The kernel ids of this process's threads.
inline std::set<pid_t> threadIds()
{
    std::set<pid_t> ids;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ids.insert(pid_t(std::stol(task.path().filename().string())));
    return ids;
}

/// Threads of this process, as the kernel lists them.
inline int liveThreads() { return int(threadIds().size()); }

/// Whether the process's thread count satisfies `ok` within 10 s.
template <typename Ok> bool threadsSoon(const Ok& ok)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ok(liveThreads())) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

/// Whether the threads come to `count`: helpers are made while the runs that want them go on.
inline bool threadsReach(int count)
{
    return threadsSoon([count](int live) { return live == count; });
}

/// Whether the threads fall to at most `count`: a joined thread leaves the kernel's list a
/// moment after its join has returned.
inline bool threadsAtMost(int count)
{
    return threadsSoon([count](int live) { return live <= count; });
}

} // namespace VL::Test
