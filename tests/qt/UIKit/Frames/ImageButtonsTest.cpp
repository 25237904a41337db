// Image buttons: variant names, the style text with each image's own size, the checked
// offset, missing images, containers that refuse buttons, icon buttons in their column, and a
// screenshot of a header row under the dark sheet.

#include "ImageButtons.h"
#include "FramesTestSupport.h"
#include "HeaderFrame.h"

#include "CachedPixmap.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPixmapCache>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace VL {

namespace image_buttons_test {

    /// Four images of a made-up name, each of its own size, placed where the buttons load
    /// them from (the pixmap cache, keyed by resource path).
    void cacheSizedImages(const QString& base)
    {
        // The eight numbers from 10 to 17 all differ, so a width or height taken from the wrong
        // variant shows up in the style text.
        const struct {
            const char* suffix;
            QSize size;
        } images[] = { { "", { 10, 11 } }, { "_hover", { 12, 13 } }, { "_pressed", { 14, 15 } },
            { "_disabled", { 16, 17 } } };
        for (const auto& image : images) {
            QPixmap pixmap(image.size);
            pixmap.fill(Qt::red);
            // For the base "sized" and the suffix "_hover" the key is ":/images/sized_hover.png",
            // the same path the style text names in its url(). A second insert under a key
            // replaces the pixmap, so several tests can use the base "inked".
            QPixmapCache::insert(QStringLiteral(":/images/") + base + QLatin1String(image.suffix)
                    + QStringLiteral(".png"),
                pixmap);
        }
    }

    /// The first row of `image` that differs from its top-left pixel.
    int firstMarkedRow(const QImage& image)
    {
        // The image needs at least one pixel, and its corner must be background: a mark in the
        // corner would itself be taken for the background.
        const QRgb background = image.pixel(0, 0);
        // Rows are the outer loop, so the first differing pixel found lies in the topmost marked
        // row.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != background)
                    return y;
        // An image of one colour gives -1, which callers have to rule out before they compare
        // rows.
        return -1;
    }

    // The state suffix goes in before the first dot, not the last: "arrow.left.png" gives
    // "arrow_hover.left.png". A name without a dot gets the suffix at its end, and an "@16" counts
    // as part of the stem.
    TEST(ImageButtonsTest, VariantsSplitAtTheFirstDot)
    {
        struct Case {
            const char* name;
            const char* hover;
            const char* pressed;
            const char* disabled;
        };
        const Case cases[] = {
            { "undo.png", "undo_hover.png", "undo_pressed.png", "undo_disabled.png" },
            { "about@16.png", "about@16_hover.png", "about@16_pressed.png",
                "about@16_disabled.png" },
            { "arrow.left.png", "arrow_hover.left.png", "arrow_pressed.left.png",
                "arrow_disabled.left.png" },
            { "plain", "plain_hover", "plain_pressed", "plain_disabled" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const ImageVariantNames names = VL_ImageVariantNames(QLatin1String(c.name));
            EXPECT_EQ(names.hover, QLatin1String(c.hover));
            EXPECT_EQ(names.pressed, QLatin1String(c.pressed));
            EXPECT_EQ(names.disabled, QLatin1String(c.disabled));
        }
    }

    // Of two equally specific style sheet rules the later one wins, so the order in the text
    // matters as much as the sizes. A button both hovered and pressed takes the pressed image, and
    // a disabled one takes the disabled image because that rule follows the others.
    TEST(ImageButtonsTest, TheStyleTextNamesEachStateWithItsImagesSize)
    {
        cacheSizedImages(QStringLiteral("sized"));
        // The comparison is exact down to the spaces, so any change to the text the buttons build
        // has to be repeated here.
        const QString common = QStringLiteral(
            "QToolButton { width: 10px; height: 11px; padding: 0;background-color: none; "
            "image: url(:/images/sized.png); }"
            "QToolButton:hover { width: 12px; height: 13px; image: url(:/images/sized_hover.png); }"
            "QToolButton:checked, QToolButton:pressed { width: 14px; height: 15px; "
            "image: url(:/images/sized_pressed.png);background-image: url(); }"
            "QToolButton:pressed { padding-top: 1.5px; }"
            "QToolButton:disabled { width: 16px; height: 17px; "
            "image: url(:/images/sized_disabled.png);} "
            "QToolButton { border: none; }");
        // The offset rule is appended after the common text; without the flag the sheet ends at
        // the border rule.
        const QString offset = QStringLiteral("QToolButton:checked { padding-top: 1.5px; }");
        for (const bool checkedOffset : { false, true }) {
            SCOPED_TRACE(checkedOffset);
            QWidget parent;
            QToolButton* button = VL_CreateImageToolButton(&parent, QStringLiteral("sized.png"),
                QStringLiteral("Sized"), QKeySequence(Qt::Key_S), true, checkedOffset);
            // The button becomes a child of the parent but no layout is made for it, so placing it
            // is left to the caller.
            EXPECT_EQ(button->parent(), &parent);
            EXPECT_EQ(parent.layout(), nullptr);
            EXPECT_EQ(button->styleSheet(), checkedOffset ? common + offset : common);
            // The icon size is that of the normal image, 10 x 11, and not of any state's variant.
            EXPECT_EQ(button->iconSize(), QSize(10, 11));
            EXPECT_TRUE(button->autoRaise());
            EXPECT_TRUE(button->isCheckable());
            EXPECT_EQ(button->toolTip(), QStringLiteral("Sized"));
            EXPECT_EQ(button->shortcut(), QKeySequence(Qt::Key_S));
            EXPECT_EQ(button->sizePolicy(), QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed));
        }
    }

