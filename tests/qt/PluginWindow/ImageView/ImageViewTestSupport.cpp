/*
 * Registers the Qt test environment with GoogleTest during static initialization, and builds
 * screenshot paths inside the test build directory.
 */
#include "ImageViewTestSupport.h"

#include "QtTestEnvironment.h"

namespace VL::Test {

namespace {

    [[maybe_unused]] ::testing::Environment* const g_environment
        = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

} // namespace

QString screenshotPath(const QString& fileName)
{
    return QStringLiteral(QT_TESTCASE_BUILDDIR) + QLatin1Char('/') + fileName;
}

} // namespace VL::Test
