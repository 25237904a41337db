// The pop-up slider under a real display server (xcb, run by hand under xvfb-run): a press
// on the arrow opens it with the cursor on the handle and the held button dragging it; a
// press soon after opening starts from the opening value. Offscreen these skip.

#include "SpinBoxCombo.h"

#include "CustomPopup.h"
#include "PopupSliderCombo.h"
#include "SegmentedButton.h"
#include "SilentControls.h"
#include "SpinBoxesTestSupport.h"
#include "VLPluginMainWndBase.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QSpinBox>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace VL {
namespace spin_box_combo_pointer_test {

    constexpr int kMargin = 5;

    /// The handle's centre for `value` on the pop-up's slider, in the pop-up window.
    QPoint handleInPopup(PopupSliderCombo& arrow, int value)
    {
        QSlider* slider = arrow.slider();
        const int x = kMargin
            + (value - slider->minimum()) * (slider->width() - 2 * kMargin)
                / (slider->maximum() - slider->minimum());
        return slider->mapTo(arrow.popup(), QPoint(x, (slider->height() - 1) / 2));
    }

    struct ShownCombo {
        SpinBoxCombo combo { nullptr, 0, 100 };
        PopupSliderCombo* arrow = combo.popup();
        CustomPopup* popup = arrow->popup();

        ShownCombo()
        {
            combo.setValue(30);
            combo.move(300, 300);
            combo.show();
        }
    };

    /// A window whose record insets sliders by `spacing`.
    std::unique_ptr<VLPluginMainWndBase> windowWithSpacing(int spacing)
    {
        VLPluginMainWndParams params(QSize(1024, 826), QStringLiteral("Ondrix"));
        params.spacing = spacing;
        return std::make_unique<VLPluginMainWndBase>(params);
    }

    TEST(SpinBoxComboPointerTest, APressOnTheArrowPutsTheHandleUnderTheHeldButton)
    {
        if (!VL::Test::onXcb())
            GTEST_SKIP() << "needs xcb (xvfb-run)";
        // The slider's inset comes from the current window's record, 5 without a window.
        for (const int spacing : { 0, 10 }) {
            SCOPED_TRACE(spacing ? "a window with spacing 10" : "no window");
            const std::unique_ptr<VLPluginMainWndBase> window
                = spacing ? windowWithSpacing(spacing) : nullptr;
            const int margin = spacing ? spacing : kMargin;
            ShownCombo shown;
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.combo));
            QWidget* button = shown.arrow->arrowButton();
            const QPoint onArrow = button->mapTo(&shown.combo, button->rect().center());

            // Through the window system, so that the application knows the button is down.
            QTest::mousePress(shown.combo.windowHandle(), Qt::LeftButton, {}, onArrow);
            ASSERT_TRUE(QTest::qWaitFor([&] { return shown.popup->isVisible(); }));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.popup));
            SilentSlider* slider = shown.arrow->slider();
            const QPoint handle = slider->mapToGlobal(QPoint(
                margin + 30 * (slider->width() - 2 * margin) / 100, (slider->height() - 1) / 2));
            EXPECT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == handle; }))
                << "cursor at " << QCursor::pos().x() << "," << QCursor::pos().y();
            EXPECT_TRUE(slider->isSliderDown());
            EXPECT_EQ(slider->value(), 30);

            // The held button drags the handle 20 positions to the right.
            QWindow* popupWindow = shown.popup->windowHandle();
            const QPoint to = handleInPopup(*shown.arrow, 50);
            QTest::mouseMove(popupWindow, to);
            ASSERT_TRUE(QTest::qWaitFor([&] { return slider->value() > 30; }));
            EXPECT_NEAR(slider->value(), 50, 2);
            EXPECT_EQ(shown.combo.value(), slider->value());
            QTest::mouseRelease(popupWindow, Qt::LeftButton, {}, to);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !slider->isSliderDown(); }));
            shown.arrow->hidePopup();
        }
    }

    TEST(SpinBoxComboPointerTest, APressSoonAfterOpeningStartsFromTheOpeningValue)
    {
        if (!VL::Test::onXcb())
            GTEST_SKIP() << "needs xcb (xvfb-run)";
        ShownCombo shown;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.combo));
        SilentSlider* slider = shown.arrow->slider();

        shown.arrow->showDropDown();
        QElapsedTimer sinceOpen;
        sinceOpen.start();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.popup));
        QWindow* popupWindow = shown.popup->windowHandle();
        ASSERT_EQ(shown.arrow->valueAtShow(), 30);

        // Moved since opening; a press at the opening handle finds it back there first.
        slider->setValue(70);
        const QPoint atOpening = handleInPopup(*shown.arrow, 30);
        if (sinceOpen.elapsed() >= 250)
            GTEST_SKIP() << "too slow to press within 300 ms";
        QTest::mousePress(popupWindow, Qt::LeftButton, {}, atOpening);
        EXPECT_EQ(slider->value(), 30);
        EXPECT_EQ(shown.combo.value(), 30);
        QTest::mouseRelease(popupWindow, Qt::LeftButton, {}, atOpening);

        // Later, a press is the slider's own: on the moved handle nothing changes.
        slider->setValue(70);
        ASSERT_TRUE(QTest::qWaitFor([&] { return sinceOpen.elapsed() > 350; }, 2000));
        const QPoint atMoved = handleInPopup(*shown.arrow, 70);
        QTest::mousePress(popupWindow, Qt::LeftButton, {}, atMoved);
        EXPECT_EQ(slider->value(), 70);
        QTest::mouseRelease(popupWindow, Qt::LeftButton, {}, atMoved);
    }

} // namespace
} // namespace VL
