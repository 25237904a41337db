#pragma once
// A small disk for the tests of what a full disk does to the writers of a user's files: a tmpfs
// mounted on a folder for the object's life. The tests run as root; where mounting is not
// permitted the disk says why, and the test skips with that reason. Header only, for programs
// linking Qt.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace VL::Test {

class SmallDisk {
public:
    /// Mounts a tmpfs of `bytes` (rounded up to whole pages) on `folder`, which must exist.
    SmallDisk(const QString& folder, qint64 bytes)
        : m_folder(QFile::encodeName(folder))
    {
        if (::mount("tmpfs", m_folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options(bytes).constData())
            != 0) {
            m_why = "a tmpfs cannot be mounted here (" + std::string(std::strerror(errno))
                + "): the full-disk cases need root or CAP_SYS_ADMIN";
            return;
        }
        m_mounted = true;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    /// Why the disk is not there.
    const std::string& why() const { return m_why; }

    /// Gives the disk `bytes` in all, keeping what it holds; false when it cannot.
    bool resize(qint64 bytes)
    {
        return m_mounted
            && ::mount(nullptr, m_folder.constData(), nullptr, MS_REMOUNT | MS_NOSUID | MS_NODEV,
                   options(bytes).constData())
            == 0;
    }

    /// Writes the file at `path` on the disk until the disk takes no more byte; false when
    /// the file cannot be made.
    static bool fill(const QString& path)
    {
        const int fd = ::open(
            QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'f');
        while (::write(fd, block.constData(), size_t(block.size())) > 0) { }
        // Whatever part of a page is left takes single bytes.
        while (::write(fd, "f", 1) == 1) { }
        ::close(fd);
        return true;
    }

private:
    static QByteArray options(qint64 bytes)
    {
        return "size=" + QByteArray::number(bytes) + ",mode=0700";
    }

    QByteArray m_folder;
    bool m_mounted = false;
    std::string m_why;
};

} // namespace VL::Test
