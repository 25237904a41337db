// Damaged pattern files, committed and installed: each one is read or refused with a reason,
// without a crash or a leak (run under AddressSanitizer), and a refused one writes nothing.

#include "PatternPreset.h"

#include "KindTestSupport.h"
#include "PatternPresetModel.h"
#include "PatternTestSupport.h"
#include "PresetTestSupport.h"
#include "SampleMutations.h"
#include "SpecialFiles.h"

#include "VLPresetManager.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace VL {
namespace pattern_fuzz_test {

    // Running totals passed by reference through several fuzz calls, so a test can check at its
    // end that both outcomes really occurred.
    struct Tally {
        int read = 0;
        int refused = 0;
    };

    // Damaged copies are written to m_incoming and saves go to m_folder, so a file found under the
    // saved name can only come from a preset's own save. The one model serves all presets of a
    // test.
    class PatternFuzzTest : public VL::Test::KindFolderTest<PresetKindPattern> {
    protected:
        void SetUp() override
        {
            // The base fixture is set up first and torn down last, so the model lives entirely
            // within it.
            KindFolderTest::SetUp();
            m_model = std::make_unique<PatternPresetModel>();
            ASSERT_TRUE(m_incoming.isValid());
        }
        void TearDown() override
        {
            // Without this reset the model would last until the fixture object is destroyed, which
            // is after the base class has torn down.
            m_model.reset();
            KindFolderTest::TearDown();
        }

        /// Loads every damaged copy of the sample through a preset and checks the outcome.
        void fuzz(const QString& sample, int truncations, int flips, Tally& tally)
        {
            const QByteArray original = VL::Test::readAll(sample);
            // A fatal assertion here leaves only fuzz; the calling test goes on with its next
            // sample.
            ASSERT_FALSE(original.isEmpty()) << sample.toStdString();
            const QString name = QFileInfo(sample).fileName();
            // Each mutant overwrites the one before under the sample's own file name, so the
            // extension stays the same.
            const QString path = m_incoming.filePath(name);
            // One path serves every mutant. An accepted one must therefore remove its file again,
            // or the check after the next refused one would find a leftover.
            const QString saved = m_folder + QStringLiteral("fuzz.ptn");
            for (const VL::Test::Mutant& mutant :
                VL::Test::mutantsOf(name, original, truncations, flips)) {
                SCOPED_TRACE((name + QStringLiteral(": ") + mutant.label).toStdString());
                VL::Test::writeAll(path, mutant.bytes);
                PatternPreset preset(m_model.get());
                // Passed on unopened, so opening the file is part of what load is tested for.
                QFile file(path);
                if (!preset.load(&file)) {
                    ++tally.refused;
                    EXPECT_FALSE(preset.isValid());
                    EXPECT_FALSE(preset.failureReason().isEmpty());
                    EXPECT_FALSE(preset.saveToFile(saved));
                    EXPECT_FALSE(QFileInfo::exists(saved)) << "nothing written for a refused file";
                    continue;
                }
                ++tally.read;
                ASSERT_TRUE(preset.isValid());
                // What was read is written and reads back the same.
                ASSERT_TRUE(preset.saveToFile(saved));
                // A second preset reads the saved file afresh, so the comparison cannot be met by
                // data still held in the first.
                PatternPreset again(m_model.get());
                QFile back(saved);
                ASSERT_TRUE(again.load(&back)) << again.failureReason().toStdString();
                EXPECT_TRUE(VL::Test::samePixels(*again.pattern(), *preset.pattern()));
                EXPECT_EQ(again.removeFile(), QString());
                preset.clear();
                EXPECT_FALSE(QFileInfo::exists(saved));
            }
        }

        std::unique_ptr<PatternPresetModel> m_model;
        QTemporaryDir m_incoming;
    };

    TEST_F(PatternFuzzTest, FilesThatAreNotRegularAreRefusedUnreadAndLeftAlone)
    {
        // Every reader, and the folder's load. A native pattern legitimately reaches
        // gigabytes: the sparse file is opened, and refused by what its header holds.
        const QString extensions[] = { VLPresetManager::fileExtension(PresetKindPattern),
            QStringLiteral(".pat"), QStringLiteral(".png") };
        for (const QString& extension : extensions) {
            for (const VL::Test::SpecialCase& c : VL::Test::specialCases()) {
                SCOPED_TRACE(c.name);
                SCOPED_TRACE(extension.toStdString());
                // The path is the same for every case of an extension, so each round has to clear
                // it before the next makeSpecial.
                const QString path = m_folder + QStringLiteral("Special") + extension;
                ASSERT_TRUE(VL::Test::makeSpecial(path, c.kind));
                // Compared only at the end of the round, so it covers the preset's load as well as
                // the model's load and save.
                const VL::Test::Fingerprint before = VL::Test::fingerprint(path);
                PatternPreset preset(m_model.get());
                QFile file(path);
                EXPECT_FALSE(preset.load(&file));
                // The sparse file is refused for its contents, and the wording may differ between
                // readers, so any reason will do. The other cases must begin with their own listed
                // reason.
                if (c.kind == VL::Test::SpecialKind::Oversized)
                    EXPECT_FALSE(preset.failureReason().isEmpty());
                else
                    EXPECT_TRUE(preset.failureReason().startsWith(QString::fromUtf8(c.reason)))
                        << preset.failureReason().toStdString();
                // The folder's load is tried for the native extension only. A directory with a
                // pattern's name is not reported as skipped, hence 0; every other case counts as
                // one skipped file.
                if (extension == VLPresetManager::fileExtension(PresetKindPattern)) {
                    PatternPresetModel model;
                    model.load();
                    EXPECT_EQ(model.takeLoadReport().skippedFiles.size(),
                        c.kind == VL::Test::SpecialKind::Folder ? 0 : 1);
                    // Saving must not tidy away or overwrite a file the model could not load.
                    model.save();
                }
                EXPECT_EQ(VL::Test::fingerprint(path), before);
                // QFile::remove fails on a directory, and only then does the recursive removal
                // run.
                ASSERT_TRUE(QFile::remove(path) || QDir(path).removeRecursively());
                QFile::remove(path + QStringLiteral(".target"));
            }
        }
    }

    TEST_F(PatternFuzzTest, CommittedSamples)
    {
        Tally tally;
        const char* const samples[] = { "stone.ptn", "dusk.pat", "brick.pat", "grey.png",
            "grey16.png", "rgba16.png", "indexed.png" };
        for (const char* sample : samples)
            fuzz(VL::Test::patternSample(sample), 24, 64, tally);
        // Both outcomes occur, so neither check above ran empty.
        EXPECT_GT(tally.read, 20);
        EXPECT_GT(tally.refused, 20);
    }

    TEST_F(PatternFuzzTest, SystemGimpPatterns)
    {
        QDirIterator it(QStringLiteral("/usr/share/gimp/2.0/patterns"), { QStringLiteral("*.pat") },
            QDir::Files, QDirIterator::Subdirectories);
        Tally tally;
        // Far smaller counts than for the committed samples, as the number of installed files is
        // not known.
        while (it.hasNext())
            fuzz(it.next(), 4, 8, tally);
        // A total of zero means that nothing was there to damage, which skips the test instead of
        // failing it.
        if (tally.read + tally.refused == 0)
            GTEST_SKIP() << "no GIMP patterns installed";
        EXPECT_GT(tally.read, 0);
        EXPECT_GT(tally.refused, 0);
    }

} // namespace
} // namespace VL
