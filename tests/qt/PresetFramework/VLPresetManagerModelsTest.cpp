// The preset manager's models: one per kind and main window, made through the registered
// factories and loaded once; the current gallery kept under "Gallery"; saving on close.

#include "VLPresetManager.h"

#include "AutoQSettings.h"
#include "EG_Effect.h"
#include "EffectModel.h"
#include "PresetTestSupport.h"
#include "ScriptedAsker.h"
#include "SettingsPreset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace VL {
namespace vl_preset_manager_models_test {

    using VL::Test::ScriptedAsker;

    /// A gallery model that counts its loads.
    class CountingGalleries : public EffectModel {
    public:
        using EffectModel::EffectModel;
        // Counts the call before passing it on, so a load that finds no files counts as well.
        void load() override
        {
            ++loads();
            EffectModel::load();
        }
        // Returns a reference to one counter shared by all instances, so callers can both raise
        // and reset it. It outlives the models, which lets a test add up the loads of two
        // successive windows.
        static int& loads()
        {
            static int count = 0;
            return count;
        }
    };

    /// A model registered for the palettes' kind whose presets are settings presets. Its class
    /// is none of the kinds' (0x8000): its files have no extension and live in the galleries'
    /// folder.
    class SheetModel : public GenericPresetModel {
    public:
        // The base class is told the palettes' kind, and this is what the model is registered
        // under. The files it writes are nevertheless looked up through PresetKindOther in the
        // tests below.
        explicit SheetModel(QObject* parent)
            : GenericPresetModel(PresetKindPalette, nullptr, parent)
        {
        }
        GenericPreset* createPreset() override
        {
            // The settings come from whichever main window exists at the time of the call. Without
            // one the preset is made with null settings instead of failing.
            VLPluginMainWndBase* window = VLPluginMainWndBase::instance();
            return new SettingsPreset(window ? window->getSettings() : nullptr, this);
        }
    };

    // Makes a preset through the model's own createPreset(), so the same helper serves galleries,
    // sheets and the presets inside a gallery. Returns false if the model makes none or does not
    // accept it. Tests that expect a file to be written pass true for markModified.
    bool addNamed(GenericPresetModel& model, const QString& name, bool markModified)
    {
        GenericPreset* preset = model.createPreset();
        if (!preset)
            return false;
        // Named before it is added, so the model never holds it without its name.
        preset->setName(name);
        return model.addPreset(preset, markModified);
    }

    class VLPresetManagerModelsTest : public ::testing::Test {
    protected:
        // Also called by hand for each case of the closing test, so it has to work when a window
        // and files from an earlier run are still there.
        void SetUp() override
        {
            VLPresetManager::registerModelFactory(
                PresetKindGallery, [](QObject* parent) { return new CountingGalleries(parent); });
            VLPresetManager::registerModelFactory(
                PresetKindPalette, [](QObject* parent) { return new SheetModel(parent); });
            // The counter is static and would otherwise carry the loads of earlier tests into this
            // one.
            CountingGalleries::loads() = 0;
            ASSERT_TRUE(m_tree);
            m_window = std::make_unique<VL::Test::TestMainWnd>(m_tree.get());
            // Emptied and made anew, so that a file found later was written by the test itself and
            // a load meets no leftovers.
            for (int kind : { PresetKindGallery, PresetKindPalette }) {
                const QString folder = VLPresetManager::userFolder(kind, false);
                ASSERT_FALSE(folder.isEmpty());
                QDir(folder).removeRecursively();
                ASSERT_TRUE(QDir().mkpath(folder));
            }
            // A gallery name stored by an earlier test would otherwise be there to be restored.
            AutoQSettings().remove(QStringLiteral("Gallery"));
        }
        void TearDown() override
        {
            // The window goes first and takes its models with it, so no CountingGalleries or
            // SheetModel is left when the factories are replaced. Resetting an already empty
            // pointer does nothing, which allows a second call after a case has torn itself down.
            m_window.reset();
            VLPresetManager::registerModelFactory(
                PresetKindGallery, [](QObject* parent) { return new EffectModel(parent); });
            // An empty function takes the place of the palettes' factory, so SheetModel does not
            // reach other tests in the process.
            VLPresetManager::registerModelFactory(PresetKindPalette, {});
        }

