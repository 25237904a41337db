// Preset folders: loading the gallery folder, installing the built-ins, saving by row,
// deleting removed files, renamed files and importing one file.

#include "GenericPresetModel.h"

#include "EffectModel.h"
#include "PresetModelTestSupport.h"
#include "PresetTestSupport.h"
#include "ScriptedAsker.h"
#include "TestPaths.h"
#include "VLPresetManager.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QResource>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace VL {
namespace {

    using VL::Test::namesOf;
    using VL::Test::readAll;
    using VL::Test::ScriptedAsker;
    using VL::Test::writeAll;

    /// A gallery document; `number` -1 writes none.
    QByteArray galleryFile(const QString& name, int number, const QStringList& presets = {})
    {
        QByteArray bytes
            = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE VANTOREL_PRESET>\n"
              "<gallery version=\"1.0\"";
        if (number >= 0)
            bytes += " number=\"" + QByteArray::number(number) + '"';
        bytes += "><name>" + name.toUtf8() + "</name><author/><description/>";
        for (const QString& preset : presets)
            bytes += "<preset><name>" + preset.toUtf8() + "</name></preset>";
        return bytes + "</gallery>\n";
    }

    /// The root's "number" of a preset file; -1 without one, -2 without a readable file.
    int storedNumber(const QString& path)
    {
        QDomDocument document;
        if (!document.setContent(readAll(path)))
            return -2;
        const QDomElement root = document.documentElement();
        return root.hasAttribute(QStringLiteral("number"))
            ? root.attribute(QStringLiteral("number")).toInt()
            : -1;
    }

    /// The galleries the program carries, as its resource folder lists them.
    QStringList programBuiltIns()
    {
        return QDir(VLPresetManager::resourceFolder(1))
            .entryList({ QStringLiteral("*.ffx") }, QDir::Files, QDir::Name);
    }

    /// Three test galleries under ":/presets/galleries/" for as long as it lives.
    class TestBuiltIns {
    public:
        TestBuiltIns()
        {
            m_registered = QResource::registerResource(QStringLiteral(VL_TEST_BUILTINS_RCC));
            EXPECT_TRUE(m_registered) << VL_TEST_BUILTINS_RCC;
        }
        ~TestBuiltIns()
        {
            if (m_registered)
                QResource::unregisterResource(QStringLiteral(VL_TEST_BUILTINS_RCC));
        }
        TestBuiltIns(const TestBuiltIns&) = delete;
        TestBuiltIns& operator=(const TestBuiltIns&) = delete;

        /// In the order of their numbers.
        static QStringList names() { return { "Test Harbour", "Test Dunes", "Test Meadow" }; }

    private:
        bool m_registered = false;
    };

    using PresetFoldersTest = VL::Test::GalleryFolderTest;

