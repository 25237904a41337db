/*
 * Drives a single palette, without a palette model around it, through reading, editing, copying
 * and saving. Most tests write an XML document to a temporary file, load it and compare the flat
 * list of groups and colours that results; a colour belongs to the nearest group above it in that
 * list. Several then save to a second folder and check the written text or read it back, so reader
 * and writer are held to the same format. Refused documents are checked by the exact reason the
 * palette gives.
 */
#include "PalettePreset.h"

#include "PaletteTestSupport.h"

#include "ColorPreset.h"
#include "ColorPresetModel.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace VL {

namespace palette_preset_test {

    using VL::Test::color;
    using VL::Test::entriesOf;
    using VL::Test::group;
    using Entries = std::vector<VL::Test::Entry>;

    // The texts go in as they are, without escaping, so they must already be valid inside XML. An
    // empty name still gives a name element.
    QByteArray colorElement(const char* name, const char* value)
    {
        return QByteArray("<color><name>") + name + "</name><value>" + value + "</value></color>";
    }

    class PalettePresetTest : public ::testing::Test {
    protected:
        /// Writes the document into a ".plt" file of the test's folder and loads it.
        bool loadDocument(PalettePreset& palette, const QByteArray& document,
            const QString& fileName = QStringLiteral("palette.plt"))
        {
            // The suffix of the file name takes part in the test, because a palette refuses files
            // that do not end in ".plt", in small letters or capitals.
            const QString path = m_folder.filePath(fileName);
            VL::Test::writeAll(path, document);
            // On failure the reason stays in the palette, where the caller can read it with
            // failureReason().
            return VL::Test::loadFile(palette, path);
        }

        /// A path in another folder than the loaded files: saving a preset into the folder of
        /// its own file would move that file.
        QString path(const QString& name) const { return m_saved.filePath(name); }

        // Loaded documents lie here and saved ones in m_saved. Both folders are new for each test
        // and are deleted with the fixture.
        QTemporaryDir m_folder;
        QTemporaryDir m_saved;
    };

    TEST_F(PalettePresetTest, WritesItsElementsInOrderAndReadsThemBack)
    {
        // Covers the awkward cases at once: a colour before the first group, one without a name
        // and with alpha 40, a group named like a colour, and a colour name used twice. There is
        // no version attribute.
        const QByteArray source = "<palette number=\"3\"><name>Mixed</name><author>Me</author>"
                                  "<description>Two groups</description>"
            + colorElement("Loose", "rgb = (1,2,3,255)") + "<group><name>Reds</name></group>"
            + colorElement("Red", "rgb = (255,0,0,255)") + colorElement("", "rgb = (9,8,7,40)")
            + "<group><name>Red</name></group>" + colorElement("Red", "rgb = (200,0,0,255)")
            + "</palette>";
        PalettePreset palette(nullptr);
        ASSERT_TRUE(loadDocument(palette, source));
        // color() without a fifth argument means alpha 255, so color("Loose", 1, 2, 3) stands for
        // "rgb = (1,2,3,255)".
        const Entries expected { color("Loose", 1, 2, 3), group("Reds"), color("Red", 255, 0, 0),
            color("", 9, 8, 7, 40), group("Red"), color("Red", 200, 0, 0) };
        EXPECT_EQ(entriesOf(palette), expected);
        // The six entries split into 2 groups and 4 colours; neither count includes the other.
        EXPECT_EQ(palette.colorModel()->groupCount(), 2);
        EXPECT_EQ(palette.colorModel()->colorCount(), 4);
        EXPECT_EQ(palette.number(), 3);
        // Filling the palette from a file sets names and entries too, but must not count as
        // editing.
        EXPECT_FALSE(palette.isModified());

        ASSERT_TRUE(palette.saveToFile(path("saved.plt")));
        const QByteArray written = VL::Test::readAll(path("saved.plt"));
        // The writer fixes the layout: name, author and description first, then the entries in
        // list order, with colours beside their groups and not inside them. The version is added
        // although the source had none, and the entries' own numbers are not written.
        const QByteArray expectedText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<!DOCTYPE VANTOREL_PRESET>\n"
                                        "<palette version=\"1.0\" number=\"3\">\n"
                                        "    <name>Mixed</name>\n"
                                        "    <author>Me</author>\n"
                                        "    <description>Two groups</description>\n"
                                        "    <color>\n"
                                        "        <name>Loose</name>\n"
                                        "        <value>rgb = (1,2,3,255)</value>\n"
                                        "    </color>\n"
                                        "    <group>\n"
                                        "        <name>Reds</name>\n"
                                        "    </group>\n"
                                        "    <color>\n"
                                        "        <name>Red</name>\n"
                                        "        <value>rgb = (255,0,0,255)</value>\n"
                                        "    </color>\n"
                                        "    <color>\n"
                                        "        <name></name>\n"
                                        "        <value>rgb = (9,8,7,40)</value>\n"
                                        "    </color>\n"
                                        "    <group>\n"
                                        "        <name>Red</name>\n"
                                        "    </group>\n"
                                        "    <color>\n"
                                        "        <name>Red</name>\n"
                                        "        <value>rgb = (200,0,0,255)</value>\n"
                                        "    </color>\n"
                                        "</palette>\n";
        // Compared as std::string, so that a failure prints readable text.
        EXPECT_EQ(written.toStdString(), expectedText.toStdString());
        // Entries are numbered by their place in the list as they are written.
        for (int row = 0; row < palette.colorModel()->rowCount(); ++row)
            EXPECT_EQ(palette.colorModel()->preset(row)->number(), row);

        PalettePreset reread(nullptr);
        ASSERT_TRUE(VL::Test::loadFile(reread, path("saved.plt")));
        EXPECT_EQ(entriesOf(reread), expected);
        EXPECT_EQ(reread.name(), QStringLiteral("Mixed"));
        EXPECT_EQ(reread.author(), QStringLiteral("Me"));
        EXPECT_EQ(reread.description(), QStringLiteral("Two groups"));
        // This is the version the writer put in; a file without one reads as 0.0.
        EXPECT_EQ(reread.fileVersion(), 1.0);
    }

