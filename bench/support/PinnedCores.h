#pragma once
// Benchmarks that compare a run on one core with a run on every core: the processors the
// program started with, and a scope that pins the calling thread to the first N of them
// (threads it starts inherit the mask).

#include <sched.h>

#include <algorithm>
#include <vector>

namespace VL::Bench {

/// The processors the program started with.
inline const std::vector<int>& startProcessors()
{
    static const std::vector<int> cpus = [] {
        std::vector<int> list;
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) == 0)
            for (int c = 0; c < CPU_SETSIZE; ++c)
                if (CPU_ISSET(c, &set))
                    list.push_back(c);
        return list;
    }();
    return cpus;
}

/// Pins the calling thread to the first `cores` processors of the start mask (all for 0)
/// while it lives.
class Pinned {
public:
    explicit Pinned(int cores)
    {
        sched_getaffinity(0, sizeof m_saved, &m_saved);
        const std::vector<int>& cpus = startProcessors();
        const size_t n = cores <= 0 ? cpus.size() : std::min(cpus.size(), size_t(cores));
        cpu_set_t set;
        CPU_ZERO(&set);
        for (size_t i = 0; i < n; ++i)
            CPU_SET(cpus[i], &set);
        sched_setaffinity(0, sizeof set, &set);
    }
    Pinned(const Pinned&) = delete;
    Pinned& operator=(const Pinned&) = delete;
    ~Pinned() { sched_setaffinity(0, sizeof m_saved, &m_saved); }

private:
    cpu_set_t m_saved;
};

} // namespace VL::Bench
