#include "OXControlRows_p.h"

#include "BaseControlsDlg.h"
#include "ControlRows.h"
#include "XSlider.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QSpinBox>

namespace VL {

QHBoxLayout* VL_PanelRow(int spacing)
{
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    if (spacing >= 0)
        layout->setSpacing(spacing);
    return layout;
}

QVBoxLayout* VL_PanelColumn(int spacing, int margin)
{
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(spacing);
    return layout;
}

QFrame* VL_HorizontalLine()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return line;
}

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
