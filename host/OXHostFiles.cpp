#include "OXHostFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

/// A system call retried while a signal interrupts it.
template <typename Call> auto retried(Call call)
{
    decltype(call()) result;
    do
        result = call();
    while (result < 0 && errno == EINTR);
    return result;
}

/// Reads `fd` to its end, appending to `data` when given. The errno of a failed read, EFBIG when
/// `data` would pass `maxBytes`, or 0.
int readToEnd(int fd, QByteArray* data, qint64 maxBytes = std::numeric_limits<qint64>::max())
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = retried([&] { return ::read(fd, buffer, sizeof buffer); });
        if (n < 0)
            return errno;
        if (n == 0)
            return 0;
        if (data) {
            if (qint64(data->size()) + n > maxBytes) {
                data->clear();
                return EFBIG;
            }
            data->append(buffer, qsizetype(n));
        }
    }
}

/// Why a file of this type is not read; a regular file's is empty.
QString kindProblem(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return oxhostErrnoReason(EISDIR);
    if (S_ISFIFO(mode))
        return QStringLiteral("it is a FIFO (a named pipe), not a file: reading it would wait "
                              "for a writer");
    if (S_ISCHR(mode))
        return QStringLiteral("it is a character device, not a file: it may be read without end");
    if (S_ISBLK(mode))
        return QStringLiteral("it is a block device, not a file");
    if (S_ISSOCK(mode))
        return QStringLiteral("it is a socket, not a file");
    return QStringLiteral("it is not a regular file");
}

QString tooLarge()
{
    return QStringLiteral("it is larger than %1 MiB, more than any file oxhost reads this way")
        .arg(kOXHostMaxReadBytes / (1024 * 1024));
}

bool writable(const QString& path)
{
    // AT_EACCESS: the rights the writes will have, not those of the real user.
    return ::faccessat(AT_FDCWD, native(path).constData(), W_OK, AT_EACCESS) == 0;
}

/// A file replaced through a new one in its folder: the folder must exist and take new files, and
/// an existing file must be writable. `linked`: `path` is where links lead, not the name given.
std::optional<OXHostWriteTarget> replaced(const QString& path, bool linked, QString& reason)
{
    const QString folder = QFileInfo(path).absolutePath();
    struct stat info;
    const bool found = ::stat(native(folder).constData(), &info) == 0;
    if (!found && errno != ENOENT && errno != ENOTDIR) {
        reason = oxhostErrnoReason(errno);
        return std::nullopt;
    }
    if (!found || !S_ISDIR(info.st_mode)) {
        reason = linked ? QStringLiteral("it links to %1, whose folder %2 does not exist")
                              .arg(QFileInfo(path).absoluteFilePath(), folder)
                        : QStringLiteral("the folder %1 does not exist").arg(folder);
        return std::nullopt;
    }
    if (!writable(folder) || (!writable(path) && errno != ENOENT)) {
        reason = oxhostErrnoReason(errno);
        return std::nullopt;
    }
    return OXHostWriteTarget { false, path };
}

/// The number of this process's descriptor that `path` names through its links (/dev/stdout,
/// /dev/fd/1, /proc/self/fd/1, /proc/PID/fd/1 with this process's PID), or -1. Each link of the
/// chain is looked at in its folder with that folder's links resolved, as the kernel does.
int ownDescriptor(const QString& path)
{
    const QString own = QStringLiteral("/proc/%1/fd").arg(::getpid());
    QString current = path;
    for (int links = 0; links < 40; ++links) {
        const QFileInfo info(current);
        char* real = ::realpath(native(info.absolutePath()).constData(), nullptr);
        if (real != nullptr) {
            const QString folder = QFile::decodeName(real);
            std::free(real);
            bool number = false;
            const int fd = info.fileName().toInt(&number);
            if (folder == own && number && fd >= 0)
                return fd;
        }
        char text[PATH_MAX];
        const ssize_t n = ::readlink(native(current).constData(), text, sizeof text);
        if (n < 0 || size_t(n) == sizeof text)
            return -1;
        current = info.dir().filePath(QFile::decodeName(QByteArray(text, n)));
    }
    return -1;
}

/// An output being written: a new file beside the one it replaces, renamed over it at `commit`,
/// or the device or FIFO itself. One neither committed nor cancelled is cancelled when destroyed.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() { cancel(); }

    bool begin(const QString& path, QString& reason);
    bool write(const QByteArray& data, QString& reason);
    bool commit(QString& reason);
    void cancel();

private:
    bool makeTemporary(QString& reason);
    bool failed(int error, QString& reason);

    OXHostWriteTarget m_target;
    QString m_temporary; ///< the new file while it is written; empty for a direct write
    int m_fd = -1;
    bool m_pipe = false;
};

