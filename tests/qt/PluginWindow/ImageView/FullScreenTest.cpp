// The view's full screen as a user meets it in a window: the shortcut opens a pop-up over the
// primary screen that takes the keys and the pointer, the same key or Esc closes it, other keys
// and a click inside leave it open, and the window gets the focus back on its view. Keys and
// clicks go through the pop-up's window, as the window system delivers them.

#include "VLDibDocument.h"
#include "VLDibView.h"
#include "ViewTestSupport.h"

#include <QApplication>
#include <QScreen>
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

} // namespace

} // namespace VL
