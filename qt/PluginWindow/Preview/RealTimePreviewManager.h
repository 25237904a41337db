#pragma once
// Preset thumbnails rendered in the background from a small copy of the user's image.
//
// Threads: every operation, slot and public signal belongs to the GUI thread, which owns the
// manager. The manager's own worker thread runs `run`: it takes presets from the queue's end,
// renders each into a document of its own and hands that over to the GUI thread, which gives
// it to the preset (deleting the old thumbnail) and emits `previewUpdated`. The worker takes
// no lock over the preset map or the queue: every change of them first pauses it (cancel, then
// wait), so it never runs while they change. A preset's settings are copied on the GUI
// thread when it is queued, and the worker renders from that copy: it never reads a preset,
// which may be deleted while its thumbnail renders (it is dropped on its `destroyed()`).

#include "ThreadContext.h"
#include "W_Thread.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QSize>

#include <map>
#include <memory>
#include <mutex>

Q_MOC_INCLUDE("GenericPreset.h")

// Lets `qt_metacast("VL::ThreadContext")` answer the framework half of the manager.
Q_DECLARE_INTERFACE(VL::ThreadContext, "VL::ThreadContext")

namespace VL {

class DIBCmdProcessor;
class GenericPreset;
class ProgressWatch;
class Settings;
class SysComponentFactory;
class VLBaseCmdContext;
class VLDibDocument;

/// Renders presets' thumbnails with the product's command on a worker thread of its own.
/// Owned by the main window; owns the command factory and context it is given.
class RealTimePreviewManager : public QObject, public ThreadContext {
    Q_OBJECT
    Q_INTERFACES(VL::ThreadContext)

public:
    /// Takes both over; null ones leave the manager idle.
    RealTimePreviewManager(SysComponentFactory* commandFactory, VLBaseCmdContext* context);
    /// Stops the worker, then releases the processor, the scaled copy, thumbnails not yet
    /// handed over, the factory and the context.
    ~RealTimePreviewManager() override;
    RealTimePreviewManager(const RealTimePreviewManager&) = delete;
    RealTimePreviewManager& operator=(const RealTimePreviewManager&) = delete;

    /// Takes `document` (not owned) as the source: every registered preset loses its
    /// thumbnail and is queued again; nothing renders until the next `setPreviewSize`.
    /// Always true.
    bool setDocument(VLDibDocument* document);
    /// Starts rendering at that thumbnail size. An empty size is stored and starts nothing.
    void setPreviewSize(const QSize& size);
    /// Stops the worker after the thumbnail it is rendering.
    void stopPreviews();
    /// Moves the registered ones of `presets` to the front of the queue, the last of them
    /// rendering first (views pass their visible cells last row first); nothing happens
    /// while the queue is empty.
    void prioritizePresets(const QList<GenericPreset*>& presets);

    /// The worker's body (worker thread only): renders queued presets until the queue runs
    /// dry or `watch` is cancelled; the code of a failure, which is also recorded as the
    /// application's last error.
    VLE_ERROR_CODE run(ProgressWatch* watch) override;
    VLE_SYS_COMPONENT id() const override { return VLC_THREAD_CONTEXT; }

    /// Whether the worker is running (for tests and diagnostics).
    bool isRendering() const;
    /// The thumbnail size last asked for; (-1, -1) before.
    QSize previewSize() const;

public slots:
    void registerPreset(VL::GenericPreset* preset);
    /// Queues the preset (registering it when needed) for a new thumbnail. Virtual, as is
    /// `unRegisterPreset`, so that a test's manager can record what the panels ask of it.
    virtual void updatePreset(VL::GenericPreset* preset);
    virtual void unRegisterPreset(VL::GenericPreset* preset);

signals:
    /// A preset's thumbnail changed or was cleared.
    void previewUpdated(VL::GenericPreset* preset);
    /// A new document was taken.
    void initialized();
    void previewUpdatedPriv(VL::GenericPreset* preset);
    void initializedPriv();
    /// From the worker: thumbnails wait to be handed over. Without arguments, so that the
    /// presets travel only through the hand-over list and its lock.
    void previewsReadyPriv();

private slots:
    void deliverPreviews();

private:
    struct Handover {
        GenericPreset* preset;
        VLDibDocument* document;
    };

    bool pause();
    void restart() { startForSize(m_size); }
    void startForSize(const QSize& size);
    void forgetThumbnails();
    void compactQueue();
    void enter(GenericPreset* preset);
    void drop(GenericPreset* preset);
    void discardHandovers(const GenericPreset* preset);
    /// Appends the preset to the queue with a copy of its settings as they are now.
    void queue(GenericPreset* preset);
    void renderThumbnail(GenericPreset* preset, const Settings* settings);

    SysComponentFactory* m_factory;
    VLBaseCmdContext* m_context;
    DIBCmdProcessor* m_processor = nullptr;
    VLDibDocument* m_source = nullptr;
    VLDibDocument* m_scaled = nullptr;
    QSize m_scaledSize;
    QSize m_size { -1, -1 };
    QMap<GenericPreset*, int> m_presets;
    QList<GenericPreset*> m_queue;
    // The settings each queued preset renders with (null for presets without settings),
    // taken on the GUI thread when it was last queued.
    std::map<GenericPreset*, std::shared_ptr<Settings>> m_snapshots;
    QMutex m_mutex;
    /// Guards the queue's emptiness check against the worker taking from it; the other
    /// changes to the queue are made with the worker paused.
    mutable QMutex m_queueMutex;
    W_Thread m_thread;
    ProgressWatch* m_watch = nullptr;
    // Thumbnails made on the worker and not yet given to their presets. A standard mutex,
    // so that thread checkers see the hand-over order.
    std::mutex m_handoverMutex;
    QList<Handover> m_handovers;
};

} // namespace VL
