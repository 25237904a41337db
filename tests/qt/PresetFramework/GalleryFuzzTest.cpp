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
#include "PresetXml_p.h"
#include "SampleMutations.h"
#include "SpecialFiles.h"
#include "TestPaths.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace VL {
namespace gallery_fuzz_test {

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

    TEST_F(GalleryFuzzTest, FilesThatAreNotRegularOrTooLargeAreRefusedUnreadAndLeftAlone)
    {
        // Beside a good gallery, as a user's folder may hold them. None may block (a pipe's
        // open waits for a writer), be read whole (the sparse file) or be written by a save.
        const QString good = file(QStringLiteral("Good.ffx"));
        VL::Test::writeAll(good,
            readAll(QStringLiteral(VL_GALLERY_SAMPLES) + QStringLiteral("/Abstractions.ffx")));
        for (const VL::Test::SpecialCase& c : VL::Test::specialCases()) {
            SCOPED_TRACE(c.name);
            const QString reason = QString::fromUtf8(c.reason);
            const QString path = file(QStringLiteral("Special.ffx"));
            ASSERT_TRUE(VL::Test::makeSpecial(path, c.kind));
            const VL::Test::Fingerprint before = VL::Test::fingerprint(path);

            // One file, as the import reads it.
            EffectModel model(nullptr);
            EG_Effect gallery(&model);
            QFile special(path);
            EXPECT_FALSE(gallery.load(&special));
            EXPECT_TRUE(gallery.failureReason().startsWith(reason))
                << gallery.failureReason().toStdString();
            EXPECT_EQ(model.readPreset(&special), nullptr);

            // Parsed ahead, as the window reads its galleries.
            {
                PresetXml::ParseAhead ahead({ good, path });
                const std::vector<PresetXml::ParsedFile> parsed = ahead.take({ good, path });
                ASSERT_EQ(parsed.size(), 2u);
                EXPECT_TRUE(parsed[0].parsed);
                EXPECT_FALSE(parsed[1].parsed);
                EXPECT_TRUE(parsed[1].failure.startsWith(reason))
                    << parsed[1].failure.toStdString();
                const std::vector<PresetXml::ParsedFile> again = PresetXml::parseFiles({ path });
                ASSERT_EQ(again.size(), 1u);
                EXPECT_TRUE(again[0].failure.startsWith(reason));
            }

            // The folder, as the window loads it: the good gallery is read, the other skipped
            // with its reason (a folder is no file of the folder's list).
            EffectModel folder(nullptr);
            folder.load();
            EXPECT_EQ(VL::Test::namesOf(folder), QStringList { QStringLiteral("Good") });
            const QStringList skipped = folder.takeLoadReport().skippedFiles;
            EXPECT_TRUE(VL::Test::skippedWithReason(skipped, c.kind, path, reason));
            // A new gallery of the same name is not saved over what is not a file.
            GenericPreset* added = addGallery(folder, QStringLiteral("Special"));
            ASSERT_NE(added, nullptr);
            folder.save();
            if (c.kind != VL::Test::SpecialKind::Oversized) {
                EXPECT_TRUE(added->isModified());
                EXPECT_FALSE(added->saveFailure().isEmpty());
                // A folder is named by the save file's own reason.
                if (c.kind != VL::Test::SpecialKind::Folder) {
                    EXPECT_TRUE(added->saveFailure().contains(reason))
                        << added->saveFailure().toStdString();
                }
                EXPECT_EQ(VL::Test::fingerprint(path), before);
            }
            ASSERT_TRUE(QFile::remove(path) || QDir(path).removeRecursively());
            QFile::remove(path + QStringLiteral(".target"));
        }
    }

    TEST_F(GalleryFuzzTest, AGalleriesFolderThatIsAPipeOrADeviceShowsTheBuiltInsAndIsLeftAlone)
    {
        const QString galleries = QDir::cleanPath(m_folder);
        for (const VL::Test::SpecialCase& c : VL::Test::specialCases()) {
            if (c.kind == VL::Test::SpecialKind::Folder
                || c.kind == VL::Test::SpecialKind::Oversized)
                continue;
            SCOPED_TRACE(c.name);
            ASSERT_TRUE(QDir(galleries).removeRecursively());
            ASSERT_TRUE(VL::Test::makeSpecial(galleries, c.kind));
            const VL::Test::Fingerprint before = VL::Test::fingerprint(galleries);
            {
                EffectModel model(nullptr);
                model.load();
                EXPECT_GT(model.rowCount(), 0);
                EXPECT_TRUE(model.isReadOnly());
                const GenericPresetModel::LoadReport report = model.takeLoadReport();
                EXPECT_TRUE(report.builtInsShown);
                EXPECT_FALSE(report.folderProblem.isEmpty());
                model.save();
            }
            EXPECT_EQ(VL::Test::fingerprint(galleries), before);
            ASSERT_TRUE(QFile::remove(galleries));
            QFile::remove(galleries + QStringLiteral(".target"));
        }
        ASSERT_TRUE(QDir().mkpath(galleries));
    }

} // namespace
} // namespace VL
