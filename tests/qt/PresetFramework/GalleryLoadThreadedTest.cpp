// A folder of galleries is parsed on other threads before its presets are made (on the helper
// threads, or ahead on a thread of its own while the window is built): the load must list what
// reading each file alone gives, in the same order, and skip the same files for the same
// reasons, and a read ahead must give what the files hold when it is taken.

#include "EG_Effect.h"
#include "EffectModel.h"
#include "PresetModelTestSupport.h"
#include "PresetTestSupport.h"
#include "PresetXml_p.h"
#include "TestPaths.h"
#include "VLPresetManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace VL {
namespace gallery_load_threaded_test {

    using GalleryLoadThreadedTest = VL::Test::GalleryFolderTest;

    QFileInfoList gallerySamples()
    {
        return QDir(QStringLiteral(VL_GALLERY_SAMPLES))
            .entryInfoList({ QStringLiteral("*.ffx") }, QDir::Files, QDir::Name);
    }

    void expectSameFiles(const std::vector<PresetXml::ParsedFile>& got,
        const std::vector<PresetXml::ParsedFile>& expected, const QStringList& paths)
    {
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(paths.at(qsizetype(i)).toStdString());
            EXPECT_EQ(got[i].parsed, expected[i].parsed);
            EXPECT_EQ(got[i].failure, expected[i].failure);
            EXPECT_EQ(got[i].document.toString(), expected[i].document.toString());
        }
    }

    TEST_F(GalleryLoadThreadedTest, AFolderLoadListsWhatEachFileReadAloneGives)
    {
        const QFileInfoList samples = gallerySamples();
        ASSERT_EQ(samples.size(), 13);
        for (const QFileInfo& sample : samples)
            VL::Test::writeAll(file(sample.fileName()), VL::Test::readAll(sample.filePath()));
        VL::Test::writeAll(file(QStringLiteral("Broken.ffx")), "<gallery><name>");

        for (const bool readAhead : { false, true }) {
            SCOPED_TRACE(readAhead ? "read ahead by the window" : "parsed on the helper threads");
            // The window's read ahead, kept by the window, serves the load below.
            if (readAhead)
                VLPresetManager::readAhead(PresetKindGallery);
            ASSERT_EQ(VLPresetManager::readingAhead(PresetKindGallery) != nullptr, readAhead);

            EffectModel loaded(nullptr);
            loaded.load();
            const QStringList skipped = loaded.takeLoadReport().skippedFiles;

            // Each file read alone, in the folder's order, parses on this thread.
            EffectModel alone(nullptr);
            QStringList refused;
            for (const QString& name : QDir(m_folder).entryList(
                     { QStringLiteral("*.ffx") }, QDir::Files, QDir::Unsorted)) {
                QFile source(file(name));
                ASSERT_TRUE(source.open(QIODevice::ReadOnly));
                EG_Effect gallery(&alone);
                if (!gallery.load(&source))
                    refused << QStringLiteral("\u00ab%1\u00bb: %2")
                                   .arg(QDir::toNativeSeparators(source.fileName()),
                                       gallery.failureReason());
            }
            ASSERT_EQ(refused.size(), 1);
            EXPECT_EQ(skipped, refused);

            ASSERT_EQ(loaded.rowCount(), 13);
            for (int row = 0; row < loaded.rowCount(); ++row) {
                GenericPreset* gallery = loaded.preset(row);
                SCOPED_TRACE(gallery->name().toStdString());
                QFile source(file(gallery->name() + QStringLiteral(".ffx")));
                EG_Effect again(&alone);
                ASSERT_TRUE(again.load(&source)) << again.failureReason().toStdString();
                ASSERT_NE(gallery->childModel(), nullptr);
                EXPECT_EQ(VL::Test::namesOf(*gallery->childModel()),
                    VL::Test::namesOf(*again.childModel()));
                EXPECT_EQ(VL::Test::savedBytes(*gallery), VL::Test::savedBytes(again));
            }
        }
    }

    TEST_F(GalleryLoadThreadedTest, AReadAheadGivesWhatTheFilesHoldWhenItIsTaken)
    {
        const QFileInfoList samples = gallerySamples();
        ASSERT_GE(samples.size(), 3);
        const auto sampleBytes = [&](int i) { return VL::Test::readAll(samples[i].filePath()); };
        const QString kept = file(QStringLiteral("Kept.ffx"));
        const QString changed = file(QStringLiteral("Changed.ffx"));
        const QString removed = file(QStringLiteral("Removed.ffx"));
        const QString broken = file(QStringLiteral("Broken.ffx"));
        const QString added = file(QStringLiteral("Added.ffx"));
        VL::Test::writeAll(kept, sampleBytes(0));
        VL::Test::writeAll(changed, sampleBytes(1));
        VL::Test::writeAll(removed, sampleBytes(2));
        VL::Test::writeAll(broken, "<gallery><name>");

        std::shared_ptr<PresetXml::ParseAhead> ahead
            = GenericPresetModel::readFolderAhead(PresetKindGallery);
        ASSERT_NE(ahead, nullptr);
        EXPECT_EQ(GenericPresetModel::readFolderAhead(PresetKindGalleryPresets), nullptr)
            << "only galleries are read ahead";
        ahead->waitParsed();

        // After the read ahead: one file takes another gallery's bytes, one goes, a damaged
        // one is mended and one is new; the load lists them in another order.
        VL::Test::writeAll(changed, sampleBytes(2));
        ASSERT_TRUE(QFile::remove(removed));
        VL::Test::writeAll(broken, sampleBytes(1));
        VL::Test::writeAll(added, sampleBytes(0));
        const QStringList paths { added, broken, removed, changed, kept };
        std::vector<PresetXml::ParsedFile> taken = ahead->take(paths);
        expectSameFiles(taken, PresetXml::parseFiles(paths), paths);
        EXPECT_FALSE(taken[2].parsed) << "the removed file";
        EXPECT_TRUE(taken[1].parsed) << "the mended file";

        // Only the first take is served from the read ahead.
        VL::Test::writeAll(kept, "<gallery><name>");
        expectSameFiles(ahead->take(paths), PresetXml::parseFiles(paths), paths);

        // Documents given back go with the thread; a read ahead never taken ends as well.
        ahead->discard(std::move(taken));
        ahead.reset();
        GenericPresetModel::readFolderAhead(PresetKindGallery).reset();
    }

} // namespace
} // namespace VL
