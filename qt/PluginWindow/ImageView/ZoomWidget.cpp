/*
 * Keeps a slider, a percentage field and optional buttons on one zoom, held by the handler in
 * Private. Slider, field and buttons all end in setZoom, which limits and rounds the value, stores
 * it and reports it. Storing it moves the slider through the handler's zoomUpdated, and
 * zoomChangedPerc refreshes the field. The field answers with a setZoom of its own, which stops
 * there because the zoom is already the stored one.
 */
#include "ZoomWidget.h"

#include "ImageButtons.h"
#include "XImageSlider.h"
#include "XZoomDrawer.h"
#include "ZoomHandler.h"
#include "ZoomSlider.h"

#include <QBoxLayout>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace VL {

namespace {

    constexpr double kSameZoom = 1e-6;

    QHBoxLayout* fieldRow()
    {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(3);
        return row;
    }

    // With a parent the box becomes that widget's layout; without one it must be added to another
    // layout, which then owns it.
    template <class Box> Box* tightBox(QWidget* parent = nullptr)
    {
        auto* box = parent ? new Box(parent) : new Box;
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        return box;
    }

    // The default six significant digits hide floating-point noise: 0.07 * 100 gives "7%", and a
    // zoom of 100 gives "10000%".
    QString percentText(double zoom) { return QStringLiteral("%1%").arg(zoom * 100, 0, 'g'); }

} // namespace

struct ZoomWidget::Private {
    XImageSlider* pictureSlider = nullptr;
    QDoubleSpinBox* field = nullptr;
    QToolButton* larger = nullptr;
    QToolButton* smaller = nullptr;
    QToolButton* actualSize = nullptr;
    ZoomHandler handler { 1.0 };
    bool roundToPercent = true;
};

ZoomWidget::ZoomWidget(const QString& label, int layout, double minZoom, double maxZoom,
    QWidget* parent, bool withButtons, bool withTickTexts)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    // The limits must be set before the ZoomSlider is built, because it copies the handler and
    // derives its range from the ladder just once.
    d->handler.setMinZoom(minZoom);
    d->handler.setMaxZoom(maxZoom);
    // The limits as the ladder holds them (clamped to 1 %..10000 %).
    const double low = d->handler.minZoom();
    const double high = d->handler.maxZoom();

    d->pictureSlider = new XImageSlider(new XZoomDrawer, this);
    auto* zoomSlider = new ZoomSlider(d->handler);
    d->pictureSlider->setSlider(zoomSlider);
    d->pictureSlider->setTickTextOptions(withTickTexts, true);
    // 100% is the middle text because the slider puts a zoom of 1.0 at half its travel.
    if (withTickTexts) {
        d->pictureSlider->setTicks(
            { percentText(low), QString(), QStringLiteral("100%"), QString(), percentText(high) });
    } else {
        d->pictureSlider->setTicks({});
    }

    d->field = new QDoubleSpinBox(this);
    d->field->setRange(low * 100, high * 100);
    d->field->setSuffix(QStringLiteral("%"));
    if (d->roundToPercent)
        d->field->setDecimals(0);

    if (withButtons) {
        // The glyphs take the ink of the ground the row lies on.
        d->smaller = VL_CreateInkImageToolButton(this, QStringLiteral("loupe_zoom_out.png"),
            tr("Smaller"), QKeySequence(), false, false);
        d->larger = VL_CreateInkImageToolButton(
            this, QStringLiteral("loupe_zoom_in.png"), tr("Larger"), QKeySequence(), false, false);
        d->actualSize = VL_CreateInkImageToolButton(
            this, QStringLiteral("loupe_zoom_actual.png"), QString(), QKeySequence(), false, false);
    }

    auto* sliderRow = tightBox<QHBoxLayout>();
    if (d->smaller)
        sliderRow->addWidget(d->smaller);
    sliderRow->addWidget(d->pictureSlider);
    if (d->larger)
        sliderRow->addWidget(d->larger);
    if (d->actualSize)
        sliderRow->addWidget(d->actualSize);

    QLabel* text = label.isEmpty() ? nullptr : new QLabel(label, this);
    switch (layout) {
    case 1: {
        auto* column = tightBox<QVBoxLayout>(this);
        auto* top = fieldRow();
        if (text)
            top->addWidget(text);
        // The stretch holds the field at the right edge, with or without a label.
        top->addStretch();
        top->addWidget(d->field);
        column->addLayout(top);
        column->addSpacing(-2);
        column->addLayout(sliderRow);
        break;
    }
    case 2: {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(3);
        auto* column = tightBox<QVBoxLayout>();
        if (text)
            column->addWidget(text);
        column->addSpacing(-2);
        column->addLayout(sliderRow);
        row->addLayout(column);
        row->addWidget(d->field);
        break;
    }
    case 3: {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(3);
        if (text)
            row->addWidget(text);
        row->addLayout(sliderRow);
        row->addWidget(d->field);
        // The picture slider's own layout sets its minimum size; the inner slider's minimum
        // width carries through it.
        zoomSlider->setMinimumWidth(30);
        break;
    }
    default: {
        auto* column = tightBox<QVBoxLayout>(this);
        if (text)
            column->addWidget(text);
        column->addSpacing(-2);
        auto* bottom = fieldRow();
        bottom->addLayout(sliderRow);
        bottom->addWidget(d->field);
        column->addLayout(bottom);
        break;
    }
    }

    connect(this, &ZoomWidget::zoomChangedPerc, d->field, &QDoubleSpinBox::setValue);
    connect(zoomSlider, &ZoomSlider::zoomChanged, this, &ZoomWidget::setZoom);
    connect(d->field, &QDoubleSpinBox::valueChanged, this, &ZoomWidget::setZoomPerc);
    if (withButtons) {
        connect(d->larger, &QToolButton::clicked, this, &ZoomWidget::zoomIn);
        connect(d->smaller, &QToolButton::clicked, this, &ZoomWidget::zoomOut);
        connect(d->actualSize, &QToolButton::clicked, this, &ZoomWidget::zoomActual);
    }

    // The field is already connected, but with 100 % inside the limits setZoom finds the stored
    // 1.0 again and reports nothing.
    d->field->setValue(d->handler.zoom() * 100);
    // The handler has not emitted zoomUpdated for its initial 1.0, and the slider's own copy
    // starts at 0.0, so the knob has to be placed by this call.
    zoomSlider->onZoomUpdated(d->handler.zoom());
    updateButtons();
}

