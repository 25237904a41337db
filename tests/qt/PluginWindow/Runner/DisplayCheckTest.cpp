// Whether Qt's platform could open a display: asked before the runner makes a QApplication,
// because Qt ends the host's process when it cannot.

#include "DisplayCheck.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace VL {
namespace display_check_test {

    /// Sets (or, with nullptr, removes) environment variables, and puts them back when it goes.
    class ScopedEnvironment {
    public:
        // Applies the list front to back, saving each old value just before changing it. Names
        // must differ within one list: the destructor also restores front to back, so a repeated
        // name would end with the value set by its first entry.
        ScopedEnvironment(std::initializer_list<std::pair<const char*, const char*>> values)
        {
            for (const auto& [name, value] : values) {
                const char* old = std::getenv(name);
                // Copied into a string because a later `setenv` or `unsetenv` may invalidate the
                // pointer from `getenv`. An unset variable is kept as `nullopt`, distinct from one
                // set to an empty string.
                m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
                if (value != nullptr)
                    ::setenv(name, value, 1);
                else
                    ::unsetenv(name);
            }
        }
        ~ScopedEnvironment()
        {
            for (const auto& [name, value] : m_saved) {
                if (value)
                    ::setenv(name.c_str(), value->c_str(), 1);
                else
                    ::unsetenv(name.c_str());
            }
        }

    private:
        // Name and earlier value; `nullopt` means the variable did not exist and is removed again.
        std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
    };

    /// A listening Unix socket, standing in for a Wayland compositor.
    class ListeningSocket {
    public:
        // Never accepts: a client's `connect` to a listening Unix stream socket succeeds once it
        // is queued, which is enough for a connection probe.
        explicit ListeningSocket(const std::string& path)
        {
            m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            // `address` starts zeroed and its last byte is left alone, so the path stays
            // terminated.
            std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
            // The chain stops at the first failing call, so the flag is true only when the socket
            // was created, bound and is listening.
            listening = m_fd >= 0
                && ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0
                && ::listen(m_fd, 1) == 0;
        }
        ~ListeningSocket()
        {
            if (m_fd >= 0)
                ::close(m_fd);
        }
        bool listening = false;

    private:
        int m_fd = -1;
    };

    TEST(DisplayCheckTest, AWindowNeedsAPlatformThatCanOpenItsDisplay)
    {
        // Declared before `compositor`, so the socket is closed before the directory and the
        // socket file in it are removed.
        QTemporaryDir runtime;
        ASSERT_TRUE(runtime.isValid());
        const std::string runtimePath = runtime.path().toStdString();
        // The file name matches the relative "wayland-test" in the table, which resolves through
        // XDG_RUNTIME_DIR; another case passes this whole path instead.
        const std::string absoluteSocket = runtimePath + "/wayland-test";
        ListeningSocket compositor(absoluteSocket);
        ASSERT_TRUE(compositor.listening);

        struct Case {
            const char* name;
            const char* platform; ///< QT_QPA_PLATFORM; nullptr: unset
            const char* display;
            const char* wayland;
            const char* expected; ///< nullptr: usable; else a part of the reason
        };
        // One usable platform is enough: "xcb;offscreen" passes without DISPLAY, and the default
        // platforms pass with ":65001" because the compositor's socket answers.
        const Case cases[] = {
            { "offscreen needs no display", "offscreen", nullptr, nullptr, nullptr },
            { "minimal with options", "minimal:enable_fonts", nullptr, nullptr, nullptr },
            { "xcb without DISPLAY", "xcb", nullptr, nullptr, "DISPLAY is not set" },
            { "xcb with no server", "xcb", ":65001", nullptr,
                "cannot connect to the X display \":65001\"" },
            { "the default platforms without either", nullptr, nullptr, nullptr,
                "WAYLAND_DISPLAY is not set" },
            { "the default platforms with a compositor", nullptr, ":65001", "wayland-test",
                nullptr },
            { "wayland without its socket", "wayland", nullptr, "wayland-gone",
                "cannot connect to the Wayland display" },
            { "wayland with an absolute socket path", "wayland-egl", nullptr,
                absoluteSocket.c_str(), nullptr },
            { "a fallback that needs none", "xcb;offscreen", nullptr, nullptr, nullptr },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Lives for one pass of the loop, so each case starts from the original environment.
            // The runtime directory is replaced too, so "wayland-gone" is looked up in the
            // temporary directory and not in the session running the test.
            const ScopedEnvironment environment { { "QT_QPA_PLATFORM", c.platform },
                { "DISPLAY", c.display }, { "WAYLAND_DISPLAY", c.wayland },
                { "XDG_RUNTIME_DIR", runtimePath.c_str() } };
            const QString problem = VL_DisplayProblem();
            if (c.expected == nullptr) {
                EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
            } else {
                // A failure needs both the common opening and the case's own reason, so a refusal
                // for another cause doesn't pass.
                EXPECT_TRUE(problem.startsWith(QStringLiteral("no display to open the window on")))
                    << problem.toStdString();
                EXPECT_TRUE(problem.contains(QString::fromUtf8(c.expected)))
                    << problem.toStdString();
            }
        }
    }

} // namespace
} // namespace VL
