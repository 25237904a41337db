// The product's About dialog as it is shown, with and without the application's style sheet:
// its banner spans the whole width of the dialog's page, and the buttons below stay within it.

#include "AboutDlg.h"

#include "DarkSheetScope.h"
#include "VantorelStyle.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace VL {

namespace about_dlg_banner_test {

    TEST(AboutDlgBannerTest, TheBannerSpansThePageAtTheDialogsShownSize)
    {
        for (const bool sheet : { false, true }) {
            SCOPED_TRACE(sheet ? "under the application's style sheet" : "under the style alone");
            // The banner is one of the style's resources.
            std::unique_ptr<VL::Test::DarkSheetScope> scope;
            if (sheet)
                scope = std::make_unique<VL::Test::DarkSheetScope>(new VantorelStyle);
            else
                QApplication::setStyle(new VantorelStyle);

            AboutDlg dialog;
            dialog.buildPage();
            QLabel* banner = dialog.bannerLabel();
            ASSERT_NE(banner, nullptr);
            dialog.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

            const QRect page = dialog.rect().marginsRemoved(dialog.layout()->contentsMargins());
            EXPECT_EQ(banner->width(), page.width())
                << "dialog " << dialog.width() << " wide, banner label " << banner->width();
            EXPECT_EQ(banner->width(), banner->pixmap().width());
            EXPECT_EQ(banner->x(), page.left());
            for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
                SCOPED_TRACE(button->text().toStdString());
                EXPECT_GE(button->x(), page.left());
                EXPECT_LE(button->geometry().right(), page.right());
                EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()));
            }
            dialog.hide();
            if (!sheet)
                QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        }
    }

} // namespace

} // namespace VL
