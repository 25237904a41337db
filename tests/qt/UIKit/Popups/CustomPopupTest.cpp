// The pop-up window and its scope helpers, driven through an icon combo: content ownership,
// locking and re-showing around a dialog, the main window's keys and close, and cleanup.

#include "CustomPopup.h"

#include "AutoPopupNotifier.h"
#include "IconComboBox.h"
#include "PopupsTestSupport.h"
#include "SegmentedButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace VL {
namespace custom_popup_test {

    using Test::KeyCountingWindow;
    using Test::openPopup;
    using Test::PaintedCombo;

    /// Notes the types of the events a watched object receives.
    class EventRecorder : public QObject {
    public:
        QList<int> types;
        bool eventFilter(QObject*, QEvent* event) override
        {
            types.append(event->type());
            // False lets the event go on to the watched object, so recording does not change how
            // the pop-up behaves.
            return false;
        }
    };

    /// A shown main window holding a combo.
    struct WindowWithCombo {
        WindowWithCombo()
        {
            combo = new PaintedCombo(&window);
            // The window takes ownership of its central widget, so the combo is destroyed with it
            // and needs no delete here.
            window.setCentralWidget(combo);
            window.resize(300, 200);
            window.show();
        }
        KeyCountingWindow window;
        PaintedCombo* combo;
    };

    TEST(CustomPopupTest, SetWidgetDeletesThePreviousContent)
    {
        CustomPopup popup;
        // A QPointer, so that the deletion by the next setWidget can be seen without touching a
        // dangling pointer.
        QPointer<QWidget> first = new QLabel(QStringLiteral("first"));
        popup.setWidget(first);
        auto* box = qobject_cast<QVBoxLayout*>(popup.layout());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->contentsMargins(), QMargins(0, 0, 0, 0));
        EXPECT_EQ(box->spacing(), 0);
        EXPECT_EQ(first->parentWidget(), &popup);

        QPointer<QWidget> second = new QLabel(QStringLiteral("second"));
        popup.setWidget(second);
        EXPECT_TRUE(first.isNull());
        EXPECT_EQ(popup.widget(), second.data());
        // The layout is reused when the content changes, and the count of 1 below shows that the
        // old label's item has left it.
        EXPECT_EQ(popup.layout(), box);
        EXPECT_EQ(box->count(), 1);

