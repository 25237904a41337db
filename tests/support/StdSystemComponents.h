#pragma once
// System components for the test programs, built on the standard library: what the
// plug-in application registers for kinds 1, 3 and 4, without Qt. The clock can be
// driven by tests.

#include "Mutex.h"
#include "Thread.h"
#include "Time.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace VL {
class VLBaseApp;
}

namespace VL::Test {

/// Mutex component (kind 1) over std::mutex; not recursive.
class StdMutex : public Mutex {
public:
    void lock() override;
    bool tryLock() override;
    void unlock() override;
    VLE_ERROR_CODE cleanup() override;
    virtual ~StdMutex() = default;

private:
    // On the heap and replaced at every give-back: pooled mutexes come back in other roles,
    // and ThreadSanitizer would otherwise carry one role's lock order into the next.
    std::unique_ptr<std::mutex> m_mutex = std::make_unique<std::mutex>();
};

/// Thread component (kind 3) over std::thread. The priority is not applied (std threads run
/// at the creator's priority) but recorded: `startedPriority` on the run's thread answers it.
/// The context's `run` must not throw.
class StdThread : public Thread {
public:
    void start(VLE_THREAD_PRIORITY priority, ProgressWatch* watch) override;
    void setThreadContext(ThreadContext& context) override;
    bool isRunning() const override;
    bool wait() override;
    /// Waits for the run to end and forgets the context and the watch.
    VLE_ERROR_CODE cleanup() override;
    virtual ~StdThread();

private:
    std::mutex m_control; ///< serialises start, wait and the context
    std::thread m_thread;
    std::atomic<bool> m_running { false };
    ThreadContext* m_context = nullptr;
    ProgressWatch* m_watch = nullptr;
};

/// The priority the calling thread's StdThread was started with; VLT_PRIORITY_INHERIT on any
/// other thread.
VLE_THREAD_PRIORITY startedPriority();

/// Time-of-day component (kind 4): milliseconds since midnight, -1 when null. A null
/// time reads 0 in every part and counts as midnight in `elapsed`.
class StdTime : public Time {
public:
    VLE_ERROR_CODE create(const ComponentCreationParams& params) override;
    VLE_ERROR_CODE cleanup() override;
    VLE_ERROR_CODE copy(const Time& other) override;
    void current() override;
    int32_t elapsed() const override;
    int32_t hour() const override;
    int32_t minute() const override;
    int32_t second() const override;
    int32_t msecond() const override;
    virtual ~StdTime() = default;

private:
    void set(int32_t hour, int32_t minute, int32_t second, int32_t msecond);
    int32_t msecs() const { return m_msecs < 0 ? 0 : m_msecs; }

    int32_t m_msecs = -1;
};

/// The clock behind StdTime: local milliseconds since midnight (0..86399999), or the fake
/// time set by `setFakeNow`. Any thread may call these.
int32_t clockNow();
/// Makes `clockNow` answer `msSinceMidnight` until `useRealClock`.
void setFakeNow(int32_t msSinceMidnight);
void useRealClock();

/// Registers `TBaseFactory<StdMutex, 1, 100, 0>`, `<StdThread, 3, 10, 0>` and
/// `<StdTime, 4, 10, 0>` with the application, in that order.
void registerStdSystemFactories(VLBaseApp& app);

} // namespace VL::Test
