// The lock toggle: its start state, the two buttons, a signal from every setter, and the
// bracket drawn at its left edge, closed or broken by an 11-pixel gap.

#include "StyledLocker.h"

#include "LocksTestSupport.h"
#include "VantorelStyle.h"
#include "WidgetPixels.h"

#include <QImage>
#include <QPalette>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace VL {
namespace styled_locker_test {

    // 49 pixels high: the bracket runs over rows 15..33 and its gap is 11 rows.
    constexpr QSize kLockerSize(24, 49);
    // Both rows belong to the bracket, which makes 33 - 15 + 1 = 19 rows. It is centred in the 49:
    // rows 0..14 above and 34..48 below are 15 each.
    constexpr int kTop = 15;
    constexpr int kBottom = 33;
    // The bracket's vertical stroke; the horizontal ones run from the left edge to it.
    constexpr int kStroke = 2;

    // Finds the button by its object name, so renaming the object in the widget makes this return
    // null. The first test asserts both lookups before using them.
    QToolButton* lockButton(StyledLocker& locker)
    {
        return locker.findChild<QToolButton*>(QStringLiteral("lockButton"));
    }

    QToolButton* unlockButton(StyledLocker& locker)
    {
        return locker.findChild<QToolButton*>(QStringLiteral("unlockButton"));
    }

    // An exact match, alpha included: QColor::rgb() is always opaque, so a blended or half
    // transparent pixel does not count as bracket.
    bool isBracket(const QImage& image, const StyledLocker& locker, int x, int y)
    {
        return image.pixel(x, y) == locker.bracketColor().rgb();
    }

    /// The rows of the stroke column that show the bracket.
    QList<int> strokeRows(const QImage& image, const StyledLocker& locker)
    {
        // Filled from top to bottom, so the result can be compared directly with the ascending
        // lists that range() builds.
        QList<int> rows;
        for (int y = 0; y < image.height(); ++y) {
            if (isBracket(image, locker, kStroke, y))
                rows.append(y);
        }
        return rows;
    }

    // Both ends are included: range(15, 18) gives 15, 16, 17, 18. A `first` above `last` gives an
    // empty list.
    QList<int> range(int first, int last)
    {
        QList<int> rows;
        for (int y = first; y <= last; ++y)
            rows.append(y);
        return rows;
    }

    // Checks the parts that are the same in both states: the two horizontal strokes over columns
    // 0..2 at rows 15 and 33, and column 1 empty in rows 16..32. The gap in the vertical stroke is
    // left to strokeRows().
    void expectEnds(const QImage& image, const StyledLocker& locker)
    {
        for (int x = 0; x <= kStroke; ++x) {
            EXPECT_TRUE(isBracket(image, locker, x, kTop)) << x;
            EXPECT_TRUE(isBracket(image, locker, x, kBottom)) << x;
        }
        for (int y = kTop + 1; y < kBottom; ++y)
            EXPECT_FALSE(isBracket(image, locker, 1, y)) << y;
    }

