/*
 * Checks how framework bitmaps and progress watches are handed to the curve renderer. Bitmaps are
 * described by imageViewOf or rendered by renderBuffer and sampleCurveSurface, and the results are
 * compared with the bitmaps' own row addresses, with a render made directly on views, or with each
 * other. Pixels are reached through pixelAddress, so neither padding nor the direction of the rows
 * enters a comparison. The watch tests call start before progressRelative: the range must arrive
 * at the watch, and a cancel must come back as a result other than 0.
 */
#include "OXBitmapView.h"

#include "BufferRenderer.h"
#include "CurveSignal.h"
#include "CurveSurfaceSampler.h"
#include "DG_RenderingBuffer.h"
#include "DIBitmap.h"
#include "OXToneCurve.h"
#include "OXWatchProgress.h"
#include "PixelFormat.h"
#include "ProgressWatch.h"
#include "SysCompAutoPtr.h"
#include "VLBaseProgressWatch.h"
#include "VLCreate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace ox_bitmap_view_test {

using namespace VL;

// The pixel format is released when this returns while the bitmap is used on, so callers need not
// keep a format alive. The trailing flag is passed on even without alpha, and the view is expected
// to report it.
SysCompAutoPtr<DIBitmap> makeBitmap(
    int w, int h, VLE_DIB_MODE mode, int depth, bool alpha, bool trailing = true)
{
    SysCompAutoPtr<PixelFormat> format(
        VL_CreatePixelFormat(mode, uint8_t(depth), alpha, false, trailing));
    EXPECT_FALSE(format.isNull());
    SysCompAutoPtr<DIBitmap> dib(VL_CreateDIB(Size(w, h), format, nullptr, nullptr, 0, true));
    EXPECT_FALSE(dib.isNull());
    return dib;
}

/// Fills every byte of every row from its position, so each pixel differs.
void fillBytes(DIBitmap& dib, int bytesPerPixel)
{
    // The sum is cut to a byte, so values wrap at 256: byte 2 of row 1 is 26 + 71 = 97, and byte
    // 20 of row 0 is 260 - 256 = 4. The caller's bytes per pixel must match the bitmap's format,
    // or the loop leaves the row.
    for (int y = 0; y < dib.height(); ++y) {
        uint8_t* row = dib.pixelAddress(y, 0);
        for (int i = 0; i < dib.width() * bytesPerPixel; ++i)
            row[i] = uint8_t(i * 13 + y * 71);
    }
}

// Only the bytes that hold pixels are copied, from row 0 downwards, so two bitmaps with different
// padding or row direction still compare equal when their pictures do.
std::vector<uint8_t> rows(const DIBitmap& dib, int bytesPerPixel)
{
    std::vector<uint8_t> out;
    for (int y = 0; y < dib.height(); ++y) {
        const uint8_t* row = dib.pixelAddress(y, 0);
        out.insert(out.end(), row, row + dib.width() * bytesPerPixel);
    }
    return out;
}

