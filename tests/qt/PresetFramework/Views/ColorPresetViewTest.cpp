/*
 * Checks how colour entries and group headers are sized, painted, renamed and offered in menus.
 * Most tests share one fixture model with a group and three colours, and either paint a single
 * entry through the view's delegate into an image or send events to real views. Preview mode 0
 * shows small swatches, 1 large ones and 2 list rows; the mode is also kept in the settings, so
 * the fixture clears it before each test. Expected pixels are compared with a dark fill that
 * stands for "not painted". The last test needs no model and draws a swatch directly.
 */
#include "ViewTestSupport.h"

#include "AutoQSettings.h"
#include "ColorPreset.h"
#include "ColorPresetModel.h"
#include "ColorPresetView.h"
#include "PresetModelTestSupport.h"

#include <QAction>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QtTest/QTest>

namespace VL {
namespace color_preset_view_test {

    // Supplies the model with one group and three colours, the last of them without a name for the
    // centring test. Views are made by the tests themselves, because they differ in form and mode.
    class ColorPresetViewTest : public VL::Test::GalleryFolderTest {
    protected:
        void SetUp() override
        {
            // The base fixture goes first, so that its folders are in place before settings and
            // model are touched.
            VL::Test::GalleryFolderTest::SetUp();
            // Both the mode held by the class and the stored value outlive a view, so each is
            // cleared; otherwise an earlier test would decide the starting mode.
            ColorPresetView::resetViewSettings();
            AutoQSettings().remove(QStringLiteral("Color preview mode"));
            m_model.addGroup(QStringLiteral("Warm"));
            m_model.addColor(QColor(230, 60, 30), QStringLiteral("Brick"), nullptr);
            m_model.addColor(QColor(250, 200, 40), QStringLiteral("Sun"), nullptr);
            m_model.addColor(QColor(20, 90, 200), QString(), nullptr);
            // Adding entries moves the current one, so it is cleared to let every test start
            // without a selection.
            m_model.setCurrent(-1, false);
        }
        /// The row of the group header and of the colours after it.
        int groupRow() const
        {
            // Searches instead of assuming a position, so the tests do not depend on where the
            // model puts the group. The cast holds because this model's entries are colour
            // presets.
            for (int row = 0; row < m_model.rowCount(); ++row)
                if (static_cast<ColorPreset*>(m_model.preset(row))->isGroup())
                    return row;
            // An invalid row; the index made from it would be invalid too.
            return -1;
        }
        int rowNamed(const QString& name) const { return m_model.indexOfName(name); }

        /// The item painted alone into an image of its own size over a dark background.
        static QImage paintItem(ColorPresetView& view, int row, QSize size, bool selected)
        {
            // Bypasses the view's own painting, so the result depends on the delegate alone.
            // Pixels that keep the fill (40, 40, 40) were not touched, which the tests use to
            // detect gaps and missing frames.
            QImage image(size, QImage::Format_ARGB32);
            image.fill(QColor(40, 40, 40));
            QStyleOptionViewItem option;
            // The rectangle is in image coordinates, so pixel (0, 0) is the entry's corner
            // wherever its row lies in the view.
            option.rect = image.rect();
            option.font = view.font();
            option.state
                = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
            QPainter painter(&image);
            painter.setFont(view.font());
            view.itemDelegate()->paint(&painter, option, view.model()->index(row, 0));
            return image;
        }

        VL::Test::DarkSheetScope m_dark { new VantorelStyle };
        // Members are destroyed in reverse order, so the tester goes before the model it watches.
        VL::Test::RenameRecorder<ColorPresetModel> m_model { nullptr };
        QAbstractItemModelTester m_tester { &m_model,
            QAbstractItemModelTester::FailureReportingMode::Fatal };
    };

