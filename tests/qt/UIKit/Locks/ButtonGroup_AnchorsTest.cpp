// The anchor buttons: the 3 x 3 block and the single centre button, their sizes, tool tips,
// segment positions and signals, and the look of the block under the dark sheet.

#include "ButtonGroup_Anchors.h"

#include "LocksTestSupport.h"
#include "SegmentedButton.h"
#include "VantorelStyle.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace VL {
namespace button_group_anchors_test {

    using Signal = void (ButtonGroup_Anchors::*)();

    // One row per button of the block: the expected tool tip, the expected segment position and
    // the signal that a click on it has to emit.
    struct ButtonCase {
        const char* toolTip;
        int position;
        Signal signal;
    };

    // Reading order; the block's corners are the corner segments, the rest stay Left.
    const ButtonCase kButtons[] = {
        { "Move top-left", SegmentedButton::TopLeft, &ButtonGroup_Anchors::buttonClicked_TopLeft },
        { "Move top", SegmentedButton::Left, &ButtonGroup_Anchors::buttonClicked_Top },
        { "Move top-right", SegmentedButton::TopRight,
            &ButtonGroup_Anchors::buttonClicked_TopRight },
        { "Move left", SegmentedButton::Left, &ButtonGroup_Anchors::buttonClicked_Left },
        { "Move center", SegmentedButton::Left, &ButtonGroup_Anchors::buttonClicked_Center },
        { "Move right", SegmentedButton::Left, &ButtonGroup_Anchors::buttonClicked_Right },
        { "Move bottom-left", SegmentedButton::BottomLeft,
            &ButtonGroup_Anchors::buttonClicked_BottomLeft },
        { "Move bottom", SegmentedButton::Left, &ButtonGroup_Anchors::buttonClicked_Bottom },
        { "Move bottom-right", SegmentedButton::BottomRight,
            &ButtonGroup_Anchors::buttonClicked_BottomRight },
    };

    /// The block's buttons in reading order (by their place on screen).
    QList<SegmentedButton*> buttonsInReadingOrder(ButtonGroup_Anchors& block)
    {
        // findChildren returns the buttons in the order of the object tree, which need not be
        // their order on screen. They are therefore sorted by top edge first and by left edge
        // within a row, so that index i matches row i of kButtons. The geometry has to be final by
        // then, which is why the callers show the block and wait for it first.
        QList<SegmentedButton*> buttons = block.findChildren<SegmentedButton*>();
        std::sort(buttons.begin(), buttons.end(), [](QWidget* a, QWidget* b) {
            const QPoint pa = a->geometry().topLeft();
            const QPoint pb = b->geometry().topLeft();
            return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
        });
        return buttons;
    }

    // Checks what the nine buttons and the lone centre button have in common. Size, minimum and
    // maximum are compared separately because a button that merely happens to be 15 x 19 in this
    // layout could still be stretched in another.
    void expectAnchorButton(const SegmentedButton* button)
    {
        EXPECT_EQ(button->size(), QSize(15, 19));
        EXPECT_EQ(button->minimumSize(), QSize(15, 19));
        EXPECT_EQ(button->maximumSize(), QSize(15, 19));
        EXPECT_EQ(button->iconSize(), QSize(12, 12));
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
        EXPECT_FALSE(button->isCheckable());
        EXPECT_FALSE(button->icon().isNull());
    }

