#include "DropToolButton.h"

#include "AbstractDropHandler.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPointer>

namespace VL {

DropToolButton::DropToolButton(const QString& format, QWidget* parent)
    : QToolButton(parent)
    , m_format(format)
{
    setAcceptDrops(true);
}

DropToolButton::~DropToolButton() = default;

void DropToolButton::setDropHandler(AbstractDropHandler* handler) { m_handler.reset(handler); }

bool DropToolButton::acceptDrag(QDropEvent* event) const
{
    if (!event->mimeData() || !event->mimeData()->hasFormat(m_format)) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    return true;
}

void DropToolButton::dragEnterEvent(QDragEnterEvent* event) { acceptDrag(event); }

void DropToolButton::dragMoveEvent(QDragMoveEvent* event)
{
    if (acceptDrag(event))
        update();
}

void DropToolButton::dragLeaveEvent(QDragLeaveEvent*) { update(); }

void DropToolButton::dropEvent(QDropEvent* event)
{
    if (!event->mimeData() || !event->mimeData()->hasFormat(m_format)) {
        event->ignore();
        return;
    }
    if (m_handler) {
        // A handler may ask the user first, in a loop of its own, and the button may be gone
        // once it returns.
        const QPointer<DropToolButton> self(this);
        m_handler->handleDrop(event);
        if (self == nullptr)
            return;
    } else {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }
    // The drag kept the pointer from reaching the button; clear its hover look once the
    // pointer has gone.
    if (!rect().contains(mapFromGlobal(QCursor::pos()))) {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(this, &leave);
    }
}

} // namespace VL
