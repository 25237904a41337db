#pragma once
// Handle over a Thread component (see W_Mutex.h for the handle conventions).

#include "Thread.h"

namespace VL {

class ProgressWatch;
class ThreadContext;

/// Runs a ThreadContext on a Thread component. Without a component, `start` runs the
/// context on the calling thread and returns when it has finished. The handle belongs to
/// one thread; the context is not owned. Destroying the handle waits for the run to end.
class W_Thread {
public:
    W_Thread();
    W_Thread(const W_Thread&) = delete;
    W_Thread& operator=(const W_Thread&) = delete;
    virtual ~W_Thread();

    void setThreadContext(ThreadContext& context);
    void start(VLE_THREAD_PRIORITY priority, ProgressWatch* watch);
    bool isRunning() const;
    bool wait();

protected:
    /// Replaces the component by a new one (after the old one's run has ended) and hands
    /// it the remembered context.
    void instantiateThread();

private:
    void makeThread();

    Thread* m_thread = nullptr;
    ThreadContext* m_context = nullptr;
};

} // namespace VL
