// The panel-preset model: groups by settings key, names per group, the folder layout, the
// structure of presets read from files and the busy mark of a running menu or dialog.

#include "SettingsPresetModel.h"

#include "BaseControlsDlg.h"
#include "PanelPresetsTestSupport.h"
#include "Settings.h"
#include "SettingsPreset.h"
#include "SettingsPresetGroup.h"
#include "VLCreate.h"
#include "VLPresetManager.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace VL {
namespace settings_preset_model_test {

    using VL::Test::PanelPresetsTest;
    using VL::Test::rowsOf;
    using VL::Test::ScriptedAsker;
    using VL::Test::typeName;

    using SettingsPresetModelTest = PanelPresetsTest;

    /// The "number" of a preset file; -2 when it cannot be read.
    int storedNumber(const QString& path)
    {
        // Two failure values are kept apart. An unreadable or malformed file gives -2, while a
        // well-formed preset whose root has no "number" attribute gives -1. A test that expects
        // position 0, 1 or 2 therefore can't pass on a file that is missing.
        QFile file(path);
        QDomDocument document;
        if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
            return -2;
        return document.documentElement()
            .attribute(QStringLiteral("number"), QStringLiteral("-1"))
            .toInt();
    }

    // Lists the plain files of a folder in name order, not in preset order. A folder that doesn't
    // exist gives an empty list, so the tests can also use this to check that nothing was written.
    QStringList filesIn(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }

    /// Adds a preset named `name` to the group from the panel's node, answering the dialog.
    SettingsPreset* addNamed(SettingsPresetGroup& group, const Settings* node, const QString& name)
    {
        // The answer has to be scripted before addPreset() runs, because the name dialog opens and
        // closes inside that call.
        ScriptedAsker asker;
        asker.answerDialog(typeName(name));
        return group.addPreset(node);
    }

    TEST_F(SettingsPresetModelTest, GroupsAreFoundByKeyIgnoringCaseAndOnlyForExistingNodes)
    {
        SettingsPresetModel* presets = model();
        ASSERT_TRUE(presets);
        EXPECT_EQ(VLPresetManager::kindOfModel(presets), PresetKindSettings);
        EXPECT_FALSE(presets->group(QStringLiteral("Curve"), false)) << "made only on demand";

        // The second argument says whether a missing group may be made. The lookup above passed
        // false and got null; this one makes the group, and the later lookup with false then finds
        // the same object.
        SettingsPresetGroup* curve = SettingsPresetModel::groupFor(QStringLiteral("curve"), true);
        ASSERT_TRUE(curve);
        EXPECT_EQ(curve, presets->group(QStringLiteral("CURVE"), false));
        // The key was asked for as "curve" but is kept as "Curve", so the spelling comes from the
        // settings node and not from the first caller. The group's folder on disk is spelled the
        // same way.
        EXPECT_EQ(curve->key(), QStringLiteral("Curve")) << "as the settings spell it";
        EXPECT_EQ(curve->model(), presets);
        ASSERT_TRUE(curve->settings());
        // The group holds its own settings object: another address than the panel's first curve
        // node, but equal in content. Edits in the panel therefore don't change what the group
        // holds.
        EXPECT_NE(curve->settings(), VL::Test::group(*VL::Test::group(*m_tree, 0), 0, 0))
            << "a clone";
        EXPECT_TRUE(curve->settings()->isEqual(
            *VL::Test::group(*VL::Test::group(*m_tree, 0), 0, 0), false));

        EXPECT_TRUE(SettingsPresetModel::groupFor(QStringLiteral("Working area"), true));
        // Asking for a group to be made doesn't help when no settings node has that key, and an
        // empty key is refused in the same way. "Rendering" does exist in the tree, but nobody has
        // asked for its group to be made yet, so with false it is still null.
        EXPECT_FALSE(SettingsPresetModel::groupFor(QStringLiteral("Nothing"), true));
        EXPECT_FALSE(SettingsPresetModel::groupFor(QString(), true));
        EXPECT_FALSE(SettingsPresetModel::groupFor(QStringLiteral("Rendering"), false));
    }

