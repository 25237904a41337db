#include "OXControlRows_p.h"

#include "BaseControlsDlg.h"
#include "ControlRows.h"
#include "XSlider.h"

#include <QLabel>
#include <QLayout>
#include <QSpinBox>

namespace VL {

QLayout* VL_SpinXSliderRow(BaseControlsDlg* panel, QSpinBox* spinBox, XSlider* slider, int minimum,
    int maximum, int arrangement, const QString& labelText)
{
    QLabel* label = nullptr;
    if (!labelText.isEmpty()) {
        label = new QLabel(labelText);
        label->setBuddy(spinBox);
    }
    QObject::connect(spinBox, &QSpinBox::valueChanged, slider, &XSlider::setValue);
    QObject::connect(slider, &XSlider::valueChanged, spinBox, &QSpinBox::setValue);
    if (panel)
        QObject::connect(slider, &XSlider::valueChanged, panel, &BaseControlsDlg::resetTimer);
    spinBox->setRange(minimum, maximum);
    slider->setRange(minimum, maximum);
    return layoutControlRow(label, spinBox, slider, arrangement, 0);
}

} // namespace VL
