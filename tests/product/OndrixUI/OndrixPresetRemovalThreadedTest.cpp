// Removing a preset, the last preset of a gallery or a gallery in the product window keeps the
// user's work: the panels' values, the preview and the undo history stay as they were, and the
// preset the model keeps current after the removal is shown current without being loaded.
// Threaded: the window previews on workers.

#include "OndrixWindowTestSupport.h"

#include "BannerFrameOX.h"
#include "BaseControlsDlg.h"
#include "CentralWidget.h"
#include "Controls_OX_Curve.h"
#include "Controls_OX_Generator.h"
#include "DIBitmap.h"
#include "DropToolButton.h"
#include "EG_Preset.h"
#include "EffFrame.h"
#include "EffHeader.h"
#include "EffTool.h"
#include "EffectModel.h"
#include "EffectsPanel.h"
#include "GenericPreset.h"
#include "PresetModel.h"
#include "PresetView.h"
#include "PresetsFrame.h"
#include "PresetsHeader.h"
#include "PresetsTool.h"
#include "Settings.h"
#include "SettingsHistory.h"
#include "SpinBoxCombo.h"
#include "SysCompAutoPtr.h"
#include "TestScreenshots.h"
#include "UndoRedoCtrl.h"
#include "VLDibView.h"
#include "VLPresetManager.h"
#include "WindowWaits.h"

#include <QDir>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace VL::Test {

namespace ondrix_preset_removal_threaded_test {

    class OndrixPresetRemovalThreadedTest : public OndrixFreshGalleriesFixture {
    protected:
        EffTool* galleriesTool()
        {
            return qobject_cast<EffTool*>(m_window->centralPanel()->sidePanel()->galleriesTool());
        }
        PresetsTool* presetsTool()
        {
            return qobject_cast<PresetsTool*>(m_window->centralPanel()->sidePanel()->presetsTool());
        }
        /// Clicks the gallery named `name` in the galleries list.
        void pickGallery(const QString& name)
        {
            GenericPresetView* view = galleriesTool()->frame()->view();
            const QModelIndex index
                = view->model()->index(galleriesTool()->frame()->model()->indexOfName(name), 0);
            ASSERT_TRUE(index.isValid()) << name.toStdString();
            view->scrollTo(index);
            QTest::mouseClick(
                view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
            ASSERT_EQ(presetsTool()->frame()->model(),
                galleriesTool()->frame()->model()->preset(index)->childModel());
        }
        /// Clicks the strip's card of `row`, as the user picks a preset.
        void pickPreset(int row)
        {
            PresetView* strip = presetsTool()->frame()->strip();
            const QModelIndex index = strip->model()->index(row, 0);
            strip->scrollTo(index);
            QTest::mouseClick(
                strip->viewport(), Qt::LeftButton, {}, strip->visualRect(index).center());
        }
    };

    /// How many steps the history can undo; it is left where it was.
    int historyDepth(SettingsHistory<Settings>& history)
    {
        int steps = 0;
        while (history.canUndo()) {
            history.undoSettings();
            ++steps;
        }
        for (int i = 0; i < steps; ++i)
            history.redoSettings();
        return steps;
    }

    QByteArray documentBytes(const DIBitmap* bitmap)
    {
        QByteArray bytes;
        if (bitmap == nullptr || !bitmap->isValid())
            return bytes;
        const qsizetype row = qsizetype(bitmap->width()) * bitmap->bitsPerPixel() / 8;
        for (int32_t y = 0; y < bitmap->height(); ++y)
            bytes.append(reinterpret_cast<const char*>(bitmap->pixelAddress(y, 0)), row);
        return bytes;
    }