    TEST_F(SettingsPresetModelTest, NamesAreUniquePerGroupAndTheDialogLoopsOnATakenOne)
    {
        SettingsPresetModel* presets = model();
        // The tester watches the model's signals from here on, so it is attached before the first
        // preset is added. In Warning mode a breach is logged and the test goes on.
        QAbstractItemModelTester tester(
            presets, QAbstractItemModelTester::FailureReportingMode::Warning);
        // Positions in the test tree: child 0 is the generator with its curves below it, child 1
        // is Rendering and child 2 is the working area.
        Settings* generator = VL::Test::group(*m_tree, 0);
        Settings* curveNode = VL::Test::group(*generator, 0, 0);
        Settings* rendering = VL::Test::group(*m_tree, 1);
        SettingsPresetGroup* curve = SettingsPresetModel::groupFor(QStringLiteral("Curve"), true);
        SettingsPresetGroup* render
            = SettingsPresetModel::groupFor(QStringLiteral("Rendering"), true);
        ASSERT_TRUE(curve && render);

        // The value is changed after the group was made, so the equality check below shows that a
        // new preset takes the node's values at the moment of adding.
        VL::Test::setDouble(*curveNode, "Frequency x", 7.5);
        SettingsPreset* soft = addNamed(*curve, curveNode, QStringLiteral("Soft"));
        ASSERT_TRUE(soft);
        EXPECT_TRUE(soft->settings()->isEqual(*curveNode, false)) << "the panel's values";
        EXPECT_NE(soft->settings(), curveNode);
        // A preset counts as modified from its creation until it is saved, and it becomes the
        // model's current preset at once.
        EXPECT_TRUE(soft->isModified());
        EXPECT_EQ(presets->currentPreset(), soft);
        // One model holds the presets of both groups, but the name check looks at the group alone.
        // "soft" is therefore free in Rendering although the curve group already has "Soft".
        EXPECT_TRUE(addNamed(*render, rendering, QStringLiteral("soft"))) << "another panel's name";

        // The same name again in the curve group: "Invalid name", then the dialog again.
        ScriptedAsker asker;
        // The three answers are used in this order: the first dialog enters a name that differs
        // from "Soft" just in case, the message box is confirmed, and the second dialog enters a
        // free name. That makes two dialog runs but one question, and addPreset() returns the
        // preset from the second run.
        asker.answerDialog(typeName(QStringLiteral("SOFT")));
        asker.answer(QMessageBox::Ok);
        asker.answerDialog(typeName(QStringLiteral("Hard")));
        SettingsPreset* hard = curve->addPreset(curveNode);
        ASSERT_TRUE(hard);
        EXPECT_EQ(hard->name(), QStringLiteral("Hard"));
        ASSERT_EQ(asker.questions.size(), 1);
        EXPECT_EQ(asker.questions.at(0).title, QStringLiteral("Invalid name"));
        EXPECT_EQ(asker.dialogRuns, 2);

        // The group lists its own two presets, while the model's rows mix the groups in the order
        // of adding: Soft, then Rendering's soft, then Hard. The star in the row text marks a
        // preset that isn't saved yet.
        EXPECT_EQ(curve->presets(), (QList<SettingsPreset*> { soft, hard }));
        ASSERT_EQ(render->presets().size(), 1);
        EXPECT_EQ(rowsOf(*presets), QStringLiteral("Soft* | soft* | Hard*"));

        // A node without key gives nothing, and no dialog is shown.
        VL::Test::TreePtr keyless(VL_CreateSettings());
        EXPECT_FALSE(curve->addPreset(keyless.get()));
        EXPECT_FALSE(curve->addPreset(nullptr));
    }

