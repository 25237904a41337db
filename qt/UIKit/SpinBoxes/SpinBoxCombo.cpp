/*
 * Keeps a spin box, its pop-up slider and an optional buddy slider on the same number and merges
 * their changes into one report. Each change the spin box signals restarts a zero-interval timer,
 * and doUpdate() emits the value when it fires or when editing finishes first. Integer mode joins
 * the parts by direct signal links. Real mode converts on the way: updateComboSlider() and
 * updateBuddySlider() divide the value by the single step, and updateDoubleSpin() multiplies a
 * position by it. Signal blockers and early returns stop a rounded position from coming back as a
 * new value.
 */
#include "SpinBoxCombo.h"

#include "PopupSliderCombo.h"
#include "SilentControls.h"
#include "SliderUnits.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QBoxLayout>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QPointer>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace VL {

namespace {

    const QString kSpinStyle = QStringLiteral(
        "QAbstractSpinBox::up-button { width: 11px; border-radius: 0; }"
        "QAbstractSpinBox::down-button { width: 11px; border-radius: 0; }");
    constexpr int kPopupWidth = 17;

    bool isArrowKey(int key)
    {
        return key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right
            || key == Qt::Key_Down;
    }

    /// Runs `change`, then gives the focus back to the widget that had it before.
    template <typename Change> void keepingFocus(Change change)
    {
        // A QPointer, because slots run by `change` may delete the widget; it then reads as null
        // and no focus is set.
        const QPointer<QWidget> focus = QApplication::focusWidget();
        change();
        if (focus)
            focus->setFocus(Qt::OtherFocusReason);
    }

} // namespace

// One of intSpin and doubleSpin is set by the constructor and the other stays null, which is how
// the methods tell the mode. The buddy belongs to someone else, so a QPointer notices its
// deletion.
struct SpinBoxCombo::Private {
    QSpinBox* intSpin = nullptr;
    QDoubleSpinBox* doubleSpin = nullptr;
    PopupSliderCombo* popup = nullptr;
    QTimer* updateTimer = nullptr;
    // Ten to the number of decimals: 2 decimals give 100, and 1 / 100 is the unit of the last
    // decimal.
    double decimalScale = 1.0;
    QPointer<QAbstractSlider> buddySlider;
    // The buddy's two links; real mode has only the buddy-to-spin one.
    QMetaObject::Connection spinToBuddy;
    QMetaObject::Connection buddyToSpin;
    /// The spin box's editingFinished to the report of a pending change.
    QMetaObject::Connection reportOnLeave;

    QAbstractSpinBox* spin() const
    {
        return intSpin ? static_cast<QAbstractSpinBox*>(intSpin) : doubleSpin;
    }
    double step() const { return doubleSpin ? doubleSpin->singleStep() : 1.0; }
};

SpinBoxCombo::SpinBoxCombo(QWidget* parent, int minimum, int maximum)
    : QWidget(parent)
    , d(new Private)
{
    d->intSpin = new QSpinBox(this);
    // Set before build() connects anything, so moving the initial 0 into a range such as 5..10
    // schedules no report.
    d->intSpin->setRange(minimum, maximum);
    build(minimum, maximum);
}

SpinBoxCombo::SpinBoxCombo(QWidget* parent, double minimum, double maximum, int decimals,
    double singleStep, bool accelerated)
    : QWidget(parent)
    , d(new Private)
{
    decimals = std::max(decimals, 0);
    d->decimalScale = std::pow(10.0, decimals);
    d->doubleSpin = new QDoubleSpinBox(this);
    // Decimals first: the range and the step are rounded to them.
    d->doubleSpin->setDecimals(decimals);
    d->doubleSpin->setRange(minimum, maximum);
    // The floor also keeps step() above zero, since values are divided by it: with 2 decimals, a
    // step of 0 or 0.001 becomes 0.01.
    d->doubleSpin->setSingleStep(std::max(1.0 / d->decimalScale, singleStep));
    d->doubleSpin->setAccelerated(accelerated);
    build(minimum, maximum);
}

