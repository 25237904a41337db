// The palette model: the built-ins installed into an empty folder, registration with the
// preset manager, its texts, copying while loading, and importing through the model.

#include "PalettePresetModel.h"

#include "PaletteTestSupport.h"

#include "ColorPresetModel.h"
#include "PalettePreset.h"
#include "ScriptedAsker.h"
#include "UIKitStatics.h"
#include "VLPresetManager.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace VL {

namespace palette_preset_model_test {

    using VL::Test::entriesOf;

    /// A main window (which gives the presets folder) and the kit's resources, with an empty
    /// palettes folder.
    class PalettePresetModelTest : public ::testing::Test {
    protected:
        // Members are built before this body runs, in the order they are declared, so the window
        // exists and m_folder holds its path by now. Only plain files are deleted; a subfolder
        // would stay, and filesInFolder() would not list it either.
        PalettePresetModelTest()
        {
            // Made here too: a test that writes files before it makes a model needs it.
            VLPresetManager::ensureUserFolder(PresetKindPalette);
            QDir folder(m_folder);
            for (const QString& name : folder.entryList(QDir::Files))
                folder.remove(name);
        }

        // Sorted by name, so a test can compare the result with a literal list whatever order the
        // file system gives.
        QStringList filesInFolder() const
        {
            return QDir(m_folder).entryList(QDir::Files, QDir::Name);
        }
        // Joins the path only; a sample that does not exist shows up later, when it is read or
        // looked for.
        QString sample(const QString& name) const
        {
            return QDir(VL::Test::samplesFolder()).filePath(name);
        }

        // The order of these three members matters: the initializer of m_folder asks for the
        // presets folder, which the window provides, so the window must come first.
        UIKitStatics m_statics;
        VL::Test::TestMainWnd m_window;
        QString m_folder = VLPresetManager::userFolder(PresetKindPalette, false);
    };

    TEST_F(PalettePresetModelTest, AnEmptyFolderReceivesTheTwoBuiltInPalettes)
    {
        // Both are preconditions. Palette files already in the folder would keep the built-ins
        // out, as AFolderLoadSkipsFilesThatAreNoPalettes shows.
        ASSERT_FALSE(m_folder.isEmpty());
        ASSERT_TRUE(filesInFolder().isEmpty());
        PalettePresetModel model(nullptr);
        // Attached before the load, so that it also watches the rows being inserted. In Warning
        // mode a broken model rule is logged and does not by itself fail the test.
        QAbstractItemModelTester tester(
            &model, QAbstractItemModelTester::FailureReportingMode::Warning);
        model.load();
        // Alphabetical, to match filesInFolder(). The model's own order differs: X11 comes first
        // there.
        const QStringList builtIns { "HTML color names.plt", "X11 color names.plt" };
        EXPECT_EQ(filesInFolder(), builtIns);
        for (const QString& name : builtIns) {
            SCOPED_TRACE(name.toStdString());
            // Compared byte for byte: installing copies the resource and does not write it anew
            // through the palette's own writer.
            EXPECT_EQ(VL::Test::readAll(QDir(m_folder).filePath(name)),
                VL::Test::readAll(QStringLiteral(":/presets/palettes/") + name));
        }
        ASSERT_EQ(model.rowCount(), 2);
        // Listed by their stored numbers.
        auto* x11 = qobject_cast<PalettePreset*>(model.preset(0));
        auto* html = qobject_cast<PalettePreset*>(model.preset(1));
        // The casts give null for a preset of another type, so this stops the test before either
        // pointer is used.
        ASSERT_TRUE(x11 && html);
        EXPECT_EQ(x11->name(), QStringLiteral("X11 color names"));
        // Colours and groups are counted apart although they share one list: 140 colours do not
        // include the 10 group titles.
        EXPECT_EQ(x11->colorModel()->colorCount(), 140);
        EXPECT_EQ(x11->colorModel()->groupCount(), 10);
        EXPECT_EQ(html->name(), QStringLiteral("HTML color names"));
        EXPECT_EQ(html->colorModel()->colorCount(), 16);
        // Neither installing the files nor reading them back counts as a change.
        EXPECT_FALSE(model.isModified());

        // Editing a colour marks its palette; the save rewrites that file alone.
        html->colorModel()->preset(0)->setName(QStringLiteral("Snow white"));
        // The rename was made on an entry two levels down, so the mark has to travel from the
        // entry to its palette and on to this model.
        EXPECT_TRUE(model.isModified());
        model.save();
        EXPECT_TRUE(VL::Test::readAll(QDir(m_folder).filePath("HTML color names.plt"))
                        .contains("<name>Snow white</name>"));
        EXPECT_EQ(VL::Test::readAll(QDir(m_folder).filePath("X11 color names.plt")),
            VL::Test::readAll(QStringLiteral(":/presets/palettes/X11 color names.plt")));
        model.clear();
        EXPECT_EQ(model.rowCount(), 0);
    }

