// GIMP pattern files and images as patterns.

#include "PatternImport.h"

#include "PatternTestSupport.h"
#include "PresetTestSupport.h"

#include <QBuffer>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

namespace VL {
namespace pattern_import_test {

    using VL::Test::pixel16;

    const char* const kGimpPatterns = "/usr/share/gimp/2.0/patterns";

    /// A GIMP pattern file: header, name bytes as given, pixels.
    QByteArray gimpFile(quint32 width, quint32 height, quint32 bytesPerPixel,
        const QByteArray& name, const QByteArray& pixels, quint32 version = 1)
    {
        // The fixed header takes 24 bytes: five big-endian words at offsets 0, 4, 8, 12 and 16,
        // then the four magic bytes at 20.
        QByteArray bytes(24, '\0');
        // The first word counts the name too, so it is also the offset of the pixels: "Pine" with
        // its zero byte gives 24 + 5 = 29. The sizes are not checked against the pixels given,
        // which lets a case declare more than it holds.
        const quint32 words[5]
            = { quint32(24 + name.size()), version, width, height, bytesPerPixel };
        for (int i = 0; i < 5; ++i)
            qToBigEndian<quint32>(words[i], bytes.data() + 4 * i);
        bytes.replace(20, 4, "GPAT");
        return bytes + name + pixels;
    }

    // The bytes are taken by value because QBuffer needs an array it can point to for the whole
    // call. The buffer is gone on return, so the patterns must stand on their own; the caller owns
    // them.
    QList<VLColorPattern*> importBytes(QByteArray bytes, QString* why = nullptr)
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        return importPatFile(&buffer, why);
    }

    // Null when the import was refused. The first pattern passes to the caller and any others are
    // deleted, so even an unexpected second one does not leak. The size check is an EXPECT because
    // gtest's fatal assertions need a function returning void.
    std::unique_ptr<VLColorPattern> importOne(QByteArray bytes, QString* why = nullptr)
    {
        QList<VLColorPattern*> patterns = importBytes(bytes, why);
        EXPECT_LE(patterns.size(), 1);
        std::unique_ptr<VLColorPattern> first(patterns.isEmpty() ? nullptr : patterns.takeFirst());
        qDeleteAll(patterns);
        return first;
    }

    /// The 16-bit pixel taken back to 8 bits, as the file's bytes would say.
    TRgbQuad<unsigned int> eightBit(const TRgbQuad<unsigned int>& c)
    {
        // Alpha goes through the same cast as the colours, so all four channels can be compared
        // with plain byte values.
        return { VL_Cast8000toFF(c.r), VL_Cast8000toFF(c.g), VL_Cast8000toFF(c.b),
            VL_Cast8000toFF(c.a) };
    }

    /// The first pixel of a GIMP file's bytes as red, green, blue, alpha.
    TRgbQuad<unsigned int> firstPixelOf(const uchar* p, int bytesPerPixel)
    {
        // One or two bytes mean grey, repeated in the three colours; three or four mean red,
        // green, blue. Where the file has no alpha the pixel is opaque. With two bytes, 60 and 200
        // give (60, 60, 60, 200). The caller must make sure that the pixel's bytes are there.
        switch (bytesPerPixel) {
        case 1:
            return { p[0], p[0], p[0], 255 };
        case 2:
            return { p[0], p[0], p[0], p[1] };
        case 3:
            return { p[0], p[1], p[2], 255 };
        default:
            return { p[0], p[1], p[2], p[3] };
        }
    }

    // The test decodes each header by itself and compares the importer's result with that, so the
    // expected values owe nothing to the code under test.
    TEST(PatternImportTest, EverySystemGimpPatternImports)
    {
        QDirIterator it(QString::fromLatin1(kGimpPatterns), { QStringLiteral("*.pat") },
            QDir::Files, QDirIterator::Subdirectories);
        int count = 0;
        while (it.hasNext()) {
            const QString path = it.next();
            SCOPED_TRACE(path.toStdString());
            const QByteArray bytes = VL::Test::readAll(path);
            // The reads below use fixed offsets up to byte 19 and need a complete header.
            ASSERT_GE(bytes.size(), 24);
            const auto* header = reinterpret_cast<const uchar*>(bytes.constData());
            const quint32 headerSize = qFromBigEndian<quint32>(header);
            const int width = int(qFromBigEndian<quint32>(header + 8));
            const int height = int(qFromBigEndian<quint32>(header + 12));
            const int bytesPerPixel = int(qFromBigEndian<quint32>(header + 16));
            // The name lies between the fixed header and the pixels, and ends at its first zero
            // byte or, without one, at the pixels. A header size of 29 gives five bytes, "Pine"
            // and a zero, of which "Pine" remains.
            const QByteArray name = bytes.mid(24, int(headerSize) - 24).split('\0').first();

            QString why;
            auto pattern = importOne(bytes, &why);
            ASSERT_NE(pattern, nullptr) << why.toStdString();
            EXPECT_EQ(pattern->size().cx(), width);
            EXPECT_EQ(pattern->size().cy(), height);
            EXPECT_EQ(QByteArray(pattern->name()), name);
            EXPECT_FALSE(VL::Test::idOf(*pattern).isNull());
            // The header size serves as the offset of the first pixel.
            const TRgbQuad<unsigned int> expected
                = firstPixelOf(header + headerSize, bytesPerPixel);
            EXPECT_EQ(VL::Test::quadText(eightBit(pixel16(*pattern, 0, 0))),
                VL::Test::quadText(expected));
            ++count;
        }
        // A machine without these files skips the test; a loop that ran zero times would otherwise
        // pass as a success.
        if (count == 0)
            GTEST_SKIP() << "no GIMP patterns installed under " << kGimpPatterns;
    }

