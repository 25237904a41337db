#pragma once

#include "Mutex.h"

#include <QMutex>

namespace VL {

/// The plug-in's lock component (kind 1) over a non-recursive QMutex; served by the pooled
/// factory that the plug-in application registers at load. Any thread may lock it; only the
/// holder unlocks it.
class Qt_VLMutex : public Mutex {
public:
    Qt_VLMutex() = default;
    Qt_VLMutex(const Qt_VLMutex&) = delete;
    Qt_VLMutex& operator=(const Qt_VLMutex&) = delete;
    virtual ~Qt_VLMutex() = default;

    /// Runs on every hand-out from the pool, `cleanup` on every give-back. The pool hands the
    /// same object out again for unrelated locks; under ThreadSanitizer each hand-out is made a
    /// new mutex, so that the lock orders of an earlier user are not laid on the next one.
    VLE_ERROR_CODE create(const ComponentCreationParams& params) override;
    VLE_ERROR_CODE cleanup() override;

    void lock() override;
    [[nodiscard]] bool tryLock() override;
    void unlock() override;

private:
    QMutex m_mutex;
};

} // namespace VL
