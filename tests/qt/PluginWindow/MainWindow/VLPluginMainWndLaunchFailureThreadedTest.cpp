// A preview launch that throws: the window says why in its log and on its status line, frees
// its mutex, and the next launch renders and gives the status line back. Threaded: the renders
// run on the execution manager's worker.

#include "MainWindowTestSupport.h"

#include "CmdExecutionManager.h"
#include "StatusFrame.h"
#include "VLErrors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMutex>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>

namespace VL::Test {

namespace vl_plugin_main_wnd_launch_failure_threaded_test {

    /// The fake context, whose next launches throw while `throwing` counts them down.
    class ThrowingContext : public FakeContext {
    public:
        ThrowingContext(CommandScript& script, std::atomic<int>& throwing)
            : FakeContext(script)
            , m_throwing(throwing)
        {
        }
        void normalizeParameters() override
        {
            if (m_throwing.load() > 0) {
                --m_throwing;
                VL_Throw(VLE_ALLOC_ERROR, "no room for the preview", __FILE__, __LINE__);
            }
            FakeContext::normalizeParameters();
        }

    private:
        std::atomic<int>& m_throwing;
    };

    /// The test application whose contexts throw while `throwing` counts.
    class ThrowingApp : public TestPluginApp {
    public:
        explicit ThrowingApp(CommandScript& script)
            : TestPluginApp(script)
            , m_script(script)
        {
        }
        VLBaseCmdContext* createCmdContext() override
        {
            return new ThrowingContext(m_script, throwing);
        }

        std::atomic<int> throwing { 0 };

    private:
        CommandScript& m_script;
    };

    /// The test window with a status frame under its view, showing the image's description.
    class StatusWindow : public TestWindow {
    public:
        using TestWindow::TestWindow;
        void initWindow() override
        {
            TestWindow::initWindow();
            status = new StatusFrame(centralWidget());
            status->setLayout(status->createInfoArea());
            centralWidget()->layout()->addWidget(status);
            status->updateFrame(getView(), false);
        }
        QString statusLine() const
        {
            const auto* line = status->findChild<QLabel*>(QStringLiteral("infoLabel"));
            return line != nullptr ? line->text() : QString();
        }

        StatusFrame* status = nullptr;
    };

    /// The window's log lines, kept while it lives; other messages go where they went.
    class WindowLog {
    public:
        WindowLog()
        {
            s_lines = &lines;
            m_previous = qInstallMessageHandler(&WindowLog::handle);
            s_previous = m_previous;
        }
        ~WindowLog()
        {
            qInstallMessageHandler(m_previous);
            s_lines = nullptr;
        }

        QStringList lines;

    private:
        static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
        {
            if (s_lines != nullptr && context.category != nullptr
                && QLatin1String(context.category) == QLatin1String("vl.window")) {
                s_lines->append(text);
                return;
            }
            if (s_previous != nullptr)
                s_previous(type, context, text);
        }

        static inline QStringList* s_lines = nullptr;
        static inline QtMessageHandler s_previous = nullptr;
        QtMessageHandler m_previous = nullptr;
    };

    class LaunchFailureThreadedTest : public WindowFixture {
    protected:
        void SetUp() override
        {
            WindowFixture::SetUp();
            dropWindow();
            VL_SetWindowApplication(nullptr);
            m_throwingApp = std::make_unique<ThrowingApp>(m_script);
            m_throwingApp->setImages(120, 90);
            VL_SetWindowApplication(m_throwingApp.get());
        }
        void TearDown() override
        {
            m_script.release();
            if (m_statusWindow != nullptr && m_statusWindow->getExecutionManager() != nullptr)
                // Whether a render was running to abort does not matter here.
                m_statusWindow->getExecutionManager()->abortCommand();
            m_statusWindow.reset();
            WindowFixture::TearDown();
            m_throwingApp.reset();
        }
        StatusWindow& openStatusWindow()
        {
            m_statusWindow = std::make_unique<StatusWindow>(testParams());
            m_statusWindow->initWindow();
            m_statusWindow->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(m_statusWindow.get()));
            // Launched at once: a launch that throws does so inside the window's call.
            m_statusWindow->getExecutionManager()->setLaunchDelay(0, true);
            m_statusWindow->getExecutionManager()->setLaunchDelay(0, false);
            return *m_statusWindow;
        }
        bool idle() const { return !m_statusWindow->isCommandRunning(); }

        std::unique_ptr<ThrowingApp> m_throwingApp;
        std::unique_ptr<StatusWindow> m_statusWindow;
    };

TEST_F(LaunchFailureThreadedTest, AThrowingLaunchIsReportedAndTheNextOneRenders)
{
    const struct {
        const char* entry;
        std::function<void(StatusWindow&)> call;
    } entries[] = {
        { "execute", [](StatusWindow& w) { w.execute(); } },
        { "executeForced", [](StatusWindow& w) { w.executeForced(); } },
        { "submitAndExecute", [](StatusWindow& w) { w.submitAndExecute(); } },
    };
    StatusWindow& window = openStatusWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_script.runs() > 0 && idle(); }));
    const QString description = window.statusLine();
    ASSERT_FALSE(description.trimmed().isEmpty());
    int offset = 0;
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.entry);
        // New settings each time, so that every entry launches a render.
        setOffset(*window.getSettings(), ++offset);
        const int runs = m_script.runs();
        {
            WindowLog log;
            m_throwingApp->throwing = 1;
            entry.call(window);
            ASSERT_EQ(m_throwingApp->throwing.load(), 0) << "the launch threw";
            ASSERT_EQ(log.lines.size(), 1);
            EXPECT_TRUE(log.lines[0].contains(QStringLiteral("no room for the preview")))
                << log.lines[0].toStdString();
            EXPECT_TRUE(window.statusLine().contains(QStringLiteral("no room for the preview")))
                << window.statusLine().toStdString();
        }
        {
            const std::unique_lock<QMutex> free(window.mutex(), std::try_to_lock);
            EXPECT_TRUE(free.owns_lock()) << "the window mutex was let go";
        }
        EXPECT_EQ(m_script.runs(), runs);

        // The next launch of the same kind renders and the status line describes the image again.
        setOffset(*window.getSettings(), ++offset);
        entry.call(window);
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_script.runs() > runs && idle(); }));
        EXPECT_EQ(window.statusLine(), description);
    }
}

} // namespace

} // namespace VL::Test
