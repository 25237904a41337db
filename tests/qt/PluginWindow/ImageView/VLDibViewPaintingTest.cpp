/*
 * Checks what VLDibView paints and how it answers the pointer, by grabbing the shown widget and
 * reading single pixels, or by sending it mouse and wheel events. In many tests the original is
 * solid red and the processed picture solid blue, so the colour of a pixel tells which document
 * was drawn there. Points on a picture or control are derived from pictureRect() and bounds(),
 * which have to be read after the view is shown and its mode and zoom are set, because the layout
 * follows from these. One test overrides the drawing method instead, to see which rectangles are
 * requested.
 */
#include "VLDibView.h"

#include "FadeControl.h"
#include "ImageViewTestSupport.h"
#include "VLDibDocument.h"
#include "ViewTestSupport.h"

#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace VL {

namespace vl_dib_view_painting_test {

    using VL::Test::grabView;
    using VL::Test::makeDocument;
    using VL::Test::showView;
    using VL::Test::solidDocument;

    // Neither colour has a green part, so green in a pixel can only come from the split line drawn
    // over them.
    const QColor kRed(255, 0, 0);
    const QColor kBlue(0, 0, 255);

    // QColor(QRgb) ignores the alpha, so this is an exact match of the three colour channels. A
    // blended pixel fails it, which is why probes keep away from antialiased edges.
    bool isRed(QRgb c) { return QColor(c) == kRed; }
    bool isBlue(QRgb c) { return QColor(c) == kBlue; }
    // The line's columns are blends with the red or blue below, so no exact colour can be asked
    // for. Green has to lead and exceed 150, which also keeps out weaker blends.
    bool isLineGreen(QRgb c)
    {
        return qGreen(c) > 150 && qGreen(c) > qRed(c) && qGreen(c) > qBlue(c);
    }

    /// A red original and a blue processed document, and a view over them.
    struct RedBlue {
        // The view's initialiser reads the two document pointers, so both documents must be built
        // before it.
        RedBlue(QSize size, VLDibView::SplitMode mode, bool withControls = false)
            : original(solidDocument(size, kRed))
            , processed(solidDocument(size, kBlue))
            , view(original.get(), processed.get(), nullptr, withControls)
        {
            // At 100 %, not fitted on every resize.
            view.setZoomFitMode(VLDibView::FitNone);
            view.setSplitMode(mode);
        }
        // The view works on raw pointers that these members own. Members are destroyed in reverse
        // order, so the view has to stay declared last to go before its documents.
        std::unique_ptr<VLDibDocument> original;
        std::unique_ptr<VLDibDocument> processed;
        VLDibView view;
    };

    TEST(VLDibViewPaintingTest, TheCombinedModeSplitsAtHalfTheWidthWithADashedLine)
    {
        // The odd width makes the rounding of the half visible: 401 / 2 gives 200, so offset 199
        // is the last original column and offset 200 the first processed one.
        RedBlue rb(QSize(401, 101), VLDibView::SplitCombinedSideBySide);
        ASSERT_TRUE(showView(rb.view, QSize(600, 300)));
        const QRect r = rb.view.pictureRect(1).toRect();
        // The column offsets below hold only if the picture is shown at 100 % and in its full
        // width.
        ASSERT_EQ(r.width(), 401);
        const QImage shot = grabView(rb.view);
        const int x = r.x();
        int lineRows = 0;
        int gapRows = 0;
        // QRect::bottom() is the last row inside, so of the 101 rows the loop visits offsets 2 to
        // 98 and leaves out two at either end.
        for (int y = r.top() + 2; y < r.bottom() - 1; ++y) {
            SCOPED_TRACE(y);
            // Away from the line, 200 original columns then 201 processed ones.
            EXPECT_TRUE(isRed(shot.pixel(x, y)));
            EXPECT_TRUE(isRed(shot.pixel(x + 198, y)));
            EXPECT_TRUE(isBlue(shot.pixel(x + 201, y)));
            EXPECT_TRUE(isBlue(shot.pixel(x + 400, y)));
            // The 1.5-pixel line at x + 200 covers the two columns beside it by three quarters.
            const QRgb left = shot.pixel(x + 199, y);
            const QRgb right = shot.pixel(x + 200, y);
            // A row where the green is too weak for a line but not zero, as at the end of a dash,
            // counts as neither and is not checked further.
            if (isLineGreen(left) && isLineGreen(right)) {
                ++lineRows;
            } else if (qGreen(left) == 0 && qGreen(right) == 0) {
                // Between the dashes the split shows itself.
                ++gapRows;
                EXPECT_TRUE(isRed(shot.pixel(x + 199, y)));
                EXPECT_TRUE(isBlue(shot.pixel(x + 200, y)));
            }
        }
        // Both counts are needed: a solid line would leave gapRows at 0, and a missing line would
        // leave lineRows at 0.
        EXPECT_GT(lineRows, 0);
        EXPECT_GT(gapRows, 0);

        // Stacked, the same with rows.
        rb.view.setSplitMode(VLDibView::SplitCombinedStacked);
        const QRect s = rb.view.pictureRect(1).toRect();
        const QImage stacked = grabView(rb.view);
        // The height 101 gives e = 50, so the line lies over rows 49 and 50. The probes at rows 48
        // and 51 are the nearest ones it does not touch.
        const int e = s.height() / 2;
        EXPECT_TRUE(isRed(stacked.pixel(s.center().x(), s.y() + e - 2)));
        EXPECT_TRUE(isBlue(stacked.pixel(s.center().x(), s.y() + e + 1)));
    }

