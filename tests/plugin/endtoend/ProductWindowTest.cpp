// The product's window from end to end: the stand-in host runs the built library in process
// and a timer drives its window the way a user does. Every preset of the built-in galleries is
// picked in turn in the side panel: the panels show its values, the preview shows a picture,
// and once the panels' write-back settles the preset is not marked changed and the history
// holds one entry for it. OK renders what a replay of the recorded values renders without the
// window; a second window in the same process reloads the presets and restores the gallery.
//
// The library has its own copies of the window's classes: widgets and models are found by
// their class names and reached through Qt's own interfaces only.

#include "LoadedPluginTest_p.h"
#include "OXHost.h"
#include "OndrixApp.h"
#include "OndrixCmdContext.h"
#include "TestScreenshots.h"
#include "WindowAnswerer.h"
#include "WindowWaits.h"

#include "EG_Preset.h"
#include "Parameter.h"
#include "Settings.h"
#include "VLPresetManager.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QListWidget>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace product_window_test {

using VL::Test::kHangGuardMs;
using VL::Test::saveScreenshot;

const char* const kMainWindow = "VL::VLPluginMainWnd";

/// A document of the built-in canvas's proportions, by default small so that every preview
/// renders quickly.
OXHostDocument canvas(int width = 160, int height = 100) { return greyCanvas(width, height); }

// ---- What the built-in galleries hold, read in this process ---------------------------------

/// The values one preset puts into the panels, as the panels' widgets show them.
struct PanelValues {
    double frequency1X = 0; ///< curve 1, two decimals
    double frequency2Y = 0; ///< curve 2, two decimals
    int phase1X = 0; ///< curve 1, degrees
    int phase2Y = 0; ///< curve 2, degrees
    int balanceX = 0; ///< percent
    int bending = 0; ///< percent
    int areaShape = 0; ///< row of the shape list
    int fuzziness = 0; ///< percent
    int intensity = 0;
    int colorBoost = 0; ///< percent
    bool operator==(const PanelValues&) const = default;
};

std::ostream& operator<<(std::ostream& out, const PanelValues& v)
{
    return out << "{frequencies " << v.frequency1X << ", " << v.frequency2Y << "; phases "
               << v.phase1X << ", " << v.phase2Y << "; balance " << v.balanceX << "; bending "
               << v.bending << "; shape " << v.areaShape << "; fuzziness " << v.fuzziness
               << "; intensity " << v.intensity << "; colour boost " << v.colorBoost << "}";
}

/// A parameter's value (type double or int); 0 when the node or the parameter is missing.
template <class T> T valueOf(const VL::Settings* node, const char* name)
{
    T value = 0;
    const VL::Parameter* p = node ? node->getParameter(name) : nullptr;
    if (p)
        p->getValue(value);
    return value;
}
int percent(double fraction) { return int(std::lround(fraction * 100.0)); }
int degrees(double radians) { return int(std::lround(radians * 180.0 / 3.14159265358979)); }
double hundredths(double value) { return std::round(value * 100.0) / 100.0; }

/// What the panels show for a settings tree of the product.
PanelValues panelValuesOf(const VL::Settings& tree)
{
    const VL::Settings* generator = tree.getChild("Generator", 0);
    const VL::Settings* curve1 = generator ? generator->getChild("Curve", 0) : nullptr;
    const VL::Settings* curve2 = generator ? generator->getChild("Curve", 1) : nullptr;
    const VL::Settings* area = tree.getChild("Working area", 0);
    const VL::Settings* rendering = tree.getChild("Rendering", 0);
    PanelValues v;
    v.frequency1X = hundredths(valueOf<double>(curve1, "Frequency x"));
    v.frequency2Y = hundredths(valueOf<double>(curve2, "Frequency y"));
    v.phase1X = degrees(valueOf<double>(curve1, "Phase x"));
    v.phase2Y = degrees(valueOf<double>(curve2, "Phase y"));
    v.balanceX = percent(valueOf<double>(generator, "Balance x"));
    v.bending = percent(valueOf<double>(generator, "Bending"));
    v.areaShape = valueOf<int>(area, "Area shape");
    v.fuzziness = percent(valueOf<double>(area, "Edge fuzziness"));
    v.intensity = valueOf<int>(rendering, "Intensity");
    v.colorBoost = percent(valueOf<double>(rendering, "Color boost"));
    return v;
}

