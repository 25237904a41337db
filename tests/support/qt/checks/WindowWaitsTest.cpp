// The pop-up opener of the window tests: a pop-up that Qt closes as the application turns
// inactive is opened again, a bounded number of times; any other close fails at once.

#include "WindowWaits.h"

#include "QtTestEnvironment.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <string>

namespace VL {
namespace window_waits_test {

    [[maybe_unused]] ::testing::Environment* const s_qt
        = ::testing::AddGlobalTestEnvironment(new VL::Test::QtTestEnvironment);

    /// What Qt does when the window system reports that no window of the application is active:
    /// it tells the application, which closes every pop-up.
    void deactivate()
    {
        QEvent deactivation(QEvent::ApplicationDeactivate);
        QCoreApplication::sendEvent(qApp, &deactivation);
    }

    /// A shown, active window with a combo box whose list is the pop-up.
    struct ComboWindow {
        QWidget window;
        QComboBox* combo = new QComboBox(&window);
        ComboWindow()
        {
            combo->addItems({ QStringLiteral("one"), QStringLiteral("two") });
            combo->move(10, 10);
            window.resize(240, 120);
            window.show();
            window.activateWindow();
        }
    };

    struct Case {
        const char* what;
        int deactivations; // of the first openings
        bool closedLater; // by the program, once shown
        bool opens;
        int openings;
        const char* says;
    };

    TEST(WindowWaitsTest, APopupClosedAsTheApplicationTurnsInactiveIsOpenedAgainAnyOtherCloseFails)
    {
        const Case cases[] = {
            { "opens at once", 0, false, true, 1, "" },
            { "closed once by the deactivation", 1, false, true, 2, "" },
            { "closed twice by it", 2, false, true, 3, "" },
            { "closed on every try", 99, false, false, 3,
                "closed 3 times as the application turned inactive" },
            { "closed by the program", 0, true, false, 1, "was closed before it was ready" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            ComboWindow shown;
            QComboBox* combo = shown.combo;
            ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.window));

            int openings = 0;
            const ::testing::AssertionResult opened = VL::Test::popupOpened(
                [&] {
                    ++openings;
                    combo->showPopup();
                    if (openings <= c.deactivations)
                        deactivate();
                    if (c.closedLater)
                        QTimer::singleShot(0, combo, &QComboBox::hidePopup);
                },
                combo->view());
            EXPECT_EQ(static_cast<bool>(opened), c.opens) << opened.message();
            EXPECT_EQ(openings, c.openings);
            EXPECT_EQ(combo->view()->isVisible(), c.opens);
            EXPECT_NE(std::string(opened.message()).find(c.says), std::string::npos)
                << opened.message();
            combo->hidePopup();
        }
    }

    // An X server hands the keyboard back to the window after a pop-up closes, and reports it
    // later; the wait returns once that report has arrived.
    TEST(WindowWaitsTest, TheFocusSettlesOnTheWindowOnceAPopupClosed)
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "only an X server reports the focus later";
        ComboWindow shown;
        QWidget& window = shown.window;
        QComboBox* combo = shown.combo;
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        for (int round = 0; round < 3; ++round) {
            ASSERT_TRUE(VL::Test::popupOpened([&] { combo->showPopup(); }, combo->view()));
            EXPECT_EQ(QGuiApplication::focusWindow(), combo->view()->window()->windowHandle());
            combo->hidePopup();
            ASSERT_TRUE(VL::Test::focusSettled(&window));
            EXPECT_EQ(QGuiApplication::focusWindow(), window.windowHandle());
            EXPECT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
        }
    }

} // namespace window_waits_test
} // namespace VL
