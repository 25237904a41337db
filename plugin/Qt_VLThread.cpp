#include "Qt_VLThread.h"

#include "ThreadContext.h"

#include <QThread>

#include <system_error>

namespace VL {

Qt_VLThread::~Qt_VLThread()
{
    if (m_thread.joinable() && m_runThread.load() == std::this_thread::get_id())
        m_thread.detach(); // destroyed by its own run: it cannot join itself
    else
        wait();
}

void Qt_VLThread::start(VLE_THREAD_PRIORITY priority, ProgressWatch* watch)
{
    if (m_running.load())
        return;
    // The previous run has returned; its thread may still be on its way out.
    wait();
    if (watch != nullptr) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_watch = watch;
    }
    m_running.store(true);
    try {
        m_thread = std::thread([this, priority] { run(priority, true); });
    } catch (const std::system_error&) {
        // Out of threads: the context still runs, on the caller's thread.
        run(priority, false);
    }
}

void Qt_VLThread::run(VLE_THREAD_PRIORITY priority, bool ownThread)
{
    m_runThread.store(std::this_thread::get_id());
    if (ownThread && priority >= VLT_PRIORITY_IDLE && priority < VLT_PRIORITY_INHERIT)
        QThread::currentThread()->setPriority(QThread::Priority(priority));
    ThreadContext* runnable = nullptr;
    ProgressWatch* watch = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        runnable = m_runnable;
        watch = m_watch;
    }
    if (runnable != nullptr)
        runnable->run(watch);
    m_runThread.store(std::thread::id());
    m_running.store(false);
}

void Qt_VLThread::setThreadContext(ThreadContext& context)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_runnable = &context;
}

bool Qt_VLThread::isRunning() const { return m_running.load(); }

bool Qt_VLThread::wait()
{
    if (m_runThread.load() == std::this_thread::get_id())
        return false;
    if (m_thread.joinable())
        m_thread.join();
    return true;
}

VLE_ERROR_CODE Qt_VLThread::cleanup()
{
    // A pooled thread handed out again must not run its previous user's context.
    wait();
    std::lock_guard<std::mutex> lock(m_lock);
    m_runnable = nullptr;
    m_watch = nullptr;
    return VLE_SUCCESS;
}

} // namespace VL
