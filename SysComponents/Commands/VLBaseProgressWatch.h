#pragma once

#include "ProgressWatch.h"
#include "VLGeometry.h"
#include "W_Mutex.h"
#include "W_Time.h"

#include <atomic>
#include <cstdint>

namespace VL {

/// The framework's progress watch. Every field is guarded by the watch's own mutex (the cancel
/// request is also atomic, for `cancelRequested`); the listener is called with that mutex held, so
/// a listener stops a run by answering false, never by calling the watch. Progress and areas each
/// reach the listener at most once per 50 ms; areas finished in between are merged into one
/// rectangle.
class VLBaseProgressWatch : public ProgressWatch {
public:
    VLBaseProgressWatch();
    VLBaseProgressWatch(const VLBaseProgressWatch&) = delete;
    VLBaseProgressWatch& operator=(const VLBaseProgressWatch&) = delete;
    virtual ~VLBaseProgressWatch();

    /// `cleanup`, then restarts both timers, empties the pending area and stores the
    /// record's total and listener; VLE_BAD_ARGUMENT for a record of another kind.
    VLE_ERROR_CODE create(const ComponentCreationParams& params) override;
    /// Back to idle: no steps, no listener, no cancel request.
    VLE_ERROR_CODE cleanup() override;

    VLE_ERROR_CODE reserved1() override;
    VLE_ERROR_CODE setListener(EventListener* listener) override;
    void cancel() override;
    VLE_ERROR_CODE reserved2() override;
    VLE_ERROR_CODE start(int32_t total) override;
    VLE_ERROR_CODE progress(int32_t value) override;
    VLE_ERROR_CODE progressRelative(int32_t delta) override;
    VLE_ERROR_CODE updateRegion(const Rect& area, bool force) override;
    VLE_ERROR_CODE reserved3() override;
    int32_t total() const override;
    int32_t current() const override;
    int32_t percent() const override;
    bool cancelRequested() const override;
    VLE_ERROR_CODE startStage(int32_t total) override;

    /// The report interval of progress and areas, in milliseconds.
    static constexpr int32_t kReportIntervalMs = 50;

private:
    /// `start` (dropping a pending cancel request) or `startStage` (keeping it).
    VLE_ERROR_CODE begin(int32_t total, bool dropCancel);
    /// `progress` with the mutex already held.
    VLE_ERROR_CODE progressLocked(int32_t value);
    /// True when the cancel request was pending; consumes it.
    bool takeCancel();

    int32_t m_current = 0;
    int32_t m_total = 0;
    EventListener* m_listener = nullptr;
    W_Time m_progressTimer;
    W_Time m_areaTimer;
    std::atomic<bool> m_cancelled { false };
    mutable W_Mutex m_mutex;
    Rect m_pendingArea;
};

} // namespace VL