bool OutputFile::failed(int error, QString& reason)
{
    reason = oxhostErrnoReason(error);
    cancel();
    return false;
}

bool OutputFile::makeTemporary(QString& reason)
{
    struct stat old;
    const bool replacing = ::stat(native(m_target.path).constData(), &old) == 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = m_target.path + QLatin1Char('.')
            + QString::number(QRandomGenerator::global()->generate(), 36);
        // A replaced file's permissions are given to the new one, which is its owner's alone
        // until then; a new file gets the umask's.
        const int fd = retried([&] {
            return ::open(native(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                replacing ? 0600 : 0666);
        });
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return failed(errno, reason);
        m_fd = fd;
        m_temporary = name;
        if (replacing && ::fchmod(fd, old.st_mode & 0777) != 0)
            return failed(errno, reason);
        return true;
    }
    reason = QStringLiteral("no free name for a new file beside it");
    return false;
}

bool OutputFile::begin(const QString& path, QString& reason)
{
    const std::optional<OXHostWriteTarget> target = oxhostWriteTarget(path, reason);
    if (!target)
        return false;
    m_target = *target;
    if (!m_target.direct)
        return makeTemporary(reason);
    if (m_target.descriptor >= 0)
        // A copy of the open descriptor: it shares the file's position and its flags.
        m_fd = ::fcntl(m_target.descriptor, F_DUPFD_CLOEXEC, 0);
    else
        // A FIFO's open waits for its reader, as any writer's does.
        m_fd = retried([&] {
            return ::open(native(m_target.path).constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        });
    if (m_fd < 0)
        return failed(errno, reason);
    struct stat info;
    m_pipe = ::fstat(m_fd, &info) == 0 && S_ISFIFO(info.st_mode);
    return true;
}

bool OutputFile::write(const QByteArray& data, QString& reason)
{
    // A pipe whose reader is gone answers EPIPE here instead of ending the process with SIGPIPE;
    // the signal raised for this thread is taken back unless one was waiting before.
    sigset_t pipeSignal, blocked, pending;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    bool pipeSignalWaited = false;
    if (m_pipe) {
        sigpending(&pending);
        pipeSignalWaited = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipeSignal, &blocked);
    }
    int error = 0;
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t n = retried(
            [&] { return ::write(m_fd, data.constData() + done, size_t(data.size() - done)); });
        if (n <= 0) {
            // A write of nothing is a device that takes no more.
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += n;
    }
    if (m_pipe) {
        if (error == EPIPE && !pipeSignalWaited) {
            const timespec now {};
            sigtimedwait(&pipeSignal, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &blocked, nullptr);
    }
    return error == 0 || failed(error, reason);
}

bool OutputFile::commit(QString& reason)
{
    // Some file systems report a full disk only when the data reaches it: at fsync or close.
    if (!m_target.direct && ::fsync(m_fd) != 0 && errno != EINVAL)
        return failed(errno, reason);
    const int closed = ::close(m_fd);
    m_fd = -1;
    if (closed != 0 && errno != EINTR)
        return failed(errno, reason);
    if (!m_target.direct
        && ::rename(native(m_temporary).constData(), native(m_target.path).constData()) != 0)
        return failed(errno, reason);
    m_temporary.clear();
    return true;
}

void OutputFile::cancel()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.isEmpty())
        ::unlink(native(m_temporary).constData());
    m_temporary.clear();
}

} // namespace

QString oxhostErrnoReason(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("no such file");
    case ENOTDIR:
        return QStringLiteral("a part of its path is not a folder");
    case EACCES:
    case EPERM:
        return QStringLiteral("permission denied");
    case EISDIR:
        return QStringLiteral("it is a folder");
    case EIO:
        return QStringLiteral("an input/output error");
    case ENOSPC:
        return QStringLiteral("no space left on the disk");
    case EDQUOT:
        return QStringLiteral("no space left: the disk quota is used up");
    case EFBIG:
        return QStringLiteral("no space left: the file is larger than the file system or the "
                              "process's file size limit allows");
    case EROFS:
        return QStringLiteral("the file system is read-only");
    case ELOOP:
        return QStringLiteral("too many levels of symbolic links");
    case ENAMETOOLONG:
        return QStringLiteral("the name is too long");
    case EPIPE:
        return QStringLiteral("nothing reads the pipe any more");
    default:
        return QStringLiteral("%1 (error %2)")
            .arg(QString::fromLocal8Bit(std::strerror(error)))
            .arg(error);
    }
}

