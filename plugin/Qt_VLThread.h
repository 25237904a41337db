#pragma once
// The plug-in's thread component and the QThread it runs the framework's work on.

#include "Thread.h"

#include <QMutex>
#include <QThread>

namespace VL {

class ProgressWatch;
class ThreadContext;

/// QThread whose `run` runs a framework ThreadContext with the ProgressWatch handed to it.
/// Neither is owned. Destroying it waits for the run to end.
class QtCustomThread : public QThread {
public:
    QtCustomThread() = default;
    ~QtCustomThread() override;

    /// Both may be null; they are read when the run begins.
    void setRunnable(ThreadContext* runnable);
    void setWatch(ProgressWatch* watch);

protected:
    void run() override;

private:
    QMutex m_lock; ///< guards the two pointers between the controller and the run
    ThreadContext* m_runnable = nullptr;
    ProgressWatch* m_watch = nullptr;
};

/// The plug-in's thread component (kind 3), served by the pooled factory that the plug-in
/// application registers at load. Belongs to one controlling thread; the context and the watch
/// must outlive the run. Giving it back to its factory waits for the run and forgets both.
class Qt_VLThread : public Thread {
public:
    Qt_VLThread() = default;
    Qt_VLThread(const Qt_VLThread&) = delete;
    Qt_VLThread& operator=(const Qt_VLThread&) = delete;
    virtual ~Qt_VLThread() = default;

    /// Does nothing while a run is in progress. A null watch keeps the one held; the priority
    /// goes to Qt unchanged (3 is Qt's normal priority; values outside 0..7 inherit the
    /// caller's).
    void start(VLE_THREAD_PRIORITY priority, ProgressWatch* watch) override;
    void setThreadContext(ThreadContext& context) override;
    bool isRunning() const override;
    /// Blocks until the run has ended; true, also when it never started. False when called
    /// from the run itself, which cannot wait for itself.
    bool wait() override;
    VLE_ERROR_CODE cleanup() override;

private:
    QtCustomThread m_thread;
};

} // namespace VL