/// Every built-in gallery by name ("Animals"), with the panel values of each preset by name.
using GalleryValues = std::map<QString, std::map<QString, PanelValues>>;

GalleryValues builtInGalleryValues()
{
    VL::OndrixApp app;
    GalleryValues out;
    const QDir folder(VL::VLPresetManager::resourceFolder(VL::PresetKindGallery));
    for (const QFileInfo& info : folder.entryInfoList({ QStringLiteral("*.ffx") }, QDir::Files)) {
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QDomDocument document;
        if (!document.setContent(file.readAll()))
            continue;
        std::map<QString, PanelValues>& presets = out[info.completeBaseName()];
        for (QDomElement e = document.documentElement().firstChildElement(QStringLiteral("preset"));
             !e.isNull(); e = e.nextSiblingElement(QStringLiteral("preset"))) {
            // Read onto a fresh context's tree, as the window reads it onto the edited tree.
            VL::OndrixCmdContext reference;
            VL::EG_Preset preset(reference.getSettings(), nullptr);
            preset.readElement(e);
            if (preset.settings())
                presets[preset.name()] = panelValuesOf(*preset.settings());
        }
    }
    return out;
}

// ---- The window as a user sees it -----------------------------------------------------------

QWidget* childInheriting(QObject* root, const char* className, const char* objectName = nullptr)
{
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (w->inherits(className)
            && (objectName == nullptr || w->objectName() == QLatin1String(objectName)))
            return w;
    }
    return nullptr;
}

template <class T> T* namedChild(QObject* root, const char* name)
{
    QObject* holder = root ? root->findChild<QObject*>(QLatin1String(name)) : nullptr;
    if (holder == nullptr)
        return nullptr;
    if (auto* self = qobject_cast<T*>(holder))
        return self;
    return holder->findChild<T*>();
}

/// The list view (visible) whose model, or the model behind its proxy, is of the given class.
QAbstractItemView* viewOfModel(QWidget& window, const char* modelClass)
{
    for (QAbstractItemView* view : window.findChildren<QAbstractItemView*>()) {
        const QAbstractItemModel* model = view->isVisible() ? view->model() : nullptr;
        while (auto* proxy = qobject_cast<const QAbstractProxyModel*>(model))
            model = proxy->sourceModel();
        if (model && model->inherits(modelClass))
            return view;
    }
    return nullptr;
}

/// A display text without the preset count the gallery list adds: "Animals (24)".
QString galleryName(const QString& text)
{
    const qsizetype open = text.lastIndexOf(QStringLiteral(" ("));
    return open > 0 && text.endsWith(QLatin1Char(')')) ? text.left(open) : text;
}

/// Records what the window tells of its renders and submissions.
struct WindowSignals {
    explicit WindowSignals(QWidget& window)
        : submitted(&window, SIGNAL(commandSettingsSubmitted()))
        , finished(&window, SIGNAL(commandFinished(bool)))
        , started(&window, SIGNAL(commandStarted()))
    {
    }
    /// Renders of the whole preview finished so far.
    int completeRenders() const
    {
        int n = 0;
        for (const QList<QVariant>& args : finished)
            n += args.value(0).toBool() ? 1 : 0;
        return n;
    }
    QSignalSpy submitted;
    QSignalSpy finished;
    QSignalSpy started;
};

