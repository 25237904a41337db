// The loupe panel around a main view and a loupe: its buttons and pages, the header's switch
// and labels, the zoom controls of the main view, the loupe following the main view, and
// screenshots of the panel in both modes under the framework's look.

#include "ViewFinder.h"

#include "DarkSheetScope.h"
#include "LoupeTestSupport.h"
#include "SegmentedButton.h"
#include "SegmentedButtonControl.h"
#include "StyledTextWidget.h"
#include "Switcher.h"
#include "TestScreenshots.h"
#include "VFHeader.h"
#include "VFTool.h"
#include "VLDibDocument.h"
#include "VantorelStyle.h"
#include "ViewFinderZoomCtrl.h"
#include "ViewTestSupport.h"
#include "ZoomSlider.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QPointer>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace VL {

namespace view_finder_test {

    using VL::Test::kLoupeViewport;
    using VL::Test::showView;
    using VL::Test::solidDocument;
    using VL::Test::TestWindow;

    /// The window, the main view and the loupe over one 1000 x 800 document, wired as the
    /// main window wires them.
    struct Views {
        TestWindow window;
        std::unique_ptr<VLDibDocument> document
            = solidDocument(QSize(1000, 800), VL::Test::kDocumentColour);
        VLDibView main { document.get(), nullptr, nullptr, false };
        // The panel that lays the loupe out takes it over.
        QPointer<ImageLoupe> loupe = new ImageLoupe(document.get(), nullptr, &window);

        Views()
        {
            main.setSplitMode(VLDibView::SplitProcessed);
            QObject::connect(&main, &VLDibView::mouseMoved, loupe, &ImageLoupe::onMouseMoved);
            QObject::connect(
                loupe, &ImageLoupe::dibAreaChanged, &main, &VLDibView::scrollToCenteredPosition);
        }
        ~Views() { delete loupe.data(); }
        VLPluginMainWndParams* params() { return &window.getParams(); }
    };

