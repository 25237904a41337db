/*
 * Checks the geometry, zoom, split modes, documents, repaints and full-screen window of VLDibView
 * against numbers worked out by hand. The tables build on the same layout: the viewport less
 * margins of 12 and 13 pixels, cut to even sizes, gives the area, and the picture is centred in it
 * or scrolled through it. Tests that depend on sizes therefore show the view at a chosen size
 * first and set mode and zoom afterwards or just before. Signals are checked through QSignalSpy or
 * connected lambdas that collect values, which have to be cleared after the setup of a step and
 * before the call under test.
 */
#include "VLDibView.h"

#include "VLDibDocument.h"
#include "VLImageNavigator.h"
#include "VLPluginMainWndBase.h"
#include "ViewTestSupport.h"
#include "ZoomHandler.h"

#include <QApplication>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace VL {

namespace vl_dib_view_test {

    using Test::showView;
    using Test::solidDocument;

    using Mode = VLDibView::SplitMode;

    // Comparing texts gives readable failures, such as (100, 50, 400, 300), and lets differences
    // beyond six significant digits pass, since arg() prints no more of a double.
    std::string text(const QRectF& r)
    {
        return QStringLiteral("(%1, %2, %3, %4)")
            .arg(r.x())
            .arg(r.y())
            .arg(r.width())
            .arg(r.height())
            .toStdString();
    }

    /// Documents and a view over them, without controls unless asked.
    struct ViewOn {
        // Leaves mode and fit at the view's defaults, so tests that need others set them. The
        // default mode is separated side by side.
        ViewOn(QSize size, bool withControls = false)
            : original(solidDocument(size, Qt::red))
            , processed(solidDocument(size, Qt::blue))
            , view(original.get(), processed.get(), nullptr, withControls)
        {
        }
        // The view uses these through raw pointers, so they are declared before it and destroyed
        // after it.
        std::unique_ptr<VLDibDocument> original;
        std::unique_ptr<VLDibDocument> processed;
        VLDibView view;
    };

    TEST(VLDibViewTest, AreasPerSplitMode)
    {
        // The height 577 is cut to the even 576. Side by side each area gets (976 - 20) / 2 = 478
        // and the second starts at 12 + 478 + 20 = 510; stacked, (576 - 20) / 2 = 278 and 12 + 278
        // + 20 = 310. Modes with one picture leave the second area empty.
        struct Case {
            Mode mode;
            QRectF area1;
            QRectF area2;
        };
        // Viewport 1001 x 602 less the margins 12, 12, 13, 13 leaves 976 x 577; the gap is 20.
        const Case cases[] = {
            { VLDibView::SplitSeparatedSideBySide, { 12, 12, 478, 576 }, { 510, 12, 478, 576 } },
            { VLDibView::SplitSeparatedStacked, { 12, 12, 976, 278 }, { 12, 310, 976, 278 } },
            { VLDibView::SplitOriginal, { 12, 12, 976, 576 }, {} },
            { VLDibView::SplitProcessed, { 12, 12, 976, 576 }, {} },
            { VLDibView::SplitCombinedSideBySide, { 12, 12, 976, 576 }, {} },
            { VLDibView::SplitCombinedStacked, { 12, 12, 976, 576 }, {} },
        };
        ViewOn on(QSize(2000, 1000));
        ASSERT_TRUE(showView(on.view, QSize(1001, 602)));
        for (const Case& c : cases) {
            SCOPED_TRACE(int(c.mode));
            on.view.setSplitMode(c.mode);
            EXPECT_EQ(text(on.view.areaRect(1)), text(c.area1));
            EXPECT_EQ(text(on.view.areaRect(2)), text(c.area2));
        }
    }

