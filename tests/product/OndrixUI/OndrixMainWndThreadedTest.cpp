// The product window over the product's application: it opens without a Qt warning and
// previews; the central widget's sizes and wiring; the window's build order, split mode,
// guide arrows, novice mode and preference pages; OK with and without "High quality output",
// cancelled, and closed while its render runs; undo and redo reaching every panel; and a
// second window in the same program.

#include "OndrixWindowTestSupport.h"

#include "AutoQSettings.h"
#include "BannerFrameOX.h"
#include "BannerLogoFrameOX.h"
#include "CentralWidget.h"
#include "CmdExecutionManager.h"
#include "CmdProgressDlg.h"
#include "CollapsibleWidget.h"
#include "ControlsHeaderOX.h"
#include "Controls_OX_Curve.h"
#include "Controls_OX_Generator.h"
#include "Controls_OX_Grid.h"
#include "Controls_OX_Rendering.h"
#include "EffectsPanel.h"
#include "EventCounter.h"
#include "GenericPreset.h"
#include "GenericPresetModel.h"
#include "GroupWidget.h"
#include "GuidePointerWidget.h"
#include "NaviHeaderOX.h"
#include "OndrixCmdContext.h"
#include "AbstractFadeControl.h"
#include "OpacityAnimation.h"
#include "Parameter.h"
#include "PopupSliderCombo.h"
#include "PresetView.h"
#include "SegmentedButton.h"
#include "Settings.h"
#include "SpinBoxCombo.h"
#include "StatusFrame.h"
#include "StatusFrameOX.h"
#include "StyleSheetEditor.h"
#include "StyledTextWidget.h"
#include "SysCompAutoPtr.h"
#include "TestScreenshots.h"
#include "ToolBar_Tools.h"
#include "UndoRedoCtrl.h"
#include "VLDibView.h"
#include "VLPresetManager.h"
#include "VantorelStyle.h"
#include "WidgetPixels.h"
#include "WindowWaits.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <QPointer>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace VL::Test {

namespace ondrix_main_wnd_threaded_test {

    class OndrixMainWndThreadedTest : public OndrixWindowFixture { };

    /// The widget of `panel`'s box in the layout: its ancestor right below the central widget.
    QWidget* boxOf(const QWidget* panel, const QWidget* central)
    {
        QWidget* box = panel->parentWidget();
        while (box != nullptr && box->parentWidget() != central)
            box = box->parentWidget();
        return box;
    }

    QRect inWindow(const QWidget* widget, const QWidget* window)
    {
        return { widget->mapTo(window, QPoint(0, 0)), widget->size() };
    }

    /// The generator's first curve frequency, which the curve panel shows.
    Settings* curveGroup(Settings* root)
    {
        Settings* generator = root->findChild("Generator");
        return generator != nullptr ? generator->getChild("Curve", 0) : nullptr;
    }

    Parameter* frequencyParameter(Settings* root)
    {
        Settings* curve = curveGroup(root);
        return curve != nullptr ? curve->getParameter("Frequency x") : nullptr;
    }

    double frequencyX(Settings* root)
    {
        double value = -1.0;
        if (const Parameter* p = frequencyParameter(root))
            p->getValue(value);
        return value;
    }

    SpinBoxCombo* frequencyBox(OndrixMainWnd& window)
    {
        Controls_OX_Curve* curve = window.centralPanel()->generatorPanel()->curvePanel(true);
        return curve->findChild<SpinBoxCombo*>(QStringLiteral("frequencyX"));
    }

    /// True when the presets strips show at least one card and every card they show has
    /// its thumbnail: the thumbnails render on the preview worker, below normal priority.
    bool presetThumbnailsShown(QWidget& window)
    {
        int cards = 0;
        for (PresetView* view : window.findChildren<PresetView*>()) {
            const auto* model = qobject_cast<GenericPresetModel*>(view->model());
            if (!view->isVisibleTo(&window) || model == nullptr)
                continue;
            for (int row = 0; row < model->rowCount(); ++row) {
                const QModelIndex index = model->index(row, 0);
                if (!view->visualRect(index).intersects(view->viewport()->rect()))
                    continue;
                ++cards;
                const GenericPreset* preset = model->preset(index);
                if (preset == nullptr || preset->preview() == nullptr)
                    return false;
            }
        }
        return cards > 0;
    }

    /// How long the strip's thumbnails may take: a limit against a hang only, wide enough for a
    /// ThreadSanitizer build on a loaded machine, where they took up to 100 s.
    constexpr int kThumbnailsPatienceMs = 300000;

