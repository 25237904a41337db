// Out-of-line parts of the component pools and factories, and the two creation helpers
// that the core itself needs: the mutex and the give-back.
#include "TSysComponentCache.h"

#include "CCParams.h"
#include "Mutex.h"
#include "VLApplication.h"
#include "VLCreate.h"

namespace VL {

namespace detail {

    Mutex* createPoolMutex() { return VL_CreateMutex(); }

    void lockMutex(Mutex* mutex) { mutex->lock(); }

    void unlockMutex(Mutex* mutex) { mutex->unlock(); }

    // Disposal is best effort: a stopped application has nothing left to give back to.
    void disposeMutex(Mutex* mutex)
    {
        VL_IgnoreError(VL_GetApplication()->dispose(mutex),
            "a stopped application has nothing left to give back to");
    }

    void disposeComponent(SysComponent* component)
    {
        VL_IgnoreError(VL_GetApplication()->dispose(component),
            "a stopped application has nothing left to give back to");
    }

    void throwPoolAllocationError()
    {
        VL_GetApplication()->setLastError(VLE_ALLOC_ERROR, nullptr);
        VL_Throw(VLE_ALLOC_ERROR, "Memory allocation error.", __FILE__, 208);
    }

    void throwAcquireError(int32_t line)
    {
        VL_Throw(
            VLE_INSTANTIATION_ERROR, "Failed to acquire component from cache.", __FILE__, line);
    }

} // namespace detail

Mutex* VL_CreateMutex()
{
    CCParams_Mutex params;
    return static_cast<Mutex*>(VL_GetApplication()->instantiate(&params));
}

// Best effort, as above.
void VL_DisposeComponent(SysComponent* component)
{
    VL_IgnoreError(VL_GetApplication()->dispose(component),
        "a stopped application has nothing left to give back to");
}

} // namespace VL
