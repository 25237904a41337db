// Damaged gradient documents: each one is read or refused with a reason, without a crash or a
// leak (run under AddressSanitizer), and a refused one writes nothing.

#include "GradientPreset.h"

#include "PresetTestSupport.h"
#include "SampleMutations.h"
#include "SpecialFiles.h"
#include "TestPaths.h"

#include "SharedResource.h"
#include "VLColorGradient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace VL {
namespace gradient_fuzz_test {

    TEST(GradientFuzzTest, FilesThatAreNotRegularOrTooLargeAreRefusedUnreadAndLeftAlone)
    {
        // None may block (a pipe's open waits for a writer) or be read whole (the sparse file).
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("special.gnt"));
        for (const VL::Test::SpecialCase& c : VL::Test::specialCases()) {
            SCOPED_TRACE(c.name);
            // All cases share one path, so each must be removed completely before the next can be
            // made.
            ASSERT_TRUE(VL::Test::makeSpecial(path, c.kind));
            const VL::Test::Fingerprint before = VL::Test::fingerprint(path);
            GradientPreset preset(nullptr);
            QFile file(path);
            EXPECT_FALSE(preset.load(&file));
            // Only the start of the reason is fixed. What follows it may vary without failing the
            // test.
            EXPECT_TRUE(preset.failureReason().startsWith(QString::fromUtf8(c.reason)))
                << preset.failureReason().toStdString();
            EXPECT_EQ(VL::Test::fingerprint(path), before);
            // `QFile::remove` does not delete directories, so the recursive removal takes over
            // when it fails.
            ASSERT_TRUE(QFile::remove(path) || QDir(path).removeRecursively());
            // Some cases may leave this second file beside the path. The result is ignored because
            // there may be none to remove.
            QFile::remove(path + QStringLiteral(".target"));
        }
    }

    TEST(GradientFuzzTest, CommittedAndWrittenSamples)
    {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // The committed sample and the writer's own document of it.
        const QByteArray sample
            = VL::Test::readAll(QStringLiteral(VL_GRADIENT_SAMPLES "/sunset.gnt"));
        ASSERT_FALSE(sample.isEmpty());
        QByteArray written;
        {
            // The block ends this preset before the loop starts, because the lookup by uuid
            // further down must find the mutant's own preset and not this one.
            GradientPreset preset(nullptr);
            ASSERT_TRUE(VL::Test::loadBytes(preset, sample));
            written = VL::Test::savedBytes(preset);
        }
        int read = 0;
        int refused = 0;
        const QString path = dir.filePath(QStringLiteral("fuzz.gnt"));
        const QString saved = dir.filePath(QStringLiteral("saved.gnt"));
        const std::pair<QString, QByteArray> samples[] = { { QStringLiteral("sunset.gnt"), sample },
            { QStringLiteral("written.gnt"), written } };
        for (const auto& [name, bytes] : samples) {
            for (const VL::Test::Mutant& mutant : VL::Test::mutantsOf(name, bytes, 32, 160)) {
                SCOPED_TRACE((name + QStringLiteral(": ") + mutant.label).toStdString());
                VL::Test::writeAll(path, mutant.bytes);
                GradientPreset preset(nullptr);
                QFile file(path);
                if (!preset.load(&file)) {
                    ++refused;
                    EXPECT_FALSE(preset.isValid());
                    EXPECT_FALSE(preset.failureReason().isEmpty());
                    // A refused preset must not be saved either. The check on the next line works
                    // only because each successful pass removes `saved` at its end.
                    EXPECT_FALSE(preset.saveToFile(saved));
                    EXPECT_FALSE(QFileInfo::exists(saved)) << "nothing written for a refused file";
                    continue;
                }
                ++read;
                ASSERT_TRUE(preset.isValid());
                // A preset that was read can be found under its uuid while it lives, and the
                // lookup gives this very object.
                EXPECT_EQ(SharedResource::find(preset.uuid()), &preset);
                // What was read is written and reads back to the same stops.
                {
                    // The inner block closes the file before it is read back. Otherwise part of
                    // the data could still be in the write buffer.
                    QFile out(saved);
                    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
                    ASSERT_TRUE(preset.save(&out));
                }
                GradientPreset again(nullptr);
                QFile back(saved);
                ASSERT_TRUE(again.load(&back));
                EXPECT_EQ(again.gradient()->stopCount(), preset.gradient()->stopCount());
                EXPECT_EQ(again.name(), preset.name());
                // Left in place, this file would make the next refused mutant look as if it had
                // written something.
                QFile::remove(saved);
            }
        }
        // These counts guard the test itself: if all mutants were read, or all refused, one branch
        // of the loop would have checked nothing.
        EXPECT_GT(read, 20);
        EXPECT_GT(refused, 20);
    }

} // namespace
} // namespace VL
