#pragma once
// Where a widget test writes its screenshots: the test's own build folder, which is where its
// program is built. Read at run time, so that no source names the folder it was built in.

#include <QCoreApplication>
#include <QString>

namespace VL::Test {

/// Needs the program's application object, as every screenshot test has.
inline QString screenshotPath(const QString& fileName)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + fileName;
}

} // namespace VL::Test