    TEST(VLDibViewTest, ViewedAreaCentringAndScrollRanges)
    {
        // The range is the zoomed size less the area: 1000 * 2 - 400 = 1600. The viewed part is
        // the area divided by the zoom, at 2.0 200 x 150 starting at (1000 - 200) / 2 = 400. A
        // smaller picture is centred: 12 + (400 - 100) / 2 = 162. The two axes are independent, as
        // the wide document shows.
        struct Case {
            const char* name;
            QSize document;
            double zoom;
            int hMax, vMax;
            QRectF viewed;
            QRectF picture;
        };
        // Mode 0 in a viewport of 425 x 325: one area of 400 x 300 at (12, 12); the view
        // starts at the document's centre.
        const Case cases[] = {
            { "larger than the area", { 1000, 800 }, 1.0, 600, 500, { 300, 250, 400, 300 },
                { 12, 12, 400, 300 } },
            { "enlarged", { 1000, 800 }, 2.0, 1600, 1300, { 400, 325, 200, 150 },
                { 12, 12, 400, 300 } },
            { "smaller: centred, no range", { 100, 50 }, 1.0, 0, 0, { 0, 0, 100, 50 },
                { 162, 137, 100, 50 } },
            { "wide only", { 1000, 100 }, 1.0, 600, 0, { 300, 0, 400, 100 },
                { 12, 112, 400, 100 } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ViewOn on(c.document);
            on.view.setSplitMode(VLDibView::SplitOriginal);
            ASSERT_TRUE(showView(on.view, QSize(425, 325)));
            on.view.setZoom(c.zoom);
            EXPECT_EQ(on.view.horizontalScrollBar()->maximum(), c.hMax);
            EXPECT_EQ(on.view.verticalScrollBar()->maximum(), c.vMax);
            // The page step is the size of the area in screen pixels. It stays the same at any
            // zoom, and also where there is nothing to scroll.
            EXPECT_EQ(on.view.horizontalScrollBar()->pageStep(), 400);
            EXPECT_EQ(on.view.verticalScrollBar()->pageStep(), 300);
            EXPECT_EQ(text(on.view.viewedArea()), text(c.viewed));
            EXPECT_EQ(text(on.view.pictureRect(1)), text(c.picture));
            // With one picture in the view, asking for the second gives a null rectangle.
            EXPECT_EQ(text(on.view.pictureRect(2)), text(QRectF()));
        }
    }

    TEST(VLDibViewTest, TheCentreStaysAcrossZoomsUntilAnEdgeStopsIt)
    {
        ViewOn on(QSize(1000, 800));
        on.view.setSplitMode(VLDibView::SplitOriginal);
        ASSERT_TRUE(showView(on.view, QSize(425, 325)));
        on.view.setZoom(1.0);
        // Centring on (300, 200) with 400 x 300 in view puts the top-left corner at (300 - 200,
        // 200 - 150) = (100, 50).
        on.view.scrollToCenteredPosition(QPointF(300, 200));
        EXPECT_EQ(text(on.view.viewedArea()), text(QRectF(100, 50, 400, 300)));

        // Goes up and down again, so that rounding errors would add up if the centre were derived
        // anew from the scroll values after every zoom.
        for (double zoom : { 1.2, 3.0, 1.5 }) {
            SCOPED_TRACE(zoom);
            on.view.applyZoom(zoom, true);
            const QPointF centre = on.view.viewedArea().center();
            // Scroll values are whole screen pixels.
            EXPECT_NEAR(centre.x(), 300, 1 / zoom);
            EXPECT_NEAR(centre.y(), 200, 1 / zoom);
        }
        // At 0.5 the document edge stops the view; what is shown becomes the new centre.
        on.view.applyZoom(0.5, true);
        // At 0.5 the area shows 800 x 600. Around (300, 200) it would have to start at (-100,
        // -100), so it stops at (0, 0) and the centre becomes (400, 300), which the next zoom
        // keeps.
        EXPECT_EQ(text(on.view.viewedArea()), text(QRectF(0, 0, 800, 600)));
        on.view.applyZoom(2.0, true);
        EXPECT_NEAR(on.view.viewedArea().center().x(), 400, 0.5);
        EXPECT_NEAR(on.view.viewedArea().center().y(), 300, 0.5);
    }

    TEST(VLDibViewTest, ZoomsBelowOnePixelAreRaisedOrIgnored)
    {
        ViewOn on(QSize(500, 400));
        QSignalSpy changed(&on.view, &VLDibView::zoomChanged);
        // 1/500 first for the width, then 1/400 for the height.
        on.view.applyZoom(0.001, true);
        EXPECT_DOUBLE_EQ(on.view.currentZoom(), 0.0025);
        ASSERT_EQ(changed.count(), 1);
        EXPECT_DOUBLE_EQ(changed.at(0).at(0).toDouble(), 0.0025);
        // Raised to the zoom it already has, an animated zoom has no step to take: it ends.
        on.view.applyZoom(0.0005, true);
        EXPECT_DOUBLE_EQ(on.view.currentZoom(), 0.0025);

        on.view.setZoom(1.0);
        changed.clear();
        // 0.1 % is the same 0.001 as above, but setZoomPerc() ignores it where applyZoom() raises
        // it.
        on.view.setZoomPerc(0.1);
        EXPECT_DOUBLE_EQ(on.view.currentZoom(), 1.0);
        // Applying the zoom that is already set sends nothing, so the count stays 0 for both
        // calls.
        on.view.applyZoom(1.0, true);
        EXPECT_EQ(changed.count(), 0);
        on.view.setZoomPerc(50);
        EXPECT_DOUBLE_EQ(on.view.currentZoom(), 0.5);
        EXPECT_EQ(changed.count(), 1);
    }

    TEST(VLDibViewTest, AnimatedZoomFramesAreFastButTheLast)
    {
        struct Case {
            const char* name;
            double from;
            double to;
            std::vector<double> frames;
        };
        // For a doubling the six frames grow by the same factor of about 1.12, the sixth root of
        // two, so 1.0 leads to 1.12, 1.26, 1.41 and on to 2.0. On the way down the same values are
        // passed in reverse order. A smaller change takes fewer frames.
        const Case cases[] = {
            { "to 200 %", 1.0, 2.0, { 1.12, 1.26, 1.41, 1.59, 1.78, 2.0 } },
            { "one level up", 1.0, 1.2, { 1.07, 1.14, 1.2 } },
            { "down to 50 %", 2.0, 1.0, { 1.78, 1.59, 1.41, 1.26, 1.12, 1.0 } },
        };
        ViewOn on(QSize(400, 300));
        ASSERT_TRUE(showView(on.view, QSize(300, 200)));
        std::vector<double> frames;
        std::vector<int> qualities;
        // The quality is read inside the slot because it holds for the frame being reported; after
        // applyZoom() returns just the last one could be seen. Both lists grow together, so equal
        // indexes belong to the same frame.
        QObject::connect(
            &on.view.zoomHandler(), &ZoomHandler::zoomUpdated, &on.view, [&](double zoom) {
                frames.push_back(zoom);
                qualities.push_back(on.view.zoomQuality());
            });
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            on.view.setZoom(c.from);
            // Setting the start zoom may report frames of its own, so the lists are cleared after
            // it.
            frames.clear();
            qualities.clear();
            on.view.applyZoom(c.to, true);
            // No event loop runs between the call and this check: the whole animation has to be
            // over when applyZoom() returns.
            ASSERT_EQ(frames.size(), c.frames.size());
            for (size_t i = 0; i < frames.size(); ++i) {
                EXPECT_NEAR(frames[i], c.frames[i], 0.005) << i;
                // Quality 0 for the frames on the way and 1 for the last, so that the picture left
                // on the screen is the better one.
                EXPECT_EQ(qualities[i], i + 1 == frames.size() ? 1 : 0) << i;
            }
            EXPECT_EQ(on.view.zoomQuality(), 1);
        }
    }

