/*
 * Keeps a stack-like queue of presets and turns it into thumbnails. A size request prepares one
 * scaled copy of the source, sets up the command context and starts the worker, which pops presets
 * from the end, runs the command on a fresh copy and puts the result in the hand-over list. A
 * queued signal then brings the GUI thread to collect that list. The preset map ties this
 * together: its value is the index of a preset's newest queue entry, or -1 when nothing is
 * waiting, and stale entries are skipped by looking there.
 */
#include "RealTimePreviewManager.h"

#include "DIBCmdProcessor.h"
#include "DIBitmap.h"
#include "GenericPreset.h"
#include "IOCmdData.h"
#include "ProgressWatch.h"
#include "Settings.h"
#include "SysCompAutoPtr.h"
#include "SysComponentFactory.h"
#include "VLApplication.h"
#include "VLBaseCmdContext.h"
#include "VLCreate.h"
#include "VLDibDocument.h"
#include "VLDibLayer.h"
#include "VLErrors.h"
#include "VLGeometry.h"

#include <QMutexLocker>

#include <algorithm>
#include <memory>

namespace VL {

namespace {

    const char* const kSource = "qt/RealTimePreviewManager";
    const char* const kFailed = "Preset preview generation failed";

    bool hasValidActiveLayer(const VLDibDocument* document)
    {
        if (document == nullptr)
            return false;
        const VLDibLayer* layer = document->activeLayer();
        return layer != nullptr && layer->isValid();
    }

