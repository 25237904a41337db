// Panel presets, gallery presets and galleries: their documents and their settings.

#include "SettingsPreset.h"

#include "EG_Effect.h"
#include "EG_Preset.h"
#include "EffectModel.h"
#include "PresetModel.h"
#include "PresetTestSupport.h"

#include <QBuffer>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace VL {
namespace settings_preset_test {

    using VL::Test::TreePtr;

    // Names in row order, so one comparison checks content, count and order together.
    QStringList namesOf(const GenericPresetModel& model)
    {
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row)
            names << model.preset(row)->name();
        return names;
    }

    /// A main window whose controls edit the product's tree, so that gallery presets are
    /// made over it.
    class GalleryTest : public testing::Test {
    protected:
        // Declared before the window, which keeps a plain pointer to this tree: it is built first
        // and destroyed last.
        TreePtr m_controls = VL::Test::makeProductTree();
        VL::Test::TestMainWnd m_window { m_controls.get() };
    };

    // ---- panel presets -------------------------------------------------------------------

    TEST(SettingsPresetTest, OwnsAnIndependentCopyOfItsTree)
    {
        TreePtr reference = VL::Test::makeProductTree();
        SettingsPreset preset(reference.get(), nullptr);
        ASSERT_NE(preset.settings(), nullptr);
        // The source changes after the preset was made. A preset sharing the tree would now read 5
        // instead of the default 1.
        VL::Test::setDouble(*VL::Test::group(*reference, 1), "Scale", 5);
        EXPECT_EQ(VL::Test::valueOf(*VL::Test::group(*preset.settings(), 1), "Scale"), 1);

        // The other direction: the preset's own value moves to 3, and clear() brings back the
        // default 1, not the 5 the reference holds by now.
        VL::Test::setDouble(*VL::Test::group(*preset.settings(), 1), "Scale", 3);
        preset.clear();
        EXPECT_EQ(
            VL::Test::valueOf(*VL::Test::group(*preset.settings(), 1), "Scale"), 1); // default

        SettingsPreset copy(nullptr, nullptr);
        preset.setName(QStringLiteral("p"));
        copy.assign(preset);
        ASSERT_NE(copy.settings(), nullptr);
        // A different pointer with equal content: assign makes a tree of its own even for a preset
        // that was built without a reference.
        EXPECT_NE(copy.settings(), preset.settings());
        EXPECT_TRUE(copy.settings()->isEqual(*preset.settings(), false));
        // Self-assignment must not drop the settings before they are copied.
        copy.assign(copy);
        EXPECT_NE(copy.settings(), nullptr);
        // The source's lack of settings is taken over too, so the tree the copy held until now
        // goes away.
        copy.assign(GenericPreset(nullptr)); // a preset without settings
        EXPECT_EQ(copy.settings(), nullptr);
    }

    TEST(SettingsPresetTest, ReadsOnlyTheFirstPresetElement)
    {
        QDomDocument document;
        ASSERT_TRUE(document.setContent(QStringLiteral(
            "<gallery><name>g</name>"
            "<preset number=\"3\"><name>first</name><author>a</author></preset>"
            "<preset number=\"4\"><name>second</name><description>d</description></preset>"
            "</gallery>")));
        // The element stays inside its document, with a second preset as its next sibling. Only
        // that sibling has a description, so an empty one below shows that reading kept within the
        // first element.
        const QDomElement first
            = document.documentElement().firstChildElement(QStringLiteral("preset"));
        SettingsPreset preset(nullptr, nullptr);
        preset.readElement(first);
        EXPECT_EQ(preset.name(), QStringLiteral("first"));
        EXPECT_EQ(preset.author(), QStringLiteral("a"));
        EXPECT_TRUE(preset.description().isEmpty());
        EXPECT_EQ(preset.number(), 3);

        // A gallery document is not a panel preset: nothing is read, nothing is lost.
        preset.setName(QStringLiteral("kept"));
        // The same document, now loaded whole: its root is "gallery", so the load is refused, and
        // the name set just before must survive.
        QByteArray gallery = document.toByteArray();
        EXPECT_FALSE(VL::Test::loadBytes(preset, gallery));
        EXPECT_EQ(preset.name(), QStringLiteral("kept"));
    }

    TEST(SettingsPresetTest, ARefusedFileAlwaysHasAReason)
    {
        // Parsed, yet no panel preset: another root, a preset without a name (a damaged
        // file, say). Not parsed at all: the parser's own reason.
        const char* const refused[] = {
            "<gallery><name>g</name></gallery>",
            "<preset number=\"1\"><settings/></preset>",
            "<preset number=\"1\"><name></name></preset>",
            "<preset><name>n</nam></preset>",
        };
        for (const char* bytes : refused) {
            SCOPED_TRACE(bytes);
            // A new preset for each document, so that a reason left by the previous refusal cannot
            // satisfy the check.
            SettingsPreset preset(nullptr, nullptr);
            EXPECT_FALSE(VL::Test::loadBytes(preset, QByteArray(bytes)));
            EXPECT_FALSE(preset.failureReason().isEmpty());
        }
        // One preset for both loads, the refusal first: the empty reason at the end then has to
        // come from the successful read.
        SettingsPreset preset(nullptr, nullptr);
        ASSERT_FALSE(VL::Test::loadBytes(preset, QByteArray("<gallery/>")));
        ASSERT_TRUE(VL::Test::loadBytes(preset, QByteArray("<preset><name>n</name></preset>")));
        EXPECT_TRUE(preset.failureReason().isEmpty()) << "a read clears the last reason";
    }

    TEST(SettingsPresetTest, NumberAttribute)
    {
        struct Case {
            const char* attribute;
            int number;
        };
        // A missing number lists the preset last; a text that is no number reads as 0.
        const Case cases[] = { { "", -1 }, { " number=\"12\"", 12 }, { " number=\"x\"", 0 } };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.attribute);
            SettingsPreset preset(nullptr, nullptr);
            // A start value that no case expects: the -1 for the missing attribute must come from
            // the read and not from a number left untouched.
            preset.setNumber(5);
            ASSERT_TRUE(VL::Test::loadBytes(
                preset, QByteArray("<preset") + c.attribute + "><name>n</name></preset>"));
            EXPECT_EQ(preset.number(), c.number);
        }
    }

    // ---- gallery presets -----------------------------------------------------------------

    TEST(EG_PresetTest, ReadingStartsFromTheControlsValues)
    {
        TreePtr controls = VL::Test::makeProductTree();
        VL::Test::setDouble(*VL::Test::group(*controls, 2), "Edge fuzziness", 0.9);
        VL::Test::setDouble(*VL::Test::group(*controls, 1), "Scale", 2);
        EG_Preset preset(controls.get(), nullptr);
        // "Edge fuzziness" now has three distinct values: 0.0 as the default, 0.9 in the controls
        // and 0.1 in the preset. The document names only "Scale", so the 0.9 expected below proves
        // that loading starts again from the controls, neither from the defaults nor from what the
        // preset held.
        VL::Test::setDouble(*VL::Test::group(*preset.settings(), 2), "Edge fuzziness", 0.1);
        ASSERT_TRUE(VL::Test::loadBytes(preset,
            "<preset><name>p</name><settings><settings key=\"1\" enabled=\"true\">"
            "<parameter key=\"2\">Scale = 4</parameter></settings></settings></preset>"));
        EXPECT_EQ(VL::Test::valueOf(*VL::Test::group(*preset.settings(), 1), "Scale"), 4);
        EXPECT_EQ(
            VL::Test::valueOf(*VL::Test::group(*preset.settings(), 2), "Edge fuzziness"), 0.9);
        EXPECT_EQ(
            VL::Test::valueOf(*VL::Test::group(*controls, 1), "Scale"), 2); // reference untouched
    }

    TEST(EG_PresetTest, ReadTreeTakesTheReferenceStructure)
    {
        // Key 4 is "Skew" in the curve group. The group's own key 0 is shared by all curves, so
        // their position in the file tells them apart.
        const QByteArray curve = "<settings key=\"0\" enabled=\"true\">"
                                 "<parameter key=\"4\">Skew = 0.5</parameter></settings>";
        // One curve fewer and one more than the two in the reference tree.
        for (const int curves : { 1, 3 }) {
            SCOPED_TRACE(curves);
            TreePtr controls = VL::Test::makeProductTree();
            // The inner call picks "Generator", the outer one the second group under id 0. The
            // value -0.25 differs from the default 0.0 and from the file's 0.5, so its source can
            // be told.
            VL::Test::setDouble(
                *VL::Test::group(*VL::Test::group(*controls, 0), 0, 1), "Skew", -0.25);
            EG_Preset preset(controls.get(), nullptr);
            ASSERT_TRUE(VL::Test::loadBytes(preset,
                "<preset><name>p</name><settings><settings key=\"0\">" + curve.repeated(curves)
                    + "</settings></settings></preset>"));
            Settings* generator = VL::Test::group(*preset.settings(), 0);
            // Two in both runs: with one curve in the file the second is kept from the controls,
            // with three the surplus one is left out.
            ASSERT_EQ(generator->getChildCount(0), 2);
            EXPECT_TRUE(preset.settings()->isSameStructure(*controls));
            EXPECT_EQ(VL::Test::valueOf(*VL::Test::group(*generator, 0, 0), "Skew"), 0.5);
            // The second curve: from the file when it has one, else the controls'.
            EXPECT_EQ(VL::Test::valueOf(*VL::Test::group(*generator, 0, 1), "Skew"),
                curves > 1 ? 0.5 : -0.25);
            // The file holds keys but no group names, so this name can only come from the
            // reference structure.
            EXPECT_STREQ(VL::Test::group(*generator, 0, 1)->getKey(), "Curve");
        }
    }

    TEST(EG_PresetTest, AssignTakesTheOthersReference)
    {
        // Two trees with equal values: only the pointer shows which one the copy refers to after
        // the assignment.
        TreePtr a = VL::Test::makeProductTree();
        TreePtr b = VL::Test::makeProductTree();
        EG_Preset source(a.get(), nullptr);
        source.setName(QStringLiteral("s"));
        EG_Preset copy(b.get(), nullptr);
        copy.assign(source);
        EXPECT_EQ(copy.reference(), a.get());
        EXPECT_EQ(copy.name(), QStringLiteral("s"));
        EXPECT_FALSE(copy.isModified());
    }

    // ---- galleries -----------------------------------------------------------------------

    TEST_F(GalleryTest, WritesTheGalleryForm)
    {
        EffectModel model(nullptr);
        auto* gallery = new EG_Effect(&model);
        // The ampersand makes the test cover escaping: the file must hold "Fire&amp;Smoke".
        gallery->setName(QStringLiteral("Fire&Smoke"));
        gallery->setNumber(3);
        ASSERT_TRUE(model.addPreset(gallery, false));
        GenericPresetModel* presets = gallery->childModel();
        // Added as "b", then "a", without numbers: the file must number them 0 and 1 in that
        // order, not by name.
        for (const char* name : { "b", "a" }) {
            auto* p = presets->createPreset();
            p->setName(QLatin1String(name));
            ASSERT_TRUE(presets->addPreset(p, false));
        }
        QByteArray text = VL::Test::savedBytes(*gallery);
        // The gallery's empty author and description are written as empty elements, while the
        // preset's are left out: its name is followed directly by its settings.
        const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<!DOCTYPE VANTOREL_PRESET>\n"
                                "<gallery version=\"1.0\" number=\"3\">\n"
                                "    <name>Fire&amp;Smoke</name>\n"
                                "    <author></author>\n"
                                "    <description></description>\n"
                                "    <preset number=\"0\">\n"
                                "        <name>b</name>\n"
                                "        <settings>\n"
                                "            <settings enabled=\"true\" key=\"0\">\n";
        // Only the start, the second preset's opening and the end are compared, which leaves the
        // parameters' text out of this test.
        EXPECT_TRUE(text.startsWith(head)) << text.toStdString();
        EXPECT_TRUE(text.contains("    <preset number=\"1\">\n        <name>a</name>\n"));
        EXPECT_TRUE(text.endsWith("    </preset>\n</gallery>\n"));
    }

    TEST_F(GalleryTest, ReadsPresetsAtAnyDepthInNumberOrder)
    {
        EG_Effect gallery(nullptr);
        // The presets stand in the file as unnumbered, one, zero and must come out the other way
        // round: 0, 1, then the one without a number. "ONE" counts as taken because names are
        // compared without regard to case.
        ASSERT_TRUE(VL::Test::loadBytes(gallery,
            "<gallery number=\"2\" version=\"1.0\"><name>Animals</name><author>x</author>"
            "<preset><name>unnumbered</name></preset>"
            "<wrapper><preset number=\"1\"><name>one</name></preset>"
            "<more><preset number=\"0\"><name>zero</name></preset></more></wrapper>"
            "<preset number=\"5\"><name>ONE</name></preset>" // name taken: dropped
            "<preset number=\"4\"><author>nameless</author></preset>" // invalid: dropped
            "</gallery>"));
        EXPECT_EQ(gallery.name(), QStringLiteral("Animals"));
        EXPECT_EQ(gallery.number(), 2);
        EXPECT_EQ(namesOf(*gallery.childModel()),
            QStringList(
                { QStringLiteral("zero"), QStringLiteral("one"), QStringLiteral("unnumbered") }));
        EXPECT_FALSE(gallery.isModified());
        auto* preset = qobject_cast<EG_Preset*>(gallery.childModel()->preset(0));
        ASSERT_NE(preset, nullptr);
        // The gallery was given no model, yet its presets refer to the fixture's tree, the one
        // m_window hands out.
        EXPECT_EQ(preset->reference(), m_controls.get());
        // No preset in the document has settings, so this one must equal the controls' tree.
        EXPECT_TRUE(preset->settings()->isEqual(*m_controls, false));
    }

    TEST_F(GalleryTest, GalleryFileRoundTrips)
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Animals.ffx"));
        EffectModel model(nullptr);
        auto* gallery = new EG_Effect(&model);
        gallery->setName(QStringLiteral("Animals"));
        gallery->setAuthor(QStringLiteral("maker"));
        ASSERT_TRUE(model.addPreset(gallery, true));
        for (int i = 0; i < 3; ++i) {
            auto* p = gallery->childModel()->createPreset();
            p->setName(QStringLiteral("cat #%1").arg(i));
            // Gives 5, 15 and 25: ascending, so the order stays, but none equal to its row, so
            // renumbering shows.
            p->setNumber(10 * i + 5); // renumbered 0, 1, 2 when written
            // Scale becomes 1, 2 and 3, which ties each preset read back to the one written in its
            // row.
            VL::Test::setDouble(*VL::Test::group(*p->settings(), 1), "Scale", 1 + i);
            ASSERT_TRUE(gallery->childModel()->addPreset(p, true));
        }
        ASSERT_TRUE(gallery->saveToFile(path));
        // Everything written is saved, the renumbered presets included.
        EXPECT_FALSE(gallery->isModified());
        // Kept for the last check, where the copy read from this file is saved again.
        const QByteArray written = VL::Test::readAll(path);

        EG_Effect copy(nullptr);
        QFile file(path);
        ASSERT_TRUE(copy.load(&file));
        EXPECT_EQ(copy.author(), QStringLiteral("maker"));
        ASSERT_EQ(copy.childModel()->rowCount(), 3);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            GenericPreset* p = copy.childModel()->preset(i);
            EXPECT_EQ(p->number(), i);
            EXPECT_EQ(VL::Test::valueOf(*VL::Test::group(*p->settings(), 1), "Scale"), 1 + i);
        }
        // Equal bytes after reading and saving again also cover what the checks above do not look
        // at, such as the preset names and the other parameters.
        EXPECT_EQ(VL::Test::savedBytes(copy), written);
    }

} // namespace
} // namespace VL
