// Damaged galleries: seeded truncations and bit flips of the built-in galleries and their
// hostile copies (namespace prefixes, attribute floods, entities), read as the
// window reads its gallery folder (the gallery model, each preset read onto the controls'
// tree). Each damaged file is either refused with a reason, adding and writing nothing, or
// read into a valid gallery that survives its own round trip. Run under AddressSanitizer, this
// also finds reads past the data and leaks.

#include "EG_Effect.h"

#include "EffectModel.h"
#include "PresetModelTestSupport.h"
#include "PresetTestSupport.h"
#include "SampleMutations.h"
#include "TestPaths.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace VL {
namespace {

    using VL::Test::readAll;
    using VL::Test::savedBytes;

    using GalleryFuzzTest = VL::Test::GalleryFolderTest;

    TEST_F(GalleryFuzzTest, DamagedGalleriesAreRefusedWithAReasonOrReadWhole)
    {
        const QFileInfoList galleries
            = QDir(QStringLiteral(VL_GALLERY_SAMPLES))
                  .entryInfoList({ QStringLiteral("*.ffx") }, QDir::Files);
        ASSERT_EQ(galleries.size(), 13);
        QTemporaryDir incoming;
        // Written galleries go elsewhere: saving into the folder of a gallery's own file would
        // move that file.
        QTemporaryDir written;
        int refused = 0;
        int read = 0;
        for (const QFileInfo& info : galleries) {
            const QString name = info.fileName();
            SCOPED_TRACE(name.toStdString());
            const QByteArray original = readAll(info.absoluteFilePath());
            ASSERT_FALSE(original.isEmpty());
            const QString source = incoming.filePath(name);
            std::vector<VL::Test::Mutant> mutants = VL::Test::mutantsOf(name, original, 8, 80);
            for (VL::Test::Mutant& hostile : VL::Test::hostileMutantsOf(original))
                mutants.push_back(std::move(hostile));
            for (const VL::Test::Mutant& mutant : mutants) {
                SCOPED_TRACE(mutant.label.toStdString());
                VL::Test::writeAll(source, mutant.bytes);
                const QString target = written.filePath(name);
                EffectModel model(nullptr);
                EG_Effect gallery(&model);
                QFile file(source);
                if (!gallery.load(&file)) {
                    ++refused;
                    EXPECT_FALSE(gallery.failureReason().isEmpty());
                    EXPECT_FALSE(gallery.saveToFile(target));
                    EXPECT_FALSE(QFileInfo::exists(target));
                    // Through the model, as the window reads its folder.
                    EXPECT_EQ(model.readPreset(&file), nullptr);
                    EXPECT_EQ(model.rowCount(), 0);
                    continue;
                }
                ++read;
                EXPECT_FALSE(mutant.refused);
                ASSERT_TRUE(gallery.isValid());
                const QByteArray bytes = savedBytes(gallery);
                EG_Effect again(&model);
                ASSERT_TRUE(VL::Test::loadBytes(again, bytes))
                    << again.failureReason().toStdString();
                EXPECT_EQ(VL::Test::namesOf(*again.childModel()),
                    VL::Test::namesOf(*gallery.childModel()));
                EXPECT_EQ(savedBytes(again), bytes);
                GenericPreset* listed = model.readPreset(&file);
                ASSERT_NE(listed, nullptr);
                EXPECT_EQ(VL::Test::namesOf(*listed->childModel()),
                    VL::Test::namesOf(*gallery.childModel()));
            }
        }
        // Both outcomes occur, so neither path went untested.
        EXPECT_GT(refused, 20);
        EXPECT_GT(read, 20);
    }

} // namespace
} // namespace VL
