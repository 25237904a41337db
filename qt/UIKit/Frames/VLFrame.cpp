/*
 * Restyles a framed panel whenever its type number changes.
 */
#include "VLFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStyle>

namespace VL {

VLFrame::VLFrame(QWidget* parent)
    : QFrame(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void VLFrame::setFrameType(int type)
{
    if (type == m_frameType)
        return;
    m_frameType = type;
    QStyle* current = style();
    current->unpolish(this);
    // Before the first polish there is nothing to renew; the style's ordinary polish then reads
    // the new type.
    if (testAttribute(Qt::WA_WState_Polished))
        current->polish(this);
    QEvent changed(QEvent::StyleChange);
    QCoreApplication::sendEvent(this, &changed);
}

} // namespace VL
