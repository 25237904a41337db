/*
 * Probes, ahead of Qt, whether a platform it would try has a display that accepts a connection.
 * The environment becomes an ordered list, and each xcb or wayland entry goes to its own probe
 * until one entry reports no problem. An empty string means success throughout, so the gathered
 * reasons reach the caller only when every entry failed. Probes close what they open and keep
 * nothing between calls.
 */
#include "DisplayCheck.h"

#include <QByteArray>
#include <QList>

#include <xcb/xcb.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace VL {

namespace {

    /// Empty when the X server named by DISPLAY accepts a connection (with its authority).
    QString x11Problem()
    {
        const QByteArray display = qgetenv("DISPLAY");
        if (display.isEmpty())
            return QStringLiteral("DISPLAY is not set");
        int screen = 0;
        xcb_connection_t* connection = xcb_connect(display.constData(), &screen);
        // xcb_connect returns a non-null object even on failure, so the error is read from it,
        // before the disconnect frees it.
        const int error = xcb_connection_has_error(connection);
        xcb_disconnect(connection);
        if (error != 0)
            return QStringLiteral("cannot connect to the X display \"%1\"")
                .arg(QString::fromLocal8Bit(display));
        return QString();
    }

    /// Empty when the Wayland compositor's socket accepts a connection.
    [[nodiscard]] QString waylandProblem()
    {
        const QByteArray name = qgetenv("WAYLAND_DISPLAY");
        if (name.isEmpty())
            return QStringLiteral("WAYLAND_DISPLAY is not set");
        QByteArray path = name;
        if (!name.startsWith('/')) {
            const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
            if (runtime.isEmpty())
                return QStringLiteral("XDG_RUNTIME_DIR is not set for WAYLAND_DISPLAY");
            // "wayland-0" under "/run/user/1000" becomes "/run/user/1000/wayland-0"; an absolute
            // name is used as it stands.
            path = runtime + '/' + name;
        }
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // Equality is refused too: the copy below adds no terminator and relies on a zeroed byte
        // left after the path.
        if (path.size() >= qsizetype(sizeof(address.sun_path)))
            return QStringLiteral("the Wayland socket's path is too long");
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool connected = fd >= 0
            && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
        if (fd >= 0)
            ::close(fd);
        if (!connected)
            return QStringLiteral("cannot connect to the Wayland display \"%1\"")
                .arg(QString::fromLocal8Bit(path));
        return QString();
    }

} // namespace

QList<QByteArray> VL_DisplayPlatforms()
{
    QList<QByteArray> platforms = qgetenv("QT_QPA_PLATFORM").split(';');
    // Splitting an unset variable yields one empty entry, which would otherwise keep the default
    // below from applying.
    platforms.removeAll(QByteArray());
    if (platforms.isEmpty())
        platforms = { "xcb", "wayland" };
    return platforms;
}

QString VL_DisplayProblem()
{
    const QList<QByteArray> platforms = VL_DisplayPlatforms();
    QStringList problems;
    for (QByteArray platform : platforms) {
        // "name:option=value,..." names the platform before its options.
        const qsizetype options = platform.indexOf(':');
        if (options >= 0)
            platform.truncate(options);
        platform = platform.trimmed();
        QString problem;
        // Any other platform leaves the problem empty and so counts as startable without a probe.
        if (platform == "xcb")
            problem = x11Problem();
        else if (platform.startsWith("wayland"))
            problem = waylandProblem();
        if (problem.isEmpty())
            return QString();
        problems.append(problem);
    }
    // With neither variable set, the brackets hold "DISPLAY is not set; WAYLAND_DISPLAY is not
    // set".
    return QStringLiteral("no display to open the window on (%1)")
        .arg(problems.join(QStringLiteral("; ")));
}

} // namespace VL
