// The rectangle bookkeeping on its own, without a worker: how a request becomes a piece, when a
// running piece is kept, and what the restore copy puts back.

#include "CEM_ActionsProvider.h"

#include "CEM_WorkingCopy.h"
#include "ExecutionTestSupport.h"

#include "DIBitmap.h"
#include "SysCompAutoPtr.h"

#include <gtest/gtest.h>

#include <optional>

namespace VL {
namespace cem_actions_provider_test {

    using VL::Test::makeGreyImage;
    using VL::Test::RecordingListener;
    using VL::Test::text;

    // The rest of the running piece is its area times the percentage still to do, and it exceeds
    // the request only when it is larger than 1.5 times the request's area. Scaled to whole
    // numbers, that compares area x (100 - percent) with area x 150: 20000 x 38 = 760000 is above
    // 5000 x 150 = 750000, while 20000 x 37 = 740000 is not.
    TEST(CEM_ActionsProviderTest, RestOfTheRunningPieceAgainstTheRequest)
    {
        struct Case {
            const char* name;
            QRect running;
            QRect request;
            int percent;
            bool exceeds;
        };
        // The last two rows need arithmetic wider than a 32-bit int: 30 million x 100 is 3.0
        // billion, against 2.4 billion for 16 million x 150 and 3.15 billion for 21 million x 150.
        // The limit of an int is about 2.15 billion, so a wrapped product could turn either answer
        // round.
        const Case cases[] = {
            // 20000 pixels, 38 % of them left: 7600 against 1.5 x 5000.
            { "62 % done: rest 7600 of 7500", QRect(0, 0, 200, 100), QRect(0, 0, 100, 50), 62,
                true },
            { "63 % done: rest 7400 of 7500", QRect(0, 0, 200, 100), QRect(0, 0, 100, 50), 63,
                false },
            { "a negative percentage counts as none done", QRect(0, 0, 200, 100),
                QRect(0, 0, 100, 90), -20, true },
            { "over 100 % counts as all done", QRect(0, 0, 200, 100), QRect(0, 0, 1, 1), 180,
                false },
            // 30 Mpx x 100 and 16 Mpx x 150 both overflow an int.
            { "30 Mpx left against 16 Mpx", QRect(0, 0, 10000, 3000), QRect(0, 0, 4000, 4000), 0,
                true },
            { "30 Mpx left against 21 Mpx", QRect(0, 0, 10000, 3000), QRect(0, 0, 4000, 5250), 0,
                false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(
                CEM_ActionsProvider::rectAreaExceeds(c.running, c.request, c.percent), c.exceeds);
        }
    }

    /// A provider bound to a 600 x 300 destination with a working copy over a source.
    class ProviderFixture {
    public:
        // The two bitmaps have the same size but different pixels, which lets a test tell a
        // restored area from a rendered one. The checks are EXPECT because gtest's ASSERT macros
        // return from the function and cannot be used in a constructor.
        explicit ProviderFixture(int width = 600, int height = 300)
            : destination(makeGreyImage(width, height, false))
            , source(makeGreyImage(width, height, true))
        {
            EXPECT_TRUE(working.bind(*source, *destination));
            EXPECT_TRUE(provider.bindImages(destination, &working));
        }

        /// Makes `rect` the valid area, as a finished replace.
        void makeValid(const QRect& rect)
        {
            // The replace flag makes the plan independent of what was valid before. The rectangle
            // has to lie inside the destination, as a clipped one would fail the last check. A
            // failing ASSERT leaves only this helper, not the test that called it.
            ASSERT_TRUE(provider.prepareArea(&listener, rect, true, 0, false));
            ASSERT_TRUE(provider.beginPiece(rect));
            provider.finishPiece();
            ASSERT_EQ(provider.validArea(), rect);
        }
        /// Makes `rect` the current piece, as a strip that began and runs.
        void makeRunning(const QRect& rect)
        {
            // Without the replace flag the planned piece depends on the valid area, so the
            // rectangle must be one that comes out unchanged: anything inside the destination
            // while nothing is valid, or else a strip that adjoins the valid area along a full
            // side. The piece is left unfinished on purpose.
            ASSERT_TRUE(provider.prepareArea(&listener, rect, false, 0, false));
            ASSERT_TRUE(provider.beginPiece(rect));
            ASSERT_EQ(provider.currentPiece(), rect) << text(provider.currentPiece());
        }

        // Members are destroyed in reverse order: the provider goes first, then the listener and
        // the working copy it was given, and the bitmaps last.
        SysCompAutoPtr<DIBitmap> destination;
        /// The working copy starts from it.
        SysCompAutoPtr<DIBitmap> source;
        CEM_WorkingCopy working;
        RecordingListener listener;
        CEM_ActionsProvider provider;
    };

    // The plan is made in prepareArea and becomes the current piece in beginPiece. An extension
    // must leave the valid area a rectangle, so it is a band along one full side of it, and it is
    // chosen only while it costs no more than 1.5 times the request.
    TEST(CEM_ActionsProviderTest, RequestsBecomePieces)
    {
        struct Case {
            const char* name;
            QRect valid; ///< null: nothing valid
            QRect running; ///< null: nothing running
            QRect request;
            bool replace;
            int percent;
            bool wholeOnly;
            /// The piece and how it is rendered; none when nothing is to render.
            std::optional<std::pair<QRect, CEM_ActionsProvider::Mode>> expected;
        };
        using M = CEM_ActionsProvider;
        const QRect bounds(0, 0, 600, 300);
        // Worked costs for the bands: below the wide area 600 x 50 = 30000 stays under 1.5 x
        // 30000, so it extends; for the 10 x 100 request the same band is far above 1500, so it
        // replaces. Across the wide gap 100 x 100 = 10000 exceeds 7500, while across the small one
        // 100 x 60 = 6000 does not. A diagonal move leaves an L-shaped remainder, which no single
        // band covers.
        const Case cases[] = {
            { "first request: nothing valid, so the piece replaces", {}, {},
                QRect(100, 100, 100, 100), false, 0, false,
                { { QRect(100, 100, 100, 100), M::Replace } } },
            { "the request is clipped to the destination", {}, {}, QRect(-50, -20, 100, 100), false,
                0, false, { { QRect(0, 0, 50, 80), M::Replace } } },
            { "inside the valid area with nothing running: nothing", QRect(0, 0, 300, 300), {},
                QRect(10, 10, 50, 50), false, 0, false, std::nullopt },
            { "a settings change replaces even a valid area", QRect(0, 0, 300, 300), {},
                QRect(10, 10, 50, 50), true, 0, false, { { QRect(10, 10, 50, 50), M::Replace } } },
            { "pan right by 50: the missing column", QRect(100, 100, 100, 100), {},
                QRect(150, 100, 100, 100), false, 0, false,
                { { QRect(200, 100, 50, 100), M::Extend } } },
            { "pan up by 30: the missing rows", QRect(100, 100, 100, 100), {},
                QRect(100, 70, 100, 100), false, 0, false,
                { { QRect(100, 70, 100, 30), M::Extend } } },
            // Merged with the valid area the extension must leave only rendered pixels: the band
            // spans the valid area's width, not the piece's.
            { "narrow piece below a wide valid area: the full-width band", QRect(0, 0, 600, 100),
                {}, QRect(100, 50, 300, 100), false, 0, false,
                { { QRect(0, 100, 600, 50), M::Extend } } },
            { "band dearer than 1.5 pieces: replace", QRect(0, 0, 600, 100), {},
                QRect(0, 50, 10, 100), false, 0, false, { { QRect(0, 50, 10, 100), M::Replace } } },
            // The gap between the valid area and a piece further down is not rendered by the
            // piece: either it is part of the extension or the piece replaces.
            { "piece beyond a gap: replace", QRect(0, 0, 100, 100), {}, QRect(0, 150, 100, 50),
                false, 0, false, { { QRect(0, 150, 100, 50), M::Replace } } },
            { "piece beyond a small gap: the gap is rendered too", QRect(0, 0, 100, 100), {},
                QRect(0, 110, 100, 50), false, 0, false,
                { { QRect(0, 100, 100, 60), M::Extend } } },
            { "diagonal move: replace", QRect(100, 100, 100, 100), {}, QRect(150, 150, 100, 100),
                false, 0, false, { { QRect(150, 150, 100, 100), M::Replace } } },
            { "whole-only context: the whole destination", {}, {}, QRect(10, 10, 5, 5), false, 0,
                true, { { bounds, M::Replace } } },
            { "whole-only context, all valid: nothing", bounds, {}, QRect(10, 10, 5, 5), false, 0,
                true, std::nullopt },
            { "inside the running piece, little of it left: kept", {}, QRect(0, 0, 200, 100),
                QRect(10, 10, 100, 50), false, 70, false, std::nullopt },
            { "inside the running piece, much of it left: the request instead", {},
                QRect(0, 0, 200, 100), QRect(10, 10, 100, 50), false, 50, false,
                { { QRect(10, 10, 100, 50), M::Replace } } },
            { "covered by the valid area and the running piece: nothing", QRect(0, 0, 300, 300),
                QRect(300, 0, 100, 300), QRect(280, 0, 40, 50), false, 95, false, std::nullopt },
            // The running strip's rest exceeds the request, but all of the request is valid:
            // stopping the strip would render nothing.
            { "valid already while a large strip runs: nothing", QRect(0, 0, 300, 300),
                QRect(300, 0, 300, 300), QRect(10, 10, 20, 20), false, 0, false, std::nullopt },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // A new fixture for each case, so neither a valid area nor a running piece carries
            // over.
            ProviderFixture f;
            if (!c.valid.isNull())
                f.makeValid(c.valid);
            // Comes after makeValid, which finishes its own piece and would otherwise end the
            // running one; the strip is also planned against the valid area set there.
            if (!c.running.isNull())
                f.makeRunning(c.running);
            // The percentage tells how far the running piece has got. For a 200 x 100 piece and a
            // 100 x 50 request, 70 % done leaves 6000 pixels against 7500 and the piece is kept;
            // 50 % done leaves 10000 and the request takes its place.
            const bool planned
                = f.provider.prepareArea(&f.listener, c.request, c.replace, c.percent, c.wholeOnly);
            ASSERT_EQ(planned, c.expected.has_value());
            if (!planned) {
                // A refused plan must leave nothing to begin, even when the fixture has a piece
                // running.
                EXPECT_FALSE(f.provider.beginPiece(c.request)) << "nothing was planned";
                continue;
            }
            ASSERT_TRUE(f.provider.beginPiece(c.request));
            EXPECT_EQ(text(f.provider.currentPiece()), text(c.expected->first));
            EXPECT_EQ(f.provider.currentMode(), c.expected->second);
        }
    }

    // Covers both ways a finished piece changes the valid area. An extension is united with it:
    // the strip at x = 200, 50 wide, turns 100 x 100 into 150 x 100. A replace discards the old
    // area, even where the new piece did not touch it.
    TEST(CEM_ActionsProviderTest, FinishedPiecesGrowOrReplaceTheValidArea)
    {
        ProviderFixture f;
        f.makeValid(QRect(100, 100, 100, 100));
        ASSERT_TRUE(
            f.provider.prepareArea(&f.listener, QRect(150, 100, 100, 100), false, 0, false));
        ASSERT_TRUE(f.provider.beginPiece(QRect(150, 100, 100, 100)));
        f.provider.finishPiece();
        EXPECT_EQ(text(f.provider.validArea()), text(QRect(100, 100, 150, 100)));
        EXPECT_TRUE(f.provider.currentPiece().isNull());

        ASSERT_TRUE(f.provider.prepareArea(&f.listener, QRect(0, 0, 50, 50), true, 0, false));
        // The rectangle given to beginPiece is what the user sees, not the piece: the piece
        // planned above is 50 x 50 at the origin, and that is what becomes valid.
        ASSERT_TRUE(f.provider.beginPiece(QRect(120, 120, 10, 10)));
        f.provider.finishPiece();
        EXPECT_EQ(text(f.provider.validArea()), text(QRect(0, 0, 50, 50)));
    }

    // Old pixels stay while the view lies wholly inside the valid area, since the user still sees
    // a complete picture there. Otherwise the area that would look stale is copied back from the
    // restore copy, here the source, and the listener is told once.
    TEST(CEM_ActionsProviderTest, RestoreCopyPutsBackWhatTheUserWouldSeeStale)
    {
        const QRect valid(100, 100, 100, 100);
        // A failed render's piece is the strip right of the valid area.
        struct Case {
            const char* name;
            bool cancel; ///< a failed render (endPiece) rather than a replace
            QRect visible;
            QRect restored; ///< null: nothing put back
        };
        // In the first row the whole former valid area is put back, not the view. In the third the
        // view and the failed strip are the same rectangle.
        const Case cases[] = {
            { "replace, the view outside the valid area", false, QRect(400, 100, 100, 100), valid },
            { "replace, the view inside the valid area", false, QRect(120, 120, 50, 50), {} },
            { "failed render, the view not valid", true, QRect(200, 100, 100, 100),
                QRect(200, 100, 100, 100) },
            { "failed render, the view valid", true, QRect(120, 120, 50, 50), {} },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ProviderFixture f;
            f.makeValid(valid);
            // The destination differs from the restore copy everywhere.
            ASSERT_FALSE(VL::Test::differences(*f.destination, *f.source, valid).empty());
            if (c.cancel) {
                f.makeRunning(QRect(200, 100, 100, 100));
                // The valid area is unaffected by the failure, because the strip lies beside it
                // and was never united with it.
                f.provider.endPiece(c.visible);
                EXPECT_TRUE(f.provider.currentPiece().isNull());
                EXPECT_EQ(f.provider.validArea(), valid) << "a failed render leaves it";
            } else {
                ASSERT_TRUE(f.provider.prepareArea(&f.listener, c.visible, true, 0, false));
                ASSERT_TRUE(f.provider.beginPiece(c.visible));
                // The valid area is given up as soon as the replace begins, not when it finishes,
                // since the render may overwrite any of it from then on.
                EXPECT_TRUE(f.provider.validArea().isNull());
            }
            // The listener has been recording since the fixture was built, so an empty list also
            // shows that makeValid reported nothing.
            std::vector<VL::Test::Heard> heard = f.listener.heard();
            if (c.restored.isNull()) {
                EXPECT_TRUE(heard.empty());
                continue;
            }
            ASSERT_EQ(heard.size(), 1u);
            EXPECT_EQ(heard[0].kind, VL::Test::Heard::Area);
            // QRect::right() and bottom() name the last pixel inside, whereas this Rect is
            // expected to end one past it. For the valid area right() is 199 and the expected edge
            // is 200.
            EXPECT_EQ(heard[0].area,
                Rect(c.restored.left(), c.restored.top(), c.restored.right() + 1,
                    c.restored.bottom() + 1));
            EXPECT_EQ(VL::Test::differences(*f.destination, *f.source, c.restored), "");
        }
    }

    TEST(CEM_ActionsProviderTest, ViewZoomedOutBeyondTheImageCountsOnlyTheImage)
    {
        // Reaches past the 600 x 300 image on all four sides. Compared unclipped, it could never
        // lie inside a valid area, and even a fully valid image would be restored.
        const QRect zoomedOut(-50, -40, 700, 380);
        struct Case {
            const char* name;
            QRect valid;
            bool restored;
        };
        const Case cases[] = {
            { "all of the image valid", QRect(0, 0, 600, 300), false },
            { "part of it valid", QRect(0, 0, 600, 200), true },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ProviderFixture f;
            f.makeValid(c.valid);
            ASSERT_TRUE(f.provider.prepareArea(&f.listener, zoomedOut, true, 0, false));
            ASSERT_TRUE(f.provider.beginPiece(zoomedOut));
            // With only 200 of the 300 rows valid, the clipped view still shows rows that are not,
            // so one restore is reported. The piece is the whole image either way.
            EXPECT_EQ(f.listener.heard().size(), c.restored ? 1u : 0u);
            EXPECT_EQ(text(f.provider.currentPiece()), text(QRect(0, 0, 600, 300)));
        }
    }

    // The restore copy starts as the source and switches to the rendered result only when the
    // valid area covers the whole destination, so a later failure falls back to the last complete
    // picture.
    TEST(CEM_ActionsProviderTest, TheWholeValidDestinationBecomesTheRestoreCopy)
    {
        ProviderFixture f(40, 30);
        // Stands for a rendered pixel: the value 7 has to come back after the failed replace
        // below.
        VL::Test::setPixel(*f.destination, 3, 4, 7);
        f.makeValid(QRect(0, 0, 40, 20));
        EXPECT_EQ(f.working.holds(), CEM_WorkingCopy::Holds::Source)
            << "kept only once all of it is valid";
        ASSERT_TRUE(f.provider.prepareArea(&f.listener, QRect(0, 0, 40, 30), false, 0, false));
        ASSERT_TRUE(f.provider.beginPiece(QRect(0, 0, 40, 30)));
        // Rows 0 to 19 are valid already, so only the last ten are rendered, and finishing them
        // completes the destination.
        EXPECT_EQ(text(f.provider.currentPiece()), text(QRect(0, 20, 40, 10)));
        f.provider.finishPiece();
        EXPECT_EQ(f.working.holds(), CEM_WorkingCopy::Holds::Destination);
        // Taken before the failing render changes pixels, so it can serve as the expected result.
        SysCompAutoPtr<DIBitmap> complete(VL_CloneDIB(*f.destination, true));

        // A replace that the render overwrites and that then fails gets the complete result
        // back, not the source.
        ASSERT_TRUE(f.provider.prepareArea(&f.listener, QRect(0, 0, 40, 30), true, 0, false));
        ASSERT_TRUE(f.provider.beginPiece(QRect(0, 0, 40, 30)));
        // Has to come after beginPiece and before the first changed pixel: once the destination is
        // overwritten, the complete result can no longer be read from it.
        ASSERT_EQ(f.working.beforeDestinationWrite(), VLE_SUCCESS);
        VL::Test::setPixel(*f.destination, 3, 4, 9);
        // The last pixel of the image lies in the extension, while the one above lies in the part
        // rendered first, so the restore has to cover both.
        VL::Test::setPixel(*f.destination, 39, 29, 9);
        // Beginning the replace emptied the valid area, so the view counts as not valid and the
        // whole piece is put back.
        f.provider.endPiece(QRect(0, 0, 40, 30));
        EXPECT_EQ(VL::Test::differences(*f.destination, *complete, QRect(0, 0, 40, 30)), "");
        EXPECT_NE(VL::Test::differences(*f.destination, *f.source, QRect(0, 0, 40, 30)), "");
    }

    // A working copy is accepted only if it is bound to the very bitmap given as the destination.
    // The other bitmap is made with the same arguments, so equal size and pixels are not enough.
    TEST(CEM_ActionsProviderTest, BindingNeedsARestoreCopyOfTheDestination)
    {
        CEM_ActionsProvider provider;
        SysCompAutoPtr<DIBitmap> destination = makeGreyImage(40, 30, false);
        SysCompAutoPtr<DIBitmap> other = makeGreyImage(40, 30, false);
        SysCompAutoPtr<DIBitmap> source = makeGreyImage(40, 30, true);
        CEM_WorkingCopy ofAnother;
        ASSERT_TRUE(ofAnother.bind(*source, *other));
        EXPECT_FALSE(provider.bindImages(destination, &ofAnother))
            << "restores would write another bitmap";
        EXPECT_FALSE(provider.prepareArea(nullptr, QRect(0, 0, 10, 10), true, 0, false))
            << "unbound after a failed binding";
        // A destination is required, but the working copy is optional, as the next line shows.
        // That call also shows that a provider can be bound after failed attempts, with its bounds
        // taken from the destination's size.
        EXPECT_FALSE(provider.bindImages(nullptr, nullptr));
        EXPECT_TRUE(provider.bindImages(destination, nullptr));
        EXPECT_EQ(provider.bounds(), QRect(0, 0, 40, 30));
    }

} // namespace
} // namespace VL