    TEST(PatternImportTest, CommittedGreyAndAlphaFile)
    {
        QFile file(VL::Test::patternSample("dusk.pat"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QList<VLColorPattern*> patterns = importPatFile(&file);
        // Checked before first() is called, which must not be used on an empty list. The single
        // raw pointer is then owned by the unique_ptr.
        ASSERT_EQ(patterns.size(), 1);
        std::unique_ptr<VLColorPattern> pattern(patterns.first());
        EXPECT_STREQ(pattern->name(), "Dusk");
        EXPECT_EQ(pattern->size().cx(), 3);
        EXPECT_EQ(pattern->size().cy(), 2);
        // Grey and alpha pairs: (0, 255) (60, 200) (120, 128) / (180, 64) (240, 0) (30, 255).
        const unsigned grey[6] = { 0, 60, 120, 180, 240, 30 };
        const unsigned alpha[6] = { 255, 200, 128, 64, 0, 255 };
        // The pairs run row by row, three to a row: i = 4 is the pixel at x = 1, y = 1, with grey
        // 240 and alpha 0. Its grey has to survive although it is fully transparent.
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            const TRgbQuad<unsigned int> c = eightBit(pixel16(*pattern, i % 3, i / 3));
            EXPECT_EQ(
                VL::Test::quadText(c), VL::Test::quadText({ grey[i], grey[i], grey[i], alpha[i] }));
        }
    }

    TEST(PatternImportTest, GimpHeaderCases)
    {
        // The length is given because the data contains zero bytes, at which a plain C string
        // would end. The first pixel is pure red, so red and blue swapped would show at once.
        const QByteArray redFirst("\xFF\x00\x00\x10\x20\x30", 6);
        struct Case {
            const char* what;
            QByteArray bytes;
            const char* name; ///< null: refused
        };
        // A length of 5 for "Pine" takes in the literal's closing zero. "Oak" comes without one,
        // so its name has to end at the header size of 27 and not run on into the pixels. With
        // pixels missing, 2 x 2 x 3 = 12 bytes are declared and 6 present. The pixels far beyond
        // the file would take 32767 x 32767 x 4 = 4294705156 bytes, which still fits 32 unsigned
        // bits but not a signed int.
        const Case cases[] = {
            { "three bytes only", QByteArray("GPA"), nullptr },
            { "Photoshop patterns", QByteArray("8BPT") + QByteArray(40, '\1'), nullptr },
            { "RGB, red first", gimpFile(2, 1, 3, QByteArray("Pine", 5), redFirst), "Pine" },
            { "version 2", gimpFile(2, 1, 3, QByteArray("Pine", 5), redFirst, 2), nullptr },
            { "5 bytes per pixel", gimpFile(1, 1, 5, QByteArray("Pine", 5), QByteArray(5, 'x')),
                nullptr },
            { "width 0", gimpFile(0, 1, 3, QByteArray("Pine", 5), redFirst), nullptr },
            { "height 32768", gimpFile(1, 32768, 3, QByteArray("Pine", 5), redFirst), nullptr },
            { "header size 24", gimpFile(2, 1, 3, QByteArray(), redFirst), nullptr },
            { "name without its zero byte", gimpFile(2, 1, 3, QByteArray("Oak"), redFirst), "Oak" },
            { "a name of a zero byte only", gimpFile(2, 1, 3, QByteArray(1, '\0'), redFirst),
                nullptr },
            { "pixels missing", gimpFile(2, 2, 3, QByteArray("Pine", 5), redFirst), nullptr },
            { "pixels far beyond the file",
                gimpFile(32767, 32767, 4, QByteArray("Pine", 5), redFirst), nullptr },
            { "name far beyond the file",
                [&] {
                    // gimpFile works out a matching header size, so the false one is written over
                    // the first word afterwards. It is so large that adding 24 to it in 32 bits
                    // would wrap round to 8.
                    QByteArray b = gimpFile(2, 1, 3, QByteArray("Pine", 5), redFirst);
                    qToBigEndian<quint32>(0xFFFFFFF0u, b.data());
                    return b;
                }(),
                nullptr },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            QString why;
            auto pattern = importOne(c.bytes, &why);
            if (!c.name) {
                EXPECT_EQ(pattern, nullptr);
                EXPECT_FALSE(why.isEmpty()) << "a refusal says why";
                continue;
            }
            ASSERT_NE(pattern, nullptr) << why.toStdString();
            EXPECT_STREQ(pattern->name(), c.name);
            // Every accepted case starts with redFirst at three bytes per pixel, so one expected
            // value, opaque red, fits them all.
            EXPECT_EQ(VL::Test::quadText(eightBit(pixel16(*pattern, 0, 0))),
                VL::Test::quadText({ 255, 0, 0, 255 }));
        }
    }

    // The same bytes imported twice must give two ids, so an id cannot be derived from the
    // contents.
    TEST(PatternImportTest, ImportsGiveFreshIds)
    {
        const QByteArray bytes = gimpFile(1, 1, 1, QByteArray("Ash", 4), QByteArray(1, '\x40'));
        auto a = importOne(bytes);
        auto b = importOne(bytes);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_NE(VL::Test::idOf(*a), VL::Test::idOf(*b));
    }

    TEST(PatternImportTest, Images)
    {
        QTemporaryDir dir;
        // A file named with two dots takes the name up to the first.
        const QString tile = dir.filePath(QStringLiteral("stone.tile.png"));
        // Only the first pixel is compared below; the half-transparent second one gives the
        // picture a real alpha channel. The suffix makes QImage write a PNG.
        QImage rgb(2, 1, QImage::Format_ARGB32);
        rgb.setPixel(0, 0, qRgba(255, 0, 0, 255));
        rgb.setPixel(1, 0, qRgba(0, 0, 255, 128));
        ASSERT_TRUE(rgb.save(tile));
        struct Case {
            const char* what;
            QString path;
            const char* name; ///< null: refused
            TRgbQuad<unsigned int> first;
        };
        // The refused cases leave the expected pixel empty, as the loop moves on before comparing
        // it.
        const Case cases[] = {
            { "RGBA named with two dots", tile, "stone", { 255, 0, 0, 255 } },
            { "grey", VL::Test::patternSample("grey.png"), "grey", { 0, 0, 0, 255 } },
            { "16-bit grey", VL::Test::patternSample("grey16.png"), "grey16",
                { 128, 128, 128, 255 } },
            { "16-bit RGBA", VL::Test::patternSample("rgba16.png"), "rgba16", { 255, 0, 0, 255 } },
            { "colour-indexed", VL::Test::patternSample("indexed.png"), nullptr, {} },
            { "not a picture", VL::Test::patternSample("stone.ptn"), nullptr, {} },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            QFile file(c.path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            QString why;
            // The reader hands over a raw pointer, which the caller has to delete.
            std::unique_ptr<VLColorPattern> pattern(readImagePattern(&file, &why));
            if (!c.name) {
                EXPECT_EQ(pattern, nullptr);
                EXPECT_FALSE(why.isEmpty());
                continue;
            }
            ASSERT_NE(pattern, nullptr) << why.toStdString();
            EXPECT_STREQ(pattern->name(), c.name);
            EXPECT_FALSE(VL::Test::idOf(*pattern).isNull());
            EXPECT_EQ(
                VL::Test::quadText(eightBit(pixel16(*pattern, 0, 0))), VL::Test::quadText(c.first));
        }
        // The second row of the 16-bit RGBA file: blue at half opacity.
        QFile file(VL::Test::patternSample("rgba16.png"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        std::unique_ptr<VLColorPattern> pattern(readImagePattern(&file));
        ASSERT_NE(pattern, nullptr);
        // The colour must come back at its full 255, not multiplied by the opacity. Alpha gets a
        // tolerance of one, since half of an odd full scale has no exact value and may round
        // either way.
        const TRgbQuad<unsigned int> blue = eightBit(pixel16(*pattern, 0, 1));
        EXPECT_EQ(blue.b, 255u);
        EXPECT_NEAR(double(blue.a), 128.0, 1.0);
    }

} // namespace
} // namespace VL
