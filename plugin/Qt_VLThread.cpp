#include "Qt_VLThread.h"

#include "ThreadContext.h"

#include <QMutexLocker>

namespace VL {

// ---- QtCustomThread

QtCustomThread::~QtCustomThread()
{
    // Qt aborts the process when a running QThread is destroyed.
    QThread::wait();
}

void QtCustomThread::setRunnable(ThreadContext* runnable)
{
    QMutexLocker lock(&m_lock);
    m_runnable = runnable;
}

void QtCustomThread::setWatch(ProgressWatch* watch)
{
    QMutexLocker lock(&m_lock);
    m_watch = watch;
}

void QtCustomThread::run()
{
    ThreadContext* runnable = nullptr;
    ProgressWatch* watch = nullptr;
    {
        QMutexLocker lock(&m_lock);
        runnable = m_runnable;
        watch = m_watch;
    }
    if (runnable != nullptr)
        runnable->run(watch);
}

// ---- Qt_VLThread

void Qt_VLThread::start(VLE_THREAD_PRIORITY priority, ProgressWatch* watch)
{
    if (m_thread.isRunning())
        return;
    if (watch != nullptr)
        m_thread.setWatch(watch);
    const bool known = priority >= VLT_PRIORITY_IDLE && priority <= VLT_PRIORITY_INHERIT;
    m_thread.start(known ? QThread::Priority(priority) : QThread::InheritPriority);
}

void Qt_VLThread::setThreadContext(ThreadContext& context) { m_thread.setRunnable(&context); }

bool Qt_VLThread::isRunning() const { return m_thread.isRunning(); }

bool Qt_VLThread::wait()
{
    if (QThread::currentThread() == &m_thread)
        return false;
    return m_thread.wait();
}

VLE_ERROR_CODE Qt_VLThread::cleanup()
{
    // A pooled thread handed out again must not run its previous user's context.
    wait();
    m_thread.setRunnable(nullptr);
    m_thread.setWatch(nullptr);
    return VLE_SUCCESS;
}

} // namespace VL
