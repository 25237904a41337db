// The working copy on its own: which bitmap holds the last complete result, when it is copied
// out of the destination, and that what it puts back is exact.

#include "CEM_WorkingCopy.h"

#include "ExecutionTestSupport.h"

#include "DIBitmap.h"
#include "SysCompAutoPtr.h"

#include <gtest/gtest.h>

namespace VL {
namespace cem_working_copy_test {

    using Holds = CEM_WorkingCopy::Holds;
    using VL::Test::differences;
    using VL::Test::makeGreyImage;
    using VL::Test::setPixel;

    /// Writes a render's worth of new values over `rect` of the bitmap.
    void scribble(DIBitmap& dib, const QRect& rect, uint16_t base)
    {
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                setPixel(dib, x, y, uint16_t(base + x * 7 + y * 13));
    }

    Rect areaOf(const QRect& r) { return Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1); }

    TEST(CEM_WorkingCopyTest, SharesTheSourceThenTheCompleteDestinationAndCopiesItOutBeforeAWrite)
    {
        // More than a megabyte of 16-bit grey: the copy-out runs in row bands.
        const QRect all(0, 0, 1203, 901);
        SysCompAutoPtr<DIBitmap> source = makeGreyImage(1203, 901, true);
        SysCompAutoPtr<DIBitmap> destination = makeGreyImage(1203, 901, false);
        CEM_WorkingCopy working;
        ASSERT_TRUE(working.bind(*source, *destination));
        EXPECT_EQ(working.holds(), Holds::Source);
        EXPECT_EQ(working.pixels(), static_cast<DIBitmap*>(source));
        EXPECT_EQ(working.destination(), static_cast<DIBitmap*>(destination));

        // The source is never written: a render needs no copy of it.
        EXPECT_EQ(working.beforeDestinationWrite(), VLE_SUCCESS);
        EXPECT_EQ(working.holds(), Holds::Source);
        scribble(*destination, all, 100);
        const QRect stale(5, 300, 1000, 601);
        ASSERT_EQ(working.restore(areaOf(stale)), VLE_SUCCESS);
        EXPECT_EQ(differences(*destination, *source, stale), "");
        EXPECT_NE(differences(*destination, *source, QRect(0, 0, 1203, 300)), "")
            << "only the area asked for";

        // A complete result: the destination holds it, and putting it back changes nothing.
        scribble(*destination, all, 200);
        working.keepDestination();
        EXPECT_EQ(working.holds(), Holds::Destination);
        EXPECT_EQ(working.pixels(), static_cast<DIBitmap*>(destination));
        SysCompAutoPtr<DIBitmap> complete(VL_CloneDIB(*destination, true));
        EXPECT_EQ(working.restore(areaOf(all)), VLE_SUCCESS);
        EXPECT_EQ(differences(*destination, *complete, all), "");

        // The next render: copied out first, then every band overwritten and put back exactly,
        // the last row included.
        ASSERT_EQ(working.beforeDestinationWrite(), VLE_SUCCESS);
        EXPECT_EQ(working.holds(), Holds::Own);
        ASSERT_NE(working.pixels(), nullptr);
        EXPECT_NE(working.pixels(), static_cast<DIBitmap*>(destination));
        EXPECT_EQ(working.beforeDestinationWrite(), VLE_SUCCESS) << "a strip of the same render";
        scribble(*destination, all, 300);
        ASSERT_EQ(working.restore(areaOf(all)), VLE_SUCCESS);
        EXPECT_EQ(differences(*destination, *complete, all), "");

        // Completed again: the own pixels go, and the new result is the one kept.
        scribble(*destination, all, 400);
        working.keepDestination();
        EXPECT_EQ(working.holds(), Holds::Destination);
        SysCompAutoPtr<DIBitmap> newer(VL_CloneDIB(*destination, true));
        ASSERT_EQ(working.beforeDestinationWrite(), VLE_SUCCESS);
        scribble(*destination, all, 500);
        ASSERT_EQ(working.restore(areaOf(all)), VLE_SUCCESS);
        EXPECT_EQ(differences(*destination, *newer, all), "");
    }

    TEST(CEM_WorkingCopyTest, ASourceOverTheDestinationsBufferIsCopiedAtOnce)
    {
        SysCompAutoPtr<DIBitmap> destination = makeGreyImage(40, 30, true);
        SysCompAutoPtr<DIBitmap> before(VL_CloneDIB(*destination, true));
        CEM_WorkingCopy working;
        ASSERT_TRUE(working.bind(*destination, *destination));
        EXPECT_EQ(working.holds(), Holds::Own);
        scribble(*destination, QRect(0, 0, 40, 30), 9);
        ASSERT_EQ(working.restore(Rect(0, 0, 40, 30)), VLE_SUCCESS);
        EXPECT_EQ(differences(*destination, *before, QRect(0, 0, 40, 30)), "");
    }