    /// Writes the window's picture once the presets strip shows its thumbnails, and returns it.
    QImage saveWindowScreenshot(QWidget& window, const QString& name)
    {
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return presetThumbnailsShown(window); }, kThumbnailsPatienceMs))
            << "the preset cards of " << name.toStdString() << " got their thumbnails";
        return saveScreenshot(&window, name);
    }

    /// The relative luminance of an sRGB colour plus 0.05 (its contrast with black scaled),
    /// which orders colours as their luminance does.
    double luminance(const QColor& colour) { return contrastRatio(colour, Qt::black) * 0.05; }

    /// The ground behind a line of text in `rect` of `image`: the median, by luminance, of
    /// the pixels on the rectangle's edge, which the text rarely touches (a header's
    /// gradient gives every row a colour of its own, so the most frequent one would be ink).
    QColor groundOf(const QImage& image, const QRect& rect)
    {
        const QRect inside = rect & image.rect();
        std::vector<QColor> edge;
        for (int x = inside.left(); x <= inside.right(); ++x) {
            edge.emplace_back(image.pixel(x, inside.top()));
            edge.emplace_back(image.pixel(x, inside.bottom()));
        }
        for (int y = inside.top() + 1; y < inside.bottom(); ++y) {
            edge.emplace_back(image.pixel(inside.left(), y));
            edge.emplace_back(image.pixel(inside.right(), y));
        }
        if (edge.empty())
            return {};
        const auto middle = edge.begin() + static_cast<std::ptrdiff_t>(edge.size() / 2);
        std::nth_element(edge.begin(), middle, edge.end(),
            [](const QColor& a, const QColor& b) { return luminance(a) < luminance(b); });
        return *middle;
    }

    /// The text a widget shows in its palette's foreground colour: plain label texts and the
    /// texts of check boxes, radio buttons and push buttons; empty for anything else.
    QString plainText(const QWidget* widget)
    {
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            const bool rich = label->textFormat() == Qt::RichText
                || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
            return rich ? QString() : label->text();
        }
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            return qobject_cast<const QToolButton*>(widget) != nullptr ? QString() : button->text();
        return QString();
    }

    /// The greatest contrast ratio between a pixel of `rect` in `image` and `ground`.
    double strongestContrast(const QImage& image, const QRect& rect, const QColor& ground)
    {
        const QRect inside = rect & image.rect();
        double strongest = 1.0;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                strongest = std::max(strongest, contrastRatio(image.pixel(x, y), ground));
        return strongest;
    }

    /// The glyphs the panels and the tool bar show on their own grounds, each with the part
    /// of the window its picture covers: the tools, the padlocks, the phases' centre button,
    /// the scale row's zoom buttons, the bending's end pictures and the panels' grips.
    std::vector<std::pair<QString, QRect>> groundGlyphs(OndrixMainWnd& window)
    {
        std::vector<std::pair<QString, QRect>> glyphs;
        const auto add = [&](const QString& name, const QWidget* widget, QSize size = {}) {
            if (!widget->isVisibleTo(&window) || !widget->isEnabled())
                return;
            QRect rect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
            if (size.isValid()) {
                const QPoint centre = rect.center();
                rect.setSize(size);
                rect.moveCenter(centre);
            }
            glyphs.emplace_back(name, rect);
        };
        for (ToolBar_Tools* bar : window.findChildren<ToolBar_Tools*>())
            for (QAction* action : bar->actions())
                if (QWidget* button
                    = action->isSeparator() ? nullptr : bar->widgetForAction(action))
                    add(QStringLiteral("tool ") + action->text(), button);
        QWidget* central = window.centralPanel();
        for (QToolButton* button : central->findChildren<QToolButton*>()) {
            const QString name = button->objectName();
            const QWidget* parent = button->parentWidget();
            if (name == QLatin1String("lockButton") || name == QLatin1String("unlockButton"))
                add(QStringLiteral("padlock ") + name, button);
            else if (parent != nullptr && parent->objectName() == QLatin1String("scale"))
                add(QStringLiteral("scale ") + button->toolTip(), button);
        }
        for (QWidget* anchors : central->findChildren<QWidget*>(QStringLiteral("zeroPhases")))
            for (QAbstractButton* button : anchors->findChildren<QAbstractButton*>())
                add(QStringLiteral("phase centre"), button, button->iconSize());
        if (QWidget* bending = central->findChild<QWidget*>(QStringLiteral("bending")))
            for (QLabel* label :
                bending->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
                if (!label->pixmap().isNull())
                    add(QStringLiteral("bending end"), label, label->pixmap().size());
        for (QWidget* widget : central->findChildren<QWidget*>())
            if (widget->inherits("VL::PaddingWidget") && widget->height() > 34)
                add(QStringLiteral("grip"), widget, QSize(8, 26));
        return glyphs;
    }

    /// The part of `widget` that shows in `window`: its rectangle cut by those of all its
    /// ancestors (a scroll area's viewport among them).
    QRect visibleInWindow(const QWidget* widget, const QWidget* window)
    {
        QRect visible = inWindow(widget, window);
        for (const QWidget* up = widget->parentWidget(); up != nullptr && up != window;
             up = up->parentWidget())
            visible &= inWindow(up, window);
        return visible;
    }

    /// A label's or button's text as drawn: mnemonic marks taken out, "&&" shown as "&".
    QString drawnText(const QString& text)
    {
        QString drawn;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == QLatin1Char('&') && i + 1 < text.size())
                ++i;
            drawn += text[i];
        }
        return drawn;
    }

    /// Where the window's four guide arrows belong: on the generator panel's top edge, on the
    /// bottom edge of the first curve panel as far as its scroll area shows it, on the
    /// generator panel's right edge, and beside the working-area panel, inside the window.
    std::array<QPoint, 4> arrowPlaces(OndrixMainWnd& window)
    {
        Controls_OX_Generator* generator = window.centralPanel()->generatorPanel();
        const QWidget* curvePanel = generator->curvePanel(true);
        const QWidget* workingArea = window.centralPanel()->workingAreaPanel();
        const QList<GuidePointerWidget*>& arrows = window.guideArrows();
        const QRect g = inWindow(generator, &window);
        QRect c = inWindow(curvePanel, &window);
        for (const QWidget* up = curvePanel->parentWidget(); up != generator;
             up = up->parentWidget())
            c &= inWindow(up, &window);
        const QRect w = inWindow(workingArea, &window);
        const int cx = (g.left() + g.right()) / 2;
        return { {
            { cx - arrows[0]->width() / 2, g.top() - arrows[0]->height() / 2 - 8 },
            { cx - arrows[1]->width() / 2, c.bottom() - arrows[1]->height() / 2 },
            { g.right() - arrows[2]->width() / 2 + 12, g.bottom() - arrows[2]->height() - 33 },
            // Inside the window where the working-area box reaches its right end.
            { std::min(w.right() - arrows[3]->width() + 20, window.width() - arrows[3]->width()),
                w.bottom() - arrows[3]->height() - 33 },
        } };
    }

    /// The coordinate an arrow keeps from its place: the arrows slide along the edge they point
    /// at (across for the first three, down for the fourth) where the place would hide a text.
    int keptCoordinate(int arrow, QPoint place) { return arrow < 3 ? place.y() : place.x(); }

    /// Whether the arrow lies where it may move from its place (`arrowPlaces`) to keep clear of
    /// texts, buttons and value fields: the first and the fourth along their lines, the second
    /// at most half its height above or below its line, the third beside the working-area
    /// panel, from half its height above it to its full height below the generator panel.
    ::testing::AssertionResult nearItsPlace(OndrixMainWnd& window, int arrow)
    {
        const std::array<QPoint, 4> places = arrowPlaces(window);
        const GuidePointerWidget* a = window.guideArrows()[arrow];
        const QPoint at = a->pos();
        const QRect g = inWindow(window.centralPanel()->generatorPanel(), &window);
        const QRect w = inWindow(window.centralPanel()->workingAreaPanel(), &window);
        bool near = keptCoordinate(arrow, at) == keptCoordinate(arrow, places[arrow]);
        if (arrow == 1)
            near = std::abs(at.y() - places[1].y()) <= a->height() / 2;
        else if (arrow == 2)
            near = at.y() >= std::min(
                       { places[2].y(), std::max(g.top(), w.top()), w.top() - a->height() / 2 })
                && at.y() <= std::max(places[2].y(), g.bottom());
        if (near)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << "arrow " << arrow + 1 << " at " << at.x() << "," << at.y() << ", its place "
            << places[arrow].x() << "," << places[arrow].y();
    }

TEST_F(OndrixMainWndThreadedTest, TheWindowOpensPreviewsAndLaysOutItsPanelsAtTheirSizes)
{
    OndrixMainWnd& window = open();
    ASSERT_TRUE(waitForIdle()) << "the preview renders";
    window.resize(1280, 860);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.width() == 1280; }));
    saveWindowScreenshot(window, QStringLiteral("ondrix-main-window.png"));

    CentralWidget* central = window.centralPanel();
    ASSERT_NE(central, nullptr);
    EXPECT_EQ(window.centralWidget(), central);
    ASSERT_NE(central->generatorPanel(), nullptr);
    ASSERT_NE(central->workingAreaPanel(), nullptr);
    ASSERT_NE(central->renderingPanel(), nullptr);

    QWidget* generatorBox = boxOf(central->generatorPanel(), central);
    QWidget* renderingBox = boxOf(central->renderingPanel(), central);
    QWidget* workingAreaBox = boxOf(central->workingAreaPanel(), central);
    auto* logo = central->findChild<BannerLogoFrameOX*>();
    QList<ControlsHeaderOX*> headers = central->findChildren<ControlsHeaderOX*>();
    ASSERT_EQ(headers.size(), 2) << "the generator's and the rendering panel's";
    // The generator header lies in the central widget's own grid; the rendering header in
    // its box.
    ControlsHeaderOX* generatorHeader
        = headers[0]->parentWidget() == central ? headers[0] : headers[1];
    ControlsHeaderOX* renderingHeader = headers[0] == generatorHeader ? headers[1] : headers[0];
    ASSERT_TRUE(generatorBox && renderingBox && workingAreaBox && logo);

    struct Size {
        const char* what;
        QWidget* widget;
        int width; // -1: not fixed here
        int height;
    };
    const Size sizes[] = {
        { "generator box", generatorBox, 520, -1 },
        { "rendering box", renderingBox, 260, -1 },
        { "logo", logo, 260, 86 },
        { "working-area box", workingAreaBox, -1, 131 },
        { "generator header", generatorHeader, 286, 36 },
        { "rendering header", renderingHeader, -1, 36 },
        { "banner", central->banner(), -1, 36 },
        { "side panel", central->sidePanel(), -1, EffectsPanel::panelHeight },
    };
    for (const Size& s : sizes) {
        SCOPED_TRACE(s.what);
        EXPECT_TRUE(s.widget->isVisible());
        if (s.width >= 0) {
            EXPECT_EQ(s.widget->width(), s.width);
        }
        if (s.height >= 0) {
            EXPECT_EQ(s.widget->height(), s.height);
        }
    }
    // The generator header sits at the right end of the generator column's top, over the
    // banner strip like the other column headers.
    const QRect header = inWindow(generatorHeader, central);
    const QRect box = inWindow(generatorBox, central);
    EXPECT_EQ(header.right(), box.right());
    EXPECT_LT(header.top(), box.top());
    EXPECT_EQ(inWindow(renderingHeader, central).top(), 0);

    // The side panel cannot be hidden.
    ASSERT_NE(central->sidePanel()->presetsHeaderButton(), nullptr);
    EXPECT_FALSE(central->sidePanel()->presetsHeaderButton()->isVisible());
    EXPECT_TRUE(central->sidePanel()->isVisible());

    // Split mode 1 (processed) and the navigation header's tool bar.
    EXPECT_EQ(window.getView()->splitMode(), VLDibView::SplitMode(1));
    ASSERT_NE(window.getToolBar(), nullptr);
    EXPECT_EQ(window.getToolBar()->orientation(), Qt::Horizontal);
    EXPECT_EQ(window.getToolBar()->objectName(), QStringLiteral("transparentWidget"));
}

