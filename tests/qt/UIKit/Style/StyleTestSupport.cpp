#include "StyleTestSupport.h"

#include "VantorelStyle.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace VL::Test {

namespace {

    int g_argc = 1;
    char g_name[] = "StyleTest";
    char* g_argv[] = { g_name, nullptr };

    VantorelStyle* g_style = nullptr;

    void failOnWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        // The offscreen platform says so for window features it lacks (size hints of
        // top-level windows); that is no fault of the widgets.
        if (message.startsWith(QLatin1String("This plugin does not support propagateSizeHints")))
            return;
        if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
            ADD_FAILURE() << "Qt warning: " << message.toStdString();
    }

    class ApplicationEnvironment : public ::testing::Environment {
    public:
        void SetUp() override
        {
            m_application = std::make_unique<QApplication>(g_argc, g_argv);
            g_style = new VantorelStyle;
            QApplication::setStyle(g_style);
            m_previous = qInstallMessageHandler(failOnWarnings);
        }
        void TearDown() override
        {
            qInstallMessageHandler(m_previous);
            m_application.reset();
            g_style = nullptr;
        }

    private:
        std::unique_ptr<QApplication> m_application;
        QtMessageHandler m_previous = nullptr;
    };

    [[maybe_unused]] ::testing::Environment* const g_environment
        = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

} // namespace

VantorelStyle& style() { return *g_style; }

} // namespace VL::Test