    TEST(CEM_WorkingCopyTest, TheFinalRenderLosesOnlyAResultTheDestinationHolds)
    {
        // A render that may lose the last complete result copies nothing out: a result in the
        // destination is lost (nothing to restore) until the next complete one; a result
        // elsewhere is kept and restored as before.
        struct Case {
            const char* name;
            bool sourceOverDestination;
            bool completed;
            Holds before;
            Holds after;
        };
        const Case cases[] = {
            { "the source's pixels", false, false, Holds::Source, Holds::Source },
            { "a complete result in the destination", false, true, Holds::Destination,
                Holds::Lost },
            { "the copy's own pixels", true, false, Holds::Own, Holds::Own },
        };
        const QRect all(0, 0, 40, 30);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SysCompAutoPtr<DIBitmap> source = makeGreyImage(40, 30, true);
            SysCompAutoPtr<DIBitmap> separate = makeGreyImage(40, 30, false);
            DIBitmap& destination = c.sourceOverDestination ? *source : *separate;
            CEM_WorkingCopy working;
            ASSERT_TRUE(working.bind(*source, destination));
            if (c.completed) {
                scribble(destination, all, 50);
                working.keepDestination();
            }
            ASSERT_EQ(working.holds(), c.before);
            SysCompAutoPtr<DIBitmap> kept(VL_CloneDIB(*working.pixels(), true));

            ASSERT_EQ(working.dropBeforeDestinationWrite(), VLE_SUCCESS);
            EXPECT_EQ(working.holds(), c.after);
            EXPECT_EQ(working.dropBeforeDestinationWrite(), VLE_SUCCESS) << "a strip of it";
            scribble(destination, all, 900);
            SysCompAutoPtr<DIBitmap> written(VL_CloneDIB(destination, true));
            if (c.after == Holds::Lost) {
                EXPECT_EQ(working.pixels(), nullptr);
                EXPECT_EQ(working.restore(areaOf(all)), VLE_NOT_READY);
                EXPECT_EQ(differences(destination, *written, all), "") << "the rows stay";
                EXPECT_EQ(working.beforeDestinationWrite(), VLE_SUCCESS) << "nothing to copy";
            } else {
                ASSERT_EQ(working.restore(areaOf(all)), VLE_SUCCESS);
                EXPECT_EQ(differences(destination, *kept, all), "");
            }

            // The next complete result is kept again, whatever was lost.
            scribble(destination, all, 1200);
            working.keepDestination();
            EXPECT_EQ(working.holds(), Holds::Destination);
            EXPECT_EQ(working.pixels(), &destination);
        }
        CEM_WorkingCopy unbound;
        EXPECT_EQ(unbound.dropBeforeDestinationWrite(), VLE_NOT_READY);
        EXPECT_EQ(unbound.holds(), Holds::Nothing);
    }

    TEST(CEM_WorkingCopyTest, UnboundOrMismatchedHoldsNothing)
    {
        SysCompAutoPtr<DIBitmap> source = makeGreyImage(40, 30, true);
        SysCompAutoPtr<DIBitmap> destination = makeGreyImage(40, 30, false);
        SysCompAutoPtr<DIBitmap> smaller = makeGreyImage(40, 29, false);
        CEM_WorkingCopy working;
        EXPECT_EQ(working.holds(), Holds::Nothing);
        EXPECT_EQ(working.pixels(), nullptr);
        EXPECT_EQ(working.restore(Rect(0, 0, 4, 4)), VLE_NOT_READY);
        EXPECT_EQ(working.beforeDestinationWrite(), VLE_NOT_READY);
        working.keepDestination();
        EXPECT_EQ(working.holds(), Holds::Nothing) << "nothing to keep while unbound";

        EXPECT_FALSE(working.bind(*smaller, *destination));
        EXPECT_EQ(working.holds(), Holds::Nothing);
        EXPECT_EQ(working.destination(), nullptr);

        ASSERT_TRUE(working.bind(*source, *destination));
        working.keepDestination();
        ASSERT_EQ(working.beforeDestinationWrite(), VLE_SUCCESS);
        working.release();
        EXPECT_EQ(working.holds(), Holds::Nothing);
        EXPECT_EQ(working.pixels(), nullptr);
        EXPECT_EQ(working.restore(Rect(0, 0, 4, 4)), VLE_NOT_READY);
    }

} // namespace
} // namespace VL
