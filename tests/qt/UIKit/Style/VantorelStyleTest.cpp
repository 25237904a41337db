/*
 * Checks the installed VantorelStyle in two ways: by asking it directly for palettes, hints,
 * sizes, rectangles and pixmaps, and by showing real widgets and watching what it does to them.
 * Many expected values are written as a difference from Qt's Windows style, so that a test fixes
 * the style's own change and not Qt's margins. One style object serves all the tests, so its busy
 * timer, watched progress bars and transitions carry over: a test that counts them needs the
 * earlier ones to have left none behind. The last tests read the style sheets from the resource
 * tree and try the helpers that polish widgets again or refresh their frames.
 */
#include "VantorelStyle.h"

#include "CachedPixmap.h"
#include "DarkSheetScope.h"
#include "EventCounter.h"
#include "StyleAnimation.h"
#include "StyleTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmapCache>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>

namespace VL {

namespace vantorel_style_test {

    using Test::style;

    /// The plain Windows style: the reference the style's changes are measured against.
    std::unique_ptr<QStyle> windowsStyle()
    {
        // QStyleFactory::create makes a new object at each call and leaves it to the caller, hence
        // the unique_ptr.
        return std::unique_ptr<QStyle>(QStyleFactory::create(QStringLiteral("Windows")));
    }

