// The view's full screen as a user meets it in a window: the shortcut opens a pop-up over the
// primary screen that takes the keys and the pointer, the same key or Esc closes it, other keys
// and a click inside leave it open, and the window gets the focus back on its view; full screen
// shows the view's ground and the window's keys act there. Keys and clicks go through the
// pop-up's window, as the window system delivers them.

#include "VLDibDocument.h"
#include "VLDibView.h"
#include "ViewTestSupport.h"

#include <QApplication>
#include <QScreen>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace VL {

namespace full_screen_test {

    using Test::solidDocument;

    /// A window holding a view of two documents, shown, active, the view with the focus.
    struct ViewWindow {
        ViewWindow()
            : original(solidDocument(QSize(800, 400), Qt::red))
            , processed(solidDocument(QSize(800, 400), Qt::blue))
            , view(new VLDibView(original.get(), processed.get(), &window, true))
        {
            auto* box = new QVBoxLayout(&window);
            box->addWidget(view);
            view->setFocusPolicy(Qt::StrongFocus);
            view->setFullScreenShortcut(QKeySequence(Qt::Key_F11));
            window.resize(400, 300);
        }
        bool showActive()
        {
            window.show();
            window.activateWindow();
            view->setFocus();
            return QTest::qWaitForWindowActive(&window) && view->hasFocus();
        }
        QWidget* popup() const
        {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("fullScreenPopup"))
                    return w;
            return nullptr;
        }

        std::unique_ptr<VLDibDocument> original;
        std::unique_ptr<VLDibDocument> processed;
        QWidget window;
        VLDibView* view;
    };

    TEST(FullScreenTest, OpensOverTheScreenAndClosesBackToTheWindowsView)
    {
        struct Case {
            const char* name;
            Qt::Key key;
            bool closes;
        };
        const Case cases[] = {
            { "the shortcut again", Qt::Key_F11, true },
            { "Esc", Qt::Key_Escape, true },
            { "another key", Qt::Key_F10, false },
        };
        ViewWindow w;
        ASSERT_TRUE(w.showActive());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            QTest::keyClick(w.window.windowHandle(), Qt::Key_F11);
            QWidget* popup = w.popup();
            ASSERT_NE(popup, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
            // A pop-up: keys and presses anywhere go to it, not to the window below.
            EXPECT_EQ(QApplication::activePopupWidget(), popup);
            const QRect screen = QGuiApplication::primaryScreen()->geometry();
            EXPECT_TRUE(QTest::qWaitFor([&] { return popup->geometry() == screen; }));
            auto* full = popup->findChild<VLDibView*>();
            ASSERT_NE(full, nullptr);
            EXPECT_TRUE(QTest::qWaitFor([&] { return full->viewport()->size() == screen.size(); }));

            // A click on the picture is the view's, and leaves full screen open.
            const QPoint centre = full->mapTo(popup, full->rect().center());
            QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, {}, centre);
            EXPECT_TRUE(popup->isVisible());

            QTest::keyClick(popup->windowHandle(), c.key);
            if (!c.closes) {
                EXPECT_TRUE(popup->isVisible());
                QTest::keyClick(popup->windowHandle(), Qt::Key_F11);
            }
            EXPECT_TRUE(QTest::qWaitFor([&] { return !popup->isVisible(); }));
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &w.window; }));
            EXPECT_TRUE(QTest::qWaitFor([&] { return w.view->hasFocus(); }));
        }
    }

    /// Full screen shows the picture on the view's ground, and follows it when it changes: a
    /// key of the window's (here a shortcut that turns the view's ground light or dark, as the
    /// lighting switch does) acts while full screen is open.
    TEST(FullScreenTest, ShowsTheViewsGroundAndTheWindowsKeysChangeIt)
    {
        const QColor dark(53, 53, 53);
        const QColor light(101, 101, 101);
        ViewWindow w;
        w.view->setBackgroundColor(dark);
        bool lit = false;
        auto* lighting = new QShortcut(QKeySequence(Qt::Key_L), &w.window);
        QObject::connect(lighting, &QShortcut::activated, w.view, [&] {
            lit = !lit;
            w.view->setBackgroundColor(lit ? light : dark);
        });
        ASSERT_TRUE(w.showActive());
        QTest::keyClick(w.window.windowHandle(), Qt::Key_F11);
        QWidget* popup = w.popup();
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        ASSERT_TRUE(QTest::qWaitFor([&] { return popup->geometry() == screen; }));
        auto* full = popup->findChild<VLDibView*>();
        ASSERT_NE(full, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return full->viewport()->size() == screen.size(); }));
        // The 2:1 picture fills the screen's width: its top left corner is surround.
        const auto surround = [&] { return popup->grab().toImage().pixelColor(0, 0); };
        const auto centre = [&] {
            return popup->grab().toImage().pixelColor(screen.width() / 2, screen.height() / 2);
        };
        EXPECT_EQ(surround(), dark);
        EXPECT_EQ(centre(), QColor(Qt::blue)) << "the processed picture in the middle";

        QTest::keyClick(popup->windowHandle(), Qt::Key_L);
        EXPECT_TRUE(QTest::qWaitFor([&] { return surround() == light; }))
            << surround().name().toStdString();
        EXPECT_TRUE(popup->isVisible());
        QTest::keyClick(popup->windowHandle(), Qt::Key_L);
        EXPECT_TRUE(QTest::qWaitFor([&] { return surround() == dark; }))
            << surround().name().toStdString();

        QTest::keyClick(popup->windowHandle(), Qt::Key_F11);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !popup->isVisible(); }));
        // Set while full screen is closed, the ground is the one it opens on.
        w.view->setBackgroundColor(light);
        QTest::keyClick(w.window.windowHandle(), Qt::Key_F11);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
        EXPECT_TRUE(QTest::qWaitFor([&] { return surround() == light; }))
            << surround().name().toStdString();
        QTest::keyClick(popup->windowHandle(), Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !popup->isVisible(); }));
    }

} // namespace

} // namespace VL
