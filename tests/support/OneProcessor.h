#pragma once
// Pinning the calling thread to one processor for a test, and back again.

#include <sched.h>

namespace VL::Test {

/// Pins the calling thread to the first processor of its mask while it lives, and gives the
/// whole mask back when it goes (also when a failed assertion leaves the test early).
class OneProcessor {
public:
    OneProcessor()
    {
        CPU_ZERO(&m_saved);
        CPU_ZERO(&m_one);
        if (sched_getaffinity(0, sizeof m_saved, &m_saved) != 0)
            return;
        int first = 0;
        while (first < CPU_SETSIZE && !CPU_ISSET(first, &m_saved))
            ++first;
        if (first == CPU_SETSIZE)
            return;
        CPU_SET(first, &m_one);
        m_pinned = sched_setaffinity(0, sizeof m_one, &m_one) == 0;
    }
    OneProcessor(const OneProcessor&) = delete;
    OneProcessor& operator=(const OneProcessor&) = delete;
    ~OneProcessor()
    {
        if (m_pinned)
            sched_setaffinity(0, sizeof m_saved, &m_saved);
    }

    /// Whether the thread is pinned.
    bool pinned() const { return m_pinned; }
    /// The one-processor mask.
    const cpu_set_t& mask() const { return m_one; }

private:
    cpu_set_t m_saved;
    cpu_set_t m_one;
    bool m_pinned = false;
};

} // namespace VL::Test
