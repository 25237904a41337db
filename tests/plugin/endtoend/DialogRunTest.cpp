// The library's window from end to end: the stand-in host runs the built library in process,
// in this program's QApplication, and a timer answers the window (found by its class name)
// the way a user would. What the window accepted is what Start renders and Finish records.

#include "LoadedPluginTest_p.h"
#include "OXHost.h"
#include "QtTestEnvironment.h"
#include "TestScreenshots.h"
#include "WindowAnswerer.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QProgressBar>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace dialog_run_test {

using VL::Test::saveScreenshot;

[[maybe_unused]] ::testing::Environment* const s_qt
    = ::testing::AddGlobalTestEnvironment(new VL::Test::QtTestEnvironment);

const char* const kMainWindow = "VL::VLPluginMainWnd";
const uint32_t kIntensity = oxhostKey("Intn");
const uint32_t kFrequency1 = oxhostKey("c1Fx");
const uint32_t kFrequency2 = oxhostKey("c2Fx");

/// Shares of the picture's pixels that are clearly blue (the rendered artwork) and that are
/// the canvas's grey (not rendered yet); the view's surroundings are neither.
struct PictureShares {
    double blue = 0;
    double canvas = 0;
};

PictureShares shares(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    qint64 blue = 0, canvasGrey = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            blue += qBlue(c) > qRed(c) + 60 ? 1 : 0;
            canvasGrey
                += qAbs(qRed(c) - 230) < 6 && qAbs(qGreen(c) - 230) < 6 && qAbs(qBlue(c) - 230) < 6
                ? 1
                : 0;
        }
    const double all = image.isNull() ? 1.0 : double(image.width()) * image.height();
    return { double(blue) / all, double(canvasGrey) / all };
}

/// True once the window's view shows the processed picture rendered all over.
bool previewRendered(QWidget& window)
{
    QWidget* view = nullptr;
    for (QWidget* child : window.findChildren<QWidget*>())
        if (child->inherits("VL::VLDibView"))
            view = child;
    if (view == nullptr)
        return false;
    const PictureShares seen = shares(view->grab().toImage());
    return seen.blue > 0 && seen.canvas == 0;
}

class DialogRunTest : public StoreClearedPluginTest {
protected:
    /// A run from the filter menu with the window, answered by `slot` after `before`.
    int16_t runWithWindow(const char* slot, VL::Test::WindowAnswerer::Step before = {},
        const OXHostDocument& document = greyCanvas(48, 32))
    {
        VL::Test::WindowAnswerer answer(kMainWindow, slot, std::move(before));
        host().setDocument(document);
        const int16_t result = host().runMenu();
        EXPECT_EQ(answer.answered(), 1) << "the window was shown once";
        return result;
    }
    /// A run without the window, replaying `descriptor`.
    int16_t runSilent(const OXHostDescriptor& descriptor = {},
        const OXHostDocument& document = greyCanvas(48, 32))
    {
        host().setDocument(document);
        return host().runReplay(descriptor, OX_PLAY_NO_DIALOG);
    }

    std::optional<double> recordedReal(uint32_t key) const
    {
        const auto& recorded = host().recordedDescriptor();
        const OXHostDescriptorItem* item = recorded ? recorded->find(key) : nullptr;
        return item ? std::optional<double>(item->real) : std::nullopt;
    }
    std::optional<int32_t> recordedInteger(uint32_t key) const
    {
        const auto& recorded = host().recordedDescriptor();
        const OXHostDescriptorItem* item = recorded ? recorded->find(key) : nullptr;
        return item ? std::optional<int32_t>(item->integer) : std::nullopt;
    }
};

TEST_F(DialogRunTest, OkWritesTheAcceptedResultAndCancelLeavesTheDocumentUntouched)
{
    const OXHostDocument original = greyCanvas(48, 32);
    ASSERT_EQ(runSilent(), 0);
    const OXHostDocument silent = host().document();
    ASSERT_NE(silent, original);

    struct Case {
        const char* name;
        const char* slot;
        bool waitForThePreview;
        int16_t expected;
    };
    const Case cases[] = {
        { "OK at once: rendered by Start", "accept", false, 0 },
        { "OK after the preview: rendered again at the host's quality", "accept", true, 0 },
        { "Cancel", "reject", false, OX_RESULT_USER_CANCELLED },
        { "Cancel after the preview", "reject", true, OX_RESULT_USER_CANCELLED },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int16_t result = runWithWindow(c.slot, [&](QWidget& window) {
            if (c.waitForThePreview) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return previewRendered(window); }, 20000))
                    << "the preview shows the rendered artwork";
            }
        });
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(host().document(), c.expected == 0 ? silent : original);
    }
}

TEST_F(DialogRunTest, TheWindowShowsTheRenderedPicture)
{
    // The picture for the README: the built-in canvas's proportions at a small size.
    const int16_t result = runWithWindow(
        "accept",
        [&](QWidget& window) {
            auto* progress = window.findChild<QProgressBar*>();
            const bool shown = QTest::qWaitFor(
                [&] { return previewRendered(window) && progress && !progress->isVisible(); },
                20000);
            const QImage shot = saveScreenshot(&window, QStringLiteral("ondrix-window.png"));
            ASSERT_TRUE(shown) << "the preview shows the rendered artwork";
            EXPECT_GT(shares(shot).blue, 0.05) << "the artwork shows in the window";
        },
        greyCanvas(640, 400));
    EXPECT_EQ(result, 0);
}

