#pragma once
// The gate between the rows a render writes into a bitmap that is on show and the pixels a
// view reads to paint (or scale) one. A render's row writers share it with each other, and so
// do readers; a reader and a writer never hold it at once, so a view never reads a row while
// it is being written. Waiting readers go first: a writer enters only when no reader holds or
// waits for the gate, so a reader waits at most for the rows being written at that moment.
// Hold it for short strips only (a row, a tile), never across a whole render or paint.
// Writers take it for every row, several threads at once: while no reader is about, a writer
// enters and leaves with two atomic operations, without the mutex.

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace VL {

class PixelAccessGate {
public:
    /// The process-wide gate shared by every render and every view.
    static PixelAccessGate& instance();

    void lockRead();
    void unlockRead();
    void lockWrite();
    void unlockWrite();

    /// Holds the gate while it lives: for writing, or for reading.
    template <bool Write> class Holder {
    public:
        Holder() { Write ? instance().lockWrite() : instance().lockRead(); }
        ~Holder() { Write ? instance().unlockWrite() : instance().unlockRead(); }
        Holder(const Holder&) = delete;
        Holder& operator=(const Holder&) = delete;
    };
    using ReadLocker = Holder<false>;
    using WriteLocker = Holder<true>;

private:
    std::mutex m_mutex;
    std::condition_variable m_readersMayEnter;
    std::condition_variable m_writersMayEnter;
    /// Readers that hold the gate or wait for it, and writers that hold it (or, for a moment,
    /// look whether they may). A reader counts itself before it looks at the writers, and a
    /// writer before it looks at the readers, both sequentially consistent: of a reader and
    /// a writer that come at once, at least one sees the other, and a writer that sees a
    /// reader backs out.
    std::atomic<int> m_readers { 0 };
    std::atomic<int> m_writers { 0 };
};

} // namespace VL
