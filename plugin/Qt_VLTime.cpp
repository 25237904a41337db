/*
 * Stores a time of day and measures how long ago it was. Creating and copying both pass through
 * one range-checked setter, while taking the current time and measuring read the same replaceable
 * clock, so the two always agree.
 */
#include "Qt_VLTime.h"

#include "CCParams.h"

#include <atomic>

namespace VL {

namespace {

    constexpr int32_t kMsPerDay = 24 * 60 * 60 * 1000;

    std::atomic<Qt_VLTime::Clock> g_clock { nullptr };

    int32_t now()
    {
        // Loaded once into a local, so a concurrent reset to null cannot slip in between the test
        // and the call.
        if (Qt_VLTime::Clock clock = g_clock.load(std::memory_order_acquire))
            return clock();
        return QTime::currentTime().msecsSinceStartOfDay();
    }

} // namespace

void Qt_VLTime::setClock(Clock clock) { g_clock.store(clock, std::memory_order_release); }

void Qt_VLTime::set(int32_t hour, int32_t minute, int32_t second, int32_t msecond)
{
    // QTime's own range check: hour 0..23, minute and second 0..59, msecond 0..999.
    if (QTime::isValid(hour, minute, second, msecond))
        m_time = QTime(hour, minute, second, msecond);
    else
        m_time = QTime();
}

VLE_ERROR_CODE Qt_VLTime::create(const ComponentCreationParams& params)
{
    // Must precede the unchecked downcast; a mismatch leaves the stored time untouched.
    if (params.id() != VLC_TIME)
        return VLE_BAD_ARGUMENT;
    const auto& time = static_cast<const CCParams_Time&>(params);
    set(time.hour, time.minute, time.second, time.msecond);
    return VLE_SUCCESS;
}

// A null Qt_VLTime copies as valid midnight, because its parts read 0.
VLE_ERROR_CODE Qt_VLTime::copy(const Time& other)
{
    set(other.hour(), other.minute(), other.second(), other.msecond());
    return VLE_SUCCESS;
}

void Qt_VLTime::current() { m_time = QTime::fromMSecsSinceStartOfDay(now()); }

int32_t Qt_VLTime::elapsed() const
{
    const int32_t start = m_time.isValid() ? m_time.msecsSinceStartOfDay() : 0;
    const int32_t elapsed = now() - start;
    // From 86399000 to 500 gives -86398500, hence 1500 ms; whole days passed are not counted.
    return elapsed < 0 ? elapsed + kMsPerDay : elapsed;
}

int32_t Qt_VLTime::hour() const { return m_time.isValid() ? m_time.hour() : 0; }

int32_t Qt_VLTime::minute() const { return m_time.isValid() ? m_time.minute() : 0; }

int32_t Qt_VLTime::second() const { return m_time.isValid() ? m_time.second() : 0; }

int32_t Qt_VLTime::msecond() const { return m_time.isValid() ? m_time.msec() : 0; }

} // namespace VL
