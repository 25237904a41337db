#pragma once
// Where a widget test writes its screenshots: the test's own build folder.

#include <QString>

namespace VL::Test {

/// Inline, so that the build folder is the including test's, not this library's.
inline QString screenshotPath(const QString& fileName)
{
    return QStringLiteral(QT_TESTCASE_BUILDDIR) + QLatin1Char('/') + fileName;
}

} // namespace VL::Test
