/*
 * Owns the one QApplication of the test program. A global environment makes it before the tests
 * and deletes it after them, and a test may replace it in between through the two functions.
 */
#include "UIKitTestSupport.h"

#include <QApplication>
#include <QSettings>

#include <memory>

namespace VL::Test {

namespace {

    // QApplication keeps referring to its arguments for as long as it lives, so they have static
    // storage.
    int g_argc = 1;
    char g_name[] = "UIKitTest";
    char* g_argv[] = { g_name, nullptr };

    std::unique_ptr<QApplication> g_application;

    class ApplicationEnvironment : public ::testing::Environment {
    public:
        void SetUp() override { createApplication(); }
        void TearDown() override { g_application.reset(); }
    };

    [[maybe_unused]] ::testing::Environment* const g_environment
        = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

} // namespace

void deleteApplication() { g_application.reset(); }

void createApplication()
{
    if (!g_application)
        g_application = std::make_unique<QApplication>(g_argc, g_argv);
}

void TemporaryStoreTest::SetUp()
{
    ASSERT_TRUE(m_storeDir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_storeDir.path());
}

} // namespace VL::Test
