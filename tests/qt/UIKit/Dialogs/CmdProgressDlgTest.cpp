// The command progress dialog: its look, and Escape that asks for a cancel without closing it.

#include "CmdProgressDlg.h"

#include "QtTestEnvironment.h"
#include "TestScreenshots.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace VL {
namespace cmd_progress_dlg_test {

    using Test::saveScreenshot;

    // The dialog is checked from outside: its flags and width, the pixels of its bar in a
    // screenshot, and the signals it sends when keys are pressed. The environment is registered by
    // this variable's initialiser, before any test runs, and googletest takes ownership of it.
    // Nothing reads the pointer afterwards, hence the attribute.
    [[maybe_unused]] ::testing::Environment* const g_environment
        = ::testing::AddGlobalTestEnvironment(new Test::QtTestEnvironment);

    TEST(CmdProgressDlgTest, FramelessModalFixedWidthWithoutCancelButton)
    {
        CmdProgressDlg dialog(QStringLiteral("Processing..."));
        EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(dialog.isModal());
        EXPECT_TRUE(dialog.findChildren<QPushButton*>().isEmpty());
        EXPECT_EQ(dialog.labelText(), QStringLiteral("Processing..."));
        dialog.setMaximum(200);
        dialog.setValue(70);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(dialog.width(), 400);
        EXPECT_EQ(dialog.minimumWidth(), 400);
        EXPECT_EQ(dialog.maximumWidth(), 400);
        const QImage shot = saveScreenshot(&dialog, QStringLiteral("cmdprogressdlg.png"));
        EXPECT_TRUE(VL::Test::textsFit(&dialog));
        // The bar is filled to 35 % of its width, from the left.
        auto* bar = dialog.findChild<QProgressBar*>();
        ASSERT_NE(bar, nullptr);
        const QRect place = VL::Test::placeOf(bar, &dialog, 3);
        int filled = 0;
        int lastFilled = -1;
        for (int x = place.left(); x <= place.right(); ++x) {
            const QColor pixel = shot.pixelColor(x, place.center().y());
            // Filled means clearly bluer than red, so the test does not depend on the exact shade.
            // One row through the middle of the bar is scanned.
            if (pixel.blue() - pixel.red() > 60) {
                ++filled;
                lastFilled = x;
            }
        }
        // 70 of 200 is 35 %. With a bar 380 pixels wide, 133 are expected and 114 to 152 pass.
        EXPECT_NEAR(filled, place.width() * 0.35, place.width() * 0.05);
        // The count alone would also accept a fill on the right, so the last filled pixel must lie
        // in the left half.
        EXPECT_LT(lastFilled, place.left() + place.width() / 2);
    }

    TEST(CmdProgressDlgTest, EscapeAsksToCancelAndTheDialogStays)
    {
        CmdProgressDlg dialog(QStringLiteral("Processing..."));
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        QSignalSpy canceled(&dialog, &QProgressDialog::canceled);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        for (int press = 1; press <= 2; ++press) {
            QTest::keyClick(&dialog, Qt::Key_Escape);
            // The count follows each press, so a request does not use up the next one.
            EXPECT_EQ(rejected.count(), press);
            EXPECT_TRUE(dialog.isVisible());
        }
        // Return and an explicit accept do not close it either.
        QTest::keyClick(&dialog, Qt::Key_Return);
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(accepted.count(), 0);
        // Escape is reported through rejected alone; an owner listening to canceled would not hear
        // of it.
        EXPECT_EQ(canceled.count(), 0);
        EXPECT_EQ(dialog.result(), 0);
        // Its owner closes it.
        dialog.reset();
        EXPECT_FALSE(dialog.isVisible());
    }

} // namespace
} // namespace VL