TEST_F(OndrixMainWndThreadedTest, TheCentralWidgetWiresThePanelsToTheWindowAndToEachOther)
{
    OndrixMainWnd& window = open();
    ASSERT_TRUE(waitForIdle());
    CentralWidget* central = window.centralPanel();
    BaseControlsDlg* panels[]
        = { central->generatorPanel(), central->workingAreaPanel(), central->renderingPanel() };

    // The window's news reaches every panel, which reads its group back.
    {
        std::vector<std::unique_ptr<QSignalSpy>> read;
        for (BaseControlsDlg* panel : panels)
            read.push_back(std::make_unique<QSignalSpy>(panel, &SettingsHolder::settingsUpdated));
        emit window.commandSettingsUpdated();
        for (size_t i = 0; i < read.size(); ++i)
            EXPECT_EQ(read[i]->count(), 1) << "panel " << i;
    }
    // Each panel's write-back submits (history, render) and tells the presets tool.
    for (BaseControlsDlg* panel : panels) {
        SCOPED_TRACE(panel->metaObject()->className());
        ASSERT_TRUE(waitForIdle());
        QSignalSpy submitted(&window, &OndrixMainWnd::commandSettingsSubmitted);
        QSignalSpy presets(central->sidePanel(), &EffectsPanel::controlsUpdated);
        emit panel->controlsUpdated();
        EXPECT_EQ(submitted.count(), 1);
        EXPECT_EQ(presets.count(), 1);
    }
    // A curve's change reaches the working-area preview at once, ahead of the write-back.
    Controls_OX_Generator* generator = central->generatorPanel();
    GeneratorParams changed = generator->generatorParams();
    changed.bending = changed.bending > 0.5 ? 0.25 : 0.75;
    emit generator->generatorParamsUpdated(changed);
    EXPECT_EQ(central->workingAreaPanel()->previewParams().generator, changed);
}

TEST_F(OndrixMainWndThreadedTest, UndoRedoAndAPickedPresetMakeEveryPanelReadBackAndRender)
{
    OndrixMainWnd& window = open();
    ASSERT_TRUE(waitForIdle());
    SpinBoxCombo* frequency = frequencyBox(window);
    ASSERT_NE(frequency, nullptr);
    const double before = frequency->doubleValue();
    const double after = before + 1.0;

    frequency->setValue(after);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return frequencyX(window.getSettings()) == after; }, kHangGuardMs))
        << "the panel writes back after its delay";
    ASSERT_TRUE(waitForIdle());

    // The banner's undo and redo buttons: the window announces the restored settings.
    UndoRedoCtrl* undoRedo = window.centralPanel()->banner()->undoRedo();
    ASSERT_NE(undoRedo, nullptr);
    const struct {
        const char* name;
        QToolButton* button;
        double expected;
    } steps[] = {
        { "undo", undoRedo->undoButton(), before },
        { "redo", undoRedo->redoButton(), after },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // Announced on the render's worker: counted there, atomically.
        std::atomic<int> started { 0 };
        const QMetaObject::Connection counting = QObject::connect(
            &window, &OndrixMainWnd::commandStarted, &window, [&started] { ++started; },
            Qt::DirectConnection);
        const auto disconnect = qScopeGuard([&counting] { QObject::disconnect(counting); });
        QSignalSpy announced(&window, &OndrixMainWnd::commandSettingsUpdated);
        ASSERT_TRUE(step.button->isEnabled());
        step.button->click();
        EXPECT_EQ(announced.count(), 1);
        EXPECT_DOUBLE_EQ(frequency->doubleValue(), step.expected) << "the panel read back";
        EXPECT_DOUBLE_EQ(frequencyX(window.getSettings()), step.expected);
        EXPECT_TRUE(QTest::qWaitFor([&] { return started.load() > 0; }, kHangGuardMs))
            << "the restored settings are rendered";
        ASSERT_TRUE(waitForIdle());
    }

    // A picked preset's settings: every panel shows them.
    SysCompAutoPtr<Settings> preset(window.getSettings()->clone());
    ASSERT_NE(frequencyParameter(static_cast<Settings*>(preset)), nullptr);
    frequencyParameter(static_cast<Settings*>(preset))->setValue(before + 2.0);
    window.updateSettings(static_cast<Settings*>(preset));
    EXPECT_DOUBLE_EQ(frequency->doubleValue(), before + 2.0);
    EXPECT_DOUBLE_EQ(frequencyX(window.getSettings()), before + 2.0);
    // Null changes nothing.
    QSignalSpy updated(&window, &OndrixMainWnd::commandSettingsUpdated);
    window.updateSettings(nullptr);
    EXPECT_EQ(updated.count(), 0);
}

TEST_F(OndrixMainWndThreadedTest, APickedPresetsValuesAreHeldInTheLimitsThePanelsShow)
{
    // The window's tree is what it saves to the user's store: it holds what the panels show,
    // not a value beyond the limits (or one that is no number) that a preset carried.
    OndrixMainWnd& window = open();
    ASSERT_TRUE(waitForIdle());
    SpinBoxCombo* frequency = frequencyBox(window);
    ASSERT_NE(frequency, nullptr);
    struct Case {
        double carried;
        double held;
    };
    const Case cases[] = {
        { 1e308, 10 },
        { -1e308, 0.01 },
        { std::numeric_limits<double>::quiet_NaN(), 2.2 },
        { std::numeric_limits<double>::infinity(), 2.2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.carried);
        SysCompAutoPtr<Settings> preset(window.getSettings()->clone());
        ASSERT_NE(frequencyParameter(static_cast<Settings*>(preset)), nullptr);
        frequencyParameter(static_cast<Settings*>(preset))->setValue(c.carried);
        window.updateSettings(static_cast<Settings*>(preset));
        EXPECT_DOUBLE_EQ(frequency->doubleValue(), c.held);
        EXPECT_DOUBLE_EQ(frequencyX(window.getSettings()), c.held);
        ASSERT_TRUE(waitForIdle());
    }
}

