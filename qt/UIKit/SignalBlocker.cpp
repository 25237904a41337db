/*
 * Saves the state that `blockSignals` returns and restores it later, so blockers on one object can
 * nest.
 */
#include "SignalBlocker.h"

#include <QObject>

namespace VL {

SignalBlocker::SignalBlocker(QObject* object)
    : m_object(object)
{
    if (m_object)
        m_wasBlocked = m_object->blockSignals(true);
}

SignalBlocker::~SignalBlocker()
{
    if (m_object)
        m_object->blockSignals(m_wasBlocked);
}

} // namespace VL