    // Counts how often a button's sheet is set, because each setting makes Qt parse the text and
    // style the button again. Creation costs one, a move between grounds of equal ink none, and a
    // change of ink one more.
    TEST(ImageButtonsTest, AnInkButtonGetsItsSheetOnceAndAgainOnlyForANewInk)
    {
        // The dark copies are a base name of their own, so their variants are called
        // "inked_dark_hover.png" and so on, with the state after "_dark".
        cacheSizedImages(QStringLiteral("inked"));
        cacheSizedImages(QStringLiteral("inked_dark"));
        QWidget ground;
        // The counter may already have been raised by other buttons in this process, so only
        // differences from a starting value are compared.
        int before = VL_ImageButtonSheetsSet();
        QToolButton* button = VL_CreateInkImageToolButton(&ground, QStringLiteral("inked.png"),
            QStringLiteral("Inked"), QKeySequence(), true, false);
        EXPECT_EQ(VL_ImageButtonSheetsSet() - before, 1);
        EXPECT_TRUE(button->styleSheet().contains(QStringLiteral("url(:/images/inked.png)")));
        EXPECT_TRUE(button->autoRaise());
        EXPECT_TRUE(button->isCheckable());
        EXPECT_EQ(button->toolTip(), QStringLiteral("Inked"));
        EXPECT_EQ(button->iconSize(), QSize(10, 11));

        // Moving to another ground of the same ink sets nothing; a light ground under an
        // application sheet brings the dark copies, once.
        QWidget other;
        // The count starts anew before the move, so the single setting expected at the end covers
        // the move, the showing and the new sheet together.
        before = VL_ImageButtonSheetsSet();
        button->setParent(&other);
        EXPECT_EQ(VL_ImageButtonSheetsSet(), before);
        other.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
        qApp->setStyleSheet(QStringLiteral("QWidget { background-color: rgb(230, 230, 230); }"));
        // Polls instead of checking at once, so that a restyling which arrives through the event
        // loop is still seen.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return button->styleSheet().contains(QStringLiteral("inked_dark.png")); }));
        EXPECT_EQ(VL_ImageButtonSheetsSet() - before, 1);
        // The sheet belongs to the application and outlives the widgets here; left in place it
        // would colour the tests that run afterwards.
        qApp->setStyleSheet(QString());
    }

