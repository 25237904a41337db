#include "ZoomSlider.h"

#include "ZoomHandler.h"

#include <QSignalBlocker>
#include <QTimer>

#include <cmath>

namespace VL {

namespace {

    constexpr int kStepsPerInterval = 20;
    constexpr int kTimerInterval = 100; // milliseconds

} // namespace

struct ZoomSlider::Private {
    explicit Private(const ZoomHandler& source)
        : handler(source)
    {
    }

    ZoomHandler handler;
    QTimer* timer = nullptr;
};

ZoomSlider::ZoomSlider(ZoomHandler& source, QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
    , d(std::make_unique<Private>(source))
{
    // The copy is the slider's alone: it must not die with the source's parent.
    d->handler.setParent(nullptr);
    // A zoom no ladder holds, so that the first update always moves the knob.
    d->handler.setZoom(0.0);
    setRange(0, kStepsPerInterval * (int(d->handler.levels().size()) - 1));
    d->timer = new QTimer(this);
    d->timer->setInterval(kTimerInterval);
    connect(d->timer, &QTimer::timeout, this, &ZoomSlider::updateZoom);
    connect(&source, &ZoomHandler::zoomUpdated, this, &ZoomSlider::onZoomUpdated);
}

ZoomSlider::~ZoomSlider() = default;

bool ZoomSlider::movedBeyondHalfStep() const
{
    // A one-level ladder gives a slider without steps: nothing to move.
    if (maximum() <= 1)
        return false;
    const double position = double(value()) / maximum();
    return std::abs(position - d->handler.zoomLevel()) > 0.5 / (maximum() - 1);
}

void ZoomSlider::updateZoom()
{
    if (!movedBeyondHalfStep())
        return;
    d->handler.setZoomLevel(double(value()) / maximum());
    emit zoomChanged(d->handler.zoom());
}

void ZoomSlider::onZoomUpdated(double zoom)
{
    if (zoom != d->handler.zoom())
        d->handler.setZoom(zoom);
    if (!movedBeyondHalfStep())
        return;
    const QSignalBlocker blocker(this);
    setValue(int(maximum() * d->handler.zoomLevel() + 0.5));
}

void ZoomSlider::resetZoomTimer()
{
    d->timer->stop();
    d->timer->start(kTimerInterval);
}

void ZoomSlider::sliderChange(SliderChange change)
{
    if (change == SliderValueChange)
        updateZoom();
    QSlider::sliderChange(change);
}

} // namespace VL
