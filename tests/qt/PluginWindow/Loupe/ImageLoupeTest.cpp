// The loupe on its own: its first state, the loupe zoom in both modes, following the main
// view's pointer, the viewfinder frame and its painting, the mouse on the frame, the wheel and
// when the reduced copy is made.

#include "EventCounter.h"
#include "ImageLoupe.h"

#include "LoupeTestSupport.h"
#include "VLDibDocument.h"
#include "ViewTestSupport.h"
#include "ZoomHandler.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace VL {

namespace image_loupe_test {

    using VL::Test::kDocumentColour;
    using VL::Test::kLoupeViewport;
    using VL::Test::LoupeOnDocument;
    using VL::Test::showView;

    /// A loupe shown as a viewfinder over the 1000 x 800 document.
    struct ShownLoupe : LoupeOnDocument {
        // ASSERT macros return from the function and cannot be used in a constructor, so a loupe
        // that fails to show is recorded as a failure while the test goes on.
        ShownLoupe() { EXPECT_TRUE(showView(*loupe, kLoupeViewport)); }
        QWidget* viewport() const { return loupe->viewport(); }
        // Asked anew on each call, so the scales and points derived from it follow a resize or a
        // change of zoom. They describe the whole document only while the loupe is a viewfinder.
        QRectF picture() const { return loupe->pictureRect(1); }
        /// Picture pixels per document pixel.
        double scaleX() const { return picture().width() / 1000; }
        double scaleY() const { return picture().height() / 800; }
        /// The document point under a viewport position, worked out from the picture: the
        /// viewfinder shows the whole document in it.
        QPointF expectedPoint(QPointF p) const
        {
            // The inverse of the fit: subtract the picture's origin, then divide by the scale.
            // Nothing is clamped, so a position beside the picture gives a point outside 0 to 1000
            // or 0 to 800, as the drag test needs.
            const QRectF r = picture();
            return QPointF((p.x() - r.x()) / scaleX(), (p.y() - r.y()) / scaleY());
        }
        QPoint frameCentre() const { return loupe->frameRect().center().toPoint(); }
        Qt::CursorShape cursorAt(QPoint p) const
        {
            // Moves the real pointer and then asks for the update directly, so the answer does not
            // depend on the window system delivering a move event in time.
            QCursor::setPos(viewport()->mapToGlobal(p));
            loupe->updateCursor();
            return viewport()->cursor().shape();
        }
    };

    /// A move whose button state QTest cannot give: QTest moves without buttons only move
    /// the cursor.
    void moveWith(QWidget* viewport, QPoint p, Qt::MouseButtons held)
    {
        // A move has no button that caused it, hence NoButton, while the held buttons are passed
        // separately. sendEvent() delivers before it returns, so callers can check the outcome at
        // once and the event may live on the stack.
        QMouseEvent event(QEvent::MouseMove, p, viewport->mapToGlobal(p), Qt::NoButton, held, {});
        QApplication::sendEvent(viewport, &event);
    }

    // Reads the report without a bounds check, so callers assert the number of reports first. The
    // narrow tolerance also shows that the points are reported unrounded.
    void expectPoint(const QSignalSpy& spy, int index, QPointF expected)
    {
        const QPointF got = spy.at(index).at(0).toPointF();
        EXPECT_NEAR(got.x(), expected.x(), 1e-9);
        EXPECT_NEAR(got.y(), expected.y(), 1e-9);
    }

    TEST(ImageLoupeTest, StartsAsAFittingViewfinderWithoutShadowOrMargins)
    {
        // Not shown yet: the values up to the cache are those of construction, before any area was
        // marked or any size given.
        LoupeOnDocument on;
        ImageLoupe& loupe = *on.loupe;
        EXPECT_EQ(loupe.loupeMode(), ImageLoupe::ViewFinder);
        EXPECT_EQ(loupe.loupeZoom(), ImageLoupe::Zoom_1x);
        EXPECT_EQ(loupe.splitMode(), VLDibView::SplitProcessed);
        EXPECT_EQ(loupe.zoomFitMode(), VLDibView::FitToViewport);
        EXPECT_EQ(loupe.fitMarginLeft(), 0);
        EXPECT_EQ(loupe.fitMarginTop(), 0);
        EXPECT_EQ(loupe.fitMarginRight(), 0);
        EXPECT_EQ(loupe.fitMarginBottom(), 0);
        EXPECT_EQ(loupe.frameRect(), QRectF());
        EXPECT_EQ(loupe.mainViewedArea(), QRectF());
        EXPECT_EQ(loupe.cache(), nullptr);
        // No margins and no shadow: the fitted picture reaches the viewport's edges.
        ASSERT_TRUE(showView(loupe, kLoupeViewport));
        const QRectF r = loupe.pictureRect(1);
        EXPECT_LE(r.x(), 1);
        EXPECT_LE(r.y(), 1);
        // The width limits the fit: 1000 document pixels become 201 picture pixels, a zoom of
        // 0.201, and the 800 rows take about 161.
        EXPECT_NEAR(loupe.currentZoom(), 201.0 / 1000, 1e-12);

        // The mode is reported even when it stays (the construction reported it too, before
        // anyone could listen).
        QSignalSpy modes(&loupe, &ImageLoupe::loupeModeChanged);
        loupe.setLoupeMode(ImageLoupe::ViewFinder);
        ASSERT_EQ(modes.count(), 1);
        EXPECT_EQ(modes.at(0).at(0).value<ImageLoupe::LoupeMode>(), ImageLoupe::ViewFinder);
    }