    TEST(ImageButtonsTest, AnInkButtonFollowsItsGroundsOwnPaletteChange)
    {
        // The ground turns light while the button keeps a window colour of its own (as the
        // sheet gives each widget it polishes, here the button before its ground): the button
        // hears nothing of the change itself, yet its ink is the ground's.
        cacheSizedImages(QStringLiteral("inked"));
        cacheSizedImages(QStringLiteral("inked_dark"));
        // The rule touches tool tips only: the application runs under a sheet, yet the window
        // colours stay those of the palettes set below.
        qApp->setStyleSheet(QStringLiteral("QToolTip { color: black; }"));
        QWidget ground;
        QPalette dark = ground.palette();
        // Grey 40 stands for a dark ground, on which the button uses the plain images; the 230 set
        // later is light and calls for the "_dark" copies.
        dark.setColor(QPalette::Window, QColor(40, 40, 40));
        ground.setPalette(dark);
        QToolButton* button = VL_CreateInkImageToolButton(&ground, QStringLiteral("inked.png"),
            QStringLiteral("Inked"), QKeySequence(), false, false);
        // A colour role set explicitly on a widget is no longer inherited from its parent, so the
        // ground's later change of window colour does not reach this palette.
        QPalette own = button->palette();
        own.setColor(QPalette::Window, QColor(40, 40, 40));
        button->setPalette(own);
        // Under an application sheet the button gets its images only at its polish, so the check
        // below would find an empty sheet without this call.
        button->ensurePolished();
        ASSERT_TRUE(button->styleSheet().contains(QStringLiteral("url(:/images/inked.png)")));

        QPalette light = ground.palette();
        light.setColor(QPalette::Window, QColor(230, 230, 230));
        ground.setPalette(light);
        // Checked without running the event loop: the button has to be restyled before the
        // ground's setPalette() returns.
        EXPECT_TRUE(button->styleSheet().contains(QStringLiteral("inked_dark.png")));
        qApp->setStyleSheet(QString());
    }

    // Follows the sheet count across the polish: zero settings after creation, exactly one
    // afterwards, already with the right ink.
    TEST(ImageButtonsTest, UnderAnApplicationSheetAnInkButtonIsStyledOnceAtItsPolish)
    {
        // Made under an unpolished ground, the button cannot know the ground's ink: the
        // default palette is light, the sheet's dark. A sheet set now would be read, images
        // and all, at the polish and replaced at once.
        cacheSizedImages(QStringLiteral("inked"));
        cacheSizedImages(QStringLiteral("inked_dark"));
        // The application sheet has to be in place before the button is made, since it is what
        // puts off the button's own sheet.
        qApp->setStyleSheet(QStringLiteral("QWidget { background-color: rgb(40, 40, 40); }"));
        QWidget ground;
        const int before = VL_ImageButtonSheetsSet();
        QToolButton* button = VL_CreateInkImageToolButton(&ground, QStringLiteral("inked.png"),
            QStringLiteral("Inked"), QKeySequence(), false, false);
        EXPECT_EQ(VL_ImageButtonSheetsSet(), before);
        EXPECT_TRUE(button->styleSheet().isEmpty());

        // Polishing a widget goes on to its children, so the button is reached without showing a
        // window.
        ground.ensurePolished();
        EXPECT_EQ(VL_ImageButtonSheetsSet() - before, 1);
        EXPECT_TRUE(button->styleSheet().contains(QStringLiteral("url(:/images/inked.png)")));
        EXPECT_EQ(button->iconSize(), QSize(10, 11));
        qApp->setStyleSheet(QString());
    }

    // A name with no image behind it still gives a complete button: its sheet keeps all the urls,
    // and every size in it is zero.
    TEST(ImageButtonsTest, AMissingImageIsZeroSizedAndSilent)
    {
        // The environment fails the test on any Qt warning.
        QWidget parent;
        QToolButton* button = VL_CreateImageToolButton(
            &parent, QStringLiteral("no_such_image.png"), QString(), QKeySequence(), false, false);
        EXPECT_EQ(button->iconSize(), QSize(0, 0));
        const QString sheet = button->styleSheet();
        // The four are the normal, hover, checked or pressed, and disabled rules; each takes its
        // size from its own missing image.
        EXPECT_EQ(sheet.count(QStringLiteral("width: 0px; height: 0px;")), 4)
            << sheet.toStdString();
        EXPECT_TRUE(sheet.contains(QStringLiteral("url(:/images/no_such_image_disabled.png)")));
        // Showing and grabbing make the style resolve and draw the rules, which is when Qt could
        // warn about files it cannot find.
        const VL::Test::DarkSheetScope dark(nullptr);
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
        parent.grab();
    }