    // Clicks each button in turn and looks at all nine signals after each click, so a button wired
    // to a neighbour's signal, or to two signals, fails as well as one that emits nothing.
    TEST(ButtonGroup_AnchorsTest, NineButtonsWithTheirToolTipsPositionsAndSignals)
    {
        ButtonGroup_Anchors block;
        block.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&block));
        const QList<SegmentedButton*> buttons = buttonsInReadingOrder(block);
        ASSERT_EQ(buttons.size(), 9);

        // One spy per signal, in the order of kButtons, so spies[j] belongs to the same row as
        // buttons[j].
        QList<QSignalSpy*> spies;
        for (const ButtonCase& c : kButtons)
            spies.append(new QSignalSpy(&block, c.signal));
        for (int i = 0; i < 9; ++i) {
            SCOPED_TRACE(kButtons[i].toolTip);
            expectAnchorButton(buttons[i]);
            EXPECT_EQ(buttons[i]->toolTip(), QLatin1String(kButtons[i].toolTip));
            EXPECT_EQ(buttons[i]->position(), kButtons[i].position);
            // Read once more by name through the meta-object system, the way a style sheet's
            // property selector sees it. An unknown property would give an invalid variant, whose
            // toInt() is 0.
            EXPECT_EQ(buttons[i]->property("position").toInt(), kButtons[i].position);

            QTest::mouseClick(buttons[i], Qt::LeftButton);
            for (int j = 0; j < 9; ++j)
                EXPECT_EQ(spies[j]->size(), j == i ? 1 : 0) << "signal " << j;
            // Cleared after each click, so the expected counts stay 1 and 0 rather than growing
            // with i.
            for (QSignalSpy* spy : spies)
                spy->clear();
        }
        qDeleteAll(spies);

        // Three rows of three, the rows overlapping by 3 pixels and the buttons side by side.
        for (int i = 0; i < 9; ++i) {
            // Integer division gives the row and the remainder the column: button 5 is in row 1,
            // column 2, so its top is 1 * 16 = 16 and its left is 2 * 15 = 30.
            EXPECT_EQ(buttons[i]->geometry().top(), (i / 3) * (19 - 3)) << i;
            EXPECT_EQ(buttons[i]->geometry().left(), (i % 3) * 15) << i;
        }
    }

    TEST(ButtonGroup_AnchorsTest, CentreOnlyFormHasOneButton)
    {
        // `given` is the text passed to the constructor, `shown` the tool tip the button must end
        // up with.
        struct Case {
            const char* given;
            const char* shown;
        };
        const Case cases[]
            = { { "", "Move center" }, { "Zero phase shifts", "Zero phase shifts" } };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.shown);
            ButtonGroup_Anchors block(nullptr, true, QLatin1String(c.given));
            block.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&block));
            const QList<SegmentedButton*> buttons = block.findChildren<SegmentedButton*>();
            ASSERT_EQ(buttons.size(), 1);
            expectAnchorButton(buttons[0]);
            EXPECT_EQ(buttons[0]->toolTip(), QLatin1String(c.shown));
            EXPECT_EQ(buttons[0]->position(), SegmentedButton::Left);

            QSignalSpy centre(&block, &ButtonGroup_Anchors::buttonClicked_Center);
            // The signal of another anchor is watched too, to show that the lone button reports
            // the centre and not the first place of the block.
            QSignalSpy top(&block, &ButtonGroup_Anchors::buttonClicked_Top);
            QTest::mouseClick(buttons[0], Qt::LeftButton);
            EXPECT_EQ(centre.size(), 1);
            EXPECT_EQ(top.size(), 0);
        }
    }

    /// Lightness of a pixel of `image` composed over black.
    int shade(const QImage& image, int x, int y)
    {
        // Weighting the grey by alpha lets transparent and painted pixels be compared as one
        // number: grey 200 at alpha 128 gives 200 * 128 / 255 = 100, and a fully transparent pixel
        // gives 0 whatever its colour.
        const QRgb p = image.pixel(x, y);
        return qGray(p) * qAlpha(p) / 255;
    }

    TEST(ButtonGroup_AnchorsTest, ScreenshotUnderTheDarkSheetRoundsTheBlocksCorners)
    {
        // Declared before the widgets, so it is destroyed after them and the sheet's scope covers
        // their whole life.
        const VL::Test::DarkSheetScope dark(new VantorelStyle);
        ButtonGroup_Anchors block;
        ButtonGroup_Anchors single(nullptr, true);
        block.show();
        single.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&block));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&single));

        const QImage image = VL::Test::saveScreenshot(&block, QStringLiteral("anchors.png"));
        const QImage centre
            = VL::Test::saveScreenshot(&single, QStringLiteral("anchors-centre.png"));
        // Every anchor shows its mark, the lone centre one too.
        EXPECT_TRUE(VL::Test::buttonsMarked(image, &block));
        EXPECT_TRUE(VL::Test::buttonsMarked(centre, &single));

        // A rounded corner shows the window behind it at the outermost pixel; a square one
        // shows the button's border there, as in its other corners.
        const QList<SegmentedButton*> buttons = buttonsInReadingOrder(block);
        ASSERT_EQ(buttons.size(), 9);
        // Compares a button's corner pixel with its neighbour one pixel further in on the same
        // row. For the bottom right corner of a 15 x 19 button that is (14, 18) against (13, 18).
        // Each button is grabbed on its own because the rows overlap by 3 pixels, and in a picture
        // of the whole block a neighbour could cover the corner.
        const auto cornerDiffers = [&](int i, bool right, bool bottom) {
            const QImage b = buttons[i]->grab().toImage();
            const int x = right ? b.width() - 1 : 0;
            const int y = bottom ? b.height() - 1 : 0;
            const int xIn = right ? b.width() - 2 : 1;
            return shade(b, x, y) != shade(b, xIn, y);
        };
        // Buttons 0, 2, 6 and 8 are the block's corners, each tested at the corner that points
        // outwards.
        EXPECT_TRUE(cornerDiffers(0, false, false));
        EXPECT_TRUE(cornerDiffers(2, true, false));
        EXPECT_TRUE(cornerDiffers(6, false, true));
        EXPECT_TRUE(cornerDiffers(8, true, true));
        // Square elsewhere: the top-left corner of the top-right and centre buttons.
        EXPECT_FALSE(cornerDiffers(2, false, false));
        EXPECT_FALSE(cornerDiffers(4, false, false));
        // The inner corner of a corner button stays square too: rounding belongs to one corner,
        // not to the whole button.
        EXPECT_FALSE(cornerDiffers(0, true, true));
    }

} // namespace
} // namespace VL