ZoomWidget::~ZoomWidget() = default;

double ZoomWidget::zoom() const { return d->handler.zoom(); }

const ZoomHandler& ZoomWidget::handler() const { return d->handler; }

XImageSlider* ZoomWidget::pictureSlider() const { return d->pictureSlider; }

QDoubleSpinBox* ZoomWidget::percentField() const { return d->field; }

QToolButton* ZoomWidget::largerButton() const { return d->larger; }

QToolButton* ZoomWidget::smallerButton() const { return d->smaller; }

QToolButton* ZoomWidget::actualSizeButton() const { return d->actualSize; }

void ZoomWidget::setZoom(double zoom)
{
    // Kept on the widget's own ladder: a zoom beyond it would come back clamped through the
    // field and be reported twice.
    zoom = std::clamp(zoom, d->handler.minZoom(), d->handler.maxZoom());
    // Matches the field's zero decimals: 0.666 becomes 0.67, the field shows 67 and sends back
    // 0.67, which counts as no change.
    if (d->roundToPercent)
        zoom = std::round(zoom * 100) / 100;
    if (std::abs(zoom - d->handler.zoom()) < kSameZoom) {
        updateButtons();
        return;
    }
    // Stored before the signals go out, so that a setZoom called back from either of them meets
    // the new zoom and returns early.
    d->handler.setZoom(zoom);
    updateButtons();
    emit zoomChanged(d->handler.zoom());
    emit zoomChangedPerc(d->handler.zoom() * 100);
}

void ZoomWidget::setZoomPerc(double percent) { setZoom(percent / 100); }

// From 0.67 the next level is 0.8 and the previous one 0.6, limits permitting. Ladder levels are
// whole hundredths, so the rounding in setZoom leaves them as they are.
void ZoomWidget::zoomIn() { setZoom(d->handler.nextLevel()); }

void ZoomWidget::zoomOut() { setZoom(d->handler.previousLevel()); }

void ZoomWidget::zoomActual() { setZoom(1.0); }

void ZoomWidget::updateButtons()
{
    // The three buttons are created together, so this one stands for all of them.
    if (!d->larger)
        return;
    const double zoom = d->handler.zoom();
    // At the end of the ladder nextLevel returns the maximum itself: with a maximum of 5 and a
    // zoom of 5 the difference is 0 and the button is disabled. The minimum works the same way for
    // the smaller button.
    d->larger->setEnabled(std::abs(d->handler.nextLevel() - zoom) >= kSameZoom);
    d->smaller->setEnabled(std::abs(d->handler.previousLevel() - zoom) >= kSameZoom);
    d->actualSize->setEnabled(std::abs(zoom - 1.0) >= kSameZoom);
}

} // namespace VL
