#include "CmdExecutionManager.h"

#include "AbstractDibViewer.h"
#include "CEM_ActionsProvider.h"
#include "CEM_WorkingCopy.h"
#include "CmdProgressDlg.h"
#include "ExecutionRects_p.h"

#include "DIBCmdProcessor.h"
#include "DIBitmap.h"
#include "IOCmdData.h"
#include "Settings.h"
#include "SysComponentFactory.h"
#include "VLBaseCmdContext.h"
#include "VLCreate.h"

#include <QMutex>
#include <QMutexLocker>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <malloc.h>

namespace VL {

namespace {

    /// The document rectangle widened to whole pixels.
    QRect wholePixels(const QRectF& area)
    {
        if (area.isEmpty())
            return QRect();
        const int left = int(std::floor(area.left()));
        const int top = int(std::floor(area.top()));
        const int right = int(std::ceil(area.right())) - 1;
        const int bottom = int(std::ceil(area.bottom())) - 1;
        return QRect(QPoint(left, top), QPoint(right, bottom));
    }

    /// A strip thickness from a real number of pixels: clamped before the conversion, since a
    /// tiny time per pixel makes the number larger than any int.
    int stripSize(double pixels)
    {
        if (!(pixels >= CmdExecutionManager::kMinStrip))
            return CmdExecutionManager::kMinStrip;
        if (pixels > CmdExecutionManager::kMaxStrip)
            return CmdExecutionManager::kMaxStrip;
        return int(pixels);
    }

    template <class T> void disposeAs(T*& component)
    {
        if (component != nullptr)
            VL_DisposeComponent(component);
        component = nullptr;
    }

} // namespace

struct CmdExecutionManager::Private {
    std::unique_ptr<SysComponentFactory> factory;
    std::unique_ptr<VLBaseCmdContext> context;
    DIBCmdProcessor* processor = nullptr;
    Settings* editedSettings = nullptr;
    Settings* lastSettings = nullptr;
    EventListener* listener = nullptr;
    QTimer* launchTimer = nullptr;
    QMutex mutex;
    CEM_ActionsProvider provider;
    DIBitmap* source = nullptr;
    DIBitmap* destination = nullptr;
    DIBitmap* mask = nullptr;
    CEM_WorkingCopy workingCopy;
    /// Why the worker declined its start, until the finish that follows reports it.
    VLE_ERROR_CODE startError = VLE_SUCCESS;
    /// How the last run ended, as its finish reported it.
    VLE_ERROR_CODE lastFinish = VLE_SUCCESS;
    DIBitmap* sourceView = nullptr;
    DIBitmap* destinationView = nullptr;
    DIBitmap* maskView = nullptr;
    AbstractDibViewer* viewer = nullptr;
    /// What the viewer showed when last asked, in whole pixels: the worker's callbacks use it
    /// and never call into the viewer, a widget of the GUI thread.
    QRect visible;
    int range = 0;
    int percent = 0;
    double timePerPixel = 0.0;
    int64_t pixelsMeasured = 0;
    QList<QRect> strips;
    bool launchPending = false;
    std::atomic<bool> running { false };
    int viewChangeDelay = kDefaultLaunchDelay;
    int settingsChangeDelay = kDefaultLaunchDelay;
    std::unique_ptr<CmdProgressDlg> dialog;
    bool progressMode = false;

    // A copy of the provider's valid area behind a lock of its own, which is never held while
    // anything else is taken: listeners read it from callbacks that hold `mutex`.
    mutable QMutex validCopyMutex;
    QRect validCopy;

