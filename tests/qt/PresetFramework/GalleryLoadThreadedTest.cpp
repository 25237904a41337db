// A folder of galleries is parsed on the helper threads before its presets are made: the load
// must list what reading each file alone gives, in the same order, and skip the same files
// for the same reasons.

#include "EG_Effect.h"
#include "EffectModel.h"
#include "PresetModelTestSupport.h"
#include "PresetTestSupport.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace VL {
namespace {

    using GalleryLoadThreadedTest = VL::Test::GalleryFolderTest;

    TEST_F(GalleryLoadThreadedTest, AFolderLoadListsWhatEachFileReadAloneGives)
    {
        const QFileInfoList samples
            = QDir(QStringLiteral(VL_GALLERY_SAMPLES))
                  .entryInfoList({ QStringLiteral("*.ffx") }, QDir::Files, QDir::Name);
        ASSERT_EQ(samples.size(), 13);
        for (const QFileInfo& sample : samples)
            VL::Test::writeAll(file(sample.fileName()), VL::Test::readAll(sample.filePath()));
        VL::Test::writeAll(file(QStringLiteral("Broken.ffx")), "<gallery><name>");

        EffectModel loaded(nullptr);
        loaded.load();
        const QStringList skipped = loaded.takeLoadReport().skippedFiles;

        // Each file read alone, in the folder's order, parses on this thread.
        EffectModel alone(nullptr);
        QStringList refused;
        for (const QString& name :
            QDir(m_folder).entryList({ QStringLiteral("*.ffx") }, QDir::Files, QDir::Unsorted)) {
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
            EXPECT_EQ(
                VL::Test::namesOf(*gallery->childModel()), VL::Test::namesOf(*again.childModel()));
            EXPECT_EQ(VL::Test::savedBytes(*gallery), VL::Test::savedBytes(again));
        }
    }

} // namespace
} // namespace VL