TEST_F(OndrixMainWndThreadedTest, TheViewShowsTheProcessedImageUnlessItShowedTheOriginalAlone)
{
    // The record's split mode goes to the view in `createViews`; the window's own navigation
    // settings are neither read nor written.
    AutoQSettings().setValue(QStringLiteral("Split mode"), 0);
    const struct {
        int recorded;
        int shown;
    } cases[] = { { 0, 0 }, { 1, 1 }, { 2, 1 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recorded);
        VLPluginMainWndParams params = productParams();
        params.splitMode = c.recorded;
        OndrixMainWnd& window = open(params);
        EXPECT_EQ(int(window.getView()->splitMode()), c.shown);
        ASSERT_TRUE(waitForIdle());
        dropWindow();
    }
    EXPECT_EQ(AutoQSettings().value(QStringLiteral("Split mode")).toInt(), 0);
}

TEST_F(OndrixMainWndThreadedTest, BuildingTheWindowRestoresTheStoredGallery)
{
    EXPECT_EQ(VLPresetManager::presetModel(PresetKindGallery, false), nullptr)
        << "no window: no model";
    // The store names the last built-in gallery. The galleries are loaded the way the
    // galleries tool loads them; the window's settings read then picks the stored one.
    QString stored;
    {
        open();
        VLPresetManager::loadPresets(PresetKindGallery);
        GenericPresetModel* galleries = VLPresetManager::presetModel(PresetKindGallery, false);
        ASSERT_NE(galleries, nullptr);
        ASSERT_GT(galleries->rowCount(), 1);
        stored = galleries->preset(galleries->rowCount() - 1)->name();
        ASSERT_NE(
            galleries->currentPreset() ? galleries->currentPreset()->name() : QString(), stored);
        ASSERT_TRUE(waitForIdle());
        dropWindow();
    }
    AutoQSettings().setValue(QStringLiteral("Gallery"), stored);
    make();
    VLPresetManager::loadPresets(PresetKindGallery);
    m_window->initWindow();
    GenericPresetModel* galleries = VLPresetManager::presetModel(PresetKindGallery, false);
    ASSERT_NE(galleries, nullptr);
    ASSERT_NE(galleries->currentPreset(), nullptr);
    EXPECT_EQ(galleries->currentPreset()->name(), stored);
}

TEST_F(OndrixMainWndThreadedTest, TheGuideArrowsPointAtThePanelsAfterEveryResize)
{
    OndrixMainWnd& window = open();
    ASSERT_TRUE(waitForIdle());
    ASSERT_EQ(window.guideArrows().size(), 4);
    const QStringList tips = {
        QStringLiteral("Step 1: Adjust curve settings to create 2D surfaces of different shapes."),
        QStringLiteral("Step 2: Mix up 2D surfaces obtained from Curve#1 and Curve#2 panels and "
                       "distort the source surface, if necessary."),
        QStringLiteral("Step 3: Select the type of source surface (Square or Circle) and add edge "
                       "fuzziness (optional)."),
        QStringLiteral("Step 4: Adjust rendering settings to add a finishing touch to your image."),
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(window.guideArrows()[i]->toolTip(), tips[i]);
        EXPECT_EQ(window.guideArrows()[i]->parentWidget(), &window);
    }

    for (const QSize size : { QSize(1100, 760), QSize(1400, 900) }) {
        SCOPED_TRACE(size.width());
        window.resize(size);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.size() == size; }));
        // The layout follows the size on the event loop's next passes; the arrows with it.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                for (int i = 0; i < 4; ++i)
                    if (!nearItsPlace(window, i))
                        return false;
                return true;
            },
            kHangGuardMs))
            << "waited for the arrows to follow the layout";
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(nearItsPlace(window, i));
    }
}

TEST_F(OndrixMainWndThreadedTest, AtTheNarrowDefaultSizeTheColumnsAndArrowsKeepTheirPlaces)
{
    VLPluginMainWndParams params = productParams();
    params.showGuidingArrows = true;
    make(params);
    m_window->initWindow();
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    OndrixMainWnd& window = *m_window;
    CentralWidget* central = window.centralPanel();
    ASSERT_LT(window.width(), central->sizeHint().width()) << "narrower than the columns";

    // The view column alone gives way: the generator header stays at the right end of the
    // generator box, and the next column starts `kColumnOverlap` (7) pixels before it.
    Controls_OX_Generator* generator = central->generatorPanel();
    const QRect box = inWindow(boxOf(generator, central), &window);
    ControlsHeaderOX* header = nullptr;
    for (ControlsHeaderOX* candidate : central->findChildren<ControlsHeaderOX*>())
        if (candidate->parentWidget() == central)
            header = candidate; // the rendering header lies in its box
    ASSERT_NE(header, nullptr);
    const QRect headerRect = inWindow(header, &window);
    EXPECT_EQ(headerRect.right(), box.right());
    auto* viewList = central->findChild<QWidget*>(QStringLiteral("viewModeList"));
    ASSERT_NE(viewList, nullptr);
    const QRect list = inWindow(viewList, &window);
    EXPECT_FALSE(list.intersects(headerRect))
        << "view list from " << list.left() << ", header to " << headerRect.right();
    EXPECT_GE(inWindow(window.getView(), &window).left(), box.right() - 7);

    // No arrow's shape covers the header's title or the view list.
    QLabel* title = nullptr;
    for (QLabel* label : header->findChildren<QLabel*>())
        if (label->text() == QLatin1String("Generator settings"))
            title = label;
    ASSERT_NE(title, nullptr);
    const QRect text = QStyle::alignedRect(Qt::LeftToRight, title->alignment(),
        title->fontMetrics().boundingRect(title->text()).size(), title->contentsRect())
                           .translated(title->mapTo(&window, QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.guideArrows()[0]->isVisible(); }, kHangGuardMs))
        << "waited for the first arrow's timer to show it";
    for (int i = 0; i < 4; ++i) {
        GuidePointerWidget* arrow = window.guideArrows()[i];
        const QRegion shape = arrow->mask().translated(arrow->pos());
        ASSERT_FALSE(shape.isEmpty());
        EXPECT_FALSE(shape.intersects(text))
            << "arrow " << i + 1 << " on the title from " << text.left() << ": "
            << (shape & text).boundingRect().width() << " pixels across";
        EXPECT_FALSE(shape.intersects(list)) << "arrow " << i + 1 << " on the view list";
    }
    // The curves scroll at this height: the second arrow points at their scroll area's
    // bottom, on the generator panel, not past it at the side panel.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(nearItsPlace(window, i));
    GuidePointerWidget* second = window.guideArrows()[1];
    EXPECT_TRUE(inWindow(generator, &window).contains(inWindow(second, &window)))
        << "arrow 2 from " << second->y() << " to " << second->y() + second->height()
        << ", the generator panel to " << inWindow(generator, &window).bottom();
}

