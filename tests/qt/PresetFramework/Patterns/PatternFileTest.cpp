// The ".ptn" format: layout, round trips, refusals and reads from files that change later.

#include "PatternFile.h"

#include "PatternTestSupport.h"
#include "PresetTestSupport.h"

#include "SharedResource.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace VL {
namespace pattern_file_test {

    using VL::Test::makePattern;
    using VL::Test::pixel16;

    /// x + 10 * y in red, so that every pixel names where it came from.
    TRgbQuad<unsigned int> named(int x, int y)
    {
        // For example (2, 1) gives red 12 and green 32766. From a width of 11 on the red values
        // repeat: (10, 0) and (0, 1) both give 10. Green then tells them apart, 32758 against
        // 32768. No channel passes 32768, so reading clips nothing.
        return { unsigned(x + 10 * y), 32768u - unsigned(x), 7u, 32768u };
    }

    // A failed write is reported here but does not stop the caller, which then goes on with
    // whatever bytes there are.
    QByteArray written(const VLColorPattern& pattern)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(writePatternFile(pattern, &buffer));
        return bytes;
    }

    // The buffer and its bytes are gone when this returns, so a pattern that still read from the
    // device would fail in the comparisons that follow. The caller owns the result, which is null
    // for a refusal.
    std::unique_ptr<VLColorPattern> readBytes(
        QByteArray bytes, QString* why = nullptr, int* version = nullptr)
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        return std::unique_ptr<VLColorPattern>(readPatternFile(&buffer, version, why));
    }

    // Header words are big-endian, unlike the pixels. The offset is not checked: four bytes must
    // follow it.
    quint32 wordAt(const QByteArray& bytes, int offset)
    {
        return qFromBigEndian<quint32>(bytes.constData() + offset);
    }

    // data() detaches the array first, so a copy that still shares its bytes with the original can
    // be changed without touching the original.
    void setWord(QByteArray& bytes, int offset, quint32 value)
    {
        qToBigEndian<quint32>(value, bytes.data() + offset);
    }

    TEST(PatternFileTest, StoneIsHeaderNameAndPixels)
    {
        auto pattern = makePattern(3, 2, named);
        pattern->setName("Stone");
        const QByteArray bytes = written(*pattern);
        // The header has 52 bytes, the name 5, and 3 x 2 pixels of four 16-bit channels take 48,
        // which makes 105.
        ASSERT_EQ(bytes.size(), 52 + 5 + 48);
        EXPECT_EQ(bytes.left(4), QByteArray(".PTN"));
        // The words from here on are the header's size at 4, the name's length at 8, the author's
        // at 12, the version at 20, width and height at 24 and 28 and the bits per channel at 32.
        // The id fills the bytes from 36 to the header's end.
        EXPECT_EQ(wordAt(bytes, 4), 52u);
        EXPECT_EQ(wordAt(bytes, 8), 5u);
        EXPECT_EQ(wordAt(bytes, 12), 0u);
        EXPECT_EQ(wordAt(bytes, 16), 0u);
        EXPECT_EQ(wordAt(bytes, 20), 1u);
        EXPECT_EQ(wordAt(bytes, 24), 3u);
        EXPECT_EQ(wordAt(bytes, 28), 2u);
        EXPECT_EQ(wordAt(bytes, 32), 16u);
        EXPECT_EQ(bytes.mid(36, 16), QByteArray(16, '\x5A'));
        EXPECT_EQ(bytes.mid(52, 5), QByteArray("Stone"));
        // Pixel (2, 1): red 12 as a little-endian 16-bit value.
        EXPECT_EQ(uchar(bytes[57 + (1 * 3 + 2) * 8]), 12);
        EXPECT_EQ(uchar(bytes[57 + (1 * 3 + 2) * 8 + 1]), 0);

        // The committed sample of the same layout reads back pixel for pixel.
        QFile sample(VL::Test::patternSample("stone.ptn"));
        ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
        int version = 0;
        std::unique_ptr<VLColorPattern> read(readPatternFile(&sample, &version));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(version, 1);
        EXPECT_STREQ(read->name(), "Stone");
        EXPECT_STREQ(read->author(), "");
        EXPECT_EQ(VL::Test::quadText(pixel16(*read, 2, 1)),
            VL::Test::quadText({ 1200, 300, 32768, 32768 }));
        EXPECT_EQ(VL::Test::idOf(*read),
            QUuid::fromString(QStringLiteral("{67452301-ab89-efcd-0011-223344556677}")));
    }

    TEST(PatternFileTest, RoundTripKeepsTextsIdAndPixels)
    {
        struct Case {
            const char* name;
            const char* author;
            const char* description;
        };
        const Case cases[] = {
            { "Stone", "", "" },
            { "Grès rosé ünd Ölstein", "Zoë", "Ein Muster für Wände" },
            { "名前", "", "説明" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            auto pattern = makePattern(4, 3, named);
            pattern->setName(c.name);
            pattern->setAuthor(c.author);
            pattern->setDescription(c.description);
            const QByteArray bytes = written(*pattern);
            // Lengths count UTF-8 bytes, not characters: the two characters of the third name take
            // 6 bytes, and the three letters of the second author take 4.
            EXPECT_EQ(wordAt(bytes, 8), quint32(qstrlen(c.name)));
            EXPECT_EQ(wordAt(bytes, 12), quint32(qstrlen(c.author)));
            auto read = readBytes(bytes);
            ASSERT_NE(read, nullptr);
            EXPECT_STREQ(read->name(), c.name);
            EXPECT_STREQ(read->author(), c.author);
            EXPECT_STREQ(read->description(), c.description);
            EXPECT_EQ(std::memcmp(read->uid(), pattern->uid(), 16), 0);
            EXPECT_TRUE(VL::Test::samePixels(*read, *pattern));
        }
    }

    TEST(PatternFileTest, ZeroIdIsWrittenFreshAndReadBack)
    {
        // The last argument asks for an id of sixteen zero bytes.
        auto pattern = makePattern(2, 2, named, 0);
        pattern->setName("Plain");
        const QByteArray first = written(*pattern);
        // The same pattern is written twice, so a difference in the id can only come from the
        // writing.
        const QByteArray second = written(*pattern);
        EXPECT_NE(first.mid(36, 16), QByteArray(16, '\0'));
        EXPECT_NE(first.mid(36, 16), second.mid(36, 16)) << "a fresh id per file";
        // The pattern itself keeps no id.
        EXPECT_EQ(
            QByteArray(reinterpret_cast<const char*>(pattern->uid()), 16), QByteArray(16, '\0'));
        auto read = readBytes(first);
        ASSERT_NE(read, nullptr);
        // The reader has to take over the id stored in the file and not make another.
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(read->uid()), 16), first.mid(36, 16));
    }

    TEST(PatternFileTest, EmptyNameReadsAsUntitled)
    {
        auto pattern = makePattern(1, 1, named);
        auto read = readBytes(written(*pattern));
        ASSERT_NE(read, nullptr);
        // An empty name does not survive the trip, whereas an empty author and description came
        // back empty in the round trip above.
        EXPECT_STREQ(read->name(), "Untitled");
    }

    TEST(PatternFileTest, RefusesBrokenHeadersBeforeReadingOn)
    {
        auto pattern = makePattern(3, 2, named);
        pattern->setName("Stone");
        // The starting point for every case below: 105 bytes that are valid until one change is
        // made.
        const QByteArray good = written(*pattern);
        struct Case {
            const char* what;
            std::function<void(QByteArray&)> change;
        };
        // Some limits sit right at the edge: 51 bytes are one short of a header, and chop(1)
        // leaves 104 of 105. A height of 32767 would need 3 * 32767 * 8 = 786408 bytes of pixels.
        // The largest lengths would turn negative or overflow in 32-bit arithmetic, so they must
        // be refused and not wrapped.
        const Case cases[] = {
            { "version 2", [](QByteArray& b) { setWord(b, 20, 2); } },
            { "header size 56", [](QByteArray& b) { setWord(b, 4, 56); } },
            { "8 bits per channel", [](QByteArray& b) { setWord(b, 32, 8); } },
            { "another magic", [](QByteArray& b) { b[1] = 'Q'; } },
            { "zero id", [](QByteArray& b) { b.replace(36, 16, QByteArray(16, '\0')); } },
            { "width 0", [](QByteArray& b) { setWord(b, 24, 0); } },
            { "height 32768", [](QByteArray& b) { setWord(b, 28, 32768); } },
            { "short header", [](QByteArray& b) { b.truncate(51); } },
            { "name longer than the file", [](QByteArray& b) { setWord(b, 8, 0xFFFFFFFFu); } },
            { "author longer than the file", [](QByteArray& b) { setWord(b, 12, 0x7FFFFFFFu); } },
            { "pixels beyond the file", [](QByteArray& b) { setWord(b, 28, 32767); } },
            { "last pixel missing", [](QByteArray& b) { b.chop(1); } },
            { "a name of a byte-order mark only",
                [](QByteArray& b) {
                    // The name shrinks along with its length, so the file stays consistent at 52 +
                    // 3 + 48 = 103 bytes and the name is the one thing left to refuse.
                    setWord(b, 8, 3);
                    b.replace(52, 5, "\xEF\xBB\xBF");
                } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            QByteArray bytes = good;
            c.change(bytes);
            QString why;
            EXPECT_EQ(readBytes(bytes, &why), nullptr);
            EXPECT_FALSE(why.isEmpty()) << "a refusal says why";
        }
        int version = 0;
        QByteArray v2 = good;
        setWord(v2, 20, 2);
        // Passes no place for the reason, which must be allowed. The version starts at 0, so the 2
        // has to come from the file.
        readBytes(v2, nullptr, &version);
        EXPECT_EQ(version, 2) << "the version word is reported also for a refused header";
    }

    TEST(PatternFileTest, ChannelsAboveFullScaleReadAsFullScale)
    {
        auto pattern = makePattern(2, 1, named);
        pattern->setName("Glow");
        QByteArray bytes = written(*pattern);
        // Pixel 1: red 65535, green 32769, blue 32768, alpha 40000.
        const int at = 52 + 4 + 8;
        // Written at offset 64, behind the header, the 4 bytes of the name and pixel 0. The values
        // try the limit from both sides: 32768 stays, 32769 is the first to be clipped.
        const quint16 values[4] = { 65535, 32769, 32768, 40000 };
        for (int i = 0; i < 4; ++i)
            qToLittleEndian<quint16>(values[i], bytes.data() + at + 2 * i);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bright.ptn"));
        VL::Test::writeAll(path, bytes);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        std::unique_ptr<VLColorPattern> read(readPatternFile(&file));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(VL::Test::quadText(pixel16(*read, 1, 0)),
            VL::Test::quadText({ 32768, 32768, 32768, 32768 }));
        // The neighbouring pixel is within range and must come through unchanged.
        EXPECT_EQ(VL::Test::quadText(pixel16(*read, 0, 0)), VL::Test::quadText(named(0, 0)));
        // The file itself is left as it was.
        EXPECT_EQ(VL::Test::readAll(path), bytes);
    }

    TEST(PatternFileTest, PixelsStayAsReadWhenTheFileShrinksAfterwards)
    {
        // Texts of 8 bytes start the pixels on a four-byte boundary, texts of 7 bytes off one;
        // 256 rows of 32 pixels span sixteen pages.
        for (const char* author : { "Anna", "Ann" }) {
            SCOPED_TRACE(author);
            // 32 * 256 pixels of 8 bytes are 65536 bytes. They start at 52 + 8 = 60 with the first
            // author and at 59 with the second.
            auto pattern = makePattern(32, 256, named);
            pattern->setName("Tile");
            pattern->setAuthor(author);
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("tile.ptn"));
            VL::Test::writeAll(path, written(*pattern));

            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            std::unique_ptr<VLColorPattern> read(readPatternFile(&file));
            ASSERT_NE(read, nullptr);
            // Empties the file while it is still open, right after reading. A pattern that kept a
            // mapping of the file or put off reading its pixels would lose them here.
            ASSERT_TRUE(QFile::resize(path, 0));
            file.close();
            EXPECT_TRUE(VL::Test::samePixels(*read, *pattern));
            EXPECT_STREQ(read->author(), author);
            // Looks at the first pixel of the last row, the one furthest into the file by rows.
            // Its red is 10 * 255 = 2550.
            read->setStartPosition(TPoint2D<int>(0, 255));
            EXPECT_EQ(VL::Test::quadText(read->color()), VL::Test::quadText(named(0, 255)));
        }
    }

    TEST(PatternFileTest, WriterRefusesPatternsWithoutAnImage)
    {
        VLColorPattern empty;
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_FALSE(writePatternFile(empty, &buffer));
        // The refusal comes before the first byte, so the device does not end up with half a
        // header.
        EXPECT_TRUE(bytes.isEmpty());
    }

    TEST(PatternFileTest, Utf8TextNeedsAllItsBytes)
    {
        // Ten bytes: three for the byte-order mark, five for the plain letters and two for the
        // accented one. The mark is dropped, which leaves six characters.
        QByteArray bytes("\xEF\xBB\xBFStein\xC3\xA9");
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_EQ(readUtf8Text(&buffer, bytes.size()), QStringLiteral("Steiné"));
        buffer.seek(0);
        // One byte more than there is gives a null string and not a shortened text. The seek
        // before each read is needed because reading moves the position.
        EXPECT_TRUE(readUtf8Text(&buffer, bytes.size() + 1).isNull());
        buffer.seek(0);
        const QString none = readUtf8Text(&buffer, 0);
        // A length of 0 is a valid empty text. Callers can tell it from a failed read only by
        // isNull(), since isEmpty() is true for both.
        EXPECT_FALSE(none.isNull());
        EXPECT_TRUE(none.isEmpty());
    }

} // namespace
} // namespace VL
