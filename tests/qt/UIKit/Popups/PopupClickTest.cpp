// Pointer clicks through the window system's queue (QTest's QWindow form), so that an open
// pop-up's routing, closing and replay rules apply to them: a click outside closes the
// pop-up, a click on the widget that opened an open pop-up only closes it. They run
// offscreen and also under xcb; the exact placement is checked under xcb only, since the
// offscreen platform shifts new windows by its frame margins (ctest runs them as
// "PopupsTest.xcb" under Xvfb).

#include "CustomPopup.h"
#include "IconComboBox.h"
#include "InfoWidget.h"
#include "PopupsTestSupport.h"
#include "SegmentedButton.h"
#include "WhatsThisInfo.h"
#include "WindowWaits.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

namespace VL {
namespace popup_click_test {

    using Test::PaintedCombo;

#define VL_SKIP_UNLESS_XCB()                                                                       \
    if (QGuiApplication::platformName() != QLatin1String("xcb"))                                   \
    GTEST_SKIP() << "needs QT_QPA_PLATFORM=xcb (run under xvfb-run)"

    /// A window with a combo whose pop-up holds a label, and a plain button beside it.
    struct ComboWindow {
        ComboWindow()
        {
            combo = new PaintedCombo(&window);
            combo->setGeometry(20, 20, 78, 70);
            other = new QPushButton(QStringLiteral("Other"), &window);
            other->setGeometry(200, 20, 80, 30);
            auto* content = new QLabel(QStringLiteral("pop-up content"));
            content->setFixedSize(160, 60);
            combo->setPopupContent(content);
            window.setGeometry(100, 100, 320, 240);
            window.show();
        }
        QWidget window;
        PaintedCombo* combo;
        QPushButton* other;
    };

    enum class Mouse { Press, Release, Click };

    /// A left-button event at `at` in `target`, delivered through its window.
    void mouse(Mouse action, QWidget* target, QPoint at = QPoint(-1, -1))
    {
        if (at == QPoint(-1, -1))
            at = target->rect().center();
        QWindow* window = target->window()->windowHandle();
        const QPoint inWindow = target->mapTo(target->window(), at);
        if (action != Mouse::Release)
            QTest::mousePress(window, Qt::LeftButton, {}, inWindow);
        if (action != Mouse::Press)
            QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow);
    }

    /// Presses and releases the arrow, as a user opening the pop-up does.
    bool openByArrow(IconComboBox& combo)
    {
        mouse(Mouse::Press, combo.arrowButton());
        if (!QTest::qWaitFor([&] { return combo.popup()->isVisible(); }, VL::Test::kHangGuardMs))
            return false;
        if (!QTest::qWaitForWindowExposed(combo.popup()))
            return false;
        mouse(Mouse::Release, combo.arrowButton());
        return true;
    }

    TEST(PopupClickTest, OpensExactlyBelowTheCombo)
    {
        VL_SKIP_UNLESS_XCB();
        ComboWindow w;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
        ASSERT_TRUE(openByArrow(*w.combo));
        EXPECT_EQ(w.combo->popup()->geometry().topLeft(), w.combo->mapToGlobal(QPoint(0, 69)));
        w.combo->hidePopup();
    }

    TEST(PopupClickTest, ClickOutsideClosesThePopup)
    {
        ComboWindow w;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
        ASSERT_TRUE(openByArrow(*w.combo));
        mouse(Mouse::Click, w.other);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w.combo->popup()->isVisible(); }));
        // Where the platform replays closing presses (Windows; neither offscreen nor X11
        // does), this one goes on to the button.
        EXPECT_FALSE(w.combo->popup()->testAttribute(Qt::WA_NoMouseReplay));
    }

    TEST(PopupClickTest, ClickInsideKeepsThePopupOpen)
    {
        ComboWindow w;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
        ASSERT_TRUE(openByArrow(*w.combo));
        mouse(Mouse::Click, w.combo->popup()->widget());
        EXPECT_TRUE(w.combo->popup()->isVisible());
        EXPECT_TRUE(w.combo->popup()->testAttribute(Qt::WA_NoMouseReplay));
        w.combo->hidePopup();
    }

    TEST(PopupClickTest, ArrowOfAnOpenPopupOnlyClosesIt)
    {
        ComboWindow w;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
        ASSERT_TRUE(openByArrow(*w.combo));
        QSignalSpy arrowPressed(w.combo->arrowButton(), &SegmentedButton::pressed);
        mouse(Mouse::Press, w.combo->arrowButton());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w.combo->popup()->isVisible(); }));
        // Replayed, the press would have reached the arrow and opened the pop-up again.
        EXPECT_TRUE(w.combo->popup()->testAttribute(Qt::WA_NoMouseReplay));
        EXPECT_EQ(arrowPressed.count(), 0);
        mouse(Mouse::Release, w.combo->arrowButton());
        EXPECT_FALSE(w.combo->popup()->isVisible());
        // The next press opens it as usual.
        ASSERT_TRUE(openByArrow(*w.combo));
        w.combo->hidePopup();
    }

    TEST(PopupClickTest, WhatsThisTriggerOfAnOpenPageOnlyClosesIt)
    {
        QWidget window;
        auto* trigger = new QToolButton(&window);
        trigger->setText(QStringLiteral("?"));
        trigger->setGeometry(10, 10, 24, 24);
        QObject::connect(trigger, &QToolButton::pressed, &window,
            [&] { VL_ShowWhatsThisInfo(&window, trigger, QStringLiteral("missing page")); });
        window.setGeometry(100, 100, 300, 80);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QSignalSpy pressed(trigger, &QToolButton::pressed);

        mouse(Mouse::Click, trigger);
        ASSERT_EQ(pressed.count(), 1);
        InfoWidget* info = window.findChild<InfoWidget*>();
        ASSERT_NE(info, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(info));

        mouse(Mouse::Press, trigger);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !info->isVisible(); }));
        EXPECT_TRUE(info->testAttribute(Qt::WA_NoMouseReplay));
        EXPECT_EQ(pressed.count(), 1);
        mouse(Mouse::Release, trigger);
        EXPECT_FALSE(info->isVisible());

        // Opened again, a press elsewhere in the window closes it and may be replayed.
        mouse(Mouse::Click, trigger);
        ASSERT_EQ(pressed.count(), 2);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(info));
        mouse(Mouse::Click, &window, QPoint(290, 5));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !info->isVisible(); }));
        EXPECT_FALSE(info->testAttribute(Qt::WA_NoMouseReplay));
    }

} // namespace
} // namespace VL

#undef VL_SKIP_UNLESS_XCB