    TEST(VLDibViewTest, ZoomFitNeverEnlargesAndRemembersItsMode)
    {
        // The ratio takes one pixel off the area: 401 / 802 and 303 / 606 both give 0.5. For the
        // 802 x 404 document the ratios are 0.5 and 303 / 404 = 0.75, and best fit takes the
        // larger. The 100 x 100 document would allow 3.03 but stops at 1.0.
        struct Case {
            const char* name;
            QSize document;
            VLDibView::ZoomFitMode mode;
            bool remember;
            double zoom;
        };
        // Mode 0 in a viewport of 427 x 329: one area of 402 x 304.
        const Case cases[] = {
            { "fit to viewport", { 802, 606 }, VLDibView::FitToViewport, false, 0.5 },
            { "small document", { 100, 100 }, VLDibView::FitToViewport, false, 1.0 },
            { "best fit: the larger ratio", { 802, 404 }, VLDibView::FitBest, true, 0.75 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ViewOn on(c.document);
            on.view.setSplitMode(VLDibView::SplitOriginal);
            ASSERT_TRUE(showView(on.view, QSize(427, 329)));
            // Starts from a zoom that none of the cases expects, so that the first fit has to
            // change it.
            on.view.setZoom(0.9);
            QSignalSpy changed(&on.view, &VLDibView::zoomChanged);
            on.view.zoomFit(c.mode, c.remember);
            EXPECT_DOUBLE_EQ(on.view.currentZoom(), c.zoom);
            // A fit that is not to be remembered leaves the mode at none, so later resizes do not
            // repeat it.
            EXPECT_EQ(on.view.zoomFitMode(), c.remember ? c.mode : VLDibView::FitNone);
            // Sent even when the zoom stays.
            on.view.zoomFit(c.mode, c.remember);
            EXPECT_EQ(changed.count(), 2);
        }
    }

    TEST(VLDibViewTest, ARememberedFitFollowsResizesUntilAnotherZoom)
    {
        ViewOn on(QSize(802, 404));
        on.view.setSplitMode(VLDibView::SplitOriginal);
        ASSERT_TRUE(showView(on.view, QSize(427, 329)));
        on.view.zoomFit(VLDibView::FitBest, true);
        EXPECT_DOUBLE_EQ(on.view.currentZoom(), 0.75);

        // Area 402 x 204.
        on.view.resize(427, 229);
        // The window system may apply the resize later, so the test waits until the viewport has
        // the new height before it reads the zoom.
        ASSERT_TRUE(QTest::qWaitFor([&] { return on.view.viewport()->height() == 229; }));
        // The height is now the larger ratio by a little: 203 / 404 is about 0.502, against 401 /
        // 802 = 0.5.
        EXPECT_DOUBLE_EQ(on.view.currentZoom(), std::max(401.0 / 802, 203.0 / 404));
        EXPECT_EQ(on.view.zoomFitMode(), VLDibView::FitBest);

        // Choosing a zoom directly ends the remembered fit, so the resize back to the old size
        // below must not bring 0.75 again.
        on.view.zoomActual();
        EXPECT_EQ(on.view.zoomFitMode(), VLDibView::FitNone);
        on.view.resize(427, 329);
        ASSERT_TRUE(QTest::qWaitFor([&] { return on.view.viewport()->height() == 329; }));
        EXPECT_DOUBLE_EQ(on.view.currentZoom(), 1.0);
    }

    TEST(VLDibViewTest, AFitAskedBeforeTheViewHasRoomHoldsForItsFirstLayout)
    {
        // A window asks for its fit while it is built, before its view is laid out: the
        // viewport is still too small for any area, and no zoom can be fitted yet.
        ViewOn on(QSize(802, 404));
        on.view.setSplitMode(VLDibView::SplitOriginal);
        on.view.setZoom(0.9);
        // 20 pixels are less than the 25 that the margins take, so there is no area to divide by
        // the document's size.
        on.view.viewport()->resize(20, 20);
        // Two requests in a row, because the later one has to win. They would lead to different
        // zooms, 0.75 and 0.5, so the result after showing tells which was kept.
        on.view.zoomFit(VLDibView::FitBest, true);
        on.view.zoomFit(VLDibView::FitToViewport, true);
        ASSERT_DOUBLE_EQ(on.view.currentZoom(), 0.9);
        EXPECT_EQ(on.view.zoomFitMode(), VLDibView::FitToViewport);

        // Area 402 x 304: fitting to the viewport takes the smaller ratio, best fit the larger.
        ASSERT_TRUE(showView(on.view, QSize(427, 329)));
        EXPECT_DOUBLE_EQ(on.view.currentZoom(), 0.5);
    }

    TEST(VLDibViewTest, SplitModeSlotsTurnsAndStateReports)
    {
        ViewOn on(QSize(100, 80));
        // A remembered fit would report its zoom on every relayout too.
        on.view.setZoomFitMode(VLDibView::FitNone);
        QSignalSpy modes(&on.view, &VLDibView::splitModeChanged);
        QSignalSpy states(&on.view, &VLDibView::stateChanged);

        // Without a main window nobody listens for the state: the view sends none.
        on.view.setSplitMode(VLDibView::SplitOriginal);
        // The mode is original already, so this repeated request adds no splitModeChanged: the
        // count of 1 comes from the line before.
        on.view.setSplit_ShowOrig();
        EXPECT_EQ(modes.count(), 1);
        EXPECT_EQ(states.count(), 0);

        // The window is not handed to the view; that it exists is enough for the view to send its
        // state. It has to live until the steps are done.
        VLPluginMainWndBase window(VLPluginMainWndParams(QSize(1024, 826), QString()));
        // The steps form one sequence, each starting from the mode the previous one left, so they
        // cannot be reordered or run alone. Modes 2 and 3 are separated and combined side by side,
        // 4 and 5 the same stacked. A turn swaps 2 with 4 and 3 with 5, and the orientation
        // carries over when changing between separated and combined.
        struct Step {
            const char* name;
            void (VLDibView::*slot)();
            int mode;
            int modeSignals; // splitModeChanged sent
        };
        const Step steps[] = {
            { "again original: state only", &VLDibView::setSplit_ShowOrig, 0, 0 },
            { "processed", &VLDibView::setSplit_ShowProc, 1, 1 },
            { "again processed: state only", &VLDibView::setSplit_ShowProc, 1, 0 },
            { "turn in mode 1: nothing", &VLDibView::turnViews, 1, 0 },
            { "combined after mode 0..1 with side by side set", &VLDibView::setSplit_ShowCombined,
                3, 1 },
            { "combined again: state only", &VLDibView::setSplit_ShowCombined, 3, 0 },
            { "turn 3 -> 5", &VLDibView::turnViews, 5, 1 },
            { "separated follows the stacked flag", &VLDibView::setSplit_ShowSeparated, 4, 1 },
            { "separated again: state only", &VLDibView::setSplit_ShowSeparated, 4, 0 },
            { "combined after 4", &VLDibView::setSplit_ShowCombined, 5, 1 },
            { "turn 5 -> 3", &VLDibView::turnViews, 3, 1 },
            { "separated after 3", &VLDibView::setSplit_ShowSeparated, 2, 1 },
            { "turn 2 -> 4", &VLDibView::turnViews, 4, 1 },
            { "turn 4 -> 2", &VLDibView::turnViews, 2, 1 },
            { "original", &VLDibView::setSplit_ShowOrig, 0, 1 },
            { "turn in mode 0: nothing", &VLDibView::turnViews, 0, 0 },
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.name);
            // Cleared for each step, so the counts below belong to a single slot call.
            modes.clear();
            states.clear();
            (on.view.*s.slot)();
            EXPECT_EQ(on.view.splitMode(), s.mode);
            ASSERT_EQ(modes.count(), s.modeSignals);
            if (s.modeSignals) {
                EXPECT_EQ(modes.at(0).at(0).value<VLDibView::SplitMode>(), s.mode);
            }
            // A mode change reaches the state listeners through updateToolButtons; a repeated
            // request reports the state alone; a turn in modes 0 and 1 nothing at all.
            const bool inert = s.slot == &VLDibView::turnViews && s.modeSignals == 0;
            ASSERT_EQ(states.count(), inert ? 0 : 1);
            if (!inert) {
                EXPECT_EQ(states.at(0).at(0).value<VLDibView*>(), &on.view);
                EXPECT_FALSE(states.at(0).at(1).toBool());
            }
        }
        // The orientation set here must survive a stay in mode 0, which has none: combined then
        // gives 5, not 3.
        on.view.setSplitMode(VLDibView::SplitSeparatedStacked);
        on.view.setSplit_ShowOrig();
        on.view.setSplit_ShowCombined();
        EXPECT_EQ(on.view.splitMode(), VLDibView::SplitCombinedStacked);
    }

