#include "UserFileWriter.h"

#include "UserFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VL {

namespace {

    QString trWriter(const char* text)
    {
        return QCoreApplication::translate("VL::UserFileWriter", text);
    }

    std::atomic<UserFileCalls*> g_installed { nullptr };

    UserFileCalls& systemCalls()
    {
        static UserFileCalls calls;
        return calls;
    }

    /// Where a save of `path` writes: the file at the end of its links (a link to none names
    /// the file it makes), as QSaveFile did, so that a link stays a link.
    QByteArray linksFollowed(const QString& path)
    {
        QFileInfo info(path);
        for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
            info.setFile(info.symLinkTarget());
        return QFile::encodeName(info.isSymLink() ? path : info.filePath());
    }

    /// "." and six letters or digits: the temporary names' suffix, of the length that
    /// `GenericPresetModel::kTemporarySuffixBytes` leaves room for.
    QByteArray temporarySuffix()
    {
        static constexpr char kLetters[]
            = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        QByteArray suffix(".");
        for (int i = 0; i < 6; ++i)
            suffix += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
        return suffix;
    }

} // namespace

ssize_t UserFileCalls::write(int fd, const char* data, size_t size)
{
    return ::write(fd, data, size);
}

int UserFileCalls::sync(int fd) { return ::fsync(fd); }

int UserFileCalls::close(int fd) { return ::close(fd); }

UserFileCalls* UserFileCalls::install(UserFileCalls* calls) { return g_installed.exchange(calls); }

UserFileWriter::UserFileWriter(const QString& path)
    : m_path(path)
{
}

UserFileWriter::~UserFileWriter() { cancel(); }

QString UserFileWriter::fail(int error)
{
    cancel();
    return error == ENOSPC ? trWriter("There is no space left on the disk.")
                           : qt_error_string(error);
}

QString UserFileWriter::open()
{
    if (isOpen())
        return QString();
    if (const QString refusal = userFileReplaceRefusal(m_path); !refusal.isEmpty())
        return refusal;
    m_target = linksFollowed(m_path);
    struct stat old { };
    const bool replacing = ::stat(m_target.constData(), &old) == 0;
    if (replacing && S_ISDIR(old.st_mode))
        return trWriter("It is a folder, not a file.");
    m_error = 0;
    UserFileCalls* installed = g_installed.load();
    m_calls = installed != nullptr ? installed : &systemCalls();
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        const QByteArray name = m_target + temporarySuffix();
        // A replaced file's permissions go to the new one, which is its owner's alone until
        // then; a new file gets the umask's.
        int fd = -1;
        do
            fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                replacing ? 0600 : 0666);
        while (fd < 0 && errno == EINTR);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return fail(errno);
        m_fd = fd;
        m_temporary = name;
    }
    if (m_fd < 0)
        return trWriter("No free name was found for a new file beside it.");
    if (replacing && ::fchmod(m_fd, old.st_mode & 07777) != 0)
        return fail(errno);
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return QString();
}

qint64 UserFileWriter::writeData(const char* data, qint64 size)
{
    if (m_fd < 0 || m_error != 0)
        return -1;
    for (qint64 done = 0; done < size;) {
        const ssize_t n = m_calls->write(m_fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that takes nothing is a disk that takes no more.
            m_error = n < 0 ? errno : ENOSPC;
            setErrorString(qt_error_string(m_error));
            return -1;
        }
        done += n;
    }
    return size;
}

qint64 UserFileWriter::readData(char*, qint64) { return -1; }

QString UserFileWriter::commit()
{
    if (m_fd < 0)
        return trWriter("The file is not open.");
    if (m_error != 0)
        return fail(m_error);
    // Some file systems report a full disk only when the data reaches it: at the flush to the
    // disk or at the close. A descriptor that cannot be flushed (EINVAL) has nothing pending.
    if (m_calls->sync(m_fd) != 0 && errno != EINVAL)
        return fail(errno);
    const int fd = std::exchange(m_fd, -1);
    if (m_calls->close(fd) != 0 && errno != EINTR)
        return fail(errno);
    if (::rename(m_temporary.constData(), m_target.constData()) != 0)
        return fail(errno);
    m_temporary.clear();
    QIODevice::close();
    return QString();
}

void UserFileWriter::cancel()
{
    if (m_fd >= 0)
        m_calls->close(std::exchange(m_fd, -1));
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
    m_temporary.clear();
    if (isOpen())
        QIODevice::close();
}

QString writeUserFile(const QString& path, const QByteArray& bytes)
{
    UserFileWriter writer(path);
    if (QString why = writer.open(); !why.isEmpty())
        return why;
    writer.write(bytes);
    return writer.commit();
}

} // namespace VL
