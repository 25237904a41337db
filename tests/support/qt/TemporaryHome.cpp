/*
 * Creates a unique temporary folder and redirects the environment into it before Qt's test paths
 * are switched on.
 */
#include "TemporaryHome.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>

namespace VL::Test {

QTemporaryDir* isolateHome()
{
    auto* home = new QTemporaryDir();
    if (!home->isValid())
        std::abort();
    const QByteArray path = QFile::encodeName(home->path());
    qputenv("HOME", path);
    // The three subfolders are only named here, not created.
    qputenv("XDG_DATA_HOME", path + "/data");
    qputenv("XDG_CONFIG_HOME", path + "/config");
    qputenv("XDG_CACHE_HOME", path + "/cache");
    QStandardPaths::setTestModeEnabled(true);
    return home;
}

} // namespace VL::Test
