/*
 * Checks that Adobe swatch, GIMP and JASC palette files become the expected colours, names and
 * descriptions, or are refused with the expected reason. Most tests build a damaged or unusual
 * file in memory as a table of cases, write it to a temporary folder, load it into a fresh
 * PalettePreset and compare a flat copy of the result. The file name is part of the input, since
 * its extension picks the reader and its first part can become the palette's name. Hand-built
 * Adobe colours are compared with a tolerance of one step, hand-built text colours exactly. The
 * last two tests load presets directly, to count the colours of installed palettes and to load
 * twice into one preset.
 */
#include "PaletteImport.h"

#include "PaletteTestSupport.h"

#include "ColorPresetModel.h"
#include "PalettePreset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace VL {

namespace palette_import_test {

    using VL::Test::color;
    using VL::Test::entriesOf;
    using Entries = std::vector<VL::Test::Entry>;

    // The descriptions are compared whole, so a change to the importer's wording, down to the ®
    // signs and the full stop, has to be made here as well.
    const QString kAdobe = QStringLiteral("Converted from an Adobe® Photoshop® color library.");
    const QString kGimp = QStringLiteral("Converted from a GIMP color palette.");
    const QString kJasc = QStringLiteral("Converted from a Corel® PaintShop® Pro color palette.");

    // Adobe swatch files, built word by word (big-endian).
    QByteArray words(std::initializer_list<quint16> values)
    {
        // Splitting by shift and mask keeps the result independent of the byte order of the
        // machine: 5000 is 0x1388 and gives the bytes 13 88 everywhere.
        QByteArray bytes;
        for (const quint16 v : values) {
            bytes += char(v >> 8);
            bytes += char(v & 0xFF);
        }
        return bytes;
    }

    /// A version 2 name: the ignored word, the length with the terminating zero, UTF-16BE.
    QByteArray adobeName(const QString& name)
    {
        // The length counts UTF-16 units, not characters, so a surrogate pair counts as two. "Sky"
        // gives the words 0, 4, 'S', 'k', 'y', 0. The cast is needed because a braced list takes
        // no narrowing conversion; it also limits a name to 65534 units.
        QByteArray bytes = words({ 0, quint16(name.size() + 1) });
        for (const QChar c : name)
            bytes += words({ c.unicode() });
        return bytes + words({ 0 });
    }

    /// Within one step of 8 bits per channel: the colour conversions round.
    ::testing::AssertionResult near(const VL::Test::Entry& actual, const VL::Test::Entry& expected)
    {
        // The tolerance applies to red, green and blue separately: 127 and 128 match, 126 and 128
        // do not.
        const auto close = [](int a, int b) { return std::abs(a - b) <= 1; };
        // Group, name and alpha must match exactly, as rounding in a colour conversion cannot
        // account for a difference there.
        if (actual.group == expected.group && actual.name == expected.name
            && close(actual.color.red(), expected.color.red())
            && close(actual.color.green(), expected.color.green())
            && close(actual.color.blue(), expected.color.blue())
            && actual.color.alpha() == expected.color.alpha())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << ::testing::PrintToString(actual) << " is not " << ::testing::PrintToString(expected);
    }

    // Compares two lists entry by entry and in order, so a reordered palette fails too.
    void expectNear(const Entries& actual, const Entries& expected)
    {
        // The size has to be settled first, since the loop indexes both lists by the length of
        // one. A failure here returns from this helper alone; the calling test goes on with its
        // next statement.
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_TRUE(near(actual[i], expected[i])) << "entry " << i;
    }

    // A flat copy of what a load left in the preset, so that the tests can look at it after the
    // preset itself is gone.
    struct Imported {
        bool read = false;
        QString name;
        QString description;
        // Empty after a successful read, otherwise the sentence that tells why the file was
        // refused.
        QString reason;
        Entries entries;
        // The row of the current colour, or -1 for none. The initial -2 is neither, so a value
        // that was never filled in cannot pass for "no current colour".
        int current = -2;
    };

