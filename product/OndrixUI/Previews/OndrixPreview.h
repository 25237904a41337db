#pragma once
// A small rendering of the whole artwork for a parameter record, made with the product's own
// command at the lowest viewing quality while the user edits, without waiting for the main
// preview.

#include "AbstractDibViewer.h"
#include "EventListener.h"
#include "OXMetaTypes.h"

#include <QFrame>
#include <QImage>

#include <memory>

namespace VL {

class CmdExecutionManager;

/// Renders `MasterParams` records into a picture of its own size less a shadow margin of 6
/// pixels on every side, through an execution manager, command factory and worker thread of
/// its own; a record equal to the last one renders nothing. Until it is first painted it only
/// keeps the record. A disabled preview shows its picture under a grey veil.
///
/// Threads: the widget lives on the GUI thread. The manager's worker calls the listener
/// operations; they touch only the work image (the command's output), under the widget's
/// lock. The finished picture is copied into the shown image on the GUI thread when the
/// manager's queued `commandFinished()` arrives; images are remade only after the running
/// command has been cancelled and waited for.
class OndrixPreview : public QFrame, public EventListener, public AbstractDibViewer {
    Q_OBJECT

public:
    /// The margin between the contents rectangle and the picture, for the drop shadow.
    static constexpr int kShadowMargin = 6;

    explicit OndrixPreview(QWidget* parent = nullptr);
    /// Stops and deletes the execution manager first.
    ~OndrixPreview() override;

    /// Where the picture is drawn, in contents coordinates; invalid until the first paint and
    /// while the contents are smaller than 13 x 13 pixels.
    QRect previewRect() const;
    /// A copy of the picture the widget shows; null before the first render. GUI thread.
    QImage shownImage() const;
    /// The record last rendered, or kept for the first render.
    const MasterParams& storedParams() const;
    CmdExecutionManager* executionManager() const;
    /// How often a shown picture was converted into its painting form: once per new picture
    /// or size, never per paint (for tests).
    int paintedConversions() const;

    QRectF viewedArea() const override;

    bool onStart(ProgressWatch* watch) override;
    bool onRange(int32_t total) override;
    bool onProgress(int32_t value) override;
    bool onArea(const Rect& area) override;
    void onFinish(VLE_ERROR_CODE result, uint32_t elapsedMs) override;

public slots:
    /// Renders the artwork for `params`, unless it equals the record last rendered into images
    /// of the current size.
    void updateControl(VL::MasterParams params);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /// The shown result of a finished render; GUI thread.
    void takeFinishedImage();
    /// The frame image and the preview rectangle for the contents size.
    void prepareFrameImage();
    /// Cancels the running command, then makes the three images at the preview rectangle's
    /// size and binds them to the manager. False when they could not be made.
    [[nodiscard]] bool remakeImages();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace VL
