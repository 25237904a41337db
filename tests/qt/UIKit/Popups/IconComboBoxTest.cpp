// The icon combo box: its size and icon geometry, what pressing each part does, the
// guarded wait before the pop-up opens, and cleanup when the last window closes.

#include "IconComboBox.h"

#include "CustomPopup.h"
#include "PopupsTestSupport.h"
#include "SegmentedButton.h"
#include "WindowWaits.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace VL {
namespace icon_combo_box_test {

    using Test::openPopup;
    using Test::PaintedCombo;

    TEST(IconComboBoxTest, AsksForTheIconWithItsMarginsAndTheArrow)
    {
        PaintedCombo combo;
        // Width is the icon plus 2 for margins and 12 for the arrow, height the icon plus 6. For a
        // 64 × 64 icon that gives 78 × 70, and for the 32 × 20 one below 46 × 26.
        EXPECT_EQ(combo.sizeHint(), QSize(78, 70));
        combo.setIconSize(QSize(32, 20));
        EXPECT_EQ(combo.sizeHint(), QSize(46, 26));
    }

    // For the 200 × 30 case the icon button gets 200 - 12 = 188 pixels, and the pixmap 188 - 2 =
    // 186 by 30 - 6 = 24. At 20 × 40 the button shrinks to 8 and the pixmap to 6 × 34, while the
    // arrow keeps its width.
    TEST(IconComboBoxTest, IconButtonAndPixmapFollowTheSize)
    {
        struct Case {
            const char* name;
            QSize size;
            int iconButtonWidth;
            QSize pixmap;
        };
        // The arrow keeps 12 pixels; the pixmap is the icon button less 1, 3, 1, 3.
        const Case cases[] = {
            { "size hint", { 78, 70 }, 66, { 64, 64 } },
            { "wide and low", { 200, 30 }, 188, { 186, 24 } },
            { "narrow", { 20, 40 }, 8, { 6, 34 } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            PaintedCombo combo;
            combo.resize(c.size);
            // Drawn before the resize event (a combo not shown yet): the combo's size counts,
            // not that of the icon button, still as it was made.
            combo.updateIcon();
            EXPECT_EQ(combo.paintedSize, c.pixmap) << "before the first resize event";
            // Showing delivers the pending resize event, after which the buttons have their real
            // geometry and can be measured.
            combo.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
            EXPECT_EQ(combo.iconButton()->width(), c.iconButtonWidth);
            EXPECT_EQ(combo.iconButton()->height(), c.size.height());
            EXPECT_EQ(combo.arrowButton()->width(), 12);
            EXPECT_EQ(combo.arrowButton()->height(), c.size.height());
            EXPECT_EQ(combo.arrowButton()->x(), c.iconButtonWidth);
            EXPECT_EQ(combo.iconButton()->iconSize(), c.pixmap);
            EXPECT_EQ(combo.paintedSize, c.pixmap);
            // QIcon may return a smaller pixmap than asked for but does not scale one up, so an
            // equal size shows that the icon was drawn at full size.
            EXPECT_EQ(combo.iconButton()->icon().pixmap(c.pixmap).size(), c.pixmap);
        }
    }

    TEST(IconComboBoxTest, SegmentsAreTheIconLeftAndTheArrowRight)
    {
        PaintedCombo combo;
        EXPECT_EQ(combo.iconButton()->position(), SegmentedButton::Left);
        EXPECT_EQ(combo.iconButton()->id(), 0);
        EXPECT_EQ(combo.arrowButton()->position(), SegmentedButton::Right);
        EXPECT_EQ(combo.arrowButton()->id(), 1);
        EXPECT_FALSE(combo.iconButton()->isCheckable());
        EXPECT_FALSE(combo.arrowButton()->isCheckable());
        // The pop-up exists from construction on, before anything has opened it, so tests may call
        // popup() at once.
        EXPECT_TRUE(combo.popup()->isHidden());
        EXPECT_TRUE(combo.popup()->isWindow());
        EXPECT_EQ(combo.popup()->windowType(), Qt::Popup);
    }

    // The second constructor argument decides what the icon part does: with false a press emits
    // iconActivated, with true it opens the pop-up as the arrow does.
    TEST(IconComboBoxTest, PressingEachPart)
    {
        struct Case {
            const char* name;
            bool dropDownOnly;
            bool iconOpens;
        };
        for (const Case c :
            { Case { "icon activates", false, false }, Case { "drop-down only", true, true } }) {
            SCOPED_TRACE(c.name);
            PaintedCombo combo(nullptr, c.dropDownOnly);
            combo.resize(combo.sizeHint());
            combo.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
            QSignalSpy activated(&combo, &IconComboBox::iconActivated);
            // Just a press, with no release: both parts must react to the button going down.
            QTest::mousePress(combo.iconButton(), Qt::LeftButton);
            if (c.iconOpens) {
                // The pop-up opens after a wait, so its visibility is polled. The limit matters
                // only when it never opens.
                EXPECT_TRUE(QTest::qWaitFor(
                    [&] { return combo.popup()->isVisible(); }, VL::Test::kHangGuardMs))
                    << "waited for the icon to open the pop-up";
                EXPECT_EQ(activated.count(), 0);
                // The part that opens the pop-up is registered as one of its trigger widgets; in
                // the other mode the icon must be absent from that list.
                EXPECT_TRUE(combo.popup()->triggerWidgets().contains(combo.iconButton()));
            } else {
                EXPECT_EQ(activated.count(), 1);
                EXPECT_FALSE(combo.popup()->isVisible());
                EXPECT_FALSE(combo.popup()->triggerWidgets().contains(combo.iconButton()));
            }
            // Closes the pop-up that the icon may have opened, so that the arrow is tested from
            // the same hidden state in both cases.
            combo.cleanup();
            ASSERT_FALSE(combo.popup()->isVisible());
            QTest::mousePress(combo.arrowButton(), Qt::LeftButton);
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return combo.popup()->isVisible(); }, VL::Test::kHangGuardMs))
                << "waited for the arrow to open the pop-up";
            EXPECT_TRUE(combo.popup()->triggerWidgets().contains(combo.arrowButton()));
            combo.cleanup();
        }
    }

    TEST(IconComboBoxTest, OpensBelowTheCombo)
    {
        PaintedCombo combo;
        combo.resize(combo.sizeHint());
        combo.move(40, 40);
        combo.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
        auto* content = new QLabel(QStringLiteral("content"));
        // The fixed size makes the expected size of the pop-up known: it must fit its content
        // exactly.
        content->setFixedSize(120, 60);
        combo.setPopupContent(content);
        ASSERT_TRUE(openPopup(combo));
        // The offscreen platform shifts a new window by its default frame margins (2, 2);
        // the exact corner is checked under xcb.
        const QPoint offset = combo.popup()->pos() - combo.mapToGlobal(QPoint(0, 69));
        // The combo is 70 pixels high by its size hint, so row 69 is its last one and the pop-up
        // starts there. The 4 allowed is the sum of the 2 + 2 frame shift.
        EXPECT_LE(offset.manhattanLength(), 4) << offset.x() << ", " << offset.y();
        EXPECT_EQ(combo.popup()->size(), QSize(120, 60));
        EXPECT_TRUE(content->hasFocus() || combo.popup()->focusWidget() == content);
        combo.hidePopup();
    }

    TEST(IconComboBoxTest, ASecondDropDownDuringTheWaitIsIgnored)
    {
        PaintedCombo combo;
        combo.show();
        bool innerReturnedAtOnce = false;
        // Fires while the outer showDropDown is still waiting, since that wait runs the event
        // loop. The pop-up being hidden when the inner call returns shows that this call neither
        // waited nor opened it.
        QTimer::singleShot(10, &combo, [&] {
            combo.showDropDown();
            innerReturnedAtOnce = !combo.popup()->isVisible();
        });
        combo.showDropDown();
        // Also fails if the timer never fired during the wait, because the flag starts out false.
        EXPECT_TRUE(innerReturnedAtOnce);
        EXPECT_TRUE(combo.popup()->isVisible());
        // Once the first opening is over, the next one works.
        combo.hidePopup();
        ASSERT_TRUE(openPopup(combo));
        combo.hidePopup();
    }

    TEST(IconComboBoxTest, SurvivesItsDeletionDuringTheWait)
    {
        // The QPointer lets the test see the deletion; a plain pointer would dangle after
        // showDropDown returns.
        QPointer<PaintedCombo> combo = new PaintedCombo;
        combo->show();
        // The context object is qApp, not the combo, so the callback does not destroy its own
        // context.
        QTimer::singleShot(10, qApp, [&] { delete combo.data(); });
        // The combo is deleted inside this call, so once the wait ends showDropDown must notice
        // that and return without using its members.
        combo->showDropDown();
        EXPECT_TRUE(combo.isNull());
    }

    TEST(IconComboBoxTest, LastWindowClosedUnlocksClosesAndDeletesTheContent)
    {
        PaintedCombo combo;
        combo.show();
        QPointer<QWidget> content = new QLabel(QStringLiteral("content"));
        combo.setPopupContent(content);
        ASSERT_TRUE(openPopup(combo));
        // A locked pop-up ignores hidePopup, so locking it first shows that the cleanup unlocks
        // before it closes.
        combo.popup()->setLocked(true);
        // Emitted by hand, so the cleanup runs while the combo itself is still shown and can be
        // examined afterwards.
        emit qApp->lastWindowClosed();
        EXPECT_FALSE(combo.popup()->isLocked());
        EXPECT_FALSE(combo.popup()->isVisible());
        // The content is deleted but the pop-up remains, now empty, so popup() may still be used
        // after the cleanup.
        EXPECT_TRUE(content.isNull());
        EXPECT_EQ(combo.popup()->widget(), nullptr);
    }

} // namespace
} // namespace VL
