#include "QtTestEnvironment.h"

#include <QApplication>

namespace VL::Test {

namespace {

    int g_argc = 1;
    char g_name[] = "QtTest";
    char* g_argv[] = { g_name, nullptr };

    void failOnWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        // The offscreen platform says so for window features it lacks (size hints of
        // top-level windows, raising the tool-tip window); that is no fault of the widgets.
        if (message.startsWith(QLatin1String("This plugin does not support")))
            return;
        if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
            ADD_FAILURE() << "Qt warning: " << message.toStdString();
    }

} // namespace

QtTestEnvironment::QtTestEnvironment() = default;

QtTestEnvironment::~QtTestEnvironment() = default;

void QtTestEnvironment::SetUp()
{
    m_application = std::make_unique<QApplication>(g_argc, g_argv);
    started();
    m_previous = qInstallMessageHandler(failOnWarnings);
}

void QtTestEnvironment::TearDown()
{
    qInstallMessageHandler(m_previous);
    m_application.reset();
}

} // namespace VL::Test