    TEST_F(SettingsPresetModelTest, SavingWritesEachGroupIntoItsFolderNumberedByPosition)
    {
        SettingsPresetModel* presets = model();
        Settings* generator = VL::Test::group(*m_tree, 0);
        Settings* curveNode = VL::Test::group(*generator, 0, 0);
        SettingsPresetGroup* curve = SettingsPresetModel::groupFor(QStringLiteral("curve"), true);
        // This group is made but stays empty, so that the folder check after saving can show that
        // it leaves no trace on disk.
        ASSERT_TRUE(SettingsPresetModel::groupFor(QStringLiteral("Rendering"), true));
        for (const char* name : { "One", "Two", "Three" })
            ASSERT_TRUE(addNamed(*curve, curveNode, QLatin1String(name)));

        presets->save();
        const QString curveFolder = folder() + QStringLiteral("Curve/");
        EXPECT_EQ(QDir(folder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
            QStringList { QStringLiteral("Curve") })
            << "a group without presets makes no folder";
        // The list is sorted by name, which puts Three before Two. The order in which the presets
        // were added is kept in the "number" attribute instead: One is 0, Two is 1 and Three is 2.
        EXPECT_EQ(filesIn(curveFolder),
            (QStringList { QStringLiteral("One.stt"), QStringLiteral("Three.stt"),
                QStringLiteral("Two.stt") }));
        EXPECT_EQ(storedNumber(curveFolder + QStringLiteral("One.stt")), 0);
        EXPECT_EQ(storedNumber(curveFolder + QStringLiteral("Two.stt")), 1);
        EXPECT_EQ(storedNumber(curveFolder + QStringLiteral("Three.stt")), 2);
        EXPECT_FALSE(presets->isModified());

        // Declining the question keeps everything; Yes removes into the removed list.
        {
            // Each answer gets an asker in its own scope, so the questions counted here belong to
            // this one removal.
            ScriptedAsker asker;
            asker.answer(QMessageBox::No);
            // Removal finds "two" for the preset "Two", ignoring case as adding does. A declined
            // question returns false, the same result as for a name that isn't in the group.
            EXPECT_FALSE(curve->removePreset(QStringLiteral("two")));
            ASSERT_EQ(asker.questions.size(), 1);
            EXPECT_EQ(asker.questions.at(0).title, QStringLiteral("Confirm deletion"));
            EXPECT_EQ(asker.questions.at(0).text,
                QStringLiteral(
                    "The selected preset will be removed from the list.\nDo you wish to proceed?"));
            EXPECT_EQ(asker.questions.at(0).buttons, QMessageBox::Yes | QMessageBox::No);
            EXPECT_EQ(asker.questions.at(0).defaultButton, QMessageBox::No);
        }
        EXPECT_EQ(curve->presets().size(), 3);
        EXPECT_EQ(rowsOf(*presets), QStringLiteral("One | Two | Three"));
        {
            ScriptedAsker asker;
            asker.answer(QMessageBox::Yes);
            EXPECT_TRUE(curve->removePreset(QStringLiteral("TWO")));
        }
        EXPECT_FALSE(curve->removePreset(QStringLiteral("Absent")));
        EXPECT_EQ(rowsOf(*presets), QStringLiteral("One | Three"));
        EXPECT_EQ(curve->presets().size(), 2);
        // The removal leaves no preset current; the neighbouring row isn't selected in its place.
        EXPECT_FALSE(presets->currentIndex().isValid());
        // Removing a preset takes it out of the model and its group at once, but its file goes
        // with the next save. Two.stt is therefore gone only after this call.
        presets->save();
        EXPECT_EQ(filesIn(curveFolder),
            (QStringList { QStringLiteral("One.stt"), QStringLiteral("Three.stt") }));
        // Three has moved from row 2 to row 1, yet its file still says 2. Stored numbers may thus
        // have gaps after a removal; One with 0 and Three with 2 still give the right order.
        EXPECT_EQ(storedNumber(curveFolder + QStringLiteral("Three.stt")), 2)
            << "an unmodified preset is not rewritten";

        // All presets of the group gone: nothing written, the files deleted.
        for (const char* name : { "One", "Three" }) {
            ScriptedAsker asker;
            asker.answer(QMessageBox::Yes);
            ASSERT_TRUE(curve->removePreset(QLatin1String(name)));
        }
        presets->save();
        // The check covers the files alone and holds whether or not the empty folder stays behind.
        EXPECT_TRUE(filesIn(curveFolder).isEmpty());
    }

    TEST_F(SettingsPresetModelTest, LoadingReadsSubFoldersIntoTheirGroupsAndIgnoresTheRoot)
    {
        // A first window stores presets of two panels.
        Settings* generator = VL::Test::group(*m_tree, 0);
        Settings* curveNode = VL::Test::group(*generator, 0, 0);
        VL::Test::setDouble(*curveNode, "Spread", 0.25);
        ASSERT_TRUE(addNamed(*SettingsPresetModel::groupFor(QStringLiteral("Curve"), true),
            curveNode, QStringLiteral("Wide")));
        ASSERT_TRUE(addNamed(*SettingsPresetModel::groupFor(QStringLiteral("Working area"), true),
            VL::Test::group(*m_tree, 2), QStringLiteral("Round")));
        model()->save();
        // The panel's value is set back after saving, so the 0.25 checked at the end can't come
        // from the tree and must have been read from the file.
        VL::Test::setDouble(*curveNode, "Spread", 0.0);
        // A file outside any sub-folder, and a folder no panel knows.
        ASSERT_TRUE(QFile::copy(
            folder() + QStringLiteral("Curve/Wide.stt"), folder() + QStringLiteral("Loose.stt")));
        ASSERT_TRUE(QDir().mkpath(folder() + QStringLiteral("Unknown")));
        // The stray file is a copy of a valid curve preset with just its name changed. What
        // differs from Wide is the folder it lies in, so the test isolates the effect of an
        // unknown folder name.
        QByteArray stray = VL::Test::readAll(folder() + QStringLiteral("Curve/Wide.stt"));
        stray.replace("<name>Wide</name>", "<name>Stray</name>");
        VL::Test::writeAll(folder() + QStringLiteral("Unknown/Stray.stt"), stray);
        // A folder spelled in other letters reads into the same group.
        ASSERT_TRUE(QDir().mkpath(folder() + QStringLiteral("CURVE")));
        ASSERT_TRUE(QFile::copy(folder() + QStringLiteral("Curve/Wide.stt"),
            folder() + QStringLiteral("CURVE/Narrow.stt")));
        QByteArray narrow = VL::Test::readAll(folder() + QStringLiteral("CURVE/Narrow.stt"));
        // The name inside the file is changed too, so that the group doesn't get two presets
        // called Wide.
        narrow.replace("<name>Wide</name>", "<name>Narrow</name>");
        VL::Test::writeAll(folder() + QStringLiteral("CURVE/Narrow.stt"), narrow);

        reopenWindow();
        // The model has to be fetched again, since the window was opened anew and the test must
        // look at what the new one loads.
        SettingsPresetModel* presets = model();
        QAbstractItemModelTester tester(
            presets, QAbstractItemModelTester::FailureReportingMode::Warning);
        // A menu open at the first request: loading waits for the next one.
        SettingsPresetGroup* early = SettingsPresetModel::groupFor(QStringLiteral("Rendering"), true);
        // A locked model turns the load request away without counting it as done. The row count
        // stays 0, and the same request after unlockModel() reads the files.
        ASSERT_TRUE(early && early->lockModel());
        VLPresetManager::loadPresets(PresetKindSettings);
        EXPECT_EQ(presets->rowCount(), 0);
        early->unlockModel();
        VLPresetManager::loadPresets(PresetKindSettings);
        QStringList names;
        for (int row = 0; row < presets->rowCount(); ++row)
            names << presets->preset(row)->name();
        // The names are sorted before comparing, so the test doesn't depend on the order in which
        // the sub-folders are read.
        names.sort();
        EXPECT_EQ(names,
            (QStringList { QStringLiteral("Narrow"), QStringLiteral("Round"),
                QStringLiteral("Stray"), QStringLiteral("Wide") }))
            << "the root's file is not read";
        EXPECT_FALSE(presets->isModified());

        SettingsPresetGroup* curve = presets->group(QStringLiteral("curve"), false);
        ASSERT_TRUE(curve) << "made while loading";
        QStringList curveNames;
        for (const SettingsPreset* p : curve->presets())
            curveNames << p->name();
        curveNames.sort();
        EXPECT_EQ(curveNames, (QStringList { QStringLiteral("Narrow"), QStringLiteral("Wide") }));
        const SettingsPreset* wide = curve->findPreset(QStringLiteral("WIDE"));
        ASSERT_TRUE(wide);
        EXPECT_DOUBLE_EQ(VL::Test::valueOf(*wide->settings(), "Spread"), 0.25);
        // Stray is among the model's four presets, yet no group is made for its folder, because no
        // settings node has the key "Unknown". A preset can thus be in the model without a group
        // of its folder's name.
        EXPECT_FALSE(presets->group(QStringLiteral("Unknown"), false));

        // Loading is done once per window.
        VLPresetManager::loadPresets(PresetKindSettings);
        // A second pass over the folders would add the presets again; the count staying at 4 shows
        // that the request was ignored.
        EXPECT_EQ(presets->rowCount(), 4);
    }

    TEST_F(SettingsPresetModelTest, APresetReadFromAFileTakesItsGroupsStructure)
    {
        // A generator preset stored from a tree with one curve.
        Settings* generator = VL::Test::group(*m_tree, 0);
        // The second curve is taken out before the group is made, so both the group and the stored
        // preset have one curve. This gives a file whose structure differs from the tree used
        // below.
        ASSERT_EQ(generator->removeChild(0, 1), VLE_SUCCESS);
        VL::Test::setDouble(*generator, "Bending", 0.5);
        ASSERT_TRUE(addNamed(*SettingsPresetModel::groupFor(QStringLiteral("Generator"), true),
            generator, QStringLiteral("Single")));
        model()->save();

        // The panels' tree has its two curves again.
        m_window.reset();
        m_tree = VL::Test::makeProductTree();
        generator = VL::Test::group(*m_tree, 0);
        m_window = std::make_unique<VL::Test::TestMainWnd>(m_tree.get());
        VLPresetManager::loadPresets(PresetKindSettings);
        SettingsPresetGroup* group = model()->group(QStringLiteral("Generator"), false);
        ASSERT_TRUE(group);
        const SettingsPreset* single = group->findPreset(QStringLiteral("Single"));
        ASSERT_TRUE(single);
        // The file held one curve, but the loaded preset has two, like the new tree's generator.
        // The structure comes from the group, and the values the file does have, such as Bending
        // at 0.5, are laid over it.
        EXPECT_EQ(single->settings()->getChildCount(0), 2);
        EXPECT_TRUE(single->settings()->isSameStructure(*generator));
        EXPECT_DOUBLE_EQ(VL::Test::valueOf(*single->settings(), "Bending"), 0.5);

        // Applying it keeps the curve nodes the panels hold.
        BaseControlsDlg panel(generator, nullptr);
        // The addresses are noted before the update. Finding the same ones afterwards shows that
        // the values were written into the existing nodes; replacing the nodes would leave panels
        // with pointers to deleted curves.
        const Settings* firstCurve = generator->getChild(0, 0);
        const Settings* secondCurve = generator->getChild(0, 1);
        panel.updateSettings(single->settings());
        EXPECT_EQ(generator->getChild(0, 0), firstCurve);
        EXPECT_EQ(generator->getChild(0, 1), secondCurve);
        EXPECT_DOUBLE_EQ(VL::Test::valueOf(*generator, "Bending"), 0.5);
    }

    TEST_F(SettingsPresetModelTest, ABusyModelRefusesLoadSaveClearAndGroupOperations)
    {
        SettingsPresetModel* presets = model();
        QAbstractItemModelTester tester(
            presets, QAbstractItemModelTester::FailureReportingMode::Warning);
        Settings* rendering = VL::Test::group(*m_tree, 1);
        SettingsPresetGroup* render
            = SettingsPresetModel::groupFor(QStringLiteral("Rendering"), true);
        ASSERT_TRUE(addNamed(*render, rendering, QStringLiteral("Bright")));
        // The model hands out a new preset just while a group operation is running, so a direct
        // call returns null and leaves the rows as they were.
        EXPECT_FALSE(presets->createPreset()) << "outside an operation";
        EXPECT_FALSE(presets->isBusy());

        ASSERT_TRUE(render->lockModel()) << "an open menu";
        // The mark isn't counted. A second lock is refused, and a single unlockModel() makes the
        // model free again, so a caller that got false must not unlock.
        EXPECT_FALSE(render->lockModel()) << "marked once";
        EXPECT_TRUE(presets->isBusy());
        EXPECT_TRUE(presets->property("busy").toBool());
        // While the mark is set, save() and clear() return without doing anything. No file
        // appears, the preset stays modified and its row stays, so nothing is lost and the same
        // calls work after the unlock.
        presets->save();
        EXPECT_TRUE(filesIn(folder() + QStringLiteral("Rendering")).isEmpty());
        EXPECT_TRUE(presets->isModified());
        presets->clear();
        EXPECT_EQ(presets->rowCount(), 1);
        {
            // No answers are scripted here: both operations must give up on the busy mark before
            // they ask the user anything.
            ScriptedAsker asker; // no dialog and no question may come
            EXPECT_FALSE(render->addPreset(rendering));
            EXPECT_FALSE(render->removePreset(QStringLiteral("Bright")));
        }
        render->unlockModel();

        EXPECT_FALSE(presets->isBusy());
        presets->save();
        EXPECT_EQ(filesIn(folder() + QStringLiteral("Rendering")),
            QStringList { QStringLiteral("Bright.stt") });
        presets->clear();
        EXPECT_EQ(presets->rowCount(), 0);
        EXPECT_TRUE(render->presets().isEmpty()) << "the group stays, its list empties";
        // Callers may keep a group pointer across clear(), since the same object is found again
        // under its key.
        EXPECT_EQ(presets->group(QStringLiteral("Rendering"), false), render);
    }

    TEST_F(SettingsPresetModelTest, APresetRemovedOutsideAGroupOperationLeavesItsGroup)
    {
        SettingsPresetModel* presets = model();
        QAbstractItemModelTester tester(
            presets, QAbstractItemModelTester::FailureReportingMode::Warning);
        Settings* area = VL::Test::group(*m_tree, 2);
        SettingsPresetGroup* group
            = SettingsPresetModel::groupFor(QStringLiteral("Working area"), true);
        for (const char* name : { "A", "B", "C" })
            ASSERT_TRUE(addNamed(*group, area, QLatin1String(name)));
        // The move takes A from row 0 to row 2, so the rows removed next are B and C, not the
        // first two that were added.
        presets->moveDown(0, 2);
        EXPECT_EQ(rowsOf(*presets), QStringLiteral("B* | C* | A*"));

        // A view removes rows: the group must not keep the removed presets, which the next
        // save deletes.
        ASSERT_TRUE(presets->removeRows(0, 2));
        ASSERT_EQ(group->presets().size(), 1);
        EXPECT_EQ(group->presets().at(0)->name(), QStringLiteral("A"));
        presets->save();
        EXPECT_EQ(filesIn(folder() + QStringLiteral("Working area")),
            QStringList { QStringLiteral("A.stt") });
        EXPECT_EQ(group->findPreset(QStringLiteral("A")), group->presets().at(0));
        EXPECT_FALSE(group->findPreset(QStringLiteral("B")));
    }

    // A plain TEST without the fixture, because the case needs a process in which no main window
    // has been made.
    TEST(SettingsPresetModelAloneTest, WithoutAUserFolderLoadReadsNothing)
    {
        // In a fresh process, before any main window gave the presets root: the model must
        // not fall back to the current folder.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // The child makes a temporary folder with Curve/Stray.stt current, then loads and saves
        // with a model that has no presets root. It exits with 0 if no row was read and the file
        // is still there. Each step is folded into ok, because the parent sees nothing but the
        // exit code. The folder is removed by hand, since leaving the process this way doesn't run
        // the destructors of locals.
        EXPECT_EXIT(
            {
                QTemporaryDir current;
                bool ok
                    = current.isValid() && QDir().mkpath(current.path() + QStringLiteral("/Curve"));
                QFile file(current.path() + QStringLiteral("/Curve/Stray.stt"));
                ok = ok && file.open(QIODevice::WriteOnly)
                    && file.write("<preset number=\"0\"><name>Stray</name></preset>") > 0;
                file.close();
                ok = ok && QDir::setCurrent(current.path());
                SettingsPresetModel presets(nullptr);
                presets.load();
                presets.save();
                ok = ok && presets.rowCount() == 0 && QFile::exists(file.fileName());
                current.remove();
                VL::Test::exitDeathTestChild(ok ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }

} // namespace
} // namespace VL