// Needs the spin box to exist with its decimals, range and step already set, because the pop-up's
// range is computed from them. Integer bounds pass through double without loss.
void SpinBoxCombo::build(double minimum, double maximum)
{
    QAbstractSpinBox* spin = d->spin();
    spin->setStyleSheet(kSpinStyle);

    if (d->intSpin) {
        connect(d->intSpin, &QSpinBox::valueChanged, this, &SpinBoxCombo::resetTimer);
        d->popup = new PopupSliderCombo(this, int(minimum), int(maximum));
        // These two links form a loop that ends by itself: QSpinBox emits nothing when it is set
        // to the value it already has.
        connect(d->intSpin, &QSpinBox::valueChanged, d->popup,
            qOverload<int>(&PopupSliderCombo::setValue));
        connect(d->popup, qOverload<int>(&PopupSliderCombo::valueChanged), d->intSpin,
            &QSpinBox::setValue);
    } else {
        connect(d->doubleSpin, &QDoubleSpinBox::valueChanged, this, &SpinBoxCombo::resetTimer);
        // The pop-up counts in steps: -1..1 with a step of 0.25 gives positions -4..4.
        const double step = d->step();
        d->popup = new PopupSliderCombo(
            this, VL_TruncQuotient(minimum / step), VL_TruncQuotient(maximum / step));
        connect(d->doubleSpin, &QDoubleSpinBox::valueChanged, this,
            &SpinBoxCombo::updateComboSlider);
        connect(d->popup, qOverload<double>(&PopupSliderCombo::valueChanged), this,
            qOverload<double>(&SpinBoxCombo::updateDoubleSpin));
    }
    d->popup->setFixedWidth(kPopupWidth);

    // The timer repeats, so doUpdate() has to stop it; otherwise the same value would be reported
    // on every pass of the event loop.
    d->updateTimer = new QTimer(this);
    d->updateTimer->setInterval(0);
    connect(d->updateTimer, &QTimer::timeout, this, &SpinBoxCombo::doUpdate);
    // An inactive timer means that the last change was already reported, so leaving the field does
    // not report it twice.
    d->reportOnLeave = connect(spin, &QAbstractSpinBox::editingFinished, this, [this] {
        if (d->updateTimer->isActive())
            doUpdate();
    });

    // The arrow overlaps the spin box's frame and the widget's right edge.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(spin);
    layout->addSpacing(-2);
    layout->addWidget(d->popup);
    layout->addSpacing(-3);
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    setFixedHeight(spin->sizeHint().height());

    // Arrow keys on the closed arrow edit the spin box; they reach the combo when the arrow
    // button leaves them.
    d->popup->installEventFilter(this);
}

// `d` is destroyed before the QWidget base deletes the child widgets, so a late editingFinished
// would run the lambda on a `d` that is gone.
SpinBoxCombo::~SpinBoxCombo()
{
    // The spin box, deleted after this part, loses the focus then: nothing is left to report.
    disconnect(d->reportOnLeave);
}

int SpinBoxCombo::value() const { return d->intSpin ? d->intSpin->value() : 0; }

double SpinBoxCombo::doubleValue() const { return d->doubleSpin ? d->doubleSpin->value() : 0; }

QSpinBox* SpinBoxCombo::spinBox() const { return d->intSpin; }

QDoubleSpinBox* SpinBoxCombo::doubleSpinBox() const { return d->doubleSpin; }

PopupSliderCombo* SpinBoxCombo::popup() const { return d->popup; }

QAbstractSlider* SpinBoxCombo::buddySlider() const { return d->buddySlider; }

void SpinBoxCombo::setSuffix(const QString& suffix)
{
    if (d->intSpin)
        d->intSpin->setSuffix(suffix);
    else
        d->doubleSpin->setSuffix(suffix);
}

void SpinBoxCombo::setSpinMinimumWidth(int width) { d->spin()->setMinimumWidth(width - 12); }

void SpinBoxCombo::setSliderLength(int length) { d->popup->setSliderLength(length); }

void SpinBoxCombo::setFineTuning(double range)
{
    if (!d->doubleSpin)
        return;
    d->popup->setFineTuning(range, 1.0 / d->decimalScale);
}

void SpinBoxCombo::setValue(int value)
{
    if (!d->intSpin)
        return;
    d->intSpin->setValue(value);
    // A changed spin box already moves the pop-up through its signal; this call also covers a
    // value equal to the current one, for which no signal comes.
    d->popup->setValue(value);
}

void SpinBoxCombo::setValue(double value)
{
    if (!d->doubleSpin)
        return;
    d->doubleSpin->setValue(value);
    d->popup->setValue(value / d->step());
}

void SpinBoxCombo::updateComboSlider()
{
    if (!d->doubleSpin)
        return;
    // The quotient is passed on untruncated: 0.25 with a step of 0.1 reaches the pop-up as 2.5.
    keepingFocus([this] { d->popup->setValue(d->doubleSpin->value() / d->step()); });
    updateBuddySlider();
}

void SpinBoxCombo::resetTimer()
{
    // Restarting leaves one pending timeout however many changes arrive in the same pass.
    d->updateTimer->stop();
    d->updateTimer->start(0);
}

