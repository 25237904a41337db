// The combo box that drops a widget of its own down: what setting the widget does to the
// combo, and one report per opening and closing.

#include "ComboPopup.h"

#include "ComboPopupView.h"
#include "PopupsTestSupport.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace VL {
namespace combo_popup_test {

    TEST(ComboPopupTest, SettingTheWidgetAddsOneEmptyItemAndASplashContainer)
    {
        QWidget window;
        auto* combo = new ComboPopup(&window);
        // An item is there beforehand, so the one that setPopupWidget adds is found at index 1 and
        // the count becomes 2.
        combo->addItem(QStringLiteral("existing"));
        auto* widget = new QLabel(QStringLiteral("presets"));
        combo->setPopupWidget(widget);

        ASSERT_EQ(combo->count(), 2);
        EXPECT_EQ(combo->itemText(1), QString());
        EXPECT_TRUE(combo->itemIcon(1).isNull());
        EXPECT_FALSE(combo->itemData(1).isValid());
        EXPECT_NE(qobject_cast<ComboPopupView*>(combo->view()), nullptr);
        EXPECT_EQ(widget->parentWidget(), combo->view());
        // The label now lives inside the view but stays hidden until the combo opens.
        EXPECT_TRUE(widget->isHidden());
        QWidget* container = combo->view()->parentWidget();
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(container->windowType(), Qt::SplashScreen);
        EXPECT_TRUE(container->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_EQ(combo->popupWidget(), widget);

        // The QPointer turns null when the label is destroyed, which shows that removePopupWidget
        // deletes the widget and does not merely detach it.
        QPointer<QWidget> guard(widget);
        combo->removePopupWidget();
        EXPECT_TRUE(guard.isNull());
        EXPECT_EQ(combo->popupWidget(), nullptr);
    }

    TEST(ComboPopupTest, ReportsEachOpeningAndClosingOnce)
    {
        struct Case {
            const char* name;
            bool withWidget;
        };
        for (const Case c : { Case { "with a widget", true }, Case { "plain list", false } }) {
            SCOPED_TRACE(c.name);
            QWidget window;
            auto* combo = new ComboPopup(&window);
            QLabel* widget = nullptr;
            if (c.withWidget) {
                widget = new QLabel(QStringLiteral("presets"));
                // The size is given before the widget is handed over; with the pop-up open, the
                // view must measure exactly the same 180 × 120.
                widget->resize(180, 120);
                combo->setPopupWidget(widget);
            } else {
                combo->addItem(QStringLiteral("one"));
            }
            window.resize(220, 60);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            // Created after the window is shown, so the count starts at zero just before the first
            // opening.
            QSignalSpy toggled(combo, &ComboPopup::popupToggled);

            combo->showPopup();
            // ASSERT, because the next line reads the first recorded signal and would index an
            // empty list if none had arrived.
            ASSERT_EQ(toggled.count(), 1);
            EXPECT_TRUE(toggled.at(0).at(0).toBool());
            EXPECT_TRUE(combo->view()->isVisible());
            if (widget) {
                EXPECT_TRUE(widget->isVisible());
                EXPECT_TRUE(widget->updatesEnabled());
                EXPECT_EQ(combo->view()->size(), QSize(180, 120));
            }

            combo->hidePopup();
            // The count is cumulative: one report for opening plus one for closing makes 2, and
            // entry 1 is the closing, with false as its argument.
            ASSERT_EQ(toggled.count(), 2);
            EXPECT_FALSE(toggled.at(1).at(0).toBool());
            EXPECT_FALSE(combo->view()->isVisible());
        }
    }

} // namespace
} // namespace VL