    TEST(VLDibViewTest, DocumentsOfAnotherRectangleAreRefused)
    {
        auto a = solidDocument(QSize(100, 50), Qt::red);
        auto b = solidDocument(QSize(100, 50), Qt::blue);
        auto wider = solidDocument(QSize(101, 50), Qt::green);
        VLDibView view(a.get(), b.get(), nullptr, false);
        QSignalSpy updated(&view, &VLDibView::documentsUpdated);

        // The two documents differ by one column, 100 against 101. The pair is refused as a whole:
        // even the matching first document is not taken over, and no signal is sent.
        view.setDocuments(a.get(), wider.get());
        EXPECT_EQ(view.getDocument(true), a.get());
        EXPECT_EQ(view.getDocument(false), b.get());
        EXPECT_EQ(updated.count(), 0);

        // One document serves as both; without documents nothing changes but the report.
        view.setDocuments(wider.get(), nullptr);
        EXPECT_EQ(view.getDocument(true), wider.get());
        EXPECT_EQ(view.getDocument(false), wider.get());
        view.setDocuments(nullptr, b.get());
        EXPECT_EQ(view.getDocument(true), b.get());
        EXPECT_EQ(view.getDocument(false), b.get());
        view.setDocuments(nullptr, nullptr);
        EXPECT_EQ(view.getDocument(true), b.get());
        // Three calls were accepted, counting the one with two null pointers, which keeps the old
        // documents and still reports.
        EXPECT_EQ(updated.count(), 3);
    }

