/*
 * Wraps one palette panel and passes on its signals. The panel is made in the constructor, so a
 * factory installed later does not change an existing widget.
 */
#include "PaletteWidget.h"

#include "PalettePanelFactory.h"

#include <QVBoxLayout>

namespace VL {

PaletteWidget::PaletteWidget(QWidget* parent)
    : QWidget(parent)
    , m_options(VL_CreatePalettePanel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    // `m_options` then stays null, which `showEvent` has to allow for.
    if (!m_options)
        return;
    connect(m_options, &AbstractPalettePanel::colorSelected, this, &PaletteWidget::onColorChanged);
    connect(m_options, &AbstractPalettePanel::closeButtonClicked, this,
        &PaletteWidget::closeButtonClicked);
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
    // Done at every show, so no selection remains from the last opening.
    if (m_options)
        m_options->showPaletteAfresh();
    QWidget::showEvent(event);
}

} // namespace VL
