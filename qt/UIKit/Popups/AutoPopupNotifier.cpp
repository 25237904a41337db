/*
 * Brackets a scope with two events to one pop-up, chosen at construction. The destructor notifies
 * that same pop-up even if another has become active, so the object must be created before the
 * dialog opens.
 */
#include "AutoPopupNotifier.h"

#include <QApplication>
#include <QEvent>

namespace VL {

namespace {

    struct PopupEventTypes {
        int lock = QEvent::registerEventType();
        int unlock = QEvent::registerEventType();
    };

    // One shared pair for the process: each registration yields a new number, and sender and
    // receiver must compare the same ones.
    const PopupEventTypes& popupEventTypes()
    {
        static const PopupEventTypes types;
        return types;
    }

} // namespace

int AutoPopupNotifier::lockEventType() { return popupEventTypes().lock; }

int AutoPopupNotifier::unlockEventType() { return popupEventTypes().unlock; }

AutoPopupNotifier::AutoPopupNotifier(int enterType, int exitType)
    : m_popup(QApplication::activePopupWidget())
    , m_exitType(exitType)
{
    if (!m_popup)
        return;
    QEvent enter(static_cast<QEvent::Type>(enterType));
    QCoreApplication::sendEvent(m_popup, &enter);
}

AutoPopupNotifier::~AutoPopupNotifier()
{
    // The pointer turns null by itself if the pop-up was deleted during the scope.
    if (!m_popup || m_exitType == 0)
        return;
    QEvent exit(static_cast<QEvent::Type>(m_exitType));
    QCoreApplication::sendEvent(m_popup, &exit);
}

PopupAutoLock::PopupAutoLock()
    : AutoPopupNotifier(lockEventType(), unlockEventType())
{
}

PopupAutoShow::PopupAutoShow()
    : AutoPopupNotifier(QEvent::None, QEvent::Show)
{
}

} // namespace VL