    TEST(VLDibViewTest, WithoutDocumentsTheViewOnlyKeepsValues)
    {
        VLImageNavigator view(nullptr, nullptr, nullptr, true);
        // Without a document there is no picture size to derive a hint from, so a fixed one is
        // given.
        EXPECT_EQ(view.sizeHint(), QSize(256, 256));
        QSignalSpy changed(&view, &VLDibView::zoomChanged);
        view.applyZoom(3.0, true);
        EXPECT_DOUBLE_EQ(view.currentZoom(), 3.0);
        // As with the zoom, the fit mode is stored although there is nothing to fit, and no signal
        // is sent.
        view.zoomFit(VLDibView::FitToViewport, true);
        EXPECT_EQ(view.zoomFitMode(), VLDibView::FitToViewport);
        EXPECT_EQ(changed.count(), 0);
        // (-1, -1) is the answer for a point that is on no picture.
        EXPECT_EQ(view.mapToDocument(QPointF(20, 20)), QPointF(-1, -1));
        EXPECT_FALSE(view.canZoomOut());
    }

    TEST(VLDibViewTest, MapsViewportPointsIntoTheDocument)
    {
        // The areas are 478 x 576 at x = 12 and x = 510, so the pictures start at 12 + 39 = 51 and
        // 510 + 39 = 549, and at y = 12 + 138 = 150. The first one ends at 451, which puts x = 500
        // in the gap. Both pictures map to the same document coordinates.
        struct Case {
            const char* name;
            QPointF point;
            QPointF expected;
        };
        // Mode 2 in 1001 x 602, a 400 x 300 document: pictures at (51, 150) and (549, 150).
        const Case cases[] = {
            { "first picture", { 61, 160 }, { 10, 10 } },
            { "second picture", { 559, 170 }, { 10, 20 } },
            { "gap between the pictures", { 500, 300 }, { -1, -1 } },
            { "margin", { 5, 5 }, { -1, -1 } },
        };
        ViewOn on(QSize(400, 300));
        ASSERT_TRUE(showView(on.view, QSize(1001, 602)));
        ASSERT_EQ(text(on.view.pictureRect(1)), text(QRectF(51, 150, 400, 300)));
        ASSERT_EQ(text(on.view.pictureRect(2)), text(QRectF(549, 150, 400, 300)));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(on.view.mapToDocument(c.point), c.expected);
        }
        // Enlarged, the picture is wider and higher than its area, so the result has to include
        // the scroll position: the offset (20, 40) is halved to (10, 20) and added to the corner
        // of the viewed area.
        on.view.setZoom(2.0);
        const QRectF r = on.view.pictureRect(1);
        const QPointF p = on.view.mapToDocument(r.topLeft() + QPointF(20, 40));
        EXPECT_DOUBLE_EQ(p.x(), on.view.viewedArea().x() + 10);
        EXPECT_DOUBLE_EQ(p.y(), on.view.viewedArea().y() + 20);
    }

    /// Collects the rectangles of the paint events a widget receives.
    class PaintRecorder : public QObject {
    public:
        std::vector<QRect> rects;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                rects.push_back(static_cast<QPaintEvent*>(event)->rect());
            // Returning false lets the event go on to the widget, which still paints itself.
            return false;
        }
    };

    TEST(VLDibViewTest, NewPixelsRepaintTheirPlaceOnTheProcessedPicture)
    {
        // At 100 % a document area keeps its size and moves by the picture's origin. Stacked, 278
        // of the 300 rows fit and the view starts at row (300 - 278) / 2 = 11, so row 20 appears
        // at 310 + 20 - 11 = 319. In the separated modes the rectangle lies on the second picture
        // alone, as the original's pixels have not changed.
        struct Case {
            Mode mode;
            QRect screen;
        };
        // A 400 x 300 document at 100 % in 1001 x 602; the area (10, 20, 30, 40).
        const Case cases[] = {
            { VLDibView::SplitSeparatedSideBySide, { 549 + 10, 150 + 20, 30, 40 } },
            // Stacked: areas of 976 x 278, the view starts at row 11 of the document.
            { VLDibView::SplitSeparatedStacked, { 300 + 10, 310 + 20 - 11, 30, 40 } },
            { VLDibView::SplitProcessed, { 300 + 10, 150 + 20, 30, 40 } },
        };
        ViewOn on(QSize(400, 300));
        ASSERT_TRUE(showView(on.view, QSize(1001, 602)));
        PaintRecorder recorder;
        on.view.viewport()->installEventFilter(&recorder);
        for (const Case& c : cases) {
            SCOPED_TRACE(int(c.mode));
            on.view.setSplitMode(c.mode);
            // The mode change repaints the viewport. That has to be done before the list is
            // cleared, or it would be recorded as well.
            QApplication::processEvents();
            recorder.rects.clear();
            on.view.updateDibArea(QRect(10, 20, 30, 40), true);
            // No events are processed after updateDibArea(), so with true as its second argument
            // it has to paint before it returns.
            ASSERT_EQ(recorder.rects.size(), 1u);
            EXPECT_EQ(recorder.rects[0], c.screen);
        }
        // Outside the viewed area nothing is repainted.
        recorder.rects.clear();
        // At 4.0 the area of 976 x 576 shows 244 x 144 of the document, starting at (78, 78), so
        // the changed corner (0, 0, 5, 5) is out of view.
        on.view.setZoom(4.0);
        QApplication::processEvents();
        recorder.rects.clear();
        on.view.updateDibArea(QRect(0, 0, 5, 5), true);
        EXPECT_TRUE(recorder.rects.empty());
    }

    TEST(VLDibViewTest, FullScreenShowsTheProcessedPictureFittedOnThePrimaryScreen)
    {
        ViewOn on(QSize(1600, 500));
        ASSERT_TRUE(showView(on.view, QSize(300, 200)));
        on.view.setFullScreenShortcut(QKeySequence(Qt::Key_F11));
        on.view.activateWindow();
        // The key is sent to the view as to a focused window, so the test has to wait until the
        // window is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&on.view));

        QTest::keyClick(&on.view, Qt::Key_F11);
        // The view gives no access to its pop-up, so it is looked up by object name among the
        // application's top-level windows.
        QWidget* popup = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("fullScreenPopup"))
                popup = w;
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        EXPECT_EQ(popup->geometry(), screen);
        auto* full = popup->findChild<VLDibView*>();
        ASSERT_NE(full, nullptr);
        EXPECT_EQ(full->splitMode(), VLDibView::SplitProcessed);
        EXPECT_EQ(full->getDocument(false), on.processed.get());
        // Margins 0 and fit mode 1: the smaller ratio over the whole screen (even sizes).
        const double w = screen.width() - screen.width() % 2;
        const double h = screen.height() - screen.height() % 2;
        // The pop-up may get its final size after it is exposed, and the zoom follows the
        // viewport, so the size is awaited first.
        ASSERT_TRUE(QTest::qWaitFor([&] { return full->viewport()->size() == screen.size(); }));
        EXPECT_DOUBLE_EQ(full->currentZoom(), std::min((w - 1) / 1600, (h - 1) / 500));

        // The same key closes it from inside, through the pop-up's event filter.
        QTest::keyClick(full, Qt::Key_F11);
        // The pop-up is hidden, not deleted: the same pointer is used below, where toggling shows
        // it again.
        EXPECT_FALSE(popup->isVisible());
        // Another key does nothing.
        on.view.toggleFullScreen();
        EXPECT_TRUE(popup->isVisible());
        QTest::keyClick(full, Qt::Key_F10);
        EXPECT_TRUE(popup->isVisible());
        on.view.toggleFullScreen();
        EXPECT_FALSE(popup->isVisible());
    }

    TEST(VLDibViewTest, AZoomChangeReceiverMayZoomTheSameViewAgain)
    {
        ViewOn on(QSize(400, 300));
        QStringList order;
        // Lets the receiver zoom once, so that it cannot call itself without end.
        bool inner = false;
        QObject::connect(
            &on.view, &VLDibView::zoomChanged, &on.view,
            [&](double zoom) {
                order.append(QStringLiteral("zoomChanged %1").arg(zoom));
                if (!inner) {
                    inner = true;
                    on.view.applyZoom(3.0, false);
                }
            },
            Qt::DirectConnection);
        QObject::connect(&on.view, &VLDibView::zoomChangedPerc, &on.view,
            [&](double percent) { order.append(QStringLiteral("perc %1").arg(percent)); });
        QObject::connect(&on.view, &VLDibView::dibAreaViewed, &on.view,
            [&] { order.append(QStringLiteral("viewed")); });

        // After the receiver returns, the outer call goes on with its remaining reports but must
        // not set its own zoom again: the view ends at 3.0.
        on.view.applyZoom(2.0, true);
        EXPECT_DOUBLE_EQ(on.view.currentZoom(), 3.0);
        // The inner zoom reports inside the outer zoomChanged, then the outer one finishes.
        EXPECT_EQ(order.join(QStringLiteral(", ")).toStdString(),
            "zoomChanged 2, perc 300, viewed, perc 200, viewed");
    }

    TEST(VLDibViewTest, ZoomLevelsAndLimits)
    {
        ViewOn on(QSize(400, 300));
        // The levels around 1.0 are 1.2 and 0.8. The first zoomOut() below returns to 1.0 and the
        // second goes on to 0.8.
        on.view.zoomIn();
        EXPECT_DOUBLE_EQ(on.view.currentZoom(), 1.2);
        on.view.zoomOut();
        on.view.zoomOut();
        EXPECT_DOUBLE_EQ(on.view.currentZoom(), 0.8);
        on.view.setZoom(100);
        EXPECT_FALSE(on.view.canZoomIn());
        EXPECT_TRUE(on.view.canZoomOut());
        // 1/300 keeps the height at one pixel: no level below it is allowed.
        on.view.applyZoom(0.0001, true);
        EXPECT_DOUBLE_EQ(on.view.currentZoom(), 1.0 / 300);
        EXPECT_FALSE(on.view.canZoomOut());
        // The hint is the zoomed size plus 2 in each direction: 400 / 300 rounds to 1, so both
        // sides are 3.
        EXPECT_EQ(on.view.sizeHint(), QSize(qRound(400.0 / 300) + 2, 1 + 2));
    }

} // namespace

} // namespace VL
