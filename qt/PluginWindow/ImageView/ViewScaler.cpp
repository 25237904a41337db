/*
 * Gives a view smooth scaled images while the GUI thread goes on painting. A request that scaled
 * cannot answer from m_images goes into m_queue; work takes it, scales with the mutex released and
 * puts the result into m_done. The queued scaledPriv then runs takeResults on the GUI thread,
 * which moves results into m_images, and ready calls for the repaint that finds them. beginPaint
 * belongs before a paint's scaled calls, since it empties the queue they fill.
 */
#include "ViewScaler.h"

#include "VLDibDocument.h"

namespace VL {

namespace {

    /// Images kept: the pictures of a view (two documents, or one shown twice) and the
    /// previous ones of a split view.
    constexpr int kKeptImages = 4;

} // namespace

ViewScaler::ViewScaler(QObject* parent)
    : QObject(parent)
{
    // Queued, because the worker emits scaledPriv with m_mutex held: a direct call would run
    // takeResults there and lock the same mutex again.
    connect(
        this, &ViewScaler::scaledPriv, this,
        [this] {
            takeResults();
            emit ready();
        },
        Qt::QueuedConnection);
}

ViewScaler::~ViewScaler()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_queue.clear();
    }
    m_cancel = true;
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool ViewScaler::worthAWorker(const QRect& target, const QRectF& source)
{
    // A 512 x 256 target and a 511 x 255 source give 131072 + 131072 = 262144, exactly
    // kImmediateWork, so that scaling still runs at once.
    const qint64 work = qint64(target.width()) * target.height()
        + qint64(source.width() + 1) * qint64(source.height() + 1);
    return work > kImmediateWork;
}

void ViewScaler::beginPaint()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.clear();
}

const QImage* ViewScaler::scaled(VLDibDocument* document, const QRect& target, const QRectF& source)
{
    if (!document)
        return nullptr;
    takeResults();
    Job request;
    request.document = document;
    request.target = target;
    request.source = source;
    const quint64 generation = document->contentGeneration();
    for (const Job& image : std::as_const(m_images))
        if (image.sameRequest(request) && image.generation == generation)
            return &image.image;

    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_busy && m_running.sameRequest(request) && m_running.generation == generation)
        return nullptr;
    // The generation is not compared here: work reads it only when it takes the request, so a
    // queued one already covers the newest content.
    for (const Job& queued : std::as_const(m_queue))
        if (queued.sameRequest(request))
            return nullptr;
    m_queue.append(request);
    if (!m_thread.joinable())
        m_thread = std::thread([this] { work(); });
    m_wake.notify_one();
    return nullptr;
}

void ViewScaler::forget()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_queue.clear();
    m_done.clear();
    m_images.clear();
    m_cancel = true;
    m_idle.wait(lock, [this] { return !m_busy; });
    m_cancel = false;
}

bool ViewScaler::pending() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_busy || !m_queue.isEmpty() || !m_done.isEmpty();
}

void ViewScaler::work()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.isEmpty(); });
        if (m_stop)
            return;
        m_running = m_queue.takeFirst();
        // The generation before the first pixel is read: a change after it shows as a newer one.
        m_running.generation = m_running.document->contentGeneration();
        m_busy = true;
        Job job = m_running;
        lock.unlock();
        quint64 shown = 0;
        job.image = job.document->scaledImage(job.target, job.source, &shown, &m_cancel);
        if (m_forPainting)
            job.image = VLDibDocument::forPainting(std::move(job.image));
        job.generation = shown;
        lock.lock();
        m_busy = false;
        m_idle.notify_all();
        // Still under the lock, so forget, waiting for m_busy to fall, cannot reset m_cancel
        // before this test; a cancelled image never reaches m_done.
        if (job.image.isNull() || m_cancel)
            continue;
        m_done.append(job);
        emit scaledPriv();
    }
}

void ViewScaler::takeResults()
{
    QList<Job> done;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        done.swap(m_done);
    }
    for (Job& job : done) {
        m_images.removeIf([&job](const Job& image) { return image.sameRequest(job); });
        m_images.append(std::move(job));
    }
    while (m_images.size() > kKeptImages)
        m_images.removeFirst();
}

} // namespace VL
