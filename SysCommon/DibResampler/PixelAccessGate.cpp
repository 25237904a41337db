#include "PixelAccessGate.h"

namespace VL {

PixelAccessGate& PixelAccessGate::instance()
{
    static PixelAccessGate gate;
    return gate;
}

void PixelAccessGate::lockRead()
{
    m_readers.fetch_add(1);
    if (m_writers.load() == 0)
        return;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_readersMayEnter.wait(lock, [this] { return m_writers.load() == 0; });
}

void PixelAccessGate::unlockRead()
{
    if (m_readers.fetch_sub(1) == 1) {
        // Under the mutex, so that a writer between its look and its wait hears it.
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_writersMayEnter.notify_all();
    }
}

void PixelAccessGate::lockWrite()
{
    for (;;) {
        if (m_readers.load() == 0) {
            m_writers.fetch_add(1);
            if (m_readers.load() == 0)
                return;
            // A reader came at the same moment: it goes first.
            unlockWrite();
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        m_writersMayEnter.wait(lock, [this] { return m_readers.load() == 0; });
    }
}

void PixelAccessGate::unlockWrite()
{
    if (m_writers.fetch_sub(1) == 1 && m_readers.load() != 0) {
        // Under the mutex, so that a reader between its look and its wait hears it.
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_readersMayEnter.notify_all();
    }
}

} // namespace VL