void SpinBoxCombo::doUpdate()
{
    // Stopped before the signal goes out: a slot that changes the value again starts the timer
    // anew, and stopping it afterwards would lose that report.
    d->updateTimer->stop();
    if (d->intSpin)
        emit valueChanged(d->intSpin->value());
    else
        emit valueChanged(d->doubleSpin->value());
}

void SpinBoxCombo::updateDoubleSpin(int position) { updateDoubleSpin(double(position)); }

void SpinBoxCombo::setDoubleSpin(double value)
{
    keepingFocus([this, value] { d->doubleSpin->setValue(value); });
}

void SpinBoxCombo::updateDoubleSpin(double position)
{
    if (!d->doubleSpin)
        return;
    // QDoubleSpinBox rounds the product to its decimals, so 7 x 0.1, slightly above 0.7 in binary,
    // is stored as 0.7.
    const double value = d->step() * position;
    const bool dragging = d->popup->isFineMode() && d->popup->fineRange() > 0
        && d->popup->slider()->isVisible();
    if (dragging) {
        // The fine slider is not re-centred under the user's drag: the spin box follows
        // silently and the report is scheduled here.
        {
            const QSignalBlocker blocker(d->doubleSpin);
            setDoubleSpin(value);
        }
        resetTimer();
    } else {
        // Here the spin box's own signal moves the pop-up and schedules the report.
        setDoubleSpin(value);
    }
    // Needed after a drag, where the blocked signal never reached updateComboSlider(); otherwise
    // the buddy already agrees and the call returns early.
    updateBuddySlider();
}

void SpinBoxCombo::updateBuddySlider()
{
    if (!d->doubleSpin || !d->buddySlider)
        return;
    // The buddy holds whole positions only: 0.75 with a step of 0.1 puts it at 7.
    const int target = VL_TruncQuotient(d->doubleSpin->value() / d->step());
    if (target == d->buddySlider->value())
        return;
    keepingFocus([this, target] {
        // Without the blocker the buddy would send its truncated position back through
        // updateDoubleSpin(), turning 0.75 into 0.7.
        const QSignalBlocker blocker(d->buddySlider.data());
        d->buddySlider->setValue(target);
    });
}

void SpinBoxCombo::setBuddySlider(QAbstractSlider* slider)
{
    if (!slider)
        return;
    d->buddySlider = slider;
    const double step = d->step();
    double minimum = d->intSpin ? d->intSpin->minimum() : d->doubleSpin->minimum() / step;
    double maximum = d->intSpin ? d->intSpin->maximum() : d->doubleSpin->maximum() / step;
    // Bounds are rounded rather than truncated, so 0.7 / 0.1, which gives 6.999..., still ends at
    // 7. The single step below is the number of positions in one whole unit: 10 for a step of 0.1.
    slider->setRange(VL_RoundHalfAway(minimum), VL_RoundHalfAway(maximum));
    // Steps above 1 would truncate 1 / step to 0: one position is the least.
    slider->setSingleStep(d->intSpin ? 1 : std::max(1, VL_TruncQuotient(1.0 / step)));

    // A second buddy detaches the first.
    disconnect(d->spinToBuddy);
    // On the first call both handles are empty and disconnecting them does nothing.
    disconnect(d->buddyToSpin);
    if (d->intSpin) {
        d->spinToBuddy
            = connect(d->intSpin, &QSpinBox::valueChanged, slider, &QAbstractSlider::setValue);
        d->buddyToSpin
            = connect(slider, &QAbstractSlider::valueChanged, d->intSpin, &QSpinBox::setValue);
    } else {
        // The way back runs through updateBuddySlider(), because a direct link could not convert
        // the value into a position.
        d->buddyToSpin = connect(slider, &QAbstractSlider::valueChanged, this,
            qOverload<int>(&SpinBoxCombo::updateDoubleSpin));
    }
}

bool SpinBoxCombo::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == d->popup && (type == QEvent::KeyPress || type == QEvent::KeyRelease)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // While the slider is showing, the arrow keys are left to the pop-up.
        if (isArrowKey(key->key()) && !d->popup->slider()->isVisible()) {
            keepingFocus([this, key] {
                QAbstractSpinBox* spin = d->spin();
                spin->setFocus(Qt::OtherFocusReason);
                // The spin box gets a copy, marked as not spontaneous; the original goes
                // on to the arrow.
                QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(),
                    key->isAutoRepeat(), key->count());
                // sendEvent() delivers before it returns, so a copy on the stack lives long
                // enough.
                QCoreApplication::sendEvent(spin, &copy);
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SpinBoxCombo::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The height follows the spin box here; build() creates the pop-up before it fixes the combo's
    // height, so the pointer is set by then.
    d->popup->setFixedHeight(d->spin()->height());
}

} // namespace VL
