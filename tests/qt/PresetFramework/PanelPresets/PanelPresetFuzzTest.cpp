// Damaged panel presets: seeded truncations and bit flips of presets the panels stored and their
// hostile copies (namespace prefixes, attribute floods, entities), read as
// a preset and as the window reads its panel-preset folder. Each damaged file is either refused
// with a reason, writing nothing and listing nothing, or read into a valid preset that survives
// its own round trip and takes its group's structure. Run under AddressSanitizer, this also
// finds reads past the data and leaks.

#include "SettingsPreset.h"

#include "PanelPresetsTestSupport.h"
#include "SampleMutations.h"
#include "Settings.h"
#include "SettingsPresetGroup.h"
#include "SettingsPresetModel.h"
#include "SmallDisk.h"
#include "SpecialFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace VL {
namespace panel_preset_fuzz_test {

    using VL::Test::group;
    using VL::Test::readAll;
    using VL::Test::savedBytes;

    using PanelPresetFuzzTest = VL::Test::PanelPresetsTest;

    /// Adds the rendering panel's preset "Sample" as the panel's "Add preset" does; null when
    /// refused.
    SettingsPreset* addSample(Settings& tree)
    {
        VL::Test::ScriptedAsker asker;
        asker.answerDialog(VL::Test::typeName(QStringLiteral("Sample")));
        return SettingsPresetModel::groupFor(QStringLiteral("Rendering"), true)
            ->addPreset(group(tree, 1));
    }

    /// Whether the panel presets, loaded again, hold the rendering panel's "Sample" alone.
    ::testing::AssertionResult reloadsOnlyTheSample(SettingsPresetModel& model)
    {
        model.clear();
        model.load();
        const SettingsPresetGroup* panel = model.group(QStringLiteral("Rendering"), false);
        if (panel == nullptr)
            return ::testing::AssertionFailure() << "no rendering panel";
        if (panel->presets().size() != 1
            || panel->presets().first()->name() != QStringLiteral("Sample"))
            return ::testing::AssertionFailure()
                << panel->presets().size() << " presets, not the sample alone";
        return ::testing::AssertionSuccess();
    }

    TEST_F(PanelPresetFuzzTest, DamagedPanelPresetsAreRefusedWithAReasonOrReadWhole)
    {
        // One preset of each panel, stored as the panels' "Add preset" stores it; the
        // generator's holds both curves.
        Settings* generator = group(*m_tree, 0);
        VL::Test::setDouble(*group(*generator, 0, 1), "Spread", 0.25);
        const std::pair<QString, Settings*> panels[] = {
            { QStringLiteral("Generator"), generator },
            { QStringLiteral("Curve"), group(*generator, 0, 0) },
            { QStringLiteral("Rendering"), group(*m_tree, 1) },
            { QStringLiteral("Working area"), group(*m_tree, 2) },
        };
        for (const auto& [key, node] : panels) {
            VL::Test::ScriptedAsker asker;
            asker.answerDialog(VL::Test::typeName(QStringLiteral("Sample")));
            ASSERT_NE(SettingsPresetModel::groupFor(key, true)->addPreset(node), nullptr);
        }
        model()->save();

        QTemporaryDir written;
        const QString target = written.filePath(QStringLiteral("written.stt"));
        int refused = 0;
        int read = 0;
        for (const auto& [key, node] : panels) {
            SCOPED_TRACE(key.toStdString());
            const QString path = folder() + key + QStringLiteral("/Sample.stt");
            const QByteArray original = readAll(path);
            ASSERT_FALSE(original.isEmpty());
            std::vector<VL::Test::Mutant> mutants = VL::Test::mutantsOf(key, original, 32, 384);
            for (VL::Test::Mutant& hostile : VL::Test::hostileMutantsOf(original))
                mutants.push_back(std::move(hostile));
            for (const VL::Test::Mutant& mutant : mutants) {
                SCOPED_TRACE(mutant.label.toStdString());
                VL::Test::writeAll(path, mutant.bytes);
                const SettingsPresetGroup* panel = model()->group(key, false);
                ASSERT_NE(panel, nullptr);
                SettingsPreset preset(panel->settings(), nullptr);
                QFile file(path);
                const bool loaded = preset.load(&file);
                if (!loaded) {
                    ++refused;
                    EXPECT_FALSE(preset.failureReason().isEmpty());
                    EXPECT_FALSE(preset.saveToFile(target));
                    EXPECT_FALSE(QFileInfo::exists(target));
                } else {
                    ++read;
                    EXPECT_FALSE(mutant.refused);
                    ASSERT_TRUE(preset.isValid());
                    const QByteArray bytes = savedBytes(preset);
                    SettingsPreset again(panel->settings(), nullptr);
                    ASSERT_TRUE(VL::Test::loadBytes(again, bytes))
                        << again.failureReason().toStdString();
                    EXPECT_EQ(savedBytes(again), bytes);
                }
                // Through the model, as the window reads its folder: listed when read, with
                // the structure of the panel's node.
                model()->clear();
                model()->load();
                ASSERT_EQ(panel->presets().size(), loaded ? 1 : 0);
                if (loaded) {
                    const SettingsPreset* listed = panel->presets().first();
                    EXPECT_EQ(listed->name(), preset.name());
                    EXPECT_TRUE(listed->settings()->isSameStructure(*panel->settings()));
                }
            }
            VL::Test::writeAll(path, original);
        }
        // Both outcomes occur, so neither path went untested.
        EXPECT_GT(refused, 20);
        EXPECT_GT(read, 20);
    }