/// The values the window's panels show.
std::optional<PanelValues> shownValues(QWidget& window)
{
    QWidget* generator = childInheriting(&window, "VL::Controls_OX_Generator");
    QWidget* area = childInheriting(&window, "VL::Controls_OX_Grid");
    QWidget* rendering = childInheriting(&window, "VL::Controls_OX_Rendering");
    if (!generator || !area || !rendering)
        return std::nullopt;
    QObject* curve1 = generator->findChild<QObject*>(QStringLiteral("curve1"));
    QObject* curve2 = generator->findChild<QObject*>(QStringLiteral("curve2"));
    auto* frequency1X = namedChild<QDoubleSpinBox>(curve1, "frequencyX");
    auto* frequency2Y = namedChild<QDoubleSpinBox>(curve2, "frequencyY");
    auto* phase1X = namedChild<QSpinBox>(curve1, "phaseX");
    auto* phase2Y = namedChild<QSpinBox>(curve2, "phaseY");
    auto* balanceX = namedChild<QSpinBox>(generator, "balanceXValue");
    auto* bending = namedChild<QSpinBox>(generator, "bendingValue");
    auto* shapes = area->findChild<QListWidget*>();
    auto* fuzziness = area->findChild<QSpinBox*>();
    auto* intensity = namedChild<QSpinBox>(rendering, "intensity");
    auto* colorBoost = namedChild<QSpinBox>(rendering, "colorBoostValue");
    if (!frequency1X || !frequency2Y || !phase1X || !phase2Y || !balanceX || !bending || !shapes
        || !fuzziness || !intensity || !colorBoost)
        return std::nullopt;
    PanelValues v;
    v.frequency1X = hundredths(frequency1X->value());
    v.frequency2Y = hundredths(frequency2Y->value());
    v.phase1X = phase1X->value();
    v.phase2Y = phase2Y->value();
    v.balanceX = balanceX->value();
    v.bending = bending->value();
    v.areaShape = shapes->currentRow();
    v.fuzziness = fuzziness->value();
    v.intensity = intensity->value();
    v.colorBoost = colorBoost->value();
    return v;
}

/// Everything the three parameter panels show, widget by widget in tree order ("name=value"
/// with the name of the widget or of the nearest named parent): spin boxes' texts, sliders,
/// check boxes and list and combo rows. A zoom widget's slider is left out: it stays where it
/// is while the zoom moves less than half a step, so its position depends on the way there.
QStringList panelSnapshot(QWidget& window)
{
    auto named = [](QWidget* w) {
        for (QObject* o = w; o; o = o->parent())
            if (!o->objectName().isEmpty() && !o->objectName().startsWith(QLatin1String("qt_")))
                return o->objectName();
        return QString();
    };
    auto inZoomWidget = [](QWidget* w) {
        for (QObject* o = w; o; o = o->parent())
            if (o->inherits("VL::ZoomWidget"))
                return true;
        return false;
    };
    QStringList out;
    for (const char* panelClass :
        { "VL::Controls_OX_Generator", "VL::Controls_OX_Grid", "VL::Controls_OX_Rendering" }) {
        QWidget* panel = childInheriting(&window, panelClass);
        if (!panel)
            continue;
        for (QWidget* w : panel->findChildren<QWidget*>()) {
            QString value;
            if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
                value = spin->text();
            else if (auto* slider = qobject_cast<QAbstractSlider*>(w)) {
                if (inZoomWidget(w))
                    continue;
                value = QString::number(slider->value());
            } else if (auto* check = qobject_cast<QCheckBox*>(w))
                value = QString::number(check->isChecked());
            else if (auto* list = qobject_cast<QListWidget*>(w))
                value = QString::number(list->currentRow());
            else if (auto* combo = qobject_cast<QComboBox*>(w))
                value = QString::number(combo->currentIndex());
            else
                continue;
            out << named(w) + QLatin1Char('=') + value;
        }
    }
    return out;
}

/// The entries where two snapshots differ, for a failure message.
std::string snapshotDifference(const QStringList& actual, const QStringList& expected)
{
    if (actual.size() != expected.size())
        return "another number of widgets";
    std::string out;
    for (qsizetype i = 0; i < actual.size(); ++i)
        if (actual[i] != expected[i])
            out += actual[i].toStdString() + " instead of " + expected[i].toStdString() + "; ";
    return out;
}

/// The processed picture as the view shows it: the part of the view that differs from the
/// view's background (its top left pixel).
QImage viewPicture(QWidget& window)
{
    QWidget* view = childInheriting(&window, "VL::VLDibView");
    if (!view)
        return QImage();
    const QImage all = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb background = all.pixel(0, 0);
    QRect picture;
    for (int y = 0; y < all.height(); ++y)
        for (int x = 0; x < all.width(); ++x)
            if (all.pixel(x, y) != background)
                picture |= QRect(x, y, 1, 1);
    // A margin of 4 pixels keeps the frame and shadow out.
    return all.copy(picture.adjusted(4, 4, -4, -4));
}

