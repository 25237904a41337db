#pragma once
// Faults the stand-in host finds in a plug-in's use of the interface: leaks, unbalanced locks,
// writes past the pixels, calls in the wrong selector. Collected, not thrown, so that one run
// reports all of them; any thread may add.

#include <mutex>
#include <string>
#include <vector>

/// The host's list of plug-in faults. Owned by `OXHost`; thread-safe.
class OXHostProblems {
public:
    void add(std::string problem)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_problems.push_back(std::move(problem));
    }
    std::vector<std::string> list() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_problems;
    }
    bool empty() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_problems.empty();
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_problems.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_problems;
};
