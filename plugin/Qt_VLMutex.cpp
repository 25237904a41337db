#include "Qt_VLMutex.h"

#if defined(__SANITIZE_THREAD__)
#define VL_TSAN_MUTEXES 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VL_TSAN_MUTEXES 1
#endif
#endif

#ifdef VL_TSAN_MUTEXES
#include <sanitizer/tsan_interface.h>
#endif

namespace VL {

// ThreadSanitizer knows a QMutex only from the lock and unlock annotations that Qt's inline
// code makes at the QMutex's address; Qt tells it of no creation or destruction. The mutex's
// life is told here, at that same address.

VLE_ERROR_CODE Qt_VLMutex::create(const ComponentCreationParams&)
{
#ifdef VL_TSAN_MUTEXES
    __tsan_mutex_create(static_cast<QBasicMutex*>(&m_mutex), 0);
#endif
    return VLE_SUCCESS;
}

VLE_ERROR_CODE Qt_VLMutex::cleanup()
{
#ifdef VL_TSAN_MUTEXES
    __tsan_mutex_destroy(static_cast<QBasicMutex*>(&m_mutex), 0);
#endif
    return VLE_SUCCESS;
}

void Qt_VLMutex::lock() { m_mutex.lock(); }

bool Qt_VLMutex::tryLock() { return m_mutex.tryLock(); }

void Qt_VLMutex::unlock() { m_mutex.unlock(); }

} // namespace VL