/// How many colours the picture holds, counted up to `enough`.
int colourCount(const QImage& picture, int enough)
{
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            colours.insert(picture.pixel(x, y));
            if (colours.size() >= enough)
                return enough;
        }
    return int(colours.size());
}

/// Clicks the row of a list view as a user does.
void clickRow(QAbstractItemView& view, int row)
{
    const QModelIndex index = view.model()->index(row, 0);
    view.scrollTo(index);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(index).center());
}

/// Waits until the panels' write-back after a change reached the window and the render it
/// started shows the whole preview.
::testing::AssertionResult settleAfterChange(WindowSignals& seen, qsizetype submittedBefore)
{
    if (!QTest::qWaitFor([&] { return seen.submitted.size() > submittedBefore; }, kHangGuardMs))
        return ::testing::AssertionFailure() << "the panels wrote nothing back";
    const int rendersBefore = seen.completeRenders();
    if (!QTest::qWaitFor([&] { return seen.completeRenders() > rendersBefore; }, kHangGuardMs))
        return ::testing::AssertionFailure() << "the preview was not rendered";
    return ::testing::AssertionSuccess();
}

/// Waits until the window showed a whole preview and has nothing left to do: no panel's change
/// waits to be written back (the working-area panel writes back once after every showing), no
/// render waits for its launch delay or runs, every render started has reported its end, and
/// what the last one posted has been delivered without starting anything new.
::testing::AssertionResult settleQuietly(QWidget& window, WindowSignals& seen)
{
    if (window.metaObject()->indexOfProperty("renderPending") < 0)
        return ::testing::AssertionFailure() << "the window does not tell its pending render";
    if (!QTest::qWaitFor([&] { return seen.completeRenders() > 0; }, kHangGuardMs))
        return ::testing::AssertionFailure() << "no preview";
    const auto heard = [&] { return seen.submitted.size() + seen.finished.size() + seen.started.size(); };
    const auto quiet = [&] {
        return !window.property("renderPending").toBool()
            && seen.started.size() == seen.finished.size();
    };
    QElapsedTimer guard;
    guard.start();
    while (guard.elapsed() < kHangGuardMs) {
        if (!QTest::qWaitFor(quiet, kHangGuardMs))
            return ::testing::AssertionFailure() << "a render never finished";
        const qsizetype before = heard();
        QCoreApplication::processEvents();
        if (quiet() && heard() == before)
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the window never came to rest";
}

/// Ctrl+Z or Ctrl+Y on the window.
void historyStep(QWidget& window, bool undo)
{
    QTest::keyClick(&window, undo ? Qt::Key_Z : Qt::Key_Y, Qt::ControlModifier);
}

class ProductWindowTest : public StoreClearedPluginTest {
protected:
    /// A run from the filter menu with the window: `drive` works the window, then OK.
    int16_t runWithWindow(
        const VL::Test::WindowAnswerer::Step& drive, const OXHostDocument& document = canvas())
    {
        VL::Test::WindowAnswerer answer(kMainWindow, "accept", drive);
        host().setDocument(document);
        const int16_t result = host().runMenu();
        EXPECT_EQ(answer.answered(), 1) << "the window was shown once";
        return result;
    }

    /// What OK rendered into `original` equals a run without the window replaying what Finish
    /// recorded.
    void expectReplayRendersTheSame(const OXHostDocument& original = canvas())
    {
        ASSERT_TRUE(host().recordedDescriptor().has_value()) << "Finish recorded nothing";
        const OXHostDescriptor recorded = *host().recordedDescriptor();
        const OXHostDocument accepted = host().document();
        EXPECT_NE(accepted, original) << "OK rendered nothing";
        host().setDocument(original);
        ASSERT_EQ(host().runReplay(recorded, OX_PLAY_NO_DIALOG), 0);
        EXPECT_EQ(host().document(), accepted) << "the replay renders another picture";
    }
};

TEST_F(ProductWindowTest, EveryPresetOfEveryGalleryShowsRendersAndSettles)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "the walk through every preset runs once, on the X server";
    const GalleryValues expected = builtInGalleryValues();
    ASSERT_EQ(expected.size(), 13u) << "the built-in galleries";

    int picked = 0;
    const int16_t result = runWithWindow(
        [&](QWidget& window) {
            WindowSignals seen(window);
            ASSERT_TRUE(settleQuietly(window, seen));
            // What the panels showed after each entry of the history, the opening's first.
            std::vector<QStringList> shown { panelSnapshot(window) };
            ASSERT_FALSE(shown.back().isEmpty()) << "the window shows no parameter panel";
            QImage previousPicture = viewPicture(window);

            QAbstractItemView* galleries = viewOfModel(window, "VL::EffectModel");
            ASSERT_NE(galleries, nullptr) << "no gallery list";
            ASSERT_EQ(galleries->model()->rowCount(), 13);
            for (int g = 0; g < galleries->model()->rowCount(); ++g) {
                const QString gallery
                    = galleryName(galleries->model()->index(g, 0).data().toString());
                SCOPED_TRACE(gallery.toStdString());
                const auto values = expected.find(gallery);
                ASSERT_NE(values, expected.end()) << "not a built-in gallery";
                clickRow(*galleries, g);
                QAbstractItemView* strip = nullptr;
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] {
                        strip = viewOfModel(window, "VL::PresetModel");
                        return strip && strip->model()->rowCount() == int(values->second.size());
                    },
                    kHangGuardMs))
                    << "the strip does not list the gallery's presets";
                QAbstractItemModel* presets = strip->model();
                for (int p = 0; p < presets->rowCount(); ++p) {
                    const QString name = presets->index(p, 0).data().toString();
                    SCOPED_TRACE(name.toStdString());
                    const auto preset = values->second.find(name);
                    ASSERT_NE(preset, values->second.end()) << "not a preset of the gallery";

                    const qsizetype submittedBefore = seen.submitted.size();
                    clickRow(*strip, p);
                    ASSERT_TRUE(settleAfterChange(seen, submittedBefore));
                    ++picked;

                    EXPECT_EQ(shownValues(window), std::optional<PanelValues>(preset->second));
                    // Every built-in preset renders unlike the others.
                    const QImage picture = viewPicture(window);
                    EXPECT_EQ(colourCount(picture, 16), 16) << "the preview is uniform";
                    if (colourCount(picture, 16) < 16)
                        saveScreenshot(picture, QStringLiteral("uniform-") + name + ".png");
                    EXPECT_NE(picture, previousPicture) << "the preview shows the preset before";
                    previousPicture = picture;
                    EXPECT_EQ(presets->index(p, 0).data().toString(), name)
                        << "marked changed once the write-back settled";
                    shown.push_back(panelSnapshot(window));
                }

                // One history entry per preset: undo steps back through the gallery's presets to
                // the one before them, redo forward again.
                const int steps = presets->rowCount();
                const int last = int(shown.size()) - 1;
                for (int i = 1; i <= steps; ++i) {
                    historyStep(window, true);
                    const QStringList now = panelSnapshot(window);
                    EXPECT_TRUE(now == shown[size_t(last - i)])
                        << "undo " << i << ": " << snapshotDifference(now, shown[size_t(last - i)]);
                }
                for (int i = steps - 1; i >= 0; --i) {
                    historyStep(window, false);
                    const QStringList now = panelSnapshot(window);
                    EXPECT_TRUE(now == shown[size_t(last - i)])
                        << "redo to " << i << ": "
                        << snapshotDifference(now, shown[size_t(last - i)]);
                }
                ASSERT_TRUE(settleQuietly(window, seen));
                EXPECT_EQ(viewPicture(window), previousPicture)
                    << "the preview after undo and redo";
            }
            saveScreenshot(&window, QStringLiteral("product-window-last-preset.png"));
        },
        canvas(480, 300));
    ASSERT_EQ(result, 0);
    int all = 0;
    for (const auto& [gallery, presets] : expected)
        all += int(presets.size());
    EXPECT_EQ(picked, all) << "every preset was picked";
    expectReplayRendersTheSame(canvas(480, 300));
}

