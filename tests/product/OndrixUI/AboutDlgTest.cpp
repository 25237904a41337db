// The product's About dialog: banner, version and notice from the application, the short
// version drawn over the banner, none without a banner, a screenshot, and the application's
// About run over an open main window.

#include "AboutDlg.h"

#include "OndrixApp.h"
#include "OndrixUI_Qt.h"
#include "TestScreenshots.h"
#include "VLApplication.h"
#include "VLBaseApp.h"
#include "VLPluginMainWndBase.h"
#include "VantorelStyle.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace VL {

namespace about_dlg_test {

    /// The banner is one of the style's resources: the suite runs under the style.
    class AboutDlgTest : public ::testing::Test {
    protected:
        static void SetUpTestSuite()
        {
            if (!qobject_cast<VantorelStyle*>(QApplication::style()))
                QApplication::setStyle(new VantorelStyle);
        }
    };

    QString appText(const char* text) { return QString::fromLocal8Bit(text); }

    /// The label showing `text`, or null.
    QLabel* label(const QDialog& dialog, const QString& text)
    {
        for (QLabel* l : dialog.findChildren<QLabel*>())
            if (l->text() == text)
                return l;
        return nullptr;
    }

    /// The product's dialog when its banner picture is missing.
    class BannerlessAboutDlg : public AboutDlg {
    public:
        QPixmap bannerPixmap() override { return {}; }
    };

    TEST_F(AboutDlgTest, TheBannerCarriesTheShortVersionAndTheLinesTheFullVersionAndNotice)
    {
        AboutDlg dialog;
        dialog.buildPage();
        ASSERT_NE(dialog.bannerLabel(), nullptr);
        const QPixmap banner(QStringLiteral(":/images/ox_about_banner.png"));
        ASSERT_FALSE(banner.isNull());
        EXPECT_EQ(dialog.bannerLabel()->pixmap().toImage(), banner.toImage());
        EXPECT_NE(label(dialog,
                      QStringLiteral("Version ") + appText(appInstance()->getVersion(true))
                          + QStringLiteral(" x64")),
            nullptr);
        EXPECT_NE(label(dialog, appText(appInstance()->getLegalNotice())), nullptr);
        QLabel* version = label(dialog, appText(appInstance()->getVersion(false)));
        ASSERT_NE(version, nullptr);
        EXPECT_EQ(version->parentWidget(), &dialog);
        EXPECT_EQ(version->styleSheet(),
            QStringLiteral("QLabel { color: #b0b0c8; font: bold 30px \"Arial\";} "));
        EXPECT_EQ(version->pos(), dialog.bannerLabel()->pos() + QPoint(295, 110));

        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // Still in place once shown, and on the banner.
        EXPECT_EQ(version->pos(), dialog.bannerLabel()->pos() + QPoint(295, 110));
        EXPECT_TRUE(dialog.bannerLabel()->geometry().contains(version->pos()));
        const QImage shot = VL::Test::saveScreenshot(&dialog, QStringLiteral("about_dialog.png"));
        // The version's light lettering over the banner.
        EXPECT_GE(VL::Test::pixelsOf(
                      shot.copy(VL::Test::placeOf(version, &dialog)), QColor(0xb0, 0xb0, 0xc8), 16),
            40);
        EXPECT_TRUE(VL::Test::textsFit(&dialog));
    }

    TEST_F(AboutDlgTest, WithoutABannerNoVersionLabelIsAdded)
    {
        BannerlessAboutDlg dialog;
        dialog.buildPage();
        EXPECT_EQ(dialog.bannerLabel(), nullptr);
        EXPECT_EQ(label(dialog, appText(appInstance()->getVersion(false))), nullptr);
        EXPECT_EQ(dialog.findChildren<QLabel*>().size(), 2);
    }

    TEST_F(AboutDlgTest, TheFactoryBuildsTheProductsPage)
    {
        const std::unique_ptr<QDialog> dialog(OndrixUI_Qt::instance().createAboutDialog(nullptr));
        auto* about = qobject_cast<AboutDlg*>(dialog.get());
        ASSERT_NE(about, nullptr);
        EXPECT_NE(about->bannerLabel(), nullptr);
    }

    TEST_F(AboutDlgTest, TheApplicationShowsItModallyOverTheOpenWindow)
    {
        class Window : public VLPluginMainWndBase {
        public:
            Window()
                : VLPluginMainWndBase(
                    VLPluginMainWndParams(QSize(320, 200), QStringLiteral("Test")))
            {
            }
        } window;
        window.show();
        OndrixApp app;
        app.setUserInterface(&OndrixUI_Qt::instance());
        QWidget* parent = nullptr;
        bool built = false;
        int polls = 0;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* about = qobject_cast<AboutDlg*>(QApplication::activeModalWidget());
            if (!about && ++polls < 500)
                return;
            answer.stop();
            if (!about) {
                ADD_FAILURE() << "no About dialog appeared";
                // Whatever else runs modally ends, so that the test cannot hang.
                if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                    other->reject();
                return;
            }
            parent = about->parentWidget();
            built = about->bannerLabel() != nullptr;
            about->reject();
        });
        answer.start(10);
        app.showAbout();
        EXPECT_EQ(parent, &window);
        EXPECT_TRUE(built);
    }

    TEST_F(AboutDlgTest, AWindowDeletedWhileTheAboutDialogRunsTakesTheDialogOnce)
    {
        // The window deletes its children, the dialog among them, which must not be deleted a
        // second time when its loop ends.
        class Window : public VLPluginMainWndBase {
        public:
            Window()
                : VLPluginMainWndBase(
                    VLPluginMainWndParams(QSize(320, 200), QStringLiteral("Test")))
            {
            }
        };
        auto* window = new Window;
        window->show();
        OndrixApp app;
        app.setUserInterface(&OndrixUI_Qt::instance());
        QPointer<AboutDlg> seen;
        int polls = 0;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            auto* about = qobject_cast<AboutDlg*>(QApplication::activeModalWidget());
            if (about == nullptr && ++polls < 500)
                return;
            closer.stop();
            seen = about;
            delete window;
        });
        closer.start(10);
        app.showAbout();
        EXPECT_LT(polls, 500) << "no About dialog appeared";
        EXPECT_TRUE(seen.isNull()) << "the dialog went with its window";
    }

} // namespace

} // namespace VL
