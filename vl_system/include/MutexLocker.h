#pragma once
// Scoped lock over a W_Mutex or a bare Mutex component.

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

} // namespace VL