TEST_F(ProductWindowTest, ASecondWindowReloadsThePresetsAndRestoresTheGallery)
{
    constexpr int kGallery = 5;
    constexpr int kPreset = 2;
    QPointer<QAbstractItemModel> firstModel;
    QString pickedGallery;
    QStringList pickedPresets;
    ASSERT_EQ(runWithWindow([&](QWidget& window) {
        WindowSignals seen(window);
        ASSERT_TRUE(settleQuietly(window, seen));
        QAbstractItemView* galleries = viewOfModel(window, "VL::EffectModel");
        ASSERT_NE(galleries, nullptr) << "no gallery list";
        ASSERT_GT(galleries->model()->rowCount(), kGallery);
        firstModel = galleries->model();
        pickedGallery = galleries->model()->index(kGallery, 0).data().toString();
        clickRow(*galleries, kGallery);
        QAbstractItemView* strip = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                strip = viewOfModel(window, "VL::PresetModel");
                return strip && strip->model()->rowCount() > kPreset;
            },
            kHangGuardMs))
            << "waited for the strip to list the gallery's presets";
        for (int p = 0; p < strip->model()->rowCount(); ++p)
            pickedPresets << strip->model()->index(p, 0).data().toString();
        const qsizetype submittedBefore = seen.submitted.size();
        clickRow(*strip, kPreset);
        ASSERT_TRUE(settleAfterChange(seen, submittedBefore));
    }),
        0);
    expectReplayRendersTheSame();
    EXPECT_TRUE(firstModel.isNull()) << "the first window's gallery model outlived it";

    ASSERT_EQ(runWithWindow([&](QWidget& window) {
        WindowSignals seen(window);
        ASSERT_TRUE(settleQuietly(window, seen));
        QAbstractItemView* galleries = viewOfModel(window, "VL::EffectModel");
        ASSERT_NE(galleries, nullptr) << "no gallery list";
        EXPECT_EQ(galleries->model()->rowCount(), 13) << "the galleries were not reloaded";
        EXPECT_EQ(galleries->currentIndex().row(), kGallery) << "the gallery was not restored";
        EXPECT_EQ(galleries->currentIndex().data().toString(), pickedGallery);
        QAbstractItemView* strip = viewOfModel(window, "VL::PresetModel");
        ASSERT_NE(strip, nullptr) << "no preset strip";
        QStringList listed;
        for (int p = 0; p < strip->model()->rowCount(); ++p)
            listed << strip->model()->index(p, 0).data().toString();
        EXPECT_EQ(listed, pickedPresets) << "the strip shows another gallery";
        saveScreenshot(&window, QStringLiteral("product-window-second.png"));
    }),
        0);
}

