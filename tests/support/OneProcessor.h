#pragma once
// Pinning the calling thread to the first processors of its mask for a test, and back again.

#include <sched.h>

namespace VL::Test {

/// Pins the calling thread to the first `count` processors of its mask while it lives, and
/// gives the whole mask back when it goes (also when a failed assertion leaves the test early).
/// Not pinned when the mask has fewer.
class FirstProcessors {
public:
    explicit FirstProcessors(int count)
    {
        CPU_ZERO(&m_saved);
        CPU_ZERO(&m_first);
        if (sched_getaffinity(0, sizeof m_saved, &m_saved) != 0)
            return;
        int taken = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
            if (CPU_ISSET(cpu, &m_saved)) {
                CPU_SET(cpu, &m_first);
                ++taken;
            }
        if (taken < count)
            return;
        m_pinned = sched_setaffinity(0, sizeof m_first, &m_first) == 0;
    }
    FirstProcessors(const FirstProcessors&) = delete;
    FirstProcessors& operator=(const FirstProcessors&) = delete;
    ~FirstProcessors()
    {
        if (m_pinned)
            sched_setaffinity(0, sizeof m_saved, &m_saved);
    }

    /// Whether the thread is pinned.
    bool pinned() const { return m_pinned; }
    /// The mask it is pinned to.
    const cpu_set_t& mask() const { return m_first; }

private:
    cpu_set_t m_saved;
    cpu_set_t m_first;
    bool m_pinned = false;
};

/// Pins the calling thread to the first processor of its mask while it lives.
class OneProcessor : public FirstProcessors {
public:
    OneProcessor()
        : FirstProcessors(1)
    {
    }
};

} // namespace VL::Test
