#pragma once
// Counting the process's threads, for tests that no helper thread outlives its owner.

#include <chrono>
#include <filesystem>
#include <thread>

namespace VL::Test {

/// Threads of this process, as the kernel lists them.
inline int liveThreads()
{
    int count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

/// Whether the process's threads come to `count` within 10 s: helpers are made while the
/// runs that want them go on.
inline bool threadsReach(int count)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (liveThreads() != count) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

/// Whether the process's threads fall to at most `count` within 10 s: a joined thread leaves
/// the kernel's list a moment after its join has returned.
inline bool threadsAtMost(int count)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (liveThreads() > count) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace VL::Test