        // The name is appended directly, which relies on userFolder() ending its path with a
        // separator.
        static QString fileIn(int kind, const QString& name)
        {
            return VLPresetManager::userFolder(kind, false) + name;
        }

        // Declared before m_window, because members are destroyed in reverse order and the window
        // holds a plain pointer to this tree.
        VL::Test::TreePtr m_tree = VL::Test::makeProductTree();
        std::unique_ptr<VL::Test::TestMainWnd> m_window;
    };

    TEST_F(VLPresetManagerModelsTest, EachKindIsMadeAndLoadedOncePerWindow)
    {
        // None of these values has a model of its own, so null comes back even though creation is
        // requested.
        for (int kind : { 2, 8, 16, 128, 0x8000, 0, 3 }) {
            SCOPED_TRACE(kind);
            EXPECT_FALSE(VLPresetManager::presetModel(kind, true));
        }
        EXPECT_FALSE(VLPresetManager::presetModel(PresetKindPattern, true)) << "no factory";
        // With false the call only looks up. Nothing has been made yet, so it finds nothing.
        EXPECT_FALSE(VLPresetManager::presetModel(PresetKindGallery, false));

        // Loading this kind also makes the gallery model and loads it, as the lookup and the load
        // count below show.
        VLPresetManager::loadPresets(PresetKindOther);
        // A QPointer turns null when its object is deleted. The check after the window's end
        // depends on that, as a plain pointer would dangle there.
        QPointer<GenericPresetModel> galleries
            = VLPresetManager::presetModel(PresetKindGallery, false);
        ASSERT_TRUE(galleries);
        EXPECT_TRUE(dynamic_cast<CountingGalleries*>(galleries.data()));
        EXPECT_EQ(galleries->parent(), m_window.get());
        EXPECT_EQ(CountingGalleries::loads(), 1);
        // The window's galleries are already loaded, so the count stays at 1.
        VLPresetManager::loadPresets(PresetKindGallery);
        EXPECT_EQ(CountingGalleries::loads(), 1);
        EXPECT_EQ(VLPresetManager::presetModel(PresetKindGallery, true), galleries);

        GenericPresetModel* sheets = VLPresetManager::presetModel(PresetKindPalette, true);
        ASSERT_TRUE(sheets);
        EXPECT_TRUE(dynamic_cast<SheetModel*>(sheets));

        // A second window in the process makes and loads its own.
        m_window.reset();
        EXPECT_FALSE(galleries) << "the models went with their window";
        m_window = std::make_unique<VL::Test::TestMainWnd>(m_tree.get());
        // The new window starts without models, although the previous one had them.
        EXPECT_FALSE(VLPresetManager::presetModel(PresetKindGallery, false));
        VLPresetManager::loadPresets(PresetKindGallery);
        // One load for each window: the static counter kept the 1 of the first.
        EXPECT_EQ(CountingGalleries::loads(), 2);
        ASSERT_TRUE(VLPresetManager::presetModel(PresetKindGallery, false));
        EXPECT_EQ(VLPresetManager::presetModel(PresetKindGallery, false)->parent(), m_window.get());
    }

