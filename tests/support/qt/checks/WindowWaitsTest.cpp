// The pop-up openers of the window tests: a pop-up that Qt closes as the application turns
// inactive is opened again, a bounded number of times; any other close fails at once. And the
// focus wait: once it returns, the X server and Qt agree on the window with the keyboard.

#include "WindowWaits.h"

#include "QtTestEnvironment.h"

#include <QAbstractItemView>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>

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

    struct SeenCase {
        const char* what;
        int deactivations; // of the first openings
        bool seen;
        int openings;
        const char* says;
    };

    // A menu the caller's own watcher sees, as the sweep's menus: the same reopening.
    TEST(WindowWaitsTest, AWatchedMenuClosedAsTheApplicationTurnsInactiveIsOpenedAgain)
    {
        const SeenCase cases[] = {
            { "seen at once", 0, true, 1, "" },
            { "closed once by the deactivation", 1, true, 2, "" },
            { "closed twice by it", 2, true, 3, "" },
            { "closed on every try", 99, false, 3,
                "closed 3 times as the application turned inactive" },
        };
        for (const SeenCase& c : cases) {
            SCOPED_TRACE(c.what);
            ComboWindow shown;
            ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.window));
            QMenu menu(&shown.window);
            menu.addAction(QStringLiteral("an entry"));
            VL::Test::PopupWatch watch(&menu);

            int openings = 0;
            const ::testing::AssertionResult seen = VL::Test::popupSeen(
                &shown.window,
                [&] {
                    ++openings;
                    watch = VL::Test::PopupWatch(&menu);
                    menu.popup(shown.window.mapToGlobal(QPoint(20, 20)));
                    if (openings <= c.deactivations)
                        deactivate();
                },
                [&] { return watch.ready(); });
            EXPECT_EQ(static_cast<bool>(seen), c.seen) << seen.message();
            EXPECT_EQ(openings, c.openings);
            EXPECT_EQ(menu.isVisible(), c.seen);
            EXPECT_NE(std::string(seen.message()).find(c.says), std::string::npos)
                << seen.message();
            menu.close();
        }
    }

    /// Holds back the X server's next report that a window lost the keyboard, as a loaded
    /// machine delays it.
    class FocusOutHeldBack : public QAbstractNativeEventFilter {
    public:
        FocusOutHeldBack() { qApp->installNativeEventFilter(this); }
        ~FocusOutHeldBack() override { qApp->removeNativeEventFilter(this); }
        bool held = false;

        bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
        {
            if (held || type != "xcb_generic_event_t")
                return false;
            const auto* event = static_cast<const xcb_generic_event_t*>(message);
            held = (event->response_type & ~0x80) == XCB_FOCUS_OUT;
            return held;
        }
    };

    /// The combo window on an X server, active; skipped off X11. Another client can take the
    /// keyboard from it, and the server can be asked where the keyboard is.
    class WindowWaitsOnX11Test : public ::testing::Test {
    protected:
        void SetUp() override
        {
            auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
            if (QGuiApplication::platformName() != QLatin1String("xcb") || x11 == nullptr)
                GTEST_SKIP() << "only an X server takes the keyboard away and reports it later";
            m_connection = x11->connection();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        }

        ComboWindow shown;
        QWidget& window = shown.window;
        QComboBox* const combo = shown.combo;

        /// The window that has the keyboard, as the server says.
        xcb_window_t serverFocus()
        {
            xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(
                m_connection, xcb_get_input_focus(m_connection), nullptr);
            const xcb_window_t focus = reply != nullptr ? reply->focus : XCB_NONE;
            std::free(reply);
            return focus;
        }

        /// Another client takes the keyboard from the window. Two moves of the pointer over it
        /// then bring Qt the server's time, which Qt's own request for the keyboard carries and
        /// which must not be older than this change (the server ignores such a request).
        ::testing::AssertionResult keyboardTakenAway()
        {
            xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT,
                XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
            xcb_flush(m_connection);
            const QPoint first = QCursor::pos() == window.mapToGlobal(QPoint(5, 100))
                ? QPoint(6, 100)
                : QPoint(5, 100);
            if (::testing::AssertionResult moved = VL::Test::pointerMovedTo(&window, first); !moved)
                return moved;
            return VL::Test::pointerMovedTo(&window, QPoint(200, 100));
        }

    private:
        xcb_connection_t* m_connection = nullptr;
    };

    // Another client takes the keyboard from the window and the server's report of it has not
    // reached Qt, which still names the window: the wait gets the keyboard back for it.
    TEST_F(WindowWaitsOnX11Test, TheFocusSettlesWhereTheServerGaveItAwayBehindQtsBack)
    {
        const auto id = xcb_window_t(window.winId());
        ASSERT_EQ(serverFocus(), id);

        FocusOutHeldBack heldBack;
        ASSERT_TRUE(keyboardTakenAway());
        ASSERT_NE(serverFocus(), id);
        EXPECT_EQ(QGuiApplication::focusWindow(), window.windowHandle());

        ASSERT_TRUE(VL::Test::focusSettled(&window));
        EXPECT_TRUE(heldBack.held);
        EXPECT_EQ(serverFocus(), id);
        EXPECT_EQ(QGuiApplication::focusWindow(), window.windowHandle());
        EXPECT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
    }

    // The application turned inactive (another client took the keyboard, or a closed dialog
    // left it nowhere): the pop-up opens once its own window has the keyboard again.
    TEST_F(WindowWaitsOnX11Test, APopupOpensFromItsWindowWhileTheApplicationIsInactive)
    {
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(keyboardTakenAway());
            ASSERT_TRUE(QTest::qWaitFor(
                [] { return QGuiApplication::applicationState() != Qt::ApplicationActive; }));
            ASSERT_EQ(QApplication::activeWindow(), nullptr);

            if (round == 0) {
                ASSERT_TRUE(VL::Test::popupOpened([&] { combo->showPopup(); }, combo->view()));
                combo->hidePopup();
            } else {
                QMenu menu(&window);
                menu.addAction(QStringLiteral("an entry"));
                VL::Test::PopupWatch watch(&menu);
                ASSERT_TRUE(VL::Test::popupSeen(
                    &window, [&] { menu.popup(window.mapToGlobal(QPoint(20, 20))); },
                    [&] { return watch.ready(); }));
                menu.close();
            }
            EXPECT_TRUE(VL::Test::focusSettled(&window));
            EXPECT_EQ(QApplication::activeWindow(), &window);
        }
    }

    // An X server hands the keyboard back to the window after a pop-up closes, and reports it
    // later; the wait returns once that report has arrived.
    TEST_F(WindowWaitsOnX11Test, TheFocusSettlesOnTheWindowOnceAPopupClosed)
    {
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
