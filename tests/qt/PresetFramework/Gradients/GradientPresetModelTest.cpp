// The gradient model: file names from ids, saving every gradient, failed writes and the
// manager's model.

#include "GradientPresetModel.h"

#include "GradientPreset.h"
#include "KindTestSupport.h"
#include "PresetTestSupport.h"

#include "SharedResource.h"
#include "VLColorGradient.h"
#include "VLPresetManager.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace VL {
namespace gradient_preset_model_test {

    // Adds to the window and emptied folder of KindFolderTest the clearing of the resource
    // registry, so that a default gradient registered by one test's model is not found by the
    // next.
    class GradientPresetModelTest : public VL::Test::KindFolderTest<PresetKindGradient> {
    protected:
        void TearDown() override
        {
            // The base goes first, taking the folder and the window; entries still detached in the
            // registry are dropped after that.
            KindFolderTest::TearDown();
            SharedResource::clearDetachedRegistry();
        }

        /// A new gradient preset of the model, named.
        static GradientPreset* addGradient(GradientPresetModel& model, const QString& name)
        {
            // The cast is unchecked and relies on this model creating GradientPreset objects.
            auto* preset = static_cast<GradientPreset*>(model.createPreset());
            EXPECT_TRUE(preset->setGradient(new VLColorGradient(), true));
            preset->setName(name);
            EXPECT_TRUE(model.addPreset(preset, true));
            return preset;
        }

        QString fileOf(const GenericPreset* preset) const
        {
            // Id128 gives the id as 32 hex digits without braces or dashes; m_folder already ends
            // with a separator.
            return m_folder + preset->uuid().toString(QUuid::Id128) + QStringLiteral(".gnt");
        }
    };

    TEST_F(GradientPresetModelTest, FilesAreNamedAfterIdsAndEverySaveRewritesAll)
    {
        GradientPresetModel model;
        QAbstractItemModelTester tester(
            &model, QAbstractItemModelTester::FailureReportingMode::Warning);
        GradientPreset* sunset = addGradient(model, QStringLiteral("Sunset"));
        GradientPreset* dusk = addGradient(model, QStringLiteral("Dusk"));
        model.save();
        const QString sunsetFile = fileOf(sunset);
        // 128 bits at 4 bits a digit make 32 characters, so the model's file name carries no
        // extension.
        EXPECT_EQ(model.fileNameOf(sunset).size(), 32);
        EXPECT_TRUE(QFileInfo::exists(sunsetFile));
        EXPECT_TRUE(QFileInfo::exists(fileOf(dusk)));
        EXPECT_FALSE(QFileInfo::exists(m_folder + QStringLiteral("Sunset.gnt")));
        EXPECT_FALSE(sunset->isModified());

        // Another gradient marks them all: the untouched Sunset file is written again.
        const QByteArray written = VL::Test::readAll(sunsetFile);
        // The appended text makes the file differ from what a save writes. If the second save
        // skipped Sunset, the edit would survive and the comparison below would fail.
        VL::Test::writeAll(sunsetFile, written + "<!-- edited -->");
        addGradient(model, QStringLiteral("Noon"));
        EXPECT_TRUE(sunset->isModified());
        model.save();
        EXPECT_EQ(VL::Test::readAll(sunsetFile), written);

        GradientPresetModel again;
        QAbstractItemModelTester againTester(
            &again, QAbstractItemModelTester::FailureReportingMode::Warning);
        again.load();
        ASSERT_EQ(again.rowCount(), 3);
        EXPECT_EQ(again.preset(0)->name(), QStringLiteral("Sunset"));
        EXPECT_EQ(again.preset(2)->name(), QStringLiteral("Noon"));
        // Moving, removing and clearing run while the tester is attached, so their row signals are
        // checked too. In Warning mode it logs what it finds and does not fail the test itself.
        again.moveDown(0, 2);
        EXPECT_NE(again.removePreset(0), nullptr);
        again.clear();
    }

    TEST_F(GradientPresetModelTest, AGradientWhoseWriteFailedStaysModified)
    {
        GradientPresetModel model;
        GradientPreset* blocked = addGradient(model, QStringLiteral("Blocked"));
        GradientPreset* fine = addGradient(model, QStringLiteral("Fine"));
        // A folder where the file should go refuses the write.
        ASSERT_TRUE(QDir().mkpath(fileOf(blocked)));
        // One save meets both the blocked and the writable path: the failure must not keep the
        // other gradient from being written.
        model.save();
        EXPECT_TRUE(blocked->isModified());
        EXPECT_FALSE(fine->isModified());
        EXPECT_TRUE(model.isModified()) << "a modified gradient keeps the model modified";
        // With the folder gone the path is free, and the gradient that stayed modified is written
        // by the next save. isFile() tells the new file from a leftover folder.
        QDir(fileOf(blocked)).removeRecursively();
        model.save();
        EXPECT_FALSE(blocked->isModified());
        EXPECT_TRUE(QFileInfo(fileOf(blocked)).isFile());
    }

    TEST_F(GradientPresetModelTest, DefaultGradientIsFoundWithAnEmptyFolder)
    {
        VL_RegisterGradients();
        GenericPresetModel* managed = VLPresetManager::presetModel(PresetKindGradient, true);
        ASSERT_NE(qobject_cast<GradientPresetModel*>(managed), nullptr);
        // As a child of the window, the model is deleted with it when TearDown resets m_window.
        EXPECT_EQ(managed->parent(), m_window.get());
        VLPresetManager::loadPresets(PresetKindGradient);
        // The folder is empty, so no row is listed, yet the default gradient must still be found
        // by its id.
        EXPECT_EQ(managed->rowCount(), 0);
        auto* found = qobject_cast<GradientPreset*>(
            SharedResource::find(GradientPresetModel::defaultGradientId()));
        ASSERT_NE(found, nullptr);
        EXPECT_NE(found->gradient(), nullptr);
    }

    TEST_F(GradientPresetModelTest, Texts)
    {
        GradientPresetModel model;
        GradientPreset stone(nullptr);
        stone.setName(QStringLiteral("Stone"));
        VL::Test::expectKindTexts(
            model, stone, QStringLiteral("gradient"), QStringLiteral("Gradient"));
        // This model was built here and not by the manager, so its kind must be recognised without
        // the manager having created it.
        EXPECT_EQ(VLPresetManager::kindOfModel(&model), PresetKindGradient);
    }

} // namespace
} // namespace VL
