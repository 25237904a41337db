/*
 * Appends memory events under the logger's mutex and returns a pointer to the newest, which later
 * appends leave in place because a deque's `push_back` moves no element.
 */
#include "VLSystemLogger.h"

#include "MutexLocker.h"

namespace VL {

void VLBaseApp::__SystemLogger::logMemoryEvent(const __MemoryLogEvent& event)
{
    MutexLocker lock(m_mutex);
    m_events.push_back(event);
}

const VLBaseApp::__MemoryLogEvent* VLBaseApp::__SystemLogger::getLastMemoryEvent() const
{
    MutexLocker lock(m_mutex);
    return m_events.empty() ? nullptr : &m_events.back();
}

} // namespace VL
