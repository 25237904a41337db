#pragma once
// Handles over system components own one component each, make it through the application
// and give it back when they die. When the component cannot be made (no factory registered
// yet, or the application has stopped) they degrade instead of failing.

#include <atomic>

namespace VL {

class Mutex;

/// Lock handle: makes its Mutex component on first lock. Without a component `lock` and
/// `unlock` do nothing and `tryLock` succeeds. Any thread may use it; two threads that
/// make the component at the same moment end up with one. Copies start without a
/// component: a lock is never shared by copying its owner.
class W_Mutex {
public:
    W_Mutex() = default;
    W_Mutex(const W_Mutex&);
    W_Mutex& operator=(const W_Mutex&);
    virtual ~W_Mutex();

    void lock();
    [[nodiscard]] bool tryLock();
    void unlock();
    /// The component, or null when none was made yet.
    Mutex* getMutex() const;
    /// Gives the component back; the next lock makes a new one. For an owner that starts a
    /// new life (a pooled object handed out again) while no thread uses the handle.
    void release();

protected:
    /// Asks the application for a component when there is none; stays null otherwise.
    void instantiateMutex();

private:
    friend class MutexLocker;
    /// Locks and returns the component it locked, or null when there is none.
    Mutex* lockComponent();

    std::atomic<Mutex*> m_mutex { nullptr };
};

} // namespace VL