    TEST_F(VLPresetManagerModelsTest, TheCurrentGalleryIsRestoredAndStoredByName)
    {
        // Making a model does not load it, so it starts empty and the two galleries added next
        // take rows 0 and 1.
        GenericPresetModel* galleries = VLPresetManager::presetModel(PresetKindGallery, true);
        ASSERT_TRUE(addNamed(*galleries, QStringLiteral("Animals"), false));
        ASSERT_TRUE(addNamed(*galleries, QStringLiteral("Birds"), false));
        QSignalSpy changes(galleries, &GenericPresetModel::currentChanged);

        struct Case {
            const char* stored;
            int expectedRow;
            int signalCount;
        };
        // The cases build on each other, since each starts from the row the previous one left.
        // "birds" moves to row 1, the next two stay there without a signal, the first "Animals"
        // moves to row 0 and the second finds it already current. Reordering them changes the
        // expected signal counts.
        const Case cases[] = {
            { "birds", 1, 1 }, // ignoring case
            { "Nothing", 1, 0 }, // no gallery has it: unchanged
            { "", 1, 0 }, { "Animals", 0, 1 }, { "Animals", 0, 0 }, // already current
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.stored);
            AutoQSettings().setValue(QStringLiteral("Gallery"), QLatin1String(c.stored));
            // Drops the signals of earlier steps, so the count covers this one restore.
            changes.clear();
            VLPresetManager::restoreCurrentGallery();
            EXPECT_EQ(galleries->currentIndex().row(), c.expectedRow);
            EXPECT_EQ(changes.count(), c.signalCount);
        }

