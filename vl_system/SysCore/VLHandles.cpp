// The handles over the system components: W_Mutex, the lockers, W_Thread, W_Time and
// W_SharedData. Every component is made and given back through the application object.

#include "CCParams.h"
#include "Mutex.h"
#include "MutexLocker.h"
#include "SharedData.h"
#include "Thread.h"
#include "ThreadContext.h"
#include "Time.h"
#include "VLApplication.h"
#include "W_Mutex.h"
#include "W_SharedData.h"
#include "W_Thread.h"
#include "W_Time.h"

namespace VL {

namespace {

    /// A component of the record's kind, or null when the application serves none.
    template <class T> T* instantiateAs(const ComponentCreationParams& params)
    {
        // The cast is unchecked, so T has to be the class that serves the record's id(). Callers
        // pass a temporary record, which is gone once the calling statement ends.
        return static_cast<T*>(VL_GetApplication()->instantiate(&params));
    }

    // Null is accepted, so destructors can pass on whatever pointer they hold without testing it
    // first.
    void giveBack(SysComponent* component)
    {
        if (component)
            VL_IgnoreError(VL_GetApplication()->dispose(component),
                "a stopped application has nothing left to give back to");
    }

} // namespace

// ---- W_Mutex

W_Mutex::W_Mutex(const W_Mutex&) { }

// Nothing is taken from the other handle: this one keeps its own component, so assignment never
// makes two handles lock the same mutex.
W_Mutex& W_Mutex::operator=(const W_Mutex&) { return *this; }

W_Mutex::~W_Mutex() { giveBack(m_mutex.load(std::memory_order_acquire)); }

void W_Mutex::instantiateMutex()
{
    if (m_mutex.load(std::memory_order_acquire))
        return;
    Mutex* made = instantiateAs<Mutex>(CCParams_Mutex());
    if (!made)
        return;
    // Two threads may make a component for the same fresh handle; only one is kept, or
    // they would lock different mutexes.
    Mutex* expected = nullptr;
    // The release half publishes the finished component to threads that load the pointer with
    // acquire. The loser gives its own component back, and its caller then loads the winner's.
    if (!m_mutex.compare_exchange_strong(
            expected, made, std::memory_order_acq_rel, std::memory_order_acquire))
        giveBack(made);
}

// Returns the component it actually locked, so that a caller can later unlock exactly that one.
// Null means that none could be made and nothing is locked.
Mutex* W_Mutex::lockComponent()
{
    instantiateMutex();
    Mutex* mutex = m_mutex.load(std::memory_order_acquire);
    if (mutex)
        mutex->lock();
    return mutex;
}

void W_Mutex::lock() { lockComponent(); }

bool W_Mutex::tryLock()
{
    instantiateMutex();
    Mutex* mutex = m_mutex.load(std::memory_order_acquire);
    // Without a component this reports success, matching lock(), which then returns without
    // blocking. True therefore does not prove that a mutex is held.
    return mutex ? mutex->tryLock() : true;
}

void W_Mutex::unlock()
{
    if (Mutex* mutex = m_mutex.load(std::memory_order_acquire))
        mutex->unlock();
}

Mutex* W_Mutex::getMutex() const { return m_mutex.load(std::memory_order_acquire); }

// The exchange hands the pointer to only one of several racing callers, so it is given back once.
// No thread may still hold the component or be about to lock it; a later lock() makes a new one.
void W_Mutex::release() { giveBack(m_mutex.exchange(nullptr, std::memory_order_acq_rel)); }

// ---- MutexLocker

MutexLocker::MutexLocker(W_Mutex& mutex)
    : m_wmutex(&mutex)
{
    lock();
}

MutexLocker::MutexLocker(Mutex* mutex)
    : m_mutex(mutex)
{
    lock();
}

MutexLocker::~MutexLocker() { unlock(); }

void MutexLocker::lock()
{
    // Locking does not nest: a second call while held does nothing, so a single unlock() is
    // enough.
    if (m_held)
        return;
    if (m_mutex) {
        m_mutex->lock();
        m_held = m_mutex;
    } else if (m_wmutex) {
        // Remember what was actually locked: a component made by another thread after a
        // lock that found none must not be unlocked by us.
        m_held = m_wmutex->lockComponent();
    }
}

void MutexLocker::unlock()
{
    if (Mutex* held = m_held) {
        // Clearing the field first makes a further unlock() do nothing, such as the destructor's
        // after an explicit one.
        m_held = nullptr;
        held->unlock();
    }
}

// ---- MutexTryLocker

MutexTryLocker::MutexTryLocker(W_Mutex& mutex)
    : m_locked(mutex.tryLock() ? &mutex : nullptr)
{
}

MutexTryLocker::~MutexTryLocker()
{
    if (m_locked)
        m_locked->unlock();
}

// ---- W_Thread

W_Thread::W_Thread() { makeThread(); }

W_Thread::~W_Thread()
{
    // A pooled thread component must not be handed out again while it still runs.
    if (m_thread) {
        m_thread->wait();
        giveBack(m_thread);
    }
}

// Overwrites m_thread without giving the old component back, so callers must see to it that none
// is left there. A remembered context is handed over again because the new component has not been
// told of it.
void W_Thread::makeThread()
{
    m_thread = instantiateAs<Thread>(CCParams_Thread());
    if (m_thread && m_context)
        m_thread->setThreadContext(*m_context);
}

void W_Thread::instantiateThread()
{
    if (m_thread) {
        m_thread->wait();
        giveBack(m_thread);
        m_thread = nullptr;
    }
    makeThread();
}

void W_Thread::setThreadContext(ThreadContext& context)
{
    // Only the address is kept, so the context must outlive its use by this handle, including
    // components made later.
    m_context = &context;
    if (m_thread)
        m_thread->setThreadContext(context);
}

// Tries once more for a component if there is none. Failing that, the context runs on the calling
// thread and the call returns only when it is done; isRunning() then gives false and wait() gives
// true.
void W_Thread::start(VLE_THREAD_PRIORITY priority, ProgressWatch* watch)
{
    if (!m_thread)
        makeThread();
    if (m_thread)
        m_thread->start(priority, watch);
    else if (m_context)
        VL_IgnoreError(m_context->run(watch), "the context's outcome is its own to report");
}

bool W_Thread::isRunning() const { return m_thread ? m_thread->isRunning() : false; }

bool W_Thread::wait() { return m_thread ? m_thread->wait() : true; }

// ---- W_Time

W_Time::W_Time() { makeTime(0, 0, 0, 0); }

W_Time::W_Time(int32_t hour, int32_t minute, int32_t second, int32_t msecond)
{
    makeTime(hour, minute, second, msecond);
}

W_Time::W_Time(const W_Time& other)
{
    // If the other handle has no component, its getters return 0 and this one starts from 0, 0, 0,
    // 0.
    makeTime(other.hour(), other.minute(), other.second(), other.msecond());
    if (m_time && other.m_time)
        VL_CannotFail(m_time->copy(*other.m_time), "copying a time cannot fail");
}

W_Time& W_Time::operator=(const W_Time& other)
{
    if (this != &other && m_time && other.m_time)
        VL_CannotFail(m_time->copy(*other.m_time), "copying a time cannot fail");
    return *this;
}

W_Time::~W_Time() { giveBack(m_time); }

void W_Time::makeTime(int32_t hour, int32_t minute, int32_t second, int32_t msecond)
{
    m_time = instantiateAs<Time>(CCParams_Time(hour, minute, second, msecond));
}

void W_Time::instantiateTime(int32_t hour, int32_t minute, int32_t second, int32_t msecond)
{
    // makeTime() simply overwrites m_time, so the old component has to go back first.
    giveBack(m_time);
    m_time = nullptr;
    makeTime(hour, minute, second, msecond);
}

VLE_ERROR_CODE W_Time::create(const CCParams_Time& params)
{
    // A missing component counts as success here, unlike in W_SharedData; the getters then go on
    // returning 0.
    return m_time ? m_time->create(params) : VLE_SUCCESS;
}

VLE_ERROR_CODE W_Time::copy(const Time& other)
{
    return m_time ? m_time->copy(other) : VLE_SUCCESS;
}

void W_Time::current()
{
    if (m_time)
        m_time->current();
}

int32_t W_Time::elapsed() const { return m_time ? m_time->elapsed() : 0; }

int32_t W_Time::hour() const { return m_time ? m_time->hour() : 0; }

int32_t W_Time::minute() const { return m_time ? m_time->minute() : 0; }

int32_t W_Time::second() const { return m_time ? m_time->second() : 0; }

int32_t W_Time::msecond() const { return m_time ? m_time->msecond() : 0; }

// ---- W_SharedData

W_SharedData::W_SharedData() { instantiateSharedData(0, true); }

W_SharedData::W_SharedData(uint64_t size, bool force) { instantiateSharedData(size, force); }

W_SharedData::W_SharedData(const W_SharedData& other)
{
    instantiateSharedData(0, true);
    if (m_data && other.m_data)
        VL_IgnoreError(m_data->attach(*other.m_data),
            "attaching to a handle without data leaves this one without data");
}

W_SharedData& W_SharedData::operator=(const W_SharedData& other)
{
    // Unlike the copy constructor, assignment makes no component: if either side lacks one, this
    // handle stays as it was.
    if (m_data && other.m_data)
        VL_IgnoreError(m_data->attach(*other.m_data),
            "attaching to a handle without data leaves this one without data");
    return *this;
}

W_SharedData::~W_SharedData() { giveBack(m_data); }

// Does nothing once a component exists, so size and force matter only when one is made here. The
// calls with 0 and true in create() and attach() just retry after an earlier failure.
void W_SharedData::instantiateSharedData(uint64_t size, bool force)
{
    if (!m_data)
        m_data = instantiateAs<SharedData>(CCParams_SharedData(size, force));
}

VLE_ERROR_CODE W_SharedData::create(const CCParams_SharedData& params)
{
    instantiateSharedData(0, true);
    return m_data ? m_data->create(params) : VLE_NO_SHARED_DATA;
}

VLE_ERROR_CODE W_SharedData::attach(void* buffer, uint64_t size)
{
    instantiateSharedData(0, true);
    return m_data ? m_data->attach(buffer, size) : VLE_NO_SHARED_DATA;
}

VLE_ERROR_CODE W_SharedData::attach(const SharedData& other)
{
    instantiateSharedData(0, true);
    return m_data ? m_data->attach(other) : VLE_NO_SHARED_DATA;
}

VLE_ERROR_CODE W_SharedData::detach() { return m_data ? m_data->detach() : VLE_NO_SHARED_DATA; }

VLE_ERROR_CODE W_SharedData::cleanup() { return m_data ? m_data->cleanup() : VLE_NO_SHARED_DATA; }

uint64_t W_SharedData::size() const { return m_data ? m_data->size() : 0; }

void* W_SharedData::data() { return m_data ? m_data->data() : nullptr; }

const void* W_SharedData::data() const { return m_data ? m_data->data() : nullptr; }

// The handle keeps ownership: the pointer may be null, and it must not be used after the handle is
// destroyed.
W_SharedData::operator SharedData*() { return m_data; }

W_SharedData::operator const SharedData*() const { return m_data; }

} // namespace VL
