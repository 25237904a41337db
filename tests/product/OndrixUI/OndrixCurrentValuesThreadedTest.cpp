// The product window shows the values it holds: the working area's real-time preview draws the
// figure of the window's settings as the window opens over stored settings and after a picked
// preset, undo, redo and a reset of the generator; the presets strip highlights the picked
// preset only while the settings are its values; a picked preset is written back, recorded
// as one step and rendered at once, and a second pick during that render ends on the second
// preset. Threaded: the previews render on workers.

#include "OndrixWindowTestSupport.h"

#include "BannerFrameOX.h"
#include "BaseControlsDlg.h"
#include "CentralWidget.h"
#include "CmdExecutionManager.h"
#include "ControlsHeaderOX.h"
#include "Controls_OX_Curve.h"
#include "Controls_OX_Generator.h"
#include "Controls_OX_Grid.h"
#include "DIBitmap.h"
#include "EffectsPanel.h"
#include "MasterParams.h"
#include "OndrixCmdContext.h"
#include "OndrixPreview.h"
#include "Parameter.h"
#include "PresetView.h"
#include "PresetsFrame.h"
#include "PresetsTool.h"
#include "Settings.h"
#include "SettingsHistory.h"
#include "SpinBoxCombo.h"
#include "SysCompAutoPtr.h"
#include "UndoRedoCtrl.h"
#include "VLBaseCmdContext.h"
#include "WindowWaits.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>

namespace VL::Test {

namespace ondrix_current_values_threaded_test {

    class OndrixCurrentValuesThreadedTest : public OndrixWindowFixture {
    protected:
        /// Opens the window over stored settings: the persistent settings the window starts
        /// from, with `edit`'s changes.
        OndrixMainWnd& openOverStored(const std::function<void(Settings&)>& edit)
        {
            m_app->loadAppSettings();
            Settings* stored = m_app->appSettings();
            EXPECT_NE(stored, nullptr);
            if (stored != nullptr)
                edit(*stored);
            return open();
        }
    };

    void setCurveValue(Settings& root, int curve, const char* name, double value)
    {
        Settings* generator = root.findChild("Generator");
        Settings* group = generator != nullptr ? generator->getChild("Curve", curve) : nullptr;
        Parameter* parameter = group != nullptr ? group->getParameter(name) : nullptr;
        ASSERT_NE(parameter, nullptr) << name;
        parameter->setValue(value);
    }

    /// Writes every panel's pending change now, as OK does: the settings are then final.
    void flushPanels(OndrixMainWnd& window)
    {
        for (BaseControlsDlg* panel : window.findChildren<BaseControlsDlg*>())
            panel->flush();
    }

    /// What the working-area preview should render for the window's settings: its own
    /// rendering part with the generator and the working area of the settings.
    MasterParams currentRecord(OndrixMainWnd& window)
    {
        OndrixCmdContext context(false, true, window.getSettings());
        MasterParams fromSettings;
        context.getMasterParams(fromSettings);
        MasterParams record = window.centralPanel()->workingAreaPanel()->previewParams();
        record.generator = fromSettings.generator;
        record.workingArea = fromSettings.workingArea;
        return record;
    }