    TEST(VLDibViewPaintingTest, ComparingOnPressShowsTheOriginalInPlaceOfTheProcessedPicture)
    {
        struct Case {
            VLDibView::SplitMode mode;
            int picture; // where the processed picture is
            double along; // how far into it, as a fraction of its width
        };
        const Case cases[] = {
            { VLDibView::SplitProcessed, 1, 0.5 },
            { VLDibView::SplitSeparatedSideBySide, 2, 0.5 },
            { VLDibView::SplitSeparatedStacked, 2, 0.5 },
            { VLDibView::SplitCombinedSideBySide, 1, 0.8 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(int(c.mode));
            // A new view for each case, because the loop body ends with the compare function
            // switched off.
            RedBlue rb(QSize(200, 100), c.mode);
            ASSERT_TRUE(showView(rb.view, QSize(700, 400)));
            const QRectF r = rb.view.pictureRect(c.picture);
            // In the combined mode the left half shows the original anyway, so the probe must lie
            // beyond the split: 0.8 of 200 is column 160, past the split at 100. At 0.5 it would
            // hit the line.
            const QPoint p(int(r.x() + r.width() * c.along), int(r.center().y()));
            EXPECT_TRUE(isBlue(grabView(rb.view).pixel(p)));
            VL::Test::press(rb.view.viewport(), Qt::LeftButton, p);
            // Grabbed while the button is still down. The original is shown only for as long as
            // the press lasts, so the release below must bring the blue back.
            EXPECT_TRUE(isRed(grabView(rb.view).pixel(p)));
            VL::Test::release(rb.view.viewport(), Qt::LeftButton, p);
            EXPECT_TRUE(isBlue(grabView(rb.view).pixel(p)));

            // A right click with the pan tool compares nothing; switched off, neither does
            // the left button.
            VL::Test::press(rb.view.viewport(), Qt::RightButton, p);
            EXPECT_TRUE(isBlue(grabView(rb.view).pixel(p)));
            VL::Test::release(rb.view.viewport(), Qt::RightButton, p);
            rb.view.setOriginalOnPressEnabled(false);
            VL::Test::press(rb.view.viewport(), Qt::LeftButton, p);
            EXPECT_TRUE(isBlue(grabView(rb.view).pixel(p)));
            VL::Test::release(rb.view.viewport(), Qt::LeftButton, p);
        }
    }

    TEST(VLDibViewPaintingTest, TheCheckerShowsThroughTransparentPixels)
    {
        QImage image(64, 48, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // An opaque column on the left proves the picture is drawn over the checker.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < 8; ++x)
                image.setPixelColor(x, y, kRed);
        auto document = makeDocument(image);
        VLDibView view(document.get(), nullptr, nullptr, false);
        view.setSplitMode(VLDibView::SplitOriginal);
        ASSERT_TRUE(showView(view, QSize(200, 150)));
        const QRect r = view.pictureRect(1).toRect();
        // The column offsets 3 and 8 below are image columns, which holds only at 100 % with the
        // whole image in view.
        ASSERT_EQ(r.size(), image.size());
        const QImage shot = grabView(view);
        std::vector<QColor> seen;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            EXPECT_TRUE(isRed(shot.pixel(r.x() + 3, y))) << y;
            for (int x = r.x() + 8; x <= r.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                ASSERT_TRUE(c == QColor(255, 255, 255) || c == QColor(230, 230, 230))
                    << x << ", " << y << ": " << c.name().toStdString();
                // One colour per 16-pixel tile, the two alternating.
                const QColor left = shot.pixelColor(x - 1, y);
                // Tiles are counted from the left edge of the viewport, not of the picture: the
                // colour changes where x itself is a multiple of 16, wherever the picture starts.
                // The first transparent column is left out here because its left neighbour is the
                // opaque red one.
                if (x > r.x() + 8 && x % 16 != 0) {
                    EXPECT_EQ(c, left) << x << ", " << y;
                }
                if (x % 16 == 0) {
                    EXPECT_NE(c, left) << x << ", " << y;
                }
            }
        }
    }

    /// A view that records what it asks its documents to render.
    class RecordingView : public VLDibView {
    public:
        using VLDibView::VLDibView;
        struct Call {
            // Kept just to compare identities; the test owns the documents.
            VLDibDocument* document;
            QRectF target;
            QRectF source;
        };
        std::vector<Call> calls;

        void drawDocumentPart(QPainter* painter, VLDibDocument* document, const QRectF& target,
            const QRectF& source) override
        {
            // Recorded before the call is passed on to the base class, so the view still paints as
            // usual and the recording changes nothing on the screen.
            calls.push_back({ document, target, source });
            VLDibView::drawDocumentPart(painter, document, target, source);
        }
    };

    TEST(VLDibViewPaintingTest, OnlyTheExposedPartIsRendered)
    {
        // The target is the exposed rectangle clipped to the picture, and the source is the target
        // divided by the zoom. At 200 % the target (10, 20, 30, 16) needs (5, 10, 15, 8) of the
        // document; the height is 16 there so that its half is whole. Over the edge, 30 x 15
        // starting at (-10, -5) leaves 20 x 10.
        struct Case {
            const char* name;
            double zoom;
            QRect exposed; // relative to the picture's top-left corner
            QRectF target; // relative likewise
            QRectF source; // relative to the viewed area's top-left corner
        };
        // A 100 x 80 document shown whole.
        const Case cases[] = {
            { "inside, at 100 %", 1.0, { 10, 20, 30, 15 }, { 10, 20, 30, 15 }, { 10, 20, 30, 15 } },
            { "inside, at 200 %", 2.0, { 10, 20, 30, 16 }, { 10, 20, 30, 16 }, { 5, 10, 15, 8 } },
            { "over the edge", 1.0, { -10, -5, 30, 15 }, { 0, 0, 20, 10 }, { 0, 0, 20, 10 } },
            { "the whole picture", 1.0, { -1, -1, 102, 82 }, { 0, 0, 100, 80 }, { 0, 0, 100, 80 } },
        };
        auto original = solidDocument(QSize(100, 80), kRed);
        auto processed = solidDocument(QSize(100, 80), kBlue);
        RecordingView view(original.get(), processed.get(), nullptr, false);
        view.setSplitMode(VLDibView::SplitProcessed);
        ASSERT_TRUE(showView(view, QSize(300, 250)));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            view.setZoom(c.zoom);
            // The zoom schedules repaints of its own. They have to be delivered before the calls
            // are cleared, or they would be counted with the one under test.
            QApplication::processEvents();
            const QRectF r = view.pictureRect(1);
            const QPointF corner = r.topLeft();
            view.calls.clear();
            // repaint() paints before it returns, unlike update(), so the recorded calls can be
            // read on the next line.
            view.viewport()->repaint(c.exposed.translated(corner.toPoint()));
            // Asserted rather than expected, because the checks below index the first call.
            ASSERT_EQ(view.calls.size(), 1u);
            EXPECT_EQ(view.calls[0].document, processed.get());
            EXPECT_EQ(view.calls[0].target, c.target.translated(corner));
            EXPECT_EQ(view.calls[0].source, c.source.translated(view.viewedArea().topLeft()));
        }
        // Beside the picture nothing is rendered.
        view.calls.clear();
        // The 5 x 5 corner lies inside the margin around the picture, so the exposed part and the
        // picture do not meet.
        view.viewport()->repaint(QRect(0, 0, 5, 5));
        EXPECT_TRUE(view.calls.empty());
    }

