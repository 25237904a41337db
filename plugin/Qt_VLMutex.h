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

    void lock() override;
    bool tryLock() override;
    void unlock() override;

private:
    QMutex m_mutex;
};

} // namespace VL