    /// The picture a preview of `size` shows for `record`, rendered by a preview of its own.
    QImage renderedAlone(const MasterParams& record, QSize size)
    {
        OndrixPreview preview;
        preview.resize(size);
        int finished = 0;
        QObject::connect(preview.executionManager(), &CmdExecutionManager::commandFinished,
            &preview, [&finished] { ++finished; });
        preview.updateControl(record);
        preview.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&preview));
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished > 0; }, kHangGuardMs))
            << "waited for the preview of its own to render";
        return preview.shownImage();
    }

    /// The mean over the pixels of their largest channel difference; a figure of other values
    /// differs by about 20, the same values reached through the panels' rounding by less than
    /// 0.01 (a few pixels one level apart).
    double meanDifference(const QImage& a, const QImage& b)
    {
        if (a.size() != b.size() || a.isNull())
            return 255.0;
        double sum = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                sum += std::max({ std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                    std::abs(qBlue(p) - qBlue(q)) });
            }
        return sum / (double(a.width()) * a.height());
    }

    PresetView* presetStrip(OndrixMainWnd& window)
    {
        auto* tool = qobject_cast<PresetsTool*>(window.centralPanel()->sidePanel()->presetsTool());
        return tool != nullptr ? tool->frame()->strip() : nullptr;
    }

    /// Clicks the strip's card of `row`, as the user picks a preset.
    void pickPreset(PresetView* strip, int row)
    {
        const QModelIndex index = strip->model()->index(row, 0);
        strip->scrollTo(index);
        QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, strip->visualRect(index).center());
    }

    /// The grey of the card of `row` beside its thumbnail: 4 pixels inside its left edge,
    /// half way down.
    int cardGrey(PresetView* strip, int row)
    {
        const QRect card = strip->visualRect(strip->model()->index(row, 0));
        const QImage shown = strip->viewport()->grab().toImage();
        return qGray(shown.pixel(card.left() + 4, card.top() + card.height() / 2));
    }

    /// True when the card of `row` is drawn unlike the card of `plainRow`, which is not
    /// current.
    bool highlighted(PresetView* strip, int row, int plainRow)
    {
        return std::abs(cardGrey(strip, row) - cardGrey(strip, plainRow)) > 16;
    }

    /// The rows of a bitmap's pixels, one after the other.
    QByteArray pixelsOf(const DIBitmap* bitmap)
    {
        QByteArray bytes;
        if (bitmap == nullptr || !bitmap->isValid())
            return bytes;
        const qsizetype row = qsizetype(bitmap->width()) * bitmap->bitsPerPixel() / 8;
        for (int32_t y = 0; y < bitmap->height(); ++y)
            bytes.append(reinterpret_cast<const char*>(bitmap->pixelAddress(y, 0)), row);
        return bytes;
    }

    /// True when the window's render (the last one, or the one just started) has the window's
    /// settings.
    bool renderedCurrentSettings(OndrixMainWnd& window)
    {
        const VLBaseCmdContext* context = window.getExecutionManager()->getContext();
        return context->getSettings()->isEqual(*window.getSettings(), true);
    }

TEST_F(
    OndrixCurrentValuesThreadedTest, TheWorkingAreaPreviewShowsTheCurrentSettingsAfterEachTrigger)
{
    // Stored curves unlike the generator's defaults.
    OndrixMainWnd& window = openOverStored([](Settings& stored) {
        setCurveValue(stored, 0, "Frequency x", 4.5);
        setCurveValue(stored, 0, "Frequency y", 3.0);
        setCurveValue(stored, 1, "Frequency x", 0.5);
        setCurveValue(stored, 1, "Spread", 0.5);
    });
    ASSERT_TRUE(waitForIdle());
    CentralWidget* central = window.centralPanel();
    PresetView* strip = presetStrip(window);
    ASSERT_NE(strip, nullptr);
    ASSERT_GT(strip->model()->rowCount(), 0);
    UndoRedoCtrl* undoRedo = central->banner()->undoRedo();
    ControlsHeaderOX* generatorHeader = nullptr;
    for (ControlsHeaderOX* header : central->findChildren<ControlsHeaderOX*>())
        if (header->parentWidget() == central)
            generatorHeader = header;
    ASSERT_NE(generatorHeader, nullptr);
    ASSERT_NE(generatorHeader->resetButton(), nullptr);
    OndrixPreview* preview = central->workingAreaPanel()->preview();

    const struct {
        const char* trigger;
        std::function<void()> act;
    } steps[] = {
        { "open over stored settings", [] {} },
        { "preset picked", [&] { pickPreset(strip, 0); } },
        { "undo", [&] { undoRedo->undoButton()->click(); } },
        { "redo", [&] { undoRedo->redoButton()->click(); } },
        { "generator reset", [&] { generatorHeader->resetButton()->click(); } },
    };
    MasterParams previous;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.trigger);
        step.act();
        flushPanels(window);
        const MasterParams record = currentRecord(window);
        // Each step brings a figure of its own: a preview left behind would show another.
        ASSERT_FALSE(record.generator == previous.generator);
        previous = record;
        const QImage expected = renderedAlone(record, preview->size());
        ASSERT_FALSE(expected.isNull());
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return meanDifference(preview->shownImage(), expected) < 0.25; }, kHangGuardMs))
            << "the working-area preview shows the figure of the current settings; it differs by "
            << meanDifference(preview->shownImage(), expected);
        ASSERT_TRUE(waitForIdle());
    }
}

