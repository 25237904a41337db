// The gallery model and the model of a gallery's presets: display texts, saving after
// changes, the changed-preset mark and the thumbnails.

#include "EffectModel.h"

#include "EG_Effect.h"
#include "EG_Preset.h"
#include "PresetModel.h"
#include "PresetModelTestSupport.h"
#include "PresetTestSupport.h"
#include "PresetThumbnails.h"
#include "RealTimePreviewManager.h"
#include "VLPresetManager.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>

namespace VL {
namespace gallery_models_test {

    using VL::Test::addNamed;
    using VL::Test::namesOf;
    using VL::Test::readAll;
    using VL::Test::writeAll;

    using GalleryModelsTest = VL::Test::GalleryFolderTest;

    // The display text is read again after each change to the gallery's own preset list, so the
    // count has to follow adding, moving, removing, clearing and reading anew without the gallery
    // list itself being touched.
    TEST_F(GalleryModelsTest, AGalleryShowsHowManyPresetsItHolds)
    {
        EffectModel model(nullptr);
        GenericPreset* animals = addGallery(model, QStringLiteral("Animals"));
        GenericPreset* empty = addGallery(model, QStringLiteral("Empty"));
        ASSERT_TRUE(animals && empty);
        GenericPresetModel* presets = animals->childModel();
        ASSERT_NE(presets, nullptr);
        // The tester checks the list's model signals and indexes through all the changes below. In
        // Warning mode a breach is logged and the run goes on, where Fatal would end the program.
        QAbstractItemModelTester tester(
            presets, QAbstractItemModelTester::FailureReportingMode::Warning);
        for (int i = 1; i <= 24; ++i)
            ASSERT_TRUE(addNamed(*presets, QStringLiteral("animal #%1").arg(i)));
        EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(),
            QStringLiteral("Animals (24)"));
        EXPECT_EQ(
            model.data(model.index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("Empty (0)"));
        // Only the display text carries the count.
        EXPECT_EQ(
            model.data(model.index(0, 0), Qt::EditRole).toString(), QStringLiteral("Animals"));
        EXPECT_EQ(
            model.data(model.index(0, 0), Qt::ToolTipRole).toString(), QStringLiteral("Animals"));
        EXPECT_FALSE(model.data(QModelIndex(), Qt::DisplayRole).isValid());

        // With 24 presets the rows run from 0 to 23, so this takes the first one to the far end of
        // the list. The removal then leaves 23 for clear() to drop, and the count must end at 0.
        presets->moveDown(0, 23);
        ASSERT_NE(presets->removePreset(3), nullptr);
        presets->clear();
        EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(),
            QStringLiteral("Animals (0)"));
        // Reading the gallery again fills the same list.
        ASSERT_TRUE(VL::Test::loadBytes(
            *animals, "<gallery><name>Animals</name><preset><name>cat</name></preset></gallery>"));
        // The pointer must stay the same: the tester and the local variable both refer to this
        // list, and would be left with a stale one if reading put a new list in its place.
        EXPECT_EQ(animals->childModel(), presets);
        EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(),
            QStringLiteral("Animals (1)"));
    }

    // The deep file is well-formed, with 50000 opening tags matched by 50000 closing ones, so a
    // syntax error cannot be what keeps it out of the list.
    TEST_F(GalleryModelsTest, AGalleryNestedTooDeepIsSkippedAndLeftAsItIs)
    {
        // Fifty thousand levels in a user's folder crashed the host as its window opened.
        const QByteArray deep = "<gallery><name>Deep</name>" + QByteArray("<a>").repeated(50000)
            + QByteArray("</a>").repeated(50000) + "</gallery>";
        writeAll(file(QStringLiteral("Deep.ffx")), deep);
        // A good gallery beside the deep one shows that the load skips a single file and still
        // lists the rest.
        writeAll(file(QStringLiteral("Nature.ffx")),
            "<gallery number=\"0\"><name>Nature</name><preset><name>leaf</name></preset>"
            "</gallery>");
        EffectModel model(nullptr);
        model.load();
        EXPECT_EQ(namesOf(model), QStringList({ "Nature" }));
        EXPECT_EQ(readAll(file(QStringLiteral("Deep.ffx"))), deep);
        // The model now holds Nature alone, so this save must neither rewrite nor remove a file it
        // did not list.
        model.save();
        EXPECT_EQ(readAll(file(QStringLiteral("Deep.ffx"))), deep) << "a save leaves it too";
    }

    // Both passes run the same steps, and the flag itself serves as the expected value: a change
    // reaches the disk at once when it is true, and only marks the model as modified when it is
    // false.
    TEST_F(GalleryModelsTest, GalleriesAreSavedAfterChangesWhenTheWindowAsks)
    {
        for (const bool automatic : { true, false }) {
            SCOPED_TRACE(automatic ? "saved automatically" : "saved at closing");
            // Each pass needs a fresh folder: the Birds.ffx written by the automatic pass would
            // otherwise still exist in the second pass, which expects it to be absent.
            emptyFolder();
            m_window.getParams().saveGalleriesAutomatically = automatic;
            // A gallery whose file name and stored name differ takes the file's name without
            // being modified: neither loading nor saving others rewrites it.
            writeAll(file(QStringLiteral("Nature.ffx")),
                "<gallery number=\"0\"><name>Old</name><preset><name>leaf</name></preset>"
                "</gallery>");
            const QByteArray stored = readAll(file(QStringLiteral("Nature.ffx")));

            EffectModel model(nullptr);
            // A gallery's presets load with their gallery.
            QList<bool> loading;
            // Connected before load() so that the state is caught at the moment the gallery is
            // added. The connection stays, so the list is checked before another gallery is added
            // below.
            QObject::connect(&model, &GenericPresetModel::presetAdded,
                [&](GenericPreset* p) { loading << p->childModel()->isLoading(); });
            model.load();
            // Exactly one entry is expected, for the one file in the folder, and its preset list
            // must still count as loading at that point. The flag is off again once load()
            // returns.
            EXPECT_EQ(loading, QList<bool>({ true }));
            EXPECT_FALSE(model.preset(0)->childModel()->isLoading());
            ASSERT_EQ(namesOf(model), QStringList({ "Nature" }));
            EXPECT_EQ(readAll(file(QStringLiteral("Nature.ffx"))), stored) << "saved while loading";
            EXPECT_FALSE(model.isModified());

            // A new gallery: the list changed.
            ASSERT_NE(addGallery(model, QStringLiteral("Birds")), nullptr);
            EXPECT_EQ(QFileInfo::exists(file(QStringLiteral("Birds.ffx"))), automatic);
            EXPECT_EQ(readAll(file(QStringLiteral("Nature.ffx"))), stored);

            // A new preset inside a gallery: the gallery's list changed.
            GenericPresetModel* birds = model.preset(1)->childModel();
            ASSERT_NE(birds, nullptr);
            // In the manual pass no Birds.ffx exists yet, so the later comparison shows that
            // adding the preset did not create one with content.
            const QByteArray before = readAll(file(QStringLiteral("Birds.ffx")));
            GenericPreset* preset = birds->createPreset();
            // The name is set before the preset is added, since adding is what triggers the
            // automatic save and the saved file is searched for this name.
            preset->setName(QStringLiteral("owl"));
            ASSERT_TRUE(birds->addPreset(preset, true));
            EXPECT_EQ(readAll(file(QStringLiteral("Birds.ffx"))).contains("owl"), automatic);
            // An automatic save also clears the modified state, so the model counts as modified
            // only in the pass where nothing was written.
            EXPECT_EQ(model.isModified(), !automatic);
            if (!automatic) {
                EXPECT_EQ(readAll(file(QStringLiteral("Birds.ffx"))), before);
            }
        }
        m_window.getParams().saveGalleriesAutomatically = false;
    }

    TEST_F(GalleryModelsTest, TheCurrentPresetIsMarkedWhileThePanelsDiffer)
    {
        EffectModel galleries(nullptr);
        GenericPreset* gallery = addGallery(galleries, QStringLiteral("Sea"));
        ASSERT_NE(gallery, nullptr);
        auto* presets = qobject_cast<PresetModel*>(gallery->childModel());
        ASSERT_NE(presets, nullptr);
        // Both presets are added before the panels are touched, and so take the starting Scale.
        // The steps below rely on that being 1.0.
        ASSERT_TRUE(addNamed(*presets, QStringLiteral("wave")));
        ASSERT_TRUE(addNamed(*presets, QStringLiteral("tide")));
        const QModelIndex wave = presets->index(0, 0);
        const QModelIndex tide = presets->index(1, 0);
        Settings* rendering = VL::Test::group(*m_controls, 1);
        ASSERT_NE(rendering, nullptr);

        // One state of the panels: the current row, with -1 for none, the Scale to set, and the
        // display texts then expected for the two presets.
        struct Step {
            const char* name;
            int current;
            double scale; // the panels' value
            const char* wave;
            const char* tide;
        };
        // The steps run in order on the same list, so a mark left over from an earlier step would
        // show. For example, 2.5 on row 0 gives "wave *", and going back to 1.0 must take the mark
        // away. The first step differs from both presets, yet marks neither because none is
        // current.
        const Step steps[] = {
            { "nothing current", -1, 3.0, "wave", "tide" },
            { "current and equal", 0, 1.0, "wave", "tide" },
            { "current and changed", 0, 2.5, "wave *", "tide" },
            { "changed back", 0, 1.0, "wave", "tide" },
            { "another current, changed", 1, 2.5, "wave", "tide *" },
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.name);
            presets->setCurrent(s.current, false);
            // Scale is set after the current row is chosen and before the match is updated, so the
            // comparison sees this step's value.
            VL::Test::setDouble(*rendering, "Scale", s.scale);
            presets->updateCurrentMatch();
            // An unmarked name has 4 characters and a marked one 6, so two lengths of 4 mean that
            // no mark is expected. Presets with names of another length would need a different
            // test here.
            EXPECT_EQ(presets->currentMatches(),
                QLatin1String(s.wave).size() == 4 && QLatin1String(s.tide).size() == 4);
            EXPECT_EQ(presets->data(wave, Qt::DisplayRole).toString(), QLatin1String(s.wave));
            EXPECT_EQ(presets->data(tide, Qt::DisplayRole).toString(), QLatin1String(s.tide));
        }
        // The mark is only in the display text.
        EXPECT_EQ(presets->data(tide, Qt::EditRole).toString(), QStringLiteral("tide"));
        EXPECT_EQ(presets->data(tide, Qt::TextAlignmentRole).toInt(), 68);
        EXPECT_FALSE(presets->data(tide, Qt::DecorationRole).isValid());
        EXPECT_FALSE(presets->data(QModelIndex(), Qt::TextAlignmentRole).isValid());
    }

    /// A main window with a thumbnail manager that renders nothing, told of the presets read
    /// as the plug-in's window tells its own.
    class PreviewingMainWnd : public VL::Test::TestMainWnd, public PresetThumbnails {
    public:
        using TestMainWnd::TestMainWnd;
        RealTimePreviewManager* getPreviewManager() const override { return &m_previews; }
        void registerPreset(GenericPreset* preset) override { m_previews.registerPreset(preset); }

    private:
        // Mutable because the const getter hands out a non-const pointer to it. The window owns
        // the manager, so that pointer is good only while the window lives.
        mutable RealTimePreviewManager m_previews { nullptr, nullptr };
    };

    // Registration is observed from outside: the manager is made to forget its presets, and the
    // presets named in its signals are compared with the two that were read.
    TEST(GalleryPresetThumbnailsTest, PresetsReadFromAGalleryAreRegistered)
    {
        // Declared before the window, which is given a plain pointer to the tree, so that the tree
        // is destroyed after it.
        VL::Test::TreePtr controls = VL::Test::makeProductTree();
        PreviewingMainWnd window(controls.get());
        RealTimePreviewManager* previews = window.getPreviewManager();
        EffectModel galleries(nullptr);
        // createPreset() returns the base type and this cast is unchecked, so it holds only as
        // long as the gallery model creates EG_Effect objects.
        auto* gallery = static_cast<EG_Effect*>(galleries.createPreset());
        ASSERT_TRUE(VL::Test::loadBytes(*gallery,
            "<gallery><name>G</name><preset><name>one</name></preset>"
            "<preset><name>two</name></preset></gallery>"));
        ASSERT_TRUE(galleries.addPreset(gallery, false));
        GenericPresetModel* presets = gallery->childModel();
        ASSERT_EQ(namesOf(*presets), QStringList({ "one", "two" }));
        // Added by hand, not read: not registered.
        ASSERT_TRUE(addNamed(*presets, QStringLiteral("three")));

        // A new source makes the manager forget every registered preset's thumbnail.
        QSignalSpy forgotten(previews, &RealTimePreviewManager::previewUpdatedPriv);
        // The spy is already attached, and its signals are read right after this call with no
        // event loop in between, so they have to be emitted during the call.
        previews->setDocument(nullptr);
        QList<GenericPreset*> registered;
        // Each entry of the spy holds the arguments of one emission, the first being the preset
        // concerned.
        for (const QList<QVariant>& arguments : forgotten)
            registered << arguments.at(0).value<GenericPreset*>();
        // Both lists are sorted by pointer because the order of the signals does not matter here.
        // Duplicates are kept, so a preset reported twice would fail the comparison, as would
        // "three" turning up.
        std::sort(registered.begin(), registered.end());
        QList<GenericPreset*> read { presets->preset(0), presets->preset(1) };
        std::sort(read.begin(), read.end());
        EXPECT_EQ(registered, read);
    }

} // namespace
} // namespace VL