    TEST(ImageLoupeTest, LoupeZoomAppliesOnlyInLoupeModeAndReportsOnlyChanges)
    {
        ShownLoupe on;
        ImageLoupe& loupe = *on.loupe;
        // Kept as the reference for two later checks: storing a loupe zoom must not disturb the
        // fit, and coming back from loupe mode has to restore it.
        const double fitted = loupe.currentZoom();
        QSignalSpy zooms(&loupe, &ImageLoupe::loupeZoomChanged);

        // As a viewfinder the value is only stored.
        loupe.setLoupeZoom(ImageLoupe::Zoom_4x);
        // Storing the value counts as a change and is reported once, although the picture stays
        // fitted. It takes effect on the switch to loupe mode, which also ends the fitting, so a
        // later resize does not override 4x.
        EXPECT_EQ(loupe.loupeZoom(), ImageLoupe::Zoom_4x);
        EXPECT_DOUBLE_EQ(loupe.currentZoom(), fitted);
        EXPECT_EQ(zooms.count(), 1);
        loupe.setLoupeMode(ImageLoupe::Loupe);
        EXPECT_DOUBLE_EQ(loupe.currentZoom(), 4.0);
        EXPECT_EQ(loupe.zoomFitMode(), VLDibView::FitNone);

        struct Case {
            const char* name;
            // A plain int, so that values outside the enumeration can be passed as well.
            int value;
            ImageLoupe::LoupeZoom stored;
            double zoom;
            bool reported;
        };
        // The order matters, since each case starts from the value the one before it stored. The
        // first repeats the 4x set above, and the last falls back to the 1x that -1 already gave;
        // hence neither is reported. Values 0 to 3 stand for 1x, 2x, 4x and 8x.
        const Case cases[] = {
            { "the same value: applied, not reported", 2, ImageLoupe::Zoom_4x, 4.0, false },
            { "8x", 3, ImageLoupe::Zoom_8x, 8.0, true },
            { "TotalZooms counts as 1x", 4, ImageLoupe::Zoom_1x, 1.0, true },
            { "2x", 1, ImageLoupe::Zoom_2x, 2.0, true },
            { "below the range counts as 1x", -1, ImageLoupe::Zoom_1x, 1.0, true },
            { "far above counts as 1x, unchanged", 9, ImageLoupe::Zoom_1x, 1.0, false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Drops the reports of the case before, so the count below belongs to this case alone.
            zooms.clear();
            loupe.setLoupeZoom(c.value);
            EXPECT_EQ(loupe.loupeZoom(), c.stored);
            EXPECT_DOUBLE_EQ(loupe.currentZoom(), c.zoom);
            ASSERT_EQ(zooms.count(), c.reported ? 1 : 0);
            if (c.reported) {
                EXPECT_EQ(zooms.at(0).at(0).value<ImageLoupe::LoupeZoom>(), c.stored);
            }
        }

        // Back to the viewfinder: the whole picture fits again, and keeps fitting.
        loupe.setLoupeMode(ImageLoupe::ViewFinder);
        // The stored loupe zoom is 1x by now, yet the viewfinder returns to the fitted zoom: the
        // stored value does not count outside loupe mode.
        EXPECT_DOUBLE_EQ(loupe.currentZoom(), fitted);
        EXPECT_EQ(loupe.zoomFitMode(), VLDibView::FitToViewport);
        // Any mode other than the loupe counts as the viewfinder.
        loupe.setLoupeMode(7);
        EXPECT_EQ(loupe.loupeMode(), ImageLoupe::ViewFinder);
    }

    TEST(ImageLoupeTest, AViewfinderWithoutRoomFitsOnceItHasSome)
    {
        LoupeOnDocument on;
        ImageLoupe& loupe = *on.loupe;
        loupe.setLoupeMode(ImageLoupe::Loupe);
        // With an empty viewport there is no zoom that fits. The switch back must still leave the
        // fit mode on, so that the first real size works out the zoom, which is 0.201 again.
        loupe.resize(0, 0);
        loupe.setLoupeMode(ImageLoupe::ViewFinder);
        EXPECT_EQ(loupe.zoomFitMode(), VLDibView::FitToViewport);
        ASSERT_TRUE(showView(loupe, kLoupeViewport));
        EXPECT_NEAR(loupe.currentZoom(), 201.0 / 1000, 1e-12);
    }

    TEST(ImageLoupeTest, FollowsTheMainViewsPointerOnlyInLoupeModeOverAPicture)
    {
        ShownLoupe on;
        ImageLoupe& loupe = *on.loupe;
        // Shares the document with the loupe. It is declared after the fixture and so is destroyed
        // before the document it shows.
        VLDibView main(on.document.get(), nullptr, nullptr, false);
        main.setSplitMode(VLDibView::SplitProcessed);
        ASSERT_TRUE(showView(main, QSize(400, 300)));
        main.zoomActual();
        const QPoint onPicture(230, 120);
        const QPointF target = main.mapToDocument(onPicture);
        // mapToDocument() gives a negative x for a position off the pictures. Both positions are
        // checked beforehand, so a change in the view's margins fails here rather than making the
        // checks below meaningless.
        ASSERT_GE(target.x(), 0);
        const QPoint offPicture(3, 3); // inside the main view's margin
        ASSERT_LT(main.mapToDocument(offPicture).x(), 0);

        const QRectF fitted = loupe.viewedArea();
        loupe.onMouseMoved(&main, onPicture);
        EXPECT_EQ(loupe.viewedArea(), fitted) << "a viewfinder does not follow the pointer";

        loupe.setLoupeZoom(ImageLoupe::Zoom_2x);
        loupe.setLoupeMode(ImageLoupe::Loupe);
        // Taken after the switch to loupe mode, which itself changes the viewed area; an earlier
        // value would differ without any pointer move.
        const QRectF before = loupe.viewedArea();
        loupe.onMouseMoved(&main, offPicture);
        EXPECT_EQ(loupe.viewedArea(), before) << "off the pictures nothing moves";
        loupe.onMouseMoved(&main, onPicture);
        const QPointF centre = loupe.viewedArea().center();
        // Scroll positions are whole pixels at 2x: half a document pixel.
        EXPECT_NEAR(centre.x(), target.x(), 0.5);
        EXPECT_NEAR(centre.y(), target.y(), 0.5);
        // Shows that the loupe really moved; the centre checks alone would also pass if it had
        // been on the target from the start.
        EXPECT_NE(loupe.viewedArea(), before);
    }

    TEST(ImageLoupeTest, FrameMarksTheMainViewsAreaAtLeastThirtyPixelsWideInsideThePicture)
    {
        ShownLoupe on;
        ImageLoupe& loupe = *on.loupe;
        // Taken once, as the areas set below move only the frame and leave the picture where it
        // is.
        const QRectF r = on.picture();
        const double sx = on.scaleX();
        const double sy = on.scaleY();
        struct Case {
            const char* name;
            QRectF area;
            QRectF frame;
        };
        // At a scale of about 0.2, an area of 10 x 8 is some 2 x 1.6 pixels, so both sides grow to
        // 30 around the area's centre, 15 each way from document point (500, 400). At a corner the
        // grown frame is shifted inwards, not cut. 500 document pixels are about 100 wide, so
        // there only the height grows, around row 425.
        const Case cases[] = {
            { "10 x 8 in the middle: 30 x 30 around the same centre", QRectF(495, 396, 10, 8),
                QRectF(r.x() + sx * 500 - 15, r.y() + sy * 400 - 15, 30, 30) },
            { "10 x 8 at the top-left corner: kept inside", QRectF(0, 0, 10, 8),
                QRectF(r.x(), r.y(), 30, 30) },
            { "10 x 8 at the bottom-right corner: kept inside", QRectF(990, 792, 10, 8),
                QRectF(r.right() - 30, r.bottom() - 30, 30, 30) },
            { "wide and low: only the height grows", QRectF(100, 400, 500, 50),
                QRectF(r.x() + sx * 100, r.y() + sy * 425 - 15, sx * 500, 30) },
            { "the whole document: the whole picture", QRectF(0, 0, 1000, 800), r },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            loupe.setViewedArea(c.area);
            const QRectF f = loupe.frameRect();
            EXPECT_NEAR(f.x(), c.frame.x(), 1e-9);
            EXPECT_NEAR(f.y(), c.frame.y(), 1e-9);
            EXPECT_NEAR(f.width(), c.frame.width(), 1e-9);
            EXPECT_NEAR(f.height(), c.frame.height(), 1e-9);
            // The comparison has no tolerance, so the shift at the edges may not overshoot the
            // picture even by a rounding error.
            EXPECT_TRUE(r.contains(f));
        }

        // Ignored: an empty area, and any area in loupe mode.
        const QRectF kept = loupe.frameRect();
        // A width of 0 makes the rectangle empty, and the frame keeps marking the whole document
        // from the last case.
        loupe.setViewedArea(QRectF(10, 10, 0, 5));
        EXPECT_EQ(loupe.frameRect(), kept);
        loupe.setLoupeMode(ImageLoupe::Loupe);
        // In loupe mode the area is ignored too, so the frame stays as the viewfinder left it.
        loupe.setViewedArea(QRectF(495, 396, 10, 8));
        EXPECT_EQ(loupe.frameRect(), kept);
    }

    TEST(ImageLoupeTest, FrameSnapsToTheRightAndBottomEdgesWhenTheAreaEndsThere)
    {
        ShownLoupe on;
        ImageLoupe& loupe = *on.loupe;
        const QRectF r = on.picture();
        const double sx = on.scaleX();
        const double sy = on.scaleY();
        struct Case {
            const char* name;
            QRectF area;
            double right; // expected frame edges after a paint
            double bottom;
        };
        // The limit is half a document pixel. 100.4 + 899.2 = 999.6 is 0.4 short of 1000 and
        // snaps, while 100.4 + 899.0 = 999.4 is 0.6 short and stays. Likewise 50.3 + 749.3 = 799.6
        // snaps to the bottom and 50.3 + 749.1 = 799.4 does not.
        const Case cases[] = {
            { "ends within half a pixel of the right end", QRectF(100.4, 50, 899.2, 700), r.right(),
                r.y() + sy * 750 },
            { "ends short of it", QRectF(100.4, 50, 899.0, 700), r.x() + sx * 999.4,
                r.y() + sy * 750 },
            { "ends within half a pixel of the bottom", QRectF(100, 50.3, 700, 749.3),
                r.x() + sx * 800, r.bottom() },
            { "ends short of the bottom", QRectF(100, 50.3, 700, 749.1), r.x() + sx * 800,
                r.y() + sy * 799.4 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            loupe.setViewedArea(c.area);
            // grab() paints the viewport at once, without waiting for the event loop, so the frame
            // read next is the one after a paint.
            loupe.viewport()->grab();
            const QRectF f = loupe.frameRect();
            EXPECT_NEAR(f.right(), c.right, 1e-9);
            EXPECT_NEAR(f.bottom(), c.bottom, 1e-9);
        }
    }

    TEST(ImageLoupeTest, PaintingDimsAroundTheFrameAndMarksItsCornersWithFivePixelTicks)
    {
        ShownLoupe on;
        ImageLoupe& loupe = *on.loupe;
        // Gives a frame of about 60 x 50 pixels that starts some 80 from the left and 60 from the
        // top, which leaves room for the probes 20 pixels outside it.
        loupe.setViewedArea(QRectF(400, 300, 300, 250));
        const QImage shot
            = loupe.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRectF fr = loupe.frameRect();
        // The frame has fractional edges but is looked for on whole pixels. Position and size are
        // rounded separately, so a width of 60.3 counts as 60 wherever the frame starts.
        const QRect f(qRound(fr.x()), qRound(fr.y()), qRound(fr.width()), qRound(fr.height()));
        const int left = f.x();
        const int top = f.y();
        // One past the last column, unlike QRect::right(), so the last column of the frame is
        // right - 1 and the last row bottom - 1.
        const int right = f.x() + f.width();
        const int bottom = f.y() + f.height();
        const QColor c = kDocumentColour;
        // Black at alpha 128 leaves 127 of 255 parts of each channel; a channel of 200 would
        // become 99.
        const QColor dimmed(c.red() * 127 / 255, c.green() * 127 / 255, c.blue() * 127 / 255);
        // The border: grey (192, 192, 192) at half opacity over the picture.
        const QColor border((c.red() + 192) / 2, (c.green() + 192) / 2, (c.blue() + 192) / 2);
        const QColor tick(225, 225, 225);
        struct Probe {
            const char* name;
            QPoint at;
            QColor colour;
        };
        // Ticks are five pixels long: offset 3 from a corner lies on one, offset 9 past it on the
        // plain border. On the right and at the bottom the last five pixels run from right - 5 to
        // right - 1, so right - 4 is still on the tick.
        const Probe probes[] = {
            { "inside the frame", f.center(), c },
            { "left of the frame", QPoint(left - 20, f.center().y()), dimmed },
            { "above the frame", QPoint(f.center().x(), top - 20), dimmed },
            { "right of and below the frame", QPoint(right + 10, bottom + 10), dimmed },
            { "picture corner", on.picture().topLeft().toPoint() + QPoint(2, 2), dimmed },
            { "top-left tick along the top", QPoint(left + 3, top), tick },
            { "top-left tick down the left", QPoint(left, top + 3), tick },
            { "top-right tick", QPoint(right - 4, top), tick },
            { "bottom-right tick", QPoint(right - 1, bottom - 4), tick },
            { "bottom-left tick", QPoint(left + 3, bottom - 1), tick },
            { "top border past the tick", QPoint(left + 9, top), border },
            { "left border past the tick", QPoint(left, top + 9), border },
            { "just inside the border", QPoint(left + 3, top + 3), c },
        };
        for (const Probe& p : probes) {
            SCOPED_TRACE(p.name);
            const QColor got = shot.pixelColor(p.at);
            // Three levels of leeway allow for rounding in the half-transparent blending; the
            // colours told apart here must differ by more than that.
            EXPECT_NEAR(got.red(), p.colour.red(), 3) << got.name().toStdString();
            EXPECT_NEAR(got.green(), p.colour.green(), 3) << got.name().toStdString();
            EXPECT_NEAR(got.blue(), p.colour.blue(), 3) << got.name().toStdString();
        }

        // In loupe mode nothing is drawn over the picture.
        loupe.setLoupeMode(ImageLoupe::Loupe);
        const QImage plain
            = loupe.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The first position was on a tick and the second in the dimmed part. The document has one
        // colour, so without an overlay both show exactly that colour, whatever part of it the
        // loupe views.
        EXPECT_EQ(plain.pixelColor(QPoint(left + 3, top)), c);
        EXPECT_EQ(plain.pixelColor(QPoint(40, 40)), c);
    }

    TEST(ImageLoupeTest, PressBesideTheFrameJumpsAndADragKeepsTheGrip)
    {
        ShownLoupe on;
        ImageLoupe& loupe = *on.loupe;
        QWidget* viewport = on.viewport();
        // About 40 x 32 pixels in the loupe, above the minimum of 30, so the frame has the area's
        // true size and is not padded.
        loupe.setViewedArea(QRectF(400, 300, 200, 160));
        QSignalSpy moves(&loupe, &ImageLoupe::dibAreaChanged);

        // A press beside the frame centres the main view on the point pressed.
        const QPoint beside(20, 20);
        ASSERT_FALSE(loupe.frameRect().contains(beside));
        QTest::mousePress(viewport, Qt::LeftButton, {}, beside);
        // The press itself reports, before any move. The loupe only asks for a new centre; its own
        // frame stays put until setViewedArea() is called.
        ASSERT_EQ(moves.count(), 1);
        expectPoint(moves, 0, on.expectedPoint(beside));
        // The frame centre follows the pointer from there.
        QTest::mouseMove(viewport, QPoint(30, 26));
        ASSERT_EQ(moves.count(), 2);
        // After a jump the pointer holds the frame by its centre, so the point reported is the one
        // under the pointer, with no offset.
        expectPoint(moves, 1, on.expectedPoint(QPoint(30, 26)));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(30, 26));
        moves.clear();

        // A press on the frame does not move it; dragging keeps the grip's offset.
        const QPoint centre = on.frameCentre();
        // Off the centre on purpose: with the grip at the centre, a lost offset would go
        // unnoticed.
        const QPoint grip = centre + QPoint(5, -3);
        ASSERT_TRUE(loupe.frameRect().contains(grip));
        QTest::mousePress(viewport, Qt::LeftButton, {}, grip);
        EXPECT_EQ(moves.count(), 0);
        QTest::mouseMove(viewport, QPoint(150, 100));
        ASSERT_EQ(moves.count(), 1);
        // The grip's offset of (5, -3) is taken off the pointer's position: 150 - 5 = 145 and 100
        // + 3 = 103.
        expectPoint(moves, 0, on.expectedPoint(QPoint(145, 103)));
        // Beside the picture the points lie beyond the document: the main view clamps them.
        QTest::mouseMove(viewport, QPoint(200, 170));
        ASSERT_EQ(moves.count(), 2);
        expectPoint(moves, 1, on.expectedPoint(QPoint(195, 173)));
        // Row 173 lies below the picture, which is about 161 high, and maps to roughly document
        // row 860. The value is reported unclamped, so a receiver has to limit it itself.
        EXPECT_GT(moves.at(1).at(0).toPointF().y(), 800);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(200, 170));
        QTest::mouseMove(viewport, QPoint(120, 90));
        EXPECT_EQ(moves.count(), 2) << "after the release moves do not drag";
    }

