// The framework's About dialog: the page a dialog that overrides nothing gets, the button
// width a banner adds, frameless and modal while it runs, and the addresses its buttons open.

#include "GenericAboutDlg.h"

#include "QtTestEnvironment.h"
#include "UrlCatcher.h"
#include "VLApplication.h"
#include "VLBaseApp.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace VL {

namespace generic_about_dlg_test {

    // GoogleTest takes ownership of the registered environment and deletes it, so nothing here
    // frees it. The variable is there to run the registration during static initialization, before
    // the tests start.
    [[maybe_unused]] ::testing::Environment* const g_environment
        = ::testing::AddGlobalTestEnvironment(new Test::QtTestEnvironment);

    /// A dialog with a plain banner of the given size.
    class BannerDlg : public GenericAboutDlg {
    public:
        explicit BannerDlg(QSize size)
            : m_size(size)
        {
        }
        QPixmap bannerPixmap() override
        {
            // A new QPixmap holds uninitialized pixels, so it is filled before it is returned.
            QPixmap banner(m_size);
            banner.fill(Qt::darkBlue);
            return banner;
        }

    private:
        QSize m_size;
    };

    // Returns the dialog's labels that carry text. The banner is a QLabel too, so labels holding a
    // picture are left out; the tests index the result in the order findChildren gives.
    QList<QLabel*> texts(const QDialog& dialog)
    {
        QList<QLabel*> labels;
        for (QLabel* label : dialog.findChildren<QLabel*>())
            if (label->pixmap().isNull())
                labels.append(label);
        return labels;
    }

    QString appText(const char* text) { return QString::fromLocal8Bit(text); }

    TEST(GenericAboutDlgTest, ADialogThatOverridesNothingShowsTheBareVersionLineAndTwoButtons)
    {
        GenericAboutDlg dialog;
        dialog.buildPage();
        EXPECT_EQ(dialog.bannerLabel(), nullptr);
        const QList<QLabel*> labels = texts(dialog);
        ASSERT_EQ(labels.size(), 2);
        // The trailing space belongs to the expected text: with no version supplied, the line ends
        // right after it.
        EXPECT_EQ(labels[0]->text(), "Version ");
        EXPECT_EQ(labels[1]->text(), QString());
        const QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
        ASSERT_EQ(buttons.size(), 2);
        EXPECT_EQ(buttons[0]->text(),
            QStringLiteral("Our &website: ") + appText(appInstance()->getHomePage()));
        EXPECT_EQ(buttons[1]->text(), "&Contact us");
        for (QPushButton* button : buttons) {
            EXPECT_EQ(button->objectName(), "lightStyleWidget");
            // Without a banner the sheet is exactly the shared one, with no width rule appended.
            EXPECT_EQ(button->styleSheet(), VL_AboutButtonStyleSheet());
        }
        EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_TRUE(dialog.isModal());
    }

    TEST(GenericAboutDlgTest, TheBannerSetsTheButtonWidthThirtyPixelsNarrower)
    {
        // The button rule is the banner width less 30: 400 gives 370px, and 31 gives 1px, the
        // smallest width that is still positive.
        const std::pair<int, const char*> cases[] = { { 400, "370px" }, { 31, "1px" } };
        for (const auto& [width, rule] : cases) {
            BannerDlg dialog(QSize(width, 50));
            dialog.buildPage();
            ASSERT_NE(dialog.bannerLabel(), nullptr);
            EXPECT_EQ(dialog.bannerLabel()->pixmap().width(), width);
            for (QPushButton* button : dialog.findChildren<QPushButton*>())
                EXPECT_EQ(button->styleSheet(),
                    VL_AboutButtonStyleSheet() + QStringLiteral("QPushButton { width: %1; }").arg(rule));
        }
    }

    TEST(GenericAboutDlgTest, WhileItRunsItIsTheApplicationsModalWindow)
    {
        QWidget other;
        other.show();
        GenericAboutDlg dialog;
        dialog.buildPage();
        bool modal = false;
        // The zero timer is queued before exec() and fires once the dialog's own event loop runs,
        // which is the only time the modal state can be observed. The reject() in it ends that
        // loop; without it exec() would not return.
        QTimer::singleShot(0, &dialog, [&] {
            modal = QApplication::activeModalWidget() == &dialog
                && QGuiApplication::modalWindow() == dialog.windowHandle()
                && dialog.windowModality() != Qt::NonModal;
            dialog.reject();
        });
        dialog.exec();
        EXPECT_TRUE(modal);
    }

/// Catches the addresses the desktop is asked to open.
    TEST(GenericAboutDlgTest, TheButtonsOpenTheHomeAndSupportPages)
    {
        // The catcher has to be in place before the first click, so that both addresses end up in
        // its list.
        auto catcher = std::make_unique<VL::Test::UrlCatcher>();
        GenericAboutDlg dialog;
        dialog.buildPage();
        const QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
        ASSERT_EQ(buttons.size(), 2);
        QTest::mouseClick(buttons[0], Qt::LeftButton);
        QTest::mouseClick(buttons[1], Qt::LeftButton);
        // The list is copied out because the catcher is destroyed before the checks below read it.
        const QList<QUrl> urls = catcher->urls;
        catcher.reset();
        ASSERT_EQ(urls.size(), 2);
        EXPECT_EQ(urls[0], QUrl(appText(appInstance()->getHomePage())));
        EXPECT_EQ(urls[1], QUrl(appText(appInstance()->getSupportPage())));
    }

} // namespace

} // namespace VL