    bool hasSize(const QSize& size) { return size.width() > 0 && size.height() > 0; }

} // namespace

RealTimePreviewManager::RealTimePreviewManager(
    SysComponentFactory* commandFactory, VLBaseCmdContext* context)
    : m_factory(commandFactory)
    , m_context(context)
{
    // If a creation throws, the pointer stays null and startForSize() refuses to start, so the
    // manager stays idle but usable.
    try {
        m_processor = VL_CreateCmdProcessor();
        m_watch = VL_CreateProgressWatch(0, nullptr);
    } catch (const VLSysException& e) {
        VL_GetApplication()->setLastError(e.code, nullptr);
    }
    // Queued, because the private signals are emitted while m_mutex is held or from the worker. A
    // direct call would let a listener re-enter the manager and block on that non-recursive mutex.
    connect(this, &RealTimePreviewManager::previewUpdatedPriv, this,
        &RealTimePreviewManager::previewUpdated, Qt::QueuedConnection);
    connect(this, &RealTimePreviewManager::previewsReadyPriv, this,
        &RealTimePreviewManager::deliverPreviews, Qt::QueuedConnection);
    connect(this, &RealTimePreviewManager::initializedPriv, this,
        &RealTimePreviewManager::initialized, Qt::QueuedConnection);
}

RealTimePreviewManager::~RealTimePreviewManager()
{
    // The worker uses the processor, the scaled copy and the context, so it must have ended before
    // they are released.
    pause();
    VL_DisposeComponent(m_processor);
    delete m_scaled;
    discardHandovers(nullptr);
    delete m_factory;
    delete m_context;
    VL_DisposeComponent(m_watch);
}

bool RealTimePreviewManager::isRendering() const { return m_thread.isRunning(); }

QSize RealTimePreviewManager::previewSize() const { return m_size; }

void RealTimePreviewManager::queue(GenericPreset* preset)
{
    std::shared_ptr<Settings> snapshot;
    if (const Settings* settings = preset->settings()) {
        const auto made = VL_TryCreate([&] { return settings->clone(); });
        if (made.component == nullptr) {
            // Rendered without its settings, the thumbnail would pass for the preset's: the
            // preset waits for its next update instead.
            VL_GetApplication()->setLastError(made.code, nullptr);
            // With -1, older entries of this preset still in the queue are skipped too.
            m_presets[preset] = -1;
            return;
        }
        snapshot.reset(made.component, [](Settings* s) { VL_DisposeComponent(s); });
    }
    m_snapshots[preset] = std::move(snapshot);
    // Older entries are left in place. With A, B, A queued, A maps to 2 and B to 1; the worker
    // renders the last A, sets it to -1, renders B and then skips the first A.
    m_presets[preset] = int(m_queue.size());
    m_queue.append(preset);
}

// Returns whether the worker was running, so that callers can resume only what they interrupted.
// The wait cannot deadlock on m_mutex, since the worker does not take it.
bool RealTimePreviewManager::pause()
{
    if (!m_thread.isRunning())
        return false;
    if (m_watch != nullptr)
        m_watch->cancel();
    m_thread.wait();
    return true;
}

bool RealTimePreviewManager::setDocument(VLDibDocument* document)
{
    QMutexLocker lock(&m_mutex);
    pause();
    forgetThumbnails();
    // Set after forgetThumbnails(), which clears the source along with the copy scaled from it.
    m_source = document;
    emit initializedPriv();
    return true;
}

void RealTimePreviewManager::forgetThumbnails()
{
    m_queue.clear();
    for (auto it = m_presets.begin(); it != m_presets.end(); ++it) {
        it.key()->setPreview(nullptr);
        // Assigns to a key that is already in the map, so the iteration stays valid.
        queue(it.key());
        emit previewUpdatedPriv(it.key());
    }
    // Thumbnails of the old image that the worker finished but did not hand over yet.
    discardHandovers(nullptr);
    m_source = nullptr;
    delete m_scaled;
    m_scaled = nullptr;
}

void RealTimePreviewManager::setPreviewSize(const QSize& size)
{
    QMutexLocker lock(&m_mutex);
    startForSize(size);
}

void RealTimePreviewManager::stopPreviews()
{
    QMutexLocker lock(&m_mutex);
    pause();
}

void RealTimePreviewManager::startForSize(const QSize& size)
{
    pause();
    // Stored before the checks, so a later restart uses this size even if nothing can start now.
    m_size = size;
    if (!hasSize(size) || m_factory == nullptr || m_context == nullptr || m_processor == nullptr
        || m_watch == nullptr || !hasValidActiveLayer(m_source))
        return;
    // Thumbnails come from one copy of the image at the thumbnail size, remade when the
    // size changes so that they are never rendered from a copy of another size.
    if (m_scaled == nullptr || m_scaledSize != size) {
        delete m_scaled;
        // Cleared before the copy is attempted, so a throw does not leave a dangling pointer
        // behind.
        m_scaled = nullptr;
        try {
            m_scaled = m_source->scaledCopy(Size(size.width(), size.height()), true);
        } catch (const VLSysException& e) {
            VL_GetApplication()->setLastError(e.code, nullptr);
            return;
        }
        if (m_scaled == nullptr)
            return;
        m_scaledSize = size;
    }
    const QRect extent = m_source->documentRect();
    // Also keeps the divisions below from dividing by zero.
    if (extent.isEmpty())
        return;
    VL_CannotFail(
        m_context->setPreviewMode(m_context->previewModeHint(Size(size.width(), size.height()))),
        "taking the preview mode only records it");
    // The smaller ratio makes the whole image fit. A 4000 x 3000 image at 100 x 100 gives
    // min(0.033, 0.025), so 0.025.
    m_context->setScaleFactor(
        std::min(double(size.height()) / extent.height(), double(size.width()) / extent.width()));
    if (m_queue.isEmpty())
        return;
    // Repeated queueing leaves stale entries behind; with 5 presets the queue is compacted from 51
    // entries on.
    if (m_presets.size() * 10 < m_queue.size())
        compactQueue();
    if (m_watch->start(int32_t(m_queue.size())) != VLE_SUCCESS)
        return;
    m_thread.setThreadContext(*this);
    m_thread.start(VLT_PRIORITY_LOW, m_watch);
}

// Needs the worker paused. For A, B, A, C with positions A=2, B=1, C=3 the result is B, A, C with
// positions 1, 0 and 2 for A, B and C, so the rendering order is unchanged. A new position is at
// most the current index, so it cannot match again later in the loop.
void RealTimePreviewManager::compactQueue()
{
    // Only the newest entry of a preset still waiting (its recorded position) is kept.
    QList<GenericPreset*> kept;
    for (qsizetype i = 0; i < m_queue.size(); ++i) {
        GenericPreset* preset = m_queue[i];
        auto it = m_presets.find(preset);
        if (it == m_presets.end() || it.value() != i)
            continue;
        it.value() = int(kept.size());
        kept.append(preset);
    }
    m_queue = kept;
}

void RealTimePreviewManager::enter(GenericPreset* preset)
{
    if (m_presets.contains(preset))
        return;
    m_presets.insert(preset, -1);
    // Presets are deleted by their models without unregistering; a dead one must leave the
    // map before the worker could take it from the queue.
    connect(preset, &QObject::destroyed, this, [this, preset] {
        // The preset is already being destroyed here, so its pointer serves as a key and for
        // disconnecting, not for reading preset data.
        QMutexLocker lock(&m_mutex);
        const bool paused = pause();
        drop(preset);
        if (paused && !m_queue.isEmpty())
            restart();
    });
}

// The worker must be paused. Queue entries may remain, because run() and compactQueue() look a
// pointer up in the map before using it. Finished thumbnails are discarded as well, or a new
// preset at the same address could receive them.
void RealTimePreviewManager::drop(GenericPreset* preset)
{
    if (m_presets.remove(preset) == 0)
        return;
    m_snapshots.erase(preset);
    disconnect(preset, &QObject::destroyed, this, nullptr);
    discardHandovers(preset);
}

void RealTimePreviewManager::registerPreset(GenericPreset* preset)
{
    if (preset == nullptr)
        return;
    // Inserting changes the map the worker searches. Registering alone queues nothing.
    const bool paused = pause();
    enter(preset);
    if (paused)
        restart();
}

void RealTimePreviewManager::updatePreset(GenericPreset* preset)
{
    if (preset == nullptr)
        return;
    QMutexLocker lock(&m_mutex);
    pause();
    enter(preset);
    queue(preset);
    // Before the first size request the size is (-1, -1), and the preset just waits in the queue.
    // Afterwards this starts the worker even if it was idle, whereas unregistering and
    // prioritizing resume only a worker they paused.
    if (m_size.width() >= 0 && m_size.height() >= 0)
        startForSize(m_size);
}

void RealTimePreviewManager::unRegisterPreset(GenericPreset* preset)
{
    QMutexLocker lock(&m_mutex);
    const bool paused = pause();
    drop(preset);
    if (paused && !m_queue.isEmpty())
        restart();
}

void RealTimePreviewManager::prioritizePresets(const QList<GenericPreset*>& presets)
{
    QMutexLocker lock(&m_mutex);
    {
        // The worker is still running at this point and may be taking an entry, hence the lock.
        const QMutexLocker queueLock(&m_queueMutex);
        if (m_queue.isEmpty())
            return;
    }
    const bool paused = pause();
    for (GenericPreset* preset : presets) {
        auto found = m_presets.find(preset);
        if (found == m_presets.end())
            continue;
        // Appending is enough to move a preset forward. With A, B, C queued, prioritizing A and B
        // gives A, B, C, A, B, which renders as B, A, C. A preset that was already rendered is
        // rendered again.
        queue(preset);
        if (m_presets.size() * 10 < m_queue.size())
            compactQueue();
    }
    if (paused)
        restart();
}

VLE_ERROR_CODE RealTimePreviewManager::run(ProgressWatch* watch)
{
    try {
        for (;;) {
            GenericPreset* preset = nullptr;
            {
                const QMutexLocker queueLock(&m_queueMutex);
                if (m_queue.isEmpty())
                    break;
                // Taking from the end leaves the recorded positions of the remaining entries
                // correct.
                preset = m_queue.takeLast();
            }
            auto it = m_presets.find(preset);
            if (it == m_presets.end() || it.value() == -1)
                continue;
            // Marked before rendering, so a preset whose rendering fails is not tried again until
            // it is queued anew.
            it.value() = -1;
            const auto snapshot = m_snapshots.find(preset);
            renderThumbnail(preset, snapshot != m_snapshots.end() ? snapshot->second.get() : nullptr);
            emit previewsReadyPriv();
            // Checked after the hand-over, so a cancelled run keeps the thumbnail it just
            // finished. Remaining entries stay queued for the next start.
            if (watch != nullptr && watch->progressRelative(1) == VLE_CANCELLED)
                return VLE_CANCELLED;
        }
        return VLE_SUCCESS;
    } catch (const VLSysException& e) {
        // An error ends the whole run, not just one thumbnail; the presets behind it wait for
        // another start.
        VL_GetApplication()->setLastError(e.code, nullptr);
        return e.code;
    }
}

void RealTimePreviewManager::renderThumbnail(GenericPreset* preset, const Settings* settings)
{
    if (preset == nullptr || m_factory == nullptr || m_context == nullptr || m_processor == nullptr
        || !hasValidActiveLayer(m_source))
        return;
    const DIBitmap* source
        = hasValidActiveLayer(m_scaled) ? m_scaled->activeLayer()->getDib() : nullptr;
    if (source == nullptr || !source->isValid())
        VL_Throw(VLE_NOT_READY, kFailed, kSource, __LINE__);
    // A document of the worker's own: the preset's current thumbnail may be painting on the
    // GUI thread meanwhile.
    VLDibDocument* preview = VLDibDocument::fromDib(source->size(), source->getPixelFormat());
    if (preview == nullptr || !hasValidActiveLayer(preview))
        VL_Throw(VLE_NOT_READY, kFailed, kSource, __LINE__);
    std::unique_ptr<VLDibDocument> owned(preview);
    DIBitmap* target = preview->activeLayer()->getDib();
    // The command reads the shared scaled copy and writes to this one, so the scaled copy can
    // serve the next preset. Without settings, the plain copy is the thumbnail.
    if (target->copy(*source, nullptr, nullptr, nullptr) != VLE_SUCCESS)
        VL_Throw(VLE_NOT_READY, kFailed, kSource, __LINE__);

    if (settings != nullptr) {
        SysCompAutoPtr<IOCmdData> data(VL_CreateIOCmdData(&source, &target, 1, 1));
        if (data.isNull() || m_context->setIOCmdData(data) != VLE_SUCCESS
            || m_context->setMask(m_scaled->mask()) != VLE_SUCCESS)
            VL_Throw(VLE_CONTEXT_REJECTED, kFailed, kSource, __LINE__);
        m_context->getSettings()->copy(*settings);
        m_context->normalizeParameters();
        // A command that cannot start would leave the unprocessed copy looking like the
        // preset's result.
        const VLE_ERROR_CODE started = m_processor->start(m_factory, m_context);
        if (started != VLE_SUCCESS)
            VL_Throw(started, kFailed, kSource, __LINE__);
        // Cannot fail: this is not the worker thread.
        m_processor->wait();
    }
    // The display image of a deep bitmap is a converted copy of its pixels.
    preview->updateAllLayers(preview->documentRect());
    // The document belongs to the thread that made it; the GUI thread keeps and deletes it.
    preview->moveToThread(thread());
    {
        std::lock_guard<std::mutex> lock(m_handoverMutex);
        // From here the list owns the document: deliverPreviews() gives it to the preset or
        // deletes it, and discardHandovers() deletes it.
        m_handovers.append({ preset, owned.release() });
    }
}

void RealTimePreviewManager::deliverPreviews()
{
    QList<Handover> ready;
    {
        std::lock_guard<std::mutex> lock(m_handoverMutex);
        // Swapping keeps the lock short, so the worker can append while listeners run. If three
        // thumbnails finish before the event loop gets here, the first call delivers all three and
        // the other two find an empty list.
        ready.swap(m_handovers);
    }
    for (const Handover& handover : ready) {
        // Tested per item, because a listener called earlier in this loop may have unregistered a
        // later preset, and its entry is no longer in the list that drop() searches.
        if (m_presets.contains(handover.preset)) {
            handover.preset->setPreview(handover.document);
            emit previewUpdated(handover.preset);
        } else {
            delete handover.document;
        }
    }
}

// A null preset discards everything. Entries are taken out under the lock and deleted after it is
// released.
void RealTimePreviewManager::discardHandovers(const GenericPreset* preset)
{
    QList<Handover> discarded;
    {
        std::lock_guard<std::mutex> lock(m_handoverMutex);
        for (qsizetype i = 0; i < m_handovers.size();) {
            if (preset == nullptr || m_handovers[i].preset == preset)
                discarded.append(m_handovers.takeAt(i));
            else
                ++i;
        }
    }
    for (const Handover& handover : discarded)
        delete handover.document;
}

} // namespace VL
