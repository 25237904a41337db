#include "PixelAccessGate.h"

namespace VL {

PixelAccessGate& PixelAccessGate::instance()
{
    static PixelAccessGate gate;
    return gate;
}

void PixelAccessGate::lockRead()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    ++m_waitingReaders;
    m_readersMayEnter.wait(lock, [this] { return m_writers == 0; });
    --m_waitingReaders;
    ++m_readers;
}

void PixelAccessGate::unlockRead()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (--m_readers == 0 && m_waitingReaders == 0)
        m_writersMayEnter.notify_all();
}

void PixelAccessGate::lockWrite()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_writersMayEnter.wait(lock, [this] { return m_readers == 0 && m_waitingReaders == 0; });
    ++m_writers;
}

void PixelAccessGate::unlockWrite()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (--m_writers == 0)
        m_readersMayEnter.notify_all();
}

} // namespace VL
