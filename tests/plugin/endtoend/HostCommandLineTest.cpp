// The built library run by the stand-in host's command line, as a user runs `oxhost`: an output
// named by the process's standard output goes where the shell sent it, and a window asked for
// where no window can be seen is refused at once instead of waiting for an answer.

#include "OXHostCommandLine.h"
#include "PluginTestDocuments.h"
#include "TestPaths.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

namespace host_command_line_test {
namespace hostCommandLine {

    /// No other host may live while the command line makes its own: none is loaded here.
    class HostCommandLineTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            clearPluginStore();
            ASSERT_TRUE(m_dir.isValid());
        }
        void TearDown() override { clearPluginStore(); }

        QString path(const char* name) const { return m_dir.filePath(name); }

        int run(QStringList arguments)
        {
            m_err.clear();
            QString out;
            QTextStream outStream(&out);
            QTextStream errStream(&m_err);
            arguments.prepend("oxhost");
            return oxhostRunCommandLine(arguments, outStream, errStream);
        }

        QStringList render(const QString& output) const
        {
            return { "--plugin", OX_PLUGIN_PATH, "--canvas", "32x20", "--out", output };
        }

        QTemporaryDir m_dir;
        QString m_err;
    };

    /// The process's standard output goes to `fd` while it lives.
    class StdoutTo {
    public:
        explicit StdoutTo(int fd)
        {
            std::cout.flush();
            std::fflush(stdout);
            m_saved = ::dup(STDOUT_FILENO);
            EXPECT_EQ(::dup2(fd, STDOUT_FILENO), STDOUT_FILENO);
        }
        ~StdoutTo()
        {
            std::fflush(stdout);
            ::dup2(m_saved, STDOUT_FILENO);
            ::close(m_saved);
        }
        StdoutTo(const StdoutTo&) = delete;
        StdoutTo& operator=(const StdoutTo&) = delete;

    private:
        int m_saved = -1;
    };

    TEST_F(HostCommandLineTest, TheRenderGoesToStandardOutputRedirectedToAFileOrAPipe)
    {
        ASSERT_EQ(run(render(path("plain.png"))), 0) << m_err.toStdString();
        const QImage plain(path("plain.png"));
        ASSERT_FALSE(plain.isNull());

        for (const bool pipe : { false, true }) {
            SCOPED_TRACE(pipe ? "a pipe" : "a file");
            int ends[2] = { -1, -1 };
            const QByteArray file = QFile::encodeName(path("redirected.png"));
            if (pipe)
                ASSERT_EQ(::pipe(ends), 0);
            else
                ends[1] = ::open(file.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ASSERT_GE(ends[1], 0);
            int code = -1;
            {
                const StdoutTo redirected(ends[1]);
                code = run(render(QStringLiteral("/dev/stdout")));
            }
            ::close(ends[1]);
            ASSERT_EQ(code, 0) << m_err.toStdString();
            QByteArray written;
            if (pipe) {
                char buffer[4096];
                for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
                    written.append(buffer, qsizetype(n));
                ::close(ends[0]);
            } else {
                QFile f(path("redirected.png"));
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                written = f.readAll();
            }
            EXPECT_EQ(QImage::fromData(written, "PNG"), plain);
        }
    }

    TEST_F(HostCommandLineTest, TheWindowWhereNoneCanBeSeenEndsWithItsReason)
    {
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        qputenv("QT_QPA_PLATFORM", "offscreen");
        const int code = run(render(path("out.png")) << "--dialog");
        qputenv("QT_QPA_PLATFORM", platform);
        EXPECT_EQ(code, 1);
        EXPECT_TRUE(m_err.startsWith(QStringLiteral(
            "oxhost: --dialog needs a window that can be seen and answered, and QT_QPA_PLATFORM "
            "names \"offscreen\"")))
            << m_err.toStdString();
        EXPECT_FALSE(QFile::exists(path("out.png")));
    }

} // namespace hostCommandLine
} // namespace