    TEST(VLDibViewPaintingTest, ScreenshotsOfTheSixSplitModes)
    {
        // A gradient original with a transparent hole, and a processed picture in other colours.
        QImage source(360, 240, QImage::Format_ARGB32);
        QImage result(360, 240, QImage::Format_ARGB32);
        for (int y = 0; y < 240; ++y) {
            for (int x = 0; x < 360; ++x) {
                // The Manhattan distance makes the hole a diamond around (250, 80), reaching 49
                // pixels along each axis.
                const bool hole = QPoint(x - 250, y - 80).manhattanLength() < 50;
                source.setPixelColor(x, y,
                    hole ? QColor(Qt::transparent) : QColor(x * 255 / 359, y * 255 / 239, 90));
                // The green runs against the original's, and the hole is half-transparent with
                // alpha 60 instead of empty, so the two pictures can be told apart in the
                // screenshots there too.
                result.setPixelColor(
                    x, y, QColor(40, 255 - y * 255 / 239, x * 255 / 359, hole ? 60 : 255));
            }
        }
        auto original = makeDocument(source);
        auto processed = makeDocument(result);
        VLDibView view(original.get(), processed.get(), nullptr, true);
        view.setBackgroundColor(QColor(58, 60, 64));
        ASSERT_TRUE(showView(view, QSize(820, 560)));
        // The six modes have the values 0 to 5, so the loop variable can be cast and also numbers
        // the image files.
        for (int mode = 0; mode <= 5; ++mode) {
            SCOPED_TRACE(mode);
            view.setSplitMode(static_cast<VLDibView::SplitMode>(mode));
            // The fit is not remembered, so it serves just as a starting zoom for the mode, from
            // which the next line enlarges by half.
            view.zoomFit(VLDibView::FitBest, false);
            view.applyZoom(view.currentZoom() * 1.5, false);
            // Sets the controls fully opaque so that the grab shows them without any pointer
            // movement.
            view.setFadeControlsOpacity(1.0);
            const QImage shot = VL::Test::saveScreenshot(
                grabView(view), QStringLiteral("imageview-split-mode-%1.png").arg(mode));
            // The shadow darkens the background beside the picture's lower right corner.
            const QRect r = view.pictureRect(1).toRect();
            // The probe 3 pixels beyond the corner must still fall on background inside the 820 x
            // 560 view. Modes in which the enlarged picture reaches too far right or down skip the
            // check.
            if (r.right() < 800 && r.bottom() < 540) {
                EXPECT_LT(qGray(shot.pixel(r.right() + 3, r.bottom() + 3)),
                    qGray(QColor(58, 60, 64).rgb()));
            }
        }
    }

