// The navigation header over a test window's view: its shortcuts and buttons drive the view,
// the zoom menu's nine levels set and recognise the view's zoom, `updateFrame` rebuilds every
// state from the view (with and without an image), and the list follows the view without
// changing its split mode.

#include "NaviHeaderOX.h"

#include "DarkSheetScope.h"
#include "HeadersTestSupport.h"
#include "TestScreenshots.h"
#include "VLDibView.h"
#include "VantorelStyle.h"
#include "WindowWaits.h"
#include "ZoomHandler.h"

#include <QAction>
#include <QActionGroup>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace VL {

namespace navi_header_ox_test {

    using VL::Test::HeaderTestWindow;

    /// A shown, active window with the header above its view.
    struct NaviWindow {
        // Must stay the first member: the initialiser of `view` calls getView on it, and members
        // are initialised in the order they are declared.
        HeaderTestWindow window;
        NaviHeaderOX* header = nullptr;
        VLDibView* view = window.getView();

        // The header is built with the window as its parent and then placed in the column above
        // the view, at the same height of 36 that the window's record has by default.
        explicit NaviWindow(bool withImage = true)
            : window(withImage)
        {
            header = new NaviHeaderOX(&window);
            header->setFixedHeight(36);
            window.addAboveView(header);
        }
    };