QString oxhostInputKindProblem(const QString& path)
{
    struct stat info;
    if (::stat(native(path).constData(), &info) != 0)
        return {};
    return kindProblem(info.st_mode);
}

QString oxhostReadProblem(const QString& path)
{
    const int fd = retried([&] {
        return ::open(native(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    });
    if (fd < 0)
        return oxhostErrnoReason(errno);
    int error = 0;
    struct stat info;
    if (::fstat(fd, &info) != 0)
        error = errno;
    else if (S_ISDIR(info.st_mode))
        error = EISDIR;
    else if (S_ISREG(info.st_mode))
        error = readToEnd(fd, nullptr);
    ::close(fd);
    return error != 0 ? oxhostErrnoReason(error) : QString();
}

std::optional<QByteArray> oxhostReadFile(const QString& path, QString& reason)
{
    // Opened without waiting (a FIFO's open waits for a writer), then checked as opened: the
    // name may lead elsewhere by then.
    const int fd = retried([&] {
        return ::open(native(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    });
    if (fd < 0) {
        reason = oxhostErrnoReason(errno);
        return std::nullopt;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0)
        reason = oxhostErrnoReason(errno);
    else if (!S_ISREG(info.st_mode))
        reason = kindProblem(info.st_mode);
    else if (info.st_size > kOXHostMaxReadBytes)
        reason = tooLarge();
    if (!reason.isEmpty()) {
        ::close(fd);
        return std::nullopt;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    QByteArray data;
    // A file grown since it was looked at is refused once it passes the limit.
    const int error = readToEnd(fd, &data, kOXHostMaxReadBytes);
    ::close(fd);
    if (error != 0) {
        reason = error == EFBIG ? tooLarge() : oxhostErrnoReason(error);
        return std::nullopt;
    }
    return data;
}

std::optional<OXHostWriteTarget> oxhostWriteTarget(const QString& path, QString& reason)
{
    struct stat info;
    if (const int fd = ownDescriptor(path); fd >= 0) {
        // The shell's redirection already chose what is written: a file, a pipe, a terminal.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fstat(fd, &info) != 0) {
            reason = QStringLiteral("it names the descriptor %1, which is not open").arg(fd);
            return std::nullopt;
        }
        if ((flags & O_ACCMODE) == O_RDONLY) {
            reason = QStringLiteral("it names the descriptor %1, which is open for reading only")
                         .arg(fd);
            return std::nullopt;
        }
        if (S_ISDIR(info.st_mode)) {
            reason = oxhostErrnoReason(EISDIR);
            return std::nullopt;
        }
        return OXHostWriteTarget { true, path, fd };
    }
    if (::stat(native(path).constData(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            reason = oxhostErrnoReason(EISDIR);
            return std::nullopt;
        }
        if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)) {
            if (!writable(path)) {
                reason = oxhostErrnoReason(errno);
                return std::nullopt;
            }
            return OXHostWriteTarget { true, path };
        }
        if (!S_ISREG(info.st_mode)) {
            reason = S_ISBLK(info.st_mode)
                ? QStringLiteral("it is a block device, which oxhost does not write")
                : S_ISSOCK(info.st_mode) ? QStringLiteral("it is a socket, not a file")
                                         : QStringLiteral("it is not a regular file");
            return std::nullopt;
        }
        // A regular file, perhaps at the end of links: that file is replaced.
        char* real = ::realpath(native(path).constData(), nullptr);
        if (!real) {
            reason = oxhostErrnoReason(errno);
            return std::nullopt;
        }
        const QString resolved = QFile::decodeName(real);
        std::free(real);
        return replaced(resolved, false, reason);
    }
    if (errno != ENOENT) {
        reason = oxhostErrnoReason(errno);
        return std::nullopt;
    }
    // Nothing there, or links that end at nothing: the file the last link names is made.
    QString target = path;
    for (int links = 0;; ++links) {
        char text[PATH_MAX];
        const ssize_t n = ::readlink(native(target).constData(), text, sizeof text);
        if (n < 0)
            break;
        if (size_t(n) == sizeof text || links == 40) {
            reason = oxhostErrnoReason(links == 40 ? ELOOP : ENAMETOOLONG);
            return std::nullopt;
        }
        target = QFileInfo(target).dir().filePath(QFile::decodeName(QByteArray(text, n)));
    }
    return replaced(target, target != path, reason);
}

bool oxhostWriteFile(const QString& path, const QByteArray& contents, QString& error)
{
    OutputFile file;
    QString reason;
    if (file.begin(path, reason) && file.write(contents, reason) && file.commit(reason))
        return true;
    error = QStringLiteral("cannot write %1: %2").arg(path, reason);
    return false;
}
