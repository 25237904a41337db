#pragma once
// Listing and counting the process's threads, for tests that no helper thread outlives its owner.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace VL::Test {

/// The fields of the kernel's task `task` (a path under /proc/self/task) after its name, which
/// ends at the last ')': state, ppid, pgrp, session, tty_nr, tpgid, flags, ...; empty when the
/// task is gone.
inline std::string statFields(const std::filesystem::path& task)
{
    std::ifstream in(task / "stat");
    std::string stat;
    if (!std::getline(in, stat))
        return {};
    const size_t name = stat.rfind(')');
    return name == std::string::npos ? std::string() : stat.substr(name + 1);
}

/// The scheduler's state of this process's thread `tid` ("R" running or runnable, "S" asleep,
/// ...), empty when it is gone.
inline std::string threadState(pid_t tid)
{
    std::istringstream fields(statFields("/proc/self/task/" + std::to_string(tid)));
    std::string state;
    fields >> state;
    return state;
}

/// Whether the kernel's task `task` (a path under /proc/self/task) is ending: it has begun to
/// exit (a joined thread lingers in the list for a moment after its join has returned), or it
/// is gone.
inline bool exiting(const std::filesystem::path& task)
{
    // Of the fields, the flags' 0x4 marks a task that has begun to exit.
    std::istringstream fields(statFields(task));
    std::string state;
    long skipped = 0;
    unsigned long flags = 0;
    fields >> state;
    for (int i = 0; i < 5; ++i)
        fields >> skipped;
    if (!(fields >> flags))
        return true;
    constexpr unsigned long kExiting = 0x4;
    return (flags & kExiting) != 0 || state == "Z" || state == "X";
}

/// The kernel ids of this process's threads, less those that are ending.
inline std::set<pid_t> threadIds()
{
    std::set<pid_t> ids;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        if (!exiting(task.path()))
            ids.insert(pid_t(std::stol(task.path().filename().string())));
    return ids;
}

/// Threads of this process that are not ending.
inline int liveThreads() { return int(threadIds().size()); }

/// Whether `done`() comes true within 10 s, asked every millisecond.
template <typename Done> bool soon(const Done& done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

/// Whether the process's thread count satisfies `ok` within 10 s.
template <typename Ok> bool threadsSoon(const Ok& ok)
{
    return soon([&ok] { return ok(liveThreads()); });
}

/// Whether the threads come to `count`: helpers are made while the runs that want them go on.
inline bool threadsReach(int count)
{
    return threadsSoon([count](int live) { return live == count; });
}

/// Whether the threads fall to at most `count`: helpers told to end end soon after.
inline bool threadsAtMost(int count)
{
    return threadsSoon([count](int live) { return live <= count; });
}

} // namespace VL::Test
