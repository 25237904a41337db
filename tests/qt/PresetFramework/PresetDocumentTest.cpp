// The XML preset document: the exact text written, the settings form read back onto a
// tree, bad files, and saving to files.

#include "EG_Preset.h"
#include "GenericPreset.h"
#include "PresetTestSupport.h"
#include "SettingsPreset.h"

#include "Parameter.h"
#include "VLCreate.h"

#include <QBuffer>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace VL {
namespace preset_document_test {

    using VL::Test::TreePtr;

    // Checks presets kept as XML by writing them to bytes or files, reading them back and
    // comparing texts, tree values and enabled flags. Most reading tests skip the preset and apply
    // a fragment straight to a settings tree through GenericPreset::readSettingsXml(), where
    // groups are matched by key and parameters by key and name. The others go through load and
    // save, which also involve the name, the file path, the modified flag and the failure reason.
    // The file tests depend on the order of calls, since the path and the modified flag left by
    // one save decide what the next one does.
    const QString kDefault = QStringLiteral(":/presets/galleries/default");

    /// A tiny tree: root with a double and a child group (id 3, key "Group") with an int.
    TreePtr makeSmallTree()
    {
        TreePtr root(VL_CreateSettings());
        // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT.
        // The values 1.5 and 4 are what later tests find in the tree unless they change them.
        EXPECT_EQ(VLE_SUCCESS, root->addParameter(1, "Scale", VL_MakeParameter(1.5)));
        Settings* child = VL_CreateSettings();
        EXPECT_EQ(VLE_SUCCESS, child->addParameter(0, "Count", VL_MakeParameter(4)));
        // The child is handed to the root as a plain pointer, and nothing here releases it
        // afterwards.
        EXPECT_EQ(root->addChild(3, "Group", child), VLE_SUCCESS);
        return root;
    }

    /// Reads `settingsXml` (the children of the outer "settings" element) onto `tree`.
    void readOnto(Settings* tree, const QString& settingsXml)
    {
        QDomDocument document;
        // The wrapper gives the fragment the single root element XML demands, so several groups or
        // parameters can be passed side by side. On a failed ASSERT the tree stays unread and the
        // test goes on.
        ASSERT_TRUE(document.setContent(
            QStringLiteral("<settings>") + settingsXml + QStringLiteral("</settings>")));
        GenericPreset::readSettingsXml(document.documentElement(), tree);
    }

    // ---- the built-in default preset -----------------------------------------------------

