#include "SegmentedButton.h"

#include <QFocusEvent>
#include <QStyle>

namespace VL {

SegmentedButton::SegmentedButton(bool checkable, int id, QWidget* parent)
    : QPushButton(parent)
    , m_id(id)
{
    setCheckable(checkable);
}

SegmentedButton::~SegmentedButton() = default;

void SegmentedButton::setPosition(int position)
{
    if (m_position == position)
        return;
    m_position = position;
    // Property selectors of a style sheet are matched when the widget is polished: a button
    // not polished yet meets the new position at its first polish.
    if (!testAttribute(Qt::WA_WState_Polished))
        return;
    style()->unpolish(this);
    style()->polish(this);
    update();
}

void SegmentedButton::focusOutEvent(QFocusEvent* event)
{
    // Disabling a focused widget moves the focus on with the Tab reason; the control then
    // keeps it inside itself.
    if (event->reason() == Qt::TabFocusReason && m_position == Right && !isEnabled())
        emit buttonDisabled(this);
    QPushButton::focusOutEvent(event);
}

} // namespace VL
