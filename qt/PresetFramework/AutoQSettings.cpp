/*
 * Opens the settings under the running application's organisation and name and stays inside a
 * group named after its version, if it has one, until destruction, so callers' keys are kept per
 * version.
 */
#include "AutoQSettings.h"

#include "VLBaseApp.h"

namespace VL {

namespace {

    QString appText(const char* text) { return text ? QString::fromLocal8Bit(text) : QString(); }

} // namespace

AutoQSettings::AutoQSettings()
    : QSettings(
        appText(appInstance()->getOrganizationName()), appText(appInstance()->getApplicationName()))
{
    const QString version = appText(appInstance()->getVersion(false));
    if (!version.isEmpty()) {
        beginGroup(version);
        m_inVersionGroup = true;
    }
}

AutoQSettings::~AutoQSettings()
{
    if (m_inVersionGroup)
        endGroup();
}

} // namespace VL