    TEST_F(PalettePresetModelTest, TheManagerMakesTheModelThroughTheRegisteredFactory)
    {
        // Must come before the model is asked for, because registration supplies the factory that
        // makes it.
        VL_RegisterPalettes();
        GenericPresetModel* model = VLPresetManager::presetModel(PresetKindPalette, true);
        ASSERT_NE(qobject_cast<PalettePresetModel*>(model), nullptr);
        // The window owns the model as its QObject parent and deletes it, so the test must not.
        EXPECT_EQ(model->parent(), &m_window);
        EXPECT_EQ(VLPresetManager::kindOfModel(model), PresetKindPalette);
        // Built on the stack and never added to the model's rows. It is destroyed at the end of
        // the test, before the fixture's window takes the model down.
        PalettePreset palette(model);
        // Three kinds are nested here: a palette holds a colour model, which in turn holds a group
        // model, and the manager tells each of them apart.
        EXPECT_EQ(VLPresetManager::kindOfModel(palette.colorModel()), PresetKindColors);
        EXPECT_EQ(VLPresetManager::kindOfModel(palette.colorModel()->groupModel()),
            PresetKindColorGroups);
    }

    TEST_F(PalettePresetModelTest, QuestionsNameThePalette)
    {
        // Nothing is loaded: the questions can be asked for a palette that is not in the list.
        PalettePresetModel model(nullptr);
        PalettePreset palette(&model);
        palette.setName(QStringLiteral("Sea"));
        EXPECT_EQ(model.removeQuestion(&palette),
            QStringLiteral(
                "The selected palette will be removed from the list.\nDo you wish to proceed?"));
        EXPECT_EQ(model.saveChangesQuestion(&palette),
            QStringLiteral(
                "The selected palette has been modified.\nDo you want to save your changes?"));
        EXPECT_EQ(model.overwriteQuestion(&palette),
            QStringLiteral("Palette «Sea» already exists.\nDo you want to overwrite it?"));
        // Without a palette there is no name to quote, so a general sentence takes its place.
        EXPECT_EQ(model.overwriteQuestion(nullptr),
            QStringLiteral(
                "A palette with the same name already exists.\nDo you want to overwrite it?"));
    }

    TEST_F(PalettePresetModelTest, ACopyIsMadeWhileTheModelCountsAsLoading)
    {
        // The folder is empty at this point, so the load installs and lists the two built-ins.
        PalettePresetModel source(nullptr);
        source.load();
        ASSERT_EQ(source.rowCount(), 2);
        // Only row 1 is changed, which leaves row 0 as the unmodified case for the checks at the
        // end.
        source.preset(1)->setName(QStringLiteral("Changed"));
        PalettePresetModel copy(nullptr);
        std::vector<bool> loadingSeen;
        // The connection is direct, both ends being in one thread, so the lambda runs inside
        // assign() at the moment a palette is added. Asking afterwards would be too late, as the
        // loading state has ended by then.
        QObject::connect(
            &copy, &GenericPresetModel::presetAdded, &copy, [&loadingSeen](GenericPreset* p) {
                loadingSeen.push_back(static_cast<PalettePreset*>(p)->colorModel()->isLoading());
            });
        copy.assign(source);
        // One value for each of the two palettes. The colour model inside the palette is asked, so
        // the state of the outer model has to reach it.
        EXPECT_EQ(loadingSeen, (std::vector<bool> { true, true }));
        EXPECT_FALSE(copy.isLoading());
        ASSERT_EQ(copy.rowCount(), 2);
        EXPECT_EQ(entriesOf(*static_cast<PalettePreset*>(copy.preset(0))),
            entriesOf(*static_cast<PalettePreset*>(source.preset(0))));
        // The copy of the changed palette is modified, the other is not.
        EXPECT_FALSE(copy.preset(0)->isModified());
        EXPECT_TRUE(copy.preset(1)->isModified());
    }

