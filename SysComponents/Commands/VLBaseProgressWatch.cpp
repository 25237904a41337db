/*
 * Tracks the steps of a running command, passes progress and finished areas to a listener and
 * carries cancel requests back. A run begins with start or startStage, then calls progress,
 * progressRelative or updateRegion, and must stop when one returns VLE_CANCELLED. That result
 * comes either from a pending cancel request, which the report uses up, or from a listener that
 * answered false.
 */
#include "VLBaseProgressWatch.h"

#include "CCParams.h"
#include "EventListener.h"
#include "MutexLocker.h"

#include <cstdint>

namespace VL {

namespace {

    /// The timer has run for at least one report interval; its reading counts as unsigned.
    bool intervalPassed(const W_Time& timer)
    {
        // As unsigned, a negative reading becomes a very large one and counts as passed, so
        // reports are not held back.
        return static_cast<uint32_t>(timer.elapsed())
            >= static_cast<uint32_t>(VLBaseProgressWatch::kReportIntervalMs);
    }

} // namespace

VLBaseProgressWatch::VLBaseProgressWatch() { m_progressTimer.current(); }

VLBaseProgressWatch::~VLBaseProgressWatch() = default;

VLE_ERROR_CODE VLBaseProgressWatch::create(const ComponentCreationParams& params)
{
    const auto* record = dynamic_cast<const CCParams_ProgressWatch*>(&params);
    if (record == nullptr)
        return VLE_BAD_ARGUMENT;
    // cleanup takes the mutex itself, so it runs before this method locks it.
    VL_CannotFail(cleanup(), "only resets the fields");
    MutexLocker lock(m_mutex);
    m_progressTimer.current();
    m_areaTimer.current();
    m_pendingArea.clear();
    m_total = record->total;
    m_listener = record->listener;
    return VLE_SUCCESS;
}

VLE_ERROR_CODE VLBaseProgressWatch::cleanup()
{
    MutexLocker lock(m_mutex);
    m_current = 0;
    m_total = 0;
    m_listener = nullptr;
    m_cancelled.store(false);
    return VLE_SUCCESS;
}

VLE_ERROR_CODE VLBaseProgressWatch::reserved1() { return VLE_SUCCESS; }

VLE_ERROR_CODE VLBaseProgressWatch::setListener(EventListener* listener)
{
    m_listener = listener;
    return VLE_SUCCESS;
}

void VLBaseProgressWatch::cancel()
{
    MutexLocker lock(m_mutex);
    m_cancelled.store(true);
}

VLE_ERROR_CODE VLBaseProgressWatch::reserved2() { return VLE_SUCCESS; }

VLE_ERROR_CODE VLBaseProgressWatch::start(int32_t total) { return begin(total, true); }

VLE_ERROR_CODE VLBaseProgressWatch::startStage(int32_t total) { return begin(total, false); }

// The fields are reset before the listener hears of the new range, so they hold the new run's
// values even when it refuses. A cancel request kept by startStage is picked up by the next
// report.
VLE_ERROR_CODE VLBaseProgressWatch::begin(int32_t total, bool dropCancel)
{
    MutexLocker lock(m_mutex);
    m_progressTimer.current();
    m_areaTimer.current();
    m_pendingArea.clear();
    m_total = total;
    m_current = 0;
    if (dropCancel)
        m_cancelled.store(false);
    if (m_listener != nullptr && !m_listener->onRange(total))
        return VLE_CANCELLED;
    return VLE_SUCCESS;
}

VLE_ERROR_CODE VLBaseProgressWatch::progress(int32_t value)
{
    MutexLocker lock(m_mutex);
    return progressLocked(value);
}

VLE_ERROR_CODE VLBaseProgressWatch::progressRelative(int32_t delta)
{
    MutexLocker lock(m_mutex);
    // Summed wide: the clamp in progressLocked keeps the result within 0..total.
    const int64_t target = static_cast<int64_t>(m_current) + delta;
    // With a current value of 10 and a delta of INT32_MAX the sum is 2147483657, which is limited
    // to INT32_MAX here and to the total in progressLocked.
    const int32_t value = target > INT32_MAX ? INT32_MAX
        : target < INT32_MIN                 ? INT32_MIN
                                             : static_cast<int32_t>(target);
    return progressLocked(value);
}

VLE_ERROR_CODE VLBaseProgressWatch::progressLocked(int32_t value)
{
    // A pending cancel ends the call before the value is stored, so m_current keeps its last
    // position.
    if (takeCancel())
        return VLE_CANCELLED;
    // A negative total counts as none: the value ends at 0.
    int32_t clamped = value > m_total ? m_total : value;
    // With a total of 100, 150 becomes 100 and -5 becomes 0.
    m_current = clamped < 0 ? 0 : clamped;
    // A value that arrives within the interval is stored but not reported; the listener gets
    // whichever value is current when the interval has passed.
    if (intervalPassed(m_progressTimer)) {
        m_progressTimer.current();
        if (m_listener != nullptr && !m_listener->onProgress(m_current))
            return VLE_CANCELLED;
    }
    return VLE_SUCCESS;
}

VLE_ERROR_CODE VLBaseProgressWatch::updateRegion(const Rect& area, bool force)
{
    MutexLocker lock(m_mutex);
    if (takeCancel())
        return VLE_CANCELLED;
    // Merged before the interval check, so an area that is not reported now is part of the next
    // report.
    m_pendingArea = m_pendingArea.united(area);
    if (!force && !intervalPassed(m_areaTimer))
        return VLE_SUCCESS;
    m_areaTimer.current();
    const bool goOn = m_listener == nullptr || m_listener->onArea(m_pendingArea);
    // Cleared whatever the listener answered, so a reported area is not sent again.
    m_pendingArea.clear();
    return goOn ? VLE_SUCCESS : VLE_CANCELLED;
}

VLE_ERROR_CODE VLBaseProgressWatch::reserved3() { return VLE_SUCCESS; }

int32_t VLBaseProgressWatch::total() const
{
    MutexLocker lock(m_mutex);
    return m_total;
}

int32_t VLBaseProgressWatch::current() const
{
    MutexLocker lock(m_mutex);
    return m_current;
}

int32_t VLBaseProgressWatch::percent() const
{
    MutexLocker lock(m_mutex);
    if (m_total <= 0)
        return 0;
    // The product needs 64 bits: 30000000 of 60000000 steps gives 3000000000, too large for
    // int32_t, before the division brings it to 50.
    return static_cast<int32_t>(static_cast<int64_t>(m_current) * 100 / m_total);
}

bool VLBaseProgressWatch::cancelRequested() const
{
    // Relaxed: a poll only decides to stop early; the report that follows takes the request
    // under the mutex.
    return m_cancelled.load(std::memory_order_relaxed);
}

// Reads and clears the request in one step, so one request stops one report and the next carries
// on.
bool VLBaseProgressWatch::takeCancel() { return m_cancelled.exchange(false); }

} // namespace VL
