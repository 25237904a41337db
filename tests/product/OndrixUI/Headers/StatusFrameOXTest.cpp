// The product's status frame on a test window: the guide-arrows button (G) stores the
// preference at once and switches the window's novice mode, follows the window's mode without
// a loop, needs no such signal on other windows; the pieces sit in their columns; screenshot.

#include "StatusFrameOX.h"

#include "DarkSheetScope.h"
#include "HeadersTestSupport.h"
#include "StyledTextWidget.h"
#include "TestScreenshots.h"
#include "VLDibView.h"
#include "VantorelStyle.h"
#include "WindowWaits.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace VL {

namespace status_frame_ox_test {

    using Test::storedGeneralPreference;
    using VL::Test::HeaderTestWindow;

    struct StatusWindow {
        HeaderTestWindow window;
        StatusFrameOX* frame = new StatusFrameOX(&window, window.getView(), &window.getParams());
        StatusWindow() { window.addAboveView(frame); }
    };

    const QString kShowArrows = QStringLiteral("Show guiding arrows");

    TEST(StatusFrameOXTest, TheGKeyStoresThePreferenceAtOnceAndSwitchesNoviceMode)
    {
        StatusWindow w;
        QToolButton* button = w.frame->guideArrowsButton();
        EXPECT_FALSE(button->isChecked());
        EXPECT_TRUE(button->isCheckable());
        EXPECT_EQ(button->toolTip(), QStringLiteral("Show/hide guiding arrows (G)"));
        ASSERT_TRUE(w.window.showActive());

        for (const bool on : { true, false, true }) {
            SCOPED_TRACE(on ? "on" : "off");
            const qsizetype calls = w.window.noviceModeCalls.size();
            QTest::keyClick(&w.window, Qt::Key_G);
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return button->isChecked() == on; }, VL::Test::kHangGuardMs))
                << "waited for the button to follow the key";
            // Stored and recorded when the button changes, before any fade has begun.
            EXPECT_EQ(storedGeneralPreference(kShowArrows), QVariant(on));
            EXPECT_EQ(w.window.getParams().showGuidingArrows, on);
            // The window's answer sets the button it came from: no second round.
            ASSERT_EQ(w.window.noviceModeCalls.size(), calls + 1);
            EXPECT_EQ(w.window.noviceModeCalls.last(), on);
        }
    }

    TEST(StatusFrameOXTest, TheButtonFollowsTheWindowsNoviceMode)
    {
        StatusWindow w;
        QToolButton* button = w.frame->guideArrowsButton();
        // Switched on elsewhere (the preferences dialog, the first show).
        emit w.window.noviceModeUpdated(true);
        EXPECT_TRUE(button->isChecked());
        EXPECT_EQ(storedGeneralPreference(kShowArrows), QVariant(true));
        EXPECT_EQ(w.window.noviceModeCalls, QList<bool>({ true }));
        // The same mode again changes nothing.
        emit w.window.noviceModeUpdated(true);
        EXPECT_EQ(w.window.noviceModeCalls, QList<bool>({ true }));
        emit w.window.noviceModeUpdated(false);
        EXPECT_FALSE(button->isChecked());
        EXPECT_EQ(storedGeneralPreference(kShowArrows), QVariant(false));
        EXPECT_EQ(w.window.noviceModeCalls, QList<bool>({ true, false }));
    }

    /// A window without the product's novice-mode signal.
    class PlainWindow : public VLPluginMainWndBase {
    public:
        PlainWindow()
            : VLPluginMainWndBase(VLPluginMainWndParams(QSize(640, 480), QStringLiteral("Test")))
        {
        }
        QList<bool> calls;
        void enableNoviceMode(bool on) override { calls.append(on); }
    };

    TEST(StatusFrameOXTest, AWindowWithoutTheSignalStillGetsTheButtonsChoice)
    {
        // No connection can be made, and none is attempted (a warning would fail the test).
        PlainWindow window;
        StatusFrameOX frame(&window, nullptr, &window.getParams());
        frame.guideArrowsButton()->click();
        EXPECT_EQ(window.calls, QList<bool>({ true }));
        EXPECT_EQ(storedGeneralPreference(kShowArrows), QVariant(true));
    }

    TEST(StatusFrameOXTest, ThePiecesSitInTheirColumnsAndFollowTheView)
    {
        StatusWindow w;
        w.window.resize(1000, 400);
        ASSERT_TRUE(w.window.showActive());
        const auto x = [&](const char* name) {
            const QWidget* widget = w.frame->findChild<QWidget*>(QLatin1String(name));
            EXPECT_NE(widget, nullptr) << name;
            return widget ? widget->mapTo(w.frame, QPoint(0, 0)).x() : -1;
        };
        const char* const order[] = { "preferencesButton", "helpButton", "highlightSwitch",
            "guideArrowsButton", "infoLabel", "okButton", "cancelButton" };
        for (size_t i = 1; i < std::size(order); ++i)
            EXPECT_LT(x(order[i - 1]), x(order[i])) << order[i - 1] << " before " << order[i];
        // The first column is at least 271 wide: the highlight switch starts beyond it.
        EXPECT_GE(x("highlightSwitch"), 271);

        // The view's state reaches the read-outs.
        w.window.getView()->setZoom(2.0);
        EXPECT_TRUE(w.frame->zoomLabel()->text().contains(QStringLiteral("200%")));
        EXPECT_FALSE(w.frame->infoLabel()->text().isEmpty());
    }

    TEST(StatusFrameOXTest, Screenshot)
    {
        const VL::Test::DarkSheetScope look(new VantorelStyle);
        StatusWindow w;
        w.window.resize(1000, 300);
        w.frame->guideArrowsButton()->setChecked(true);
        const QImage shot
            = VL::Test::showAndSaveScreenshot(&w.window, QStringLiteral("StatusFrameOX.png"));
        EXPECT_TRUE(VL::Test::buttonsMarked(shot, w.frame));
        // The image's description is shortened in its middle by design.
        EXPECT_TRUE(VL::Test::textsFit(w.frame, { w.frame->infoLabel() }));
    }

} // namespace

} // namespace VL
