// Preset kinds, user folders and the remembered folders.

#include "VLPresetManager.h"

#include "EffectModel.h"
#include "PresetModel.h"
#include "PresetTestSupport.h"
#include "VLErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdlib>

namespace VL {
namespace vl_preset_manager_test {

    /// The presets root the main window gives in the test home: the per-user data folder,
    /// then the test application's name and short version.
    QString expectedRoot()
    {
        return QDir::toNativeSeparators(
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/VL Test/1.0/Presets/"));
    }

    // Checks the static lookups that need no window or model. Kinds are single bits, and kinds
    // without an entry get the name "Unknown" with an empty extension and resource folder.
    TEST(VLPresetManagerTest, KindTable)
    {
        struct Case {
            int kind;
            const char* name;
            const char* extension;
            const char* resources;
            int bit;
        };
        // The bit number is that of the lowest set bit: 256 gives 8, and 6 (binary 110) gives 1.
        // Zero has no set bit and still yields 0. A combined value such as 6 matches no kind, so
        // its name is "Unknown" although bit 2 alone is "Palette".
        const Case cases[] = {
            { 1, "Gallery", ".ffx", ":/presets/galleries/", 0 },
            { 2, "Unknown", "", "", 1 },
            { 4, "Palette", ".plt", ":/presets/palettes/", 2 },
            { 8, "Unknown", "", "", 3 },
            { 16, "Unknown", "", "", 4 },
            { 32, "Pattern", ".ptn", ":/presets/patterns/", 5 },
            { 64, "Gradient", ".gnt", ":/presets/gradients/", 6 },
            { 128, "Curve", ".crv", ":/presets/curves/", 7 },
            { 256, "Settings", ".stt", ":/presets/settings/", 8 },
            { 0x8000, "Unknown", "", "", 15 },
            { 0, "Unknown", "", "", 0 },
            { 6, "Unknown", "", "", 1 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.kind);
            EXPECT_EQ(VLPresetManager::kindName(c.kind), QLatin1String(c.name));
            EXPECT_EQ(VLPresetManager::fileExtension(c.kind), QLatin1String(c.extension));
            EXPECT_EQ(VLPresetManager::resourceFolder(c.kind), QLatin1String(c.resources));
            EXPECT_EQ(VLPresetManager::kindBit(c.kind), c.bit);
        }
        // The resource folder ends in a slash, so a bare file name can be appended; this also
        // proves that the gallery resources are linked into the test program.
        EXPECT_TRUE(
            QFileInfo::exists(VLPresetManager::resourceFolder(1) + QStringLiteral("default")));
    }

    // An object that is neither model, and a null pointer too, falls back to 0x8000 instead of
    // failing.
    TEST(VLPresetManagerTest, KindOfModel)
    {
        EffectModel galleries(nullptr);
        PresetModel presets(nullptr, nullptr);
        QObject other;
        EXPECT_EQ(VLPresetManager::kindOfModel(&galleries), 1);
        EXPECT_EQ(VLPresetManager::kindOfModel(&presets), 2);
        EXPECT_EQ(VLPresetManager::kindOfModel(&other), 0x8000);
        EXPECT_EQ(VLPresetManager::kindOfModel(nullptr), 0x8000);
    }

    TEST(VLPresetManagerTest, NoUserFoldersBeforeAMainWindow)
    {
        // In a fresh process: the presets root is kept once a window gave it.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // The block runs in a child process, where a failed expectation would not reach this one.
        // The findings are therefore folded into one flag and handed back as the exit code.
        EXPECT_EXIT(
            {
                bool empty = VLPresetManager::userFolder(1, false).isEmpty()
                    && VLPresetManager::lastLoadFolder(4).isEmpty();
                VLPresetManager::ensureUserFolder(1);
                empty = empty && !QFileInfo::exists(expectedRoot());
                VL::Test::exitDeathTestChild(empty ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }

    // Creating the window is what gives the manager its root, so it has to come before the first
    // userFolder call. Kinds without a folder of their own, such as 2, 8 and 0x8000, share the
    // galleries folder.
    TEST(VLPresetManagerTest, UserFoldersHangBelowTheWindowsPresetsFolder)
    {
        VL::Test::TestMainWnd window;
        const QString root = expectedRoot();
        QString fromWindow;
        window.presetsFolder(fromWindow, false);
        EXPECT_EQ(fromWindow, root);
        EXPECT_TRUE(root.startsWith(VL::Test::testHome()));
        struct Case {
            int kind;
            const char* folder;
        };
        const Case cases[] = {
            { 1, "Galleries/" },
            { 2, "Galleries/" },
            { 4, "Palettes/" },
            { 8, "Galleries/" },
            { 16, "Galleries/" },
            { 32, "Patterns/" },
            { 64, "Gradients/" },
            { 256, "Settings/" },
            { 0x8000, "Galleries/" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.kind);
            EXPECT_EQ(VLPresetManager::userFolder(c.kind, true),
                root + QDir::toNativeSeparators(QLatin1String(c.folder)));
        }
        // Kind 128 has an extension and a resource folder but no user folder, so it is kept out of
        // the table.
        EXPECT_TRUE(VLPresetManager::userFolder(128, false).isEmpty());

        // A model makes its kind's folder.
        QDir(VLPresetManager::userFolder(1, false)).removeRecursively();
        // The folder was deleted just above and is queried below with false, so constructing the
        // model is what brings it back.
        EffectModel model(nullptr);
        EXPECT_TRUE(QFileInfo(VLPresetManager::userFolder(1, false)).isDir());
    }

    // Blocks the patterns folder with a plain file of the same name, so that creating the
    // directory must fail.
    TEST(VLPresetManagerTest, FolderThatCannotBeMadeThrows)
    {
        VL::Test::TestMainWnd window;
        const QString folder = VLPresetManager::userFolder(32, false);
        QDir(folder).removeRecursively();
        // The blocker needs an existing parent directory, which may be absent when this test runs
        // alone.
        QDir().mkpath(expectedRoot());
        // User folders end in a separator, which has to go before the path can name a file.
        QString blocker = folder;
        blocker.chop(1); // a file where the folder should be
        VL::Test::writeAll(blocker, "in the way");
        try {
            VLPresetManager::ensureUserFolder(32);
            ADD_FAILURE() << "no exception";
        } catch (const VLSysException& e) {
            EXPECT_STREQ(e.message, "Failed to create preset directory.");
            EXPECT_STREQ(e.sourceFile, "..\\qt\\PresetFramework\\VLPresetManager");
            // The fields are compared literally, so the reported source name and line number are
            // part of the expected behaviour and do not follow edits to the source.
            EXPECT_EQ(e.line, 94);
            EXPECT_EQ(e.code, VLE_UNKNOWN_EXCEPTION);
        }
        // Models carry on without their folder.
        EXPECT_NO_THROW({ PresetModel presets(nullptr, nullptr); });
        // With the blocker gone the same call succeeds, so an earlier failure is not remembered.
        QFile::remove(blocker);
        EXPECT_NO_THROW(VLPresetManager::ensureUserFolder(32));
        EXPECT_TRUE(QFileInfo(folder).isDir());
    }

    TEST(VLPresetManagerTest, LastFoldersAreKeptUnderPaths)
    {
        VL::Test::TestMainWnd window;
        // With nothing stored, both getters fall back to the user folder of the kind.
        EXPECT_EQ(VLPresetManager::lastLoadFolder(4), VLPresetManager::userFolder(4, false));
        EXPECT_EQ(VLPresetManager::lastImportFolder(2), VLPresetManager::userFolder(2, false));

        VLPresetManager::setLastLoadFolder(4, QStringLiteral("/load/palettes"));
        VLPresetManager::setLastImportFolder(2, QStringLiteral("/import/unknown"));
        VLPresetManager::setLastLoadFolder(4, QString()); // ignored
        EXPECT_EQ(VLPresetManager::lastLoadFolder(4), QStringLiteral("/load/palettes"));
        EXPECT_EQ(VLPresetManager::lastImportFolder(2), QStringLiteral("/import/unknown"));
        // Kind 4 has a stored load folder by now, yet its import folder is still the fallback: the
        // two are remembered separately.
        EXPECT_EQ(VLPresetManager::lastImportFolder(4), VLPresetManager::userFolder(4, false));

        // The store: organisation and application of the test application, its version group.
        QSettings store(QStringLiteral("VL Test"), QStringLiteral("VL Test"));
        // The key is the action followed by the kind's name in lower case, so kind 4 gives "Load
        // palette" and the unnamed kind 2 gives "Import unknown".
        EXPECT_EQ(store.value(QStringLiteral("1.0/Paths/Load palette")).toString(),
            QStringLiteral("/load/palettes"));
        EXPECT_EQ(store.value(QStringLiteral("1.0/Paths/Import unknown")).toString(),
            QStringLiteral("/import/unknown"));
        // Guards the developer's own settings: the store has to lie inside the test home.
        EXPECT_TRUE(store.fileName().startsWith(VL::Test::testHome()))
            << store.fileName().toStdString();
    }

} // namespace
} // namespace VL