TEST_F(DialogRunTest, FinishRecordsAndStartRendersWhatTheWindowAccepted)
{
    // The user changes the intensity and accepts at once, while the panel's update timer still
    // runs: OK takes the change, and the host renders and records it.
    ASSERT_EQ(runWithWindow("accept",
                  [](QWidget& window) {
                      auto* row = window.findChild<QWidget*>(QStringLiteral("intensity"));
                      ASSERT_NE(row, nullptr);
                      auto* intensity = row->findChild<QSpinBox*>();
                      ASSERT_NE(intensity, nullptr);
                      intensity->setValue(42);
                      // The box hands its value to the panel on the event loop's next pass,
                      // as it does while the user types; the panel's timer then runs.
                      QCoreApplication::processEvents();
                  }),
        0);
    EXPECT_EQ(recordedInteger(kIntensity), 42);
    const OXHostDocument accepted = host().document();

    OXHostDescriptorItem item;
    item.key = kIntensity;
    item.type = OX_DESCRIPTOR_INTEGER;
    item.integer = 42;
    ASSERT_EQ(runSilent(OXHostDescriptor { { item } }), 0);
    EXPECT_EQ(host().document(), accepted) << "rendered with the accepted intensity";

    // The window stored it: a later run without the window starts from it.
    ASSERT_EQ(runSilent(), 0);
    EXPECT_EQ(recordedInteger(kIntensity), 42);
    EXPECT_EQ(host().document(), accepted);
}

TEST_F(DialogRunTest, AStoredThirdCurveIsLeftOutAndTheTwoAreRecordedAfterTheWindow)
{
    // Start reads the two curves of the product's tree from a store that holds three (the third
    // is never read), the window saves its tree of two, and Finish records through bindings
    // made after Start's closing reload.
    constexpr int kStored = 3;
    {
        QSettings store(QSettings::UserScope, "Ondrix", "Ondrix");
        store.beginGroup(QStringLiteral("1.1/Generator"));
        store.beginWriteArray(QStringLiteral("Curve"), kStored);
        for (int i = 0; i < kStored; ++i) {
            store.setArrayIndex(i);
            store.setValue(QStringLiteral("Enabled"), true);
            store.setValue(QStringLiteral("Frequency x"), 1.25 + i);
        }
        store.endArray();
        store.endGroup();
        store.sync();
    }
    ASSERT_EQ(runWithWindow("accept"), 0);
    EXPECT_EQ(recordedReal(kFrequency1), 1.25);
    EXPECT_EQ(recordedReal(kFrequency2), 2.25);
    const QSettings store(QSettings::UserScope, "Ondrix", "Ondrix");
    EXPECT_EQ(store.value(QStringLiteral("1.1/Generator/Curve/size")).toInt(), 2);
    EXPECT_EQ(store.value(QStringLiteral("1.1/Generator/Curve/2/Frequency x")).toDouble(), 2.25);
    EXPECT_FALSE(store.contains(QStringLiteral("1.1/Generator/Curve/3/Frequency x")));
}

TEST_F(DialogRunTest, ValuesThatAreNoNumbersAreSavedBackAsTheDefaultsTheWindowShowed)
{
    // A damaged store read by Start, shown by the window and saved by it again: the file then
    // holds the declared defaults the window showed and the limits it rendered, and nothing
    // that is not a finite number.
    {
        QSettings store(QSettings::UserScope, "Ondrix", "Ondrix");
        store.beginGroup(QStringLiteral("1.1"));
        store.setValue(QStringLiteral("Rendering/Scale"), QStringLiteral("nan"));
        store.setValue(QStringLiteral("Rendering/Intensity"), QStringLiteral("inf"));
        store.setValue(QStringLiteral("Rendering/Color boost"), QStringLiteral("1e308"));
        store.setValue(QStringLiteral("Rendering/Curve color"), QStringLiteral("99999999999999"));
        store.beginWriteArray(QStringLiteral("Generator/Curve"), 2);
        for (int i = 0; i < 2; ++i) {
            store.setArrayIndex(i);
            store.setValue(QStringLiteral("Enabled"), true);
            store.setValue(QStringLiteral("Frequency x"), QStringLiteral("-inf"));
        }
        store.endArray();
        store.endGroup();
        store.sync();
    }
    // The window tells what it did not take as it stood, once, in a box of its own.
    QString told;
    VL::Test::WindowAnswerer notes("QMessageBox", "accept",
        [&](QWidget& box) { told = static_cast<QMessageBox&>(box).text(); });
    ASSERT_EQ(runWithWindow("accept"), 0);
    EXPECT_EQ(notes.answered(), 1);
    EXPECT_TRUE(told.contains(QStringLiteral("Curve color"))) << told.toStdString();
    EXPECT_EQ(recordedReal(kFrequency1), 2.2);
    EXPECT_EQ(recordedInteger(kIntensity), 7);

    const QSettings store(QSettings::UserScope, "Ondrix", "Ondrix");
    EXPECT_EQ(store.value(QStringLiteral("1.1/Rendering/Scale")).toDouble(), 1.0);
    EXPECT_EQ(store.value(QStringLiteral("1.1/Rendering/Intensity")).toInt(), 7);
    EXPECT_EQ(store.value(QStringLiteral("1.1/Rendering/Color boost")).toDouble(), 1.0);
    EXPECT_EQ(store.value(QStringLiteral("1.1/Rendering/Curve color")).toUInt(), 0xFFFFFFFFu);
    EXPECT_EQ(store.value(QStringLiteral("1.1/Generator/Curve/1/Frequency x")).toDouble(), 2.2);
    QFile file(store.fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll().toLower();
    EXPECT_FALSE(text.contains("nan")) << text.constData();
    EXPECT_FALSE(text.contains("inf")) << text.constData();
}

} // namespace
