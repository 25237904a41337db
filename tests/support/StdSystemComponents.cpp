/*
 * Implements the mutex, thread and time components over the standard library and registers a
 * factory for each. Time components read the present from clockNow, which answers the local wall
 * clock unless a process-wide fake value is set. A thread component copies its context and watch
 * into each run, so the context must be set before start; cleanup joins the run before dropping
 * both.
 */
#include "StdSystemComponents.h"

#include "CCParams.h"
#include "TBaseFactory.h"
#include "ThreadContext.h"
#include "VLBaseApp.h"

#include <chrono>
#include <ctime>
#include <new>

namespace VL::Test {

namespace {

    constexpr int32_t kMsPerSecond = 1000;
    constexpr int32_t kMsPerMinute = 60 * kMsPerSecond;
    constexpr int32_t kMsPerHour = 60 * kMsPerMinute;
    constexpr int32_t kMsPerDay = 24 * kMsPerHour;

    // Any negative value selects the real clock, so midnight, 0, can still be faked.
    std::atomic<int32_t> g_fakeNow { -1 };

    int32_t realNow()
    {
        using namespace std::chrono;
        const system_clock::time_point now = system_clock::now();
        const std::time_t seconds = system_clock::to_time_t(now);
        std::tm local {};
        localtime_r(&seconds, &local);
        const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
        // Left at 60, 23:59:60 would give 86400000 or more, past the day's last value of 86399999.
        const int32_t second = local.tm_sec > 59 ? 59 : local.tm_sec; // leap second
        return local.tm_hour * kMsPerHour + local.tm_min * kMsPerMinute + second * kMsPerSecond
            + static_cast<int32_t>(ms);
    }

    template <class T> void registerOne(VLBaseApp& app)
    {
        // An allocation failure is recorded on the application, and the next registration still
        // goes ahead.
        T* factory = new (std::nothrow) T;
        if (factory)
            app.registerFactory(factory);
        else
            app.setLastError(VLE_ALLOC_ERROR, nullptr);
    }

} // namespace

int32_t clockNow()
{
    const int32_t fake = g_fakeNow.load(std::memory_order_relaxed);
    return fake >= 0 ? fake : realNow();
}

void setFakeNow(int32_t msSinceMidnight)
{
    g_fakeNow.store(msSinceMidnight, std::memory_order_relaxed);
}

void useRealClock() { g_fakeNow.store(-1, std::memory_order_relaxed); }

// ---- StdMutex

void StdMutex::lock() { m_mutex->lock(); }

bool StdMutex::tryLock() { return m_mutex->try_lock(); }

void StdMutex::unlock() { m_mutex->unlock(); }

VLE_ERROR_CODE StdMutex::cleanup()
{
    // The mutex must not be held here, since destroying a locked std::mutex is undefined.
    m_mutex = std::make_unique<std::mutex>();
    return VLE_SUCCESS;
}

// ---- StdThread

StdThread::~StdThread() { wait(); }

namespace {
    thread_local VLE_THREAD_PRIORITY t_startedPriority = VLT_PRIORITY_INHERIT;
} // namespace

VLE_THREAD_PRIORITY startedPriority() { return t_startedPriority; }

void StdThread::start(VLE_THREAD_PRIORITY priority, ProgressWatch* watch)
{
    std::lock_guard<std::mutex> guard(m_control);
    // A start during a run is ignored, along with its priority and watch.
    if (m_running.load(std::memory_order_acquire))
        return;
    // A finished run stays joinable, and assigning over a joinable std::thread terminates the
    // program.
    if (m_thread.joinable())
        m_thread.join();
    if (watch)
        m_watch = watch;
    // Set before the thread exists; set afterwards, it could overwrite the false of a run that has
    // already ended.
    m_running.store(true, std::memory_order_release);
    m_thread = std::thread([this, context = m_context, runWatch = m_watch, priority] {
        t_startedPriority = priority;
        if (context)
            VL_IgnoreError(context->run(runWatch), "the context's outcome is its own to report");
        m_running.store(false, std::memory_order_release);
    });
}

void StdThread::setThreadContext(ThreadContext& context)
{
    std::lock_guard<std::mutex> guard(m_control);
    m_context = &context;
}

bool StdThread::isRunning() const { return m_running.load(std::memory_order_acquire); }

bool StdThread::wait()
{
    // Held during the join, so another thread's start waits until the run has ended.
    std::lock_guard<std::mutex> guard(m_control);
    if (m_thread.joinable())
        m_thread.join();
    return true;
}

VLE_ERROR_CODE StdThread::cleanup()
{
    // wait locks m_control itself and std::mutex is not recursive, so it must return before the
    // guard is taken.
    wait();
    std::lock_guard<std::mutex> guard(m_control);
    m_context = nullptr;
    m_watch = nullptr;
    return VLE_SUCCESS;
}

// ---- StdTime

void StdTime::set(int32_t hour, int32_t minute, int32_t second, int32_t msecond)
{
    const bool valid = hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0
        && second <= 59 && msecond >= 0 && msecond <= 999;
    // 1:02:03.004 becomes 3723004; one part out of range makes the whole time null.
    m_msecs
        = valid ? hour * kMsPerHour + minute * kMsPerMinute + second * kMsPerSecond + msecond : -1;
}

VLE_ERROR_CODE StdTime::create(const ComponentCreationParams& params)
{
    if (params.id() != VLC_TIME)
        return VLE_BAD_ARGUMENT;
    const auto& time = static_cast<const CCParams_Time&>(params);
    set(time.hour, time.minute, time.second, time.msecond);
    return VLE_SUCCESS;
}

VLE_ERROR_CODE StdTime::cleanup()
{
    m_msecs = -1;
    return VLE_SUCCESS;
}

VLE_ERROR_CODE StdTime::copy(const Time& other)
{
    set(other.hour(), other.minute(), other.second(), other.msecond());
    return VLE_SUCCESS;
}

void StdTime::current() { m_msecs = clockNow(); }

int32_t StdTime::elapsed() const
{
    // From 23:59:59 to 00:00:01 the difference is 1000 - 86399000 = -86398000, and adding a day
    // gives 2000. Spans of a day or more lose their whole days.
    const int32_t elapsed = clockNow() - msecs();
    return elapsed < 0 ? elapsed + kMsPerDay : elapsed;
}

int32_t StdTime::hour() const { return msecs() / kMsPerHour; }

int32_t StdTime::minute() const { return msecs() % kMsPerHour / kMsPerMinute; }

int32_t StdTime::second() const { return msecs() % kMsPerMinute / kMsPerSecond; }

int32_t StdTime::msecond() const { return msecs() % kMsPerSecond; }

// ---- registration

void registerStdSystemFactories(VLBaseApp& app)
{
    registerOne<TBaseFactory<StdMutex, VLC_MUTEX, 100, 0>>(app);
    registerOne<TBaseFactory<StdThread, VLC_THREAD, 10, 0>>(app);
    registerOne<TBaseFactory<StdTime, VLC_TIME, 10, 0>>(app);
}

} // namespace VL::Test
