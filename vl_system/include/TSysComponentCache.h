#pragma once
// The pool behind a component factory. The first acquisition makes the pool's own lock:
// from the pool itself when it serves mutexes, else a mutex component through the
// application; when none can be had the pool works without a lock from then on.

#include "SysComponent.h"
#include "TChunkPool.h"

#include <atomic>
#include <cstdint>
#include <new>
#include <type_traits>

namespace VL {

class Mutex;

namespace detail {
    // Out-of-line helpers of the pools, so that this header needs neither the mutex
    // interface nor the application.
    Mutex* createPoolMutex();
    void lockMutex(Mutex* mutex);
    void unlockMutex(Mutex* mutex);
    /// Hands a mutex back through the application.
    void disposeMutex(Mutex* mutex);
    /// Hands a component back through the application (`appInstance()->dispose`).
    void disposeComponent(SysComponent* component);
    /// Records 8 with the application and throws "Memory allocation error.".
    [[noreturn]] void throwPoolAllocationError();
    /// Throws "Failed to acquire component from cache." with the given line.
    [[noreturn]] void throwAcquireError(int32_t line);
} // namespace detail

/// Pool of T made N at a time, with its lock. Any thread may acquire and release once the
/// pool has its lock; `clear`, `cacheSize` and destruction run while no other thread uses it.
template <class T, int32_t N> class TSysComponentCache {
public:
    /// Throws std::invalid_argument when N is below 1.
    TSysComponentCache()
        : m_pool(N)
    {
    }
    /// Hands the pool's mutex back through the application, then destroys every object.
    ~TSysComponentCache()
    {
        Mutex* mutex = m_mutex.load(std::memory_order_acquire);
        // A lock taken from this pool itself dies with its chunk.
        if (mutex != nullptr && !m_ownMutex)
            detail::disposeMutex(mutex);
    }
    TSysComponentCache(const TSysComponentCache&) = delete;
    TSysComponentCache& operator=(const TSysComponentCache&) = delete;

    /// An object from the pool, never null; throws VLSysException.
    T* acquire()
    {
        if (m_mutex.load(std::memory_order_acquire) == nullptr
            && m_lockAllowed.load(std::memory_order_acquire)) {
            while (m_busy.test_and_set(std::memory_order_acquire))
                m_busy.wait(true, std::memory_order_relaxed);
            // A racing thread may have completed the first acquisition meanwhile.
            if (m_mutex.load(std::memory_order_acquire) == nullptr
                && m_lockAllowed.load(std::memory_order_acquire))
                return firstAcquire();
            clearBusy();
        }
        Mutex* mutex = m_mutex.load(std::memory_order_acquire);
        T* object = nullptr;
        {
            Locker lock(mutex);
            object = acquireFromPool();
        }
        if (object == nullptr)
            detail::throwAcquireError(157);
        return object;
    }

    /// Puts an object back. Ignored for null, for an object that is not one of the pool's
    /// (a pool without chunks holds none) and for one already back in it: no object is
    /// handed out twice at once. O(log chunks).
    void release(T* object)
    {
        if (object == nullptr)
            return;
        Locker lock(m_mutex.load(std::memory_order_acquire));
        m_pool.release(object);
    }

    /// True when the object lies in one of the pool's chunks. O(log chunks).
    bool holds(const T* object) const
    {
        Locker lock(m_mutex.load(std::memory_order_acquire));
        return m_pool.contains(object);
    }

    /// Destroys every object, idle or handed out. Takes no lock.
    void clear() { m_pool.clear(); }

    /// Bytes held: chunk count x N x sizeof(T). Takes no lock.
    uint64_t cacheSize() const
    {
        return static_cast<uint64_t>(m_pool.chunkCount()) * static_cast<uint64_t>(N) * sizeof(T);
    }

protected:
    /// The top of the free stack, growing the pool first when it is empty.
    T* acquireFromPool()
    {
        try {
            return m_pool.acquire();
        } catch (const std::bad_alloc&) {
            detail::throwPoolAllocationError();
        }
    }

private:
    class Locker {
    public:
        explicit Locker(Mutex* mutex)
            : m_mutex(mutex)
        {
            if (m_mutex != nullptr)
                detail::lockMutex(m_mutex);
        }
        ~Locker()
        {
            if (m_mutex != nullptr)
                detail::unlockMutex(m_mutex);
        }
        Locker(const Locker&) = delete;
        Locker& operator=(const Locker&) = delete;

    private:
        Mutex* m_mutex;
    };

    void clearBusy()
    {
        m_busy.clear(std::memory_order_release);
        m_busy.notify_all();
    }

    T* firstAcquire()
    {
        T* object = nullptr;
        try {
            object = acquireFromPool();
            if (object == nullptr)
                detail::throwAcquireError(109);
            Mutex* mutex = makeOwnMutex(object);
            if (mutex == nullptr)
                mutex = detail::createPoolMutex();
            if (mutex == nullptr)
                m_lockAllowed.store(false, std::memory_order_release);
            else
                m_mutex.store(mutex, std::memory_order_release);
        } catch (...) {
            // The object goes back rather than being lost to the pool.
            if (object != nullptr)
                m_pool.release(object);
            clearBusy();
            throw;
        }
        clearBusy();
        return object;
    }

    // A pool of mutexes locks itself with one of its own objects.
    Mutex* makeOwnMutex(T* object)
    {
        if constexpr (std::is_base_of_v<Mutex, T>) {
            if (object->id() == VLC_MUTEX) {
                T* own = acquireFromPool();
                m_ownMutex = true;
                return static_cast<Mutex*>(own);
            }
        }
        (void)object;
        return nullptr;
    }

    std::atomic<Mutex*> m_mutex { nullptr };
    std::atomic<bool> m_lockAllowed { true };
    std::atomic_flag m_busy;
    bool m_ownMutex = false;
    TChunkPool<T> m_pool;
};

} // namespace VL