    // Finds the picture's first marked row for the four combinations of offset and checked state,
    // then compares the rows with each other instead of with fixed numbers.
    TEST(ImageButtonsTest, WithTheCheckedOffsetACheckedImageSitsLower)
    {
        // The real "close" images; with the offset, checking moves the picture down like a
        // press does, without it a checked button shows its picture where an unchecked one does.
        const VL::Test::DarkSheetScope dark(nullptr);
        // Indexed as rows[checkedOffset][checked], so rows[1][0] is an unchecked button that was
        // made with the offset.
        int rows[2][2] = {};
        for (const bool checkedOffset : { false, true }) {
            for (const bool checked : { false, true }) {
                QWidget parent;
                QToolButton* button = VL_CreateImageToolButton(&parent, QStringLiteral("close.png"),
                    QString(), QKeySequence(), true, checkedOffset);
                button->setChecked(checked);
                // The parent has no layout, so its size does not stretch the button, and the grabs
                // stay comparable.
                parent.resize(40, 40);
                parent.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
                rows[checkedOffset][checked] = firstMarkedRow(button->grab().toImage());
            }
        }
        // Rules out -1 first: if no picture were drawn at all, the two equalities below would
        // still hold.
        EXPECT_GE(rows[0][0], 0);
        EXPECT_EQ(rows[0][1], rows[0][0]);
        EXPECT_EQ(rows[1][0], rows[0][0]);
        // Asks only for a lower row and not for a distance, because the rule's 1.5px is no whole
        // number of pixels.
        EXPECT_GT(rows[1][1], rows[1][0]);
    }

    // All three ways of adding a button need a box layout to append to. A grid makes them refuse,
    // and a refusal must leave the container and the button as they were.
    TEST(ImageButtonsTest, ContainersThatAreNotBoxesRefuseButtons)
    {
        QWidget grid;
        // A layout constructed with a widget installs itself there, so the grid counts as the
        // container's existing layout.
        new QGridLayout(&grid);
        EXPECT_EQ(VL_TryCreateImageToolButton(
                      &grid, QStringLiteral("close.png"), QString(), QKeySequence(), false),
            nullptr);
        // The refusal must not leave behind a button that belongs to the container but sits in no
        // layout.
        EXPECT_TRUE(grid.findChildren<QToolButton*>().isEmpty());

        QToolButton stray;
        EXPECT_FALSE(VL_AddIconButton(
            &grid, &stray, QStringLiteral("close.png"), QString(), QKeySequence(), false));

        QFrame frame;
        new QGridLayout(&frame);
        QToolButton other;
        EXPECT_FALSE(VL_SetupHeaderImageButton(
            &frame, &other, QStringLiteral("close.png"), QString(), QKeySequence(), false, false));
        // The empty sheet shows that the layout is checked before the button is styled.
        EXPECT_TRUE(other.styleSheet().isEmpty());
    }

