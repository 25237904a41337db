/*
 * Puts a widget on the combo's own list view and lets QComboBox open and close the drop-down
 * around it. setPopupWidget() prepares view and container, and showPopup() fits the view to the
 * widget each time.
 */
#include "ComboPopup.h"

#include "ComboPopupView.h"

namespace VL {

ComboPopup::ComboPopup(QWidget* parent)
    : QComboBox(parent)
{
}

ComboPopup::~ComboPopup() = default;

void ComboPopup::setPopupWidget(QWidget* widget)
{
    setView(new ComboPopupView);
    // The container becomes the view's parent in setView(), so it can be looked up only now.
    QAbstractItemView* list = view();
    QWidget* container = list ? list->parentWidget() : nullptr;
    if (QWidget* owner = parentWidget()) {
        if (list)
            list->installEventFilter(owner);
        if (container)
            container->installEventFilter(owner);
    }
    addItem(QString());
    m_popupWidget = widget;
    if (widget)
        widget->setParent(list ? static_cast<QWidget*>(list) : this);
    if (container)
        container->setWindowFlags(
            container->windowFlags() | Qt::FramelessWindowHint | Qt::SplashScreen);
    if (widget)
        widget->hide();
}

void ComboPopup::removePopupWidget()
{
    // The view and the empty item stay behind.
    delete m_popupWidget;
    m_popupWidget = nullptr;
}

void ComboPopup::showPopup()
{
    QWidget* widget = m_popupWidget;
    if (widget) {
        widget->setUpdatesEnabled(false);
        widget->show();
        // Must precede the base call, which sizes the drop-down from its view.
        view()->setFixedSize(widget->size());
    }
    QComboBox::showPopup();
    if (widget)
        widget->setUpdatesEnabled(true);
    emit popupToggled(true);
}

void ComboPopup::hidePopup()
{
    QComboBox::hidePopup();
    // Emitted at each call, even with nothing open, so handlers must accept a repeated false.
    emit popupToggled(false);
}

} // namespace VL