    TEST_F(PalettePresetTest, ReadsTheCasesOfTheFormat)
    {
        // The name appears in the failure message and tells which document went wrong.
        struct Case {
            const char* name;
            QByteArray document;
            Entries entries;
        };
        // Three faulty values, a wrong word, a missing value and too few channels, all end as
        // (0,0,0,0), which is transparent and not opaque black. Large channels are cut and do not
        // wrap: 256 becomes 255, not 0, and 4294967295, the largest unsigned 32-bit number,
        // becomes 255 too. Dropping an untitled group removes only its title, so B ends up below
        // G, after A.
        const Case cases[] = {
            { "rgb in capitals keeps its alpha",
                "<palette><name>P</name>" + colorElement("A", "RGB = (10,20,30,40)") + "</palette>",
                { color("A", 10, 20, 30, 40) } },
            { "another word than rgb leaves transparent black",
                "<palette><name>P</name>" + colorElement("A", "hsv = (10,20,30,40)") + "</palette>",
                { color("A", 0, 0, 0, 0) } },
            { "a colour without value is transparent black",
                "<palette><name>P</name><color><name>A</name></color></palette>",
                { color("A", 0, 0, 0, 0) } },
            { "a value without four channels leaves transparent black",
                "<palette><name>P</name>" + colorElement("A", "rgb = (5,6)") + "</palette>",
                { color("A", 0, 0, 0, 0) } },
            { "channels above 255 are held at 255",
                "<palette><name>P</name>" + colorElement("A", "rgb = (300,4294967295,7,256)")
                    + "</palette>",
                { color("A", 255, 255, 7, 255) } },
            { "entries wrapped in another element are walked through",
                "<palette><name>P</name><list><group><name>G</name></group><more>"
                    + colorElement("A", "rgb = (1,1,1,255)") + "</more></list></palette>",
                { group("G"), color("A", 1, 1, 1) } },
            { "a group without a title is dropped and its colours join the group before",
                "<palette><name>P</name><group><name>G</name></group>"
                    + colorElement("A", "rgb = (1,1,1,255)") + "<group><name></name></group>"
                    + colorElement("B", "rgb = (2,2,2,255)") + "</palette>",
                { group("G"), color("A", 1, 1, 1), color("B", 2, 2, 2) } },
            { "a colour and a group may share a name",
                "<palette><name>P</name><group><name>Red</name></group>"
                    + colorElement("Red", "rgb = (255,0,0,255)")
                    + colorElement("Red", "rgb = (1,0,0,255)") + "</palette>",
                { group("Red"), color("Red", 255, 0, 0), color("Red", 1, 0, 0) } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // A new palette for each document, so no entry is carried over from the case before.
            PalettePreset palette(nullptr);
            // A failed ASSERT leaves the whole test function, so the cases after it are not run.
            ASSERT_TRUE(loadDocument(palette, c.document));
            EXPECT_EQ(entriesOf(palette), c.entries);
        }
    }

    TEST_F(PalettePresetTest, ReadsTextsAtAnyDepthOutsideEntriesAndDefaultsItsNumber)
    {
        PalettePreset palette(nullptr);
        // The second name sits inside another element and still counts, and as the later one it
        // replaces "First". The description belongs to a group entry, so it must not reach the
        // palette.
        ASSERT_TRUE(loadDocument(palette,
            "<palette><name>First</name><info><name>Last</name><author>A</author></info>"
            "<group><name>G</name><description>not the palette's</description></group>"
            "</palette>"));
        EXPECT_EQ(palette.name(), QStringLiteral("Last"));
        EXPECT_EQ(palette.author(), QStringLiteral("A"));
        EXPECT_EQ(palette.description(), QString());
        // A missing number and a missing version both read as zero and are not errors.
        EXPECT_EQ(palette.number(), 0);
        EXPECT_EQ(palette.fileVersion(), 0.0);

        ASSERT_TRUE(palette.saveToFile(path("again.plt")));
        const QByteArray written = VL::Test::readAll(path("again.plt"));
        // Saving turns the defaults into real attributes: the number is written as 0, while the
        // version becomes 1.0 and not the 0.0 that was read.
        EXPECT_TRUE(written.contains("<palette version=\"1.0\" number=\"0\">"))
            << written.toStdString();
    }

    TEST_F(PalettePresetTest, SetColorStoresAnOpaqueColourAndMarksNothing)
    {
        PalettePreset palette(nullptr);
        ASSERT_TRUE(loadDocument(palette,
            "<palette><name>P</name>" + colorElement("A", "rgb = (0,0,0,255)") + "</palette>"));
        auto* entry = qobject_cast<ColorPreset*>(palette.colorModel()->preset(0));
        ASSERT_NE(entry, nullptr);
        // The alpha of 128 is given on purpose, to show that it is dropped and 255 stored. A file
        // can still bring in a transparent colour, since reading keeps the alpha it finds.
        entry->setColor(QColor(10, 20, 30, 128));
        EXPECT_EQ(entry->color(), QColor(10, 20, 30, 255));
        // A new colour alone leaves the palette unmodified, so isModified() says nothing about it.
        // Code that relies on the mark needs another change, such as the rename below.
        EXPECT_FALSE(palette.isModified());
        // Renaming an entry marks its palette.
        entry->setName(QStringLiteral("B"));
        EXPECT_TRUE(palette.isModified());
        ASSERT_TRUE(palette.saveToFile(path("opaque.plt")));
        // The save writes the colour as it stands in the entry, including the change that set no
        // mark.
        EXPECT_TRUE(VL::Test::readAll(path("opaque.plt")).contains("rgb = (10,20,30,255)"));
        // A successful save clears the mark that the rename had set.
        EXPECT_FALSE(palette.isModified());
    }

    TEST_F(PalettePresetTest, AGroupWhoseTitleWasEmptiedIsNotWrittenAndItsColoursMoveUp)
    {
        PalettePreset palette(nullptr);
        // The rows are 0 for group A, 1 for colour a, 2 for group B and 3 for colour b.
        ASSERT_TRUE(loadDocument(palette,
            "<palette><name>P</name><group><name>A</name></group>"
                + colorElement("a", "rgb = (1,1,1,255)") + "<group><name>B</name></group>"
                + colorElement("b", "rgb = (2,2,2,255)") + "</palette>"));
        // Only the title is emptied. The group keeps its row in memory, so b is still found at row
        // 3 after the save.
        palette.colorModel()->preset(2)->setName(QString());
        ASSERT_TRUE(palette.saveToFile(path("moved.plt")));
        // The skipped group uses up no number: A gets 0, a gets 1 and b gets 2, one less than its
        // row. Row and number agree only while every entry is written.
        EXPECT_EQ(palette.colorModel()->preset(3)->number(), 2);

        PalettePreset reread(nullptr);
        ASSERT_TRUE(VL::Test::loadFile(reread, path("moved.plt")));
        // With B gone from the file, b follows a directly and so belongs to group A.
        EXPECT_EQ(
            entriesOf(reread), (Entries { group("A"), color("a", 1, 1, 1), color("b", 2, 2, 2) }));
        EXPECT_EQ(reread.colorModel()->groupCount(), 1);
    }

    TEST_F(PalettePresetTest, ACopyIsModifiedExactlyWhenItsSourceIs)
    {
        PalettePreset source(nullptr);
        ASSERT_TRUE(loadDocument(source,
            "<palette><name>P</name><group><name>G</name></group>"
                + colorElement("a", "rgb = (1,1,1,255)") + "</palette>"));
        // The unmodified case has to come first, because the rename stays in the source for the
        // rest of the loop.
        for (const bool modified : { false, true }) {
            SCOPED_TRACE(modified);
            if (modified)
                source.colorModel()->preset(1)->setName(QStringLiteral("renamed"));
            // Checks the starting point; otherwise the comparison with the copy would prove
            // nothing.
            ASSERT_EQ(source.isModified(), modified);
            PalettePreset copy(nullptr);
            copy.assign(source);
            // Assigning fills the copy with names and entries, yet its mark comes from the source
            // and not from being filled.
            EXPECT_EQ(copy.isModified(), modified);
            EXPECT_EQ(entriesOf(copy), entriesOf(source));
            EXPECT_EQ(copy.colorModel()->groupCount(), 1);
            // The copy holds entries of its own.
            EXPECT_NE(copy.colorModel()->preset(0), source.colorModel()->preset(0));
        }
    }

    TEST_F(PalettePresetTest, RefusesWhatItCannotReadAndSaysWhy)
    {
        QByteArray nested64 = "<palette><name>Deep</name>";
        // Copied while it holds only the opening tag and the name, so the two documents differ in
        // nothing but their depth.
        QByteArray nested65 = nested64;
        // The palette element is the first level.
        for (int i = 2; i <= 64; ++i)
            nested64 += "<x>";
        // As many closing tags as opening ones, so depth is the only thing that could be refused.
        for (int i = 2; i <= 64; ++i)
            nested64 += "</x>";
        // Counting from 2 to 65 adds 64 elements, which with the palette element makes 65 levels,
        // one over the limit. The loop to 64 adds 63 and lands exactly on it.
        for (int i = 2; i <= 65; ++i)
            nested65 += "<x>";
        for (int i = 2; i <= 65; ++i)
            nested65 += "</x>";
        nested64 += "</palette>";
        nested65 += "</palette>";
        // An undeclared prefix stopped the depth check short of the levels behind it.
        QByteArray prefixed65 = nested65;
        // The new element stands just before the first nested one and closes itself, so it adds no
        // level and the document stays 65 deep. The prefix x is declared nowhere.
        prefixed65.insert(prefixed65.indexOf("<x>"), "<x:y/>");
        // The names run from a0 to a64, 65 attributes in all and one over the limit. They must
        // differ, since XML forbids the same attribute twice in one element and the document would
        // be refused for that.
        QByteArray flood = "<palette><name>P</name><group";
        for (int i = 0; i < 65; ++i)
            flood += " a" + QByteArray::number(i) + "=\"\"";
        flood += "/></palette>";

        // "read" is the expected result of the load and also of isValid(); the reason is empty
        // when the file is read.
        struct Case {
            const char* name;
            QByteArray bytes;
            QString fileName;
            bool read;
            QString reason;
        };
        // Each limit has its own message, so a document must break one rule only. The entity and
        // attribute list cases are well-formed XML and are refused for what they declare; a plain
        // DOCTYPE is accepted, as every saved palette has one. The file "palette.xml" holds a
        // document that would load under the right suffix, which shows that the name alone decides
        // there.
        const Case cases[] = {
            { "64 levels", nested64, "deep.plt", true, {} },
            { "65 levels", nested65, "deeper.plt", false,
                "The document is nested deeper than 64 elements." },
            { "undeclared prefix before 65 levels", prefixed65, "deeper.plt", false,
                "The document is nested deeper than 64 elements." },
            { "attribute flood", flood, "flood.plt", false,
                "An element of the document has more than 64 attributes." },
            { "entity of its own",
                "<!DOCTYPE VANTOREL_PRESET [<!ENTITY e \"P\">]><palette><name>&e;</name></palette>",
                "entity.plt", false,
                "The document declares entities of its own, which preset files never hold." },
            { "attribute list of its own",
                "<!DOCTYPE VANTOREL_PRESET [<!ATTLIST group a CDATA \"x\">]><palette><name>P"
                "</name><group/></palette>",
                "attlist.plt", false,
                "The document type declares elements, attribute lists or notations of its own, "
                "which preset files never hold." },
            { "no XML", "<palette><name>P</name>", "broken.plt", false,
                "The file is not a well-formed XML document." },
            { "no name", "<palette><author>A</author></palette>", "nameless.plt", false,
                "The document names no palette." },
            { "another suffix", "<palette><name>P</name></palette>", "palette.xml", false,
                "Files of this type cannot be read as palettes." },
            { "the suffix in capitals", "<palette><name>P</name></palette>", "PALETTE.PLT", true,
                {} },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            PalettePreset palette(nullptr);
            // EXPECT and not ASSERT, so that after a wrong result the reason is still compared and
            // the remaining cases still run.
            EXPECT_EQ(loadDocument(palette, c.bytes, c.fileName), c.read);
            EXPECT_EQ(palette.failureReason(), c.reason);
            // A refused load must also leave the palette invalid, so that a caller who missed the
            // return value can still tell.
            EXPECT_EQ(palette.isValid(), c.read);
        }
    }

} // namespace

} // namespace VL
