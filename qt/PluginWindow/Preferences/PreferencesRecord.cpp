/*
 * Gives the pages a copy of the current window's record, or a default one without a window, and
 * opens and closes the nested store groups a page writes into.
 */
#include "PreferencesRecord_p.h"

#include "VLPluginMainWndBase.h"

namespace VL {

VLPluginMainWndParams VL_PreferenceRecord()
{
    if (const VLPluginMainWndBase* window = VLPluginMainWndBase::instance())
        return window->getParams();
    return VLPluginMainWndParams(QSize(), QString());
}

PreferenceWriteGroup::PreferenceWriteGroup(QSettings& store, const QString& page)
    : m_store(store)
{
    m_store.beginGroup(QStringLiteral("Preferences"));
    m_store.beginGroup(page);
}

PreferenceWriteGroup::~PreferenceWriteGroup()
{
    m_store.endGroup();
    m_store.endGroup();
}

} // namespace VL
