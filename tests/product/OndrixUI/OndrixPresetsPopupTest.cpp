// The presets grid pop-up of the product window, opened with its key or its button: it is as
// high as its rows, with no empty band above or below them, as wide as its whole columns, with
// no empty band beside them, and it lies on the screen, for galleries of a few presets and of
// more than the screen can show, in windows from 1024 to 1920 pixels wide; it opens along the
// strip's top edge, moved up only as far as the screen's bottom needs.

#include "OndrixWindowTestSupport.h"

#include "ComboPopup.h"
#include "GenericPreset.h"
#include "PresetModel.h"
#include "PresetView.h"
#include "PresetsFrame.h"
#include "PresetsHeader.h"
#include "PresetsTool.h"
#include "TestScreenshots.h"
#include "VLPresetManager.h"
#include "WindowWaits.h"

#include <QDir>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

namespace VL::Test {

namespace ondrix_presets_popup_test {

    /// What the grid shows of its presets, in the drop-down's coordinates.
    QRect gridContents(const PresetView* view, const QWidget* dropDown)
    {
        QRect contents;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            contents |= view->visualRect(view->model()->index(row, 0));
        contents &= view->viewport()->rect();
        return contents.translated(view->viewport()->mapTo(dropDown, QPoint(0, 0)));
    }

    /// The columns of the drop-down's picture, left to right, in which `rows` (the grid's rows in
    /// the drop-down) show something other than the grid's ground: the first and the last.
    std::pair<int, int> inkedColumns(const QImage& picture, const QRect& rows, const QColor& ground)
    {
        constexpr int kTolerance = 6;
        const auto differs = [&](int x) {
            for (int y = rows.top(); y <= rows.bottom(); ++y) {
                const QColor pixel = picture.pixelColor(x, y);
                if (std::abs(pixel.red() - ground.red()) > kTolerance
                    || std::abs(pixel.green() - ground.green()) > kTolerance
                    || std::abs(pixel.blue() - ground.blue()) > kTolerance)
                    return true;
            }
            return false;
        };
        int first = rows.left();
        while (first < rows.right() && !differs(first))
            ++first;
        int last = rows.right();
        while (last > first && !differs(last))
            --last;
        return { first, last };
    }

    std::string text(const QRect& r)
    {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width())
            + "x" + std::to_string(r.height());
    }

    using OndrixPresetsPopupTest = OndrixWindowFixture;

