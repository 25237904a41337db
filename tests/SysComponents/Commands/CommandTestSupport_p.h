#pragma once
// Shared by the command, progress-watch and processor tests: a listener that records what
// it hears, and a fixture clock.

#include "EventListener.h"
#include "StdSystemComponents.h"
#include "VLGeometry.h"

#include <functional>
#include <mutex>
#include <vector>

namespace VL::Test {

struct FinishRecord {
    VLE_ERROR_CODE result;
    uint32_t elapsedMs;
};

/// Records every call; the answers can be set per operation. Safe to read from another
/// thread than the one that reports.
class RecordingListener : public EventListener {
public:
    bool onStart(ProgressWatch*) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++starts;
        return startAnswer;
    }
    bool onRange(int32_t total) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ranges.push_back(total);
        return rangeAnswer;
    }
    bool onProgress(int32_t value) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        progress.push_back(value);
        return progressAnswer;
    }
    bool onArea(const Rect& area) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        areas.push_back(area);
        return areaAnswer;
    }
    void onFinish(VLE_ERROR_CODE result, uint32_t elapsedMs) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            finishes.push_back({ result, elapsedMs });
        }
        if (finishHook)
            finishHook(result);
    }

    /// A copy taken under the lock.
    std::vector<FinishRecord> finished() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return finishes;
    }

    bool startAnswer = true;
    bool rangeAnswer = true;
    bool progressAnswer = true;
    bool areaAnswer = true;
    std::function<void(VLE_ERROR_CODE)> finishHook;

    int starts = 0;
    std::vector<int32_t> ranges;
    std::vector<int32_t> progress;
    std::vector<Rect> areas;
    std::vector<FinishRecord> finishes;

private:
    mutable std::mutex m_mutex;
};

/// Drives the std-backed clock for the length of a test and gives the real one back.
class FakeClock {
public:
    explicit FakeClock(int32_t start = 10 * 3600 * 1000)
        : m_now(start)
    {
        setFakeNow(m_now);
    }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;
    ~FakeClock() { useRealClock(); }

    void advance(int32_t ms)
    {
        m_now += ms;
        setFakeNow(m_now);
    }
    int32_t now() const { return m_now; }

private:
    int32_t m_now;
};

} // namespace VL::Test