    TEST(ViewFinderTest, FourLoupeZoomButtonsTheRecordsOneChecked)
    {
        const struct {
            int stored;
            int checked;
        } cases[] = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 0 }, { -2, 0 }, { 9, 0 } };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.stored);
            Views views;
            views.params()->loupeZoom = c.stored;
            ViewFinder panel(nullptr, &views.main, views.loupe, views.params());
            EXPECT_EQ(panel.minimumHeight(), 150);
            EXPECT_EQ(panel.companion(), views.params());
            EXPECT_EQ(panel.stack()->minimumHeight(), 16);
            EXPECT_EQ(panel.stack()->currentIndex(), 0);
            EXPECT_EQ(panel.stack()->widget(0), panel.zoomControl());
            EXPECT_EQ(panel.stack()->widget(1), panel.zoomButtons());
            EXPECT_EQ(views.loupe->parentWidget(), &panel);
            const QStringList texts { "1x", "2x", "4x", "8x" };
            QButtonGroup* group = panel.zoomButtons()->group();
            ASSERT_EQ(group->buttons().size(), 4);
            for (int id = 0; id < 4; ++id) {
                SegmentedButton* button = panel.zoomButtons()->button(id);
                ASSERT_NE(button, nullptr);
                EXPECT_EQ(button->text(), texts[id]);
                EXPECT_TRUE(button->isCheckable());
                EXPECT_EQ(button->isChecked(), id == c.checked);
            }
        }
    }

    TEST(ViewFinderTest, ButtonsAndLoupeZoomFollowEachOther)
    {
        Views views;
        ViewFinder panel(nullptr, &views.main, views.loupe, views.params());
        ImageLoupe& loupe = *views.loupe;
        SegmentedButtonControl* buttons = panel.zoomButtons();

        buttons->button(3)->click();
        EXPECT_EQ(loupe.loupeZoom(), ImageLoupe::Zoom_8x);
        loupe.setLoupeZoom(ImageLoupe::Zoom_2x);
        EXPECT_TRUE(buttons->button(1)->isChecked());
        // A value beyond the buttons counts as 1x, and the 1x button shows it.
        panel.onLoupeZoomChanged(6);
        EXPECT_EQ(loupe.loupeZoom(), ImageLoupe::Zoom_1x);
        EXPECT_TRUE(buttons->button(0)->isChecked());
    }

    TEST(ViewFinderTest, SwitchPageAndLabelsFollowTheMode)
    {
        Views views;
        VFTool tool(nullptr, &views.main, views.loupe, views.params());
        ViewFinder* panel = tool.viewFinder();
        VFHeader* header = tool.header();
        ImageLoupe& loupe = *views.loupe;
        EXPECT_EQ(tool.toolWidget(), panel);
        EXPECT_EQ(tool.headerWidget(), header);
        EXPECT_EQ(header->switcher()->toolTip(),
            QStringLiteral("Click to switch between the Viewfinder and Loupe"));
        EXPECT_EQ(header->viewfinderLabel()->text(), QStringLiteral("Viewfinder"));
        EXPECT_EQ(header->loupeLabel()->text(), QStringLiteral("Loupe"));
        QSignalSpy modes(panel, &ViewFinder::vfModeChanged);

        const auto expectMode = [&](bool loupeMode) {
            EXPECT_EQ(loupe.loupeMode(), loupeMode ? ImageLoupe::Loupe : ImageLoupe::ViewFinder);
            EXPECT_EQ(panel->stack()->currentIndex(), loupeMode ? 1 : 0);
            EXPECT_EQ(header->switcher()->isChecked(), loupeMode);
            EXPECT_EQ(header->viewfinderLabel()->isEnabled(), !loupeMode);
            EXPECT_EQ(header->loupeLabel()->isEnabled(), loupeMode);
        };
        expectMode(false);

        // The user slides the switch: the loupe changes mode when the slide ends.
        header->switcher()->toggle();
        ASSERT_TRUE(QTest::qWaitFor([&] { return loupe.loupeMode() == ImageLoupe::Loupe; }));
        expectMode(true);
        ASSERT_FALSE(modes.isEmpty());
        EXPECT_TRUE(modes.last().at(0).toBool());

        // The window restores the viewfinder: panel and header follow.
        modes.clear();
        loupe.setLoupeMode(ImageLoupe::ViewFinder);
        expectMode(false);
        ASSERT_FALSE(modes.isEmpty());
        EXPECT_FALSE(modes.last().at(0).toBool());
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return header->switcher()->slideAnimation()->state() != QAbstractAnimation::Running;
        }));
        expectMode(false);

        // A tool made for a loupe already in loupe mode starts on that side.
        loupe.setLoupeMode(ImageLoupe::Loupe);
        VFTool second(nullptr, &views.main, views.loupe, views.params());
        EXPECT_EQ(second.viewFinder()->stack()->currentIndex(), 1);
        EXPECT_TRUE(second.header()->switcher()->isChecked());
        EXPECT_FALSE(second.header()->viewfinderLabel()->isEnabled());
        EXPECT_TRUE(second.header()->loupeLabel()->isEnabled());
    }

    TEST(ViewFinderTest, ZoomButtonsFollowTheMainView)
    {
        TestWindow window;
        VLDibView empty(nullptr, nullptr, nullptr, false);
        ViewFinderZoomCtrl none(&empty);
        EXPECT_FALSE(none.zoomInButton()->isEnabled());
        EXPECT_FALSE(none.zoomOutButton()->isEnabled());
        EXPECT_FALSE(none.actualSizeButton()->isEnabled());
        EXPECT_EQ(none.frameType(), VLFrame::Custom);
        EXPECT_EQ(none.zoomInButton()->toolTip(), QStringLiteral("Zoom in"));
        EXPECT_EQ(none.zoomOutButton()->toolTip(), QStringLiteral("Zoom out"));
        EXPECT_EQ(none.actualSizeButton()->toolTip(), QStringLiteral("Zoom to actual size"));

        auto document = solidDocument(QSize(1000, 800), Qt::gray);
        VLDibView view(document.get(), nullptr, nullptr, false);
        ASSERT_TRUE(showView(view, QSize(400, 300)));
        ViewFinderZoomCtrl ctrl(&view);
        // The panel connects the view's state to the control.
        QObject::connect(&view, &VLDibView::stateChanged, &ctrl, &ViewFinderZoomCtrl::updateFrame);
        struct Case {
            const char* name;
            double zoom;
            bool in, out, actual;
        };
        const Case cases[] = {
            { "actual size", 1.0, true, true, false },
            { "the ladder's top", 100.0, false, true, true },
            { "one pixel high: no smaller", 0.0001, true, false, true },
            { "between levels", 0.55, true, true, true },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            view.applyZoom(c.zoom, true);
            EXPECT_EQ(ctrl.zoomInButton()->isEnabled(), c.in);
            EXPECT_EQ(ctrl.zoomOutButton()->isEnabled(), c.out);
            EXPECT_EQ(ctrl.actualSizeButton()->isEnabled(), c.actual);
        }

        // The buttons drive the view along its ladder.
        view.zoomActual();
        ctrl.zoomInButton()->click();
        EXPECT_DOUBLE_EQ(view.currentZoom(), 1.2);
        ctrl.zoomOutButton()->click();
        ctrl.zoomOutButton()->click();
        EXPECT_DOUBLE_EQ(view.currentZoom(), 0.8);
        ctrl.actualSizeButton()->click();
        EXPECT_DOUBLE_EQ(view.currentZoom(), 1.0);
    }

    TEST(ViewFinderTest, ZoomFieldShowsTheViewsZoomWithoutHandingItBack)
    {
        auto document = solidDocument(QSize(1000, 800), Qt::gray);
        VLDibView view(document.get(), nullptr, nullptr, false);
        view.setSplitMode(VLDibView::SplitProcessed);
        ASSERT_TRUE(showView(view, QSize(400, 300)));
        ViewFinderZoomCtrl ctrl(&view);
        QDoubleSpinBox* field = ctrl.percentField();
        EXPECT_EQ(field->suffix(), QStringLiteral("%"));
        EXPECT_EQ(field->decimals(), 1);
        EXPECT_DOUBLE_EQ(field->minimum(), 1.0);
        EXPECT_DOUBLE_EQ(field->maximum(), 10000.0);

        // Area 374 x 274 after the margins: the fit is 273 / 800, which the field can only
        // show rounded.
        view.zoomFit(VLDibView::FitToViewport, false);
        EXPECT_DOUBLE_EQ(view.currentZoom(), 273.0 / 800);
        EXPECT_DOUBLE_EQ(field->value(), 34.1);
        view.applyZoom(0.004, true);
        EXPECT_DOUBLE_EQ(view.currentZoom(), 0.004);
        EXPECT_DOUBLE_EQ(field->value(), 1.0) << "below the field's minimum";

        // What the user types and slides reaches the view.
        field->setValue(250);
        EXPECT_DOUBLE_EQ(view.currentZoom(), 2.5);
        view.zoomActual();
        ZoomSlider* slider = ctrl.zoomSlider();
        slider->setValue(int(slider->maximum() * 0.75 + 0.5));
        EXPECT_DOUBLE_EQ(view.currentZoom(), 10.0);
        EXPECT_DOUBLE_EQ(field->value(), 1000.0);
    }

    TEST(ViewFinderTest, LoupeFollowsTheMainViewAndTheFrameScrollsIt)
    {
        Views views;
        ViewFinder panel(nullptr, &views.main, views.loupe, views.params());
        ImageLoupe& loupe = *views.loupe;
        panel.resize(kLoupeViewport.width(), kLoupeViewport.height() + 30);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        ASSERT_TRUE(showView(views.main, QSize(400, 300)));
        views.main.zoomActual();
        EXPECT_EQ(loupe.mainViewedArea(), views.main.viewedArea());

        // Dragging the frame scrolls the main view, and the frame follows it.
        const QRectF before = views.main.viewedArea();
        const QPoint grip = loupe.frameRect().center().toPoint();
        // The grip is the frame's centre: the view centres on the point the centre reaches.
        const QPointF aim = loupe.mapToDocument(grip + QPoint(20, 10));
        QTest::mousePress(loupe.viewport(), Qt::LeftButton, {}, grip);
        QTest::mouseMove(loupe.viewport(), grip + QPoint(20, 10));
        QTest::mouseRelease(loupe.viewport(), Qt::LeftButton, {}, grip + QPoint(20, 10));
        const QRectF after = views.main.viewedArea();
        EXPECT_GT(after.x(), before.x() + 50);
        EXPECT_NEAR(after.center().x(), aim.x(), 1.0);
        EXPECT_NEAR(after.center().y(), aim.y(), 1.0);
        EXPECT_EQ(loupe.mainViewedArea(), after);

        // New documents in the main view reach the loupe, which keeps its loupe zoom.
        loupe.setLoupeZoom(ImageLoupe::Zoom_4x);
        auto other = solidDocument(QSize(1000, 800), Qt::green);
        views.main.setDocuments(other.get(), nullptr);
        EXPECT_EQ(loupe.getDocument(true), other.get());
        EXPECT_EQ(loupe.loupeZoom(), ImageLoupe::Zoom_4x);
        views.main.setDocuments(views.document.get(), nullptr);
        EXPECT_EQ(loupe.getDocument(true), views.document.get());

        // In loupe mode the loupe follows the pointer over the main view.
        panel.switchMode(true);
        EXPECT_EQ(panel.stack()->currentIndex(), 1);
        EXPECT_DOUBLE_EQ(loupe.currentZoom(), 4.0);
        VL::Test::move(views.main.viewport(), QPoint(200, 150));
        const QPointF target = views.main.mapToDocument(QPoint(200, 150));
        // Whole screen pixels at 4x: a quarter of a document pixel.
        EXPECT_NEAR(loupe.viewedArea().center().x(), target.x(), 0.26);
        EXPECT_NEAR(loupe.viewedArea().center().y(), target.y(), 0.26);
    }

    /// Screenshots of the panel in both modes under the dark sheet, written to the build
    /// folder (run under Xvfb with the xcb platform for the real look).
    TEST(ViewFinderTest, ScreenshotsOfBothModes)
    {
        const VL::Test::DarkSheetScope look(new VantorelStyle);
        {
            Views views;
            QImage image(1000, 800, QImage::Format_RGB888);
            for (int y = 0; y < 800; ++y)
                for (int x = 0; x < 1000; ++x)
                    image.setPixelColor(
                        x, y, QColor::fromHsv((x / 3 + y / 5) % 360, 160, 90 + y / 8));
            auto picture = VL::Test::makeDocument(image);
            views.main.setDocuments(picture.get(), nullptr);
            VFTool tool(nullptr, &views.main, views.loupe, views.params());
            tool.resize(260, 240);
            tool.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&tool));
            ASSERT_TRUE(showView(views.main, QSize(400, 300)));
            views.main.applyZoom(1.5, true);
            views.main.scrollToCenteredPosition(QPointF(620, 300));
            const QImage finder
                = VL::Test::saveScreenshot(&tool, QStringLiteral("viewfinder_panel.png"));
            const QRect shown = VL::Test::placeOf(tool.viewFinder(), &tool, 2);
            // The view's rectangle, light grey, over the whole picture's colours.
            const QColor frame(225, 225, 225);
            EXPECT_GE(VL::Test::pixelsOf(finder.copy(shown), frame, 16), 120);
            EXPECT_TRUE(VL::Test::hasColours(finder.copy(shown), 200));
            EXPECT_TRUE(VL::Test::buttonsMarked(finder, &tool));
            EXPECT_TRUE(VL::Test::textsFit(&tool));

            views.loupe->setLoupeZoom(ImageLoupe::Zoom_2x);
            tool.header()->switcher()->toggle();
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return views.loupe->loupeMode() == ImageLoupe::Loupe; }));
            views.loupe->onMouseMoved(&views.main, QPoint(150, 120));
            const QImage loupe
                = VL::Test::saveScreenshot(&tool, QStringLiteral("viewfinder_panel_loupe.png"));
            // The enlarged part of the picture, without the view's rectangle.
            EXPECT_LT(VL::Test::pixelsOf(loupe.copy(shown), frame, 16), 40);
            EXPECT_TRUE(VL::Test::hasColours(loupe.copy(shown), 50));
            EXPECT_TRUE(VL::Test::buttonsMarked(loupe, &tool));
            EXPECT_TRUE(VL::Test::textsFit(&tool));
        }
    }

} // namespace

} // namespace VL