    TEST(PresetDocumentTest, DefaultResourceHoldsUnderwater)
    {
        TreePtr reference = VL::Test::makeProductTree();
        EG_Preset preset(reference.get(), nullptr);
        QFile file(kDefault);
        ASSERT_TRUE(file.exists());
        ASSERT_TRUE(preset.load(&file));
        EXPECT_EQ(preset.name(), QStringLiteral("underwater"));
        EXPECT_EQ(preset.number(), 0);
        EXPECT_FALSE(preset.isModified());
        // A resource counts as a preset's own file: the path is kept as given and the preset is
        // unmodified.
        EXPECT_EQ(preset.filePath(), kDefault);

        Settings& tree = *preset.settings();
        Settings* generator = VL::Test::group(tree, 0);
        ASSERT_NE(generator, nullptr);
        // Both curves share id 0 under the generator and are told apart by their index. The count
        // is asserted first because the lookups below dereference what they find.
        ASSERT_EQ(generator->getChildCount(0), 2);
        struct Value {
            Settings* node;
            const char* name;
            double expected;
        };
        Settings* curve1 = VL::Test::group(*generator, 0, 0);
        Settings* curve2 = VL::Test::group(*generator, 0, 1);
        Settings* rendering = VL::Test::group(tree, 1);
        Settings* area = VL::Test::group(tree, 2);
        // The values of the built-in "underwater" preset.
        const Value values[] = {
            { generator, "Balance x", 0.5 },
            { generator, "Balance y", 0.03 },
            { generator, "Bending", 0.95 },
            { curve1, "Frequency x", 2.61 },
            { curve1, "Frequency y", 2.28 },
            { curve1, "Phase x", -0.541052 },
            { curve1, "Phase y", 2.87979 },
            { curve1, "Skew", -0.2 },
            { curve1, "Spread", 0.635 },
            { curve2, "Frequency x", 0.35 },
            { curve2, "Frequency y", 10 },
            { curve2, "Phase x", 1.93732 },
            { curve2, "Phase y", -2.67035 },
            { curve2, "Skew", -1 },
            { curve2, "Spread", 0.4 },
            { rendering, "Scale", 1.48 },
            { rendering, "Intensity", 100 },
            { rendering, "Color boost", 0.65 },
            { rendering, "Colorize background", 1 },
            { rendering, "Transparent background", 0 },
            { rendering, "Proportions", 0 },
            { area, "Area shape", 0 },
            { area, "Edge fuzziness", 0.6 },
        };
        for (const Value& v : values) {
            SCOPED_TRACE(v.name);
            // Compared exactly, without tolerance: a value read from the text has to be the same
            // double as the literal in the table. Switches and choices are compared as numbers
            // too, such as 1 for "Colorize background".
            EXPECT_EQ(VL::Test::valueOf(*v.node, v.name), v.expected);
        }
        EXPECT_EQ(VL::Test::colorOf(*rendering, "Background color"), "(0,0,139,255)");
        EXPECT_EQ(VL::Test::colorOf(*rendering, "Curve color"), "(100,149,237,255)");
        for (Settings* node : { generator, curve1, curve2, rendering, area })
            EXPECT_TRUE(node->isEnabled());
    }

    // Loads the built-in preset and saves it unchanged, so a difference in indentation, number
    // format, attribute order or escaping fails the test.
    TEST(PresetDocumentTest, DefaultResourceRoundTripsByteForByte)
    {
        TreePtr reference = VL::Test::makeProductTree();
        EG_Preset preset(reference.get(), nullptr);
        QFile file(kDefault);
        ASSERT_TRUE(preset.load(&file));
        // The resource has a declaration and no document type; the writer adds the type.
        QByteArray expected = VL::Test::readAll(kDefault);
        const qsizetype lineEnd = expected.indexOf('\n');
        // Without a line break indexOf() gives -1, and the insertion below would land at offset 0,
        // ahead of the declaration.
        ASSERT_GT(lineEnd, 0);
        // One past the line break is the start of the second line, so the document type follows
        // the declaration.
        expected.insert(lineEnd + 1, "<!DOCTYPE VANTOREL_PRESET>\n");
        EXPECT_EQ(VL::Test::savedBytes(preset).toStdString(), expected.toStdString());
    }

    // ---- the written form ----------------------------------------------------------------

    TEST(PresetDocumentTest, PanelPresetWritesOnlyWhatItHas)
    {
        TreePtr tree = makeSmallTree();
        // The flag is set before the preset is made from the tree. In the expected text only this
        // group carries an "enabled" attribute; the outer settings element has neither that nor a
        // key.
        VL::Test::group(*tree, 3)->setEnabled(false);
        SettingsPreset preset(tree.get(), nullptr);
        // In the written text "&" and "<" are escaped while ">" stays as it is. Author and
        // description are not set yet, and the expected document has no elements for them.
        preset.setName(QStringLiteral("Fire&Smoke <1>"));
        preset.setNumber(4);
        const char* expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<!DOCTYPE VANTOREL_PRESET>\n"
                               "<preset number=\"4\">\n"
                               "    <name>Fire&amp;Smoke &lt;1></name>\n"
                               "    <settings>\n"
                               "        <parameter key=\"1\">Scale = 1.5</parameter>\n"
                               "        <settings enabled=\"false\" key=\"3\">\n"
                               "            <parameter key=\"0\">Count = 4</parameter>\n"
                               "        </settings>\n"
                               "    </settings>\n"
                               "</preset>\n";
        EXPECT_EQ(VL::Test::savedBytes(preset).toStdString(), expected);

        preset.setAuthor(QStringLiteral("Me \"quoted\""));
        // The letter has to come out as the two UTF-8 bytes C3 BC, in line with the encoding named
        // in the declaration.
        preset.setDescription(QStringLiteral("Zürich"));
        const QByteArray withDetails = VL::Test::savedBytes(preset);
        // Only the part that changed is compared: author and description stand in this order
        // between name and settings, and quotes in element text are not escaped.
        EXPECT_TRUE(withDetails.contains("    <name>Fire&amp;Smoke &lt;1></name>\n"
                                         "    <author>Me \"quoted\"</author>\n"
                                         "    <description>Z\xc3\xbcrich</description>\n"
                                         "    <settings>\n"))
            << withDetails.toStdString();
    }