TEST_F(OndrixCurrentValuesThreadedTest,
    TheStripHighlightsThePickedPresetOnlyWhileTheSettingsAreItsValues)
{
    OndrixMainWnd& window = open();
    ASSERT_TRUE(waitForIdle());
    PresetView* strip = presetStrip(window);
    ASSERT_NE(strip, nullptr);
    ASSERT_GT(strip->model()->rowCount(), 1);
    UndoRedoCtrl* undoRedo = window.centralPanel()->banner()->undoRedo();
    Controls_OX_Curve* curve = window.centralPanel()->generatorPanel()->curvePanel(true);
    SpinBoxCombo* frequency = curve->findChild<SpinBoxCombo*>(QStringLiteral("frequencyX"));
    ASSERT_NE(frequency, nullptr);

    const struct {
        const char* step;
        std::function<void()> act;
        bool highlighted;
    } steps[] = {
        { "preset picked", [&] { pickPreset(strip, 0); }, true },
        { "a value changed", [&] { frequency->setValue(frequency->doubleValue() + 1.0); }, false },
        { "undo to the preset's values", [&] { undoRedo->undoButton()->click(); }, true },
        { "undo past the pick", [&] { undoRedo->undoButton()->click(); }, false },
        { "redo to the pick", [&] { undoRedo->redoButton()->click(); }, true },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        step.act();
        flushPanels(window);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return highlighted(strip, 0, 1) == step.highlighted; }, kHangGuardMs))
            << "the picked preset's card is " << (step.highlighted ? "" : "not ") << "highlighted";
        ASSERT_TRUE(waitForIdle());
    }
}

TEST_F(OndrixCurrentValuesThreadedTest,
    APickedPresetIsRenderedAtOnceAsOneStepAndASecondPickDuringItsRenderEndsOnTheSecond)
{
    OndrixMainWnd& window = open();
    ASSERT_TRUE(waitForIdle());
    PresetView* strip = presetStrip(window);
    ASSERT_NE(strip, nullptr);
    ASSERT_GT(strip->model()->rowCount(), 2);
    SettingsHistory<Settings>& history = window.getSettingsHistory();
    const DIBitmap* shown = m_app->resultBitmap();
    ASSERT_NE(shown, nullptr);
    SysCompAutoPtr<Settings> before(window.getSettings()->clone());

    // The pick alone: the panels have written back and the history holds the step before the
    // update delay has passed, and the render that follows (after the execution manager's
    // launch wait) is of those values.
    pickPreset(strip, 1);
    EXPECT_TRUE(history.canUndo()) << "the pick is a step of the history at once";
    EXPECT_TRUE(QTest::qWaitFor([&] { return renderedCurrentSettings(window); }, kHangGuardMs))
        << "the render has the pick's values";
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(renderedCurrentSettings(window)) << "the render after the pick has its values";
    // The widgets' deferred signals restart their panels' timers: their late write-back
    // changes nothing, and so neither the history nor the picture.
    QCoreApplication::processEvents();
    flushPanels(window);
    ASSERT_TRUE(waitForIdle());
    SysCompAutoPtr<Settings> picked(window.getSettings()->clone());
    const QByteArray pickedPixels = pixelsOf(shown);
    EXPECT_TRUE(renderedCurrentSettings(window));
    // A render of the same values from scratch gives the same picture: the view showed the
    // preset's own render.
    window.executeForced();
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(pixelsOf(shown), pickedPixels) << "the picture after the pick is its render";

    // One undo goes back to the values before the pick, one redo to the preset's.
    UndoRedoCtrl* undoRedo = window.centralPanel()->banner()->undoRedo();
    undoRedo->undoButton()->click();
    EXPECT_TRUE(window.getSettings()->isEqual(*before, false)) << "the pick was one step";
    undoRedo->redoButton()->click();
    EXPECT_TRUE(window.getSettings()->isEqual(*picked, false));
    ASSERT_TRUE(waitForIdle());

    // Another preset, then the first again once the other one's render has started: the
    // window ends on the first preset's values and picture.
    std::atomic<int> started { 0 };
    const QMetaObject::Connection counting = QObject::connect(
        &window, &OndrixMainWnd::commandStarted, &window, [&started] { ++started; },
        Qt::DirectConnection);
    pickPreset(strip, 2);
    ASSERT_FALSE(window.getSettings()->isEqual(*picked, false));
    EXPECT_TRUE(QTest::qWaitFor([&] { return started.load() > 0; }, kHangGuardMs))
        << "waited for the other preset's render to start";
    QObject::disconnect(counting);
    pickPreset(strip, 1);
    ASSERT_TRUE(waitForIdle());
    QCoreApplication::processEvents();
    flushPanels(window);
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(window.getSettings()->isEqual(*picked, false)) << "the second pick's values";
    EXPECT_TRUE(renderedCurrentSettings(window));
    EXPECT_EQ(pixelsOf(shown), pickedPixels) << "the second pick's picture";
}

} // namespace

} // namespace VL::Test
