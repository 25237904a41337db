#include "Qt_VLMutex.h"

namespace VL {

void Qt_VLMutex::lock() { m_mutex.lock(); }

bool Qt_VLMutex::tryLock() { return m_mutex.tryLock(); }

void Qt_VLMutex::unlock() { m_mutex.unlock(); }

} // namespace VL