    TEST(PresetDocumentTest, PresetWithoutSettingsWritesNoDocument)
    {
        SettingsPreset preset(nullptr, nullptr);
        preset.setName(QStringLiteral("empty"));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        // Opened and asserted beforehand, so that the failure below comes from the missing tree
        // and not from the device.
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        EXPECT_FALSE(preset.save(&buffer));
    }

    TEST(PresetDocumentTest, TextsRoundTrip)
    {
        struct Case {
            const char* label;
            QString written;
            QString read;
        };
        // "]]>" may not stand literally in XML text, so the writer has to escape it for the name
        // to return whole. The last character of the non-ASCII case takes four bytes in UTF-8 and
        // two units in a QString. In "a\x01z" the escape ends before the "z", which is no hex
        // digit.
        const Case cases[] = {
            { "markup characters", QStringLiteral("a&b<c>d]]>e\"f'g"),
                QStringLiteral("a&b<c>d]]>e\"f'g") },
            { "non-ASCII", QString::fromUtf8("Gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xf0\x9f\x8c\x8a"),
                QString::fromUtf8("Gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xf0\x9f\x8c\x8a") },
            // XML cannot carry control characters: they are left out, the rest reads back.
            { "control character", QStringLiteral("a\x01z"), QStringLiteral("az") },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            TreePtr tree = makeSmallTree();
            SettingsPreset preset(tree.get(), nullptr);
            preset.setName(c.written);
            // The same text goes through two elements, so both the name and the author have to be
            // escaped and read back alike.
            preset.setAuthor(c.written);
            SettingsPreset copy(tree.get(), nullptr);
            ASSERT_TRUE(VL::Test::loadBytes(copy, VL::Test::savedBytes(preset)));
            EXPECT_EQ(copy.name(), c.read);
            EXPECT_EQ(copy.author(), c.read);
        }
    }

    // ---- reading settings ----------------------------------------------------------------

    TEST(PresetDocumentTest, WrittenTreeReadsBackOntoAnotherTree)
    {
        TreePtr source = VL::Test::makeProductTree();
        // The three changes sit at different depths: a value in the second curve, the enabled flag
        // of the first curve, and a value in a group directly under the root.
        VL::Test::setDouble(*VL::Test::group(*VL::Test::group(*source, 0), 0, 1), "Skew", -0.75);
        VL::Test::group(*VL::Test::group(*source, 0), 0, 0)->setEnabled(false);
        VL::Test::setDouble(*VL::Test::group(*source, 2), "Edge fuzziness", 0.25);
        QDomDocument document;
        QDomElement holder = document.createElement(QStringLiteral("holder"));
        document.appendChild(holder);
        // The writer adds its element to the holder, which is why the reader below is given the
        // holder's first child and not the holder itself.
        GenericPreset::writeSettingsXml(source.get(), document, holder);

        TreePtr target = VL::Test::makeProductTree();
        // The trees must differ at first, or a reader that does nothing would pass.
        ASSERT_FALSE(target->isEqual(*source, false));
        GenericPreset::readSettingsXml(holder.firstChild(), target.get());
        EXPECT_TRUE(target->isEqual(*source, false));
        // Checked by itself, so that the test does not depend on isEqual() comparing the flag.
        EXPECT_FALSE(VL::Test::group(*VL::Test::group(*target, 0), 0, 0)->isEnabled());
    }

