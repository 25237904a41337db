/*
 * Keeps a pointer to the current main window, set on construction and cleared on destruction, and
 * builds the path of the user's presets folder from the application's name and version.
 */
#include "VLPluginMainWnd.h"

#include "SharedResource.h"
#include "VLBaseApp.h"

#include <QDir>
#include <QStandardPaths>

namespace VL {

namespace {

    VLPluginMainWnd* g_current = nullptr;

    QString appText(const char* text) { return text ? QString::fromLocal8Bit(text) : QString(); }

} // namespace

VLPluginMainWnd::VLPluginMainWnd(QObject* parent)
    : QObject(parent)
{
    g_current = this;
}

VLPluginMainWnd::~VLPluginMainWnd()
{
    // With A constructed before B, destroying A must leave B current.
    if (g_current == this)
        g_current = nullptr;
    SharedResource::clearDetachedRegistry();
}

VLPluginMainWnd* VLPluginMainWnd::instance() { return g_current; }

Settings* VLPluginMainWnd::getSettings() const { return nullptr; }

void VLPluginMainWnd::presetsFolder(QString& out, bool, bool) const
{
    // The per-user application data ($XDG_DATA_HOME, else ~/.local/share, on Linux).
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    Application* app = appInstance();
    // The closing slash lets callers append a folder name directly, as in
    // "<data>/<name>/<version>/Presets/" followed by "Palettes".
    out = QDir::toNativeSeparators(data + QLatin1Char('/') + appText(app->getApplicationName())
        + QLatin1Char('/') + appText(app->getVersion(false)) + QStringLiteral("/Presets/"));
}

} // namespace VL
