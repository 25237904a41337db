#pragma once
// The view's smooth scaling on a worker thread of its own, so that painting never waits for
// the area average of a large picture.
//
// Threads: every public member belongs to the GUI thread. The worker takes requests from a
// queue under the scaler's mutex, scales through the document's `scaledImage` (which holds the
// document's lock and the pixel gate a tile at a time) and hands the image back under the same
// mutex; `ready` then arrives queued. Each image carries the document's content generation it
// was made at, and is shown only while the document keeps that generation.

#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QRectF>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace VL {

class VLDibDocument;

/// Smooth images of documents' areas for one view. The documents must stay alive until
/// `forget` or the scaler's end.
class ViewScaler : public QObject {
    Q_OBJECT
public:
    /// Scaling work (picture plus source pixels) up to which painting scales at once: a
    /// hand-over would cost more than the few milliseconds of such a scaling.
    static constexpr qint64 kImmediateWork = qint64(1) << 18;

    explicit ViewScaler(QObject* parent = nullptr);
    /// Cancels the running scaling and joins the worker.
    ~ViewScaler() override;
    ViewScaler(const ViewScaler&) = delete;
    ViewScaler& operator=(const ViewScaler&) = delete;

    /// Whether scaling `source` (document pixels) to `target` is worth a worker.
    static bool worthAWorker(const QRect& target, const QRectF& source);
    /// A new paint begins: requests of earlier paints the worker has not begun are dropped.
    void beginPaint();
    /// The smooth image of `source` at `target`'s size as the document is now; null when
    /// there is none yet, and the image is then asked of the worker.
    const QImage* scaled(VLDibDocument* document, const QRect& target, const QRectF& source);
    /// Drops every image and request and waits for the worker to leave the document it scales
    /// (it stops within a tile).
    void forget();
    /// Requests queued, running or not yet taken back.
    bool pending() const;
    /// Images are handed back in the format painting draws without converting them
    /// (`VLDibDocument::forPainting`), converted on the worker; off by default.
    void setForPainting(bool on) { m_forPainting = on; }

signals:
    /// New images are there; the view repaints.
    void ready();
    /// From the worker: an image waits to be taken. Without arguments, so that images travel
    /// only through the hand-over list and its lock.
    void scaledPriv();

private:
    struct Job {
        VLDibDocument* document = nullptr;
        QRect target;
        QRectF source;
        quint64 generation = 0;
        QImage image;

        bool sameRequest(const Job& other) const
        {
            return document == other.document && target == other.target && source == other.source;
        }
    };

    void work();
    void takeResults();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    QList<Job> m_queue;
    QList<Job> m_done;
    Job m_running;
    bool m_busy = false;
    bool m_stop = false;
    std::atomic<bool> m_forPainting { false };
    std::atomic<bool> m_cancel { false };
    std::thread m_thread;
    /// The images at hand (GUI thread only), newest last.
    QList<Job> m_images;
};

} // namespace VL