    // The pixel delta stays null, so the view has just the angle delta to go by; 120 is one notch
    // of a common mouse wheel. The caller keeps the event in a variable because sendEvent() takes
    // a pointer and does not take ownership.
    QWheelEvent wheel(QPoint position, QWidget* widget, int delta)
    {
        return QWheelEvent(position, widget->mapToGlobal(position), QPoint(), QPoint(0, delta),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    }

    TEST(VLDibViewPaintingTest, TheWheelScrollsWithTheZoomToolAndZoomsWithThePanTool)
    {
        RedBlue rb(QSize(1000, 1000), VLDibView::SplitOriginal);
        ASSERT_TRUE(showView(rb.view, QSize(425, 325)));
        const QPoint p = rb.view.pictureRect(1).center().toPoint();
        QScrollBar* bar = rb.view.verticalScrollBar();

        // The 1000 x 1000 document is larger than the view at 100 %, so the bar has room to move.
        // A negative delta scrolls down and must leave the zoom alone.
        rb.view.setTool_Zoom();
        const int before = bar->value();
        QWheelEvent down = wheel(p, rb.view.viewport(), -120);
        QApplication::sendEvent(rb.view.viewport(), &down);
        EXPECT_GT(bar->value(), before);
        EXPECT_DOUBLE_EQ(rb.view.currentZoom(), 1.0);

        rb.view.setTool_Pan();
        // One notch moves one zoom level, from 1.0 to 1.2, and the opposite notch returns to
        // exactly 1.0.
        QWheelEvent up = wheel(p, rb.view.viewport(), 120);
        QApplication::sendEvent(rb.view.viewport(), &up);
        EXPECT_DOUBLE_EQ(rb.view.currentZoom(), 1.2);
        QWheelEvent back = wheel(p, rb.view.viewport(), -120);
        QApplication::sendEvent(rb.view.viewport(), &back);
        EXPECT_DOUBLE_EQ(rb.view.currentZoom(), 1.0);
    }

    TEST(VLDibViewPaintingTest, PressesByToolAndButton)
    {
        RedBlue rb(QSize(1000, 1000), VLDibView::SplitOriginal);
        ASSERT_TRUE(showView(rb.view, QSize(425, 325)));
        QWidget* viewport = rb.view.viewport();
        QScrollBar* h = rb.view.horizontalScrollBar();
        const QPoint p = rb.view.pictureRect(1).center().toPoint();
        // The view starts at the document's centre, so the bar can move both ways and the 40
        // pixels below meet no end of the range.
        const int start = h->value();

        // A right click with the pan tool does not drag.
        VL::Test::press(viewport, Qt::RightButton, p);
        VL::Test::move(viewport, p + QPoint(-40, 0));
        VL::Test::release(viewport, Qt::RightButton, p + QPoint(-40, 0));
        EXPECT_EQ(h->value(), start);
        EXPECT_DOUBLE_EQ(rb.view.currentZoom(), 1.0);

        // The left button drags: the document follows the pointer.
        VL::Test::press(viewport, Qt::LeftButton, p);
        VL::Test::move(viewport, p + QPoint(-40, 0));
        // Moving the pointer 40 pixels to the left uncovers 40 more pixels on the right, so the
        // value grows by 40 at 100 %.
        EXPECT_EQ(h->value(), start + 40);
        VL::Test::release(viewport, Qt::LeftButton, p + QPoint(-40, 0));
        // After the release the drag must be over: a further move of 40 pixels leaves the value
        // where it was.
        VL::Test::move(viewport, p + QPoint(-80, 0));
        EXPECT_EQ(h->value(), start + 40);

        // The zoom tool: left zooms in, right out, and a move does not drag.
        rb.view.setTool_Zoom();
        VL::Test::click(viewport, Qt::LeftButton, p);
        EXPECT_DOUBLE_EQ(rb.view.currentZoom(), 1.2);
        VL::Test::click(viewport, Qt::RightButton, p);
        EXPECT_DOUBLE_EQ(rb.view.currentZoom(), 1.0);
        // Outside the pictures nothing zooms.
        VL::Test::click(viewport, Qt::LeftButton, QPoint(3, 3));
        EXPECT_DOUBLE_EQ(rb.view.currentZoom(), 1.0);
    }

    TEST(VLDibViewPaintingTest, APressTakenByAControlNeitherZoomsNorDrags)
    {
        RedBlue rb(QSize(2000, 300), VLDibView::SplitCombinedSideBySide, true);
        ASSERT_TRUE(showView(rb.view, QSize(525, 400)));
        QWidget* viewport = rb.view.viewport();
        // Both pointers are taken once and used across mode changes, so this test relies on the
        // view keeping the same control objects. The order in the list matters: the button is
        // first, the strip second.
        const FadeControl* button = rb.view.overlayControls().at(0);
        const FadeControl* strip = rb.view.overlayControls().at(1);
        // The turn button sits on the split line, over the picture.
        ASSERT_TRUE(rb.view.pictureRect(1).contains(button->bounds().center()));

        rb.view.setTool_Zoom();
        // The zoom tool would zoom in on a left click here, as the point lies over the picture.
        // The button takes the click instead, so the zoom stays and the mode turns from side by
        // side to stacked.
        VL::Test::click(viewport, Qt::LeftButton, button->bounds().center());
        EXPECT_DOUBLE_EQ(rb.view.currentZoom(), 1.0);
        EXPECT_EQ(rb.view.splitMode(), VLDibView::SplitCombinedStacked);

        rb.view.setSplitMode(VLDibView::SplitOriginal);
        rb.view.setTool_Pan();
        const int value = rb.view.horizontalScrollBar()->value();
        // Read after the mode change, so that the bounds belong to the current layout. A point 3
        // pixels from the right end lies on the track beyond the slider, where a press pages
        // forward.
        const QPoint onTrack(strip->bounds().right() - 3, strip->bounds().center().y());
        VL::Test::press(viewport, Qt::LeftButton, onTrack);
        const int paged = rb.view.horizontalScrollBar()->value();
        // The page is the 500-pixel width of the area and the maximum is 2000 - 500 = 1500. From
        // 750, for example, the press leads to 1250; from 1200 it would stop at 1500.
        EXPECT_EQ(paged, std::min(value + 500, 1500));
        // The move does not drag the view: the strip has the press.
        VL::Test::move(viewport, onTrack + QPoint(-60, -80));
        // A view that was dragging would have followed the pointer by 60 pixels.
        EXPECT_EQ(rb.view.horizontalScrollBar()->value(), paged);
        VL::Test::release(viewport, Qt::LeftButton, onTrack + QPoint(-60, -80));
    }

    Qt::CursorShape cursorAt(VLDibView& view, QPoint point)
    {
        // Moves the real pointer and then asks for the update directly, so the result does not
        // depend on when the window system delivers a move event.
        QCursor::setPos(view.viewport()->mapToGlobal(point));
        view.updateCursor();
        return view.viewport()->cursor().shape();
    }

    TEST(VLDibViewPaintingTest, TheCursorByControlPlaceToolAndRange)
    {
        RedBlue rb(QSize(1000, 300), VLDibView::SplitCombinedSideBySide, true);
        ASSERT_TRUE(showView(rb.view, QSize(525, 400)));
        FadeControl* button = rb.view.overlayControls().at(0);
        const QPoint onButton = button->bounds().center();
        const QPoint onPicture = rb.view.pictureRect(1).topLeft().toPoint() + QPoint(30, 30);
        const QPoint outside(3, 3);

        // A control's cursor comes first, even over a picture with the zoom tool.
        rb.view.setTool_Zoom();
        EXPECT_EQ(cursorAt(rb.view, onButton), Qt::PointingHandCursor);
        EXPECT_TRUE(button->hover());
        // Leaving the control has to clear its hover state as well as change the cursor, so both
        // are checked after each of these two moves.
        EXPECT_EQ(cursorAt(rb.view, outside), Qt::ArrowCursor);
        EXPECT_FALSE(button->hover());
        // Qt reports BitmapCursor for a cursor made from a pixmap, which the zoom tool uses.
        EXPECT_EQ(cursorAt(rb.view, onPicture), Qt::BitmapCursor);
        rb.view.setTool_Pan();
        EXPECT_EQ(cursorAt(rb.view, onPicture), Qt::OpenHandCursor);

        // Nothing to scroll: the arrow.
        rb.view.setZoom(0.25);
        // Taken again because the picture has moved and shrunk. The step of 20 to the side avoids
        // the turn button on the split line at the centre.
        const QPoint onSmall = rb.view.pictureRect(1).center().toPoint() + QPoint(20, 0);
        EXPECT_EQ(cursorAt(rb.view, onSmall), Qt::ArrowCursor);
    }

    TEST(VLDibViewPaintingTest, PointerEventsAndZoomsUnderAStillPointerPlaceTheCursor)
    {
        RedBlue rb(QSize(1000, 300), VLDibView::SplitCombinedSideBySide, true);
        ASSERT_TRUE(showView(rb.view, QSize(525, 400)));
        QWidget* viewport = rb.view.viewport();
        FadeControl* button = rb.view.overlayControls().at(0);
        const QPoint onButton = button->bounds().center();
        const QPoint onPicture = rb.view.pictureRect(1).topLeft().toPoint() + QPoint(30, 30);
        // The window system's pointer lies far from the view: only the events tell where
        // the pointer is.
        QCursor::setPos(-5000, -5000);
        // Delivers what moving the pointer away may have queued, so that no late event disturbs
        // the positions sent below.
        QCoreApplication::processEvents();

        rb.view.setTool_Pan();
        VL::Test::move(viewport, onButton);
        EXPECT_TRUE(button->hover());
        EXPECT_EQ(viewport->cursor().shape(), Qt::PointingHandCursor);
        VL::Test::move(viewport, onPicture);
        EXPECT_FALSE(button->hover());
        // A zoom under the pointer that stays there: still over a picture that scrolls.
        rb.view.setZoom(2.0);
        // At 2.0 the picture fills the area, which starts further up than the picture did before,
        // so the same point still lies on it.
        ASSERT_TRUE(rb.view.pictureRect(1).contains(onPicture));
        EXPECT_EQ(viewport->cursor().shape(), Qt::OpenHandCursor);

        // Once it has left, the pointer is over nothing of the view.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&rb.view, &leave);
        // At 3.0 the picture still scrolls and covers the last known point. A view that remembered
        // that point would show the open hand, so the arrow proves that it was forgotten.
        rb.view.setZoom(3.0);
        EXPECT_EQ(viewport->cursor().shape(), Qt::ArrowCursor);
    }

} // namespace

} // namespace VL
