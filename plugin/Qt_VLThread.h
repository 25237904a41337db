#pragma once
// The plug-in's thread component.

#include "Thread.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace VL {

/// The plug-in's thread component (kind 3), served by the pooled factory that the plug-in
/// application registers at load. Runs the context on an operating-system thread that it
/// joins: once `wait`, `cleanup` or the destructor has returned, the thread has ended
/// completely, its exit path included, so the module may be unloaded at once. The priority
/// is applied through Qt on the new thread; on Linux a priority below normal also raises the
/// new thread's nice value (low +5, lowest +10, idle +19), which Qt's priorities do not do
/// there, and which the threads it makes inherit. Belongs to one controlling thread; the context
/// and the watch must outlive the run. Giving it back to its factory waits for the run and
/// forgets both.
class Qt_VLThread : public Thread {
public:
    Qt_VLThread() = default;
    Qt_VLThread(const Qt_VLThread&) = delete;
    Qt_VLThread& operator=(const Qt_VLThread&) = delete;
    /// Joins the thread.
    virtual ~Qt_VLThread();

    /// Does nothing while a run is in progress. A null watch keeps the one held; the priority
    /// goes to Qt unchanged (3 is Qt's normal priority; values outside 0..6 inherit the
    /// caller's). When no thread can be made the context runs on the calling thread.
    void start(VLE_THREAD_PRIORITY priority, ProgressWatch* watch) override;
    void setThreadContext(ThreadContext& context) override;
    /// True from `start` until the context's `run` has returned.
    bool isRunning() const override;
    /// Joins the thread; true, also when it never started. False when called from the run
    /// itself, which cannot wait for itself.
    bool wait() override;
    VLE_ERROR_CODE cleanup() override;

    /// The priority the calling thread's run was started with, on the thread of a run of its
    /// own; VLT_PRIORITY_INHERIT on any other thread (a run on its caller's thread included).
    static VLE_THREAD_PRIORITY runPriority();

private:
    /// The run, on its own thread or, when none could be made, on the caller's.
    void run(VLE_THREAD_PRIORITY priority, bool ownThread);

    std::thread m_thread;
    std::atomic<bool> m_running { false };
    std::atomic<std::thread::id> m_runThread; ///< the thread inside `run`, if any
    std::mutex m_lock; ///< guards the two pointers between the controller and the run
    ThreadContext* m_runnable = nullptr;
    ProgressWatch* m_watch = nullptr;
};

} // namespace VL