TEST(OXBitmapViewTest, DescribesRgbBitmaps)
{
    struct Case {
        const char* name;
        VLE_DIB_MODE mode;
        int depth;
        bool alpha;
        bool trailing;
    };
    // The cases cover both channel orders and both depths, with and without alpha, and alpha on
    // either side of the colours.
    const Case cases[] = {
        { "RGB 8", VLE_DIB_MODE_RGB, 8, false, true },
        { "BGR 8 trailing alpha", VLE_DIB_MODE_BGR, 8, true, true },
        { "BGR 16 leading alpha", VLE_DIB_MODE_BGR, 16, true, false },
        { "RGB 16", VLE_DIB_MODE_RGB, 16, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SysCompAutoPtr<DIBitmap> dib = makeBitmap(5, 3, c.mode, c.depth, c.alpha, c.trailing);
        const OXImageView v = imageViewOf(*dib);
        ASSERT_TRUE(v.isValid());
        // Equal addresses show that the view points into the bitmap and copies nothing, so the
        // bitmap must outlive it.
        EXPECT_EQ(v.bits, dib->pixelAddress(0, 0));
        // Row 2 is the last of three, so a wrong row step would show here even though the first
        // row agrees.
        EXPECT_EQ(v.row<uint8_t>(2), dib->pixelAddress(2, 0));
        EXPECT_EQ(v.width, 5);
        EXPECT_EQ(v.height, 3);
        EXPECT_EQ(v.bitDepth, c.depth);
        EXPECT_EQ(v.redFirst, c.mode == VLE_DIB_MODE_RGB);
        EXPECT_EQ(v.hasAlpha, c.alpha);
        EXPECT_EQ(v.trailingAlpha, c.trailing);
    }
}

TEST(OXBitmapViewTest, FollowsBottomUpRowsAndRefusesOtherModes)
{
    SysCompAutoPtr<DIBitmap> dib = makeBitmap(4, 3, VLE_DIB_MODE_RGB, 8, false);
    // The direction is changed before the view is taken, since the view has to describe the rows
    // as they now lie.
    ASSERT_EQ(dib->setBottomUp(true), VLE_SUCCESS);
    // The cast selects the overload for a const bitmap, which gives a view whose pixels cannot be
    // written.
    const OXConstImageView v = imageViewOf(static_cast<const DIBitmap&>(*dib));
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(v.row<const uint8_t>(y), dib->pixelAddress(y, 0)) << y;

    SysCompAutoPtr<DIBitmap> grey = makeBitmap(4, 3, VLE_DIB_MODE_GREY, 8, false);
    EXPECT_FALSE(imageViewOf(*grey).isValid());
    // This bitmap has a supported mode, so once its pixels are released their absence is the only
    // reason left for an invalid view.
    SysCompAutoPtr<DIBitmap> empty = makeBitmap(4, 3, VLE_DIB_MODE_RGB, 8, false);
    ASSERT_EQ(empty->cleanup(), VLE_SUCCESS);
    EXPECT_FALSE(imageViewOf(*empty).isValid()) << "no pixels";
}

TEST(OXBitmapViewTest, BitmapConversionMatchesTheViewConversion)
{
    // The buffer gets zero counts on each third diagonal and a spread of thresholds between them,
    // from the argument 31 at x 0, y 1 up to 291 at x 5, y 3. Both untouched and drawn pixels are
    // thus compared.
    DG_RenderingBuffer buffer(6, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            buffer.at(y, x) = (x + y) % 3 == 0 ? 0 : OXToneCurve::threshold(40 * x + 30 * y + 1);
    const TRgba<unsigned int> background(9, 99, 199, 0);
    const TRgba<unsigned int> curve(250, 128, 3, 0);

    for (int depth : { 8, 16 }) {
        SCOPED_TRACE(depth);
        // Four channels take 4 bytes at 8 bits and 8 bytes at 16 bits.
        const int bpp = 4 * depth / 8;
        SysCompAutoPtr<DIBitmap> in = makeBitmap(6, 4, VLE_DIB_MODE_BGR, depth, true, false);
        SysCompAutoPtr<DIBitmap> out = makeBitmap(6, 4, VLE_DIB_MODE_BGR, depth, true, false);
        SysCompAutoPtr<DIBitmap> expected = makeBitmap(6, 4, VLE_DIB_MODE_BGR, depth, true, false);
        fillBytes(*in, bpp);
        if (depth == 16) {
            // Keep 16-bit samples on the 0..32768 scale.
            for (int y = 0; y < 4; ++y) {
                // The modulus is 32769 so that 32768 itself stays possible: 40000 becomes 7231 and
                // 32768 is kept.
                uint16_t* row = reinterpret_cast<uint16_t*>(in->pixelAddress(y, 0));
                for (int i = 0; i < 6 * 4; ++i)
                    row[i] = uint16_t(row[i] % 32769);
            }
        }

        // These colours describe the same render as the arguments of renderBuffer below. The two
        // must change together, or the comparison means nothing.
        RenderColors colors;
        colors.colorBoost = 0.25f;
        colors.useSource = true;
        TRgbQuad<unsigned int> bg16;
        TRgbQuad<unsigned int> curve16;
        // The direct 16-bit call needs colours already on the 0..32768 scale, while renderBuffer
        // is given the 8-bit colours at both depths. Equal results show that it does this scaling
        // itself.
        colors.background
            = depth == 8 ? background : TRgba<unsigned int>(VL_CastRgbaFFto8000(background, bg16));
        colors.curve
            = depth == 8 ? curve : TRgba<unsigned int>(VL_CastRgbaFFto8000(curve, curve16));
        if (depth == 8)
            renderBuffer8(buffer, imageViewOf(static_cast<const DIBitmap&>(*in)),
                imageViewOf(*expected), colors, nullptr);
        else
            renderBuffer16(buffer, imageViewOf(static_cast<const DIBitmap&>(*in)),
                imageViewOf(*expected), colors, nullptr);

        renderBuffer(buffer, *in, *out, 0.25f, background, curve, true, false, nullptr);
        EXPECT_EQ(rows(*out, bpp), rows(*expected, bpp));
    }
}

TEST(OXBitmapViewTest, TheConversionReportsEveryRowToTheWatch)
{
    // The buffer is left as created, with a count of 0 throughout. The curve colour passed below
    // must then not appear in the output.
    DG_RenderingBuffer buffer(3, 4);
    SysCompAutoPtr<DIBitmap> in = makeBitmap(3, 4, VLE_DIB_MODE_RGB, 8, false);
    SysCompAutoPtr<DIBitmap> out = makeBitmap(3, 4, VLE_DIB_MODE_RGB, 8, false);
    fillBytes(*in, 3);
    SysCompAutoPtr<ProgressWatch> watch(VL_CreateProgressWatch(0, nullptr));
    ASSERT_FALSE(watch.isNull());
    renderBuffer(buffer, *in, *out, -1.0f, TRgba<unsigned int>(), TRgba<unsigned int>(0, 0, 64, 0),
        true, false, watch);
    // The range is the number of rows, 4, and the position ends on it, so no row went unreported.
    EXPECT_EQ(watch->total(), 4);
    EXPECT_EQ(watch->current(), 4);
    EXPECT_EQ(rows(*out, 3), rows(*in, 3)) << "count 0 keeps the source";
}

TEST(OXBitmapViewTest, TheWatchAdapterCarriesTheCancelBack)
{
    SysCompAutoPtr<ProgressWatch> watch(VL_CreateProgressWatch(0, nullptr));
    ASSERT_FALSE(watch.isNull());
    // Without a watch the adapter offers no progress object, and renderers are then called with
    // null.
    OXWatchProgress none(nullptr);
    EXPECT_EQ(none.progress(), nullptr);
    OXWatchProgress progress(watch);
    ASSERT_EQ(progress.progress(), &progress);
    progress.start(7);
    EXPECT_EQ(watch->total(), 7);
    // A result of 0 means go on. After the cancel the same call must give another value, which
    // tells the renderer to stop.
    EXPECT_EQ(progress.progressRelative(2), 0);
    watch->cancel();
    EXPECT_NE(progress.progressRelative(1), 0);
}

/// A framework watch that is cancelled from elsewhere right after the first time it is asked
/// whether a cancel is pending: the moment a stage's start reads the request before it sets
/// the range.
class CancelledAfterAsking : public VLBaseProgressWatch {
public:
    bool cancelRequested() const override
    {
        // The state is read before the cancel is placed, and that older answer is returned. The
        // first caller hears that nothing is pending although a cancel has just arrived.
        const bool pending = VLBaseProgressWatch::cancelRequested();
        // The exchange lets only the first call cancel, and it sets the flag before cancelling, so
        // a nested question could not cancel again. The cast is needed because the question is
        // const.
        if (!m_asked.exchange(true))
            const_cast<CancelledAfterAsking*>(this)->cancel();
        return pending;
    }

private:
    // Mutable because it changes inside a const method.
    mutable std::atomic<bool> m_asked { false };
};

TEST(OXBitmapViewTest, ACancelAsTheRangeIsSetIsNotLost)
{
    CancelledAfterAsking watch;
    OXWatchProgress progress(&watch);
    // The cancel lands inside this call. The range must still be set, and setting it must not wipe
    // out the request, which the next report has to return.
    progress.start(7);
    EXPECT_EQ(watch.total(), 7);
    EXPECT_NE(progress.progressRelative(1), 0);
    EXPECT_TRUE(progress.cancelled());
}

TEST(SamplerOverBitmapsTest, BothChannelOrdersHoldTheSameColours)
{
    // The same render into mode 2 and mode 3 bitmaps: red first in one, blue first in the
    // other, the same colours. A framework watch sees the rasterisation's range first and,
    // on a second run from the cache, only the conversion's.
    MasterParams params;
    params.rendering.quality = 0;
    // The three channels differ from each other, here and in the background, so exchanging red and
    // blue would change the result.
    params.rendering.curveColor = TRgba<unsigned int>(200, 90, 10, 0);
    params.rendering.colorizeBackground = true;
    params.rendering.backgroundColor = TRgba<unsigned int>(5, 6, 7, 0);
    const CurveSignal s = curveSurfaceSignal(params.generator.curve1);
    std::vector<uint8_t> pixels[2];
    for (VLE_DIB_MODE mode : { VLE_DIB_MODE_RGB, VLE_DIB_MODE_BGR }) {
        SCOPED_TRACE(mode);
        SysCompAutoPtr<PixelFormat> format(VL_CreatePixelFormat(mode, 8, false, false, true));
        SysCompAutoPtr<DIBitmap> in(VL_CreateDIB(Size(40, 30), format, nullptr, nullptr, 0, true));
        SysCompAutoPtr<DIBitmap> out(VL_CreateDIB(Size(40, 30), format, nullptr, nullptr, 0, true));
        ASSERT_FALSE(in.isNull());
        ASSERT_FALSE(out.isNull());
        // The buffer and the cache are new for each mode, so the first run below has to rasterise
        // both times and cannot reuse the other mode's work.
        DG_RenderingBuffer buffer(40, 30);
        RenderCacheState cache;
        SysCompAutoPtr<ProgressWatch> watch(VL_CreateProgressWatch(0, nullptr));
        ASSERT_FALSE(watch.isNull());
        OXWatchProgress progress(watch);
        SamplerTarget target = samplerTarget(&buffer, *in, *out, &cache);
        ASSERT_TRUE(sampleCurveSurface(
            axisVectorX(s), axisVectorY(s), params, target, progress.progress()));
        EXPECT_EQ(watch->total(), 191);
        // The same call with the same target finds its result in the cache. The range is then 30,
        // one step for each row of the conversion, instead of the 191 of the full run.
        ASSERT_TRUE(sampleCurveSurface(
            axisVectorX(s), axisVectorY(s), params, target, progress.progress()));
        EXPECT_EQ(watch->total(), 30);

        std::vector<uint8_t>& rgb = pixels[mode == VLE_DIB_MODE_RGB ? 0 : 1];
        for (int y = 0; y < 30; ++y) {
            const uint8_t* row = out->pixelAddress(y, 0);
            for (int x = 0; x < 40; ++x) {
                // A pixel has 3 bytes without alpha. The blue-first pixels are turned round while
                // they are collected, so both lists hold red, green, blue.
                const uint8_t* p = row + 3 * x;
                if (mode == VLE_DIB_MODE_RGB)
                    rgb.insert(rgb.end(), { p[0], p[1], p[2] });
                else
                    rgb.insert(rgb.end(), { p[2], p[1], p[0] });
            }
        }
    }
    EXPECT_EQ(pixels[0], pixels[1]);
    // Equality alone would also hold for two empty pictures. Finding the value 5, the background's
    // red, shows that something was drawn.
    EXPECT_NE(std::count(pixels[0].begin(), pixels[0].end(), uint8_t(5)), 0) << "background";
}

} // namespace