TEST_F(OndrixMainWndThreadedTest, WhereTheColumnsOverlapTheRightOneLiesOnTop)
{
    // The boxes are made inside the central widget before the view joins it: their stacking
    // must still follow the layout, left column under right, the box below the view over it.
    for (const QSize size : { QSize(1024, 700), QSize(1280, 826) }) {
        VLPluginMainWndParams params = productParams();
        params.size = size;
        make(params);
        m_window->initWindow();
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        CentralWidget* central = m_window->centralPanel();
        const QList<QWidget*> bottomToTop = { boxOf(central->generatorPanel(), central),
            m_window->getView(), boxOf(central->workingAreaPanel(), central),
            boxOf(central->renderingPanel(), central) };
        int overlaps = 0;
        for (qsizetype lower = 0; lower < bottomToTop.size(); ++lower)
            for (qsizetype upper = lower + 1; upper < bottomToTop.size(); ++upper) {
                QWidget* a = bottomToTop[lower];
                QWidget* b = bottomToTop[upper];
                ASSERT_EQ(a->parentWidget(), central);
                ASSERT_EQ(b->parentWidget(), central);
                if (!a->geometry().intersects(b->geometry()))
                    continue;
                ++overlaps;
                EXPECT_LT(central->children().indexOf(a), central->children().indexOf(b))
                    << size.width() << ": " << a->metaObject()->className() << " " << lower
                    << " over " << b->metaObject()->className() << " " << upper;
            }
        EXPECT_GE(overlaps, 2) << size.width();
        dropWindow();
    }
}

TEST_F(OndrixMainWndThreadedTest, AtTheSmallestScreensWidthEveryControlAndBoxIsWhole)
{
    // The runner's window on a screen 1024 pixels wide: its frame that wide, at the least
    // size the window takes.
    const VLPluginMainWndParams params = productParams();
    OndrixMainWnd& window = open(params);
    ASSERT_TRUE(waitForIdle()) << "the preview renders";
    const QSize client = params.size.shrunkBy(params.frameMargins);
    ASSERT_EQ(params.size.width(), 1024);
    ASSERT_EQ(window.size(), client);
    CentralWidget* central = window.centralPanel();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    saveWindowScreenshot(window, QStringLiteral("ondrix-main-window-1024.png"));

    auto* navi = central->findChild<NaviHeaderOX*>();
    ASSERT_NE(navi, nullptr);
    QWidget* generatorBox = boxOf(central->generatorPanel(), central);
    QWidget* renderingBox = boxOf(central->renderingPanel(), central);
    QWidget* workingAreaBox = boxOf(central->workingAreaPanel(), central);
    auto* logo = central->findChild<BannerLogoFrameOX*>();
    ASSERT_TRUE(generatorBox && renderingBox && workingAreaBox && logo);
    std::vector<std::pair<std::string, QRect>> others;
    for (ControlsHeaderOX* header : central->findChildren<ControlsHeaderOX*>())
        others.emplace_back("a panel header", inWindow(header, central));
    others.emplace_back("the generator box", inWindow(generatorBox, central));
    others.emplace_back("the rendering box", inWindow(renderingBox, central));

    // The header's controls: the tool bar's tools, the picture icon, the view list and the
    // zoom buttons, each whole inside the header, none on another or under a neighbour.
    std::vector<std::pair<std::string, QRect>> controls;
    for (QWidget* child : navi->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible())
            continue;
        if (auto* bar = qobject_cast<QToolBar*>(child)) {
            for (QAction* action : bar->actions()) {
                QWidget* tool = action->isSeparator() ? nullptr : bar->widgetForAction(action);
                if (tool == nullptr)
                    continue;
                EXPECT_TRUE(tool->isVisible()) << "the tool " << action->text().toStdString();
                controls.emplace_back(
                    "the tool " + action->text().toStdString(), inWindow(tool, central));
            }
            continue;
        }
        controls.emplace_back(
            child->metaObject()->className() + (" " + child->objectName().toStdString()),
            inWindow(child, central));
    }
    ASSERT_GE(controls.size(), 10u) << "tools, icon, list and seven zoom buttons";
    const QRect header = inWindow(navi, central);
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const auto& [name, rect] = controls[i];
        EXPECT_TRUE(header.contains(rect)) << name << " lies outside the header";
        for (std::size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(rect.intersects(controls[j].second))
                << name << " and " << controls[j].first << " overlap";
        for (const auto& [other, otherRect] : others)
            EXPECT_FALSE(rect.intersects(otherRect)) << name << " under " << other;
    }

    // Every box is at least as wide as its content asks, inside the window, and shows every
    // widget of its content that holds no other whole, but for what scrolls inside a scroll
    // area.
    struct Box {
        const char* what;
        QWidget* widget;
    };
    for (const Box& box :
        { Box { "generator box", generatorBox }, Box { "rendering box", renderingBox },
            Box { "working-area box", workingAreaBox }, Box { "logo", logo } }) {
        SCOPED_TRACE(box.what);
        EXPECT_TRUE(box.widget->isVisible());
        EXPECT_GE(box.widget->width(), box.widget->minimumSizeHint().width());
        const QRect rect = inWindow(box.widget, central);
        EXPECT_TRUE(central->rect().contains(rect));
        for (QWidget* part : box.widget->findChildren<QWidget*>()) {
            if (!part->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).isEmpty())
                continue; // a container: what it holds counts
            bool scrolled = false;
            for (QWidget* up = part->parentWidget(); up != box.widget && !scrolled;
                 up = up->parentWidget())
                scrolled = qobject_cast<QAbstractScrollArea*>(up) != nullptr;
            if (scrolled || !part->isVisibleTo(&window))
                continue;
            EXPECT_TRUE(rect.contains(inWindow(part, central)))
                << part->metaObject()->className() << " " << part->objectName().toStdString()
                << " at " << inWindow(part, central).x() << ", " << inWindow(part, central).y()
                << " to " << inWindow(part, central).right() << ", "
                << inWindow(part, central).bottom();
        }
    }
    // The working-area box keeps clear of the rendering box and of the preview.
    const QRect workingArea = inWindow(workingAreaBox, central);
    EXPECT_FALSE(workingArea.intersects(inWindow(renderingBox, central)));
    EXPECT_FALSE(workingArea.intersects(inWindow(window.getView(), central)));
    EXPECT_GT(window.getView()->viewport()->height(), 100) << "the preview keeps a place";

    // Too low for the curves and the rendering panel, the window scrolls them up and down
    // only: each keeps its whole width beside the vertical bar.
    int scrolledDown = 0;
    for (QScrollArea* area : central->findChildren<QScrollArea*>()) {
        if (!area->isVisibleTo(&window))
            continue;
        scrolledDown += area->verticalScrollBar()->isVisible() ? 1 : 0;
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible())
            << "the scroll area of " << area->widget()->metaObject()->className() << " is "
            << area->viewport()->width() << " wide for "
            << area->widget()->minimumSizeHint().width();
    }
    EXPECT_EQ(scrolledDown, 2) << "the curves and the rendering panel scroll at this height";

    // Every text of a label, check box or button shows whole across: inside its widget and
    // inside what its scroll area, box and column leave of it. A label scrolled partly out of
    // sight up or down counts as hidden there; a word-wrapped one has the height it needs.
    StatusFrameOX* status = central->statusFrame();
    int texts = 0;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        const QString text = drawnText(plainText(widget));
        if (text.trimmed().isEmpty() || !widget->isVisibleTo(&window)
            || widget == status->infoLabel())
            continue;
        const QRect whole = inWindow(widget, &window);
        const QRect visible = visibleInWindow(widget, &window);
        if (visible.top() > whole.top() || visible.bottom() < whole.bottom())
            continue;
        ++texts;
        const std::string name
            = std::string(widget->metaObject()->className()) + " \"" + text.toStdString() + "\"";
        auto* label = qobject_cast<QLabel*>(widget);
        QRect drawn = whole;
        if (label != nullptr && label->wordWrap()) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << name;
        } else if (label != nullptr) {
            // The ink of the line, placed where the label's alignment puts its advance.
            const QFontMetrics metrics = label->fontMetrics();
            const int margin = label->margin();
            const QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
            const QRect line = QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                metrics.size(Qt::TextSingleLine, text), room);
            // Glyph bounds are fractional; rounded outwards they may overreach by a pixel.
            const QRect ink = metrics.tightBoundingRect(text).adjusted(1, 0, -1, 0);
            drawn = QRect(line.left() + ink.left(), line.top(), ink.width(), line.height());
            EXPECT_TRUE(drawn.left() >= room.left() && drawn.right() <= room.right())
                << name << " drawn from " << drawn.left() << " to " << drawn.right() << " in "
                << room.left() << " to " << room.right();
            drawn.translate(whole.topLeft());
        } else {
            EXPECT_GE(widget->width(), widget->sizeHint().width()) << name;
        }
        EXPECT_GE(drawn.left(), visible.left()) << name << " cut at the left";
        EXPECT_LE(drawn.right(), visible.right())
            << name << " cut at the right: " << drawn.right() - visible.right() << " pixels";
    }
    EXPECT_GT(texts, 40) << "the window's labels, check boxes and buttons were found";

    // The status line's image description is shown whole or shortened in its middle, never
    // cut off: its size and its megapixels stay in sight.
    StyledTextWidget* info = status->infoLabel();
    const QString description = info->text();
    ASSERT_TRUE(description.endsWith(QLatin1String("MP)"))) << description.toStdString();
    const QString shown = status->shownInfoText();
    EXPECT_LE(info->fontMetrics().horizontalAdvance(shown), info->contentsRect().width());
    EXPECT_TRUE(shown.startsWith(description.left(description.indexOf(QLatin1String(" x ")) + 3)))
        << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QLatin1String("MP)"))) << shown.toStdString();
    EXPECT_TRUE(visibleInWindow(info, &window).contains(inWindow(info, &window)));
}

