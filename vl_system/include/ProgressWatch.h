#pragma once
// The progress watch interface: between a running command and its EventListener.

#include "SysComponent.h"

#include <cstdint>

namespace VL {

class EventListener;
class Rect;

/// Progress watch component (kind 17), made from a `CCParams_ProgressWatch` (total,
/// listener). Counts steps, collects finished areas, throttles what reaches the listener
/// and carries a cancel request back to the command: after `cancel` the next `progress`,
/// `progressRelative` or `updateRegion` answers VLE_CANCELLED (once), and the command stops and
/// returns that 1. Any thread may call `cancel`; the reports come from the running command.
/// Long loops between reports ask `cancelRequested` to stop early, then take the cancel with
/// their next report.
class ProgressWatch : public SysComponent {
public:
    VLE_SYS_COMPONENT id() const override { return VLC_PROGRESS_WATCH; }

    /// Without effect; 0.
    virtual VLE_ERROR_CODE reserved1() = 0;
    /// The listener is not owned and may be null.
    virtual VLE_ERROR_CODE setListener(EventListener* listener) = 0;
    /// Leaves a one-shot cancel request for the next report.
    virtual void cancel() = 0;
    /// Without effect; 0.
    virtual VLE_ERROR_CODE reserved2() = 0;
    /// Begins a run of `total` steps; VLE_CANCELLED when the listener's `onRange` answers false.
    virtual VLE_ERROR_CODE start(int32_t total) = 0;
    /// Sets the steps done (clamped to 0..total); VLE_CANCELLED on a cancel request or a listener's
    /// false.
    virtual VLE_ERROR_CODE progress(int32_t value) = 0;
    /// `progress`(current + delta).
    virtual VLE_ERROR_CODE progressRelative(int32_t delta) = 0;
    /// Adds a finished area; reported at once when `force` is true, else at most every
    /// 50 ms. VLE_CANCELLED on a cancel request or a listener's false.
    virtual VLE_ERROR_CODE updateRegion(const Rect& area, bool force) = 0;
    /// Without effect; 0.
    virtual VLE_ERROR_CODE reserved3() = 0;
    virtual int32_t total() const = 0;
    virtual int32_t current() const = 0;
    /// current × 100 / total in integer arithmetic; 0 when total ≤ 0.
    virtual int32_t percent() const = 0;
    /// Whether a cancel request waits for the next report, without taking it. Lock-free, so that
    /// any thread of a running command may ask as often as once per block of work. A watch that
    /// cannot tell answers false, and the command stops at its next report.
    virtual bool cancelRequested() const { return false; }
    /// Begins the next stage of a running command with a range of `total` steps, as `start`
    /// does, except that a pending cancel request stays for the next report: a cancel that
    /// lands while one stage hands over to the next is this run's and must not be lost. A
    /// watch that cannot keep it answers with `start`.
    virtual VLE_ERROR_CODE startStage(int32_t total) { return start(total); }

protected:
    ProgressWatch() = default;
    ProgressWatch(const ProgressWatch&) = default;
    ProgressWatch& operator=(const ProgressWatch&) = default;
    ~ProgressWatch() = default;
};

} // namespace VL