    TEST_F(PalettePresetModelTest, AnImportedPaletteIsSavedAsAPaletteFile)
    {
        // Answers are queued before the call that needs them, since importPreset() asks for the
        // file and shows its message boxes while it runs.
        VL::Test::ScriptedAsker asker;
        PalettePresetModel model(nullptr);
        QAbstractItemModelTester tester(
            &model, QAbstractItemModelTester::FailureReportingMode::Warning);
        asker.answerFile(sample("Fjord.gpl"));
        ASSERT_TRUE(model.importPreset(QStringLiteral("Import palette"), QString(), nullptr));
        // load() was never called, so no built-in was installed and the import is the only row.
        ASSERT_EQ(model.rowCount(), 1);
        auto* imported = qobject_cast<PalettePreset*>(model.currentPreset());
        ASSERT_NE(imported, nullptr);
        // No palette file holds the import yet; being modified is what makes the save below write
        // it.
        EXPECT_TRUE(imported->isModified());
        model.save();
        // The new file does not take over the name Fjord.gpl, and it gets the palette suffix in
        // place of the imported one.
        const QString saved = QStringLiteral("Fj\u00f6rd colours.plt");
        EXPECT_EQ(filesInFolder(), QStringList { saved });
        EXPECT_TRUE(QFileInfo::exists(sample("Fjord.gpl")));

        // Takes the model in its constructor but is not listed in it: the row count is still 1
        // further down.
        PalettePreset reread(&model);
        ASSERT_TRUE(VL::Test::loadFile(reread, QDir(m_folder).filePath(saved)));
        EXPECT_EQ(entriesOf(reread), entriesOf(*imported));
        EXPECT_EQ(reread.description(), QStringLiteral("Converted from a GIMP color palette."));

        // A refused file: the box says why, nothing is added and nothing written.
        asker.answerFile(sample("Unix.PspPalette"));
        asker.answer(QMessageBox::Ok);
        EXPECT_FALSE(model.importPreset(QStringLiteral("Import palette"), QString(), nullptr));
        // The count covers the whole test so far, so the successful import showed no box. Choosing
        // a file is not counted as a question.
        ASSERT_EQ(asker.questions.size(), 1);
        EXPECT_EQ(asker.questions[0].title, QStringLiteral("Palette import error"));
        EXPECT_EQ(asker.questions[0].text,
            QStringLiteral(
                "Could not import palette «Unix.PspPalette».\nThe file names no colours."));
        EXPECT_EQ(model.rowCount(), 1);
        model.save();
        EXPECT_EQ(filesInFolder(), QStringList { saved });

        // The folder is looked at only after the save. The sample the palette came from has to
        // survive both steps.
        model.removePreset(0);
        model.save();
        EXPECT_TRUE(filesInFolder().isEmpty());
        EXPECT_TRUE(QFileInfo::exists(sample("Fjord.gpl")));
    }

    TEST_F(PalettePresetModelTest, AnImportWhoseNameNoFileCanTakeIsRefusedAtOnce)
    {
        VL::Test::ScriptedAsker asker;
        PalettePresetModel model(nullptr);
        // A folder of its own, so the files to import never appear among the palettes.
        QTemporaryDir source;
        // 1,017 characters: the longest "Name:" line the reader takes whole, four times what
        // a file name may hold.
        const QByteArray longName(1017, 'n');
        const QString longFile = source.filePath("long.gpl");
        // "Name: " takes 6 characters, so the line is 6 + 1,017 = 1,023 long. The one colour makes
        // sure that the name, and not an empty list, is the reason for the refusal.
        VL::Test::writeAll(longFile, "GIMP Palette\nName: " + longName + "\n1 2 3\n");
        const QString fitting = source.filePath("fitting.gpl");
        // 200 characters and ".plt" make a file name of 204, which fits.
        VL::Test::writeAll(fitting, "GIMP Palette\nName: " + QByteArray(200, 'n') + "\n1 2 3\n");

        asker.answerFile(longFile);
        asker.answer(QMessageBox::Ok);
        // The refusal comes from the import itself. Were it left to the save, the palette would
        // already stand in the list with no file able to hold it.
        EXPECT_FALSE(model.importPreset(QStringLiteral("Import palette"), QString(), nullptr));
        ASSERT_EQ(asker.questions.size(), 1);
        EXPECT_EQ(asker.questions[0].text,
            QStringLiteral("Could not import palette «long.gpl».\nIts name is too long to be a "
                           "file name."));
        EXPECT_EQ(model.rowCount(), 0);

        // The same model goes on after the refusal, which shows that nothing of the failed import
        // stays behind.
        asker.answerFile(fitting);
        ASSERT_TRUE(model.importPreset(QStringLiteral("Import palette"), QString(), nullptr));
        model.save();
        EXPECT_EQ(filesInFolder(), QStringList { QString(200, u'n') + QStringLiteral(".plt") });
        // Still the one question from the refused file.
        EXPECT_EQ(asker.questions.size(), 1);
    }

