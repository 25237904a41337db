#include "CustomPopup.h"

#include "IconComboBox.h"
#include "VLPluginMainWndBase.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace VL {

CustomPopup::CustomPopup(QWidget* parent)
    : QWidget(parent, Qt::Popup)
{
    setAttribute(Qt::WA_WindowPropagation);
}

CustomPopup::~CustomPopup() { releaseWindow(); }

void CustomPopup::setWidget(QWidget* widget)
{
    auto* box = qobject_cast<QVBoxLayout*>(layout());
    if (!box) {
        delete layout();
        box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
    }
    if (m_content != widget)
        delete m_content;
    m_content = widget;
    if (!widget)
        return;
    box->addWidget(widget);
    widget->setFocus(Qt::OtherFocusReason);
}

void CustomPopup::addTriggerWidget(QWidget* trigger) { m_triggers.append(trigger); }

QList<QWidget*> CustomPopup::triggerWidgets() const
{
    QList<QWidget*> triggers;
    for (const QPointer<QWidget>& trigger : m_triggers)
        if (trigger)
            triggers.append(trigger);
    return triggers;
}

void CustomPopup::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Without a window, or without a parent to filter it, there is nothing to install.
    QWidget* window = VLPluginMainWndBase::instance();
    if (!window || !parentWidget() || m_window == window)
        return;
    releaseWindow();
    m_window = window;
    m_window->installEventFilter(parentWidget());
}

void CustomPopup::hideEvent(QHideEvent* event)
{
    // Hidden without a close (by its owner), the pop-up must not keep the window's keys.
    releaseWindow();
    QWidget::hideEvent(event);
}

void CustomPopup::releaseWindow()
{
    if (m_window && parentWidget())
        m_window->removeEventFilter(parentWidget());
    m_window = nullptr;
}

void CustomPopup::closeEvent(QCloseEvent* event)
{
    if (m_locked) {
        event->ignore();
        return;
    }
    releaseWindow();
    QWidget* focus = focusWidget();
    if (focus && m_content && (focus == m_content || m_content->isAncestorOf(focus)))
        focus->clearFocus();
    if (auto* combo = qobject_cast<IconComboBox*>(parentWidget()))
        if (QWidget* remembered = combo->rememberedFocusWidget())
            remembered->setFocus(Qt::OtherFocusReason);
    event->accept();
}

void CustomPopup::mousePressEvent(QMouseEvent* event)
{
    // A press inside, or on a trigger, closes at most; it is not replayed to the widget
    // under the pointer. Any other outside press is, so that it reaches what it aimed at.
    const QPoint global = event->globalPosition().toPoint();
    bool keep = rect().contains(event->position().toPoint());
    for (const QPointer<QWidget>& trigger : m_triggers)
        if (trigger && QRect(trigger->mapToGlobal(QPoint(0, 0)), trigger->size()).contains(global))
            keep = true;
    setAttribute(Qt::WA_NoMouseReplay, keep);
    QWidget::mousePressEvent(event);
}

} // namespace VL