    // Finds a zoom action by its visible text, such as "50%"; null when no text matches.
    QAction* actionOf(const NaviHeaderOX& header, const QString& text)
    {
        for (QAction* action : header.zoomActions()->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    // The text of the checked level, or "(none)", so that a failed comparison shows which level
    // was checked.
    QString checkedText(const NaviHeaderOX& header)
    {
        const QAction* checked = header.zoomActions()->checkedAction();
        return checked ? checked->text() : QStringLiteral("(none)");
    }

    // Each row first puts the view in a state where the key has something to do, then sends the
    // key to the list and waits for the result.
    TEST(NaviHeaderOXTest, KeysAnywhereInTheWindowDriveTheView)
    {
        NaviWindow w;
        ASSERT_TRUE(w.window.showActive());
        // The focus sits on the list: the keys reach the view all the same.
        w.header->viewModeList()->setFocus();

        struct Case {
            const char* name;
            QKeyCombination key;
            std::function<void(VLDibView*)> before;
            // Must be false after `before` and true after the key, so it describes the effect of
            // the key and not just a valid state.
            std::function<bool(const NaviWindow&)> done;
        };
        const Case cases[] = {
            { "+ zooms in", Qt::Key_Plus, [](VLDibView* v) { v->setZoom(1.0); },
                [](const NaviWindow& n) { return n.view->currentZoom() > 1.0; } },
            { "- zooms out", Qt::Key_Minus, [](VLDibView* v) { v->setZoom(1.0); },
                [](const NaviWindow& n) { return n.view->currentZoom() < 1.0; } },
            { "/ goes to actual size", Qt::Key_Slash, [](VLDibView* v) { v->setZoom(2.0); },
                [](const NaviWindow& n) { return n.view->currentZoom() == 1.0; } },
            { "Ctrl+* fits to the viewport", Qt::CTRL | Qt::Key_Asterisk,
                [](VLDibView* v) { v->setZoomFitMode(VLDibView::FitNone); },
                [](const NaviWindow& n) {
                    // Both sides are needed: the view must take the mode and the header's button
                    // must then show it.
                    return n.view->zoomFitMode() == VLDibView::FitToViewport
                        && n.header->fitButton()->isChecked();
                } },
            { "* fits best", Qt::Key_Asterisk,
                [](VLDibView* v) { v->setZoomFitMode(VLDibView::FitNone); },
                [](const NaviWindow& n) {
                    return n.view->zoomFitMode() == VLDibView::FitBest
                        && n.header->bestFitButton()->isChecked();
                } },
            { "1 shows the original", Qt::Key_1, [](VLDibView* v) { v->setSplit_ShowProc(); },
                [](const NaviWindow& n) {
                    return n.view->splitMode() == VLDibView::SplitOriginal
                        && n.header->viewModeList()->currentRow() == 0;
                } },
            { "2 shows the processed picture", Qt::Key_2,
                [](VLDibView* v) { v->setSplit_ShowOrig(); },
                [](const NaviWindow& n) {
                    // Row 0 of the list is the original and row 1 the processed picture, so the
                    // list has to follow a change that came from the keyboard.
                    return n.view->splitMode() == VLDibView::SplitProcessed
                        && n.header->viewModeList()->currentRow() == 1;
                } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            c.before(w.view);
            // Without this check a key that does nothing would pass whenever the view already was
            // in the expected state.
            ASSERT_FALSE(c.done(w));
            // Sent to the list that has the focus, not to the view, with the modifiers taken from
            // the key combination, as Ctrl+* and * differ only in them.
            QTest::keyClick(w.header->viewModeList(), c.key.key(), c.key.keyboardModifiers());
            EXPECT_TRUE(QTest::qWaitFor([&] { return c.done(w); }, VL::Test::kHangGuardMs))
                << "waited for the view and the list to take the key";
        }
    }

    // Checks both directions for each level: triggering its action sets the zoom, and preparing
    // the menu at that zoom finds the action again. The second part probes how far a zoom may be
    // from a level and still be recognised.
    TEST(NaviHeaderOXTest, TheNineZoomLevelsAreSetAndRecognisedWithinAMillionth)
    {
        NaviWindow w;
        ASSERT_TRUE(w.window.showActive());
        const QList<QAction*> actions = w.header->zoomActions()->actions();
        ASSERT_EQ(actions.size(), 9);
        // The menu holds the group's actions in the same order and nothing else, so an index into
        // one is valid for the other.
        EXPECT_EQ(w.header->zoomLevelsMenu()->actions(), actions);
        EXPECT_TRUE(w.header->zoomActions()->isExclusive());
        // Whole percentages: the second level is 33, which means a zoom of 0.33 and not one third.
        const int levels[] = { 25, 33, 50, 100, 200, 300, 400, 500, 600 };
        for (int i = 0; i < 9; ++i) {
            SCOPED_TRACE(levels[i]);
            EXPECT_EQ(actions[i]->text(), QStringLiteral("%1%").arg(levels[i]));
            // Picking a level sets exactly that zoom...
            w.view->setZoom(1.5);
            actions[i]->trigger();
            EXPECT_DOUBLE_EQ(w.view->currentZoom(), levels[i] / 100.0);
            // ...and opening the menu at that zoom checks it, whatever was checked before.
            actions[(i + 4) % 9]->setChecked(true);
            // The level checked just before is four places further on, wrapping round: for i = 7
            // it is (7 + 4) % 9 = 2. It is never level i itself, so the slot has to move the check
            // mark.
            w.header->menuAboutToShow();
            EXPECT_EQ(checkedText(*w.header), actions[i]->text());
        }

        // Zooms off the levels: within 1e-6 of a percentage matches, beyond it the earlier
        // check mark stays.
        struct Case {
            const char* name;
            double zoom;
            const char* checked;
        };
        // The distance is measured in percent, so a zoom is multiplied by 100 first. 0.33 + 4e-9
        // gives 33.0000004, which is 4e-7 off and matches; 0.33 + 2e-8 gives 33.000002, which is
        // 2e-6 off and doesn't. 0.999999999 is 1e-7 percent below 100 and matches.
        const Case cases[] = {
            { "exactly 0.33", 0.33, "33%" },
            { "0.333 is no level", 0.333, "50%" },
            { "4e-7 percent off", 0.33 + 4e-9, "33%" },
            { "2e-6 percent off", 0.33 + 2e-8, "50%" },
            { "just under 100%", 0.999999999, "100%" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // No row's zoom is near 0.5, so a "50%" left at the end means that no level was
            // recognised.
            actionOf(*w.header, QStringLiteral("50%"))->setChecked(true);
            // From afar: the view ignores changes too small to see.
            w.view->setZoom(2.0);
            w.view->setZoom(c.zoom);
            // Makes sure the view kept the tiny offset. If it had rounded or ignored it, the row
            // would test a different zoom from the one it names.
            ASSERT_DOUBLE_EQ(w.view->currentZoom(), c.zoom);
            w.header->menuAboutToShow();
            EXPECT_EQ(checkedText(*w.header), QLatin1String(c.checked));
        }
    }

    // Opens the real menu, where the test above calls the slot by hand, so this also covers the
    // connection from the menu's opening to the slot.
    TEST(NaviHeaderOXTest, OpeningTheMenuChecksTheCurrentLevel)
    {
        NaviWindow w;
        ASSERT_TRUE(w.window.showActive());
        w.view->setZoom(0.25);
        QMenu* menu = w.header->zoomLevelsMenu();
        EXPECT_EQ(menu->title(), QStringLiteral("Zoom"));
        // With this mode a click opens the menu at once, and the button triggers no action of its
        // own.
        EXPECT_EQ(w.header->zoomLevelsButton()->popupMode(), QToolButton::InstantPopup);
        ASSERT_TRUE(VL::Test::popupOpened(
            [&] { menu->popup(w.header->zoomLevelsButton()->mapToGlobal(QPoint(0, 0))); }, menu));
        EXPECT_EQ(checkedText(*w.header), QStringLiteral("25%"));
        // Picking 200% from the open menu.
        menu->setActiveAction(actionOf(*w.header, QStringLiteral("200%")));
        // Return triggers the active action and closes the menu, the same path as a pick from the
        // keyboard.
        QTest::keyClick(menu, Qt::Key_Return);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return w.view->currentZoom() == 2.0; }, VL::Test::kHangGuardMs))
            << "waited for the view to zoom to 200%";
    }

    // An exclusive group may still have nothing checked until the first pick. zoomMenu then has no
    // level to apply and must keep the zoom of 1.5, which is not one of the nine.
    TEST(NaviHeaderOXTest, NoCheckedLevelLeavesTheZoomAlone)
    {
        NaviWindow w;
        w.view->setZoom(1.5);
        ASSERT_EQ(w.header->zoomActions()->checkedAction(), nullptr);
        w.header->zoomMenu();
        EXPECT_DOUBLE_EQ(w.view->currentZoom(), 1.5);
    }

    /// The enabled and checked states `updateFrame` leaves, one letter each: zoom in, zoom
    /// out, actual size, fit, best fit, full screen, zoom levels, list ("e" enabled, "-" not),
    /// then fit and best fit checked ("c" or "-").
    QString states(const NaviHeaderOX& h)
    {
        QString s;
        // The element type is spelled out because the list mixes tool buttons with a list widget,
        // and no common type would be deduced. The order here fixes the order of the letters in
        // the expected strings.
        for (const QWidget* w : std::initializer_list<const QWidget*> { h.zoomInButton(),
                 h.zoomOutButton(), h.actualSizeButton(), h.fitButton(), h.bestFitButton(),
                 h.fullScreenButton(), h.zoomLevelsButton(), h.viewModeList() })
            s += w->isEnabled() ? QLatin1Char('e') : QLatin1Char('-');
        s += QLatin1Char(' ');
        s += h.fitButton()->isChecked() ? QLatin1Char('c') : QLatin1Char('-');
        s += h.bestFitButton()->isChecked() ? QLatin1Char('c') : QLatin1Char('-');
        return s;
    }

    // Sets up the view, puts wrong states into the header's buttons and calls updateFrame once.
    // "ee-eeeee c-", for example, means that all but actual size are enabled and that only fit is
    // checked.
    TEST(NaviHeaderOXTest, UpdateFrameRebuildsEveryStateFromTheView)
    {
        struct Case {
            const char* name;
            bool withImage;
            std::function<void(VLDibView*)> set;
            const char* expected;
        };
        // The ends are read from the view's own zoom handler, so the rows hold whatever its levels
        // are. At the last level zooming in is off, at the first one zooming out.
        const auto atTop = [](VLDibView* v) { v->setZoom(v->zoomHandler().levels().back()); };
        const auto atBottom = [](VLDibView* v) { v->setZoom(v->zoomHandler().levels().front()); };
        const Case cases[] = {
            { "actual size", true, [](VLDibView* v) { v->setZoom(1.0); }, "ee-eeeee --" },
            { "a hair under actual size", true,
                [](VLDibView* v) {
                    // Goes through 0.5 first because a step from 1.0 to a hair below it would be
                    // too small for the view to take.
                    v->setZoom(0.5);
                    v->setZoom(0.999999999);
                    // If the view had snapped to 1.0, actual size would rightly be disabled and
                    // the row would prove nothing. The button goes off only at exactly 1.0.
                    EXPECT_NE(v->currentZoom(), 1.0);
                },
                "eeeeeeee --" },
            { "top of the ladder", true, atTop, "-eeeeeee --" },
            { "bottom of the ladder", true, atBottom, "e-eeeeee --" },
            // The small picture fits at actual size.
            { "fitted to the viewport", true,
                [](VLDibView* v) { v->zoomFit(VLDibView::FitToViewport, true); }, "ee-eeeee c-" },
            { "best fit", true, [](VLDibView* v) { v->zoomFit(VLDibView::FitBest, true); },
                "ee-eeeee -c" },
            { "no image", false, [](VLDibView* v) { v->setZoomFitMode(VLDibView::FitBest); },
                "-------- --" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            NaviWindow w(c.withImage);
            // Shown, so that fitting has a viewport to fit into.
            w.window.resize(900, 600);
            w.window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
            // Every control starts from the opposite state, so that each must be rebuilt.
            for (QToolButton* b : w.header->findChildren<QToolButton*>())
                b->setEnabled(!c.withImage);
            // Both are checked although at most one may stay so: a fit row must clear the other
            // button, and the remaining rows must clear both. In the row without an image this
            // holds even though the view's mode is FitBest.
            w.header->fitButton()->setChecked(true);
            w.header->bestFitButton()->setChecked(true);
            c.set(w.view);
            // Called last, so that the states compared are those for the view as `set` left it.
            w.header->updateFrame(w.view, false);
            EXPECT_EQ(states(*w.header), QLatin1String(c.expected));
        }

        // A null view counts as no image.
        NaviWindow w;
        // This window does have an image, so everything going off can only come from the null
        // argument.
        w.header->updateFrame(nullptr, false);
        EXPECT_EQ(states(*w.header), QStringLiteral("-------- --"));
    }

    // The list and the view are tied both ways: picking a row sets the split mode, and updateFrame
    // sets the row. The second way must not trigger the first, or a refresh would overwrite a mode
    // that the list can't show.
    TEST(NaviHeaderOXTest, TheListFollowsTheViewWithoutChangingItsSplitMode)
    {
        NaviWindow w;
        QListWidget* list = w.header->viewModeList();
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->item(0)->text(), QStringLiteral("Original"));
        EXPECT_EQ(list->item(1)->text(), QStringLiteral("Processed"));

        list->setCurrentRow(0);
        EXPECT_EQ(w.view->splitMode(), VLDibView::SplitOriginal);
        list->setCurrentRow(1);
        EXPECT_EQ(w.view->splitMode(), VLDibView::SplitProcessed);

        // A side-by-side mode set elsewhere shows as "Processed" and stays side by side.
        w.view->setSplit_ShowOrig();
        w.header->updateFrame(w.view, false);
        // Starting from row 0 makes the next refresh really change the row; with row 1 already
        // current, no change would be signalled and the check below would be too weak.
        ASSERT_EQ(list->currentRow(), 0);
        w.view->setSplitMode(VLDibView::SplitCombinedSideBySide);
        w.header->updateFrame(w.view, false);
        EXPECT_EQ(list->currentRow(), 1);
        // Had the row change been passed on to the view, the mode would now be SplitProcessed, as
        // it was after setCurrentRow(1) above.
        EXPECT_EQ(w.view->splitMode(), VLDibView::SplitCombinedSideBySide);
    }

    // Calls the header's slots with no main window to get a view from. Each must return without
    // effect, and the states must be the same afterwards.
    TEST(NaviHeaderOXTest, WithoutAWindowEveryControlIsOffAndTheSlotsDoNothing)
    {
        // The header is meant to find no window here, so no window of an earlier test may still be
        // alive.
        ASSERT_EQ(VLPluginMainWndBase::instance(), nullptr);
        NaviHeaderOX header;
        EXPECT_EQ(states(header), QStringLiteral("-------- --"));
        header.zoomIn();
        header.zoomOut();
        header.zoomActual();
        header.zoomFitToView();
        header.zoomFitSmart();
        header.zoomFullscreen();
        // The actions exist even without a window, and triggering one runs the header's own
        // handler, which has no view to zoom.
        header.zoomActions()->actions().first()->trigger();
        header.menuAboutToShow();
        header.onListViewModeChanged(0);
        EXPECT_EQ(states(header), QStringLiteral("-------- --"));
    }

    TEST(NaviHeaderOXTest, Screenshot)
    {
        // Declared first, so the style is in place before the header is built and outlives it.
        const VL::Test::DarkSheetScope look(new VantorelStyle);
        NaviWindow w;
        // At a zoom other than 1.0 the actual size button is enabled and drawn like its
        // neighbours.
        w.view->setZoom(0.5);
        w.window.resize(900, 400);
        const QImage shot
            = VL::Test::showAndSaveScreenshot(&w.window, QStringLiteral("NaviHeaderOX.png"));
        EXPECT_TRUE(VL::Test::buttonsMarked(shot, w.header));
    }

} // namespace

} // namespace VL