    TEST_F(PalettePresetModelTest, AFolderLoadSkipsFilesThatAreNoPalettes)
    {
        // The palette element is never closed, so the document ends too early to be XML.
        VL::Test::writeAll(QDir(m_folder).filePath("Broken.plt"), "<palette><name>B</name>");
        VL::Test::writeAll(
            QDir(m_folder).filePath("Good.plt"), "<palette><name>G</name></palette>");
        PalettePresetModel model(nullptr);
        model.load();
        // The broken file comes first by name, yet it does not stop the load from reaching the
        // good one.
        ASSERT_EQ(model.rowCount(), 1);
        EXPECT_EQ(model.preset(0)->name(), QStringLiteral("G"));
        // No built-in is installed beside the user's files.
        EXPECT_EQ(filesInFolder(), (QStringList { "Broken.plt", "Good.plt" }));

        QFile broken(QDir(m_folder).filePath("Broken.plt"));
        ASSERT_TRUE(broken.open(QIODevice::ReadOnly));
        PalettePreset palette(&model);
        // Loaded alone from an open device, the same file gives its reason through the palette.
        EXPECT_FALSE(palette.load(&broken));
        EXPECT_EQ(
            palette.failureReason(), QStringLiteral("The file is not a well-formed XML document."));
    }

    TEST_F(PalettePresetModelTest, AColourThatCannotBeReadIsToldWithItsFile)
    {
        // The entry stays, with the default colour; the load's report names the file and the
        // colour, once.
        const QString odd = QDir(m_folder).filePath("Odd.plt");
        VL::Test::writeAll(odd,
            "<palette><name>Odd</name><color><name>Brick</name><value>rgb = brick red</value>"
            "</color><color><name>Red</name><value>rgb = (255,0,0,255)</value></color></palette>");
        VL::Test::writeAll(QDir(m_folder).filePath("Good.plt"),
            "<palette><name>G</name><color><name>Red</name><value>rgb = (255,0,0,255)</value>"
            "</color></palette>");
        PalettePresetModel model(nullptr);
        model.load();
        ASSERT_EQ(model.rowCount(), 2);
        const GenericPresetModel::LoadReport report = model.takeLoadReport();
        // A colour that cannot be read is a problem inside a palette and not a reason to skip its
        // file.
        EXPECT_TRUE(report.skippedFiles.isEmpty());
        // The whole list is compared, so Good.plt must add nothing to it. The path is shown in
        // full with the platform's separators.
        EXPECT_EQ(report.problems,
            QStringList(
                { QStringLiteral("\u00ab%1\u00bb: the colour \u00abrgb = brick red\u00bb of "
                                 "\u00abBrick\u00bb cannot be read; the entry keeps the "
                                 "default colour")
                        .arg(QDir::toNativeSeparators(odd)) }));
        // Neither file has a number to fix its place, so the row is looked up by name.
        const int row = model.indexOfName(QStringLiteral("Odd"));
        ASSERT_GE(row, 0);
        // Both entries count, the unreadable "Brick" as well as "Red".
        EXPECT_EQ(qobject_cast<PalettePreset*>(model.preset(row))->colorModel()->colorCount(), 2);
    }

} // namespace

} // namespace VL
