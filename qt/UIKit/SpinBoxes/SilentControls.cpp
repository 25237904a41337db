/*
 * Setters that block the control's own signals just while the base class takes the value.
 */
#include "SilentControls.h"

#include <QSignalBlocker>

namespace VL {

SilentSpinBox::SilentSpinBox(QWidget* parent)
    : QSpinBox(parent)
{
}

void SilentSpinBox::setValue(int value)
{
    // On return the blocker restores the earlier state, so a block set by the caller stays.
    const QSignalBlocker blocker(this);
    QSpinBox::setValue(value);
}

SpinBox255::SpinBox255(QWidget* parent)
    : SilentSpinBox(parent)
{
    setRange(0, 255);
}

SilentSlider::SilentSlider(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent)
{
}

void SilentSlider::setValue(int value)
{
    const QSignalBlocker blocker(this);
    QSlider::setValue(value);
}

} // namespace VL