TEST_F(OndrixMainWndThreadedTest, NoviceModeFadesTheArrowsInAndOutLater)
{
    VLPluginMainWndParams params = productParams();
    params.showGuidingArrows = true;
    make(params);
    m_window->initWindow();
    m_window->initPresetPreviews();
    QSignalSpy novice(m_window.get(), &OndrixMainWnd::noviceModeUpdated);
    m_window->show();
    ASSERT_GE(novice.count(), 1);
    EXPECT_TRUE(novice.first().at(0).toBool()) << "announced at the first show";
    const QList<GuidePointerWidget*>& arrows = m_window->guideArrows();
    EXPECT_FALSE(arrows[0]->isVisible()) << "the arrows wait for their timer";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(arrows.begin(), arrows.end(), [](GuidePointerWidget* a) {
                return a->isVisible() && a->animation() != nullptr
                    && a->animation()->opacity() > 0.99;
            });
        },
        kHangGuardMs))
        << "waited for every arrow to fade in";
    const QImage shot
        = saveWindowScreenshot(*m_window, QStringLiteral("ondrix-main-window-novice.png"));
    // Each arrow's orange, over whatever panel lies below it.
    for (int i = 0; i < arrows.size(); ++i)
        EXPECT_GE(pixelsOf(shot.copy(placeOf(arrows[i], m_window.get())), QColor(242, 172, 60), 40),
            arrows[i]->width() * arrows[i]->height() / 6)
            << "arrow " << i + 1;

    // The status frame's button follows the mode, and switching it off fades the arrows out.
    QToolButton* guideButton = m_window->centralPanel()->statusFrame()->guideArrowsButton();
    ASSERT_NE(guideButton, nullptr);
    EXPECT_TRUE(guideButton->isChecked());
    m_window->enableNoviceMode(false);
    EXPECT_FALSE(guideButton->isChecked());
    const auto allHidden = [&] {
        return std::none_of(
            arrows.begin(), arrows.end(), [](GuidePointerWidget* a) { return a->isVisible(); });
    };
    EXPECT_TRUE(QTest::qWaitFor(allHidden, kHangGuardMs)) << "faded out, then hidden";

    // Switched on and off within 700 ms: both are announced at once, in order, and the
    // second switch does not drop the first one's fade-in.
    VL::Test::EventCounter counter(QEvent::Show);
    arrows[0]->installEventFilter(&counter);
    novice.clear();
    m_window->enableNoviceMode(true);
    m_window->enableNoviceMode(false);
    // The status frame's button follows each announcement and passes it on once more.
    ASSERT_GE(novice.count(), 2);
    EXPECT_TRUE(novice.first().at(0).toBool());
    EXPECT_FALSE(novice.last().at(0).toBool());
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.total() > 0; }, kHangGuardMs))
        << "waited for the first arrow to be shown by its fade-in";
    arrows[0]->removeEventFilter(&counter);
    ASSERT_TRUE(waitForIdle());
}

TEST_F(OndrixMainWndThreadedTest, TheOpenedWindowLooksAsIfEveryWidgetWerePolishedAfresh)
{
    // Widgets are polished while the window is built, some before their names, sheets,
    // properties or parents are final. What the user sees must not depend on that: polishing
    // every widget once more, under the rules that match it in the finished window, changes
    // nothing shown. (Without the guide arrows, which fade in on a timer of their own.)
    VLPluginMainWndParams params = productParams();
    params.showGuidingArrows = false;
    OndrixMainWnd& window = open(params);
    ASSERT_TRUE(waitForIdle());
    // OK shows enabled once the status frame has heard that the first preview is done, a
    // moment after the render itself: the window is looked at in that settled state.
    QPushButton* ok = window.centralPanel()->statusFrame()->okButton();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ok->isEnabled(); }, kHangGuardMs))
        << "waited for OK to be enabled";
    QCoreApplication::processEvents();
    const auto look = [&] {
        QMap<const QWidget*, QString> facts;
        const QList<QWidget*> widgets = window.findChildren<QWidget*>();
        for (const QWidget* w : widgets) {
            QString fact;
            QDebug(&fact) << w->metaObject()->className() << w->objectName();
            // A fading control (the strip's arrows, a card's tool bar) shows and hides on
            // timers of its own, so its look is compared whether or not it shows just now.
            if (w->isVisible() || dynamic_cast<const AbstractFadeControl*>(w))
                QDebug(&fact) << w->mapTo(&window, QPoint(0, 0)) << w->size()
                              << w->palette().color(QPalette::WindowText)
                              << w->palette().color(QPalette::Window) << w->styleSheet()
                              << w->autoFillBackground();
            // Hidden pop-up lists too: their frame decides where their rows will show.
            if (const auto* area = qobject_cast<const QAbstractScrollArea*>(w))
                QDebug(&fact) << area->frameWidth() << area->viewport()->pos();
            facts.insert(w, fact);
        }
        return facts;
    };
    const QMap<const QWidget*, QString> built = look();
    VL_RepolishTree(&window);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    const QMap<const QWidget*, QString> afresh = look();
    ASSERT_EQ(built.size(), afresh.size());
    int differences = 0;
    for (auto it = built.cbegin(); it != built.cend(); ++it) {
        if (afresh.value(it.key()) == it.value())
            continue;
        if (++differences <= 10)
            ADD_FAILURE() << "built:  " << it.value().toStdString()
                          << "\nafresh: " << afresh.value(it.key()).toStdString();
    }
    EXPECT_EQ(differences, 0);
}

