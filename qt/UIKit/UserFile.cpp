#include "UserFile.h"

#include <QCoreApplication>
#include <QIODevice>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VL {

namespace {

    QString trFile(const char* text) { return QCoreApplication::translate("VL::UserFile", text); }

    /// A path in Qt's resource tree (the built-in presets), which no open can block on.
    bool isResource(const QString& path) { return path.startsWith(QLatin1Char(':')); }

    /// Why a file of this kind and size is refused; empty for a regular file within the limit.
    QString kindRefusal(const struct stat& info, qint64 maxBytes)
    {
        const mode_t mode = info.st_mode;
        if (S_ISREG(mode))
            return qint64(info.st_size) > maxBytes ? userFileTooLargeReason(maxBytes) : QString();
        if (S_ISDIR(mode))
            return trFile("It is a folder, not a file.");
        if (S_ISFIFO(mode))
            return trFile("It is a pipe (FIFO), not a regular file.");
        if (S_ISSOCK(mode))
            return trFile("It is a socket, not a regular file.");
        if (S_ISCHR(mode) || S_ISBLK(mode))
            return trFile("It is a device, not a regular file.");
        return trFile("It is not a regular file.");
    }

    QString errnoReason(int error)
    {
        if (error == ENOENT || error == ENOTDIR)
            return trFile("The file does not exist.");
        if (error == ELOOP)
            return trFile("Its links lead in a circle.");
        return qt_error_string(error);
    }

    int closeKeepingErrno(int fd)
    {
        const int saved = errno;
        const int result = ::close(fd);
        errno = saved;
        return result;
    }

    /// The checked descriptor of `path`: the path is looked at first (links followed), then
    /// opened without blocking (a pipe's open would wait for a writer) and the opened descriptor
    /// is checked again, since the path may name something else by then. -1 with `why` set
    /// when refused.
    int openChecked(const QString& path, qint64 maxBytes, QString& why, struct stat& opened)
    {
        const QByteArray native = QFile::encodeName(path);
        struct stat info { };
        if (native.isEmpty()) {
            why = errnoReason(ENOENT);
            return -1;
        }
        if (::stat(native.constData(), &info) != 0) {
            why = errnoReason(errno);
            return -1;
        }
        why = kindRefusal(info, maxBytes);
        if (!why.isEmpty())
            return -1;
        int fd = -1;
        do
            fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            why = errnoReason(errno);
            return -1;
        }
        if (::fstat(fd, &opened) != 0) {
            why = errnoReason(errno);
            closeKeepingErrno(fd);
            return -1;
        }
        why = kindRefusal(opened, maxBytes);
        if (!why.isEmpty()) {
            closeKeepingErrno(fd);
            return -1;
        }
        // Reads of a regular file never wait; the flag goes so that nothing later sees it.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags != -1)
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        return fd;
    }

} // namespace

UserFile::UserFile(const QString& path)
    : QFile(path)
    , m_path(path)
{
}

QString UserFile::fileName() const { return m_path; }

QString userFileTooLargeReason(qint64 maxBytes)
{
    constexpr qint64 kMiB = 1024 * 1024;
    if (maxBytes % kMiB == 0)
        return trFile("The file is larger than %1 MiB, more than any such file holds.")
            .arg(maxBytes / kMiB);
    return trFile("The file is larger than %1 bytes, more than any such file holds.").arg(maxBytes);
}

QString userFileRefusal(const QString& path, qint64 maxBytes)
{
    if (isResource(path)) {
        QFile file(path);
        return openUserFile(file, maxBytes);
    }
    QString why;
    struct stat opened { };
    const int fd = openChecked(path, maxBytes, why, opened);
    if (fd >= 0)
        ::close(fd);
    return why;
}

QString openUserFile(QFile& file, qint64 maxBytes)
{
    if (file.isOpen())
        return QString();
    const QString path = file.fileName();
    if (isResource(path)) {
        if (!file.open(QIODevice::ReadOnly))
            return file.errorString();
        if (file.size() > maxBytes) {
            file.close();
            return userFileTooLargeReason(maxBytes);
        }
        return QString();
    }
    QString why;
    struct stat checked { };
    const int fd = openChecked(path, maxBytes, why, checked);
    if (fd < 0)
        return why;
    if (dynamic_cast<UserFile*>(&file) != nullptr) {
        if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            return file.errorString();
        }
        return QString();
    }
    // A plain QFile opened from the descriptor would forget its name: it opens the path again,
    // and must find the file that was checked.
    ::close(fd);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    struct stat reopened { };
    if (::fstat(file.handle(), &reopened) != 0 || reopened.st_dev != checked.st_dev
        || reopened.st_ino != checked.st_ino || !kindRefusal(reopened, maxBytes).isEmpty()) {
        file.close();
        return trFile("The file was replaced while it was opened.");
    }
    return QString();
}

QString readUserBytes(QIODevice& device, QByteArray& bytes, qint64 maxBytes)
{
    bytes.clear();
    if (!device.isOpen())
        return trFile("The file is not open.");
    if (!device.isSequential()) {
        const qint64 left = device.size() - device.pos();
        if (left > maxBytes)
            return userFileTooLargeReason(maxBytes);
        if (left > 0)
            bytes.reserve(qsizetype(left));
    }
    // In pieces, up to one byte past the limit: a file grown since its size was looked at is
    // refused before it takes more memory than that.
    constexpr qint64 kPiece = 64 * 1024;
    QByteArray piece(qsizetype(kPiece), Qt::Uninitialized);
    for (;;) {
        const qint64 n = device.read(piece.data(), kPiece);
        if (n < 0) {
            const QString why = device.errorString();
            bytes.clear();
            return why.isEmpty() ? trFile("The file could not be read.") : why;
        }
        if (n == 0)
            break;
        if (qint64(bytes.size()) + n > maxBytes) {
            bytes.clear();
            bytes.squeeze();
            return userFileTooLargeReason(maxBytes);
        }
        bytes.append(piece.constData(), qsizetype(n));
    }
    return QString();
}

QString readUserFile(const QString& path, QByteArray& bytes, qint64 maxBytes)
{
    bytes.clear();
    UserFile file(path);
    QString why = openUserFile(file, maxBytes);
    if (why.isEmpty())
        why = readUserBytes(file, bytes, maxBytes);
    file.close();
    return why;
}

QString userFileReplaceRefusal(const QString& path)
{
    if (path.isEmpty() || isResource(path))
        return QString();
    const QByteArray native = QFile::encodeName(path);
    struct stat info { };
    if (::stat(native.constData(), &info) != 0)
        return QString();
    // A folder is refused by the writer itself.
    if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))
        return QString();
    return kindRefusal(info, kUnlimitedUserFileBytes);
}

} // namespace VL