    TEST(StyledLockerTest, StartsLockedWithTheClosedBracket)
    {
        StyledLocker locker;
        locker.setFixedSize(kLockerSize);
        locker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&locker));

        EXPECT_TRUE(locker.isLocked());
        ASSERT_TRUE(lockButton(locker));
        ASSERT_TRUE(unlockButton(locker));
        // isVisible() is true only when the window is shown as well, so this has to come after the
        // wait above. The two buttons take turns: one is visible while the other is hidden.
        EXPECT_TRUE(lockButton(locker)->isVisible());
        EXPECT_FALSE(unlockButton(locker)->isVisible());
        // Each tool tip names what a click will do, not the present state, so the button shown
        // while locked speaks of unlocking.
        EXPECT_EQ(lockButton(locker)->toolTip(), QStringLiteral("Click to unlock controls"));
        EXPECT_EQ(unlockButton(locker)->toolTip(), QStringLiteral("Click to lock controls"));
        EXPECT_FALSE(lockButton(locker)->isCheckable());
        EXPECT_TRUE(lockButton(locker)->autoRaise());

        const QImage image = locker.grab().toImage();
        EXPECT_EQ(strokeRows(image, locker), range(kTop, kBottom));
        expectEnds(image, locker);
        // The button stack lies right of the bracket.
        EXPECT_GE(locker.findChild<QStackedWidget*>()->geometry().left(), kStroke + 1);
    }

    TEST(StyledLockerTest, AClickUnlocksAndBreaksTheBracket)
    {
        StyledLocker locker;
        locker.setFixedSize(kLockerSize);
        locker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&locker));
        // Attached after the widget is set up, so the counts below come from the clicks alone.
        QSignalSpy toggled(&locker, &StyledLocker::toggled);

        QTest::mouseClick(lockButton(locker), Qt::LeftButton);

        ASSERT_EQ(toggled.size(), 1);
        EXPECT_FALSE(toggled.at(0).at(0).toBool());
        EXPECT_FALSE(locker.isLocked());
        EXPECT_TRUE(unlockButton(locker)->isVisible());
        EXPECT_FALSE(lockButton(locker)->isVisible());

        // Two strokes of (49 - 31 - 11) / 2 = 3 pixels below and above the ends, and 11
        // empty rows between them.
        const QImage image = locker.grab().toImage();
        // Rows 15..18 and 30..33 remain, four on each side. Each group is the end row plus 3
        // stroke pixels, and rows 19..29 between them are the 11 empty ones.
        EXPECT_EQ(strokeRows(image, locker), range(kTop, kTop + 3) + range(kBottom - 3, kBottom));
        expectEnds(image, locker);

        QTest::mouseClick(unlockButton(locker), Qt::LeftButton);
        ASSERT_EQ(toggled.size(), 2);
        EXPECT_TRUE(toggled.at(1).at(0).toBool());
        // Grabbed again after the second click: the gap has to close in the picture too, not just
        // in isLocked().
        EXPECT_EQ(strokeRows(locker.grab().toImage(), locker), range(kTop, kBottom));
    }

    // The signal reports every call, not every change: setting the state the locker already has
    // must still emit once, carrying that state. A caller that sets the state from its own toggled
    // handler would therefore be called again.
    TEST(StyledLockerTest, EverySetterEmitsAlsoWithoutAChange)
    {
        struct Case {
            const char* name;
            bool startLocked;
            std::function<void(StyledLocker&)> act;
            bool expected;
        };
        const Case cases[] = {
            { "setLocked(true) on locked", true, [](StyledLocker& l) { l.setLocked(true); }, true },
            { "lock() on locked", true, [](StyledLocker& l) { l.lock(); }, true },
            { "unlock() on locked", true, [](StyledLocker& l) { l.unlock(); }, false },
            { "setLocked(false) on unlocked", false, [](StyledLocker& l) { l.setLocked(false); },
                false },
            { "unlock() on unlocked", false, [](StyledLocker& l) { l.unlock(); }, false },
            { "lock() on unlocked", false, [](StyledLocker& l) { l.lock(); }, true },
        };
        for (const Case& c : cases) {
            StyledLocker locker;
            // This setter emits too, so the spy is attached after it. In the other order the count
            // would be 2.
            locker.setLocked(c.startLocked);
            QSignalSpy toggled(&locker, &StyledLocker::toggled);
            c.act(locker);
            ASSERT_EQ(toggled.size(), 1) << c.name;
            EXPECT_EQ(toggled.at(0).at(0).toBool(), c.expected) << c.name;
            EXPECT_EQ(locker.isLocked(), c.expected) << c.name;
        }
    }

    TEST(StyledLockerTest, ToolTipsCanBeReplaced)
    {
        StyledLocker locker;
        // The lock text goes to the button that is visible while locked, the unlock text to the
        // other, in line with the default tool tips.
        locker.setLockToolTip(QStringLiteral("Click to unlock frequency ratio"));
        locker.setUnlockToolTip(QStringLiteral("Click to lock frequency ratio"));
        EXPECT_EQ(lockButton(locker)->toolTip(), QStringLiteral("Click to unlock frequency ratio"));
        EXPECT_EQ(unlockButton(locker)->toolTip(), QStringLiteral("Click to lock frequency ratio"));
    }

    TEST(StyledLockerTest, TheBracketStandsOutOnLightAndDarkGrounds)
    {
        struct Ground {
            const char* name;
            QColor window; // invalid: the dark sheet's
            QColor text;
        };
        const Ground grounds[] = {
            { "light panel", QColor(0xdc, 0xdc, 0xdc), QColor(0x1e, 0x1e, 0x1e) },
            { "pale panel", QColor(0xf0, 0xf0, 0xf0), QColor(0x40, 0x40, 0x40) },
            { "dark panel", QColor(0x3a, 0x3a, 0x3a), QColor(0xda, 0xda, 0xda) },
            { "dark sheet", QColor(), QColor() },
        };
        for (const Ground& g : grounds) {
            SCOPED_TRACE(g.name);
            // Created just for the row without colours. It is declared before the locker so that
            // it outlives it, and it ends with the pass, so the sheet cannot reach another ground.
            std::unique_ptr<VL::Test::DarkSheetScope> sheet;
            if (!g.window.isValid())
                sheet = std::make_unique<VL::Test::DarkSheetScope>(new VantorelStyle);
            StyledLocker locker;
            if (g.window.isValid()) {
                QPalette palette = locker.palette();
                palette.setColor(QPalette::Window, g.window);
                palette.setColor(QPalette::WindowText, g.text);
                locker.setPalette(palette);
            }
            locker.setFixedSize(kLockerSize);
            locker.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&locker));
            const QImage image = locker.grab().toImage();
            // Fatal, because the samples below assume a closed bracket in its expected place;
            // elsewhere they would compare the wrong pixels.
            ASSERT_EQ(strokeRows(image, locker), range(kTop, kBottom));
            // Inside the closed bracket lies the ground.
            const QColor ground = image.pixelColor(1, (kTop + kBottom) / 2);
            // Both colours are read from the picture, the stroke at column 2, row 17 and the
            // ground at column 1, row 24. The test thus measures what is really drawn, whatever
            // the palette or sheet asked for.
            EXPECT_GE(VL::Test::contrastRatio(image.pixelColor(kStroke, kTop + 2), ground), 3.0)
                << locker.bracketColor().name().toStdString() << " on "
                << ground.name().toStdString();
        }
    }

    TEST(StyledLockerTest, ScreenshotsOfBothStatesUnderTheDarkSheet)
    {
        const VL::Test::DarkSheetScope dark(new VantorelStyle);
        StyledLocker locker;
        locker.setFixedSize(kLockerSize);
        locker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&locker));
        // One widget goes through both states, so the second picture also shows that a change by
        // setter repaints the bracket.
        for (const bool locked : { true, false }) {
            locker.setLocked(locked);
            // The expected sizes are 33 - 15 + 1 = 19 rows when locked, and 4 + 4 = 8 when the gap
            // takes 11 of them.
            const QImage image = VL::Test::saveScreenshot(&locker,
                locked ? QStringLiteral("locker-locked.png")
                       : QStringLiteral("locker-unlocked.png"));
            // The sheet's background does not hide the bracket.
            EXPECT_EQ(strokeRows(image, locker).size(), locked ? kBottom - kTop + 1 : 8);
        }
    }

} // namespace
} // namespace VL
