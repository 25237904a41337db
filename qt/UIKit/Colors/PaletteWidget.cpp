#include "PaletteWidget.h"

#include "StandInPaletteOptions.h"

#include <QVBoxLayout>

namespace VL {

PaletteWidget::PaletteWidget(QWidget* parent)
    : QWidget(parent)
    , m_options(new StandInPaletteOptions(this))
{
    connect(m_options, &StandInPaletteOptions::colorSelected, this, &PaletteWidget::onColorChanged);
    connect(m_options, &StandInPaletteOptions::closeButtonClicked, this,
        &PaletteWidget::closeButtonClicked);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    layout->addWidget(m_options);
    m_options->setFixedHeight(300);
}

void PaletteWidget::onColorChanged(const QColor& color)
{
    if (isVisible())
        emit colorSelected(color);
}

void PaletteWidget::showEvent(QShowEvent* event)
{
    m_options->activatePalette();
    QWidget::showEvent(event);
}

} // namespace VL
