#pragma once
// The life of a QMutex told to ThreadSanitizer; nothing in other builds.
//
// ThreadSanitizer knows a QMutex only from the lock and unlock annotations that Qt's inline
// code makes at the QMutex's address; Qt tells it of no creation or destruction. A pooled
// component that hands the same QMutex out again for unrelated uses tells it here, at that
// same address, so that the lock orders of an earlier use are not laid on the next one.

#include <QMutex>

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

/// `mutex` begins a new life: no lock order of its earlier ones holds for it.
inline void VL_TsanMutexCreated([[maybe_unused]] QMutex& mutex)
{
#ifdef VL_TSAN_MUTEXES
    __tsan_mutex_create(static_cast<QBasicMutex*>(&mutex), 0);
#endif
}

/// `mutex` ends a life.
inline void VL_TsanMutexDestroyed([[maybe_unused]] QMutex& mutex)
{
#ifdef VL_TSAN_MUTEXES
    __tsan_mutex_destroy(static_cast<QBasicMutex*>(&mutex), 0);
#endif
}

} // namespace VL
