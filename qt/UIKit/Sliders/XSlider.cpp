/*
 * Keeps one inner slider behind a plain widget and passes its state and signals through. The
 * setters forward straight to that slider, and its signals come out again as the widget's own.
 * Replacing it goes through one function, which the constructor also uses, so the setters find a
 * slider from construction on.
 */
#include "XSlider.h"

#include <QPointer>
#include <QSlider>

namespace VL {

struct XSlider::Private {
    QPointer<QSlider> innerSlider;
};

XSlider::XSlider(QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    XSlider::setSlider(nullptr);
}

XSlider::~XSlider() = default;

QSlider* XSlider::slider() const { return d->innerSlider; }

void XSlider::setSlider(QSlider* slider)
{
    // Without this check the delete below would destroy the very slider being handed in.
    if (slider && slider == d->innerSlider)
        return;
    delete d->innerSlider;
    // Made in the slider where it stays: a widget that moves is polished again.
    d->innerSlider = slider ? slider : new QSlider(Qt::Horizontal, this);
    if (d->innerSlider->parentWidget() != this)
        d->innerSlider->setParent(this);
    QSlider* inner = d->innerSlider;
    // These connections die with the slider that sends, so each new one is wired afresh.
    connect(inner, &QSlider::valueChanged, this, &XSlider::valueChanged);
    connect(inner, &QSlider::sliderPressed, this, &XSlider::sliderPressed);
    connect(inner, &QSlider::sliderMoved, this, &XSlider::sliderMoved);
    connect(inner, &QSlider::sliderReleased, this, &XSlider::sliderReleased);
    connect(inner, &QSlider::rangeChanged, this, &XSlider::rangeChanged);
    connect(inner, &QSlider::actionTriggered, this, &XSlider::actionTriggered);
}

void XSlider::setMinimum(int minimum) { d->innerSlider->setMinimum(minimum); }

void XSlider::setMaximum(int maximum) { d->innerSlider->setMaximum(maximum); }

void XSlider::setRange(int minimum, int maximum) { d->innerSlider->setRange(minimum, maximum); }

void XSlider::setValue(int value) { d->innerSlider->setValue(value); }

void XSlider::setOrientation(Qt::Orientation orientation)
{
    d->innerSlider->setOrientation(orientation);
}

} // namespace VL
