/*
 * Lays the given buttons edge to edge in one row, collects them in a QButtonGroup and forwards the
 * group's clicks through both overloads of buttonClicked. The constructor does all the wiring.
 * Afterwards the lookup by id and the focus hand-over both read the group, so no second list has
 * to be kept in step.
 */
#include "SegmentedButtonControl.h"

#include "SegmentedButton.h"

#include <QButtonGroup>
#include <QHBoxLayout>

#include <algorithm>

namespace VL {

SegmentedButtonControl::SegmentedButtonControl(
    const QList<SegmentedButton*>& buttons, QWidget* parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(0);
    for (SegmentedButton* button : buttons) {
        button->setParent(this);
        button->setPosition(SegmentedButton::Middle);
        // QButtonGroup hands out automatic ids from -2 downwards, so they cannot collide with
        // explicit ids, which start at 0.
        if (button->id() >= 0)
            m_group->addButton(button, button->id());
        else
            m_group->addButton(button);
        layout->addWidget(button);
        connect(button, &SegmentedButton::buttonDisabled, this,
            &SegmentedButtonControl::onButtonDisabled);
    }
    layout->addSpacing(0);
    m_group->setExclusive(std::all_of(buttons.begin(), buttons.end(),
        [](const SegmentedButton* button) { return button->isCheckable(); }));
    if (!buttons.isEmpty()) {
        // Left is set before Right: a single button is both first and last and must end up Right,
        // the position that onButtonDisabled looks for.
        buttons.first()->setPosition(SegmentedButton::Left);
        buttons.last()->setPosition(SegmentedButton::Right);
    }
    connect(m_group, &QButtonGroup::buttonClicked, this,
        qOverload<QAbstractButton*>(&SegmentedButtonControl::buttonClicked));
    connect(m_group, &QButtonGroup::idClicked, this,
        qOverload<int>(&SegmentedButtonControl::buttonClicked));
}

SegmentedButtonControl::~SegmentedButtonControl() = default;

SegmentedButton* SegmentedButtonControl::button(int id) const
{
    return qobject_cast<SegmentedButton*>(m_group->button(id));
}

void SegmentedButtonControl::onButtonDisabled(SegmentedButton* button)
{
    const QList<QAbstractButton*> buttons = m_group->buttons();
    if (!button || button->position() != SegmentedButton::Right || buttons.isEmpty())
        return;
    buttons.first()->setFocus(Qt::OtherFocusReason);
}

} // namespace VL