    // Compares size hints for a colour and a group, then looks for each colour in a picture of the
    // whole view.
    TEST_F(ColorPresetViewTest, ItemSizesByEntryAndMode)
    {
        ColorPresetView view(nullptr, true);
        view.setModel(&m_model);
        view.resize(300, 200);
        struct Case {
            int mode;
            QSize colour;
        };
        // Mode 7 is outside 0 to 2 and gets the small swatch size. In list mode the hint fixes
        // just the height; its width is 0.
        for (const Case c : { Case { 0, QSize(32, 20) }, Case { 1, QSize(99, 40) },
                 Case { 2, QSize(0, 20) }, Case { 7, QSize(32, 20) } }) {
            SCOPED_TRACE(c.mode);
            view.setPreviewMode(c.mode);
            const QStyleOptionViewItem option;
            EXPECT_EQ(
                view.itemDelegate()->sizeHint(option, m_model.index(rowNamed("Sun"), 0)), c.colour);
            // A header spans the view instead of following the mode: 5 pixels less than the
            // viewport, and 22 high in all four cases.
            EXPECT_EQ(view.itemDelegate()->sizeHint(option, m_model.index(groupRow(), 0)),
                QSize(view.viewport()->width() - 5, 22));
        }
        for (int mode : { 0, 1, 2 }) {
            view.setPreviewMode(mode);
            view.setCurrentIndex(m_model.index(rowNamed("Sun"), 0));
            const QImage shot = VL::Test::saveScreenshot(
                &view, QStringLiteral("color_view_mode_%1.png").arg(mode));
            // Each colour's swatch shows it.
            for (const QColor colour :
                { QColor(230, 60, 30), QColor(250, 200, 40), QColor(20, 90, 200) })
                EXPECT_GE(VL::Test::pixelsOf(shot, colour), 100)
                    << "mode " << mode << " " << colour.name().toStdString();
        }
    }

