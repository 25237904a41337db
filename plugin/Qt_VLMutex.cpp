/*
 * Forwards locking to one QMutex, which stays the same object across create and cleanup.
 */
#include "Qt_VLMutex.h"

#include "TsanQMutex_p.h"

namespace VL {

VLE_ERROR_CODE Qt_VLMutex::create(const ComponentCreationParams&)
{
    VL_TsanMutexCreated(m_mutex);
    return VLE_SUCCESS;
}

VLE_ERROR_CODE Qt_VLMutex::cleanup()
{
    VL_TsanMutexDestroyed(m_mutex);
    return VLE_SUCCESS;
}

void Qt_VLMutex::lock() { m_mutex.lock(); }

// Returns at once; only after true must the caller unlock.
bool Qt_VLMutex::tryLock() { return m_mutex.tryLock(); }

void Qt_VLMutex::unlock() { m_mutex.unlock(); }

} // namespace VL