    // Loads the file into a new preset and copies its state whether or not the load succeeded. The
    // tests of refused files rely on this: they check that the name or the entries stayed empty,
    // not just that the load returned false.
    Imported import(const QString& path)
    {
        PalettePreset palette(nullptr);
        Imported result;
        result.read = VL::Test::loadFile(palette, path);
        result.name = palette.name();
        result.description = palette.description();
        result.reason = palette.failureReason();
        result.entries = entriesOf(palette);
        // The current preset may be null, and only a non-null one is looked up in the model. The
        // default QModelIndex used otherwise is invalid, which the next statement turns into -1.
        const QModelIndex current = palette.colorModel()->currentPreset()
            ? palette.colorModel()->index(
                palette.colorModel()->indexOf(palette.colorModel()->currentPreset()))
            : QModelIndex();
        result.current = current.isValid() ? current.row() : -1;
        return result;
    }

    // The colours of the six colour spaces in the committed samples, worked by hand:
    // RGB (65535, 32768, 0) / 65536; HSB hue 0.5 at full saturation and value; CMYK with
    // half black; Lab L 100, a 0, b 0 (the D50 white); grey 1 - 2500 / 10000; wide CMYK
    // c 0, m 1, y 1, k 0.
    Entries sixSpaces(const QStringList& names)
    {
        // 1 - 2500 / 10000 is 0.75, and 0.75 * 255 = 191.25 rounds to 191. In the same way one
        // half gives 127.5, which rounds to the 128 of the orange and of the CMYK grey.
        const int grey = 191;
        const int rgb[6][3] = { { 255, 128, 0 }, { 0, 255, 255 }, { 128, 128, 128 },
            { 255, 255, 255 }, { grey, grey, grey }, { 255, 0, 0 } };
        Entries entries;
        // QStringList::value() returns an empty string past the end of the list, so an empty list
        // of names yields six unnamed colours without a special case.
        for (int i = 0; i < 6; ++i)
            entries.push_back(color(names.value(i), rgb[i][0], rgb[i][1], rgb[i][2]));
        return entries;
    }

