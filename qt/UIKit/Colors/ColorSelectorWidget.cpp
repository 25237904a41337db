/*
 * Places two HSV selectors side by side and keeps them on the same colour. A change in either goes
 * through setHsv to both and is then reported as hsvChanged.
 */
#include "ColorSelectorWidget.h"

#include "HsvColorSelector.h"

#include <QHBoxLayout>

namespace VL {

ColorSelectorWidget::ColorSelectorWidget(const QColor& initial, bool compact, QWidget* parent)
    : QWidget(parent)
    , m_field(new HsvColorSelector(this))
    , m_hue(new HsvColorSelector(this))
{
    m_field->setObjectName(QStringLiteral("fieldSelector"));
    m_hue->setObjectName(QStringLiteral("hueSelector"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    for (HsvColorSelector* selector : { m_field, m_hue }) {
        layout->addWidget(selector);
        // Slots run in the order of connection, so both selectors agree before hsvChanged is
        // emitted.
        connect(selector, &HsvColorSelector::colorUpdated, this, &ColorSelectorWidget::setHsv);
        connect(selector, &HsvColorSelector::colorUpdated, this, &ColorSelectorWidget::hsvChanged);
        // The selector keeps its own margin of 5 inside the frame.
        selector->setCompact(compact);
    }
    m_field->setMode(4);
    m_hue->setMode(0);
    setHsv(initial.hsvHue(), initial.hsvSaturation(), initial.value());
}

void ColorSelectorWidget::setQColor(const QColor& color)
{
    int hue = color.hsvHue();
    // An RGB grey has no hue, so the field's present one stays. A grey given in HSV form keeps the
    // hue it carries.
    if (color.spec() == QColor::Rgb && color.hsvSaturation() == 0)
        hue = m_field->hue();
    setHsv(hue, color.hsvSaturation(), color.value());
}

void ColorSelectorWidget::setHsv(int hue, int saturation, int value)
{
    // A negative hue marks a grey; keeping the old hue stops the selectors from jumping.
    if (hue < 0)
        hue = m_field->hue();
    m_field->updateColor(hue, saturation, value);
    m_hue->updateColor(hue, saturation, value);
}

} // namespace VL