    /// Mutex held.
    void publishValidArea()
    {
        QMutexLocker lock(&validCopyMutex);
        validCopy = provider.validArea();
    }
    /// Asks the viewer again; GUI thread, mutex held.
    void updateVisible()
    {
        visible = viewer != nullptr ? wholePixels(viewer->viewedArea()) : QRect();
    }
    bool wholeOnly() const { return !context->supportPartialProc(); }
    /// Mutex held.
    bool allBound() const
    {
        return factory && context && processor != nullptr && editedSettings != nullptr
            && source != nullptr && destination != nullptr;
    }
    /// Mutex held.
    void releaseImages()
    {
        disposeAs(lastSettings);
        workingCopy.release();
        disposeAs(sourceView);
        disposeAs(destinationView);
        disposeAs(maskView);
        source = nullptr;
        destination = nullptr;
        mask = nullptr;
        provider.reset();
        publishValidArea();
        timePerPixel = 0.0;
        pixelsMeasured = 0;
        strips.clear();
    }
    /// A bitmap of the other's size and format without pixels, for `attach`.
    static DIBitmap* makeView(const DIBitmap& of)
    {
        return VL_TryCreate(VL_CreateDIB, of.size(), of.getPixelFormat(), of.getPalette(), nullptr,
            uint32_t(0), false)
            .component;
    }
    /// The piece in the bitmaps' own coordinates, which start at the destination's corner.
    Rect local(const QRect& piece) const
    {
        return toFrameworkRect(piece.translated(-provider.bounds().topLeft()));
    }
};

CmdExecutionManager::CmdExecutionManager(
    SysComponentFactory* commandFactory, VLBaseCmdContext* context)
    : d(std::make_unique<Private>())
{
    d->factory.reset(commandFactory);
    d->context.reset(context);
    d->processor = VL_TryCreate(VL_CreateCmdProcessor).component;
    // Previews render below normal priority: the window stays responsive while they run.
    if (d->processor != nullptr)
        d->processor->setPriority(VLT_PRIORITY_LOW);
    if (context != nullptr && context->getSettings() != nullptr)
        d->editedSettings = VL_TryCreate([&] { return context->getSettings()->clone(); }).component;

    d->launchTimer = new QTimer(this);
    connect(d->launchTimer, &QTimer::timeout, this, &CmdExecutionManager::doLaunch);

    d->dialog = std::make_unique<CmdProgressDlg>(tr("Processing..."));
    // The progress dialog arms its show timer when it is made; reset, it appears only when
    // progress drives it.
    d->dialog->reset();
    connect(this, &CmdExecutionManager::commandFinished, this, &CmdExecutionManager::autoProc,
        Qt::QueuedConnection);
    connect(this, &CmdExecutionManager::progressRangeUpdated, d->dialog.get(),
        &QProgressDialog::setMaximum, Qt::QueuedConnection);
    connect(this, &CmdExecutionManager::progressValueUpdated, d->dialog.get(),
        &QProgressDialog::setValue, Qt::QueuedConnection);
    connect(this, &CmdExecutionManager::progressFinished, d->dialog.get(), &QProgressDialog::reset,
        Qt::QueuedConnection);
    connect(d->dialog.get(), &QDialog::rejected, this, &CmdExecutionManager::abortCommand);
}

CmdExecutionManager::~CmdExecutionManager()
{
    d->launchTimer->stop();
    // The processor goes first: giving it back ends its run, whose callbacks still use the rest,
    // and gives its command back to the factory.
    disposeAs(d->processor);
    disposeAs(d->editedSettings);
    d->context.reset();
    d->factory.reset();
    d->dialog.reset();
    QMutexLocker lock(&d->mutex);
    d->releaseImages();
}

bool CmdExecutionManager::setImages(DIBitmap* source, DIBitmap* destination, DIBitmap* mask)
{
    // A render that is not running has nothing to abort.
    abortCommand();
    QMutexLocker lock(&d->mutex);
    if (d->editedSettings == nullptr || !d->context)
        return false;
    d->releaseImages();
    if (source == nullptr || destination == nullptr || !source->isValid() || !destination->isValid()
        || source->size() != destination->size())
        return false;

    // The working copy starts with the source's pixels, shared: a copy of its own is made only
    // when a render is about to overwrite the last complete result.
    d->sourceView = Private::makeView(*source);
    d->destinationView = Private::makeView(*destination);
    if (!d->workingCopy.bind(*source, *destination) || d->sourceView == nullptr
        || d->destinationView == nullptr) {
        d->releaseImages();
        return false;
    }
    const bool masked = mask != nullptr && mask->isValid();
    if (masked) {
        d->maskView = Private::makeView(*mask);
        if (d->maskView == nullptr || d->maskView->attach(*mask, nullptr) != VLE_SUCCESS) {
            d->releaseImages();
            return false;
        }
    }

    const DIBitmap* inputs[] = { d->sourceView };
    DIBitmap* outputs[] = { d->destinationView };
    IOCmdData* data = VL_TryCreate(VL_CreateIOCmdData, inputs, outputs, 1, 1).component;
    VLE_ERROR_CODE bound = data != nullptr ? d->context->setIOCmdData(data) : VLE_BAD_ARGUMENT;
    if (data != nullptr)
        VL_DisposeComponent(data);
    if (bound == VLE_SUCCESS)
        bound = d->context->setMask(d->maskView);
    if (bound != VLE_SUCCESS) {
        d->releaseImages();
        return false;
    }

    d->context->setListener(this);
    d->source = source;
    d->destination = destination;
    d->mask = masked ? mask : nullptr;
    if (!d->provider.bindImages(destination, &d->workingCopy)) {
        d->releaseImages();
        return false;
    }
    d->publishValidArea();
    return true;
}

bool CmdExecutionManager::launch(EventListener* listener, AbstractDibViewer* viewer, bool forced)
{
    if (viewer == nullptr)
        return false;
    const QRect requested = wholePixels(viewer->viewedArea());
    QMutexLocker lock(&d->mutex);
    d->viewer = viewer;
    d->visible = requested;
    if (!d->allBound())
        return false;

    bool replace = forced;
    if (!replace) {
        if (d->processor->isRunning())
            replace = !d->context->getSettings()->isEqual(*d->editedSettings, true);
        else
            replace
                = d->lastSettings != nullptr && !d->lastSettings->isEqual(*d->editedSettings, true);
    }
    if (!d->provider.prepareArea(listener, requested, replace, d->percent, d->wholeOnly()))
        return false;

    d->launchPending = true;
    d->strips.clear();
    lock.unlock();
    abortCommand();
    lock.relock();

    if (!d->provider.beginPiece(requested)) {
        d->publishValidArea();
        d->launchPending = false;
        return false;
    }
    d->publishValidArea();
    d->listener = listener;
    d->launchPending = false;
    d->strips.clear();
    const int delay = replace ? d->settingsChangeDelay : d->viewChangeDelay;
    lock.unlock();

    if (delay <= 0)
        doLaunch();
    else
        d->launchTimer->start(delay);
    return true;
}

void CmdExecutionManager::doLaunch()
{
    QMutexLocker lock(&d->mutex);
    d->launchTimer->stop();
    const QRect piece = d->provider.currentPiece();
    if (d->launchPending || piece.isNull() || !d->allBound()) {
        d->launchPending = false;
        return;
    }
    d->context->getSettings()->copy(*d->editedSettings);
    d->context->normalizeParameters();

    const Rect local = d->local(piece);
    VLE_ERROR_CODE code = d->sourceView->attach(*d->source, &local);
    if (code == VLE_SUCCESS)
        code = d->destinationView->attach(*d->destination, &local);
    if (code == VLE_SUCCESS && d->maskView != nullptr && d->mask != nullptr)
        code = d->maskView->attach(*d->mask, &local);
    lock.unlock();

    if (code == VLE_SUCCESS)
        code = d->processor->start(d->factory.get(), d->context.get());
    if (code != VLE_SUCCESS)
        onFinish(code, 0);
}

bool CmdExecutionManager::abortCommand()
{
    QMutexLocker lock(&d->mutex);
    d->launchTimer->stop();
    if (d->processor == nullptr)
        return false;
    if (d->processor->isRunning()) {
        const bool visibleRendering = d->strips.isEmpty();
        lock.unlock();
        // The run may have ended meanwhile; waiting fails only on the worker thread.
        d->processor->cancel();
        d->processor->wait();
        lock.relock();
        // A finished run may have queued strips: none follows.
        d->strips.clear();
        d->running = false;
        // A run past its last cancel poll finishes as it would have: then nothing was stopped.
        return visibleRendering && d->lastFinish == VLE_CANCELLED;
    }
    d->strips.clear();
    d->provider.clearCurrentPiece();
    return false;
}

void CmdExecutionManager::autoProc()
{
    QMutexLocker lock(&d->mutex);
    if (!d->allBound() || d->strips.isEmpty())
        return;
    const QRect strip = d->strips.first();
    if (d->lastSettings != nullptr && !d->lastSettings->isEqual(*d->editedSettings, true))
        return;
    if (!d->provider.prepareArea(d->listener, strip, false, d->percent, d->wholeOnly()))
        return;
    d->updateVisible();
    const bool begun = d->provider.beginPiece(d->visible);
    d->publishValidArea();
    if (!begun)
        return;
    lock.unlock();
    doLaunch();
}

void CmdExecutionManager::stopLaunchTimer() { d->launchTimer->stop(); }

void CmdExecutionManager::setLaunchDelay(int milliseconds, bool afterSettingsChange)
{
    QMutexLocker lock(&d->mutex);
    (afterSettingsChange ? d->settingsChangeDelay : d->viewChangeDelay) = milliseconds;
}

void CmdExecutionManager::setProgressMode(bool mode, const QString& label)
{
    if (d->processor != nullptr)
        // Cannot fail: this is not the worker thread.
        d->processor->wait();
    // A run the user waits for behind the progress dialog (the final render) is not a preview.
    if (d->processor != nullptr)
        d->processor->setPriority(mode ? VLT_PRIORITY_NORMAL : VLT_PRIORITY_LOW);
    QMutexLocker lock(&d->mutex);
    d->progressMode = mode;
    d->dialog->setLabelText(label);
}

Settings* CmdExecutionManager::getSettings() const { return d->editedSettings; }

VLBaseCmdContext* CmdExecutionManager::getContext() const { return d->context.get(); }

QRect CmdExecutionManager::validArea() const
{
    QMutexLocker lock(&d->validCopyMutex);
    return d->validCopy;
}

bool CmdExecutionManager::isRunning() const { return d->running.load(); }

bool CmdExecutionManager::isLaunchPending() const { return d->launchTimer->isActive(); }

CmdProgressDlg* CmdExecutionManager::progressDialog() const { return d->dialog.get(); }

bool CmdExecutionManager::onStart(ProgressWatch* watch)
{
    // The render overwrites the destination, which may hold the working copy's pixels: they
    // are copied out here, on the worker, so that the GUI thread never waits for the copy.
    // Nothing else uses the working copy while the worker runs: every other use stops it
    // first. Without the copy the render does not start.
    //
    // The final render (the one behind the progress dialog) copies nothing: its result is the
    // one kept, and a copy of a large document's result would be the session's largest
    // allocation. Cancelled, it leaves the rows it wrote, of the same settings, until the next
    // render. The memory the previews' scratch left in the allocator's per-thread pools is
    // given back to the system first, so that the final render's own starts from there.
    bool finalRender = false;
    {
        QMutexLocker lock(&d->mutex);
        finalRender = d->progressMode;
    }
    VLE_ERROR_CODE copied = VLE_SUCCESS;
    if (finalRender) {
        copied = d->workingCopy.dropBeforeDestinationWrite();
        malloc_trim(0);
    } else {
        copied = d->workingCopy.beforeDestinationWrite();
    }
    QMutexLocker lock(&d->mutex);
    if (copied != VLE_SUCCESS) {
        d->startError = copied;
        return false;
    }
    d->percent = 0;
    d->running = true;
    if (d->progressMode)
        emit progressValueUpdated(0);
    return d->listener == nullptr || d->listener->onStart(watch);
}

bool CmdExecutionManager::onRange(int32_t total)
{
    QMutexLocker lock(&d->mutex);
    // Strips render in the background: only the visible area's progress is shown.
    if (!d->strips.isEmpty())
        return true;
    d->percent = 0;
    d->range = total;
    if (d->progressMode)
        emit progressRangeUpdated(total);
    return d->listener == nullptr || d->listener->onRange(total);
}

bool CmdExecutionManager::onProgress(int32_t value)
{
    QMutexLocker lock(&d->mutex);
    if (!d->strips.isEmpty())
        return true;
    if (d->progressMode)
        emit progressValueUpdated(value);
    d->percent
        = d->range > 0 ? int(std::clamp<int64_t>(int64_t(value) * 100 / d->range, 0, 100)) : 0;
    return d->listener == nullptr || d->listener->onProgress(value);
}

bool CmdExecutionManager::onArea(const Rect& area)
{
    QMutexLocker lock(&d->mutex);
    Rect translated = area;
    if (d->destinationView != nullptr) {
        const Rect view = d->destinationView->getDibRect();
        translated.offset(view.left(), view.top());
    }
    return d->listener == nullptr || d->listener->onArea(translated);
}

void CmdExecutionManager::onFinish(VLE_ERROR_CODE result, uint32_t elapsedMs)
{
    QMutexLocker lock(&d->mutex);
    // A start declined for want of the working copy's copy is no cancel.
    if (d->startError != VLE_SUCCESS) {
        result = d->startError;
        d->startError = VLE_SUCCESS;
    }
    d->lastFinish = result;
    if (result != VLE_SUCCESS) {
        d->running = false;
        d->provider.endPiece(d->visible);
        d->publishValidArea();
        d->percent = 100;
        d->strips.clear();
        if (d->progressMode)
            emit progressFinished();
        if (d->listener != nullptr)
            d->listener->onFinish(result, elapsedMs);
        return;
    }

    // One update per finish: the estimate is the mean over every piece measured so far.
    const QRect piece = d->provider.currentPiece();
    if (d->pixelsMeasured < kMeasuredPixelsCap && !piece.isNull()) {
        const int64_t n = CEM_ActionsProvider::area(piece);
        d->timePerPixel = (double(d->pixelsMeasured) * d->timePerPixel + double(elapsedMs))
            / double(d->pixelsMeasured + n);
        d->pixelsMeasured += n;
    }

    const Settings* rendered = d->context->getSettings();
    if (d->lastSettings == nullptr || !d->lastSettings->isEqual(*rendered, false)) {
        disposeAs(d->lastSettings);
        d->lastSettings = VL_TryCreate([&] { return rendered->clone(); }).component;
    }

    d->provider.finishPiece();
    d->publishValidArea();
    if (d->strips.isEmpty())
        planOutwardStrips(
            d->provider.bounds(), d->provider.validArea(), d->timePerPixel, d->strips);
    else
        d->strips.removeFirst();

    d->percent = 100;
    if (d->strips.isEmpty())
        d->running = false;
    if (d->listener != nullptr) {
        if (d->wholeOnly() && d->destinationView != nullptr)
            d->listener->onArea(d->destinationView->getDibRect());
        d->listener->onFinish(VLE_SUCCESS, elapsedMs);
    }
    if (d->progressMode)
        emit progressFinished();
    emit commandFinished();
}

bool CmdExecutionManager::planOutwardStrips(
    const QRect& bounds, const QRect& start, double timePerPixel, QList<QRect>& queue)
{
    queue.clear();
    QRect cur = start.intersected(bounds);
    if (cur == bounds)
        return false;
    if (cur.isEmpty()) {
        queue.append(bounds);
        return true;
    }

    const bool measured = timePerPixel > 0.0;
    const double budgetPixels = measured ? kStripBudget / timePerPixel : 0.0;
    int sideWidth = std::max(kMinStrip, cur.width());
    int endHeight = std::max(kMinStrip, cur.height());
    for (int round = 0; round < kMaxPlanningRounds; ++round) {
        if (cur == bounds)
            return true;

        if (measured)
            sideWidth = stripSize(budgetPixels / cur.height());
        if (cur.left() != bounds.left()) {
            int x1 = std::max(bounds.left(), cur.left() - sideWidth);
            if (x1 < bounds.left() + sideWidth / 2)
                x1 = bounds.left();
            queue.append(QRect(QPoint(x1, cur.top()), QPoint(cur.left() - 1, cur.bottom())));
            cur.setLeft(x1);
        }
        if (cur.right() != bounds.right()) {
            int x2 = std::min(bounds.right(), cur.right() + sideWidth);
            if (x2 > bounds.right() - sideWidth / 2)
                x2 = bounds.right();
            queue.append(QRect(QPoint(cur.right() + 1, cur.top()), QPoint(x2, cur.bottom())));
            cur.setRight(x2);
        }

        if (measured)
            endHeight = stripSize(budgetPixels / cur.width());
        if (cur.top() != bounds.top()) {
            int y1 = std::max(bounds.top(), cur.top() - endHeight);
            if (y1 < bounds.top() + endHeight / 2)
                y1 = bounds.top();
            queue.append(QRect(QPoint(cur.left(), y1), QPoint(cur.right(), cur.top() - 1)));
            cur.setTop(y1);
        }
        if (cur.bottom() != bounds.bottom()) {
            int y2 = std::min(bounds.bottom(), cur.bottom() + endHeight);
            if (y2 > bounds.bottom() - endHeight / 2)
                y2 = bounds.bottom();
            queue.append(QRect(QPoint(cur.left(), cur.bottom() + 1), QPoint(cur.right(), y2)));
            cur.setBottom(y2);
        }
    }
    queue.clear();
    return false;
}

} // namespace VL
