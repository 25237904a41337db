#include "AutoQSettings.h"

#include "VLApplication.h"
#include "VLBaseApp.h"

namespace VL {

namespace {

    QString appText(const char* text) { return text ? QString::fromLocal8Bit(text) : QString(); }

} // namespace

AutoQSettings::AutoQSettings()
    : AutoQSettings(*appInstance())
{
}

AutoQSettings::AutoQSettings(Application& app)
    : QSettings(appText(app.getOrganizationName()), appText(app.getApplicationName()))
{
    const QString version = appText(app.getVersion(false));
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
