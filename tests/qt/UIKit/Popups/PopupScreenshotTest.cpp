// The pop-ups under the framework's style and dark sheet, saved into the build folder: an
// icon combo closed and open with a pop-up under it, and a What's-This page.

#include "CustomPopup.h"
#include "DarkSheetScope.h"
#include "IconComboBox.h"
#include "InfoWidget.h"
#include "PopupsTestSupport.h"
#include "SegmentedButton.h"
#include "VantorelStyle.h"
#include "WhatsThisInfo.h"
#include "WidgetPixels.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace VL {
namespace popup_screenshot_test {

    using Test::buttonsMarked;
    using Test::grabWithPopup;
    using Test::marksIn;
    using Test::openPopup;
    using Test::PaintedCombo;
    using VL::Test::placeOf;
    using Test::saveScreenshot;

    TEST(PopupScreenshotTest, IconComboClosedAndOpen)
    {
        const VL::Test::DarkSheetScope sheet(new VantorelStyle);
        ASSERT_FALSE(qApp->styleSheet().isEmpty());
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* combo = new PaintedCombo;
        auto* dropDown = new PaintedCombo(nullptr, true);
        dropDown->colour = QColor(178, 120, 60);
        auto* disabled = new PaintedCombo;
        disabled->arrowButton()->setEnabled(false);
        for (PaintedCombo* c : { combo, dropDown, disabled })
            layout->addWidget(c);
        layout->addStretch();
        window.move(60, 60);
        window.resize(320, 90);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QImage closed = saveScreenshot(&window, QStringLiteral("icon-combo.png"));
        // Each combo's icon and arrow, the disabled arrow too.
        EXPECT_TRUE(buttonsMarked(closed, &window));

        // The icon is painted at the button's size less the margins, so the icon button's
        // centre shows the derived class's colours.
        const QImage icon = combo->iconButton()->grab().toImage();
        const QColor centre(icon.pixel(icon.width() / 2, icon.height() / 2));
        EXPECT_GT(centre.blue(), centre.red());

        auto* content = new QWidget;
        auto* box = new QVBoxLayout(content);
        box->addWidget(new QLabel(QStringLiteral("Spread")));
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setRange(0, 100);
        slider->setValue(35);
        slider->setFixedWidth(200);
        box->addWidget(slider);
        combo->setPopupContent(content);
        ASSERT_TRUE(openPopup(*combo));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(combo->popup()));
        saveScreenshot(
            grabWithPopup(&window, combo->popup()), QStringLiteral("icon-combo-open.png"));
        const QImage popup = saveScreenshot(combo->popup(), QStringLiteral("popup.png"));
        // The content's caption and slider show in the pop-up.
        EXPECT_TRUE(VL::Test::textsFit(combo->popup()));
        EXPECT_TRUE(marksIn(popup, placeOf(slider, combo->popup()), 30));
        combo->hidePopup();
    }

    TEST(PopupScreenshotTest, WhatsThisPage)
    {
        const VL::Test::DarkSheetScope sheet(new VantorelStyle);
        QWidget window;
        auto* trigger = new QToolButton(&window);
        trigger->setText(QStringLiteral("?"));
        trigger->setGeometry(10, 10, 24, 24);
        window.move(60, 60);
        window.resize(300, 60);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        InfoWidget* info = VL_ShowWhatsThisInfo(&window, trigger, QStringLiteral("missing page"));
        ASSERT_NE(info, nullptr);
        info->setText(QStringLiteral(
            "<h3>Spread</h3><p>How far the curve's points scatter around their path. At 0 the "
            "curve is a thin line; higher values give it a soft, <i>cloudy</i> body.</p>"
            "<p>Hold <b>Shift</b> while dragging for finer steps.</p>"));
        info->resize(info->sizeHint());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(info));
        const QImage page = saveScreenshot(info, QStringLiteral("info-popup.png"));
        saveScreenshot(grabWithPopup(&window, info), QStringLiteral("info-popup-beside.png"));
        // The page's text: a heading and two paragraphs of ink.
        EXPECT_TRUE(marksIn(page, page.rect(), 600));
        info->close();
        delete info;
    }

} // namespace
} // namespace VL
