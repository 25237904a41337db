#pragma once
// Rectangles are QRects with inclusive corners in the destination's coordinates; the
// framework's rectangles that reach listeners have right and bottom exclusive.

#include "EventListener.h"
#include "VLErrors.h"

#include <QList>
#include <QObject>
#include <QRect>

#include <memory>

namespace VL {

class AbstractDibViewer;
class CmdProgressDlg;
class DIBitmap;
class Settings;
class SysComponentFactory;
class VLBaseCmdContext;

/// Renders a command into the preview while the user works. A request (`launch`) waits a short
/// delay, then renders the part of the destination that the viewer shows; for contexts that can
/// work on part of an image the rest follows in strips placed outward around the valid area,
/// each sized from the measured speed to take about 500 ms. Settings changes replace the valid
/// area, view changes extend it. It owns the command factory, the context and the command
/// processor with its worker thread.
///
/// Threads: everything but the `EventListener` callbacks runs on the GUI thread. The callbacks
/// run on the processor's worker, hold the manager's (non-recursive) mutex for their whole run
/// and forward to the request's listener under it: a listener may read `validArea` and
/// `isRunning` from there, and nothing else of the manager. The signals reach their receivers
/// queued.
class CmdExecutionManager : public QObject, public VL::EventListener {
    Q_OBJECT

public:
    /// Strip planning: each strip should take this long (milliseconds of the finish callback).
    static constexpr double kStripBudget = 500.0;
    static constexpr int kMinStrip = 20;
    static constexpr int kMaxStrip = 300;
    static constexpr int kMaxPlanningRounds = 1000000;
    /// After this many pixels the speed measurement stops.
    static constexpr int64_t kMeasuredPixelsCap = int64_t(1) << 30;
    static constexpr int kDefaultLaunchDelay = 50;

    /// Takes over the factory and the context.
    CmdExecutionManager(SysComponentFactory* commandFactory, VLBaseCmdContext* context);
    /// Stops the worker, then gives everything back.
    ~CmdExecutionManager() override;

    /// Binds the images (not owned; they must outlive the binding): renders read `source` and
    /// write `destination` (same size), `mask` (may be null) limits them. False when anything
    /// could not be bound; the manager is then unbound.
    [[nodiscard]] bool setImages(DIBitmap* source, DIBitmap* destination, DIBitmap* mask);
    /// Plans a render of what `viewer` shows for `listener`, after the delay for a settings
    /// change (replace) or a view change (extend). `forced` always replaces. True when a piece was
    /// planned. The viewer is asked on the GUI thread only and must outlive the manager's use.
    bool launch(EventListener* listener, AbstractDibViewer* viewer, bool forced);
    /// The delay in milliseconds before a render after a settings change (`afterSettingsChange`)
    /// or a view change; 0 or less launches at once.
    void setLaunchDelay(int milliseconds, bool afterSettingsChange);
    /// Waits for a running render to end, then lets progress drive the progress dialog or not,
    /// with the dialog's label. Renders run below normal priority (previews) except in
    /// progress mode.
    void setProgressMode(bool mode, const QString& label);

    /// The settings the panels edit; copied into the context at each launch.
    Settings* getSettings() const;
    VLBaseCmdContext* getContext() const;
    /// The part of the destination that holds the result of the current settings. Takes none of
    /// the manager's locks: callable from a forwarded callback.
    QRect validArea() const;
    /// Set from a render's start until the last strip is done or a render failed.
    bool isRunning() const;
    /// True while a planned render waits for its launch delay. GUI thread.
    bool isLaunchPending() const;
    /// The progress dialog (owned by the manager).
    CmdProgressDlg* progressDialog() const;

    /// Queues the strips that fill `bounds` around `start`, ring by ring: left, right, top,
    /// bottom. Each is sized to take `kStripBudget` at `timePerPixel` (sides from the current
    /// height, top and bottom from the widened width), between `kMinStrip` and `kMaxStrip`; a
    /// remainder under half a strip joins the strip before it. False when nothing is to do or the
    /// rounds ran out (the queue is then empty).
    static bool planOutwardStrips(
        const QRect& bounds, const QRect& start, double timePerPixel, QList<QRect>& queue);

    bool onStart(ProgressWatch* watch) override;
    bool onRange(int32_t total) override;
    bool onProgress(int32_t value) override;
    bool onArea(const Rect& area) override;
    void onFinish(VLE_ERROR_CODE result, uint32_t elapsedMs) override;

public slots:
    /// Stops a planned launch and cancels a running render, waiting for its worker.
    /// True when the render of the visible area was running and ended cancelled; false when a
    /// strip around it was (stopped as well), when the render finished (or failed) before the
    /// cancel reached it, when nothing ran or without a processor.
    bool abortCommand();
    /// Starts the current piece on the worker.
    void doLaunch();
    /// Starts the next strip.
    void autoProc();
    void stopLaunchTimer();

signals:
    /// After every successful render.
    void commandFinished();
    /// Only in progress-dialog mode, and only for the visible area.
    void progressRangeUpdated(int total);
    void progressValueUpdated(int value);
    void progressFinished();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace VL