    TEST(ImageLoupeTest, ALostReleaseEndsTheDragAtTheNextMoveWithoutButtons)
    {
        ShownLoupe on;
        ImageLoupe& loupe = *on.loupe;
        QWidget* viewport = on.viewport();
        loupe.setViewedArea(QRectF(400, 300, 200, 160));
        QSignalSpy moves(&loupe, &ImageLoupe::dibAreaChanged);

        QTest::mousePress(viewport, Qt::LeftButton, {}, on.frameCentre());
        // Both moves report, since the drag depends on some button being held, not on the one that
        // started it.
        moveWith(viewport, QPoint(60, 60), Qt::LeftButton);
        moveWith(viewport, QPoint(70, 60), Qt::RightButton);
        EXPECT_EQ(moves.count(), 2) << "either button keeps the drag";
        // The button came up outside the window: the loupe never heard the release.
        moveWith(viewport, QPoint(80, 60), Qt::NoButton);
        moveWith(viewport, QPoint(90, 60), Qt::LeftButton);
        // The move without buttons ended the drag and reported nothing. A button held again
        // afterwards does not revive it, as a drag begins only with a press.
        EXPECT_EQ(moves.count(), 2);
        EXPECT_NE(on.cursorAt(QPoint(90, 60)), Qt::ClosedHandCursor);
        // Sends the release that belongs to the press at the top, so that no test button stays
        // down.
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(90, 60));
    }

    TEST(ImageLoupeTest, CursorsOverTheFrameAndForTheWholeImage)
    {
        ShownLoupe on;
        ImageLoupe& loupe = *on.loupe;
        QWidget* viewport = on.viewport();
        loupe.setViewedArea(QRectF(400, 300, 200, 160));
        const QPoint onFrame = on.frameCentre();
        const QPoint beside(20, 20);
        EXPECT_EQ(on.cursorAt(onFrame), Qt::OpenHandCursor);
        EXPECT_EQ(on.cursorAt(beside), Qt::ArrowCursor);
        QTest::mousePress(viewport, Qt::LeftButton, {}, onFrame);
        EXPECT_EQ(on.cursorAt(onFrame), Qt::ClosedHandCursor);
        // During a drag the closed hand stays even when the pointer is off the frame, because the
        // drag decides before the position does.
        EXPECT_EQ(on.cursorAt(beside), Qt::ClosedHandCursor);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, onFrame);
        EXPECT_EQ(on.cursorAt(onFrame), Qt::OpenHandCursor);

        // The main view shows everything: nothing to drag, yet a drag still asks to scroll.
        loupe.setViewedArea(QRectF(0, 0, 1000, 800));
        // The frame now covers the whole picture, so there is nowhere to drag it and the hand is
        // not offered, although the pointer is on the frame.
        EXPECT_EQ(on.cursorAt(onFrame), Qt::ArrowCursor);
        QSignalSpy moves(&loupe, &ImageLoupe::dibAreaChanged);
        QTest::mousePress(viewport, Qt::LeftButton, {}, onFrame);
        EXPECT_EQ(on.cursorAt(onFrame), Qt::ArrowCursor);
        QTest::mouseMove(viewport, onFrame + QPoint(10, 10));
        EXPECT_EQ(moves.count(), 1);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, onFrame + QPoint(10, 10));
    }

    TEST(ImageLoupeTest, MovesAndTheMainViewsScrollingUnderAStillPointerPlaceTheCursor)
    {
        ShownLoupe on;
        ImageLoupe& loupe = *on.loupe;
        QWidget* viewport = on.viewport();
        // The two areas give frames that do not overlap: the corner one covers about 40 x 32
        // pixels at the picture's top left, while the centre one has its middle near (100, 76).
        const QRectF centre(400, 300, 200, 160);
        const QRectF corner(0, 0, 200, 160);
        loupe.setViewedArea(centre);
        const QPoint onFrame = on.frameCentre();
        // The window system's pointer lies far from the loupe: only the events tell where
        // the pointer is.
        QCursor::setPos(-5000, -5000);
        // Delivers what the jump of the real pointer caused now; left in the queue, it could
        // arrive between the events sent below and change the cursor.
        QCoreApplication::processEvents();

        moveWith(viewport, QPoint(20, 20), Qt::NoButton);
        EXPECT_EQ(viewport->cursor().shape(), Qt::ArrowCursor);
        moveWith(viewport, onFrame, Qt::NoButton);
        EXPECT_EQ(viewport->cursor().shape(), Qt::OpenHandCursor);
        // The main view scrolls the frame away from the pointer that stays, and back.
        loupe.setViewedArea(corner);
        // No mouse event came in between: the loupe remembers where the last move was and checks
        // that position against the new frame.
        EXPECT_EQ(viewport->cursor().shape(), Qt::ArrowCursor);
        loupe.setViewedArea(centre);
        EXPECT_EQ(viewport->cursor().shape(), Qt::OpenHandCursor);

        // Once it has left, the pointer is over no frame.
        QEvent leave(QEvent::Leave);
        // Sent to the loupe itself, not to its viewport. It makes the loupe forget the remembered
        // position, so the frame returning to the same place below no longer brings back the open
        // hand.
        QApplication::sendEvent(&loupe, &leave);
        loupe.setViewedArea(corner);
        loupe.setViewedArea(centre);
        EXPECT_EQ(viewport->cursor().shape(), Qt::ArrowCursor);
    }

    TEST(ImageLoupeTest, TheWheelScrollsAndNeverZooms)
    {
        ShownLoupe on;
        ImageLoupe& loupe = *on.loupe;
        // An angle delta of 120 is one notch of a usual wheel; positive turns scroll up and
        // negative ones down. The empty pixel delta leaves only the notches to go by.
        const auto wheel = [&](int delta) {
            const QPoint at(100, 80);
            QWheelEvent event(at, on.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(on.viewport(), &event);
        };
        const double fitted = loupe.currentZoom();
        wheel(120);
        wheel(-120);
        EXPECT_DOUBLE_EQ(loupe.currentZoom(), fitted);

        // At 8x the document measures 8000 x 6400 pixels, far more than the viewport, so the
        // scroll bar has a range to move in.
        loupe.setLoupeZoom(ImageLoupe::Zoom_8x);
        loupe.setLoupeMode(ImageLoupe::Loupe);
        QScrollBar* bar = loupe.verticalScrollBar();
        const int before = bar->value();
        wheel(-120);
        EXPECT_DOUBLE_EQ(loupe.currentZoom(), 8.0);
        EXPECT_GT(bar->value(), before);
        wheel(120);
        wheel(120);
        EXPECT_DOUBLE_EQ(loupe.currentZoom(), 8.0);
        // Two notches up after one down must end above the starting point. That needs some room
        // above it, so the loupe may not start at the top of the document.
        EXPECT_LT(bar->value(), before);
    }

    TEST(ImageLoupeTest, ReducedCopyIsMadeOnResizesDocumentChangesAndFinishedRendersOnly)
    {
        LoupeOnDocument on;
        ImageLoupe& loupe = *on.loupe;
        // Without a size there is no picture to reduce the document to, so the call has to return
        // without building or queuing a copy.
        loupe.updateCache();
        EXPECT_EQ(loupe.cacheBuilds(), 0) << "nothing before the loupe has a size";
        EXPECT_EQ(loupe.cache(), nullptr);
        // The 1000 x 800 document is large: its copies come from the worker.
        const auto builtTo = [&](int builds) {
            // Waits until the count is reached, then requires it to be exact with no copy
            // outstanding, so one copy too many fails just as one too few does.
            return QTest::qWaitFor([&] { return loupe.cacheBuilds() >= builds; })
                && loupe.cacheBuilds() == builds && !loupe.copyPending();
        };

        ASSERT_TRUE(showView(loupe, kLoupeViewport));
        // Reads through the cache pointer, so it may be called only once a copy exists; the check
        // for null comes before its first use.
        const auto cacheSize = [&] { return loupe.cache()->documentRect().size(); };
        const auto pictureSize = [&] { return loupe.pictureRect(1).size().toSize(); };
        EXPECT_TRUE(builtTo(1));
        ASSERT_NE(loupe.cache(), nullptr);
        EXPECT_EQ(cacheSize(), pictureSize());

        // repaint() paints at once, whereas update() would merge the three requests into one
        // paint.
        for (int i = 0; i < 3; ++i)
            loupe.viewport()->repaint();
        loupe.grab();
        EXPECT_EQ(loupe.cacheBuilds(), 1) << "painting never makes a copy";

        loupe.resize(302, 242);
        // The window system may apply the new size later, so the test waits for the viewport
        // before it counts copies.
        ASSERT_TRUE(QTest::qWaitFor([&] { return loupe.viewport()->size() == QSize(302, 242); }));
        EXPECT_TRUE(builtTo(2));
        EXPECT_EQ(cacheSize(), pictureSize());

        // Wider only: the height limits the picture, whose size stays.
        const QSize kept = pictureSize();
        loupe.resize(402, 242);
        ASSERT_TRUE(QTest::qWaitFor([&] { return loupe.viewport()->size() == QSize(402, 242); }));
        ASSERT_EQ(pictureSize(), kept);
        // The copy is tied to the picture's size, not the viewport's: same size, same copy, and
        // none on its way from the worker either.
        EXPECT_EQ(loupe.cacheBuilds(), 2);
        EXPECT_FALSE(loupe.copyPending());

        // New documents and every finished render: a new copy even at the same size.
        auto other = VL::Test::solidDocument(QSize(1000, 800), Qt::green);
        loupe.setDocuments(other.get(), nullptr);
        EXPECT_TRUE(builtTo(3));
        // Both values of the flag lead to a new copy, which takes the count from three to five.
        emit on.window.commandFinished(false);
        emit on.window.commandFinished(true);
        EXPECT_TRUE(builtTo(5));
        EXPECT_EQ(
            loupe.viewport()->grab().toImage().pixelColor(loupe.pictureRect(1).center().toPoint()),
            QColor(Qt::green));
        // The second document is declared after the fixture and is destroyed first, while the
        // loupe still lives. Giving back the fixture's own document keeps the loupe from pointing
        // at a deleted one.
        loupe.setDocuments(on.document.get(), nullptr);
    }

    TEST(ImageLoupeTest, ALargePicturesCopyIsMadeOnTheWorkerASmallOnesAtOnce)
    {
        // The area average of a large document would hold the GUI thread: the copy in hand
        // stays until the worker's is there. A small one costs less than a hand-over.
        LoupeOnDocument on;
        ImageLoupe& loupe = *on.loupe;
        ASSERT_TRUE(showView(loupe, kLoupeViewport));
        // Lets the first copy arrive, so that it cannot be counted as the copy of a document set
        // in the loop.
        ASSERT_TRUE(QTest::qWaitFor([&] { return loupe.cacheBuilds() == 1; }));
        ASSERT_NE(loupe.cache(), nullptr);

        struct Case {
            const char* what;
            QSize size;
            QColor colour;
            bool onTheWorker;
        };
        const Case cases[] = {
            { "large", QSize(1600, 1200), QColor(20, 160, 60), true },
            { "small", QSize(300, 200), QColor(200, 40, 30), false },
        };
        // Holds the documents until the end of the test: the loupe only gets a plain pointer, and
        // the earlier document must still exist while the next one replaces it.
        std::vector<std::unique_ptr<VLDibDocument>> documents;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            documents.push_back(VL::Test::solidDocument(c.size, c.colour));
            // Read before the document is set, because the copy of a small one is built within
            // that call.
            const int builds = loupe.cacheBuilds();
            loupe.setDocuments(documents.back().get(), nullptr);
            EXPECT_EQ(loupe.copyPending(), c.onTheWorker);
            EXPECT_EQ(loupe.cacheBuilds(), c.onTheWorker ? builds : builds + 1);
            if (c.onTheWorker) {
                // The old copy is dropped at once rather than when the new one arrives, so the
                // loupe cannot go on showing the previous document. Code that uses cache() has to
                // expect null in the meantime.
                EXPECT_EQ(loupe.cache(), nullptr) << "the old document's copy is gone";
                // A finished render meanwhile asks for the same copy, not a second one: the
                // copy is still awaited, unless the worker has made it by now.
                emit on.window.commandFinished(true);
                EXPECT_TRUE(loupe.copyPending() || loupe.cacheBuilds() == builds + 1);
            }
            ASSERT_TRUE(QTest::qWaitFor([&] { return loupe.cacheBuilds() == builds + 1; }));
            EXPECT_FALSE(loupe.copyPending());
            EXPECT_EQ(loupe.cache()->documentRect().size(), loupe.pictureRect(1).size().toSize());
            const QImage shown = loupe.viewport()->grab().toImage();
            // Exact equality works because averaging pixels of one colour gives that colour again.
            EXPECT_EQ(shown.pixelColor(loupe.pictureRect(1).center().toPoint()), c.colour);
        }
        // The vector is destroyed before the fixture, so the loupe has to let go of its last
        // document first.
        loupe.setDocuments(on.document.get(), nullptr);
    }

    TEST(ImageLoupeTest, NewPixelsRepaintTheLoupeButNotTheViewfindersCopy)
    {
        // The viewfinder shows its reduced copy, which new pixels of the document do not
        // change before the finished render brings a new copy: they repaint nothing there.
        ShownLoupe on;
        ImageLoupe& loupe = *on.loupe;
        // The arrival of the first copy repaints the viewport; waiting for it here keeps that
        // paint out of the count.
        ASSERT_TRUE(QTest::qWaitFor([&] { return loupe.cache() != nullptr; }));
        VL::Test::EventCounter count(QEvent::Paint);
        on.viewport()->installEventFilter(&count);
        const QRect area(400, 300, 200, 100);

        loupe.updateDibArea(area, true);
        // Checked right after the call, so it is the call itself that must not paint the
        // viewfinder.
        EXPECT_EQ(count.total(), 0) << "the viewfinder's copy";

        loupe.setLoupeMode(ImageLoupe::Loupe);
        // Switching the mode causes paints of its own. They are let through and then cleared, so
        // only those caused by the new pixels remain.
        QApplication::processEvents();
        count.counts.clear();
        // Uses the part of the document in view, since new pixels outside it would give no reason
        // to paint. The area is in document coordinates, rounded to whole pixels.
        loupe.updateDibArea(QRectF(loupe.viewedArea()).toRect(), true);
        EXPECT_GE(count.total(), 1) << "the loupe shows the document itself";
        // Taken off while counter and viewport both still exist; the counter is local and is
        // destroyed before the loupe.
        on.viewport()->removeEventFilter(&count);
    }

} // namespace

} // namespace VL
