#pragma once
// The thread component: runs a ThreadContext on a thread of its own.

#include "SysComponent.h"

#include <cstdint>

namespace VL {

class ProgressWatch;
class ThreadContext;

/// Thread priority, handed unchanged to the thread component (0 idle .. 6 time-critical,
/// 7 inherit the creator's).
enum VLE_THREAD_PRIORITY : int32_t {
    VLT_PRIORITY_IDLE = 0,
    VLT_PRIORITY_LOWEST = 1,
    VLT_PRIORITY_LOW = 2,
    VLT_PRIORITY_NORMAL = 3,
    VLT_PRIORITY_HIGH = 4,
    VLT_PRIORITY_HIGHEST = 5,
    VLT_PRIORITY_TIME_CRITICAL = 6,
    VLT_PRIORITY_INHERIT = 7,
};

/// Thread component (kind 3), made from a `CCParams_Thread`. `start` returns at once; the
/// context's `run` then executes on the new thread until it returns. The context and the
/// watch are not owned and must outlive the run.
class Thread : public SysComponent {
public:
    VLE_SYS_COMPONENT id() const override { return VLC_THREAD; }
    /// Starts the thread; a non-null `watch` replaces the remembered one.
    virtual void start(VLE_THREAD_PRIORITY priority, ProgressWatch* watch) = 0;
    virtual void setThreadContext(ThreadContext& context) = 0;
    virtual bool isRunning() const = 0;
    /// Blocks until the thread has finished; true (also when it never started).
    virtual bool wait() = 0;

protected:
    Thread() = default;
    Thread(const Thread&) = default;
    Thread& operator=(const Thread&) = default;
    ~Thread() = default;
};

} // namespace VL