TEST_F(OndrixMainWndThreadedTest, TheWindowOffersTheGeneralAndTransparencyPages)
{
    OndrixMainWnd& window = open();
    ASSERT_TRUE(waitForIdle());
    PreferencePageList pages = window.preferencePages();
    ASSERT_EQ(pages.size(), 2);
    const struct {
        const char* title;
        const char* icon;
        const char* page;
    } expected[] = {
        { "General", ":/images/preferences_cog.png", "VL::Preferences_General" },
        { "Transparency", ":/images/transparency_grid.png", "VL::Preferences_TransparencyGrid" },
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pages[i].title, QLatin1String(expected[i].title));
        EXPECT_EQ(pages[i].iconPath, QLatin1String(expected[i].icon));
        EXPECT_FALSE(pages[i].icon.isNull());
        ASSERT_NE(pages[i].page, nullptr);
        EXPECT_TRUE(pages[i].page->inherits(expected[i].page));
        EXPECT_EQ(pages[i].page->parent(), nullptr);
        delete pages[i].page;
    }
}

TEST_F(OndrixMainWndThreadedTest, OkRendersAtTheHighestQualityOnlyWithHighQualityOutput)
{
    struct Case {
        const char* name;
        bool highQuality;
        bool cancel;
        bool closes;
        int renders; ///< renders started by OK
    };
    const Case cases[] = {
        { "off: closes at once", false, false, true, 0 },
        { "on: renders the whole image at quality 3, then closes", true, false, true, 1 },
        { "on, cancelled: stays open", true, true, false, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VLPluginMainWndParams params = productParams();
        params.highQualityOutput = c.highQuality;
        OndrixMainWnd& window = open(params);
        ASSERT_TRUE(waitForIdle());
        OndrixCmdContext* context
            = dynamic_cast<OndrixCmdContext*>(window.getExecutionManager()->getContext());
        ASSERT_NE(context, nullptr);
        const int quality = context->masterParams().rendering.quality;
        ASSERT_NE(quality, 3);

        int started = 0;
        QList<int> qualities;
        QObject::connect(&window, &OndrixMainWnd::commandStarted, &window, [&] {
            ++started;
            qualities.append(context->masterParams().rendering.quality);
            QPushButton* ok = window.centralPanel()->statusFrame()->okButton();
            EXPECT_FALSE(ok->isEnabled()) << "OK is disabled while its render runs";
            EXPECT_TRUE(window.isPreparingResult());
            // Cancelled as the render starts: a cancel posted for later could come after a
            // render that is already done.
            if (c.cancel)
                window.getExecutionManager()->progressDialog()->reject();
        });
        // The view reports its state once the render has ended; the preparation is not over.
        int finishedWhilePreparing = 0;
        QObject::connect(&window, &OndrixMainWnd::commandFinished, &window, [&] {
            if (!window.isPreparingResult())
                return;
            ++finishedWhilePreparing;
            EXPECT_FALSE(window.centralPanel()->statusFrame()->okButton()->isEnabled())
                << "OK stays disabled until its preparation ends";
        });
        window.accept();
        EXPECT_EQ(started, c.renders);
        EXPECT_EQ(finishedWhilePreparing, c.renders);
        for (int q : qualities)
            EXPECT_EQ(q, 3);
        EXPECT_EQ(context->masterParams().rendering.quality, quality) << "restored";
        EXPECT_EQ(window.isVisible(), !c.closes);
        EXPECT_EQ(window.isAccepted(), c.closes);
        EXPECT_FALSE(window.isPreparingResult());
        if (!c.closes) {
            EXPECT_TRUE(window.centralPanel()->statusFrame()->okButton()->isEnabled());
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isCommandRunning(); }, kHangGuardMs))
            << "waited for the window's command to end";
        dropWindow();
    }
}

TEST_F(OndrixMainWndThreadedTest, HighQualityOutputWithoutACommandContextIsNotReady)
{
    // Without the application's images and commands the window has no execution manager.
    VL_SetWindowApplication(nullptr);
    m_app.reset();
    VLPluginMainWndParams params = productParams();
    params.highQualityOutput = true;
    OndrixMainWnd window(params);
    ASSERT_EQ(window.getExecutionManager(), nullptr);
    bool ready = true;
    window.prepareDocumentForSaving(&ready);
    EXPECT_FALSE(ready);
}

TEST_F(OndrixMainWndThreadedTest, ACloseDuringOksRenderCancelsItAndClosesAfterTheLoop)
{
    VLPluginMainWndParams params = productParams();
    params.highQualityOutput = true;
    OndrixMainWnd& window = open(params);
    ASSERT_TRUE(waitForIdle());
    QPointer<OndrixMainWnd> alive(&window);
    bool closedInsideTheLoop = false;
    QObject::connect(&window, &OndrixMainWnd::commandStarted, &window, [&] {
        QTimer::singleShot(0, &window, [&] {
            window.reject();
            closedInsideTheLoop = !window.isVisible();
            // A second OK while the first one runs is ignored.
            window.accept();
        });
    });
    window.accept();
    EXPECT_FALSE(closedInsideTheLoop);
    ASSERT_TRUE(alive);
    EXPECT_FALSE(window.isAccepted());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, kHangGuardMs))
        << "the close is answered after the loop";
    EXPECT_FALSE(window.isAccepted());
}

TEST_F(OndrixMainWndThreadedTest, ASecondWindowStartsWithModelsOfItsOwn)
{
    open();
    VLPresetManager::loadPresets(PresetKindGallery);
    ASSERT_TRUE(waitForIdle());
    QPointer<GenericPresetModel> firstModel
        = VLPresetManager::presetModel(PresetKindGallery, false);
    ASSERT_NE(firstModel, nullptr);
    const int galleries = firstModel->rowCount();
    dropWindow();
    EXPECT_EQ(firstModel, nullptr) << "the models went with their window";
    EXPECT_EQ(VLPresetManager::presetModel(PresetKindGallery, false), nullptr);

    OndrixMainWnd& second = open();
    VLPresetManager::loadPresets(PresetKindGallery);
    ASSERT_TRUE(waitForIdle());
    GenericPresetModel* secondModel = VLPresetManager::presetModel(PresetKindGallery, false);
    ASSERT_NE(secondModel, nullptr);
    EXPECT_EQ(secondModel->rowCount(), galleries) << "reloaded";
    EXPECT_EQ(second.centralPanel()->generatorPanel()->window(), &second);
    saveWindowScreenshot(second, QStringLiteral("ondrix-main-window-second.png"));
}

