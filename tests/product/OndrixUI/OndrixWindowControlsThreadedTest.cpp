// The product window's controls do what they say in the real window, under the product's style
// sheet: the background-light switch and its L key make the ground around the preview light
// and dark and the choice is kept for the next session. Threaded: the window previews on
// workers.

#include "OndrixWindowTestSupport.h"

#include "AutoQSettings.h"
#include "CentralWidget.h"
#include "StatusFrameOX.h"
#include "Switcher.h"
#include "TestScreenshots.h"
#include "VLDibView.h"
#include "VLPresetManager.h"
#include "WindowWaits.h"

#include <QDir>
#include <QTest>

#include <functional>

namespace VL::Test {

namespace ondrix_window_controls_threaded_test {

    class OndrixWindowControlsThreadedTest : public OndrixFreshGalleriesFixture {
    protected:
        /// Opens the window over a store whose "Highlight background" is `lit`.
        OndrixMainWnd& openWithStoredLight(bool lit)
        {
            AutoQSettings().setValue(QStringLiteral("Highlight background"), lit);
            return open();
        }
    };

    const QColor kDark(53, 53, 53);
    const QColor kLit(101, 101, 101);

    /// The ground around the preview's picture on `image`, the window's picture: half way
    /// into the margin left of the picture and into the margin below it.
    std::pair<QColor, QColor> surround(OndrixMainWnd& window, const QImage& image)
    {
        VLDibView* view = window.getView();
        const QRect picture = view->pictureRect(1).toRect();
        const QPoint origin = view->mapTo(&window, QPoint(0, 0));
        EXPECT_GE(picture.left(), 8) << "a margin left of the picture";
        EXPECT_LE(picture.bottom(), view->height() - 8) << "a margin below the picture";
        const QPoint left = origin + QPoint(picture.left() / 2, picture.center().y());
        const QPoint below
            = origin + QPoint(picture.center().x(), (picture.bottom() + view->height()) / 2);
        return { image.pixelColor(left), image.pixelColor(below) };
    }

    ::testing::AssertionResult surroundIs(
        OndrixMainWnd& window, const QImage& image, const QColor& expected)
    {
        const auto [left, below] = surround(window, image);
        if (left.rgb() == expected.rgb() && below.rgb() == expected.rgb())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << "the ground around the picture is " << qPrintable(left.name()) << " left of it and "
            << qPrintable(below.name()) << " below it, not " << qPrintable(expected.name());
    }

    /// The window's own ground, painted without its children: its middle pixel.
    QColor windowGround(OndrixMainWnd& window)
    {
        QImage ground(window.size(), QImage::Format_ARGB32);
        ground.fill(Qt::transparent);
        window.render(&ground, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        return ground.pixelColor(ground.rect().center());
    }

    Switcher* lightSwitch(OndrixMainWnd& window)
    {
        return window.centralPanel()->statusFrame()->highlightSwitch();
    }


TEST_F(OndrixWindowControlsThreadedTest, TheLightSwitchAndItsKeyMakeTheGroundAroundThePreviewLight)
{
    OndrixMainWnd& window = openWithStoredLight(false);
    ASSERT_TRUE(waitForIdle());
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    Switcher* bulb = lightSwitch(window);
    ASSERT_NE(bulb, nullptr);
    ASSERT_FALSE(bulb->isChecked());
    EXPECT_TRUE(surroundIs(window, window.grab().toImage(), kDark)) << "opened dark";
    EXPECT_EQ(windowGround(window).rgb(), kDark.rgb());

    const struct {
        const char* step;
        std::function<void()> act;
        bool lit;
        const char* screenshot;
    } steps[] = {
        { "L", [&] { QTest::keyClick(&window, Qt::Key_L); }, true, "window-light-on.png" },
        { "L again", [&] { QTest::keyClick(&window, Qt::Key_L); }, false, "window-light-off.png" },
        { "the bulb clicked",
            [&] { QTest::mouseClick(bulb, Qt::LeftButton, {}, bulb->rect().center()); }, true,
            nullptr },
        { "the bulb clicked again",
            [&] { QTest::mouseClick(bulb, Qt::LeftButton, {}, bulb->rect().center()); }, false,
            nullptr },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        step.act();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return window.getParams().highlightBackground == step.lit; }, kHangGuardMs))
            << "waited for the window to take the light";
        EXPECT_EQ(bulb->isChecked(), step.lit);
        // The switch slides to its side before the picture is taken.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return bulb->value() == (step.lit ? bulb->maximum() : bulb->minimum()); },
            kHangGuardMs))
            << "waited for the switch to slide to its side";
        const QImage shot = step.screenshot ? saveScreenshot(&window, step.screenshot)
                                            : window.grab().toImage();
        EXPECT_TRUE(surroundIs(window, shot, step.lit ? kLit : kDark));
        EXPECT_EQ(windowGround(window).rgb(), (step.lit ? kLit : kDark).rgb());
    }
}

TEST_F(OndrixWindowControlsThreadedTest, TheLightIsKeptForTheNextSession)
{
    // Each session opens as the last one accepted left it, and L switches it for the next.
    bool lit = true;
    for (int session = 0; session < 3; ++session) {
        SCOPED_TRACE(session);
        OndrixMainWnd& window = open();
        ASSERT_TRUE(waitForIdle());
        EXPECT_EQ(window.getParams().highlightBackground, lit);
        EXPECT_EQ(lightSwitch(window)->isChecked(), lit);
        EXPECT_TRUE(surroundIs(window, window.grab().toImage(), lit ? kLit : kDark));
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_L);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return window.getParams().highlightBackground != lit; }, kHangGuardMs))
            << "waited for the window to take the light";
        lit = !lit;
        window.accept();
        EXPECT_TRUE(window.isAccepted());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isCommandRunning(); }, kHangGuardMs))
            << "waited for the accepted window's command to end";
        dropWindow();
        EXPECT_EQ(AutoQSettings().value(QStringLiteral("Highlight background")).toBool(), lit);
    }
}

} // namespace

} // namespace VL::Test
