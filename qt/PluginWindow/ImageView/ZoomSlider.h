#pragma once

#include <QSlider>

#include <memory>

namespace VL {

class ZoomHandler;

/// A horizontal slider over a zoom ladder: one step per twentieth of a ladder interval, the
/// left half for the reductions, the right half for the enlargements. It keeps its own copy of
/// the handler it was built for (the source's limits are read once) and follows the source's
/// zoom without echoing it back. GUI thread only.
class ZoomSlider : public QSlider {
    Q_OBJECT

public:
    /// The source must outlive the slider or be destroyed with it (it is connected, not owned).
    explicit ZoomSlider(ZoomHandler& source, QWidget* parent = nullptr);
    ~ZoomSlider() override;

signals:
    /// The knob moved the zoom (by the user or through `setValue`).
    void zoomChanged(double zoom);

public slots:
    /// The source's zoom changed: the knob follows, with the slider's signals blocked.
    void onZoomUpdated(double zoom);
    /// Takes the knob's position as the zoom when it lies more than half a step away from
    /// the current one, and reports it through `zoomChanged`.
    void updateZoom();
    /// Restarts the repeating 100 ms timer that runs `updateZoom`.
    void resetZoomTimer();

protected:
    void sliderChange(SliderChange change) override;

private:
    bool movedBeyondHalfStep() const;

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace VL
