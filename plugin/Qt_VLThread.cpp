#include "Qt_VLThread.h"

#include "ThreadContext.h"

#include <QThread>

#include <algorithm>
#include <cerrno>
#include <system_error>

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace VL {

namespace {

    /// How much a priority below normal raises the thread's nice value.
    int niceStep(VLE_THREAD_PRIORITY priority)
    {
        switch (priority) {
        case VLT_PRIORITY_IDLE:
            return 19;
        case VLT_PRIORITY_LOWEST:
            return 10;
        case VLT_PRIORITY_LOW:
            return 5;
        default:
            return 0;
        }
    }

    /// Under Linux's time-sharing policy Qt's thread priorities change nothing, so a priority
    /// below normal raises the calling thread's own nice value. The threads it makes (a
    /// render's helpers) inherit the value.
    void lowerOwnPriority(VLE_THREAD_PRIORITY priority)
    {
#ifdef __linux__
        const int step = niceStep(priority);
        if (step == 0)
            return;
        const pid_t self = ::gettid();
        errno = 0;
        const int nice = ::getpriority(PRIO_PROCESS, id_t(self));
        if (errno == 0)
            ::setpriority(PRIO_PROCESS, id_t(self), std::min(nice + step, 19));
#else
        (void)priority;
#endif
    }

    /// The priority of the calling thread's run, on a run's own thread.
    thread_local VLE_THREAD_PRIORITY t_runPriority = VLT_PRIORITY_INHERIT;

} // namespace

VLE_THREAD_PRIORITY Qt_VLThread::runPriority() { return t_runPriority; }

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
    if (ownThread && priority >= VLT_PRIORITY_IDLE && priority < VLT_PRIORITY_INHERIT) {
        QThread::currentThread()->setPriority(QThread::Priority(priority));
        lowerOwnPriority(priority);
        t_runPriority = priority;
    }
    ThreadContext* runnable = nullptr;
    ProgressWatch* watch = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        runnable = m_runnable;
        watch = m_watch;
    }
    if (runnable != nullptr)
        VL_IgnoreError(
            runnable->run(watch), "the context reports its outcome through its listener");
    t_runPriority = VLT_PRIORITY_INHERIT;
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
