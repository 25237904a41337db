// The runner's sessions in a program without a QApplication, as in a host that is not a Qt
// program: each session makes the application, runs its loop and deletes it again.

#include "RunnerTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFile>

#include <gtest/gtest.h>

namespace VL::Test {
namespace own_application_session_test {

    void failOnWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        // The offscreen platform says so for window features it lacks.
        if (message.startsWith(QLatin1String("This plugin does not support")))
            return;
        if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
            ADD_FAILURE() << "Qt warning: " << message.toStdString();
    }

    class QtWarningsFail : public ::testing::Environment {
    public:
        void SetUp() override { m_previous = qInstallMessageHandler(failOnWarnings); }
        void TearDown() override { qInstallMessageHandler(m_previous); }

    private:
        QtMessageHandler m_previous = nullptr;
    };

    [[maybe_unused]] ::testing::Environment* const g_environment
        = ::testing::AddGlobalTestEnvironment(new QtWarningsFail);

    /// Counts the events that reach it.
    class EventProbe : public QObject {
    public:
        bool event(QEvent* event) override
        {
            if (event->type() == QEvent::User)
                ++received;
            return QObject::event(event);
        }
        int received = 0;
    };

    TEST(OwnApplicationSessionTest, TwoSessionsInARowEachMakeAndDeleteTheirApplication)
    {
        for (const uint8_t expected : { uint8_t(1), uint8_t(0) }) {
            SCOPED_TRACE(expected ? "accepted" : "cancelled");
            ASSERT_EQ(QCoreApplication::instance(), nullptr);
            RunnerTestUI ui;
            bool applicationWhileOpen = false;
            EventProbe probe;
            ui.script = [&](RunnerTestWindow& w) {
                applicationWhileOpen = qobject_cast<QApplication*>(QCoreApplication::instance());
                EXPECT_TRUE(UI_Qt::createdApplication());
                EXPECT_EQ(
                    QCoreApplication::arguments(), QStringList { QStringLiteral("oxplugin64") });
                if (expected)
                    w.accept();
                else
                    w.reject();
                // Queued after the close: the drain after the loop delivers it.
                QCoreApplication::postEvent(&probe, new QEvent(QEvent::User));
            };
            uint8_t accepted = 7;
            EXPECT_EQ(ui.runPluginSession(nullptr, nullptr, "Ondrix", &accepted), 0);
            EXPECT_EQ(accepted, expected);
            EXPECT_TRUE(applicationWhileOpen);
            EXPECT_EQ(QCoreApplication::instance(), nullptr)
                << "the session deletes its application";
            EXPECT_EQ(probe.received, 1) << "events left by the closed window are delivered";
            EXPECT_EQ(ui.log.size(), 3);
        }
    }

    /// Qt's warnings while it lives, in place of failing on them.
    class ExpectedWarnings {
    public:
        ExpectedWarnings() { m_previous = qInstallMessageHandler(record); }
        ~ExpectedWarnings() { qInstallMessageHandler(m_previous); }
        static QStringList& heard()
        {
            static QStringList messages;
            return messages;
        }

    private:
        static void record(QtMsgType, const QMessageLogContext&, const QString& message)
        {
            heard().append(message);
        }
        QtMessageHandler m_previous = nullptr;
    };

    TEST(OwnApplicationSessionTest, WithoutADisplayTheSessionFailsAndTheProcessGoesOn)
    {
        // Qt would abort the whole process (the host's) for want of a display: when the check
        // finds none, and when the platform the check let pass cannot start after all (here
        // one that does not exist; a display that goes away between the check and Qt's
        // connection alike).
        struct Case {
            const char* name;
            const char* platform;
            bool qtWarns;
        };
        const Case cases[] = {
            { "no display", "xcb", false },
            { "a platform that does not start", "nosuchplatform", true },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
            const QByteArray display = qgetenv("DISPLAY");
            const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
            qputenv("QT_QPA_PLATFORM", c.platform);
            qunsetenv("DISPLAY");
            qunsetenv("WAYLAND_DISPLAY");
            RunnerTestUI ui;
            uint8_t accepted = 1;
            int plugin = 0;
            int about = 0;
            {
                ExpectedWarnings warnings;
                ExpectedWarnings::heard().clear();
                plugin = ui.runPluginSession(nullptr, nullptr, "Ondrix", &accepted);
                about = ui.runAboutSession(nullptr, nullptr);
            }
            qputenv("QT_QPA_PLATFORM", platform);
            if (display.isEmpty())
                qunsetenv("DISPLAY");
            else
                qputenv("DISPLAY", display);
            if (!wayland.isEmpty())
                qputenv("WAYLAND_DISPLAY", wayland);
            EXPECT_EQ(plugin, 1);
            EXPECT_EQ(accepted, 0);
            EXPECT_EQ(about, 1);
            EXPECT_EQ(QCoreApplication::instance(), nullptr);
            EXPECT_TRUE(ui.log.empty()) << "no window was made";
            EXPECT_EQ(!ExpectedWarnings::heard().isEmpty(), c.qtWarns)
                << ExpectedWarnings::heard().join(QLatin1Char('\n')).toStdString();
        }
    }

    TEST(OwnApplicationSessionTest, AnUnbuiltWindowDeletesTheApplicationAtOnce)
    {
        RunnerTestUI ui;
        ui.built = false;
        uint8_t accepted = 1;
        EXPECT_EQ(ui.runPluginSession(nullptr, nullptr, "Ondrix", &accepted), 1);
        EXPECT_EQ(accepted, 0);
        EXPECT_EQ(QCoreApplication::instance(), nullptr);
    }

    TEST(OwnApplicationSessionTest, TheAboutSessionInstallsTheStyleAndDeletesItsApplication)
    {
        RunnerTestUI ui;
        bool styled = false;
        ui.aboutScript = [&](QDialog& dialog) {
            // The style's resources hold the sheet: it exists once the style was made.
            QFile sheet(QStringLiteral(":/qss/vantorel.qss"));
            styled = sheet.open(QIODevice::ReadOnly)
                && qApp->styleSheet() == QString::fromUtf8(sheet.readAll())
                && !qApp->styleSheet().isEmpty();
            dialog.reject();
        };
        EXPECT_EQ(ui.runAboutSession(nullptr, nullptr), 0);
        EXPECT_TRUE(styled);
        EXPECT_TRUE(ui.about.isNull());
        EXPECT_EQ(QCoreApplication::instance(), nullptr);
    }

} // namespace
} // namespace VL::Test
