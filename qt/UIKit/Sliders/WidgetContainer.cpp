/*
 * Creates its layout at the first `setWidget` call and swaps the held widget within it afterwards.
 */
#include "WidgetContainer.h"

#include <QHBoxLayout>

namespace VL {

WidgetContainer::WidgetContainer(QWidget* parent)
    : QWidget(parent)
{
}

void WidgetContainer::setWidget(QWidget* widget)
{
    if (!widget)
        return;
    auto* row = qobject_cast<QHBoxLayout*>(layout());
    if (!row) {
        row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
    }
    // Null also when the previous widget has been deleted meanwhile.
    if (m_widget)
        row->removeWidget(m_widget);
    row->addWidget(widget);
    m_widget = widget;
}

} // namespace VL
