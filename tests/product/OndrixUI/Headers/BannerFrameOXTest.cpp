// The banner strip and the logo: the banner's height is the record's header height and its
// undo and redo make the window announce the restored settings; the logo has its product
// size, names the home page and hands it to the system's URL handler when clicked (caught
// here, never opened); screenshots of both.

#include "BannerFrameOX.h"
#include "BannerLogoFrameOX.h"

#include "DarkSheetScope.h"
#include "HeadersTestSupport.h"
#include "Parameter.h"
#include "Settings.h"
#include "TestScreenshots.h"
#include "UndoRedoCtrl.h"
#include "UrlCatcher.h"
#include "VLApplication.h"
#include "VantorelStyle.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace VL {

namespace banner_frame_ox_test {

    using VL::Test::HeaderTestWindow;

    TEST(BannerFrameOXTest, IsExactlyAsHighAsTheRecordsHeaderHeight)
    {
        for (const int height : { 36, 44 }) {
            SCOPED_TRACE(height);
            HeaderTestWindow window(true, height);
            auto* banner = new BannerFrameOX(&window, &window.getParams());
            window.addAboveView(banner);
            EXPECT_EQ(banner->frameType(), VLFrame::Banner);
            EXPECT_EQ(banner->companion(), &window.getParams());
            ASSERT_TRUE(window.showActive());
            EXPECT_EQ(banner->height(), height);
            EXPECT_EQ(banner->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        }
    }

    double scaleOf(const Settings* root)
    {
        double value = -1;
        root->getChild("Rendering", 0)->getParameter("Scale")->getValue(value);
        return value;
    }

    TEST(BannerFrameOXTest, UndoAndRedoMakeTheWindowAnnounceTheSettings)
    {
        HeaderTestWindow window;
        BannerFrameOX banner(&window, &window.getParams());
        UndoRedoCtrl* control = banner.undoRedo();
        ASSERT_NE(control, nullptr);
        EXPECT_FALSE(control->undoButton()->isEnabled());

        // A panel's change: the tree changes, the window records it and says so.
        Settings* settings = window.getSettings();
        const double before = scaleOf(settings);
        settings->getChild("Rendering", 0)->getParameter("Scale")->setValue(before + 0.5);
        window.getSettingsHistory().submitSettings();
        emit window.commandSettingsSubmitted();
        ASSERT_TRUE(control->undoButton()->isEnabled());
        EXPECT_FALSE(control->redoButton()->isEnabled());

        QSignalSpy announced(&window, &VLPluginMainWndBase::commandSettingsUpdated);
        control->undoButton()->click();
        EXPECT_EQ(announced.count(), 1);
        EXPECT_DOUBLE_EQ(scaleOf(settings), before);
        // The announcement also refreshed the buttons.
        EXPECT_FALSE(control->undoButton()->isEnabled());
        EXPECT_TRUE(control->redoButton()->isEnabled());

        control->redoButton()->click();
        EXPECT_EQ(announced.count(), 2);
        EXPECT_DOUBLE_EQ(scaleOf(settings), before + 0.5);
        EXPECT_TRUE(control->undoButton()->isEnabled());
        EXPECT_FALSE(control->redoButton()->isEnabled());
    }

    TEST(BannerFrameOXTest, Screenshot)
    {
        // The look first: the undo buttons take their size from the style's images.
        const VL::Test::DarkSheetScope look(new VantorelStyle);
        HeaderTestWindow window;
        auto* banner = new BannerFrameOX(&window, &window.getParams());
        window.addAboveView(banner);
        window.resize(600, 200);
        // One step to undo: the undo button shows enabled, redo disabled.
        window.getSettings()->getChild("Rendering", 0)->getParameter("Scale")->setValue(2.0);
        window.getSettingsHistory().submitSettings();
        emit window.commandSettingsSubmitted();
        const QImage shot
            = VL::Test::showAndSaveScreenshot(&window, QStringLiteral("BannerFrameOX.png"));
        // Both arrows show, the disabled redo too.
        EXPECT_TRUE(VL::Test::buttonsMarked(shot, banner));
    }

    /// The logo as the central widget places it: fixed 260 wide, its hint's height plus 36.
    struct LogoHolder {
        QWidget holder;
        BannerLogoFrameOX* logo = new BannerLogoFrameOX(&holder, nullptr, 36);
        LogoHolder()
        {
            auto* layout = new QVBoxLayout(&holder);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(logo);
            layout->addStretch(1);
            logo->setFixedSize(260, logo->sizeHint().height() + 36);
            holder.resize(300, 200);
        }
    };

    TEST(BannerLogoFrameOXTest, HasItsSizeAndLinksTheHomePage)
    {
        // The application's page: the product's placeholder address in the product, the
        // test application's here.
        const QString home = QString::fromUtf8(VL_GetApplication()->getHomePage());
        ASSERT_FALSE(home.isEmpty());

        VL::Test::UrlCatcher catcher;
        LogoHolder h;
        EXPECT_EQ(h.logo->sizeHint(), QSize(200, 50));
        EXPECT_EQ(h.logo->frameType(), VLFrame::Banner);
        h.holder.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&h.holder));
        EXPECT_EQ(h.logo->size(), QSize(260, 86));
        // The bottom spacing keeps the last 36 pixels free.
        EXPECT_EQ(h.logo->logoLabel()->geometry().bottom(), 86 - 36 - 1);
        EXPECT_EQ(h.logo->logoLabel()->toolTip(), QStringLiteral("Visit our web-site: ") + home);

        QLabel* label = h.logo->logoLabel();
        QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
        ASSERT_EQ(catcher.urls.size(), 1);
        EXPECT_EQ(catcher.urls.first(), QUrl(home));
    }

    TEST(BannerLogoFrameOXTest, Screenshot)
    {
        const VL::Test::DarkSheetScope look(new VantorelStyle);
        LogoHolder h;
        const QImage shot
            = VL::Test::showAndSaveScreenshot(&h.holder, QStringLiteral("BannerLogoFrameOX.png"));
        // The logo's mark and lettering.
        EXPECT_TRUE(VL::Test::marksIn(shot, VL::Test::placeOf(h.logo->logoLabel()), 400));
    }

} // namespace

} // namespace VL