TEST_F(ProductWindowTest, TheWindowAfterItsFirstPreview)
{
    // The picture of the README (window_screenshot.sh copies it into docs/): the built-in
    // canvas's proportions, the window as it opens.
    ASSERT_EQ(runWithWindow(
                  [&](QWidget& window) {
                      WindowSignals seen(window);
                      ASSERT_TRUE(settleQuietly(window, seen));
                      EXPECT_TRUE(shownValues(window).has_value()) << "a panel is missing";
                      QWidget* side = childInheriting(&window, "VL::EffectsPanel");
                      ASSERT_NE(side, nullptr) << "no side panel";
                      EXPECT_TRUE(side->isVisible());
                      // The first window of a freshly loaded module has its images too.
                      for (QToolBar* bar : window.findChildren<QToolBar*>()) {
                          for (QAction* action : bar->actions()) {
                              if (!action->isSeparator() && action->isVisible()) {
                                  EXPECT_FALSE(action->icon().isNull())
                                      << action->text().toStdString() << " has no icon";
                              }
                          }
                      }
                      EXPECT_EQ(colourCount(viewPicture(window), 16), 16) << "uniform";
                      saveScreenshot(&window, QStringLiteral("product-window.png"));
                  },
                  canvas(640, 400)),
        0);
}

} // namespace
