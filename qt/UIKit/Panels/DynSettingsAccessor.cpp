/*
 * Binds one node name to a holder, so that reset and enable calls need no name; an update passes
 * only its source.
 */
#include "DynSettingsAccessor.h"

#include "SettingsHolder.h"

#include <QLatin1String>

namespace VL {

DynSettingsAccessor::DynSettingsAccessor(SettingsHolder* holder, const char* nodeName)
    : QObject(holder)
    , m_holder(holder)
    , m_nodeName(nodeName)
{
    // The holder's signal names no node, so it is repeated here for changes to other nodes too.
    if (m_holder)
        connect(m_holder, &SettingsHolder::settingsUpdated, this,
            &DynSettingsAccessor::settingsUpdated);
}

DynSettingsAccessor::~DynSettingsAccessor() = default;

void DynSettingsAccessor::updateSettings(const Settings* source)
{
    if (m_holder)
        m_holder->updateSettings(source);
}

void DynSettingsAccessor::resetSettings()
{
    if (m_holder)
        m_holder->resetSettings(QLatin1String(m_nodeName.constData(), m_nodeName.size()));
}

void DynSettingsAccessor::enableSettings(bool on)
{
    if (m_holder)
        m_holder->enableSettings(QLatin1String(m_nodeName.constData(), m_nodeName.size()), on);
}

} // namespace VL
