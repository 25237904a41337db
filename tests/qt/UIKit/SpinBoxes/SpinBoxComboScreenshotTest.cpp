// A real-mode spin-box combo under the framework's style and dark sheet, its pop-up open in
// normal and in fine-tuning mode, saved into the build folder with the pop-up where it opened.

#include "SpinBoxCombo.h"

#include "CustomPopup.h"
#include "PopupSliderCombo.h"
#include "SegmentedButton.h"
#include "SilentControls.h"
#include "SpinBoxesTestSupport.h"
#include "TestScreenshots.h"
#include "VantorelStyle.h"
#include "WidgetPixels.h"

#include <QDoubleSpinBox>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace VL {
namespace spin_box_combo_screenshot_test {

    TEST(SpinBoxComboScreenshotTest, OpenInNormalAndFineMode)
    {
        const VL::Test::DarkSheetScope dark(new VantorelStyle);
        SpinBoxCombo combo(nullptr, -90.0, 90.0, 1, 1.0, false);
        combo.setSuffix(QStringLiteral("\u00b0"));
        combo.setSpinMinimumWidth(72);
        combo.setValue(12.5);
        combo.move(200, 200);
        combo.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
        PopupSliderCombo* arrow = combo.popup();
        CustomPopup* popup = arrow->popup();

        QImage arrowLook[2];
        for (const bool fine : { false, true }) {
            SCOPED_TRACE(fine ? "fine" : "normal");
            if (fine)
                combo.setFineTuning(20);
            EXPECT_FALSE(popup->isVisible());
            arrowLook[fine] = arrow->arrowButton()->grab().toImage();

            arrow->showDropDown();
            ASSERT_TRUE(popup->isVisible());
            ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
            EXPECT_EQ(popup->width(), arrow->sliderLength());
            EXPECT_TRUE(arrow->slider()->hasFocus());
            EXPECT_EQ(arrow->valueAtShow(), arrow->slider()->value());
            // Under the combo's arrow, which anchors it.
            EXPECT_GE(popup->geometry().top(), arrow->mapToGlobal(arrow->rect().bottomLeft()).y());
            EXPECT_EQ(arrow->slider()->value(), fine ? 100 : 12);

            const QImage picture = VL::Test::saveScreenshot(VL::Test::grabWithPopup(&combo, popup),
                fine ? QStringLiteral("spinboxcombo-fine-open.png")
                     : QStringLiteral("spinboxcombo-normal-open.png"));
            // The pop-up's groove and handle, drawn where it opened (4 pixels of margin).
            const QRect comboAt(combo.mapToGlobal(QPoint(0, 0)), combo.size());
            const QRect popupAt(popup->mapToGlobal(QPoint(0, 0)), popup->size());
            const QPoint origin = comboAt.united(popupAt).topLeft() - QPoint(4, 4);
            EXPECT_TRUE(VL::Test::marksIn(picture, popupAt.translated(-origin), 40));
            arrow->hidePopup();
            EXPECT_FALSE(popup->isVisible());
        }
        // The arrow shows the down arrow in normal mode and the magnifier in fine mode.
        EXPECT_NE(arrowLook[0], arrowLook[1]);
    }

} // namespace
} // namespace VL