        // The setting still holds "Animals" from the last case, so reading "Birds" afterwards
        // proves that the store wrote it.
        galleries->setCurrent(1, false);
        VLPresetManager::storeCurrentGallery();
        EXPECT_EQ(
            AutoQSettings().value(QStringLiteral("Gallery")).toString(), QStringLiteral("Birds"));
        // Row -1 leaves no gallery current. The setting must then keep its last name rather than
        // be emptied.
        galleries->setCurrent(-1, false);
        VLPresetManager::storeCurrentGallery();
        EXPECT_EQ(
            AutoQSettings().value(QStringLiteral("Gallery")).toString(), QStringLiteral("Birds"))
            << "no current gallery writes nothing";
        EXPECT_EQ(CountingGalleries::loads(), 0) << "neither loads the galleries";
    }

    TEST_F(VLPresetManagerModelsTest, ClosingSavesOtherKindsAndAsksAboutGalleries)
    {
        struct Case {
            const char* name;
            bool automatic;
            QMessageBox::StandardButton answer; // NoButton: no question expected
            bool closes;
            bool galleriesSaved;
        };
        // Only the first case saves without asking. Closing the box without choosing counts as
        // Cancel: the window stays open and the galleries stay unsaved.
        const Case cases[] = {
            { "saved automatically", true, QMessageBox::NoButton, true, true },
            { "Save", false, QMessageBox::Save, true, true },
            { "Discard", false, QMessageBox::Discard, true, false },
            { "Cancel", false, QMessageBox::Cancel, false, false },
            { "box closed", false, QMessageBox::Escape, false, false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // The framework has already called this once. Each case needs its own window and empty
            // folders, because a "Mine.ffx" left by one case would make the next look saved.
            SetUp();
            // Set before anything is added, because adding a modified gallery is already a change
            // that automatic saving acts on.
            m_window->getParams().saveGalleriesAutomatically = c.automatic;
            GenericPresetModel* galleries = VLPresetManager::presetModel(PresetKindGallery, true);
            GenericPresetModel* sheets = VLPresetManager::presetModel(PresetKindPalette, true);
            ASSERT_TRUE(addNamed(*galleries, QStringLiteral("Mine"), true));
            ASSERT_TRUE(addNamed(*sheets, QStringLiteral("Sheet"), true));

            bool closes = false;
            {
                // Lives only for the closing call, with an answer prepared only where a question
                // is expected.
                ScriptedAsker asker;
                if (c.answer != QMessageBox::NoButton)
                    asker.answer(c.answer);
                closes = VLPresetManager::savePresetsOnClose();
                if (c.answer != QMessageBox::NoButton) {
                    ASSERT_EQ(asker.questions.size(), 1);
                    const ScriptedAsker::Question& q = asker.questions.at(0);
                    EXPECT_EQ(q.icon, QMessageBox::Warning);
                    EXPECT_EQ(q.title, QStringLiteral("Save presets"));
                    EXPECT_EQ(q.text,
                        QStringLiteral("Some galleries have been modified.\nDo you want to save "
                                       "your changes?"));
                    EXPECT_EQ(
                        q.buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
                    // Return saves; Discard would lose the galleries' changes.
                    EXPECT_EQ(q.defaultButton, QMessageBox::Save);
                    EXPECT_EQ(q.parent, m_window.get());
                }
            }
            EXPECT_EQ(closes, c.closes);
            // Gallery files carry an extension while the sheet's file below has none, so the two
            // names are built differently.
            EXPECT_EQ(QFile::exists(fileIn(PresetKindGallery, QStringLiteral("Mine.ffx"))),
                c.galleriesSaved);
            // Discard lets the window close but does not clear the flag: the model stays modified
            // because nothing was written.
            EXPECT_EQ(galleries->isModified(), !c.galleriesSaved);
            // Holds for Cancel as well, where the window stays open: the other kinds are written
            // without depending on the galleries' answer.
            EXPECT_TRUE(QFile::exists(fileIn(PresetKindOther, QStringLiteral("Sheet"))))
                << "saved whatever the answer";
            EXPECT_FALSE(sheets->isModified());
            TearDown();
        }
    }

    TEST_F(VLPresetManagerModelsTest, UnmodifiedPresetsCloseWithoutAQuestion)
    {
        // Only the palettes' model is made here. The gallery model found at the end was therefore
        // made by savePresetsOnClose() itself.
        VLPresetManager::presetModel(PresetKindPalette, true);
        ScriptedAsker asker;
        EXPECT_TRUE(VLPresetManager::savePresetsOnClose());
        EXPECT_TRUE(asker.questions.isEmpty());
        EXPECT_TRUE(VLPresetManager::presetModel(PresetKindGallery, false)) << "made to be asked";
    }

    TEST_F(VLPresetManagerModelsTest, PresetsWhoseWriteWasRefusedAreListedBeforeClosing)
    {
        GenericPresetModel* sheets = VLPresetManager::presetModel(PresetKindPalette, true);
        // The first save gives the preset a file called "Old", so the later write is a rename of a
        // stored preset and not a first save.
        ASSERT_TRUE(addNamed(*sheets, QStringLiteral("Old"), true));
        ASSERT_TRUE(VLPresetManager::savePresetsOnClose());
        // Renamed to a name whose file belongs to no preset: that write is refused.
        VL::Test::writeAll(fileIn(PresetKindOther, QStringLiteral("Taken")), "not ours");
        // The new name is a change of its own, so the next close tries to write the preset again.
        sheets->preset(0)->setName(QStringLiteral("Taken"));

        // A refused write leaves the preset modified. The second pass therefore meets the same
        // refusal and asks again, this time answered with Close.
        for (const QMessageBox::StandardButton answer :
            { QMessageBox::Cancel, QMessageBox::Close }) {
            ScriptedAsker asker;
            asker.answer(answer);
            // True only for Close: Cancel keeps the window open so that the preset can be renamed.
            EXPECT_EQ(VLPresetManager::savePresetsOnClose(), answer == QMessageBox::Close);
            ASSERT_EQ(asker.questions.size(), 1);
            const ScriptedAsker::Question& q = asker.questions.at(0);
            EXPECT_EQ(q.icon, QMessageBox::Warning);
            // The preset, its file and why it was not written.
            EXPECT_TRUE(q.text.contains(QStringLiteral(
                "\nTaken \u2013 \u00ab%1\u00bb: another file already has this name\n")
                                            .arg(fileIn(PresetKindOther, QStringLiteral("Taken")))))
                << q.text.toStdString();
            // There is no Save here, unlike in the question about galleries, since the write has
            // already been tried and refused.
            EXPECT_EQ(q.buttons, QMessageBox::Close | QMessageBox::Cancel);
            EXPECT_EQ(q.buttonTexts.value(QMessageBox::Close), QStringLiteral("Close anyway"));
            EXPECT_EQ(q.defaultButton, QMessageBox::Cancel) << "Close loses the changes";
        }
        // Neither answer may overwrite the foreign file, so its content is compared and not just
        // its existence.
        EXPECT_EQ(VL::Test::readAll(fileIn(PresetKindOther, QStringLiteral("Taken"))), "not ours");
        EXPECT_TRUE(sheets->isModified());
    }

    TEST_F(VLPresetManagerModelsTest, AFailedWriteNamesTheFileAndWhyAndLeavesNothingHalfWritten)
    {
        // The product saves galleries after every change; a save that fails keeps the gallery
        // modified, and closing tells which file could not be written and why.
        m_window->getParams().saveGalleriesAutomatically = true;
        GenericPresetModel* galleries = VLPresetManager::presetModel(PresetKindGallery, true);
        // A folder where the gallery's file belongs refuses the write whoever runs the test,
        // as a read-only folder or a full disk would.
        const QString blocked = fileIn(PresetKindGallery, QStringLiteral("Mine.ffx"));
        ASSERT_TRUE(QDir().mkpath(blocked));
        // Adding succeeds even though the automatic save behind it cannot: the failure shows only
        // in the model staying modified.
        ASSERT_TRUE(addNamed(*galleries, QStringLiteral("Mine"), true));
        EXPECT_TRUE(galleries->isModified());

        ScriptedAsker asker;
        asker.answer(QMessageBox::Cancel);
        // Automatic saving asks no question about galleries, so the single question here is the
        // list of failed writes. Cancel makes the call return false.
        EXPECT_FALSE(VLPresetManager::savePresetsOnClose());
        ASSERT_EQ(asker.questions.size(), 1);
        EXPECT_TRUE(asker.questions.at(0).text.contains(
            QStringLiteral("\nMine \u2013 \u00ab%1\u00bb: It is a folder, not a file.\n")
                .arg(blocked)))
            << asker.questions.at(0).text.toStdString();
        EXPECT_TRUE(galleries->isModified());
        // Hidden entries are listed too, so a temporary file with a leading dot would show up. The
        // one entry expected is the blocking folder itself.
        EXPECT_EQ(QDir(VLPresetManager::userFolder(PresetKindGallery, false))
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList({ "Mine.ffx" }))
            << "no temporary file left";
        EXPECT_TRUE(QFileInfo(blocked).isDir());
    }

    TEST_F(VLPresetManagerModelsTest, FailuresMetDuringTheSessionAreToldOnceWithTheFile)
    {
        // Each case makes a failure happen twice; the window's "Presets" warning tells it
        // once, naming the file and why.
        const QString galleries = VLPresetManager::userFolder(PresetKindGallery, false);
        const QString mine = galleries + QStringLiteral("Mine.ffx");
        struct Case {
            const char* name;
            /// Makes the failure happen (called twice).
            std::function<void()> fail;
            // The part of the warning that must appear, with the full path filled in. The text
            // around it is left open.
            QString expected;
        };
        // Fetches the model at each call instead of keeping a pointer, because every case runs in
        // a new window and the old window's model is gone by then.
        const auto galleryModel
            = [] { return VLPresetManager::presetModel(PresetKindGallery, true); };
        const Case cases[] = {
            { "an automatic save that fails",
                [&] {
                    m_window->getParams().saveGalleriesAutomatically = true;
                    GenericPresetModel* model = galleryModel();
                    // Succeeds again on the second call, when the folder already exists.
                    QDir().mkpath(mine);
                    // The first call adds the gallery and the second adds a preset inside it, so
                    // both are changes that set off a save. The preset's name uses the current row
                    // count, for example "P0" in an empty gallery.
                    if (model->rowCount() == 0)
                        ASSERT_TRUE(addNamed(*model, QStringLiteral("Mine"), true));
                    else
                        ASSERT_TRUE(addNamed(*model->preset(0)->childModel(),
                            QStringLiteral("P%1").arg(model->preset(0)->childModel()->rowCount()),
                            true));
                },
                QStringLiteral("\u00ab%1\u00bb: It is a folder, not a file.").arg(mine) },
            { "a removed gallery whose file cannot be deleted",
                [&] {
                    // A folder, not a file, holds the removed gallery's name.
                    GenericPresetModel* model = galleryModel();
                    // The first call leaves a folder under this name. It has to go before the
                    // gallery can be saved as a file again.
                    QDir(mine).removeRecursively();
                    ASSERT_TRUE(addNamed(*model, QStringLiteral("Mine"), true));
                    model->save();
                    // Succeeds only if the save just above really wrote the file, so it also
                    // checks that step.
                    ASSERT_TRUE(QFile::remove(mine));
                    // The inner folder keeps "Mine.ffx" from being empty, so a plain removal of an
                    // empty folder would not clear it either.
                    ASSERT_TRUE(QDir().mkpath(mine + QStringLiteral("/inside")));
                    ASSERT_NE(
                        model->removePreset(model->indexOfName(QStringLiteral("Mine"))), nullptr);
                    // Removing the gallery from the model leaves its file alone. This save is what
                    // tries to delete it and meets the folder.
                    model->save();
                    EXPECT_TRUE(QFileInfo(mine).isDir());
                },
                QStringLiteral("\u00ab%1\u00bb could not be deleted (").arg(mine) },
            { "a gallery document without a name",
                [&] {
                    // Well-formed XML with the right root element, so the missing name is the
                    // reason for the refusal and not a syntax error.
                    VL::Test::writeAll(mine, "<gallery><author>me</author></gallery>");
                    // On the second call the window's galleries count as loaded, so the document
                    // is not read again and no second message can arise.
                    VLPresetManager::loadPresets(PresetKindGallery);
                },
                QStringLiteral("\u00ab%1\u00bb: The file is not a gallery with a name.")
                    .arg(mine) },
            { "a colour in a gallery's preset that cannot be read",
                [&] {
                    // The gallery has a name and a complete preset, so only the colour value is at
                    // fault and the message can name that one parameter.
                    VL::Test::writeAll(mine,
                        "<gallery><name>Mine</name><preset><name>Red</name><settings>"
                        "<settings key=\"1\"><parameter key=\"4\">Background color = (red)"
                        "</parameter></settings></settings></preset></gallery>");
                    VLPresetManager::loadPresets(PresetKindGallery);
                },
                QStringLiteral("\u00ab%1\u00bb: the colour \u00abBackground color = (red)\u00bb of "
                               "\u00abBackground color\u00bb cannot be read; it keeps its value")
                    .arg(mine) },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // A new window for each case: loads and warnings are per window.
            m_window.reset();
            // Cases leave either a file or a folder called "Mine.ffx". It is cleared between the
            // two windows, so neither the old nor the new one sees the change.
            QDir(galleries).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(galleries));
            m_window = std::make_unique<VL::Test::TestMainWnd>(m_tree.get());
            // Ready before the failure happens, because the warning appears only later, when
            // events are processed.
            ScriptedAsker asker;
            asker.answer(QMessageBox::Ok);
            c.fail();
            // The warning does not come from within fail() itself. Waiting runs the event loop
            // until it has been asked, or gives up after the default timeout.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !asker.questions.isEmpty(); }));
            c.fail();
            // Gives a warning about the second failure the chance to appear, as without these
            // passes the count of one would prove nothing.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            ASSERT_EQ(asker.questions.size(), 1);
            const ScriptedAsker::Question& q = asker.questions.at(0);
            EXPECT_EQ(q.title, QStringLiteral("Presets"));
            EXPECT_EQ(q.icon, QMessageBox::Warning);
            // Counts occurrences inside the text as well, since one box could still list the same
            // failure twice.
            EXPECT_EQ(q.text.count(c.expected), 1) << q.text.toStdString();
            // Automatic saving is switched off before the flags are cleared, so the case ends with
            // no change waiting to be written to the blocked file.
            m_window->getParams().saveGalleriesAutomatically = false;
            if (GenericPresetModel* model = VLPresetManager::presetModel(PresetKindGallery, false))
                model->setAllModified(false);
        }
        // The last case leaves its gallery document behind, which would otherwise stay in the user
        // folder after the test.
        QDir(galleries).removeRecursively();
    }

} // namespace
} // namespace VL