    /// The names of a model's presets, in order.
    QStringList presetNames(const GenericPresetModel* model)
    {
        QStringList names;
        for (int row = 0; row < model->rowCount(); ++row)
            names.append(model->preset(row)->name());
        return names;
    }


TEST_F(OndrixPresetRemovalThreadedTest, ARemovalKeepsTheSettingsThePreviewAndTheHistory)
{
    struct Case {
        const char* what;
        const char* picked; ///< the preset picked in Aliens before the removal
        bool gallery;       ///< the gallery is removed, else the picked preset
        const char* shownGallery;
        const char* shownCurrent; ///< the preset shown current after the removal, or none
        const char* screenshot;
    };
    const Case cases[] = {
        { "a preset between others", "alien #2", false, "Aliens", "alien #3",
            "window-preset-removed.png" },
        { "the last preset of its gallery", "alien #10", false, "Aliens", "alien #9", nullptr },
        // Aliens is the last gallery: the one listed before it becomes current.
        { "the gallery of the picked preset", "alien #2", true, "Logos&Emblems", nullptr,
            nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The built-in galleries afresh: the case before saved its removal.
        const QString galleries = VLPresetManager::userFolder(PresetKindGallery, false);
        if (!galleries.isEmpty()) {
            ASSERT_TRUE(QDir(galleries).removeRecursively());
        }
        OndrixMainWnd& window = open();
        ASSERT_TRUE(waitForIdle());
        ASSERT_NO_FATAL_FAILURE(pickGallery(QStringLiteral("Aliens")));
        PresetsFrame* frame = presetsTool()->frame();
        PresetModel* presets = frame->model();
        ASSERT_NE(presets, nullptr);
        pickPreset(presets->indexOfName(QString::fromLatin1(c.picked)));
        ASSERT_EQ(presets->currentPreset()->name(), QString::fromLatin1(c.picked));
        ASSERT_TRUE(waitForIdle());
        for (BaseControlsDlg* panel : window.findChildren<BaseControlsDlg*>())
            panel->flush();
        ASSERT_TRUE(waitForIdle());

        SettingsHistory<Settings>& history = window.getSettingsHistory();
        const int steps = historyDepth(history);
        ASSERT_GE(steps, 1) << "the pick is a step";
        SysCompAutoPtr<Settings> picked(window.getSettings()->clone());
        history.undoSettings();
        SysCompAutoPtr<Settings> beforePick(window.getSettings()->clone());
        history.redoSettings();
        SpinBoxCombo* frequency
            = window.centralPanel()->generatorPanel()->curvePanel(true)->findChild<SpinBoxCombo*>(
                QStringLiteral("frequencyX"));
        ASSERT_NE(frequency, nullptr);
        const double shownFrequency = frequency->doubleValue();
        const QByteArray result = documentBytes(m_app->resultBitmap());
        const QImage view = window.getView()->grab().toImage();
        int renders = 0;
        QObject::connect(&window, &OndrixMainWnd::commandStarted, &window, [&] { ++renders; },
            Qt::DirectConnection);

        const qsizetype asked = m_asker->questions.size();
        m_asker->answer(QMessageBox::Yes);
        if (c.gallery)
            galleriesTool()->header()->deleteButton()->click();
        else
            presetsTool()->header()->deleteButton()->click();
        ASSERT_EQ(m_asker->questions.size(), asked + 1);
        EXPECT_EQ(m_asker->questions.last().title, QStringLiteral("Confirm deletion"));
        QCoreApplication::processEvents();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isCommandRunning(); }, kHangGuardMs))
            << "waited for the window's command to end";

        // The user's work as it was.
        EXPECT_TRUE(window.getSettings()->isEqual(*picked, false)) << "the settings are kept";
        EXPECT_EQ(frequency->doubleValue(), shownFrequency) << "the panels show them";
        EXPECT_EQ(renders, 0) << "nothing new to render";
        EXPECT_EQ(documentBytes(m_app->resultBitmap()), result) << "the preview's document";
        EXPECT_EQ(window.getView()->grab().toImage(), view) << "the preview's picture";
        EXPECT_EQ(historyDepth(history), steps) << "no step was added";

        // What is shown current now, unloaded.
        PresetModel* shown = frame->model();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(galleriesTool()->frame()->model()->currentPreset()->name(),
            QString::fromLatin1(c.shownGallery));
        EXPECT_EQ(shown, galleriesTool()->frame()->model()->currentPreset()->childModel());
        PresetView* strip = frame->strip();
        if (c.shownCurrent) {
            ASSERT_NE(shown->currentPreset(), nullptr) << presetNames(shown).join(u',').toStdString();
            EXPECT_EQ(shown->currentPreset()->name(), QString::fromLatin1(c.shownCurrent));
            EXPECT_EQ(strip->currentIndex(), shown->currentIndex()) << "the strip shows it";
            EXPECT_FALSE(presetNames(shown).contains(QString::fromLatin1(c.picked)));
            // Its settings are not those shown: its name carries the star, and its card
            // offers to restore it or to save the settings into it.
            EXPECT_EQ(shown->currentIndex().data().toString(),
                QString::fromLatin1(c.shownCurrent) + QStringLiteral(" *"));
            EXPECT_TRUE(presetsTool()->header()->restoreButton()->isEnabled());
            EXPECT_TRUE(presetsTool()->header()->saveButton()->isEnabled());
        } else {
            EXPECT_FALSE(strip->currentIndex().isValid());
        }
        if (c.screenshot) {
            EXPECT_TRUE(hasColours(saveScreenshot(&window, QString::fromLatin1(c.screenshot))));
        }

        // One undo goes back to before the pick, as before the removal.
        window.centralPanel()->banner()->undoRedo()->undoButton()->click();
        EXPECT_TRUE(window.getSettings()->isEqual(*beforePick, false)) << "one undo";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isCommandRunning(); }, kHangGuardMs))
            << "waited for the undone settings' render to end";
        dropWindow();
    }
}

} // namespace

} // namespace VL::Test
