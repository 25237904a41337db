#pragma once
// What a user's folders may hold where a file is expected, for the tests of the readers of
// presets and settings: a pipe, a socket, a link to a device, a link to a pipe, a folder and a
// sparse file larger than any such file (which costs no disk). Header only, for programs
// linking Qt.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace VL::Test {

enum class SpecialKind { Fifo, Socket, LinkToDevice, LinkToFifo, Folder, Oversized };

/// One kind, and a fragment of the reason it is refused for (in the gate's words).
struct SpecialCase {
    const char* name;
    SpecialKind kind;
    const char* reason;
};

/// Every kind, with its reason. `Oversized` is a sparse file one byte over 64 MiB.
inline const std::vector<SpecialCase>& specialCases()
{
    static const std::vector<SpecialCase> cases = {
        { "pipe", SpecialKind::Fifo, "It is a pipe (FIFO), not a regular file." },
        { "socket", SpecialKind::Socket, "It is a socket, not a regular file." },
        { "link to the null device", SpecialKind::LinkToDevice,
            "It is a device, not a regular file." },
        { "link to a pipe", SpecialKind::LinkToFifo, "It is a pipe (FIFO), not a regular file." },
        { "folder", SpecialKind::Folder, "It is a folder, not a file." },
        { "sparse file over the limit", SpecialKind::Oversized, "The file is larger than 64 MiB" },
    };
    return cases;
}

/// Makes `kind` at `path`, where nothing is; false when it cannot be made. A link's pipe is
/// made beside it, at `path` + ".target".
inline bool makeSpecial(const QString& path, SpecialKind kind)
{
    const QByteArray native = QFile::encodeName(path);
    switch (kind) {
    case SpecialKind::Fifo:
        return ::mkfifo(native.constData(), 0600) == 0;
    case SpecialKind::Socket: {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        if (size_t(native.size()) >= sizeof(address.sun_path))
            return false;
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0)
            return false;
        const bool bound
            = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
        ::close(fd);
        return bound;
    }
    case SpecialKind::LinkToDevice:
        return ::symlink("/dev/null", native.constData()) == 0;
    case SpecialKind::LinkToFifo: {
        const QByteArray target = native + ".target";
        return ::mkfifo(target.constData(), 0600) == 0
            && ::symlink(target.constData(), native.constData()) == 0;
    }
    case SpecialKind::Folder:
        return ::mkdir(native.constData(), 0700) == 0;
    case SpecialKind::Oversized: {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.resize(qint64(64) * 1024 * 1024 + 1);
    }
    }
    return false;
}

/// `makeSpecial`, for paths that may be too long for a socket: a socket's address holds at most
/// 107 bytes of its path, and such a case is left out with a note on the output. False when
/// nothing was made (any other kind that cannot be made fails the test).
inline bool makeSpecialUnlessTooLong(const QString& path, SpecialKind kind)
{
    if (makeSpecial(path, kind))
        return true;
    if (kind == SpecialKind::Socket && QFile::encodeName(path).size() > 107) {
        std::cout << "Left out: a socket at " << path.toStdString()
                  << ", a path too long for its address" << std::endl;
        return false;
    }
    ADD_FAILURE() << "cannot make the special file " << path.toStdString();
    return false;
}

/// What stands at a path (the link itself, not followed), to tell that nothing replaced or
/// wrote it: its type, inode, size, modification time and link target.
struct Fingerprint {
    bool exists = false;
    mode_t mode = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modifiedNs = 0;
    QByteArray target;
    bool operator==(const Fingerprint&) const = default;
};

inline Fingerprint fingerprint(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info { };
    Fingerprint print;
    if (::lstat(native.constData(), &info) != 0)
        return print;
    print.exists = true;
    print.mode = info.st_mode;
    print.inode = info.st_ino;
    print.size = S_ISDIR(info.st_mode) ? 0 : info.st_size;
    print.modifiedNs = (long long)info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec;
    if (S_ISLNK(info.st_mode)) {
        char buffer[4096];
        const ssize_t n = ::readlink(native.constData(), buffer, sizeof(buffer));
        if (n > 0)
            print.target = QByteArray(buffer, int(n));
    }
    return print;
}

/// What a folder's load reports of the special file at `path`: nothing for a folder (it is no
/// file of the folder's list), else one skipped file naming the path and `reason`.
inline ::testing::AssertionResult skippedWithReason(
    const QStringList& skipped, SpecialKind kind, const QString& path, const QString& reason)
{
    if (kind == SpecialKind::Folder) {
        if (skipped.isEmpty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << "a folder skipped: " << skipped.join(u' ').toStdString();
    }
    if (skipped.size() != 1)
        return ::testing::AssertionFailure() << skipped.size() << " files skipped, not 1";
    if (!skipped[0].contains(QDir::toNativeSeparators(path)) || !skipped[0].contains(reason))
        return ::testing::AssertionFailure()
            << "skipped without its path or reason: " << skipped[0].toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace VL::Test
