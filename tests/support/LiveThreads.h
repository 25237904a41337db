#pragma once
// Counting the process's threads, for tests that no helper thread outlives its owner.

#include <filesystem>

namespace VL::Test {

/// Threads of this process, as the kernel lists them.
inline int liveThreads()
{
    int count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

} // namespace VL::Test
