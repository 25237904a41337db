#include "UserFile.h"

#include "SpecialFiles.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace VL {

namespace user_file_test {

    class UserFileTest : public ::testing::Test {
    protected:
        void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

        QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

        /// A regular file holding `bytes`.
        QString regular(const char* name, const QByteArray& bytes) const
        {
            QFile file(path(name));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            EXPECT_EQ(file.write(bytes), bytes.size());
            return file.fileName();
        }

        QTemporaryDir m_dir;
    };

    TEST_F(UserFileTest, WhatIsNoRegularFileOrTooLargeIsRefusedUnreadAndNeverBlocks)
    {
        // Each way in is asked: the check alone, the gate with a file that keeps its name and
        // with a plain QFile, the whole read and the check before a save. A pipe's blocking
        // open would hang the test here, not fail it.
        for (const VL::Test::SpecialCase& c : VL::Test::specialCases()) {
            SCOPED_TRACE(c.name);
            const QString at = path(c.name);
            ASSERT_TRUE(VL::Test::makeSpecial(at, c.kind));
            const VL::Test::Fingerprint before = VL::Test::fingerprint(at);
            const QString reason = QString::fromUtf8(c.reason);

            EXPECT_TRUE(userFileRefusal(at).startsWith(reason))
                << userFileRefusal(at).toStdString();
            UserFile kept(at);
            EXPECT_TRUE(openUserFile(kept).startsWith(reason));
            EXPECT_FALSE(kept.isOpen());
            QFile plain(at);
            EXPECT_TRUE(openUserFile(plain).startsWith(reason));
            EXPECT_FALSE(plain.isOpen());
            QByteArray bytes("left over");
            EXPECT_TRUE(readUserFile(at, bytes).startsWith(reason));
            EXPECT_TRUE(bytes.isEmpty());
            // A save may replace an oversized regular file, and refuses a folder itself; no
            // pipe, socket or device is written over.
            EXPECT_EQ(userFileReplaceRefusal(at).isEmpty(),
                c.kind == VL::Test::SpecialKind::Oversized
                    || c.kind == VL::Test::SpecialKind::Folder);

            EXPECT_EQ(VL::Test::fingerprint(at), before);
        }
    }

    TEST_F(UserFileTest, ARegularFileIsReadWholeAndKeepsItsName)
    {
        struct Case {
            const char* name;
            QByteArray bytes;
            qint64 limit;
            bool accepted;
        };
        const QByteArray exact(1000, 'x');
        const Case cases[] = {
            { "empty", QByteArray(), kMaxUserDocumentBytes, true },
            { "small", QByteArray("<preset/>"), kMaxUserDocumentBytes, true },
            // Over several of the reader's pieces.
            { "large", QByteArray(300 * 1024, 'a'), kMaxUserDocumentBytes, true },
            { "exactly the limit", exact, 1000, true },
            { "one byte over the limit", exact + 'y', 1000, false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const QString at = regular(c.name, c.bytes);
            UserFile file(at);
            const QString why = openUserFile(file, c.limit);
            EXPECT_EQ(why.isEmpty(), c.accepted) << why.toStdString();
            EXPECT_EQ(file.isOpen(), c.accepted);
            // Opened from a descriptor, it still answers its name (a plain QFile would not).
            EXPECT_EQ(file.fileName(), at);
            EXPECT_EQ(static_cast<QFileDevice&>(file).fileName(), at);
            if (c.accepted) {
                QByteArray bytes;
                EXPECT_EQ(readUserBytes(file, bytes, c.limit), QString());
                EXPECT_EQ(bytes, c.bytes);
            } else {
                EXPECT_EQ(why, userFileTooLargeReason(c.limit));
            }
            QByteArray whole;
            EXPECT_EQ(readUserFile(at, whole, c.limit).isEmpty(), c.accepted);
            EXPECT_EQ(whole, c.accepted ? c.bytes : QByteArray());
            EXPECT_EQ(userFileReplaceRefusal(at), QString());
        }
    }

    TEST_F(UserFileTest, MissingPathsAndResourcesAnswerAsTheyShould)
    {
        EXPECT_EQ(userFileRefusal(path("missing")), QStringLiteral("The file does not exist."));
        EXPECT_EQ(
            userFileRefusal(path("missing/below")), QStringLiteral("The file does not exist."));
        // Nothing there: a save may make it.
        EXPECT_EQ(userFileReplaceRefusal(path("missing")), QString());
        // A link that leads to itself.
        ASSERT_EQ(QFile::link(path("loop"), path("loop")), true);
        EXPECT_EQ(userFileRefusal(path("loop")), QStringLiteral("Its links lead in a circle."));
        // A resource is opened as it is, its size checked all the same.
        QFile resource(QStringLiteral(":/vl-no-such-resource"));
        EXPECT_FALSE(openUserFile(resource).isEmpty());
    }

    TEST_F(UserFileTest, AFileGrownSinceItWasOpenedIsReadNoFurtherThanTheLimit)
    {
        const QString at = regular("growing", QByteArray(10, 'a'));
        UserFile file(at);
        ASSERT_EQ(openUserFile(file, 16), QString());
        {
            QFile writer(at);
            ASSERT_TRUE(writer.open(QIODevice::Append));
            ASSERT_EQ(writer.write(QByteArray(10, 'b')), 10);
        }
        QByteArray bytes;
        EXPECT_EQ(readUserBytes(file, bytes, 16), userFileTooLargeReason(16));
        EXPECT_TRUE(bytes.isEmpty());
        // A device that is not a file is bounded the same way.
        QByteArray held(40, 'c');
        QBuffer buffer(&held);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        EXPECT_EQ(readUserBytes(buffer, bytes, 39), userFileTooLargeReason(39));
        EXPECT_EQ(readUserBytes(buffer, bytes, 40), QString());
        EXPECT_EQ(bytes, held);
    }

} // namespace

} // namespace VL