    // Of the spellings listed, just the exact "false" and "0" disable a group; "False" and "no"
    // leave it enabled.
    TEST(PresetDocumentTest, EnabledAttributeIsReadCaseSensitively)
    {
        struct Case {
            const char* attribute;
            bool enabled;
        };
        const Case cases[] = {
            { "", true },
            { " enabled=\"true\"", true },
            { " enabled=\"false\"", false },
            { " enabled=\"0\"", false },
            { " enabled=\"False\"", true },
            { " enabled=\"no\"", true },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.attribute);
            TreePtr tree = makeSmallTree();
            // The group starts in the opposite state, so every case has to change it. A reader
            // that left the flag alone when the attribute is missing would fail.
            VL::Test::group(*tree, 3)->setEnabled(!c.enabled);
            readOnto(tree.get(),
                QStringLiteral("<settings key=\"3\"%1/>").arg(QLatin1String(c.attribute)));
            EXPECT_EQ(VL::Test::group(*tree, 3)->isEnabled(), c.enabled);
        }
    }

    TEST(PresetDocumentTest, RepeatedGroupsShrinkAndGrowTheTree)
    {
        // All copies carry key 0, so only their order tells the reader which curve an element
        // belongs to.
        const QString curve = QStringLiteral(
            "<settings key=\"0\"><parameter key=\"4\">Skew = %1</parameter></settings>");
        struct Case {
            const char* label;
            int curves;
        };
        // The tree starts with two curves: one element has to drop the second, and three have to
        // add another.
        for (const Case c : { Case { "one curve", 1 }, Case { "three curves", 3 } }) {
            SCOPED_TRACE(c.label);
            TreePtr tree = VL::Test::makeProductTree();
            QString curves;
            for (int i = 0; i < c.curves; ++i)
                curves += curve.arg(-0.1 * (i + 1));
            readOnto(tree.get(),
                QStringLiteral("<settings key=\"0\">") + curves + QStringLiteral("</settings>"));
            Settings* generator = VL::Test::group(*tree, 0);
            // Asserted, since the loop below dereferences each of these curves.
            ASSERT_EQ(generator->getChildCount(0), c.curves);
            for (int i = 0; i < c.curves; ++i) {
                Settings* node = VL::Test::group(*generator, 0, i);
                // An added curve has to carry the same key text as the ones it joins, although the
                // XML holds only the number.
                EXPECT_STREQ(node->getKey(), "Curve");
                // The text holds a rounded value such as -0.3, while -0.1 * 3 is not exactly that
                // double. The comparison therefore allows for the last bits.
                EXPECT_DOUBLE_EQ(VL::Test::valueOf(*node, "Skew"), -0.1 * (i + 1));
                // Values the file does not mention: the tree's, or the cloned curve's.
                EXPECT_EQ(VL::Test::valueOf(*node, "Frequency x"), 2.2);
            }
            // Groups of other ids are left alone.
            EXPECT_NE(VL::Test::group(*tree, 1), nullptr);
        }
    }

    TEST(PresetDocumentTest, ARunOfGroupsLongerThanAnyTreeIsReadOnlyAsFarAsItsLimit)
    {
        // A damaged gallery repeating a curve thousands of times: the first 256 are read, the
        // rest are left out, and the groups after the run are still read.
        const QString curve = QStringLiteral(
            "<settings key=\"0\"><parameter key=\"4\">Skew = %1</parameter></settings>");
        QString curves;
        // Even positions get 0.25 and odd ones -0.25, both exact in binary. Position 0 must then
        // read 0.25, and position 255, the last one kept, -0.25.
        for (int i = 0; i < 3000; ++i)
            curves += curve.arg(i % 2 == 0 ? 0.25 : -0.25);
        TreePtr tree = VL::Test::makeProductTree();
        // The second group follows the overlong run, and its flag shows that the reader skips the
        // surplus curves without giving up on the rest of the document.
        readOnto(tree.get(),
            QStringLiteral("<settings key=\"0\">") + curves
                + QStringLiteral("</settings><settings key=\"1\" enabled=\"false\"/>"));
        Settings* generator = VL::Test::group(*tree, 0);
        ASSERT_EQ(generator->getChildCount(0), 256);
        EXPECT_DOUBLE_EQ(VL::Test::valueOf(*VL::Test::group(*generator, 0, 0), "Skew"), 0.25);
        EXPECT_DOUBLE_EQ(VL::Test::valueOf(*VL::Test::group(*generator, 0, 255), "Skew"), -0.25);
        EXPECT_FALSE(VL::Test::group(*tree, 1)->isEnabled());
    }

    // An id counts only if the name agrees; otherwise the name decides. If neither leads to a
    // parameter, or the value cannot be parsed, the tree keeps what it had.
    TEST(PresetDocumentTest, ParametersAreMatchedByIdThenByName)
    {
        struct Case {
            const char* label;
            const char* element;
            double scale;
            double intensity;
        };
        // In this group Scale has key 2 and starts at 1, Intensity has key 3 and starts at 7.
        // "Scale = 2.5" under key 3 therefore changes Scale and leaves Intensity at 7, while "Size
        // = 3" under key 2 changes nothing. The lower-case "intensity" still matches, so names are
        // compared without regard to case.
        const Case cases[] = {
            { "by id", "<parameter key=\"2\">Scale = 3</parameter>", 3, 7 },
            { "other name under the id", "<parameter key=\"3\">Scale = 2.5</parameter>", 2.5, 7 },
            { "key -1", "<parameter key=\"-1\">Intensity = 42</parameter>", 1, 42 },
            { "no key", "<parameter>intensity = 9</parameter>", 1, 9 },
            { "unknown name", "<parameter key=\"2\">Size = 3</parameter>", 1, 7 },
            { "value that does not parse", "<parameter key=\"3\">Intensity = lots</parameter>", 1,
                7 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            TreePtr tree = VL::Test::makeProductTree();
            readOnto(tree.get(),
                QStringLiteral("<settings key=\"1\">%1</settings>").arg(QLatin1String(c.element)));
            Settings* rendering = VL::Test::group(*tree, 1);
            EXPECT_EQ(VL::Test::valueOf(*rendering, "Scale"), c.scale);
            // Both values are checked in each case, so a value that lands in the wrong parameter
            // is noticed.
            EXPECT_EQ(VL::Test::valueOf(*rendering, "Intensity"), c.intensity);
        }
    }

    TEST(PresetDocumentTest, ParameterOfTheRootIsNotTakenFromAChild)
    {
        // The root has no parameter with id 0: the child's "Balance x" must not be hit.
        TreePtr tree = VL::Test::makeProductTree();
        // The id exists in one child group and the name in another, so a search that went below
        // the root by either would change one of the two values checked.
        readOnto(tree.get(), QStringLiteral("<parameter key=\"0\">Area shape = 1</parameter>"));
        EXPECT_EQ(VL::Test::valueOf(*VL::Test::group(*tree, 2), "Area shape"), 0);
        EXPECT_EQ(VL::Test::valueOf(*VL::Test::group(*tree, 0), "Balance x"), 0);
    }

    TEST(PresetDocumentTest, SettingsWithoutTreeReadNothing)
    {
        QDomDocument document;
        ASSERT_TRUE(document.setContent(QStringLiteral("<settings key=\"1\"/>")));
        GenericPreset::readSettingsXml(document.documentElement(), nullptr); // must not crash
        SettingsPreset preset(nullptr, nullptr);
        // A preset without a tree still loads: the settings element is passed over, and no tree is
        // made for it.
        ASSERT_TRUE(VL::Test::loadBytes(
            preset, "<preset><name>n</name><settings><settings key=\"1\"/></settings></preset>"));
        EXPECT_EQ(preset.settings(), nullptr);
    }

    TEST(PresetDocumentTest, KeylessGroupEndsARunOfRepeatedGroups)
    {
        // Two curves are read, then a keyless element ends their run and re-reads the
        // generator with one curve (the second is dropped); the last element starts a new
        // run at the first curve, so one curve remains.
        TreePtr tree = VL::Test::makeProductTree();
        // The two empty elements change no values; they only move the run on to the second curve.
        // Without the keyless element the last one would count as the third curve.
        readOnto(tree.get(),
            QStringLiteral(
                "<settings key=\"0\">"
                "<settings key=\"0\"/><settings key=\"0\"/>"
                "<settings><settings key=\"0\"/></settings>"
                "<settings key=\"0\"><parameter key=\"4\">Skew = 0.5</parameter></settings>"
                "</settings>"));
        Settings* generator = VL::Test::group(*tree, 0);
        ASSERT_EQ(generator->getChildCount(0), 1);
        // The value on the first curve shows that the run began again there.
        EXPECT_EQ(VL::Test::valueOf(*VL::Test::group(*generator, 0, 0), "Skew"), 0.5);
    }

    // ---- bad documents -------------------------------------------------------------------

    TEST(PresetDocumentTest, BadDocumentsLeaveThePresetAsItWas)
    {
        QByteArray good;
        {
            TreePtr tree = makeSmallTree();
            SettingsPreset source(tree.get(), nullptr);
            source.setName(QStringLiteral("other"));
            // Taken from a real save, so the truncated case below is bad only because it was cut.
            // The tree and the preset end with this block; just the bytes are kept.
            good = VL::Test::savedBytes(source);
        }
        struct Case {
            const char* label;
            QByteArray bytes;
        };
        // The binary case states its length, because its first byte is zero and a plain literal
        // would end there as an empty array. The gallery is well-formed XML, so it must be refused
        // for its root element, and the preset inside it must not be picked up.
        const Case cases[] = {
            { "empty", QByteArray() },
            { "truncated", good.left(good.size() / 2) },
            { "not XML", "this is not a preset" },
            { "binary", QByteArray("\x00\x01\xff\xfe\x10", 5) },
            { "gallery document",
                "<gallery><name>g</name><preset><name>p</name></preset></gallery>" },
            { "unclosed element", "<preset><name>x</name>" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            TreePtr tree = makeSmallTree();
            SettingsPreset preset(tree.get(), nullptr);
            preset.setName(QStringLiteral("mine"));
            preset.setAuthor(QStringLiteral("me"));
            ASSERT_TRUE(preset.setFilePath(QStringLiteral("/nowhere/mine.stt")));
            // Differs from the 1.5 the tree is built with, so a load that reset the settings
            // before failing would be noticed.
            VL::Test::setDouble(*preset.settings(), "Scale", 8);
            EXPECT_FALSE(VL::Test::loadBytes(preset, c.bytes));
            EXPECT_EQ(preset.name(), QStringLiteral("mine"));
            EXPECT_EQ(preset.author(), QStringLiteral("me"));
            EXPECT_EQ(preset.filePath(), QStringLiteral("/nowhere/mine.stt"));
            EXPECT_EQ(VL::Test::valueOf(*preset.settings(), "Scale"), 8);
            // The edits are still unsaved after the failed load, so the flag has to stay set.
            EXPECT_TRUE(preset.isModified());
        }
    }

    TEST(PresetDocumentTest, DocumentsNestedTooDeepAreRefusedWithTheirReason)
    {
        // Levels of elements under the preset's root, which makes one more.
        const auto nested = [](int levels) {
            return QByteArray("<preset><name>deep</name>") + QByteArray("<a>").repeated(levels)
                + QByteArray("</a>").repeated(levels) + QByteArray("</preset>");
        };
        struct Case {
            const char* label;
            QByteArray bytes;
            bool loads;
        };
        // A file of 50 000 levels crashed the host; 100 000 held it for minutes.
        const Case cases[] = {
            { "at the limit", nested(63), true },
            { "one level more", nested(64), false },
            { "fifty thousand levels", nested(50000), false },
            { "unclosed and deep", QByteArray("<a>").repeated(100000), false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            SettingsPreset preset(nullptr, nullptr);
            EXPECT_EQ(VL::Test::loadBytes(preset, c.bytes), c.loads);
            if (c.loads) {
                EXPECT_EQ(preset.name(), QStringLiteral("deep"));
                EXPECT_TRUE(preset.failureReason().isEmpty());
            } else {
                // The unclosed case is malformed as well, yet it must report its depth. The limit
                // therefore has to be applied before the missing end tags are noticed.
                EXPECT_EQ(preset.failureReason(),
                    QStringLiteral("The document is nested deeper than 64 elements."));
            }
        }
        // The counterpart to the unclosed case above: a shallow document that is broken gives the
        // other reason.
        SettingsPreset preset(nullptr, nullptr);
        EXPECT_FALSE(VL::Test::loadBytes(preset, "<preset><name>x</name>"));
        EXPECT_EQ(
            preset.failureReason(), QStringLiteral("The file is not a well-formed XML document."));
    }

    TEST(PresetDocumentTest, ReaderAcceptsByteOrderMarkAndNoDeclaration)
    {
        const QByteArray body = "<preset number=\"2\"><name>plain</name></preset>";
        // The same body is read bare, after a UTF-8 byte order mark, and after a declaration with
        // a foreign document type. The type is not used to recognise a preset.
        for (const QByteArray& bytes : { body, QByteArray("\xef\xbb\xbf") + body,
                 QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE OTHER>\n") + body }) {
            SCOPED_TRACE(bytes.toStdString());
            SettingsPreset preset(nullptr, nullptr);
            EXPECT_TRUE(VL::Test::loadBytes(preset, bytes));
            EXPECT_EQ(preset.name(), QStringLiteral("plain"));
            EXPECT_EQ(preset.number(), 2);
        }
    }

    // ---- files ---------------------------------------------------------------------------

    class PresetFileTest : public testing::Test {
    protected:
        // Only builds the path; neither the file nor a folder named in it is created.
        QString path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }

        QTemporaryDir m_dir;
        // Built anew for each test, since each one gets its own fixture. Presets in the tests
        // receive it as a plain pointer and are destroyed before it.
        TreePtr m_tree = makeSmallTree();
    };

    TEST_F(PresetFileTest, SavedFileLoadsWithItsPath)
    {
        SettingsPreset preset(m_tree.get(), nullptr);
        preset.setName(QStringLiteral("kept"));
        // Differs from the 1.5 in a fresh tree, so that the check on the loaded copy has something
        // to show.
        VL::Test::setDouble(*preset.settings(), "Scale", 2.25);
        ASSERT_TRUE(preset.saveToFile(path("kept.stt")));
        EXPECT_FALSE(preset.isModified());

        SettingsPreset copy(m_tree.get(), nullptr);
        QFile file(path("kept.stt"));
        ASSERT_TRUE(copy.load(&file));
        // load() closes the file it opened, which leaves it free to be replaced by a later save.
        EXPECT_FALSE(file.isOpen());
        EXPECT_EQ(copy.filePath(), QDir::toNativeSeparators(path("kept.stt")));
        EXPECT_EQ(VL::Test::valueOf(*copy.settings(), "Scale"), 2.25);
        EXPECT_EQ(copy.saveToFile(path("kept.stt")), false); // not modified, file exists
    }

    TEST_F(PresetFileTest, UnmodifiedPresetWritesOnlyAMissingFile)
    {
        SettingsPreset preset(m_tree.get(), nullptr);
        preset.setName(QStringLiteral("p"));
        // Comes after setName(), which counts as an edit. The save below then succeeds only
        // because the file is missing.
        preset.setModified(false);
        ASSERT_TRUE(preset.saveToFile(path("p.stt")));
        const QByteArray first = VL::Test::readAll(path("p.stt"));
        ASSERT_FALSE(first.isEmpty());

        // Different bytes stand in for the saved ones, so even a rewrite with identical preset
        // content would be noticed.
        VL::Test::writeAll(path("p.stt"), "user's bytes");
        EXPECT_FALSE(preset.saveToFile(path("p.stt")));
        EXPECT_EQ(VL::Test::readAll(path("p.stt")), QByteArray("user's bytes"));
    }

    TEST_F(PresetFileTest, FailedWriteKeepsTheEditAndTheOldFile)
    {
        SettingsPreset preset(m_tree.get(), nullptr);
        preset.setName(QStringLiteral("p"));
        // The folder does not exist, and saving does not create it. The edit stays marked as
        // modified, so it can be saved again elsewhere.
        EXPECT_FALSE(preset.saveToFile(path("missing/folder/p.stt")));
        EXPECT_TRUE(preset.isModified());
        EXPECT_FALSE(QFileInfo::exists(path("missing/folder/p.stt")));

        // A preset that has nothing to write leaves an existing file whole.
        VL::Test::writeAll(path("old.stt"), "old content");
        // Without a tree there is no document to write. That has to come out before the old file
        // is touched, or its content would be lost.
        SettingsPreset empty(nullptr, nullptr);
        empty.setName(QStringLiteral("old"));
        EXPECT_FALSE(empty.saveToFile(path("old.stt")));
        EXPECT_TRUE(empty.isModified());
        EXPECT_EQ(VL::Test::readAll(path("old.stt")), QByteArray("old content"));
        // The one file is old.stt, as the first save left nothing behind either.
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 1); // no temporary left
    }

    TEST_F(PresetFileTest, InvalidPresetIsNotWritten)
    {
        // The tree is there and only the name is missing, which is enough to make the preset
        // invalid.
        SettingsPreset preset(m_tree.get(), nullptr);
        EXPECT_FALSE(preset.saveToFile(path("nameless.stt")));
        EXPECT_FALSE(QFileInfo::exists(path("nameless.stt")));
    }

    TEST_F(PresetFileTest, SavingUnderANewNameMovesTheFile)
    {
        SettingsPreset preset(m_tree.get(), nullptr);
        preset.setName(QStringLiteral("before"));
        ASSERT_TRUE(preset.saveToFile(path("before.stt")));
        preset.setName(QStringLiteral("after"));
        // The preset remembers before.stt from the first save. A save to another path writes the
        // new file and removes the old one, so no duplicate stays behind.
        ASSERT_TRUE(preset.saveToFile(path("after.stt")));
        EXPECT_FALSE(QFileInfo::exists(path("before.stt")));
        SettingsPreset copy(m_tree.get(), nullptr);
        QFile file(path("after.stt"));
        ASSERT_TRUE(copy.load(&file));
        // The name is read from the file's content, so the move also has to rewrite the document
        // and not merely rename the file.
        EXPECT_EQ(copy.name(), QStringLiteral("after"));

        // The new name is taken by another file: nothing is written or moved.
        VL::Test::writeAll(path("taken.stt"), "someone else's");
        preset.setName(QStringLiteral("taken"));
        // The preset is modified, yet the existing file is refused because it is not the one the
        // preset was last saved to.
        EXPECT_FALSE(preset.saveToFile(path("taken.stt")));
        EXPECT_TRUE(preset.isModified());
        EXPECT_EQ(VL::Test::readAll(path("taken.stt")), QByteArray("someone else's"));
        EXPECT_TRUE(QFileInfo::exists(path("after.stt")));
        // The preset still belongs to its last good file, so a later save under a free name can
        // move it from there.
        EXPECT_EQ(preset.filePath(), path("after.stt"));
    }

} // namespace
} // namespace VL
