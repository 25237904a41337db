#pragma once
// The lock component. Framework code never locks a platform mutex directly: it owns a
// W_Mutex handle, which makes a Mutex component through the application on first use.

#include "SysComponent.h"

namespace VL {

/// Lock component (kind 1), made from a `CCParams_Mutex` (or a null record by the
/// registry). Not recursive: a thread that locks it twice blocks itself. Any thread may
/// lock it; only the thread that holds it unlocks it.
class Mutex : public SysComponent {
public:
    VLE_SYS_COMPONENT id() const override { return VLC_MUTEX; }
    /// Waits until the mutex is free, then takes it.
    virtual void lock() = 0;
    /// Takes the mutex only when it is free; never waits. True when taken.
    [[nodiscard]] virtual bool tryLock() = 0;
    virtual void unlock() = 0;

protected:
    Mutex() = default;
    Mutex(const Mutex&) = default;
    Mutex& operator=(const Mutex&) = default;
    ~Mutex() = default;
};

} // namespace VL