    TEST_F(PanelPresetFuzzTest, FilesThatAreNotRegularOrTooLargeAreSkippedWithTheirReason)
    {
        // Beside a preset the panel stored: none may block the folder's load (a pipe's open
        // waits for a writer), be read whole (the sparse file), or be written by a save.
        const QString key = QStringLiteral("Rendering");
        ASSERT_NE(addSample(*m_tree), nullptr);
        model()->save();
        const QString path = folder() + key + QStringLiteral("/Special.stt");
        for (const VL::Test::SpecialCase& c : VL::Test::specialCases()) {
            SCOPED_TRACE(c.name);
            const QString reason = QString::fromUtf8(c.reason);
            ASSERT_TRUE(VL::Test::makeSpecial(path, c.kind));
            const VL::Test::Fingerprint before = VL::Test::fingerprint(path);
            const SettingsPresetGroup* panel = model()->group(key, false);
            ASSERT_NE(panel, nullptr);
            SettingsPreset preset(panel->settings(), nullptr);
            QFile file(path);
            EXPECT_FALSE(preset.load(&file));
            EXPECT_TRUE(preset.failureReason().startsWith(reason))
                << preset.failureReason().toStdString();

            model()->clear();
            model()->load();
            panel = model()->group(key, false);
            ASSERT_NE(panel, nullptr);
            ASSERT_EQ(panel->presets().size(), 1);
            EXPECT_EQ(panel->presets().first()->name(), QStringLiteral("Sample"));
            const QStringList skipped = model()->takeLoadReport().skippedFiles;
            EXPECT_TRUE(VL::Test::skippedWithReason(skipped, c.kind, path, reason));
            model()->save();
            EXPECT_EQ(VL::Test::fingerprint(path), before);
            ASSERT_TRUE(QFile::remove(path) || QDir(path).removeRecursively());
            QFile::remove(path + QStringLiteral(".target"));
        }
    }

    TEST_F(PanelPresetFuzzTest, APendingListThatIsNoRegularFileNeitherBlocksNorIsReplaced)
    {
        // The built-ins' pending list of a panel's folder passes the same gate as its presets:
        // a pipe there made the window's load wait for a writer. A hang here is the fault. The
        // user is told which file it is and why, as for the galleries' list.
        const QString key = QStringLiteral("Rendering");
        ASSERT_NE(addSample(*m_tree), nullptr);
        model()->save();
        (void)model()->takeLoadReport();
        const QString pending = folder() + key + QStringLiteral("/.builtins-pending");
        for (const VL::Test::SpecialCase& c : VL::Test::specialCases()) {
            if (c.kind == VL::Test::SpecialKind::Oversized)
                continue;
            SCOPED_TRACE(c.name);
            if (!VL::Test::makeSpecialUnlessTooLong(pending, c.kind))
                continue;
            const VL::Test::Fingerprint before = VL::Test::fingerprint(pending);
            EXPECT_TRUE(reloadsOnlyTheSample(*model()));
            const GenericPresetModel::LoadReport report = model()->takeLoadReport();
            EXPECT_EQ(report.folder, QDir::toNativeSeparators(folder() + key + QLatin1Char('/')));
            EXPECT_TRUE(report.folderProblem.contains(
                QStringLiteral("\u00ab%1\u00bb: %2")
                    .arg(QDir::toNativeSeparators(pending), QString::fromUtf8(c.reason))))
                << report.folderProblem.toStdString();
            EXPECT_EQ(VL::Test::fingerprint(pending), before);
            ASSERT_TRUE(QFile::remove(pending) || QDir(pending).removeRecursively());
            QFile::remove(pending + QStringLiteral(".target"));
        }
    }

    TEST_F(PanelPresetFuzzTest, ANewPanelPresetOnAFullDiskLeavesNoEmptyFileAndSaysWhy)
    {
        // A panel preset is a few kilobytes: a buffered write tried them only at its close, and
        // left an empty file behind.
        const QString key = QStringLiteral("Rendering");
        const QString panelFolder = folder() + key;
        ASSERT_TRUE(QDir().mkpath(panelFolder));
        VL::Test::SmallDisk disk(panelFolder, 256 * 1024);
        if (!disk.mounted())
            GTEST_SKIP() << disk.why();
        ASSERT_TRUE(VL::Test::SmallDisk::fill(panelFolder + QStringLiteral("/.filler")));
        SettingsPreset* added = addSample(*m_tree);
        ASSERT_NE(added, nullptr);
        model()->save();
        const QString file = QDir::toNativeSeparators(panelFolder + QStringLiteral("/Sample.stt"));
        EXPECT_EQ(added->saveFailure(),
            QStringLiteral("\u00ab%1\u00bb: There is no space left on the disk.").arg(file));
        EXPECT_EQ(QDir(panelFolder).entryList(QDir::Files), QStringList())
            << "no file, empty or temporary, is left";

        // With room again the preset that waited is stored whole.
        ASSERT_TRUE(QFile::remove(panelFolder + QStringLiteral("/.filler")));
        model()->save();
        EXPECT_TRUE(added->saveFailure().isEmpty());
        EXPECT_TRUE(reloadsOnlyTheSample(*model()));
    }

} // namespace
} // namespace VL