    TEST_F(PresetFoldersTest, AnEmptyFolderReceivesTheProgramsGalleriesByteForByte)
    {
        const QStringList builtIns = programBuiltIns();
        EffectModel model(nullptr);
        QStringList listed;
        model.builtInFileNames(listed);
        listed.sort();
        EXPECT_EQ(listed, builtIns);

        QAbstractItemModelTester tester(
            &model, QAbstractItemModelTester::FailureReportingMode::Warning);
        model.load();
        EXPECT_EQ(filesInFolder(), builtIns);
        for (const QString& name : builtIns) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(readAll(file(name)), readAll(VLPresetManager::resourceFolder(1) + name));
        }
        EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("default"))));
        // The thirteen galleries the program carries, listed in their stored order.
        EXPECT_EQ(builtIns.size(), 13);
        EXPECT_EQ(namesOf(model),
            QStringList({ "Abstractions", "Lines&Stripes", "Cubism", "Fire&Smoke", "Close-up",
                "Wallpapers&Patterns", "Miscellaneous", "Animals", "Flowers&Plants", "Items",
                "Outlined sketches", "Logos&Emblems", "Aliens" }));
        EXPECT_FALSE(model.isModified());
        model.clear();
        EXPECT_EQ(model.rowCount(), 0);
    }

    TEST_F(PresetFoldersTest, BuiltInsAreListedByTheirNumbers)
    {
        TestBuiltIns builtIns;
        EffectModel model(nullptr);
        QAbstractItemModelTester tester(
            &model, QAbstractItemModelTester::FailureReportingMode::Warning);
        model.load();
        QStringList ours;
        for (const QString& name : namesOf(model)) {
            if (name.startsWith(QLatin1String("Test ")))
                ours << name;
        }
        EXPECT_EQ(ours, TestBuiltIns::names());
        for (const QString& name : TestBuiltIns::names()) {
            SCOPED_TRACE(name.toStdString());
            const QString fileName = name + QStringLiteral(".ffx");
            EXPECT_EQ(
                readAll(file(fileName)), readAll(VLPresetManager::resourceFolder(1) + fileName));
        }
        const int harbour = model.indexOfName(QStringLiteral("Test Harbour"));
        EXPECT_EQ(model.data(model.index(harbour, 0), Qt::DisplayRole).toString(),
            QStringLiteral("Test Harbour (2)"));
        EXPECT_FALSE(model.isModified());
    }

    TEST_F(PresetFoldersTest, AUserGalleryAloneGetsNoBuiltIns)
    {
        TestBuiltIns builtIns;
        writeAll(file(QStringLiteral("Mine.ffx")), galleryFile(QStringLiteral("Mine"), 0));
        EffectModel model(nullptr);
        model.load();
        EXPECT_EQ(namesOf(model), QStringList({ "Mine" }));
        EXPECT_EQ(filesInFolder(), QStringList({ "Mine.ffx" }));
    }

    TEST_F(PresetFoldersTest, InstallingKeepsOrReplacesTheUsersCopies)
    {
        TestBuiltIns builtIns;
        const QString meadow = QStringLiteral("Test Meadow.ffx");
        const QByteArray original = readAll(VLPresetManager::resourceFolder(1) + meadow);
        ASSERT_FALSE(original.isEmpty());
        const QByteArray edited = galleryFile(QStringLiteral("Test Meadow"), 2, { "mine" });
        struct Case {
            const char* name;
            QByteArray existing; // empty: no user file
            bool asideTaken; // a file already holds the free name
            bool replaceChanged;
            bool install;
            QByteArray expected; // empty: no file
            QByteArray expectedAside;
        };
        const Case cases[] = {
            { "missing", {}, false, true, true, original, {} },
            { "equal, kept", original, false, false, true, original, {} },
            { "equal, not replaced", original, false, true, true, original, {} },
            { "edited, replaced", edited, false, true, true, original, {} },
            { "edited, moved aside", edited, false, false, true, original, edited },
            { "edited, moved aside without installing", edited, false, false, false, {}, edited },
            { "edited, the free name taken", edited, true, false, true, edited, "in the way" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            emptyFolder();
            if (!c.existing.isEmpty())
                writeAll(file(meadow), c.existing);
            EffectModel model(nullptr);
            // The user's copy is listed, and so is its first free name: it goes to "(2)".
            ASSERT_TRUE(addGallery(model, QStringLiteral("Test Meadow")));
            ASSERT_TRUE(addGallery(model, QStringLiteral("Test Meadow(1)")));
            const QString aside = file(QStringLiteral("Test Meadow(2).ffx"));
            if (c.asideTaken)
                writeAll(aside, "in the way");
            model.installBuiltIns(c.replaceChanged, c.install);
            EXPECT_EQ(readAll(file(meadow)), c.expected);
            EXPECT_EQ(QFileInfo::exists(file(meadow)), !c.expected.isEmpty());
            EXPECT_EQ(readAll(aside), c.expectedAside);
        }
    }

    TEST_F(PresetFoldersTest, NumbersOrderTheFilesAndUnnumberedOnesComeLast)
    {
        writeAll(file(QStringLiteral("Loose.ffx")), galleryFile(QStringLiteral("Loose"), -1));
        writeAll(file(QStringLiteral("Second.ffx")), galleryFile(QStringLiteral("Second"), 1));
        writeAll(file(QStringLiteral("First.ffx")), galleryFile(QStringLiteral("First"), 0));
        writeAll(file(QStringLiteral("Broken.ffx")), "<gallery><name>");
        writeAll(file(QStringLiteral("Other.stt")), galleryFile(QStringLiteral("Other"), 0));
        EffectModel model(nullptr);
        model.load();
        EXPECT_EQ(namesOf(model), QStringList({ "First", "Second", "Loose" }));
    }

    TEST_F(PresetFoldersTest, AGalleryIsNamedAfterItsFile)
    {
        writeAll(file(QStringLiteral("Nature.ffx")), galleryFile(QStringLiteral("Old"), 0));
        writeAll(file(QStringLiteral("sky.ffx")), galleryFile(QStringLiteral("sky"), 1));
        EffectModel model(nullptr);
        model.load();
        ASSERT_EQ(namesOf(model), QStringList({ "Nature", "sky" }));
        EXPECT_TRUE(model.preset(0)->isModified());
        EXPECT_FALSE(model.preset(1)->isModified());
        // A name already listed gets a free one.
        QFile again(file(QStringLiteral("sky.ffx")));
        ASSERT_TRUE(again.open(QIODevice::ReadOnly));
        GenericPreset* copy = model.readPreset(&again);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->name(), QStringLiteral("sky(1)"));
    }

    TEST_F(PresetFoldersTest, SavingNumbersByRowAndDeletesTheRemovedFiles)
    {
        {
            EffectModel model(nullptr);
            for (const char* name : { "One", "Two", "Three" })
                ASSERT_NE(addGallery(model, QLatin1String(name)), nullptr);
            model.save();
            EXPECT_FALSE(model.isModified());
        }
        EXPECT_EQ(storedNumber(file(QStringLiteral("One.ffx"))), 0);
        EXPECT_EQ(storedNumber(file(QStringLiteral("Two.ffx"))), 1);
        EXPECT_EQ(storedNumber(file(QStringLiteral("Three.ffx"))), 2);
        const QByteArray three = readAll(file(QStringLiteral("Three.ffx")));

        EffectModel model(nullptr);
        model.load();
        ASSERT_EQ(namesOf(model), QStringList({ "One", "Two", "Three" }));
        ASSERT_NE(model.removePreset(1), nullptr);
        EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("Two.ffx")))) << "deleted only at saving";
        model.save();
        EXPECT_EQ(filesInFolder(), QStringList({ "One.ffx", "Three.ffx" }));
        EXPECT_EQ(readAll(file(QStringLiteral("Three.ffx"))), three) << "unmodified: not rewritten";
        EXPECT_TRUE(model.removedPresets().isEmpty());

        EffectModel reloaded(nullptr);
        reloaded.load();
        EXPECT_EQ(namesOf(reloaded), QStringList({ "One", "Three" }));
    }

    TEST_F(PresetFoldersTest, ClearingDropsRemovedPresetsAndKeepsTheirFiles)
    {
        writeAll(file(QStringLiteral("Kept.ffx")), galleryFile(QStringLiteral("Kept"), 0));
        EffectModel model(nullptr);
        model.load();
        ASSERT_NE(model.removePreset(0), nullptr);
        model.clear();
        EXPECT_TRUE(model.removedPresets().isEmpty());
        EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("Kept.ffx"))));
    }

    TEST_F(PresetFoldersTest, SlashesAreTakenOutOfFileNames)
    {
        EffectModel model(nullptr);
        GenericPreset* gallery = addGallery(model, QStringLiteral("a/b\\c"));
        ASSERT_NE(gallery, nullptr);
        EXPECT_EQ(model.fileNameWithExtension(gallery), QStringLiteral("abc.ffx"));
        model.save();
        EXPECT_EQ(filesInFolder(), QStringList({ "abc.ffx" }));
        EffectModel reloaded(nullptr);
        reloaded.load();
        EXPECT_EQ(namesOf(reloaded), QStringList({ "abc" }));
    }

    TEST_F(PresetFoldersTest, ARenamedGalleryTakesItsFileAlong)
    {
        EffectModel model(nullptr);
        ASSERT_NE(addGallery(model, QStringLiteral("Old")), nullptr);
        model.save();
        ASSERT_TRUE(model.setData(model.index(0, 0), QStringLiteral("New"), Qt::EditRole));
        model.save();
        EXPECT_EQ(filesInFolder(), QStringList({ "New.ffx" }));
        EXPECT_FALSE(model.isModified());

        // A file of the new name that belongs to no listed gallery: neither file changes,
        // and the gallery waits, modified.
        const QByteArray blocker = galleryFile(QStringLiteral("Blocked"), 7);
        writeAll(file(QStringLiteral("Blocked.ffx")), blocker);
        const QByteArray before = readAll(file(QStringLiteral("New.ffx")));
        ASSERT_TRUE(model.setData(model.index(0, 0), QStringLiteral("Blocked"), Qt::EditRole));
        model.save();
        EXPECT_EQ(readAll(file(QStringLiteral("Blocked.ffx"))), blocker);
        EXPECT_EQ(readAll(file(QStringLiteral("New.ffx"))), before);
        EXPECT_TRUE(model.preset(0)->isModified());
    }

    TEST_F(PresetFoldersTest, MovingTheFirstToTheEndRewritesEveryFile)
    {
        {
            EffectModel model(nullptr);
            for (const char* name : { "A", "B", "C", "D" })
                ASSERT_NE(addGallery(model, QLatin1String(name)), nullptr);
            model.save();
        }
        EffectModel model(nullptr);
        model.load();
        ASSERT_EQ(namesOf(model), QStringList({ "A", "B", "C", "D" }));
        model.moveDown(0, 3);
        model.save();
        const char* const order[] = { "B", "C", "D", "A" };
        for (int row = 0; row < 4; ++row) {
            SCOPED_TRACE(order[row]);
            EXPECT_EQ(storedNumber(file(QLatin1String(order[row]) + QStringLiteral(".ffx"))), row);
        }
        EffectModel reloaded(nullptr);
        reloaded.load();
        EXPECT_EQ(namesOf(reloaded), QStringList({ "B", "C", "D", "A" }));
    }

    TEST_F(PresetFoldersTest, ImportStartsInTheRememberedFolderAndRemembersTheChoice)
    {
        QTemporaryDir importFrom;
        QTemporaryDir loadFrom;
        QTemporaryDir chosenIn;
        const QString chosen = QDir(chosenIn.path()).filePath(QStringLiteral("Picked.ffx"));
        writeAll(chosen, galleryFile(QStringLiteral("Stored name"), 5));
        struct Case {
            const char* caption;
            bool import;
        };
        const Case cases[] = {
            { "Import gallery", true },
            { "Load gallery", false },
            { "re-IMPORT", true },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.caption);
            VLPresetManager::setLastImportFolder(1, importFrom.path());
            VLPresetManager::setLastLoadFolder(1, loadFrom.path());
            EffectModel model(nullptr);
            ASSERT_NE(addGallery(model, QStringLiteral("Listed")), nullptr);
            model.setAllModified(false);
            QWidget parent;
            QSignalSpy changed(&model, &GenericPresetModel::currentChanged);
            {
                ScriptedAsker asker;
                asker.answerFile(chosen);
                EXPECT_TRUE(model.importPreset(
                    QLatin1String(c.caption), QStringLiteral("Galleries (*.ffx)"), &parent));
                ASSERT_EQ(asker.fileQuestions.size(), 1);
                const ScriptedAsker::FileQuestion& q = asker.fileQuestions[0];
                EXPECT_EQ(q.folder, c.import ? importFrom.path() : loadFrom.path());
                EXPECT_EQ(q.caption, QLatin1String(c.caption));
                EXPECT_EQ(q.filter, QStringLiteral("Galleries (*.ffx)"));
                EXPECT_NE(q.parent, &parent) << "with a main window the chooser has a carrier";
            }
            EXPECT_EQ(VLPresetManager::lastImportFolder(1),
                c.import ? chosenIn.path() : importFrom.path());
            EXPECT_EQ(
                VLPresetManager::lastLoadFolder(1), c.import ? loadFrom.path() : chosenIn.path());
            // Placed by the number it was stored with, and made current where it went.
            EXPECT_EQ(namesOf(model), QStringList({ "Picked", "Listed" }));
            EXPECT_EQ(model.currentIndex().row(), 0);
            EXPECT_EQ(changed.count(), 1);
            EXPECT_TRUE(model.preset(0)->isModified());
            EXPECT_FALSE(model.preset(1)->isModified());

            // The chosen file is not the gallery's own: removing and saving leaves it.
            model.removePreset(0);
            model.save();
            EXPECT_TRUE(QFileInfo::exists(chosen));
        }
    }

    TEST_F(PresetFoldersTest, AnImportThatGivesNothingChangesNothing)
    {
        QTemporaryDir chosenIn;
        const QString garbage = QDir(chosenIn.path()).filePath(QStringLiteral("Garbage.ffx"));
        writeAll(garbage, "not a gallery");
        VLPresetManager::setLastImportFolder(1, m_folder);
        struct Case {
            const char* name;
            QString answer;
        };
        const Case cases[] = {
            { "cancelled", QString() },
            { "a file that is gone", QDir(chosenIn.path()).filePath(QStringLiteral("gone.ffx")) },
            { "a folder", chosenIn.path() },
            // A gallery that cannot be read shows no box: only palettes, patterns and
            // gradients have an import error.
            { "no gallery inside", garbage },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EffectModel model(nullptr);
            model.setModified(false);
            ScriptedAsker asker;
            asker.answerFile(c.answer);
            EXPECT_FALSE(model.importPreset(QStringLiteral("Import gallery"), QString(), nullptr));
            EXPECT_EQ(model.rowCount(), 0);
            EXPECT_FALSE(model.isModified());
            EXPECT_TRUE(asker.questions.isEmpty());
        }
        // Only choosing an existing file is remembered, whatever it holds.
        EXPECT_EQ(VLPresetManager::lastImportFolder(1), chosenIn.path());

        VL::Test::PlainModel other;
        ScriptedAsker asker;
        EXPECT_FALSE(other.importPreset(QStringLiteral("Import"), QString(), nullptr));
        EXPECT_TRUE(asker.fileQuestions.isEmpty());
    }

    TEST(PresetFoldersWithoutWindowTest, ImportCarriesItsChooserOnTheGivenParent)
    {
        {
            // The presets root is known from here on, for the whole program.
            VL::Test::TestMainWnd window;
            ASSERT_FALSE(VLPresetManager::userFolder(1, false).isEmpty());
        }
        ASSERT_EQ(VLPluginMainWndBase::instance(), nullptr);
        QTemporaryDir chosenIn;
        const QString chosen = QDir(chosenIn.path()).filePath(QStringLiteral("Alone.ffx"));
        writeAll(chosen, galleryFile(QStringLiteral("Alone"), 0));
        EffectModel model(nullptr);
        QWidget parent;
        ScriptedAsker asker;
        asker.answerFile(chosen);
        EXPECT_TRUE(model.importPreset(QStringLiteral("Import gallery"), QString(), &parent));
        ASSERT_EQ(asker.fileQuestions.size(), 1);
        EXPECT_EQ(asker.fileQuestions[0].parent, &parent);
        EXPECT_EQ(namesOf(model), QStringList({ "Alone" }));
    }

} // namespace
} // namespace VL