    // The highlight is asked for twice because the colours reach the program by two ways, the
    // style's standard palette and the palette handed to polish(), and the two must agree.
    TEST(VantorelStyleTest, PaletteHasItsHighlightAndLinkColours)
    {
        EXPECT_EQ(style().standardPalette().color(QPalette::Active, QPalette::Highlight),
            QColor(103, 141, 178));
        QPalette palette;
        style().polish(palette);
        EXPECT_EQ(palette.color(QPalette::Active, QPalette::Highlight), QColor(103, 141, 178));
        // The link colour differs between the active and the inactive group, so a polish() that
        // set one colour for all groups would fail here.
        EXPECT_EQ(palette.color(QPalette::Active, QPalette::Link), QColor(128, 144, 255));
        EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::Link), QColor(0, 238, 238));
        EXPECT_EQ(palette.color(QPalette::Active, QPalette::LinkVisited), QColor(82, 24, 139));
    }

    TEST(VantorelStyleTest, StyleHints)
    {
        // The widget decides this hint: disabled text is etched on a label and not on a button, so
        // both are needed as arguments.
        QLabel label;
        QPushButton button;
        struct Case {
            const char* name;
            QStyle::StyleHint hint;
            const QWidget* widget;
            int expected;
        };
        // Hints that carry Qt flags are compared as plain integers: 5 is TextSelectableByMouse (1)
        // with LinksAccessibleByMouse (4), 33 is AlignLeft (1) with AlignTop (32), and 2 is
        // AlignRight.
        const Case cases[] = {
            { "etched label", QStyle::SH_EtchDisabledText, &label, 1 },
            { "etched button", QStyle::SH_EtchDisabledText, &button, 0 },
            { "space below menu bar", QStyle::SH_MainWindow_SpaceBelowMenuBar, nullptr, 0 },
            { "form wrap", QStyle::SH_FormLayoutWrapPolicy, nullptr, 0 },
            { "sub-menu delay", QStyle::SH_Menu_SubMenuPopupDelay, nullptr, 96 },
            { "middle click", QStyle::SH_ScrollBar_MiddleClickAbsolutePosition, nullptr, 1 },
            { "title bar border", QStyle::SH_TitleBar_NoBorder, nullptr, 1 },
            { "tool box bold", QStyle::SH_ToolBox_SelectedPageTitleBold, nullptr, 1 },
            { "title bar raise", QStyle::SH_TitleBar_AutoRaise, nullptr, 1 },
            { "decoration selected", QStyle::SH_ItemView_ShowDecorationSelected, nullptr, 1 },
            { "arrows into children", QStyle::SH_ItemView_ArrowKeysNavigateIntoChildren, nullptr,
                1 },
            { "alternating rows", QStyle::SH_ItemView_PaintAlternatingRowColorsForEmptyArea,
                nullptr, 1 },
            { "field growth", QStyle::SH_FormLayoutFieldGrowthPolicy, nullptr, 1 },
            { "message box text", QStyle::SH_MessageBox_TextInteractionFlags, nullptr, 5 },
            { "form alignment", QStyle::SH_FormLayoutFormAlignment, nullptr, 33 },
            { "label alignment", QStyle::SH_FormLayoutLabelAlignment, nullptr, 2 },
            { "window frame mask", QStyle::SH_WindowFrame_Mask, nullptr, 1 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // The option is null throughout, and so is the widget in most rows: the style has to
            // answer without looking into either. The frame mask too must return 1 when there is
            // no option to measure and no mask to fill.
            EXPECT_EQ(style().styleHint(c.hint, nullptr, c.widget), c.expected);
        }
        // The character can depend on the font in use, so it is compared with the Windows style's
        // answer and not with a fixed code.
        EXPECT_EQ(style().styleHint(QStyle::SH_LineEdit_PasswordCharacter),
            windowsStyle()->styleHint(QStyle::SH_LineEdit_PasswordCharacter));
    }

    TEST(VantorelStyleTest, WindowFrameMaskCutsTheCorners)
    {
        QStyleOptionTitleBar option;
        // Six by four is just large enough to show the corners apart: with two pixels cut at
        // either end of a row, two remain in the middle.
        option.rect = QRect(0, 0, 6, 4);
        for (bool minimized : { false, true }) {
            SCOPED_TRACE(minimized ? "minimized" : "normal");
            option.titleBarState = minimized ? Qt::WindowMinimized : Qt::WindowNoState;
            QStyleHintReturnMask mask;
            // The return value only says that there is a mask; the region itself comes back
            // through the last argument. The loop below reads it, so a wrong answer ends the test
            // here.
            ASSERT_EQ(style().styleHint(QStyle::SH_WindowFrame_Mask, &option, nullptr, &mask), 1);
            // 'x' is cut away: top corners always three pixels, bottom ones by state.
            const char* const rows[2][4] = { { "x....x", "......", "......", "x....x" },
                { "xx..xx", "x....x", "x....x", "xx..xx" } };
            const char* const top[2] = { "xx..xx", "x....x" };
            for (int y = 0; y < 4; ++y) {
                for (int x = 0; x < 6; ++x) {
                    // Rows 0 and 1 come from top in both states, rows 2 and 3 from rows with the
                    // state as index. Normal reads "......" and "x....x", one pixel lost at each
                    // bottom corner; minimized reads "x....x" and "xx..xx", three lost.
                    const char cut = y < 2 ? top[y][x] : rows[minimized][y][x];
                    EXPECT_EQ(mask.region.contains(QPoint(x, y)), cut == '.') << x << ", " << y;
                }
            }
        }
    }

    TEST(VantorelStyleTest, ContentSizes)
    {
        const auto windows = windowsStyle();
        QStyleOption option;
        const QSize contents(40, 14);
        // Calls without an option of their own share the plain one, so the style and the Windows
        // reference are given the same input.
        const auto size = [&](QStyle::ContentsType type, const QStyleOption* o = nullptr) {
            return style().sizeFromContents(type, o ? o : &option, contents, nullptr);
        };
        const auto plain = [&](QStyle::ContentsType type) {
            return windows->sizeFromContents(type, &option, contents, nullptr);
        };
        // The first six checks add a fixed difference to the Windows size of the same 40 x 14
        // contents; the reference's own margins may be anything.
        EXPECT_EQ(size(QStyle::CT_PushButton), plain(QStyle::CT_PushButton) + QSize(1, 1));
        EXPECT_EQ(size(QStyle::CT_RadioButton), plain(QStyle::CT_RadioButton) + QSize(1, 1));
        EXPECT_EQ(size(QStyle::CT_ToolButton), plain(QStyle::CT_ToolButton) + QSize(3, 3));
        EXPECT_EQ(size(QStyle::CT_CheckBox), plain(QStyle::CT_CheckBox) + QSize(5, 0));
        // The combo box is measured from the Windows push button, not from the Windows combo box:
        // 31 wider and 5 higher than the button.
        EXPECT_EQ(size(QStyle::CT_ComboBox), plain(QStyle::CT_PushButton) + QSize(31, 5));
        EXPECT_EQ(size(QStyle::CT_TabBarTab), plain(QStyle::CT_TabBarTab) - QSize(0, 12));

        QStyleOptionSlider bar;
        bar.orientation = Qt::Vertical;
        const int e = style().pixelMetric(QStyle::PM_ScrollBarExtent);
        const int sliderMin = style().pixelMetric(QStyle::PM_ScrollBarSliderMin);
        // The contents play no part here: a vertical bar is one extent wide, and three extents
        // plus the shortest slider high. With the extent of 16 that ScrollBarSubControls requires,
        // that is 48 plus the slider's minimum.
        EXPECT_EQ(size(QStyle::CT_ScrollBar, &bar), QSize(e, 3 * e + sliderMin));

        QStyleOptionSlider slider;
        slider.orientation = Qt::Horizontal;
        // Each side that has ticks adds one tick offset to the height and nothing to the width:
        // none adds 0, ticks above add t, ticks on both sides add 2t.
        for (auto [ticks, sides] : { std::pair { QSlider::NoTicks, 0 },
                 std::pair { QSlider::TicksAbove, 1 }, std::pair { QSlider::TicksBothSides, 2 } }) {
            SCOPED_TRACE(sides);
            slider.tickPosition = ticks;
            // Asked again in each round, after the tick position is set, because the metric is
            // computed from this option.
            const int t = style().pixelMetric(QStyle::PM_SliderTickmarkOffset, &slider);
            EXPECT_EQ(size(QStyle::CT_Slider, &slider),
                windows->sizeFromContents(QStyle::CT_Slider, &slider, contents, nullptr)
                    + QSize(0, sides * t));
        }

        QStyleOptionMenuItem separator;
        separator.menuItemType = QStyleOptionMenuItem::Separator;
        EXPECT_EQ(size(QStyle::CT_MenuItem, &separator).height(), 2);
        separator.text = QStringLiteral("Section");
        EXPECT_EQ(size(QStyle::CT_MenuItem, &separator).height(), separator.fontMetrics.height());
    }

    TEST(VantorelStyleTest, SpinBoxesAreAlwaysOddInHeight)
    {
        // Find contents whose line edit is 20 and 21 high; the spin box becomes 19 and 21.
        QStyleOptionSpinBox option;
        // One even and one odd height are enough to show the rule: an even height loses a pixel
        // (20 becomes 19) and an odd one stays (21).
        for (int want : { 20, 21 }) {
            SCOPED_TRACE(want);
            bool found = false;
            // How much a line edit adds to its contents is not known here, so content heights from
            // 1 to 39 are tried until one gives the wanted height. The search stops at the first
            // hit.
            for (int h = 1; h < 40 && !found; ++h) {
                const QSize contents(50, h);
                if (style()
                        .sizeFromContents(QStyle::CT_LineEdit, &option, contents, nullptr)
                        .height()
                    != want)
                    continue;
                found = true;
                EXPECT_EQ(style()
                              .sizeFromContents(QStyle::CT_SpinBox, &option, contents, nullptr)
                              .height(),
                    want == 20 ? 19 : 21);
            }
            // If no content height gave the wanted line edit, the spin box would never have been
            // measured and the test would pass without checking anything.
            EXPECT_TRUE(found);
        }
    }

    TEST(VantorelStyleTest, SpinBoxAndComboBoxSubControls)
    {
        QStyleOptionSpinBox spin;
        // The odd height of 21 has a middle row, which the two buttons share: up covers rows 0 to
        // 10 and down rows 10 to 20, 11 each.
        spin.rect = QRect(0, 0, 80, 21);
        spin.buttonSymbols = QAbstractSpinBox::UpDownArrows;
        const auto rect
            = [](const QStyleOptionComplex& o, QStyle::ComplexControl cc, QStyle::SubControl sc) {
                  return style().subControlRect(cc, &o, sc, nullptr);
              };
        EXPECT_EQ(rect(spin, QStyle::CC_SpinBox, QStyle::SC_SpinBoxUp), QRect(63, 0, 17, 11));
        EXPECT_EQ(rect(spin, QStyle::CC_SpinBox, QStyle::SC_SpinBoxDown), QRect(63, 10, 17, 11));
        // The field keeps 2 pixels clear at the left, top and bottom. It covers columns 2 to 61,
        // so column 62 stays free before the buttons, which start at 63.
        EXPECT_EQ(rect(spin, QStyle::CC_SpinBox, QStyle::SC_SpinBoxEditField), QRect(2, 2, 60, 17));
        spin.direction = Qt::RightToLeft;
        // Right to left, the rectangle is mirrored within the option's 80 pixels: 80 - 63 - 17 =
        // 0.
        EXPECT_EQ(rect(spin, QStyle::CC_SpinBox, QStyle::SC_SpinBoxUp), QRect(0, 0, 17, 11));
        spin.direction = Qt::LeftToRight;
        spin.buttonSymbols = QAbstractSpinBox::NoButtons;
        EXPECT_TRUE(rect(spin, QStyle::CC_SpinBox, QStyle::SC_SpinBoxUp).isEmpty());
        EXPECT_TRUE(rect(spin, QStyle::CC_SpinBox, QStyle::SC_SpinBoxDown).isEmpty());
        // Without buttons the field takes their room as well and keeps 2 pixels on all sides: 80 -
        // 4 = 76 wide.
        EXPECT_EQ(rect(spin, QStyle::CC_SpinBox, QStyle::SC_SpinBoxEditField), QRect(2, 2, 76, 17));

        QStyleOptionComboBox combo;
        combo.rect = QRect(0, 0, 100, 22);
        const int fw = style().pixelMetric(QStyle::PM_DefaultFrameWidth, &combo);
        // A QRect made from two points includes both corners, so 99 and 21 are the last column and
        // row of the 100 x 22 box. The frame width is asked from the style and not written as a
        // number.
        EXPECT_EQ(rect(combo, QStyle::CC_ComboBox, QStyle::SC_ComboBoxEditField),
            QRect(QPoint(fw + 2, fw), QPoint(99 - fw - 18, 21 - fw)));
        // Pressed, the whole field moves one pixel right and down and keeps its size. The flag
        // stays set for the checks that follow.
        combo.state |= QStyle::State_Sunken;
        EXPECT_EQ(rect(combo, QStyle::CC_ComboBox, QStyle::SC_ComboBoxEditField),
            QRect(QPoint(fw + 3, fw + 1), QPoint(100 - fw - 18, 22 - fw)));
        // An editable field is fixed at 2 pixels from the left, top and bottom, and leaves 18
        // columns at the right (82 to 99) for the arrow. It does not move although the box is
        // still sunken.
        combo.editable = true;
        EXPECT_EQ(
            rect(combo, QStyle::CC_ComboBox, QStyle::SC_ComboBoxEditField), QRect(2, 2, 80, 18));
        // The arrow is placed from the Windows arrow for the same option: its right edge goes one
        // pixel further, it is 19 columns wide (from right - 17 to right + 1), and it gains two
        // rows above and two below.
        const QRect arrow = windowsStyle()->subControlRect(
            QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxArrow, nullptr);
        EXPECT_EQ(rect(combo, QStyle::CC_ComboBox, QStyle::SC_ComboBoxArrow),
            QRect(QPoint(arrow.right() - 17, arrow.top() - 2),
                QPoint(arrow.right() + 1, arrow.bottom() + 2)));
    }

    TEST(VantorelStyleTest, ScrollBarSubControls)
    {
        // The rectangles below are worked out for an extent of 16; with another they would all
        // fail at once, so the test stops here.
        ASSERT_EQ(style().pixelMetric(QStyle::PM_ScrollBarExtent), 16);
        QStyleOptionSlider bar;
        bar.orientation = Qt::Horizontal;
        bar.rect = QRect(0, 0, 200, 16);
        bar.minimum = 0;
        bar.maximum = 100;
        bar.pageStep = 50;
        const auto rect = [&bar](QStyle::SubControl sc) {
            return style().subControlRect(QStyle::CC_ScrollBar, &bar, sc, nullptr);
        };
        // Track 200 - 3 x 16 = 152; slider 50 x 152 / 150 = 50 long.
        struct Case {
            const char* name;
            int position;
            QRect slider, subPage, addPage;
        };
        // The slider and the two pages fill the track of 152 together. At 100 the slider starts at
        // 16 + 152 - 50 = 118 with 102 pixels of page before it; at 0 it starts at 16 with the
        // same 102 after it. The page at the slider's closed end is empty, but still has its
        // place.
        const Case cases[] = {
            { "at the start", 0, QRect(16, 0, 50, 16), QRect(16, 0, 0, 16), QRect(66, 0, 102, 16) },
            { "at the end", 100, QRect(118, 0, 50, 16), QRect(16, 0, 102, 16),
                QRect(168, 0, 0, 16) },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            bar.sliderPosition = c.position;
            EXPECT_EQ(rect(QStyle::SC_ScrollBarSlider), c.slider);
            EXPECT_EQ(rect(QStyle::SC_ScrollBarSubPage), c.subPage);
            EXPECT_EQ(rect(QStyle::SC_ScrollBarAddPage), c.addPage);
            EXPECT_EQ(rect(QStyle::SC_ScrollBarAddLine), QRect(184, 0, 16, 16));
            // The sub-line rectangle runs from 0 up to the add-line button at 184 and so lies over
            // the track as well. Outside the track, which ends at 168, it has 16 pixels at the
            // start and 16 more just before the add-line button.
            EXPECT_EQ(rect(QStyle::SC_ScrollBarSubLine), QRect(0, 0, 184, 16));
            EXPECT_EQ(rect(QStyle::SC_ScrollBarGroove), QRect(16, 0, 152, 16));
        }
        // Maximum equal to minimum leaves no range to divide the track by; the slider must then be
        // the whole track.
        bar.maximum = 0;
        bar.sliderPosition = 0;
        EXPECT_EQ(rect(QStyle::SC_ScrollBarSlider), rect(QStyle::SC_ScrollBarGroove))
            << "with nothing to scroll the slider fills the track";
        bar.maximum = 100;
        bar.sliderPosition = 0;
        // With the slider back at columns 16 to 65, each point falls in another part. Points 20
        // and 100 also lie inside the wide sub-line rectangle, so the slider and the page have to
        // win over it; point 5 is left to sub-line alone.
        EXPECT_EQ(style().hitTestComplexControl(QStyle::CC_ScrollBar, &bar, QPoint(20, 5)),
            QStyle::SC_ScrollBarSlider);
        EXPECT_EQ(style().hitTestComplexControl(QStyle::CC_ScrollBar, &bar, QPoint(190, 5)),
            QStyle::SC_ScrollBarAddLine);
        EXPECT_EQ(style().hitTestComplexControl(QStyle::CC_ScrollBar, &bar, QPoint(100, 5)),
            QStyle::SC_ScrollBarAddPage);
        EXPECT_EQ(style().hitTestComplexControl(QStyle::CC_ScrollBar, &bar, QPoint(5, 5)),
            QStyle::SC_ScrollBarSubLine);
    }

    TEST(VantorelStyleTest, SliderGrooveAndHandle)
    {
        QStyleOptionSlider slider;
        slider.orientation = Qt::Horizontal;
        slider.rect = QRect(0, 0, 100, 30); // centre (49, 14)
        slider.minimum = 0;
        slider.maximum = 10;
        // The tick offset comes from the option: Qt measures it from the slider's thickness.
        struct Case {
            const char* name;
            QSlider::TickPosition ticks;
            int sign;
        };
        // Ticks above push the groove and the handle down by one tick offset, ticks below push
        // them up by as much. Ticks on both sides balance out, which gives the same place as no
        // ticks.
        const Case cases[] = { { "no ticks", QSlider::NoTicks, 0 },
            { "ticks above", QSlider::TicksAbove, 1 }, { "ticks below", QSlider::TicksBelow, -1 },
            { "both sides", QSlider::TicksBothSides, 0 } };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            slider.tickPosition = c.ticks;
            const int shift
                = c.sign * style().pixelMetric(QStyle::PM_SliderTickmarkOffset, &slider);
            const QRect groove = style().subControlRect(
                QStyle::CC_Slider, &slider, QStyle::SC_SliderGroove, nullptr);
            const QRect handle = style().subControlRect(
                QStyle::CC_Slider, &slider, QStyle::SC_SliderHandle, nullptr);
            EXPECT_EQ(groove.top(), 6 + shift);
            EXPECT_EQ(groove.height(), 14);
            // Without a shift the 15 rows of the handle run from 7 to 21, evenly around the centre
            // row 14.
            EXPECT_EQ(handle.top(), 7 + shift);
            EXPECT_EQ(handle.size(), QSize(11, 15));
        }
    }

    TEST(VantorelStyleTest, IndicatorAndProgressBarRectangles)
    {
        const auto windows = windowsStyle();
        QStyleOptionButton check;
        check.rect = QRect(0, 0, 80, 20);
        const QRect plain = windows->subElementRect(QStyle::SE_CheckBoxIndicator, &check, nullptr);
        // The left edge stays; the right goes out by 5, the top by 2 and the bottom by 3, so the
        // indicator grows by 5 both ways. The 5 in width is the same that ContentSizes expects a
        // check box to gain.
        EXPECT_EQ(style().subElementRect(QStyle::SE_CheckBoxIndicator, &check, nullptr),
            plain.adjusted(0, -2, 5, 3));
        EXPECT_EQ(style().subElementRect(QStyle::SE_CheckBoxContents, &check, nullptr),
            windows->subElementRect(QStyle::SE_CheckBoxContents, &check, nullptr)
                .adjusted(5, 0, 0, 0))
            << "the text keeps clear of the wider indicator";
        const QRect radio
            = windows->subElementRect(QStyle::SE_RadioButtonIndicator, &check, nullptr);
        // One pixel more to the right and below, in step with the QSize(1, 1) that a radio button
        // gains in ContentSizes.
        EXPECT_EQ(style().subElementRect(QStyle::SE_RadioButtonIndicator, &check, nullptr),
            radio.adjusted(0, 0, 1, 1));
        QStyleOptionProgressBar bar;
        // The bar lies away from the origin, so that a rectangle built from its width and height
        // alone would be caught.
        bar.rect = QRect(3, 4, 90, 12);
        for (QStyle::SubElement e : { QStyle::SE_ProgressBarGroove, QStyle::SE_ProgressBarContents,
                 QStyle::SE_ProgressBarLabel })
            EXPECT_EQ(style().subElementRect(e, &bar, nullptr), bar.rect);
    }

    TEST(VantorelStyleTest, LayoutSpacingRules)
    {
        using P = QSizePolicy;
        struct Case {
            const char* name;
            P::ControlType first, second;
            Qt::Orientation orientation;
            int expected;
        };
        // Many pairs fit more than one row, and the number tells which rule wins. A push button
        // before a check box gets 10, not the 8 that goes before a check box; a label before a
        // frame gets 11, not a label's 5. Order counts as well: a label before a button box gets
        // 11, the button box before the label 9.
        const Case cases[] = {
            { "anything before a button box", P::Label, P::ButtonBox, Qt::Vertical, 11 },
            { "push button, horizontal", P::PushButton, P::CheckBox, Qt::Horizontal, 10 },
            { "push button, vertical", P::LineEdit, P::PushButton, Qt::Vertical, 9 },
            { "button box first", P::ButtonBox, P::Label, Qt::Vertical, 9 },
            { "label before spin box", P::Label, P::SpinBox, Qt::Horizontal, 5 },
            { "label before label", P::Label, P::Label, Qt::Vertical, 5 },
            { "check boxes stacked", P::CheckBox, P::CheckBox, Qt::Vertical, 2 },
            { "check box over radio", P::CheckBox, P::RadioButton, Qt::Vertical, 2 },
            { "radio over check box", P::RadioButton, P::CheckBox, Qt::Vertical, 2 },
            { "radios stacked", P::RadioButton, P::RadioButton, Qt::Vertical, 1 },
            { "before a check box, horizontal", P::Slider, P::CheckBox, Qt::Horizontal, 8 },
            { "label before frame", P::Label, P::Frame, Qt::Vertical, 11 },
            { "group box", P::GroupBox, P::Slider, Qt::Vertical, 11 },
            { "tab widget", P::Line, P::TabWidget, Qt::Horizontal, 11 },
            { "line edits", P::LineEdit, P::LineEdit, Qt::Vertical, 7 },
            { "combo box after check box", P::CheckBox, P::ComboBox, Qt::Horizontal, 7 },
            { "otherwise", P::CheckBox, P::ToolButton, Qt::Vertical, 6 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(style().layoutSpacing(c.first, c.second, c.orientation), c.expected);
        }
    }

    TEST(VantorelStyleTest, GeneratedIcons)
    {
        // One opaque white, one opaque black and one clear pixel: the two ends of the brightness
        // range, and the case that must stay empty.
        QImage image(3, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, qRgba(255, 255, 255, 255));
        image.setPixel(1, 0, qRgba(0, 0, 0, 255));
        image.setPixel(2, 0, qRgba(0, 0, 0, 0));
        const QPixmap pixmap = QPixmap::fromImage(image);
        // No option is passed: the disabled picture has to be made from the pixmap alone. The
        // result is converted to ARGB32 because the format a pixmap returns is up to the platform.
        const QImage disabled = style()
                                    .generatedIconPixmap(QIcon::Disabled, pixmap, nullptr)
                                    .toImage()
                                    .convertToFormat(QImage::Format_ARGB32);
        // Disabled icons lose contrast from both ends: white falls by 51 to 204 and black rises by
        // 51. Opaque pixels stay opaque.
        EXPECT_EQ(disabled.pixel(0, 0), qRgba(204, 204, 204, 255));
        EXPECT_EQ(disabled.pixel(1, 0), qRgba(51, 51, 51, 255));
        EXPECT_EQ(qAlpha(disabled.pixel(2, 0)), 0);

        QStyleOption option;
        // The selected tint is taken from the option's highlight. Pure blue keeps the channels
        // apart: red shows how much of the icon is left, blue how much tint was added.
        option.palette.setColor(QPalette::Active, QPalette::Highlight, QColor(0, 0, 255));
        const QImage selected = style()
                                    .generatedIconPixmap(QIcon::Selected, pixmap, &option)
                                    .toImage()
                                    .convertToFormat(QImage::Format_ARGB32);
        // Blue at 0.3 over white and black; nothing where the icon is transparent.
        const QRgb overWhite = selected.pixel(0, 0);
        // 0.7 x 255 is 178.5 and 0.3 x 255 is 76.5; the tolerance of 1 lets the painting round
        // either way.
        EXPECT_NEAR(qRed(overWhite), 178, 1);
        EXPECT_EQ(qBlue(overWhite), 255);
        const QRgb overBlack = selected.pixel(1, 0);
        EXPECT_EQ(qRed(overBlack), 0);
        EXPECT_NEAR(qBlue(overBlack), 77, 1);
        EXPECT_EQ(qAlpha(selected.pixel(2, 0)), 0);
        // Equal cache keys mean the same pixmap data: a normal icon is handed back as it came, not
        // painted again into an equal copy.
        EXPECT_EQ(style().generatedIconPixmap(QIcon::Normal, pixmap, &option).cacheKey(),
            pixmap.cacheKey());
    }

    TEST(VantorelStyleTest, ButtonsLoseThreePixelsAtEachCorner)
    {
        // A child: masks of top-level windows are the platform's business.
        QWidget window;
        window.resize(40, 40);
        QPushButton button(&window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Resized once it is shown, and the mask is read with no event loop in between: the mask
        // has to follow the new size at once. Two pixels go from the outer row of each corner and
        // one from the next row.
        button.resize(10, 6);
        const char* const rows[] = { "xx......xx", "x........x", "..........", "..........",
            "x........x", "xx......xx" };
        const QRegion mask = button.mask();
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 10; ++x)
                EXPECT_EQ(mask.contains(QPoint(x, y)), rows[y][x] == '.') << x << ", " << y;
    }

    TEST(VantorelStyleTest, BusyProgressBarsAreRepaintedWhileShown)
    {
        QProgressBar bar;
        // A range from 0 to 0 is how Qt marks a progress bar as busy.
        bar.setRange(0, 0);
        VL::Test::EventCounter counter(QEvent::Paint);
        bar.installEventFilter(&counter);
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
        EXPECT_TRUE(style().busyTimerRunning());
        // The count covers all bars the style watches, so this holds only while no other test has
        // left a busy bar on screen.
        EXPECT_EQ(style().watchedProgressBarCount(), 1);
        // Paints caused by showing the bar are already counted. Two more must come while this test
        // merely waits, so they show that the timer asks for them.
        const int before = counter.total();
        EXPECT_TRUE(QTest::qWaitFor([&] { return counter.total() >= before + 2; }));
        bar.hide();
        // Checked without waiting: the bar must be taken off the watch and the timer stopped while
        // hide() is still running.
        EXPECT_FALSE(style().busyTimerRunning()) << "hiding the only busy bar stops the timer";
        EXPECT_EQ(style().watchedProgressBarCount(), 0);
    }

    TEST(VantorelStyleTest, ADeletedShownBarLeavesNoEntry)
    {
        // Made on the heap so that it can be deleted while it is shown, with no call to hide()
        // first.
        auto* bar = new QProgressBar;
        bar->setRange(0, 0);
        bar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar));
        ASSERT_EQ(style().watchedProgressBarCount(), 1);
        delete bar;
        // Unlike after hide(), the timer is given time to stop here. The count is read after that
        // wait, when the deleted bar must have left no entry behind.
        EXPECT_TRUE(QTest::qWaitFor([] { return !style().busyTimerRunning(); }));
        EXPECT_EQ(style().watchedProgressBarCount(), 0);
    }

    TEST(VantorelStyleTest, ACheckBoxToggledTwiceReplacesItsTransition)
    {
        QCheckBox box(QStringLiteral("Option"));
        // Away from the pointer, so that hovering starts no transition of its own.
        box.move(300, 300);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        // Showing may start a transition of its own (hover, activation); let it end.
        ASSERT_TRUE(QTest::qWaitFor([] { return style().transitions().isEmpty(); }));
        // Paints the unchecked state with nothing running, so that a transition found later can
        // come only from the toggle.
        box.repaint();
        ASSERT_TRUE(style().transitions().isEmpty());

        box.setChecked(true);
        // repaint() paints before it returns, so the transition has started by the next line;
        // update() would leave that to the event loop.
        box.repaint();
        ASSERT_EQ(style().transitions().size(), 1);
        GenericStyleAnimation* first = style().transitions().first();
        EXPECT_EQ(first->widget, &box);
        EXPECT_EQ(first->duration, 150);
        ASSERT_FALSE(first->startImage.isNull());
        EXPECT_NE(first->startImage, first->endImage);
        // The images are copied out because the record leaves the list at the next toggle; first
        // is not used after that.
        const QImage unchecked = first->startImage;
        const QImage checked = first->endImage;
        // Ended, the first record paints its end image: the second starts from it.
        first->duration = 0;

        box.setChecked(false);
        box.repaint();
        ASSERT_EQ(style().transitions().size(), 1);
        const GenericStyleAnimation* second = style().transitions().first();
        // The second transition is the first one backwards, from the checked picture to the
        // unchecked one. Had the first still been halfway, the start would be a mixture that
        // equals neither image.
        EXPECT_EQ(second->startImage, checked);
        EXPECT_EQ(second->endImage, unchecked);
        EXPECT_TRUE(QTest::qWaitFor([] { return style().transitions().isEmpty(); }))
            << "records end at the latest 150 ms after they start";
    }

    TEST(VantorelStyleTest, LoadCachedPixmapCachesWhatItReads)
    {
        // Earlier tests may have loaded the same picture; with a full cache the first lookup could
        // succeed before anything was read here.
        QPixmapCache::clear();
        const QString name = QStringLiteral(":/images/ok.png");
        QPixmap cached;
        ASSERT_FALSE(QPixmapCache::find(name, &cached));
        const QPixmap first = VL_LoadCachedPixmap(name);
        ASSERT_FALSE(first.isNull());
        ASSERT_TRUE(QPixmapCache::find(name, &cached));
        // Keys and not pictures are compared: the cache, the first call and the second call must
        // share one pixmap, where two separate readings would merely look alike.
        EXPECT_EQ(cached.cacheKey(), first.cacheKey());
        EXPECT_EQ(VL_LoadCachedPixmap(name).cacheKey(), first.cacheKey());

        const QString missing = QStringLiteral(":/images/no_such_image.png");
        // A failed load gives a null pixmap and leaves no entry, so the failure itself is not
        // remembered in the cache.
        EXPECT_TRUE(VL_LoadCachedPixmap(missing).isNull());
        EXPECT_FALSE(QPixmapCache::find(missing, &cached));

        // A name over characters the caller owns (a module's string literal, gone when the
        // module is unloaded): the cache keeps a key of its own.
        char16_t borrowed[] = u":/images/lock.png";
        // fromRawData makes a string that points at these characters without copying them. The
        // length leaves out the closing zero, which would otherwise become part of the name.
        const QPixmap locked = VL_LoadCachedPixmap(QString::fromRawData(
            reinterpret_cast<const QChar*>(borrowed), qsizetype(std::size(borrowed) - 1)));
        ASSERT_FALSE(locked.isNull());
        // Overwriting the characters has the effect of their owner going away. A key that still
        // pointed at them would now read as a row of x, and the lookup by the true name would
        // fail. The closing zero is left in place.
        std::fill(std::begin(borrowed), std::end(borrowed) - 1, u'x');
        ASSERT_TRUE(QPixmapCache::find(QStringLiteral(":/images/lock.png"), &cached));
        EXPECT_EQ(cached.cacheKey(), locked.cacheKey());
    }

    TEST(VantorelStyleTest, ResourcesHoldBothSheetsAndEveryImageTheyName)
    {
        for (const char* sheet : { ":/qss/vantorel.qss", ":/qss/vantorel light.qss" }) {
            SCOPED_TRACE(sheet);
            QFile file(QString::fromLatin1(sheet));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            // The captured part is the path between the brackets, from ":/images/" up to the
            // closing one, ready to be looked up as a resource.
            const QRegularExpression url(QStringLiteral(R"(url\((:/images/[^)]+)\))"));
            int urls = 0;
            for (const QRegularExpressionMatch& m : url.globalMatch(text)) {
                ++urls;
                EXPECT_TRUE(QFile::exists(m.captured(1))) << m.captured(1).toStdString();
            }
            // A pattern that matched nothing would pass the loop without one file being checked.
            EXPECT_GT(urls, 0);
        }
        // These are asked for by name, whether or not a sheet mentions them.
        for (const char* image :
            { ":/images/frame_panel.png", ":/images/close_hover.png", ":/images/close_pressed.png",
                ":/images/close_disabled.png", ":/images/simple_grid.png" })
            EXPECT_TRUE(QFile::exists(QString::fromLatin1(image))) << image;
    }

    TEST(VantorelStyleTest, TheDarkSheetCarriesTheKitsRules)
    {
        QFile file(QStringLiteral(":/qss/vantorel.qss"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // simplified() turns line breaks and indentation into single spaces, so a rule and its
        // first declaration can be searched as one line. The texts below must therefore be spelled
        // with single spaces.
        const QString text = QString::fromUtf8(file.readAll()).simplified();
        // Most texts stop after the first declaration, which ties it to its selector and leaves
        // the rest of the rule free to change. In the selectors VL-- is Qt's spelling of the
        // namespace VL::, as a colon has a meaning of its own there.
        for (const char* rule :
            { "VLFrame[frameType=\"0\"] { border-image: url(:/images/frame_banner.png) 6;",
                "VLFrame[frameType=\"3\"] { border-image: url(:/images/frame_panel.png) 13;",
                "GroupWidgetHeader { border-top: 1px solid rgb(130, 130, 130);",
                "QFrame#paddingFrame { min-width: 10px;",
                "border-left: 1px dotted rgb(221, 167, 0);",
                "image: url(:/images/switcher_toggle_hover.png);",
                "VL--IconComboBox VL--SegmentedButton[position=\"2\"] { image: "
                "url(:/images/down_arrow.png);",
                "AboutDialog { background-color: #c8c8b8;" })
            EXPECT_TRUE(text.contains(QString::fromUtf8(rule))) << rule;
    }

    TEST(VantorelStyleTest, RepolishingATreeAppliesRulesNamedAfterThePolish)
    {
        // Rules that match by a name, a property and a parent set after the widgets were
        // polished: Qt polishes them again only when their style changes.
        QWidget root;
        // One rule for each kind of late match: by object name, by dynamic property, and by the
        // name of an ancestor.
        root.setStyleSheet(QStringLiteral("QLabel#named { min-height: 40px; }"
                                          "QLabel[mark=\"on\"] { max-width: 30px; }"
                                          "QWidget#holder QFrame { border: 5px solid red; }"));
        auto* named = new QLabel(QStringLiteral("a"), &root);
        auto* marked = new QLabel(QStringLiteral("b"), &root);
        auto* holder = new QWidget(&root);
        // Nothing changes on the frame itself, only the name of its parent, so the repolish has to
        // reach below the widget that was changed.
        auto* frame = new QFrame(holder);
        root.ensurePolished();
        named->setObjectName(QStringLiteral("named"));
        marked->setProperty("mark", QStringLiteral("on"));
        holder->setObjectName(QStringLiteral("holder"));
        // These make sure that the rules have not taken hold yet; otherwise the checks after the
        // repolish would prove nothing.
        ASSERT_NE(named->minimumHeight(), 40);
        ASSERT_NE(marked->maximumWidth(), 30);
        ASSERT_NE(frame->frameWidth(), 5);

        VL_RepolishTree(&root);
        EXPECT_EQ(named->minimumHeight(), 40);
        EXPECT_EQ(marked->maximumWidth(), 30);
        EXPECT_EQ(frame->frameWidth(), 5);
        // A null root must be put up with; the check is that the call returns.
        VL_RepolishTree(nullptr);
    }

    TEST(VantorelStyleTest, RefreshingFrameWidthsLaysScrollAreasOutByTheSheetsFrames)
    {
        // A combo's pop-up list, and a list given a frameless sheet of its own after it was
        // made: their first polish leaves each viewport inside the frame measured while the
        // list was made, under the sheet's frameless rules.
        const VL::Test::DarkSheetScope sheet(nullptr);
        // Declared after the sheet's scope and so destroyed before it: the widgets are gone by the
        // time the scope ends.
        QWidget root;
        auto* row = new QHBoxLayout(&root);
        // Made without a parent; adding it to the row gives it to root, which then owns it and
        // reaches it as a child.
        auto* combo = new QComboBox;
        combo->addItems({ QStringLiteral("a"), QStringLiteral("b") });
        auto* list = new QListWidget(&root);
        list->addItems({ QStringLiteral("a"), QStringLiteral("b") });
        list->setStyleSheet(QStringLiteral("QListWidget { border: none; }"));
        row->addWidget(combo);
        row->addWidget(list);
        root.ensurePolished();
        // The combo's list is reached through view(), as it belongs to the pop-up and not to the
        // row; the refresh has to find it from root all the same.
        const QList<QAbstractScrollArea*> areas = { combo->view(), list };
        for (QAbstractScrollArea* area : areas)
            ASSERT_NE(area->viewport()->pos(), QPoint(0, 0)) << "the stale frame to mend";

        VL_RefreshFrameWidths(&root);
        // Both are checked because the frame width alone could already be right while the viewport
        // still stood where the old frame had put it.
        for (QAbstractScrollArea* area : areas) {
            EXPECT_EQ(area->frameWidth(), 0);
            EXPECT_EQ(area->viewport()->pos(), QPoint(0, 0));
        }
        // As with the repolish, a null root must simply be accepted.
        VL_RefreshFrameWidths(nullptr);
    }

} // namespace

} // namespace VL