    // Runs the committed sample files through the importer and checks all that a user would see of
    // the result: name, description, colours and the absence of a current colour.
    TEST(PaletteImportTest, ReadsTheCommittedSamples)
    {
        struct Case {
            const char* file;
            QString name;
            QString description;
            Entries entries;
        };
        const QStringList unnamed;
        // The sample with both sections holds just the first three of the six colours, so the
        // expected list is cut down from the full one.
        Entries firstThree = sixSpaces(unnamed);
        firstThree.resize(3);
        const Case cases[] = {
            { "Six spaces.aco", "Six spaces", kAdobe, sixSpaces(unnamed) },
            { "Named.aco", "Named", kAdobe,
                sixSpaces({ "Orange", "Cyan", "Grey", "White", QStringLiteral("Silver\u00a0grey"),
                    QStringLiteral("R\u00f6d \u2713") }) },
            // A version 1 section followed by a version 2 one: the first alone, without names.
            { "Both sections.aco", "Both sections", kAdobe, firstThree },
            { "Fjord.gpl", QStringLiteral("Fj\u00f6rd colours"), kGimp,
                { color("Deep   Sea", 12, 34, 56), color("", 255, 255, 0),
                    color(QStringLiteral("Caf\u00e9"), 255, 0, 0),
                    color(QStringLiteral("Bl\u00e5"), 0, 0, 255), color("last", 1, 2, 3) } },
            // Two lines are skipped: two numbers, and two spaces between two numbers.
            { "Windows.PspPalette", "Windows", kJasc,
                { color("", 255, 0, 0), color("", 0, 255, 0), color("", 0, 0, 0) } },
        };
        // The tolerant comparison is used for the text formats as well, so that one table can
        // serve all samples. The exact values of text colours are checked by the GIMP and JASC
        // cases below.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.file);
            const Imported result = import(QDir(VL::Test::samplesFolder()).filePath(c.file));
            ASSERT_TRUE(result.read) << result.reason.toStdString();
            EXPECT_EQ(result.name, c.name);
            EXPECT_EQ(result.description, c.description);
            EXPECT_EQ(result.reason, QString());
            expectNear(result.entries, c.entries);
            // An import selects no colour, even when the palette has some.
            EXPECT_EQ(result.current, -1);
        }
    }

    // Turns bytes made in a test into a file on disk and imports that. GoogleTest creates a new
    // fixture object for each test, so files do not carry over from one test to the next.
    class PaletteImportFileTest : public ::testing::Test {
    protected:
        // The file name matters as much as the bytes: "Summer.old.aco" is read as an Adobe file
        // and gives the palette name "Summer". Cases that share a file name replace each other's
        // file, which works because each is imported before the next is written.
        Imported importBytes(const QString& fileName, const QByteArray& bytes)
        {
            const QString path = m_folder.filePath(fileName);
            VL::Test::writeAll(path, bytes);
            return import(path);
        }

        // Deleted with its contents when the fixture is destroyed, also after a failed assertion.
        QTemporaryDir m_folder;
    };

    TEST_F(PaletteImportFileTest, ReadsTheAdobeCases)
    {
        // One colour record is five words, ten bytes: the colour space, here 0 for RGB, then four
        // values, of which RGB uses three. The fourth must still be written, or the next record
        // would start one word early.
        const QByteArray red = words({ 0, 65535, 0, 0, 0 });
        struct Case {
            const char* name;
            const char* file;
            QByteArray bytes;
            QString palette;
            Entries entries;
        };
        // Each file starts with the version and the number of colours. Only version 2 has a name
        // after each record, so the version 3 case ends right after its colour and is still
        // complete. The two unnamed forms differ in length: 0 has no characters after it, 1 has
        // the terminating zero.
        const Case cases[] = {
            { "three RGB colours named after the file up to its first dot", "Summer.old.aco",
                words({ 1, 3 }) + red + words({ 0, 0, 65535, 0, 0 }) + words({ 0, 0, 0, 65535, 0 }),
                "Summer", { color("", 255, 0, 0), color("", 0, 255, 0), color("", 0, 0, 255) } },
            { "no colours", "Empty.aco", words({ 1, 0 }), "Empty", {} },
            { "grey 10000 is black, 0 white, above 10000 black", "Grey.aco",
                words({ 1, 3, 8, 10000, 0, 0, 0, 8, 0, 0, 0, 0, 8, 65535, 0, 0, 0 }), "Grey",
                { color("", 0, 0, 0), color("", 255, 255, 255), color("", 0, 0, 0) } },
            { "a name of three letters", "Named.aco", words({ 2, 1 }) + red + adobeName("Sky"),
                "Named", { color("Sky", 255, 0, 0) } },
            { "a name of length 0 and one of the terminating zero alone", "Unnamed.aco",
                words({ 2, 2 }) + red + words({ 0, 0 }) + red + words({ 0, 1, 0 }), "Unnamed",
                { color("", 255, 0, 0), color("", 255, 0, 0) } },
            { "another version reads no names", "Three.aco", words({ 3, 1 }) + red, "Three",
                { color("", 255, 0, 0) } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const Imported result = importBytes(c.file, c.bytes);
            ASSERT_TRUE(result.read) << result.reason.toStdString();
            EXPECT_EQ(result.name, c.palette);
            expectNear(result.entries, c.entries);
        }
    }

    // The raw word is unsigned, and from 12800 up it stands for itself minus 65536, in hundredths:
    // 65535 gives -1 / 100 = -0.01 and 12800 gives -52736 / 100 = -527.36. The largest positive
    // value is therefore 12799, or 127.99.
    TEST_F(PaletteImportFileTest, ReadsLabRawValuesFrom12800UpAsNegative)
    {
        // a = -0.01 (raw 65535) is next to a = 0; a = -527.36 (raw 12800) is far on the green
        // side, a = 127.99 (raw 12799) far on the red side.
        const Imported result = importBytes("Lab.aco",
            words({ 1, 4, 7, 5000, 0, 0, 0, 7, 5000, 65535, 0, 0, 7, 5000, 12800, 0, 0, 7, 5000,
                12799, 0, 0 }));
        ASSERT_TRUE(result.read) << result.reason.toStdString();
        // The checks below index four entries, so a different count has to end the test here.
        ASSERT_EQ(result.entries.size(), 4u);
        const QColor zero = result.entries[0].color;
        const QColor almostZero = result.entries[1].color;
        // Read as positive, 65535 would be a = 655.35, a strong red. Staying within one step of
        // the colour with a = 0 shows that the sign was applied.
        EXPECT_LE(std::abs(zero.red() - almostZero.red()), 1);
        EXPECT_LE(std::abs(zero.green() - almostZero.green()), 1);
        // Values this far out lie beyond what RGB can show, so the opposing channel ends at 0. The
        // comparison with the neutral colour shows the direction, green for negative a and red for
        // positive.
        EXPECT_EQ(result.entries[2].color.red(), 0);
        EXPECT_GT(result.entries[2].color.green(), zero.green());
        EXPECT_EQ(result.entries[3].color.green(), 0);
        EXPECT_GT(result.entries[3].color.red(), zero.red());
    }

    TEST_F(PaletteImportFileTest, RefusesBrokenAdobeFilesAndSaysWhy)
    {
        // Cut to nine of its ten bytes in the "short record" case, the smallest possible
        // shortfall, so that an off-by-one in the length check would show.
        const QByteArray red = words({ 0, 65535, 0, 0, 0 });
        struct Case {
            const char* name;
            QByteArray bytes;
            QString reason;
        };
        // Each file stops at a different stage of reading. The short header has three of its four
        // bytes; the short name announces four units and holds two. Colours are numbered from 1 in
        // the reasons.
        const Case cases[] = {
            { "short header", words({ 1 }) + "x", "The file ends within its header." },
            { "short record", words({ 1, 2 }) + red + red.left(9),
                "The file ends within colour 2 of 2." },
            { "unknown colour space", words({ 1, 1, 3, 0, 0, 0, 0 }),
                "Colour 1 uses the unknown colour space 3." },
            { "short name header", words({ 2, 1 }) + red + words({ 0 }),
                "The file ends within the name of colour 1." },
            { "short name", words({ 2, 1 }) + red + words({ 0, 4, 'S', 'k' }),
                "The file ends within the name of colour 1." },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const Imported result = importBytes("Broken.aco", c.bytes);
            EXPECT_FALSE(result.read);
            EXPECT_EQ(result.reason, c.reason);
            // A refusal must leave nothing behind. In the "short record" case the first colour is
            // complete, yet it may not appear in the palette.
            EXPECT_EQ(result.name, QString());
            EXPECT_TRUE(result.entries.empty());
        }
    }

    TEST_F(PaletteImportFileTest, ReadsTheGimpCases)
    {
        // The line has 6 bytes of numbers and 1100 letters. The first 1023 bytes give the colour 1
        // 2 3 with 1023 - 6 = 1017 letters as its name; the remaining 83 letters are read as a
        // line of their own, without numbers, which gives an unnamed black.
        const QByteArray longLine = "1 2 3 " + QByteArray(1100, 'x') + "\n";
        struct Case {
            const char* name;
            QByteArray bytes;
            QString palette;
            Entries entries;
        };
        // A line that is not recognised as a header line is read as a colour: "Columns: 4" without
        // a name line before it has the fields "Columns:", "4" and nothing, hence 0, 4, 0. In the
        // zero byte case the length of 25 is given because the text would otherwise end at that
        // byte before it reached the file.
        const Case cases[] = {
            { "the last line ending with a line feed", "GIMP Palette\nName: P\n1 2 3 a\n", "P",
                { color("a", 1, 2, 3) } },
            { "no name line: the file's name, the second line a colour", "GIMP Palette\n4 5 6 b\n",
                "Gimp", { color("b", 4, 5, 6) } },
            { "columns only after a name line", "GIMP Palette\nColumns: 4\n", "Gimp",
                { color("", 0, 4, 0) } },
            { "a name line and a columns line",
                "GIMP Palette\nName:  Spaced  \nColumns: 4\n7 8 9\n", "Spaced",
                { color("", 7, 8, 9) } },
            { "missing fields give 0, out of range 255", "GIMP Palette\n300 -5 word\n12\n", "Gimp",
                { color("", 255, 255, 0), color("", 12, 0, 0) } },
            // A read of at most 1024 bytes gives 1023 and room for the terminating zero.
            { "a line of more than 1023 bytes counts as two", "GIMP Palette\n" + longLine, "Gimp",
                { color(QString(1017, QLatin1Char('x')), 1, 2, 3), color("", 0, 0, 0) } },
            { "blank lines with carriage returns and tabs are skipped",
                "GIMP Palette\r\n\r\n \t\r\n1 1 1\r\n", "Gimp", { color("", 1, 1, 1) } },
            { "a zero byte ends the line", QByteArray("GIMP Palette\n1 2 3 ab\0cd\n", 25), "Gimp",
                { color("ab", 1, 2, 3) } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const Imported result = importBytes("Gimp.gpl", c.bytes);
            ASSERT_TRUE(result.read) << result.reason.toStdString();
            EXPECT_EQ(result.name, c.palette);
            // The numbers in the file are already 8-bit channel values and go through no colour
            // conversion, so they must match exactly.
            EXPECT_EQ(result.entries, c.entries);
        }
    }

    TEST_F(PaletteImportFileTest, ReadsTheJascCases)
    {
        struct Case {
            const char* name;
            QByteArray bytes;
            Entries entries;
        };
        // A negative count is accepted as an empty palette, whereas a count of 0 is refused, as
        // the next test shows. A number with a minus sign becomes 0 here, while the GIMP reader
        // turns -5 into 255. Both rules are easy to lose if the two readers are made to share
        // code.
        const Case cases[] = {
            { "a negative count reads no colours", "JASC-PAL\r\n0100\r\n-2\r\n1 2 3\r\n", {} },
            { "more lines than the count", "JASC-PAL\r\n0100\r\n1\r\n1 2 3\r\n4 5 6\r\n",
                { color("", 1, 2, 3) } },
            { "a minus sign gives 0", "JASC-PAL\r\n0100\r\n1\r\n-1 2 3\r\n",
                { color("", 0, 2, 3) } },
            { "empty lines are not counted", "JASC-PAL\r\n0100\r\n\r\n1\r\n\r\n9 9 9\r\n",
                { color("", 9, 9, 9) } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const Imported result = importBytes("Jasc.PspPalette", c.bytes);
            ASSERT_TRUE(result.read) << result.reason.toStdString();
            // None of these files carries a name of its own, so the palette takes the file's.
            EXPECT_EQ(result.name, QStringLiteral("Jasc"));
            EXPECT_EQ(result.entries, c.entries);
        }
    }

    TEST_F(PaletteImportFileTest, RefusesBrokenTextFilesAndSaysWhy)
    {
        // Shared by three cases: a GIMP palette needs at least one line after its header lines,
        // whether these are the signature alone, a name line or a columns line.
        const QString endsInHeader = QStringLiteral("The file ends within its header lines.");
        const QString fewerLines
            = QStringLiteral("The file holds fewer colour lines than the %1 it names (lines must "
                             "end with CR LF).");
        struct Case {
            const char* name;
            const char* file;
            QByteArray bytes;
            QString reason;
        };
        // The signatures differ from the right ones by a single letter's case or one character, so
        // a loose comparison would let them through. The JASC file names vary in upper and lower
        // case, which must not affect the choice of the reader.
        const Case cases[] = {
            { "GIMP without signature", "a.gpl", "GIMP palette\n1 2 3\n",
                "The file does not begin with \"GIMP Palette\"." },
            { "GIMP signature alone", "a.gpl", "GIMP Palette\n", endsInHeader },
            { "GIMP name line last", "a.gpl", "GIMP Palette\nName: P\n", endsInHeader },
            { "GIMP columns line last", "a.gpl", "GIMP Palette\nName: P\nColumns: 3",
                endsInHeader },
            { "GIMP empty name", "a.gpl", "GIMP Palette\nName:  \r\n1 2 3\n",
                "The palette has no name." },
            { "JASC without signature", "a.PspPalette", "JASC_PAL\r\n0100\r\n1\r\n1 2 3\r\n",
                "The file does not begin with \"JASC-PAL\"." },
            { "JASC count 0", "a.psppalette", "JASC-PAL\r\n0100\r\n0\r\n1 2 3\r\n",
                "The file names no colours." },
            { "JASC count larger than the lines", "a.PSPPALETTE",
                "JASC-PAL\r\n0100\r\n3\r\n1 2 3\r\n4 5 6\r\n", fewerLines.arg(3) },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const Imported result = importBytes(c.file, c.bytes);
            EXPECT_FALSE(result.read);
            EXPECT_EQ(result.reason, c.reason);
            EXPECT_TRUE(result.entries.empty());
        }
        // This committed sample gets the same reason as a file with an explicit count of 0.
        const Imported unix = import(QDir(VL::Test::samplesFolder()).filePath("Unix.PspPalette"));
        EXPECT_FALSE(unix.read);
        EXPECT_EQ(unix.reason, QStringLiteral("The file names no colours."));
    }

    TEST_F(PaletteImportFileTest, RefusesWhatWouldSaveLargerThanAPaletteFileIsRead)
    {
        // Saved, each colour takes its element and value (about 90 bytes) and its name, with
        // "&" as "&amp;": these files, all far below the 64 MiB a file may hold, would save
        // above it and be refused when read back.
        const QString tooLarge = QStringLiteral(
            "Saved, the palette would be larger than 64 MiB, more than a palette file may hold:");
        // The count is a 16-bit word, so one file can name at most 65535 colours; 30000 fits.
        QByteArray adobe = words({ 2, 30000 });
        const QString ampersands(500, u'&');
        // Each colour takes 10 bytes for its record and 1006 for its name, about 30 MB in all.
        // Saved, the names alone take 30000 * 500 * 5 = 75,000,000 bytes, above the limit of
        // 67,108,864.
        for (int i = 0; i < 30000; ++i)
            adobe += words({ 0, 0, 0, 0, 0 }) + adobeName(ampersands);
        struct Case {
            const char* name;
            const char* file;
            QByteArray bytes;
        };
        // The first case passes the limit by the number of elements alone: 3,000,000 * 90 is about
        // 270 MB. The second does so by its names: 14,000 * 1,000 * 5 = 70,000,000 bytes. Its
        // names stay at 1,000 characters because a line of more than 1023 bytes would be split
        // into two colours.
        const Case cases[] = {
            { "3,000,000 unnamed GIMP colours (18 MB)", "big.gpl",
                "GIMP Palette\n" + QByteArray("0 0 0\n").repeated(3000000) },
            { "14,000 GIMP colours named by 1,000 ampersands (14 MB)", "amp.gpl",
                "GIMP Palette\n"
                    + QByteArray("0 0 0 " + QByteArray(1000, '&') + "\n").repeated(14000) },
            { "30,000 Adobe colours named by 500 ampersands (30 MB)", "amp.aco", adobe },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Makes sure that the input is itself small enough to be read, so that the refusal can
            // only come from the size it would have when saved.
            ASSERT_LT(c.bytes.size(), 64 * 1024 * 1024);
            const Imported result = importBytes(c.file, c.bytes);
            EXPECT_FALSE(result.read);
            // Only the start of the reason is compared; more text follows the colon.
            EXPECT_TRUE(result.reason.startsWith(tooLarge)) << result.reason.toStdString();
            EXPECT_TRUE(result.entries.empty());
        }
        // Within the limit: 14,000 colours named by 1,000 letters.
        const Imported letters = importBytes("letters.gpl",
            "GIMP Palette\n" + QByteArray("0 0 0 " + QByteArray(1000, 'a') + "\n").repeated(14000));
        // The same number of colours and the same name length as the ampersand case, but letters
        // are not escaped: 14,000 * (1,000 + 90) is about 15 MB. This shows that the escaped size
        // is what counts, not the number of colours.
        EXPECT_TRUE(letters.read) << letters.reason.toStdString();
        EXPECT_EQ(letters.entries.size(), 14000U);
    }

    /// The colour lines of a GIMP palette counted line by line: what follows the signature,
    /// the name and the columns lines, without comments and blank lines.
    int countGimpColourLines(const QString& path)
    {
        // A file that ends with a line feed splits into one empty piece too many, which is dropped
        // so that the size checks below see real lines only.
        QList<QByteArray> lines = VL::Test::readAll(path).split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        int first = 1;
        if (lines.size() > 1 && lines.at(1).startsWith("Name: ")) {
            first = 2;
            if (lines.size() > 2 && lines.at(2).startsWith("Columns: "))
                first = 3;
        }
        int count = 0;
        // A line counts once however long it is, so the result agrees with the reader only for
        // files whose lines stay within 1023 bytes.
        for (int i = first; i < lines.size(); ++i) {
            if (!lines.at(i).startsWith('#') && !lines.at(i).trimmed().isEmpty())
                ++count;
        }
        return count;
    }

    // Uses the palettes installed on the machine as a wider set of real input. Their colours are
    // not known here, so the number of colours is checked against an independent count of the
    // lines.
    TEST(PaletteImportTest, ReadsEverySystemGimpPalette)
    {
        QStringList files;
        for (const char* folder :
            { "/usr/share/gimp/2.0/palettes", "/usr/share/mypaint/palettes" }) {
            // A folder that does not exist gives an empty list, so neither program has to be
            // installed.
            for (const QFileInfo& info :
                QDir(QString::fromLatin1(folder)).entryInfoList({ "*.gpl" }, QDir::Files))
                files.append(info.absoluteFilePath());
        }
        // Without this the loop would run zero times and the test would pass without having read a
        // file.
        if (files.isEmpty())
            GTEST_SKIP() << "no GIMP or MyPaint palettes installed";
        for (const QString& path : files) {
            SCOPED_TRACE(path.toStdString());
            PalettePreset palette(nullptr);
            ASSERT_TRUE(VL::Test::loadFile(palette, path)) << palette.failureReason().toStdString();
            EXPECT_FALSE(palette.name().isEmpty());
            EXPECT_EQ(palette.description(), kGimp);
            EXPECT_EQ(palette.colorModel()->colorCount(), countGimpColourLines(path));
            EXPECT_GT(palette.colorModel()->colorCount(), 0);
            // The imported colours all stay at the top level, outside of groups.
            EXPECT_EQ(palette.colorModel()->groupCount(), 0);
        }
    }

    // Loads two files into the same preset, which the import() helper cannot do as it starts with
    // a new one. The first load must succeed, or there would be nothing for the refused one to
    // damage.
    TEST(PaletteImportTest, ARefusedImportLeavesThePaletteAsItWas)
    {
        PalettePreset palette(nullptr);
        ASSERT_TRUE(VL::Test::loadFile(
            palette, QDir(VL::Test::samplesFolder()).filePath("Windows.PspPalette")));
        // Taken before the second load as a copy, so that it does not change along with the
        // palette.
        const Entries before = entriesOf(palette);
        EXPECT_FALSE(VL::Test::loadFile(
            palette, QDir(VL::Test::samplesFolder()).filePath("Unix.PspPalette")));
        EXPECT_EQ(entriesOf(palette), before);
        EXPECT_EQ(palette.name(), QStringLiteral("Windows"));
    }

} // namespace

} // namespace VL