    // The button is not put straight into the row: a column of its own holds a 1 px spacer above
    // it, and that column is the row's single item.
    TEST(ImageButtonsTest, AnIconButtonGoesOnePixelDownIntoTheContainersRow)
    {
        for (const bool withRow : { false, true }) {
            SCOPED_TRACE(withRow);
            QWidget container;
            // Null leaves the container without a layout, in which case the call has to create the
            // row itself.
            QVBoxLayout* existing = withRow ? new QVBoxLayout(&container) : nullptr;
            QToolButton* button
                = VL_TryCreateImageToolButton(&container, QStringLiteral("close.png"),
                    QStringLiteral("Close"), QKeySequence(Qt::Key_Q), true);
            ASSERT_NE(button, nullptr);
            auto* row = qobject_cast<QBoxLayout*>(container.layout());
            ASSERT_NE(row, nullptr);
            // An existing box is used as it is, even a vertical one; only a container without a
            // layout gets a new horizontal row.
            if (existing)
                EXPECT_EQ(row, existing);
            else
                EXPECT_NE(qobject_cast<QHBoxLayout*>(row), nullptr);
            ASSERT_EQ(row->count(), 1);
            auto* column = qobject_cast<QVBoxLayout*>(row->itemAt(0)->layout());
            ASSERT_NE(column, nullptr);
            // Margins and spacing are zero, so the spacer alone moves the button, by exactly one
            // pixel.
            EXPECT_EQ(column->contentsMargins(), QMargins());
            EXPECT_EQ(column->spacing(), 0);
            ASSERT_EQ(column->count(), 2);
            ASSERT_NE(column->itemAt(0)->spacerItem(), nullptr);
            EXPECT_EQ(column->itemAt(0)->spacerItem()->sizeHint().height(), 1);
            EXPECT_EQ(column->itemAt(1)->widget(), button);

            const QPixmap close = VL_LoadCachedPixmap(QStringLiteral(":/images/close.png"));
            // Asking for the image's own size avoids scaling, so the two pictures can be compared
            // pixel by pixel.
            EXPECT_EQ(button->icon().pixmap(close.size()).toImage(), close.toImage());
            EXPECT_EQ(button->iconSize(), close.size());
            EXPECT_TRUE(button->autoRaise());
            EXPECT_TRUE(button->isCheckable());
            EXPECT_EQ(button->toolTip(), QStringLiteral("Close"));
            EXPECT_EQ(button->shortcut(), QKeySequence(Qt::Key_Q));
            EXPECT_EQ(button->sizePolicy(), QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed));
        }
    }

    // The picture of a header button comes from the image rules of its sheet, so a null icon is
    // expected here, unlike for the icon buttons above.
    TEST(ImageButtonsTest, AHeaderButtonHasNoIconButTheImageSheet)
    {
        HeaderFrame header;
        QToolButton* button = header.addImageButton(
            QStringLiteral("close.png"), QStringLiteral("Close"), QKeySequence(), true, true);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->icon().isNull());
        EXPECT_TRUE(button->styleSheet().contains(QStringLiteral("url(:/images/close_hover.png)")));
        // Matching the end of the text also proves the order: the offset comes after the common
        // rules.
        EXPECT_TRUE(button->styleSheet().endsWith(
            QStringLiteral("QToolButton:checked { padding-top: 1.5px; }")));
        // The header had no layout before the call, so addImageButton() made the row on its own.
        EXPECT_NE(qobject_cast<QHBoxLayout*>(header.layout()), nullptr);
    }

    // The orientation is that of the line and not of the row, which is horizontal in both passes.
    // The spacing of 4 is therefore measured as a width each time.
    TEST(ImageButtonsTest, SeparatorLinesFollowTheOrientation)
    {
        for (const int orientation : { int(Qt::Horizontal), int(Qt::Vertical) }) {
            SCOPED_TRACE(orientation);
            QWidget owner;
            auto* row = new QHBoxLayout(&owner);
            QFrame* line = VL_AddSeparatorLine(orientation, row, 4);
            EXPECT_EQ(
                line->frameShape(), orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
            EXPECT_EQ(line->parent(), &owner);
            // The three items are a 4 px space, the line and another 4 px space.
            ASSERT_EQ(row->count(), 3);
            EXPECT_EQ(row->itemAt(0)->spacerItem()->sizeHint().width(), 4);
            EXPECT_EQ(row->itemAt(1)->widget(), line);
            EXPECT_EQ(row->itemAt(2)->spacerItem()->sizeHint().width(), 4);
        }
    }

    TEST(ImageButtonsTest, ScreenshotOfAHeaderWithImageButtons)
    {
        // Declared before the window, so it is destroyed after it: the sheet stays in force for as
        // long as the widgets exist.
        const VL::Test::DarkSheetScope dark(nullptr);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* header = new HeaderFrame(&window);
        // The row is taken first so that the label and the stretch come before the buttons, which
        // are appended and so end up at the right.
        QHBoxLayout* row = header->createLayout();
        row->addWidget(new QLabel(QStringLiteral("Curves"), header));
        row->addStretch();
        // The three buttons cover a normal one, a checked one with the offset and a disabled one
        // in a single picture.
        header->addImageButton(
            QStringLiteral("undo.png"), QStringLiteral("Undo"), {}, false, false);
        header->addImageButton(QStringLiteral("lock.png"), QStringLiteral("Lock"), {}, true, true)
            ->setChecked(true);
        header
            ->addImageButton(QStringLiteral("close.png"), QStringLiteral("Close"), {}, false, false)
            ->setEnabled(false);
        column->addWidget(header);
        window.resize(260, 60);
        const QImage shot
            = VL::Test::showAndSaveScreenshot(&window, QStringLiteral("frames-header-buttons.png"));
        EXPECT_TRUE(VL::Test::buttonsMarked(shot, header));
        EXPECT_TRUE(VL::Test::textsFit(header));
    }

} // namespace

} // namespace VL
