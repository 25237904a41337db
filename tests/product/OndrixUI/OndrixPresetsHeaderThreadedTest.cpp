// The presets header follows the strip: after a pick, a changed value, undo and redo, and an
// undo past the pick, the current preset's label carries the star, and the header offers to
// restore the preset or to save the settings into it, exactly while the strip does not
// highlight the preset's card. Threaded: the window previews on workers.

#include "OndrixWindowTestSupport.h"

#include "BannerFrameOX.h"
#include "BaseControlsDlg.h"
#include "CentralWidget.h"
#include "Controls_OX_Curve.h"
#include "Controls_OX_Generator.h"
#include "EffectsPanel.h"
#include "PresetModel.h"
#include "PresetView.h"
#include "PresetsFrame.h"
#include "PresetsHeader.h"
#include "PresetsTool.h"
#include "SpinBoxCombo.h"
#include "UndoRedoCtrl.h"
#include "VLPresetManager.h"
#include "WindowWaits.h"

#include <QDir>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace VL::Test {

namespace ondrix_presets_header_threaded_test {

    class OndrixPresetsHeaderThreadedTest : public OndrixFreshGalleriesFixture { };

    /// The grey of a card beside its thumbnail: 4 pixels inside its left edge, half way down.
    int stripCardGrey(PresetView* strip, int row)
    {
        const QRect card = strip->visualRect(strip->model()->index(row, 0));
        const QImage shown = strip->viewport()->grab().toImage();
        return qGray(shown.pixel(card.left() + 4, card.top() + card.height() / 2));
    }

    /// What the strip and the header say of the preset of `row`, the current one.
    struct Shown {
        bool highlighted = false; ///< its card drawn unlike a card that is not current
        bool starred = false;     ///< its label ends with " *"
        bool restore = false;     ///< the header's restore button is enabled
        bool save = false;        ///< the header's save button is enabled
    };

    Shown shownFor(PresetsTool* tool, int row, int plainRow)
    {
        PresetView* strip = tool->frame()->strip();
        Shown shown;
        shown.highlighted
            = std::abs(stripCardGrey(strip, row) - stripCardGrey(strip, plainRow)) > 16;
        shown.starred = strip->model()->index(row, 0).data().toString().endsWith(
            QStringLiteral(" *"));
        shown.restore = tool->header()->restoreButton()->isEnabled();
        shown.save = tool->header()->saveButton()->isEnabled();
        return shown;
    }


TEST_F(OndrixPresetsHeaderThreadedTest, TheHeaderAndTheLabelFollowTheStripsHighlight)
{
    OndrixMainWnd& window = open();
    ASSERT_TRUE(waitForIdle());
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* tool
        = qobject_cast<PresetsTool*>(window.centralPanel()->sidePanel()->presetsTool());
    ASSERT_NE(tool, nullptr);
    PresetView* strip = tool->frame()->strip();
    ASSERT_GT(strip->model()->rowCount(), 1);
    UndoRedoCtrl* undoRedo = window.centralPanel()->banner()->undoRedo();
    SpinBoxCombo* frequency
        = window.centralPanel()->generatorPanel()->curvePanel(true)->findChild<SpinBoxCombo*>(
            QStringLiteral("frequencyX"));
    ASSERT_NE(frequency, nullptr);
    const auto undo = [&] { undoRedo->undoButton()->click(); };
    const auto redo = [&] { undoRedo->redoButton()->click(); };
    const auto undoKey = [&] { QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier); };
    const auto redoKey = [&] { QTest::keyClick(&window, Qt::Key_Y, Qt::ControlModifier); };
    const int row = 1;
    const int plainRow = 0;

    const struct {
        const char* step;
        std::function<void()> act;
        bool matches; ///< the settings are the preset's values
    } steps[] = {
        { "preset picked",
            [&] {
                const QRect card = strip->visualRect(strip->model()->index(row, 0));
                QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, card.center());
            },
            true },
        { "a value changed", [&] { frequency->setValue(frequency->doubleValue() + 1.0); },
            false },
        { "undo to the preset's values", undo, true },
        { "redo of the change", redo, false },
        { "undo again", undo, true },
        { "undo past the pick", undo, false },
        { "redo to the pick", redo, true },
        { "another value changed", [&] { frequency->setValue(frequency->doubleValue() - 1.0); },
            false },
        { "Ctrl+Z to the preset's values", undoKey, true },
        { "Ctrl+Z past the pick", undoKey, false },
        { "Ctrl+Y to the pick", redoKey, true },
        { "Ctrl+Y to the change", redoKey, false },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        step.act();
        for (BaseControlsDlg* panel : window.findChildren<BaseControlsDlg*>())
            panel->flush();
        ASSERT_TRUE(waitForIdle());
        EXPECT_EQ(strip->currentIndex().row(), row) << "the picked preset stays current";
        const Shown expected { step.matches, !step.matches, !step.matches, !step.matches };
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const Shown shown = shownFor(tool, row, plainRow);
                return shown.highlighted == expected.highlighted
                    && shown.starred == expected.starred && shown.restore == expected.restore
                    && shown.save == expected.save;
            },
            kHangGuardMs))
            << "waited for the card, the label and the header to follow the settings";
        const Shown shown = shownFor(tool, row, plainRow);
        EXPECT_EQ(shown.highlighted, expected.highlighted) << "the card's highlight";
        EXPECT_EQ(shown.starred, expected.starred) << "the label's star";
        EXPECT_EQ(shown.restore, expected.restore) << "the header's restore button";
        EXPECT_EQ(shown.save, expected.save) << "the header's save button";
    }
}

} // namespace

} // namespace VL::Test
