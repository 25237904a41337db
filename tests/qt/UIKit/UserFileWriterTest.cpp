/*
 * Checks that writing a user's file either replaces the old one whole or leaves it as it was, with
 * the reason returned as text and an empty string for success. Failures come from two sources:
 * `FailingCalls`, which stands in for the writer's system calls during a scope, and a small tmpfs
 * filled to its last byte. After a failure the tests read the old file back and list its folder,
 * so a half-written replacement left behind shows as well.
 */
#include "UserFileWriter.h"

#include "SmallDisk.h"
#include "SpecialFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace VL {

namespace user_file_writer_test {

    QByteArray readAll(const QString& path)
    {
        QFile file(path);
        // The marker keeps a file that cannot be opened apart from an empty one, so a comparison
        // fails with a telling value.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    bool writeAll(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    /// The system's calls, except that the disk takes `budget` bytes in all and then fails
    /// with ENOSPC, as a disk that fills up does, or that the flush or the close fails.
    class FailingCalls : public UserFileCalls {
    public:
        enum class Where { Write, Sync, Close };
        // `budget` counts only for `Where::Write`; `error` is the errno given at whichever call
        // fails.
        FailingCalls(Where where, qint64 budget, int error)
            : m_where(where)
            , m_budget(budget)
            , m_error(error)
            , m_previous(install(this))
        {
        }
        // Puts back the calls found at construction, so several of these must end in the reverse
        // order of their making.
        ~FailingCalls() override { install(m_previous); }
        FailingCalls(const FailingCalls&) = delete;
        FailingCalls& operator=(const FailingCalls&) = delete;

        ssize_t write(int fd, const char* data, size_t size) override
        {
            if (m_where != Where::Write)
                return UserFileCalls::write(fd, data, size);
            // The budget spans all calls to write. With 2400 bytes and a budget of 1, the first
            // call takes one byte as a short write and the next finds nothing left and fails, so
            // the error reaches only a caller that goes on after a short write.
            const qint64 left = m_budget - m_written;
            if (left <= 0) {
                errno = m_error;
                return -1;
            }
            const ssize_t n
                = UserFileCalls::write(fd, data, size_t(std::min<qint64>(left, qint64(size))));
            // A real write that fails returns -1, which must not lower the count.
            if (n > 0)
                m_written += n;
            return n;
        }
        int sync(int fd) override
        {
            if (m_where != Where::Sync)
                return UserFileCalls::sync(fd);
            errno = m_error;
            return -1;
        }
        int close(int fd) override
        {
            // The real close comes first, so the descriptor is freed although the caller is told
            // of a failure. errno is set after it, since the real call may change it.
            const int closed = UserFileCalls::close(fd);
            if (m_where != Where::Close)
                return closed;
            errno = m_error;
            return -1;
        }

    private:
        Where m_where;
        qint64 m_budget;
        int m_error;
        qint64 m_written = 0;
        // Declared last, and so initialised last: by the time `install` makes this object the
        // current one, the other members hold their values.
        UserFileCalls* m_previous;
    };

    class UserFileWriterTest : public ::testing::Test {
    protected:
        void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

        QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
        QStringList entries() const
        {
            // Hidden and system entries are asked for so that a dot-named leftover, a pipe, a
            // socket or a broken link is listed too. Sorting by name lets the list be compared
            // with a fixed one.
            return QDir(m_dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDir::Name);
        }

        // GoogleTest builds a new fixture for each test, so no test sees another's files.
        QTemporaryDir m_dir;
    };

    /// A small file (one write, under any buffer) and a large one (several megabytes).
    const QByteArray kSmall = QByteArray(2400, 's');
    QByteArray largeBytes()
    {
        // The loop fills the uninitialised bytes. The period of 23 divides no power of two, so a
        // lost or misplaced block shows: a shift of 4096 bytes moves the letters by 2, as 4096 =
        // 178 * 23 + 2.
        QByteArray bytes(3 * 1024 * 1024 + 17, Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char('a' + i % 23);
        return bytes;
    }

    TEST_F(UserFileWriterTest, AFailureAnywhereLeavesTheOldFileAndNoNewOne)
    {
        using Where = FailingCalls::Where;
        const QByteArray large = largeBytes();
        struct Case {
            const char* name;
            const QByteArray* bytes;
            Where where;
            qint64 budget; ///< bytes the disk takes; -1: all but the last one
            int error;
            const char* reason;
        };
        // A null reason stands for an error expected in the system's own words.
        const Case cases[] = {
            { "small, no byte taken", &kSmall, Where::Write, 0, ENOSPC,
                "There is no space left on the disk." },
            { "small, the first byte taken", &kSmall, Where::Write, 1, ENOSPC,
                "There is no space left on the disk." },
            { "small, all but the last byte", &kSmall, Where::Write, -1, ENOSPC,
                "There is no space left on the disk." },
            { "large, half taken", &large, Where::Write, large.size() / 2, EDQUOT, nullptr },
            { "large, all but the last byte", &large, Where::Write, -1, ENOSPC,
                "There is no space left on the disk." },
            { "small, the flush to the disk fails", &kSmall, Where::Sync, 0, EIO, nullptr },
            { "large, the close fails", &large, Where::Close, 0, ENOSPC,
                "There is no space left on the disk." },
        };
        const QByteArray old("the old file, as it was\n");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const QString at = path("Mine.ffx");
            // Written anew in each round, before the failing calls are installed, so that a case
            // does not depend on the one before.
            ASSERT_TRUE(writeAll(at, old));
            // For the small file -1 becomes 2399: all but one byte is on the disk when the write
            // fails.
            const qint64 budget = c.budget < 0 ? c.bytes->size() - 1 : c.budget;
            QString why;
            {
                // The inner scope ends the failure before the next round, but only after
                // `writeUserFile` has returned, so its clean-up still runs under the failing
                // calls.
                FailingCalls failing(c.where, budget, c.error);
                why = writeUserFile(at, *c.bytes);
            }
            const QString expected
                = c.reason != nullptr ? QString::fromUtf8(c.reason) : qt_error_string(c.error);
            EXPECT_EQ(why, expected);
            EXPECT_EQ(readAll(at), old);
            EXPECT_EQ(entries(), QStringList { "Mine.ffx" }) << "the new file is gone";
        }
        // Without a failure the whole of each is written.
        for (const QByteArray* bytes : { &kSmall, &large }) {
            EXPECT_EQ(writeUserFile(path("Mine.ffx"), *bytes), QString());
            EXPECT_EQ(readAll(path("Mine.ffx")), *bytes);
        }
        EXPECT_EQ(entries(), QStringList { "Mine.ffx" });
    }

    TEST_F(UserFileWriterTest, AWriteThroughTheDeviceStopsAtTheFirstFailure)
    {
        // A writer such as a pattern's writes piece by piece: after the failed piece nothing
        // more is taken, and the commit tells the first failure.
        const QString at = path("Mine.ptn");
        ASSERT_TRUE(writeAll(at, "old"));
        // Declared before the writer and so destroyed after it: the writer's own clean-up still
        // goes through these calls.
        FailingCalls failing(FailingCalls::Where::Write, 10, ENOSPC);
        UserFileWriter writer(at);
        ASSERT_EQ(writer.open(), QString());
        // Uses up the budget of 10 exactly. Nothing has been refused yet, so `writeFailed` must
        // still be false; the next piece is the first to fail.
        EXPECT_EQ(writer.write("0123456789"), 10);
        EXPECT_FALSE(writer.writeFailed());
        EXPECT_EQ(writer.write("abc"), -1);
        EXPECT_TRUE(writer.writeFailed());
        EXPECT_EQ(writer.write("d"), -1);
        EXPECT_EQ(writer.commit(), QStringLiteral("There is no space left on the disk."));
        EXPECT_EQ(readAll(at), QByteArray("old"));
        EXPECT_EQ(entries(), QStringList { "Mine.ptn" });
    }

    TEST_F(UserFileWriterTest, ALinkStaysALinkAndAFileKeepsItsPermissions)
    {
        ASSERT_TRUE(QDir(m_dir.path()).mkdir("elsewhere"));
        const QString target = path("elsewhere/Real.ffx");
        ASSERT_TRUE(writeAll(target, "old"));
        // This is 0640, which differs from both 0600 and the 0644 of a common umask, so a newly
        // made file is unlikely to have it by chance.
        ASSERT_TRUE(QFile::setPermissions(
            target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        ASSERT_TRUE(QFile::link(target, path("Link.ffx")));
        EXPECT_EQ(writeUserFile(path("Link.ffx"), kSmall), QString());
        EXPECT_TRUE(QFileInfo(path("Link.ffx")).isSymLink());
        // Read by the target's own path, which shows that the bytes went to the file behind the
        // link.
        EXPECT_EQ(readAll(target), kSmall);
        struct stat info { };
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0640u);
        EXPECT_EQ(QDir(path("elsewhere")).entryList(QDir::Files), QStringList { "Real.ffx" });
        // A link to nothing gets the file it names.
        ASSERT_TRUE(QFile::link(path("elsewhere/New.ffx"), path("Dangling.ffx")));
        EXPECT_EQ(writeUserFile(path("Dangling.ffx"), kSmall), QString());
        EXPECT_TRUE(QFileInfo(path("Dangling.ffx")).isSymLink());
        EXPECT_EQ(readAll(path("elsewhere/New.ffx")), kSmall);
    }

    TEST_F(UserFileWriterTest, WhatIsNoRegularFileIsNeverReplacedNorWrittenInto)
    {
        for (const VL::Test::SpecialCase& c : VL::Test::specialCases()) {
            // The oversized case is a regular file, which this test is not about.
            if (c.kind == VL::Test::SpecialKind::Oversized)
                continue;
            SCOPED_TRACE(c.name);
            const QString at = path(c.name);
            ASSERT_TRUE(VL::Test::makeSpecial(at, c.kind));
            const VL::Test::Fingerprint before = VL::Test::fingerprint(at);
            // The text matters for the link to the null device: bytes written there vanish without
            // an error, and the link's fingerprint would not change. The second call, in the
            // message, runs only when the check fails.
            EXPECT_TRUE(writeUserFile(at, kSmall).startsWith(QString::fromUtf8(c.reason)))
                << writeUserFile(at, kSmall).toStdString();
            EXPECT_EQ(VL::Test::fingerprint(at), before);
        }
        // Nothing was made beside them.
        for (const QString& entry : entries())
            EXPECT_FALSE(entry.contains(QLatin1Char('.')) && !entry.endsWith(".target"))
                << entry.toStdString();
    }

    TEST_F(UserFileWriterTest, AReallyFullDiskKeepsSmallAndLargeFiles)
    {
        const QString folder = path("disk");
        ASSERT_TRUE(QDir().mkpath(folder));
        // The folder must exist before the mount. The disk goes before the fixture's temporary
        // folder does, so it is unmounted by the time that folder is removed.
        VL::Test::SmallDisk disk(folder, 64 * 1024);
        if (!disk.mounted())
            GTEST_SKIP() << disk.why();
        const QString small = folder + "/Small.ffx";
        const QString large = folder + "/Large.ptn";
        ASSERT_EQ(writeUserFile(small, "old small"), QString());
        ASSERT_EQ(writeUserFile(large, "old large"), QString());
        // The old files are written first, since afterwards not even the small file's 2400 bytes
        // find room.
        ASSERT_TRUE(VL::Test::SmallDisk::fill(folder + "/filler"));
        const QByteArray largeFile = largeBytes();
        EXPECT_EQ(
            writeUserFile(small, kSmall), QStringLiteral("There is no space left on the disk."));
        EXPECT_EQ(
            writeUserFile(large, largeFile), QStringLiteral("There is no space left on the disk."));
        EXPECT_EQ(readAll(small), QByteArray("old small"));
        EXPECT_EQ(readAll(large), QByteArray("old large"));
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            QStringList({ "Large.ptn", "Small.ffx", "filler" }));
        // With room again both are written whole.
        ASSERT_TRUE(QFile::remove(folder + "/filler"));
        // Removing the filler frees less than 64 KiB, too little for the large file of just over 3
        // MiB; 8 MiB holds it beside the old files.
        ASSERT_TRUE(disk.resize(8 * 1024 * 1024));
        EXPECT_EQ(writeUserFile(small, kSmall), QString());
        EXPECT_EQ(writeUserFile(large, largeFile), QString());
        EXPECT_EQ(readAll(small), kSmall);
        EXPECT_EQ(readAll(large), largeFile);
    }

} // namespace user_file_writer_test

} // namespace VL