    TEST_F(OndrixPresetsPopupTest, TheGridIsAsHighAsItsRowsAndLiesOnTheScreen)
    {
        OndrixMainWnd& window = make();
        // The presets folder is the one the program's first window found; the galleries an
        // earlier test left there (a damaged one among them) would be reported on loading.
        const QString galleries = VLPresetManager::userFolder(PresetKindGallery, false);
        ASSERT_FALSE(galleries.isEmpty());
        ASSERT_TRUE(galleries.startsWith(QDir::tempPath())) << "a scratch folder";
        QDir(galleries).removeRecursively();
        window.initWindow();
        window.initPresetPreviews();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        auto* tool = window.findChild<PresetsTool*>();
        ASSERT_NE(tool, nullptr);
        PresetsFrame* frame = tool->frame();
        QToolButton* toggle = tool->header()->popupToggle();
        PresetView* grid = frame->popupView();
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame->model() != nullptr; }, kHangGuardMs))
            << "waited for the strip's gallery";
        PresetModel* gallery = frame->model();
        ASSERT_GT(gallery->rowCount(), 0);

        // At most this much of the drop-down lies beside the grid's rows, above and below them:
        // its frame and the grid's spacing.
        constexpr int kMargin = 8;
        struct Case {
            const char* name;
            QSize window;
            int presets;
            bool byKey;
            bool allShown; // the rows fit the screen
        };
        // A narrow window's strip gives a grid of two columns, a wide one's of four, a full
        // screen's of more than the screen is wide for: the drop-down is cut to the screen.
        const QSize narrow(1024, 700);
        const QSize wide(1280, 800);
        const Case cases[] = {
            { "six presets, with the key", narrow, 6, true, true },
            { "six presets, with the button", narrow, 6, false, true },
            { "ten presets, with the key", narrow, 10, true, true },
            { "ten presets, with the button", narrow, 10, false, true },
            { "sixty presets, with the key", narrow, 60, true, false },
            { "sixty presets, with the button", narrow, 60, false, false },
            { "ten presets in a wide window, with the key", wide, 10, true, true },
            { "ten presets in a wide window, with the button", wide, 10, false, true },
            { "sixty presets in a wide window, with the button", wide, 60, false, false },
            { "ten presets at 1152 x 768, with the key", QSize(1152, 768), 10, true, true },
            { "ten presets at 1366 x 768, with the button", QSize(1366, 768), 10, false, true },
            { "sixty presets at 1366 x 768, with the key", QSize(1366, 768), 60, true, false },
            { "ten presets at 1440 x 900, with the key", QSize(1440, 900), 10, true, true },
            { "ten presets at 1600 x 900, with the button", QSize(1600, 900), 10, false, true },
            { "ten presets at 1920 x 1080, with the key", QSize(1920, 1080), 10, true, true },
            { "sixty presets at 1920 x 1080, with the button", QSize(1920, 1080), 60, false,
                false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            window.resize(c.window);
            ASSERT_TRUE(QTest::qWaitFor([&] { return window.size() == c.window; }));
            while (gallery->rowCount() > c.presets)
                ASSERT_NE(gallery->removePreset(gallery->rowCount() - 1), nullptr);
            while (gallery->rowCount() < c.presets)
                ASSERT_TRUE(gallery->addCopy(gallery->preset(0), false));
            // More presets than the strip shows: the pop-up has something to add.
            ASSERT_TRUE(QTest::qWaitFor([&] { return toggle->isEnabled(); }, kHangGuardMs))
                << "waited for the pop-up's button to be enabled";

            if (c.byKey) {
                // The key is the window's shortcut: it works in the active window.
                window.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                QTest::keyClick(&window, Qt::Key_Down, Qt::ControlModifier);
            } else {
                QTest::mouseClick(toggle, Qt::LeftButton);
            }
            QWidget* dropDown = grid->parentWidget();
            ASSERT_TRUE(QTest::qWaitFor([&] { return dropDown->isVisible(); }, kHangGuardMs))
                << "waited for the drop-down to show";
            // It opens along the strip's top edge, from the frame's left edge and a pixel, and
            // moves up (or left) only as far as the screen's edge needs.
            const auto opensAlongTheStrip = [&] {
                const QRect screen = dropDown->screen()->availableGeometry();
                const QPoint strip = frame->strip()->mapToGlobal(QPoint(0, 0));
                const int left = frame->mapToGlobal(QPoint(1, 0)).x();
                return QPoint(
                    std::clamp(left, screen.left(), screen.right() + 1 - dropDown->width()),
                    std::clamp(strip.y(), screen.top(), screen.bottom() + 1 - dropDown->height()));
            };
            // Within the few pixels of the drop-down's own frame.
            const auto nearStrip
                = [&](QPoint at) { return (at - opensAlongTheStrip()).manhattanLength() <= 4; };
            // On an X server the drop-down takes the geometry it is given when the server
            // confirms it: the checks below wait for its place, height and width to be the
            // grid's.
            const bool atTheGrid = QTest::qWaitFor([&] {
                const QRect at(dropDown->mapToGlobal(QPoint(0, 0)), dropDown->size());
                const QRect rows = gridContents(grid, dropDown);
                const QRect gridAt(grid->mapTo(dropDown, QPoint(0, 0)), grid->size());
                return dropDown->screen()->availableGeometry().contains(at) && !rows.isEmpty()
                    && nearStrip(at.topLeft()) && rows.top() <= kMargin
                    && dropDown->height() - 1 - rows.bottom() <= kMargin
                    && dropDown->width() - 1 - gridAt.right() <= gridAt.left();
            }, kHangGuardMs);
            EXPECT_TRUE(atTheGrid) << "waited for the drop-down to take the grid's place and size";
            EXPECT_TRUE(toggle->isChecked());
            const QImage picture = c.presets == 10 && c.byKey
                ? saveScreenshot(
                    dropDown, QStringLiteral("ondrix-presets-popup-%1.png").arg(c.window.width()))
                : dropDown->grab().toImage().convertToFormat(QImage::Format_ARGB32);

            const QRect placed(dropDown->mapToGlobal(QPoint(0, 0)), dropDown->size());
            const QRect screen = dropDown->screen()->availableGeometry();
            EXPECT_TRUE(screen.contains(placed))
                << "the drop-down at " << text(placed) << " on a screen of " << text(screen);
            const QRect strip(frame->strip()->mapToGlobal(QPoint(0, 0)), frame->strip()->size());
            EXPECT_TRUE(nearStrip(placed.topLeft()))
                << "the drop-down at " << text(placed) << ", the strip at " << text(strip)
                << " on a screen of " << text(screen);
            // Where the screen has room below the strip's top edge, the rows start there.
            if (strip.top() + placed.height() - 1 <= screen.bottom()) {
                EXPECT_LE(std::abs(placed.top() - strip.top()), 2);
            }
            const QRect contents = gridContents(grid, dropDown);
            ASSERT_FALSE(contents.isEmpty());
            EXPECT_LE(contents.top(), kMargin)
                << "an empty band above the rows " << text(contents) << " of " << text(placed);
            EXPECT_LE(dropDown->height() - 1 - contents.bottom(), kMargin)
                << "an empty band below the rows " << text(contents) << " of " << text(placed);
            EXPECT_LE(dropDown->width() - contents.width(),
                grid->visualRect(gallery->index(0, 0)).width() + kMargin)
                << "room for another column beside " << text(contents);
            // The drop-down holds whole columns: right of the last one the viewport leaves the
            // grid's spacing and the pixel that a list view keeps free after a row's last item
            // (it wraps an item that would end on its last pixel), and the grid spans the
            // drop-down, whose frame is as wide on the right as on the left.
            int lastRight = 0;
            for (int row = 0; row < gallery->rowCount(); ++row)
                lastRight = std::max(lastRight, grid->visualRect(gallery->index(row, 0)).right());
            const int band = grid->viewport()->width() - 1 - lastRight;
            EXPECT_LE(band, grid->spacing() + 1)
                << "an empty band of " << band << " right of the columns " << text(contents)
                << " in a viewport of " << text(grid->viewport()->geometry());
            const QRect gridAt(grid->mapTo(dropDown, QPoint(0, 0)), grid->size());
            EXPECT_LE(dropDown->width() - 1 - gridAt.right(), gridAt.left())
                << "the grid " << text(gridAt) << " in a drop-down " << dropDown->width()
                << " wide";
            // The same on the picture: beside the last column's thumbnails no wider a band of
            // the grid's ground than beside the first's, with the spacing and that pixel.
            const QRect viewportAt(
                grid->viewport()->mapTo(dropDown, QPoint(0, 0)), grid->viewport()->size());
            const QColor ground = picture.pixelColor(viewportAt.topLeft());
            const QRect rowsAt(
                viewportAt.left(), contents.top(), viewportAt.width(), contents.height());
            const auto [inkLeft, inkRight] = inkedColumns(picture, rowsAt, ground);
            EXPECT_LE(
                viewportAt.right() - inkRight, inkLeft - viewportAt.left() + grid->spacing() + 1)
                << "the thumbnails span " << inkLeft << ".." << inkRight << " of a viewport at "
                << text(viewportAt) << " on a ground of " << ground.name().toStdString();

            // Every row is there: at once when the rows fit the screen, else by scrolling.
            const QModelIndex last = gallery->index(gallery->rowCount() - 1, 0);
            const QRect viewport = grid->viewport()->rect();
            EXPECT_EQ(viewport.contains(grid->visualRect(last)), c.allShown);
            EXPECT_EQ(grid->verticalScrollBar()->maximum() > 0, !c.allShown)
                << "rows of " << text(contents) << " in a viewport of " << text(viewport);
            if (!c.allShown) {
                EXPECT_GE(dropDown->height(), screen.height() - kMargin) << "the whole height";
                grid->scrollTo(last);
                EXPECT_TRUE(viewport.contains(grid->visualRect(last)));
            }

            frame->popup()->hidePopup();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dropDown->isVisible(); }));
            EXPECT_FALSE(toggle->isChecked());
        }
    }

} // namespace

} // namespace VL::Test