    // Pins both sides of each threshold, in the delegate's static functions and for the frame also
    // in painted pixels.
    TEST_F(ColorPresetViewTest, ValueTextAndSelectionFrameFollowTheGreen)
    {
        struct Case {
            int green;
            QColor value;
            QColor frame;
        };
        // Text turns from white to black between 127 and 128. The frame is normally grey 160, but
        // from 138 to 182, at most 22 away from 160, it becomes 205 so that it does not sink into
        // the colour. At 137 and 183 the distance is 23 and the normal grey returns.
        const Case cases[] = {
            { 127, Qt::white, QColor(160, 160, 160) },
            { 128, Qt::black, QColor(160, 160, 160) },
            { 137, Qt::black, QColor(160, 160, 160) },
            { 138, Qt::black, QColor(205, 205, 205) },
            { 182, Qt::black, QColor(205, 205, 205) },
            { 183, Qt::black, QColor(160, 160, 160) },
        };
        ColorPresetView view(nullptr, true);
        view.setModel(&m_model);
        view.setPreviewMode(0);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.green);
            // Red and blue stay fixed, so a change in the result can come from green alone.
            const QColor colour(90, c.green, 60);
            EXPECT_EQ(ColorPresetDelegate::valueColor(colour), c.value);
            EXPECT_EQ(ColorPresetDelegate::selectionFrameColor(colour), c.frame);
            m_model.addColor(colour, QStringLiteral("probe"), nullptr);
            // The entry just added is the current one, which gives its row without a search by
            // name.
            const int row = m_model.currentIndex().row();
            // A selected small swatch: the frame in the outer ring, the colour inside; no text.
            const QImage selected = paintItem(view, row, QSize(32, 20), true);
            // Column 0 belongs to the frame and column 1 is already the swatch, so the frame is
            // one pixel wide.
            EXPECT_EQ(selected.pixelColor(0, 10), c.frame);
            EXPECT_EQ(selected.pixelColor(1, 10), colour);
            EXPECT_EQ(selected.pixelColor(16, 10), colour) << "no text in small icons";
            const QImage plain = paintItem(view, row, QSize(32, 20), false);
            EXPECT_EQ(plain.pixelColor(0, 10), QColor(40, 40, 40));
            // Removed again so that the next case does not find a second entry named "probe".
            m_model.removePreset(row);
        }
    }

    // Follows a list row as it shrinks: the decimal box goes first, then the hex box, whenever the
    // swatch would become narrower than 30 pixels.
    TEST_F(ColorPresetViewTest, NarrowListRowsDropTheDecimalThenTheHexBox)
    {
        ColorPresetView view(nullptr, true);
        view.setModel(&m_model);
        view.setPreviewMode(2);
        const QFontMetrics metrics(view.font());
        // The box widths come from sample texts in the view's font plus 6 pixels, so the limits
        // below hold for whatever font the test machine has.
        const int wh = metrics.size(Qt::TextSingleLine, QStringLiteral("MM MM MM")).width() + 6;
        const int wd = metrics.size(Qt::TextSingleLine, QStringLiteral("MMM MMM MMM")).width() + 6;
        struct Case {
            const char* name;
            int span; // right - left of the shrunk row
            bool hex;
            bool decimal;
            int swatch;
        };
        // A row of span + 1 pixels holds the swatch and, for each box, a gap of 2 and the box.
        // With both boxes the swatch is span + 1 - (wh + 2) - (wd + 2), so a span of wh + wd + 33
        // leaves 30. One pixel less leaves 29, the decimal box goes, and the swatch grows to wd +
        // 31.
        const Case cases[] = {
            { "both boxes, swatch 30", wh + wd + 33, true, true, 30 },
            { "swatch 29: the decimal box goes", wh + wd + 32, true, false, wd + 31 },
            { "hex box only, swatch 30", wh + 31, true, false, 30 },
            { "swatch 29: the hex box goes too", wh + 30, false, false, wh + 31 },
            { "wide", 600, true, true, 600 - wh - wd - 3 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Left is 1 because painting shrinks the row by one pixel on each side; the same
            // offset appears in the pixel checks below.
            const auto layout = ColorPresetDelegate::listLayout(1, 1 + c.span, view.fontMetrics());
            EXPECT_EQ(layout.hex, c.hex);
            EXPECT_EQ(layout.decimal, c.decimal);
            EXPECT_EQ(layout.swatch, c.swatch);
            if (layout.hex && layout.decimal) {
                // Swatch, boxes and the two gaps must fill the row exactly, with no pixel left
                // over or counted twice.
                EXPECT_EQ(
                    layout.swatch + 2 + layout.hexWidth + 2 + layout.decimalWidth, c.span + 1);
            }
            // On the pixels: a row of span + 3 pixels, shrunk by one on each side.
            const int row = rowNamed("Brick");
            const QColor brick(230, 60, 30);
            const QImage image = paintItem(view, row, QSize(c.span + 3, 20), false);
            EXPECT_EQ(image.pixelColor(1 + c.swatch / 2, 2), brick) << "swatch";
            if (layout.hex) {
                // The swatch's right end is square where the hex box joins it.
                EXPECT_EQ(image.pixelColor(1 + c.swatch - 1, 1), brick);
                EXPECT_EQ(image.pixelColor(1 + c.swatch, 10), QColor(40, 40, 40)) << "gap";
            } else {
                // Without a box to join, the last column's top pixel is cut off by the rounding,
                // so it must not have the full colour.
                EXPECT_NE(image.pixelColor(1 + c.span, 1), brick) << "round at both ends";
            }
            // Named after the visible boxes, so cases showing the same boxes share a file name.
            const std::string shot = std::string("color_list_row_") + (c.hex ? "hex" : "plain")
                + (c.decimal ? "_decimal" : "") + ".png";
            VL::Test::saveScreenshot(image, QString::fromStdString(shot));
        }
    }

    // Checks that a selected header gets a translucent wash over its full width, the same in each
    // mode.
    TEST_F(ColorPresetViewTest, AGroupIsAHeaderWithAFaintWashWhenSelected)
    {
        ColorPresetView view(nullptr, true);
        view.setModel(&m_model);
        view.resize(240, 150);
        for (int mode : { 0, 1, 2 }) {
            SCOPED_TRACE(mode);
            view.setPreviewMode(mode);
            const QImage plain = paintItem(view, groupRow(), QSize(200, 22), false);
            const QImage selected = paintItem(view, groupRow(), QSize(200, 22), true);
            const QColor wash = selected.pixelColor(199, 0);
            EXPECT_EQ(plain.pixelColor(199, 0), QColor(40, 40, 40));
            // White at alpha 20 over the fill of 40 gives (5100 + 9400) / 255, about 56; one step
            // is allowed for rounding.
            EXPECT_NEAR(wash.red(), (255 * 20 + 40 * 235) / 255, 1);
            EXPECT_EQ(selected.pixelColor(199, 0), selected.pixelColor(199, 21)) << "no frame";
            VL::Test::saveScreenshot(selected, QStringLiteral("color_group_selected.png"));
        }
    }

    // A colour without a name has no second line of text, so its value should sit in the vertical
    // middle of the swatch.
    TEST_F(ColorPresetViewTest, AnUnnamedColourCentresItsValueOverTheWholeSwatch)
    {
        ColorPresetView view(nullptr, true);
        view.setModel(&m_model);
        view.setPreviewMode(1);
        int unnamed = 0;
        // Looks for the first entry with an empty name, which SetUp made by adding the blue colour
        // with an empty string.
        while (unnamed < m_model.rowCount() && !m_model.preset(unnamed)->name().isEmpty())
            ++unnamed;
        ASSERT_TRUE(m_model.preset(unnamed)->name().isEmpty());
        const QImage image = paintItem(view, unnamed, QSize(99, 40), false);
        VL::Test::saveScreenshot(image, QStringLiteral("color_large_unnamed.png"));
        // The ink (white on this blue) lies around the middle row, none near the bottom.
        int top = 40;
        int bottom = -1;
        // Finds the first and last rows with bright pixels. The blue (20, 90, 200) has a grey
        // value of 83 and the fill 40, so the limit of 200 lets through only the light text.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 99; ++x)
                if (qGray(image.pixel(x, y)) > 200) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        // Without any ink top stays 40 and bottom -1, so an unpainted text fails here and not in
        // the average.
        ASSERT_GE(bottom, top);
        // Rows 0 to 39 have their middle at 19.5; the tolerance covers glyphs that do not fill the
        // line evenly.
        EXPECT_NEAR((top + bottom) / 2.0, 19.5, 3.0);
        const QImage named = paintItem(view, rowNamed("Brick"), QSize(99, 40), false);
        VL::Test::saveScreenshot(named, QStringLiteral("color_large_named.png"));
    }

    // In the small mode the model's tooltip is shown; in the large mode one appears only when the
    // swatch is too narrow for the name.
    TEST_F(ColorPresetViewTest, TooltipsByMode)
    {
        ColorPresetView view(nullptr, true);
        view.setModel(&m_model);
        auto* delegate = static_cast<ColorPresetDelegate*>(view.itemDelegate());
        const QModelIndex sun = m_model.index(rowNamed("Sun"), 0);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 32, 20);
        option.font = view.font();
        // The position (5, 5) lies inside each rectangle of the table, so the rectangle's size and
        // the mode decide the outcome.
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), QPoint(5, 5));
        // The first case needs a text from the model; if that were empty, a missing tooltip would
        // say nothing about the delegate.
        ASSERT_FALSE(sun.data(Qt::ToolTipRole).toString().isEmpty());
        struct Case {
            int mode;
            QRect rect;
            bool shown;
        };
        const Case cases[] = {
            { 0, QRect(0, 0, 32, 20), true }, // the model's tooltip
            { 1, QRect(0, 0, 99, 40), false }, // the name fits
            { 1, QRect(0, 0, 10, 40), true }, // the name is cut
            { 2, QRect(0, 0, 300, 20), false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.mode);
            view.setPreviewMode(c.mode);
            option.rect = c.rect;
            EXPECT_EQ(delegate->helpEvent(&help, &view, option, sun), c.shown);
        }
    }

    // Tries F2 and double clicks with one condition missing at a time. The model records the
    // titles of rename requests, so an empty list means that nothing was asked for.
    TEST_F(ColorPresetViewTest, RenamingNeedsFocusTheCurrentEntryAndTheEditableForm)
    {
        QWidget window;
        auto* other = new QLineEdit(&window);
        auto* editable = new ColorPresetView(&window, true);
        auto* compact = new ColorPresetView(&window, false);
        // Both views show the same model and so share its current entry; the form and the focus
        // are what tells them apart.
        for (ColorPresetView* view : { editable, compact }) {
            view->setModel(&m_model);
            view->setPreviewMode(2);
        }
        editable->setGeometry(0, 30, 300, 120);
        compact->setGeometry(0, 160, 300, 120);
        window.resize(300, 300);
        window.show();
        // Keyboard focus takes effect only in an active window, so the key events have to wait for
        // it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        m_model.setCurrent(rowNamed("Sun"), true);

        // The line edit takes the focus, so F2 must not reach a view although a colour is current.
        other->setFocus();
        QTest::keyClick(other, Qt::Key_F2);
        EXPECT_TRUE(m_model.titles.isEmpty());
        editable->setFocus();
        QTest::keyClick(editable, Qt::Key_F2);
        EXPECT_EQ(m_model.titles, QStringList { "Rename color" });
        EXPECT_FALSE(m_model.details);
        m_model.titles.clear();
        m_model.setCurrent(groupRow(), true);
        QTest::keyClick(editable, Qt::Key_F2);
        EXPECT_EQ(m_model.titles, QStringList { "Rename group" });

        // Sends a bare double click. QTest's own helper would send a press first, which would make
        // the entry under the mouse current and hide the case of an entry that is not.
        auto doubleClick = [](ColorPresetView* view, QPoint at) {
            QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(at),
                view->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton, Qt::LeftButton,
                Qt::NoModifier);
            QCoreApplication::sendEvent(view->viewport(), &event);
        };
        m_model.titles.clear();
        // Sun is current and the compact view has the focus, so its form is the one condition that
        // blocks the rename.
        m_model.setCurrent(rowNamed("Sun"), true);
        compact->setFocus();
        doubleClick(compact, compact->visualRect(m_model.index(rowNamed("Sun"), 0)).center());
        EXPECT_TRUE(m_model.titles.isEmpty()) << "the compact form";
        editable->setFocus();
        doubleClick(editable, editable->visualRect(m_model.index(rowNamed("Brick"), 0)).center());
        EXPECT_TRUE(m_model.titles.isEmpty()) << "not the current entry";
        // The base handling of a double click away from the pressed item presses there.
        m_model.setCurrent(rowNamed("Sun"), true);
        EXPECT_EQ(editable->currentIndex().row(), rowNamed("Sun"));
        EXPECT_TRUE(editable->hasFocus());
        doubleClick(editable, editable->visualRect(m_model.index(rowNamed("Sun"), 0)).center());
        EXPECT_EQ(m_model.titles, QStringList { "Rename color" });
    }

    // Checks reading the stored mode, limiting it to 0 to 2, and passing a change on to a view
    // that is already open.
    TEST_F(ColorPresetViewTest, TheSharedModeIsReadClampedWrittenAndRestored)
    {
        struct Case {
            QVariant stored;
            int mode;
        };
        // No stored value gives 0; 7 is lowered to 2, -3 is raised to 0, and 1 is taken as it is.
        for (const Case& c :
            { Case { QVariant(), 0 }, Case { 7, 2 }, Case { -3, 0 }, Case { 1, 1 } }) {
            SCOPED_TRACE(c.stored.toString().toStdString());
            // Without the reset a new view could take the mode left by the previous case instead
            // of reading the store.
            ColorPresetView::resetViewSettings();
            if (c.stored.isValid())
                AutoQSettings().setValue(QStringLiteral("Color preview mode"), c.stored);
            else
                AutoQSettings().remove(QStringLiteral("Color preview mode"));
            ColorPresetView view(nullptr, false);
            EXPECT_EQ(view.previewMode(), c.mode);
        }
        // Made before the change to 2, so it keeps its old mode until it is told to restore.
        // Writing the setting does not alter open views by itself.
        ColorPresetView earlier(nullptr, true);
        {
            ColorPresetView other(nullptr, true);
            other.setPreviewMode(2);
        }
        EXPECT_EQ(AutoQSettings().value(QStringLiteral("Color preview mode")).toInt(), 2);
        EXPECT_NE(earlier.previewMode(), 2);
        earlier.restorePreviewMode();
        EXPECT_EQ(earlier.previewMode(), 2);
    }

    // Checks that only the editable form fills its menu, and that the entries offered depend on
    // the index passed in.
    TEST_F(ColorPresetViewTest, TheEditableMenuAndTheFormats)
    {
        ColorPresetView editable(nullptr, true);
        ColorPresetView compact(nullptr, false);
        editable.setModel(&m_model);
        EXPECT_TRUE(compact.contextMenu()->actions().isEmpty());
        EXPECT_EQ(editable.dragFormat(), QStringLiteral("vl-color"));
        EXPECT_EQ(editable.acceptedDropFormat(), QStringLiteral("vl-color"));
        // Actions are hidden and not removed, so the menu has to be updated for the index first
        // and then filtered by visibility.
        auto visible = [&](const QModelIndex& index) {
            editable.updateMenuActions(index);
            QStringList texts;
            for (QAction* action : editable.contextMenu()->actions())
                if (action->isVisible() && !action->isSeparator())
                    texts << action->text();
            return texts;
        };
        // Off any entry a group can be added; on an entry it can be renamed or removed. The view
        // modes stay available in both, and the texts keep their mnemonic ampersands.
        EXPECT_EQ(visible(QModelIndex()),
            QStringList({ "&Add color group", "List", "Small icon view", "Large icon view" }));
        EXPECT_EQ(visible(m_model.index(0, 0)),
            QStringList({ "R&ename", "&Remove", "List", "Small icon view", "Large icon view" }));
        int groups = 0;
        QObject::connect(
            &editable, &ColorPresetView::menuActivated_AddGroup, &editable, [&] { ++groups; });
        // The index 0 counts all actions, hidden ones included, unlike the filtered list above. A
        // count of exactly 1 also catches a signal sent twice.
        editable.contextMenu()->actions().at(0)->trigger();
        EXPECT_EQ(groups, 1);
    }

    // The upper half applies the colour's alpha and the lower half ignores it, so even a fully
    // transparent colour can still be recognised.
    TEST(ColorSwatchTest, TheUpperHalfShowsTheTransparency)
    {
        struct Case {
            QColor colour;
            QColor upper;
            QColor lower;
        };
        const QColor back(255, 255, 255);
        // An opaque colour looks the same in both halves. At alpha 0 the upper half leaves the
        // white background and the lower half shows the full colour.
        const Case cases[] = {
            { QColor(10, 120, 200), QColor(10, 120, 200), QColor(10, 120, 200) },
            { QColor(10, 120, 200, 0), back, QColor(10, 120, 200) },
        };
        for (const Case& c : cases) {
            QImage image(20, 20, QImage::Format_ARGB32);
            image.fill(back);
            {
                // The painter's scope ends before the pixels are read, so that drawing has
                // finished.
                QPainter painter(&image);
                VL_DrawColorSwatch(&painter, c.colour, QRectF(0, 0, 20, 20));
            }
            // Rows 2 and 17 of 20 lie well inside the two halves, clear of the line between them.
            EXPECT_EQ(image.pixelColor(10, 2), c.upper);
            EXPECT_EQ(image.pixelColor(10, 17), c.lower);
        }
    }

} // namespace
} // namespace VL