TEST_F(OndrixMainWndThreadedTest, BothThemesShowEveryTextReadablyAndNoHorizontalScrollBar)
{
    OndrixMainWnd& window = open();
    ASSERT_TRUE(waitForIdle()) << "the preview renders";
    window.resize(1280, 860);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.width() == 1280; }));
    // The pictures show the preset cards with their thumbnails.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return presetThumbnailsShown(window); }, kThumbnailsPatienceMs));
    StyleSheetEditor* editor = window.getStyleSheetEditor();
    ASSERT_NE(editor, nullptr);
    // Under a sheet the application answers Qt's sheet style; the window's own is its child.
    auto* style = qApp->findChild<VantorelStyle*>();
    ASSERT_NE(style, nullptr);

    struct Theme {
        const char* sheet;
        const char* screenshot;
        bool darkShadow;
    };
    // Light first: the dark sheet, the window's own, comes back at the end.
    const Theme themes[] = {
        { "Vantorel light", "ondrix-main-window-light.png", false },
        { "Vantorel", "ondrix-main-window-dark.png", true },
    };
    for (const Theme& theme : themes) {
        SCOPED_TRACE(theme.sheet);
        editor->loadStyleSheet(QString::fromLatin1(theme.sheet));
        EXPECT_EQ(style->darkShadow(), theme.darkShadow);
        // The new sheet's sizes reach the layouts through posted requests.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        const QImage shot = saveScreenshot(&window, QString::fromLatin1(theme.screenshot));

        // The sheet moved the panels, not the window: the guide arrows followed them.
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(nearItsPlace(window, i));

        // Every panel fits its box across: no scroll area shows a horizontal bar.
        for (QScrollArea* area : window.centralPanel()->findChildren<QScrollArea*>()) {
            if (!area->isVisibleTo(&window))
                continue;
            EXPECT_FALSE(area->horizontalScrollBar()->isVisible())
                << "the scroll area of " << area->widget()->metaObject()->className() << " is "
                << area->viewport()->width() << " wide for "
                << area->widget()->minimumSizeHint().width();
        }

        // The kit's glyphs on the panels' ground take the ink of the theme: the folding
        // arrows and the spin-combos' arrows.
        const QString darkInk = theme.darkShadow ? QString() : QStringLiteral("_dark");
        int glyphs = 0;
        for (CollapsibleWidgetHeader* header :
            window.centralPanel()->findChildren<CollapsibleWidgetHeader*>()) {
            if (qobject_cast<GroupWidgetHeader*>(header) != nullptr)
                continue; // on the headers' own ground
            for (const bool collapsed : { true, false }) {
                if (QLabel* arrow = header->arrowLabel(collapsed)) {
                    ++glyphs;
                    EXPECT_TRUE(arrow->styleSheet().contains(
                        header->arrowImageName(collapsed) + darkInk + QStringLiteral(".png")))
                        << arrow->styleSheet().toStdString();
                }
            }
        }
        for (PopupSliderCombo* combo : window.centralPanel()->findChildren<PopupSliderCombo*>()) {
            ++glyphs;
            EXPECT_EQ(combo->arrowButton()->styleSheet().contains(QStringLiteral("_dark")),
                !theme.darkShadow)
                << combo->arrowButton()->styleSheet().toStdString();
        }
        EXPECT_GT(glyphs, 10);

        // The glyphs drawn on the panels' and the tool bar's grounds stand out from them: the
        // strongest pixel of each against the ground around it, at a ratio of 3 at least. The
        // dark sheet's grips stay as faint as they were drawn for it.
        const std::vector<std::pair<QString, QRect>> groundGlyphs
            = ondrix_main_wnd_threaded_test::groundGlyphs(window);
        QStringList kinds;
        for (const auto& [name, rect] : groundGlyphs) {
            kinds << name.section(QLatin1Char(' '), 0, 0);
            if (theme.darkShadow && name == QLatin1String("grip"))
                continue;
            const QColor ground = groundOf(shot, rect.adjusted(-2, -2, 2, 2));
            EXPECT_GE(strongestContrast(shot, rect, ground), 3.0)
                << name.toStdString() << " on " << ground.name().toStdString();
        }
        for (const char* kind : { "tool", "padlock", "scale", "phase", "bending", "grip" })
            EXPECT_TRUE(kinds.contains(QLatin1String(kind))) << kind << " was found";

        // The galleries list shows its current gallery whole, below the tool's header (whose
        // bottom border line may cover a list's first pixel row, as the dark sheet has it).
        auto* galleries = window.findChild<QListView*>(QStringLiteral("effView"));
        ASSERT_NE(galleries, nullptr);
        ASSERT_TRUE(galleries->currentIndex().isValid());
        const QRect row = galleries->visualRect(galleries->currentIndex())
                              .translated(galleries->viewport()->mapTo(&window, QPoint(0, 0)));
        const QRect viewport(
            galleries->viewport()->mapTo(&window, QPoint(0, 0)), galleries->viewport()->size());
        EXPECT_TRUE(viewport.contains(row)) << "row at " << row.y() << ", list at " << viewport.y();
        // The tool holds the list's frame and the header.
        QWidget* tool = galleries->parentWidget()->parentWidget();
        int headers = 0;
        for (QWidget* strip : tool->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!strip->inherits("VL::EffHeader"))
                continue;
            ++headers;
            const int bottom = strip->mapTo(&window, QPoint(0, strip->height() - 1)).y();
            EXPECT_LE(bottom - row.top() + 1, 1) << "the header covers the current gallery";
        }
        EXPECT_EQ(headers, 1);
        EXPECT_EQ(galleries->verticalScrollBar()->value(), 0) << "the list starts at the top";

        // Every enabled text stands out from the ground it is drawn on: a contrast ratio of
        // at least 3 between its colour and the most frequent colour around it.
        int checked = 0;
        for (QWidget* widget : window.findChildren<QWidget*>()) {
            const QString text = plainText(widget);
            if (text.trimmed().isEmpty() || !widget->isVisibleTo(&window) || !widget->isEnabled())
                continue;
            const QRect rect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
            if (!shot.rect().contains(rect.center()))
                continue;
            const QColor ink = widget->palette().color(widget->foregroundRole());
            const QColor ground = groundOf(shot, rect);
            ++checked;
            EXPECT_GE(contrastRatio(ink, ground), 3.0)
                << widget->metaObject()->className() << " \"" << text.toStdString() << "\" ("
                << widget->objectName().toStdString() << ") in " << ink.name().toStdString()
                << " on " << ground.name().toStdString();
        }
        EXPECT_GT(checked, 20) << "the window's labels and buttons were found";
    }
}

TEST_F(OndrixMainWndThreadedTest, AnActivationChangePaintsOnlyTheLinksOnce)
{
    // The style's link colour differs between the active and the inactive group, and nothing
    // else does: a change of activation paints again what draws links (with what lies under
    // them), each widget once, and leaves the rest of the window as it is.
    OndrixMainWnd& window = open();
    ASSERT_TRUE(waitForIdle()) << "the preview renders";
    ASSERT_FALSE(window.palette().isEqual(QPalette::Active, QPalette::Inactive));
    auto* link = new QLabel(QStringLiteral("<a href=\"#home\">home</a>"), window.centralPanel());
    link->show();
    auto* plain = new QLabel(QStringLiteral("home"), window.centralPanel());
    plain->move(0, 30);
    plain->show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);

    VL::Test::EventCounter counter(QEvent::Paint);
    // Active to begin with, whatever the display did so far.
    QApplication::setActiveWindow(&window);
    for (const bool activate : { false, true }) {
        SCOPED_TRACE(activate ? "activated" : "deactivated");
        // Paints already asked for are done first; then the change's paint alone, at once.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        counter.counts.clear();
        qApp->installEventFilter(&counter);
        QApplication::setActiveWindow(activate ? &window : nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        qApp->removeEventFilter(&counter);

        EXPECT_EQ(counter.of(link), 1);
        EXPECT_EQ(counter.of(plain), 0);
        // Away from the link (and from the view, which takes the focus), nothing is painted.
        EXPECT_EQ(counter.of(window.centralPanel()->generatorPanel()), 0);
        EXPECT_TRUE(window.updatesEnabled());
        EXPECT_TRUE(window.centralPanel()->updatesEnabled()) << "the held updates come back";
        std::string paintedAgain;
        for (const auto& [widget, paints] : counter.counts)
            if (paints > 1)
                paintedAgain += std::string(" ") + widget->metaObject()->className();
        EXPECT_TRUE(paintedAgain.empty()) << "painted more than once:" << paintedAgain;
    }
}

} // namespace

} // namespace VL::Test