        // Null is a valid argument: it deletes the current content and leaves the pop-up empty.
        popup.setWidget(nullptr);
        EXPECT_TRUE(second.isNull());
        EXPECT_EQ(popup.widget(), nullptr);
    }

    TEST(CustomPopupTest, LockedPopupIgnoresHidePopupUntilTheLockEnds)
    {
        WindowWithCombo fixture;
        IconComboBox& combo = *fixture.combo;
        ASSERT_TRUE(openPopup(combo));
        // The lock below is given no pop-up; it acts on the application's active one, so this has
        // to be the combo's before the lock is made.
        ASSERT_EQ(QApplication::activePopupWidget(), combo.popup());
        {
            PopupAutoLock lock;
            // The lock acts before the constructor returns.
            EXPECT_TRUE(combo.popup()->isLocked());
            // Ignored while the lock lives. The same call after the block succeeds, so the lock is
            // what held the pop-up open.
            combo.hidePopup();
            EXPECT_TRUE(combo.popup()->isVisible());
        }
        EXPECT_FALSE(combo.popup()->isLocked());
        combo.hidePopup();
        EXPECT_FALSE(combo.popup()->isVisible());
    }

    TEST(CustomPopupTest, AutoShowReopensTheActivePopupAndSendsNothingWithoutOne)
    {
        WindowWithCombo fixture;
        IconComboBox& combo = *fixture.combo;
        EventRecorder recorder;
        // The recorder is declared after the fixture and so is destroyed first; Qt drops a
        // destroyed filter object from the objects it watched.
        combo.popup()->installEventFilter(&recorder);

        // Nothing is active: no event at either end, and the pop-up stays hidden.
        ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
        {
            PopupAutoShow show;
            EXPECT_EQ(show.popup(), nullptr);
        }
        EXPECT_TRUE(recorder.types.isEmpty());
        EXPECT_FALSE(combo.popup()->isVisible());

        // Active: an event of type 0 at once, and a Show that brings it back after the
        // dialog closed it.
        ASSERT_TRUE(openPopup(combo));
        // Drops the events of the opening itself, so that the exact list comparison below sees
        // just what the PopupAutoShow constructor sends.
        recorder.types.clear();
        {
            PopupAutoShow show;
            EXPECT_EQ(recorder.types, QList<int>({ QEvent::None }));
            // Plays the part of the dialog that closes the pop-up; the end of the scope must then
            // show it again.
            combo.hidePopup();
            ASSERT_FALSE(combo.popup()->isVisible());
        }
        // Checked with contains, since showing a window delivers other events besides Show.
        EXPECT_TRUE(recorder.types.contains(QEvent::Show));
        EXPECT_TRUE(combo.popup()->isVisible());
    }

    TEST(CustomPopupTest, WindowKeysAreSwallowedOnlyWhileOpen)
    {
        WindowWithCombo fixture;
        const auto pressKey = [&] {
            // sendEvent delivers synchronously and does not take ownership, so the event may live
            // on the stack. It goes straight to the window, whatever widget has the focus.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
            QCoreApplication::sendEvent(&fixture.window, &press);
        };
        pressKey();
        EXPECT_EQ(fixture.window.keyPresses, 1);

        ASSERT_TRUE(openPopup(*fixture.combo));
        pressKey();
        // Still 1: the press sent while the pop-up was open never reached the window's counter.
        EXPECT_EQ(fixture.window.keyPresses, 1);

        fixture.combo->hidePopup();
        pressKey();
        EXPECT_EQ(fixture.window.keyPresses, 2);

        // Hidden by its owner rather than closed, the pop-up lets the keys through as well.
        ASSERT_TRUE(openPopup(*fixture.combo));
        // Calls hide() on the pop-up itself instead of the combo's hidePopup(), so the swallowing
        // must end on this path too.
        fixture.combo->popup()->hide();
        pressKey();
        EXPECT_EQ(fixture.window.keyPresses, 3);
    }

    TEST(CustomPopupTest, ClosingTheWindowUnlocksAndClosesThePopup)
    {
        WindowWithCombo fixture;
        IconComboBox& combo = *fixture.combo;
        ASSERT_TRUE(openPopup(combo));
        // Stays alive to the end of the test, so the unlocking seen below comes from closing the
        // window, not from the lock's destructor. Declared after the fixture, it is also destroyed
        // before the pop-up's owner.
        PopupAutoLock lock;
        ASSERT_TRUE(combo.popup()->isLocked());
        fixture.window.close();
        EXPECT_FALSE(combo.popup()->isLocked());
        EXPECT_FALSE(combo.popup()->isVisible());
        EXPECT_FALSE(fixture.window.isVisible());
    }

    TEST(CustomPopupTest, NotifierOutlivesItsPopup)
    {
        // Made on the heap because the test deletes it while the lock still refers to its pop-up.
        auto* combo = new PaintedCombo;
        combo->show();
        ASSERT_TRUE(openPopup(*combo));
        {
            PopupAutoLock lock;
            ASSERT_EQ(lock.popup(), combo->popup());
            // Takes the pop-up with it. The lock must then report null, and its destructor, which
            // runs at the closing brace, has to cope with the missing pop-up.
            delete combo;
            EXPECT_EQ(lock.popup(), nullptr);
        }
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }

    TEST(CustomPopupTest, ClosingGivesTheFocusBackToTheWidgetThatHadIt)
    {
        WindowWithCombo fixture;
        auto* edit = new QLineEdit(&fixture.window);
        // Gives the window a second widget that can take the focus, next to the combo in the
        // centre; without a rival the last check would prove little.
        fixture.window.setMenuWidget(edit);
        fixture.window.activateWindow();
        // Focus changes take effect at once only in the active window, so the steps below depend
        // on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&fixture.window));
        auto* content = new QLineEdit;
        fixture.combo->setPopupContent(content);
        fixture.combo->setFocusPolicy(Qt::StrongFocus);
        // Must come before the opening: the combo remembers the widget that has the focus when its
        // pop-up opens.
        fixture.combo->iconButton()->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(openPopup(*fixture.combo));
        EXPECT_EQ(fixture.combo->rememberedFocusWidget(), fixture.combo->iconButton());
        EXPECT_EQ(fixture.combo->popup()->focusWidget(), content);
        // Left alone, the window would give the focus to its own last focus child.
        edit->setFocus(Qt::OtherFocusReason);
        fixture.combo->hidePopup();
        EXPECT_FALSE(content->hasFocus());
        // The edit was the last to ask for the focus, so finding the icon button here shows that
        // closing the pop-up restored the remembered widget.
        EXPECT_EQ(fixture.window.focusWidget(), fixture.combo->iconButton());
    }

    /// A pop-up's parent that counts the main window's user events it filters.
    class FilteringParent : public QWidget {
    public:
        int windowEvents = 0;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (watched == VLPluginMainWndBase::instance() && event->type() == QEvent::User)
                ++windowEvents;
            // Counts without consuming, so the main window still gets its event.
            return false;
        }
    };

    TEST(CustomPopupTest, ParentFiltersTheWindowOnlyWhileShown)
    {
        // QEvent::User is a type that Qt does not send by itself, so the count rises just for
        // these probes.
        const auto probeWindow = [] {
            QEvent probe(QEvent::User);
            QCoreApplication::sendEvent(VLPluginMainWndBase::instance(), &probe);
        };
        {
            SCOPED_TRACE("shown without a main window: nothing installed");
            FilteringParent parent;
            CustomPopup popup(&parent);
            popup.resize(50, 50);
            popup.show();
            // Created after the pop-up was shown, so at the time of showing there was no main
            // window to install the parent's filter on. The probe therefore has to go uncounted.
            KeyCountingWindow window;
            probeWindow();
            EXPECT_EQ(parent.windowEvents, 0);
            popup.close();
        }
        {
            SCOPED_TRACE("shown with a main window: filtered until hidden");
            // Declared first and so destroyed last, after the pop-up and the parent that filters
            // it.
            KeyCountingWindow window;
            FilteringParent parent;
            CustomPopup popup(&parent);
            popup.resize(50, 50);
            popup.show();
            probeWindow();
            EXPECT_EQ(parent.windowEvents, 1);
            popup.close();
            EXPECT_FALSE(popup.isVisible());
            // The count stays at 1 because hiding the pop-up removed the parent's filter from the
            // window.
            probeWindow();
            EXPECT_EQ(parent.windowEvents, 1);
        }
        {
            SCOPED_TRACE("a pop-up without parent, as the full-screen view uses it");
            KeyCountingWindow window;
            // With no parent there is nothing to install as a filter, and showing and closing must
            // still work.
            CustomPopup popup;
            popup.setWidget(new QLabel(QStringLiteral("full screen")));
            popup.show();
            EXPECT_TRUE(popup.isVisible());
            popup.close();
            EXPECT_FALSE(popup.isVisible());
        }
    }

} // namespace
} // namespace VL
