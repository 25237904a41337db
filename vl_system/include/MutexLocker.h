#pragma once
// Scoped locks over a W_Mutex or a bare Mutex component.

namespace VL {

class Mutex;
class W_Mutex;

/// Locks its target on construction and unlocks it on destruction. Not copyable.
/// A null Mutex pointer locks nothing.
class MutexLocker {
public:
    explicit MutexLocker(W_Mutex& mutex);
    explicit MutexLocker(Mutex* mutex);
    MutexLocker(const MutexLocker&) = delete;
    MutexLocker& operator=(const MutexLocker&) = delete;
    virtual ~MutexLocker();

    /// Locks again after `unlock`; does nothing while holding a lock.
    void lock();
    /// Unlocks early; the destructor then does not unlock a second time.
    void unlock();

private:
    W_Mutex* m_wmutex = nullptr;
    Mutex* m_mutex = nullptr;
    Mutex* m_held = nullptr; ///< the component this locker holds, if any
};

/// Locks its target on construction only when it is free, without waiting, and then unlocks it
/// on destruction: for an operation that refuses to run while another holds the lock. Not
/// copyable.
class MutexTryLocker {
public:
    explicit MutexTryLocker(W_Mutex& mutex);
    MutexTryLocker(const MutexTryLocker&) = delete;
    MutexTryLocker& operator=(const MutexTryLocker&) = delete;
    ~MutexTryLocker();

    /// Whether the target was free and is held by this locker.
    bool locked() const { return m_locked != nullptr; }

private:
    W_Mutex* m_locked;
};

} // namespace VL
