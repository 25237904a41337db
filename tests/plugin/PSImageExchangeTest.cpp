/*
 * Exercises the copying of pixels between a host's tile buffers and the processing bitmaps,
 * together with the mask, tiling and page-release helpers around it. Small images are built from
 * literal samples or formulas, one exchange function runs, and the bytes are compared with worked
 * numbers, with a separate DIBitmap::copy of the render, or with a second way of doing the same
 * job. Write-backs start from a buffer that already holds the document's samples, since unchanged
 * and unselected pixels must come out with exactly those. Samples of 16 bits run from 0 to 32768,
 * so the generating formulas reduce modulo 32769. The tests share helpers but no state.
 */
#include "PSImageExchange.h"

#include "DIBitmap.h"
#include "PSTileWorkers.h"
#include "PixelFormat.h"
#include "SysCompAutoPtr.h"
#include "VLCreate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace ps_image_exchange_test {
using namespace VL;

// The two trailing flags are fixed, so the formats in these tests differ by mode, depth and alpha
// alone. Depth is in bits per sample, 8 or 16 here.
SysCompAutoPtr<PixelFormat> format(VLE_DIB_MODE mode, int depth, bool alpha = false)
{
    return SysCompAutoPtr<PixelFormat>(
        VL_CreatePixelFormat(mode, uint8_t(depth), alpha, false, true));
}

// Callers set the samples they compare, through pixelAddress or a copy, and do not rely on what a
// new bitmap holds.
SysCompAutoPtr<DIBitmap> bitmap(int width, int height, const PixelFormat& f)
{
    return SysCompAutoPtr<DIBitmap>(
        VL_CreateDIB(Size(width, height), &f, nullptr, nullptr, 0, true));
}

/// A grey 8-bit mask from rows of text: '.' is 0, '#' 255, digits d are d * 25.
SysCompAutoPtr<DIBitmap> maskFrom(const std::vector<const char*>& rows)
{
    // The width comes from the first row, while each row is written up to its terminator. There
    // must be at least one row, and no row may be longer than the first.
    SysCompAutoPtr<PixelFormat> grey = format(VLE_DIB_MODE_GREY, 8);
    SysCompAutoPtr<DIBitmap> mask = bitmap(int(std::strlen(rows[0])), int(rows.size()), *grey);
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; rows[y][x] != 0; ++x) {
            const char c = rows[y][x];
            // pixelAddress takes the row before the column, the reverse of Size and Point. A digit
            // makes a partial weight: '5' gives 5 * 25 = 125, and '9' gives 225, the highest below
            // '#'.
            mask->pixelAddress(int32_t(y), int32_t(x))[0] = c == '.' ? 0
                : c == '#'                                           ? 255
                                                                     : uint8_t((c - '0') * 25);
        }
    return mask;
}

/// A row of a host tile at `depth` bits: `samples` samples of a document spread over the whole
/// scale (a CMYK pixel with heavy black), then one sample of padding bytes 0xEE.
struct HostRow {
    int bytes;
    std::vector<uint8_t> data;

    // The buffer is filled with 0xEE first and the samples are laid over it, so the extra sample
    // at the end keeps its padding bytes. A write that runs past the last pixel then shows up as a
    // changed padding sample.
    HostRow(int samples, int depth)
        : bytes(depth / 8)
        , data(size_t(samples + 1) * size_t(depth / 8), 0xEE)
    {
        // Full scale at 16 bits is 32768, one more than 15 bits can hold.
        const int full = depth == 8 ? 255 : 32768;
        for (int i = 0; i < samples; ++i) {
            // The remainder lies in 0 to 96, so the value spans 0 to full scale inclusive. Sample
            // 0 is 11 * 255 / 96 = 29 at 8 bits and 11 * 32768 / 96 = 3754 at 16 bits. Since 37
            // and 97 share no factor, the remainders repeat only after 97 samples, and
            // neighbouring samples differ.
            const uint16_t v = uint16_t((i * 37 + 11) % 97 * full / 96);
            // Copying one byte of the 16-bit value takes its low byte, which relies on a
            // little-endian machine.
            std::memcpy(data.data() + size_t(i) * size_t(bytes), &v, size_t(bytes));
        }
    }
    /// Sample i of a row of this depth.
    int sample(const uint8_t* row, int i) const
    {
        // Starts at zero because at 8 bits only the low byte is filled in. Going through memcpy
        // also lets the row start at any address. Index `samples` is valid too and reads the
        // padding.
        uint16_t v = 0;
        std::memcpy(&v, row + size_t(i) * size_t(bytes), size_t(bytes));
        return int(v);
    }
};

TEST(PSImageExchangeTest, MaskBoundsCoverTheNonZeroSamples)
{
    struct Case {
        const char* name;
        std::vector<const char*> rows;
        Rect expected;
    };
    // Rect takes left, top, right, bottom, the last two exclusive. In the first case the faint '1'
    // in column 1 is worth only 25 yet alone sets left to 1, so any non-zero weight counts as
    // selected; the last used column, 2, gives right = 3.
    const Case cases[] = {
        { "a block inside", { ".....", "..#..", ".1#..", "....." }, Rect(1, 1, 3, 3) },
        { "one corner pixel", { "....", "...#" }, Rect(3, 1, 4, 2) },
        { "everything", { "##", "##" }, Rect(0, 0, 2, 2) },
        // Inverted: left = width, top = height, right = bottom = 0.
        { "nothing selected", { "...", "..." }, Rect(3, 2, 0, 0) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(maskBounds(*maskFrom(c.rows)), c.expected);
    }
    SysCompAutoPtr<PixelFormat> rgb = format(VLE_DIB_MODE_RGB, 8);
    // A bitmap of the wrong mode gives the all-zero rectangle, which differs from the inverted one
    // that an empty grey mask gives.
    EXPECT_EQ(maskBounds(*bitmap(2, 2, *rgb)), Rect(0, 0, 0, 0)) << "not a grey bitmap";
}

TEST(PSImageExchangeTest, HostTilesWalkRowsOfTilesClippedToTheArea)
{
    std::vector<Rect> tiles;
    // Tiles are at most 320 by 320 and are counted from the area's own corner, not from multiples
    // of 320: 10, 330, 650, then the cut at 700. The callback must return true for the walk to go
    // on.
    EXPECT_TRUE(forEachHostTile(Rect(10, 20, 700, 350), [&](const Rect& t) {
        tiles.push_back(t);
        return true;
    }));
    const std::vector<Rect> expected
        = { Rect(10, 20, 330, 340), Rect(330, 20, 650, 340), Rect(650, 20, 700, 340),
              Rect(10, 340, 330, 350), Rect(330, 340, 650, 350), Rect(650, 340, 700, 350) };
    EXPECT_EQ(tiles, expected);
    int visits = 0;
    // This area holds four tiles across. The first visit returns 1 < 2, true, and the second 2 <
    // 2, false, so the walk ends there and passes the false on to its caller.
    EXPECT_FALSE(forEachHostTile(Rect(0, 0, 1000, 10), [&](const Rect&) { return ++visits < 2; }));
    EXPECT_EQ(visits, 2);
}

TEST(PSImageExchangeTest, SixteenBitSamplesAboveFullScaleAreReadAsFullScale)
{
    // A host tile of 2 x 1 grey 16-bit samples, rows padded: 40000 must not wrap.
    uint16_t host[4] = { 40000, 1234, 0xFFFF, 0xFFFF };
    // A copy taken before the call, to show afterwards that clamping 40000 happened in the target
    // and not in the host's memory.
    const std::vector<uint16_t> before(host, host + 4);
    SysCompAutoPtr<PixelFormat> grey16 = format(VLE_DIB_MODE_GREY, 16);
    SysCompAutoPtr<DIBitmap> target = bitmap(3, 1, *grey16);
    // Clears all three 16-bit samples, so that pixel 0, which lies left of the tile, can be seen
    // to stay untouched.
    std::memset(target->pixelAddress(0, 0), 0, 6);
    // The row is 8 bytes long but only 2 pixels, 4 bytes, are image. The tile lands at x = 1, so
    // host sample 0 goes to target pixel 1.
    ASSERT_EQ(copyHostTileIn(host, 8, Size(2, 1), *grey16, *target, Point(1, 0)), VLE_SUCCESS);
    uint16_t got[3];
    std::memcpy(got, target->pixelAddress(0, 0), sizeof got);
    EXPECT_EQ(got[0], 0);
    EXPECT_EQ(got[1], 32768);
    EXPECT_EQ(got[2], 1234);
    EXPECT_EQ(std::vector<uint16_t>(host, host + 4), before) << "the host's buffer is read only";
}

TEST(PSImageExchangeTest, WriteBackKeepsTheHostsSampleWhereNothingChanged)
{
    // Result against source in RGB 16, written into a grey 8-bit host tile of 3 x 1 pixels:
    // pixel 0 changed, pixel 1 did not, pixel 2 changed but its mask is 0.
    SysCompAutoPtr<PixelFormat> rgb16 = format(VLE_DIB_MODE_RGB, 16);
    SysCompAutoPtr<PixelFormat> grey8 = format(VLE_DIB_MODE_GREY, 8);
    SysCompAutoPtr<DIBitmap> source = bitmap(3, 1, *rgb16);
    SysCompAutoPtr<DIBitmap> result = bitmap(3, 1, *rgb16);
    // Three samples per pixel: pixel 1 is 9000 in both rows and so counts as unchanged, though the
    // mask selects it fully.
    const uint16_t src[9] = { 100, 100, 100, 9000, 9000, 9000, 200, 200, 200 };
    const uint16_t res[9] = { 32768, 32768, 32768, 9000, 9000, 9000, 32768, 32768, 32768 };
    std::memcpy(source->pixelAddress(0, 0), src, sizeof src);
    std::memcpy(result->pixelAddress(0, 0), res, sizeof res);
    SysCompAutoPtr<DIBitmap> mask = maskFrom({ "##." });

    // The values 7, 8 and 9 have no relation to the source bitmap, so a kept sample cannot be
    // mistaken for one converted afresh from the source.
    uint8_t host[4] = { 7, 8, 9, 0xEE }; // the host's samples, then row padding
    ASSERT_EQ(copyHostTileOut(*result, *source, mask, Rect(0, 0, 3, 1), true, *grey8, host, 4),
        VLE_SUCCESS);
    EXPECT_EQ(host[0], 255) << "changed: converted";
    EXPECT_EQ(host[1], 8) << "unchanged: the host's own sample";
    EXPECT_EQ(host[2], 9) << "unselected: the host's own sample";
    EXPECT_EQ(host[3], 0xEE) << "padding untouched";
}

TEST(PSImageExchangeTest, PartlySelectedPixelsBlendInTheHostsOwnModel)
{
    // Seven pixels of a render in RGB 16 written into grey, CMYK and Lab host tiles whose samples
    // are the document's: each pixel's mask weighs the host's sample against the render
    // converted to the host's model, orig + (render - orig) * m / 255 rounded to nearest.
    // Pixel 4 rendered nothing (result equals source), so it keeps the host's sample.
    constexpr int kPixels = 7;
    // Both ends, their nearest neighbours and some middle weights: 0 must give exactly the host's
    // sample and 255 exactly the render, while 1 and 254 catch a blend that rounds those ends too
    // broadly.
    const uint8_t weights[kPixels] = { 0, 1, 64, 128, 200, 254, 255 };
    const uint16_t res[kPixels * 3] = { 30000, 2000, 9000, 12000, 25000, 31000, 32768, 0, 16384,
        500, 700, 900, 20000, 20000, 20000, 1000, 30000, 3000, 7000, 31000, 100 };
    uint16_t src[kPixels * 3] = {};
    for (int i = 0; i < kPixels * 3; ++i)
        src[i] = uint16_t(i * 1500);
    // Offset 12 is pixel 4 times 3 samples, and 6 bytes are its three 16-bit samples. Its weight
    // is 200, so only the comparison of result with source, not the mask, can keep the host's
    // sample.
    std::memcpy(src + 12, res + 12, 6); // pixel 4 unchanged
    SysCompAutoPtr<PixelFormat> rgb16 = format(VLE_DIB_MODE_RGB, 16);
    SysCompAutoPtr<DIBitmap> source = bitmap(kPixels, 1, *rgb16);
    SysCompAutoPtr<DIBitmap> result = bitmap(kPixels, 1, *rgb16);
    std::memcpy(source->pixelAddress(0, 0), src, sizeof src);
    std::memcpy(result->pixelAddress(0, 0), res, sizeof res);
    SysCompAutoPtr<PixelFormat> grey8 = format(VLE_DIB_MODE_GREY, 8);
    SysCompAutoPtr<DIBitmap> mask = bitmap(kPixels, 1, *grey8);
    std::memcpy(mask->pixelAddress(0, 0), weights, kPixels);

    struct Case {
        const char* name;
        VLE_DIB_MODE mode;
        int depth;
    };
    const Case cases[] = {
        { "grey 8", VLE_DIB_MODE_GREY, 8 },
        { "grey 16", VLE_DIB_MODE_GREY, 16 },
        { "CMYK 8", VLE_DIB_MODE_CMYK, 8 },
        { "CMYK 16", VLE_DIB_MODE_CMYK, 16 },
        { "Lab 8", VLE_DIB_MODE_LAB, 8 },
        { "Lab 16", VLE_DIB_MODE_LAB, 16 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SysCompAutoPtr<PixelFormat> tileFormat = format(c.mode, c.depth);
        const int planes = int(tileFormat->planesNum());
        const int samples = kPixels * planes;
        HostRow row(samples, c.depth);
        std::vector<uint8_t>& host = row.data;
        const auto sampleAt = [&row](const uint8_t* bytes, int i) { return row.sample(bytes, i); };
        const std::vector<uint8_t> original = host;
        // The reference for a full-weight pixel: the whole render converted to the host's format
        // by the bitmap's own copy, without mask or comparison.
        SysCompAutoPtr<DIBitmap> converted = bitmap(kPixels, 1, *tileFormat);
        ASSERT_EQ(converted->copy(*result, nullptr, nullptr, nullptr), VLE_SUCCESS);

        // With a single row the stride only has to cover it, so the whole buffer size, padding
        // included, serves.
        ASSERT_EQ(copyHostTileOut(*result, *source, mask, Rect(0, 0, kPixels, 1), true, *tileFormat,
                      host.data(), int32_t(host.size())),
            VLE_SUCCESS);
        for (int i = 0; i < samples; ++i) {
            const int pixel = i / planes;
            const int orig = sampleAt(original.data(), i);
            const int render = sampleAt(converted->pixelAddress(0, 0), i);
            // For example, a document sample of 100 and a render of 200 at weight 128 give 100 +
            // 100 * 128 / 255 = 150.2, so 150. The division is in floating point and rounded once,
            // which also holds when the render is darker and the difference negative.
            const int expected = pixel == 4
                ? orig
                : int(std::lround(orig + (render - orig) * weights[pixel] / 255.0));
            EXPECT_EQ(sampleAt(host.data(), i), expected)
                << "pixel " << pixel << " plane " << i % planes << ": document " << orig
                << ", render " << render;
        }
        EXPECT_EQ(sampleAt(host.data(), samples), c.depth == 8 ? 0xEE : 0xEEEE)
            << "padding untouched";
    }
}

TEST(PSImageExchangeTest, ChangedPixelsSideBySideAreWrittenWholeUpToEveryOtherPixel)
{
    // A row of a render in 16-bit RGB, with and without alpha, written into host tiles that keep
    // the host's unchanged samples. Per pixel: 'c' changed and selected, 'u' unchanged, '.'
    // changed but not selected, '5' changed and half selected (mask 125). Wherever the changed,
    // selected pixels side by side begin and end, they get the converted render and every other
    // pixel keeps the host's sample or moves toward the render.
    struct Case {
        const char* name;
        const char* pixels;
        bool alpha;
        VLE_DIB_MODE hostMode;
        int hostDepth;
    };
    // The strings put the borders of a run at the start, middle and end of a row, and next to each
    // kind of pixel that ends one. One row is a single run and one has no run at all.
    const Case cases[] = {
        { "runs split by an unchanged pixel, grey 8", "ccuccc", false, VLE_DIB_MODE_GREY, 8 },
        { "runs up to unselected and half-selected pixels, CMYK 16", "cc.cc5cc", false,
            VLE_DIB_MODE_CMYK, 16 },
        { "one run over the whole row, Lab 16 with alpha", "cccccccc", true, VLE_DIB_MODE_LAB, 16 },
        { "nothing changed, Lab 8 with alpha", "uuuu", true, VLE_DIB_MODE_LAB, 8 },
        { "single pixels between the others, CMYK 8 with alpha", "ucucu5u.c", true,
            VLE_DIB_MODE_CMYK, 8 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int width = int(std::strlen(c.pixels));
        SysCompAutoPtr<PixelFormat> processing
            = format(c.alpha ? VLE_DIB_MODE_BGR : VLE_DIB_MODE_RGB, 16, c.alpha);
        SysCompAutoPtr<PixelFormat> tileFormat = format(c.hostMode, c.hostDepth, c.alpha);
        SysCompAutoPtr<DIBitmap> source = bitmap(width, 1, *processing);
        SysCompAutoPtr<DIBitmap> result = bitmap(width, 1, *processing);
        const int channels = c.alpha ? 4 : 3;
        std::string maskRow;
        for (int x = 0; x < width; ++x) {
            auto* src = reinterpret_cast<uint16_t*>(source->pixelAddress(0, x));
            auto* res = reinterpret_cast<uint16_t*>(result->pixelAddress(0, x));
            for (int k = 0; k < channels; ++k) {
                // Channel 0 of the two formulas differs by 1908 * x + 999, from 999 at x = 0 to
                // 16263 at x = 8, the widest row here. It is not zero modulo 32769, so each pixel
                // not marked 'u' really is changed.
                src[k] = uint16_t((x * 4099 + k * 7001) % 32769);
                res[k]
                    = c.pixels[x] == 'u' ? src[k] : uint16_t((x * 6007 + k * 3001 + 999) % 32769);
            }
            // Unchanged pixels get full weight like changed ones, so keeping them depends on the
            // comparison alone. A '5' becomes 125 in maskFrom.
            maskRow += c.pixels[x] == '.' ? '.' : c.pixels[x] == '5' ? '5' : '#';
        }
        SysCompAutoPtr<DIBitmap> mask = maskFrom({ maskRow.c_str() });
        SysCompAutoPtr<DIBitmap> converted = bitmap(width, 1, *tileFormat);
        ASSERT_EQ(converted->copy(*result, nullptr, nullptr, nullptr), VLE_SUCCESS);

        const int samples = width * int(tileFormat->planesNum());
        HostRow row(samples, c.hostDepth);
        std::vector<uint8_t>& host = row.data;
        const std::vector<uint8_t> original = host;
        ASSERT_EQ(copyHostTileOut(*result, *source, mask, Rect(0, 0, width, 1), true, *tileFormat,
                      host.data(), int32_t(host.size())),
            VLE_SUCCESS);
        for (int i = 0; i < samples; ++i) {
            const char pixel = c.pixels[i / int(tileFormat->planesNum())];
            const int orig = row.sample(original.data(), i);
            const int render = row.sample(converted->pixelAddress(0, 0), i);
            const int expected = pixel == 'c' ? render
                : pixel == '5' ? int(std::lround(orig + (render - orig) * 125 / 255.0))
                               : orig;
            EXPECT_EQ(row.sample(host.data(), i), expected)
                << "sample " << i << " of a pixel '" << pixel << "'";
        }
        EXPECT_EQ(row.sample(host.data(), samples), c.hostDepth == 8 ? 0xEE : 0xEEEE)
            << "padding untouched";

        // Converted ahead: the row is told whole only when every pixel is changed and fully
        // selected, and writing it so gives the same bytes.
        const Rect area(0, 0, width, 1);
        // With the mask, a '.' or '5' is enough to make the row not whole. Without it only a 'u'
        // is: "cc.cc5cc" is not whole with its mask but whole with a null one.
        const bool whole = std::string(c.pixels).find_first_not_of('c') == std::string::npos;
        EXPECT_EQ(rowReplacedWhole(*result, *source, mask, area, 0), whole);
        EXPECT_EQ(rowReplacedWhole(*result, *source, nullptr, area, 0),
            std::string(c.pixels).find('u') == std::string::npos)
            << "without a mask every pixel counts as selected";
        // Starts from the untouched host row, not from the buffer already written, or samples that
        // the second path failed to write would go unnoticed.
        std::vector<uint8_t> ahead = original;
        // One flag for each row of the area, here a single row. The flag is worked out from the
        // same result, source and mask as the call that receives it.
        const bool wholeRows[1] = { rowReplacedWhole(*result, *source, mask, area, 0) };
        // This path gets the render already converted and has only to merge it with the host's
        // samples, so it must agree byte for byte with the path that converts by itself, padding
        // included.
        ASSERT_EQ(keepUnchangedInHostTile(*result, *source, mask, area, *converted, *tileFormat,
                      ahead.data(), int32_t(ahead.size()), wholeRows),
            VLE_SUCCESS);
        EXPECT_EQ(ahead, host);
    }
}

TEST(PSImageExchangeTest, BlendThroughTheMaskWeighsResultAndSource)
{
    SysCompAutoPtr<PixelFormat> rgb8 = format(VLE_DIB_MODE_RGB, 8);
    SysCompAutoPtr<DIBitmap> source = bitmap(3, 1, *rgb8);
    SysCompAutoPtr<DIBitmap> result = bitmap(3, 1, *rgb8);
    const uint8_t src[9] = { 0, 0, 0, 0, 0, 0, 10, 20, 30 };
    const uint8_t res[9] = { 255, 255, 255, 255, 100, 0, 200, 200, 200 };
    std::memcpy(source->pixelAddress(0, 0), src, sizeof src);
    std::memcpy(result->pixelAddress(0, 0), res, sizeof res);
    SysCompAutoPtr<DIBitmap> mask = maskFrom({ "#5." }); // 255, 125, 0
    // The blend is done in place: the result bitmap is both the render and the output. Pixel 2 has
    // weight 0 and so falls back from 200, 200, 200 to the source's 10, 20, 30.
    ASSERT_EQ(blendThroughMask(*result, *source, *mask), VLE_SUCCESS);
    // 255 * 125 / 255 = 125; 100 * 125 / 255 = 49.0 -> 49.
    const uint8_t expected[9] = { 255, 255, 255, 125, 49, 0, 10, 20, 30 };
    EXPECT_EQ(0, std::memcmp(result->pixelAddress(0, 0), expected, sizeof expected));

    SysCompAutoPtr<DIBitmap> wide = maskFrom({ "####" });
    // The mask is 4 pixels wide against bitmaps of 3, and the call must refuse it with an error
    // code.
    EXPECT_EQ(blendThroughMask(*result, *source, *wide), VLE_BAD_ARGUMENT) << "sizes differ";
}

TEST(PSImageExchangeTest, ReleasedRowsGiveTheirPagesBackAndTheOtherRowsKeepTheirPixels)
{
    // Rows of 6000 bytes: the pages wholly inside rows 10..39 go back and read as zero; the
    // rows around them, and the parts of the two edge rows that share a page with them, keep
    // their pixels.
    SysCompAutoPtr<PixelFormat> rgb16 = format(VLE_DIB_MODE_RGB, 16);
    SysCompAutoPtr<DIBitmap> image = bitmap(1000, 60, *rgb16);
    const size_t rowBytes = 1000 * 6;
    // 0x5A is not zero, so each zero byte counted later comes from a page that was given back.
    for (int y = 0; y < 60; ++y)
        std::memset(image->pixelAddress(y, 0), 0x5A, rowBytes);

    // The end row is exclusive: rows 10 to 39 are released and row 40 must keep its pixels.
    releaseBitmapRows(*image, 10, 40);
    releaseBitmapRows(*image, 50, 50); // empty: nothing

    const auto zeros = [&](int y) {
        const uint8_t* row = image->pixelAddress(y, 0);
        return size_t(std::count(row, row + rowBytes, uint8_t(0)));
    };
    // Rows 9 and 40 border the released range, where rounding to pages in the wrong direction
    // would wipe pixels still in use. Row 50 is where the empty range lay.
    for (int y : { 0, 9, 40, 45, 50, 59 })
        EXPECT_EQ(zeros(y), 0u) << "row " << y;
    // Rows 10, 11, 38 and 39 are left unchecked, because how much of them goes back depends on
    // where page borders fall in the bitmap's memory.
    for (int y = 12; y < 38; ++y)
        EXPECT_GT(zeros(y), rowBytes / 2) << "row " << y;
    EXPECT_TRUE(image->isValid());
}

TEST(PSImageExchangeThreadedTest, TilesConvertedInBandsOnThreadsEqualTheSerialConversion)
{
    // A tile of random samples read into the processing bitmap and written back, once whole on
    // this thread and once in bands on four threads, in every host mode: the same bytes. The
    // write keeps unchanged samples and blends through a mask where the plug-in does.
    struct Case {
        const char* name;
        VLE_DIB_MODE mode;
        int depth;
        bool alpha;
    };
    const Case cases[] = {
        { "grey 8", VLE_DIB_MODE_GREY, 8, false },
        { "grey 16", VLE_DIB_MODE_GREY, 16, false },
        { "RGB 8", VLE_DIB_MODE_RGB, 8, false },
        { "RGB 16", VLE_DIB_MODE_RGB, 16, false },
        { "RGB 8 with transparency", VLE_DIB_MODE_RGB, 8, true },
        { "CMYK 8", VLE_DIB_MODE_CMYK, 8, false },
        { "CMYK 16", VLE_DIB_MODE_CMYK, 16, false },
        { "Lab 8", VLE_DIB_MODE_LAB, 8, false },
        { "Lab 16", VLE_DIB_MODE_LAB, 16, true },
    };
    constexpr int kWidth = 150, kHeight = 100, kPadding = 5;
    // The offset and the spare columns and rows around the tile make mistakes in placing a band
    // visible: the tile covers x 3 to 152 and y 2 to 101 of a 157 by 105 bitmap.
    const Point at(3, 2); // where the tile lies in the bitmaps, which are larger
    const Rect area(at, Size(kWidth, kHeight));
    PSTileWorkers workers(4);
    // With only one band the threaded run would be the serial one again and the comparison would
    // prove nothing.
    ASSERT_GT(kHeight / PSTileWorkers::kMinBandRows, 1) << "the tile must make several bands";
    // A fixed seed gives the same samples on every run, so a failure can be repeated. The
    // generator runs on through the cases, so adding or reordering cases changes the data of the
    // later ones.
    std::mt19937 random(39);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool rgb = c.mode == VLE_DIB_MODE_RGB;
        SysCompAutoPtr<PixelFormat> tileFormat = format(c.mode, c.depth, c.alpha);
        SysCompAutoPtr<PixelFormat> processing
            = format(c.alpha ? VLE_DIB_MODE_BGR : VLE_DIB_MODE_RGB, rgb ? c.depth : 16, c.alpha);
        // RGB tiles are processed at their own depth. The other modes go through 16-bit RGB, and a
        // sample converted there and back need not return the same, so for them the unchanged
        // samples must be kept.
        const bool keepUnchanged = !rgb;
        const int sampleBytes = c.depth / 8;
        // An even width plus 5 bytes of padding makes the row length odd, such as 150 * 2 + 5 =
        // 305 for grey 16, so every second row starts at an odd offset.
        const int32_t rowBytes = kWidth * (tileFormat->bitsPP() / 8) + kPadding;
        std::vector<uint8_t> host(size_t(rowBytes) * kHeight);
        // Fills the padding as well. The 100 rows make the total size even, so the last two-byte
        // write still fits.
        for (size_t i = 0; i < host.size(); i += size_t(sampleBytes)) {
            if (sampleBytes == 1) {
                host[i] = uint8_t(random());
                continue;
            }
            // Some samples above full scale, which the read clamps.
            const auto v = uint16_t(random() % 34000);
            std::memcpy(&host[i], &v, 2);
        }

        const auto readInto = [&](DIBitmap& target, bool banded) {
            if (!banded)
                return copyHostTileIn(host.data(), rowBytes, area.size(), *tileFormat, target, at);
            // The worker passes top and bottom counted from the tile's first row, bottom
            // exclusive. The same top must move both the host pointer and the target point, so
            // that bands meet without gap or overlap.
            return workers.run(kHeight, [&](int32_t top, int32_t bottom) {
                return copyHostTileIn(host.data() + size_t(top) * size_t(rowBytes), rowBytes,
                    Size(kWidth, bottom - top), *tileFormat, target, Point(at.x(), at.y() + top));
            });
        };
        SysCompAutoPtr<DIBitmap> serial = bitmap(kWidth + 7, kHeight + 5, *processing);
        SysCompAutoPtr<DIBitmap> threaded = bitmap(kWidth + 7, kHeight + 5, *processing);
        const size_t bitmapBytes = size_t(serial->stride()) * size_t(serial->height());
        // Both bitmaps start with equal bytes everywhere, including those outside the tile and
        // between rows. The whole memory can then be compared, and a stray write by either way
        // shows up.
        std::memset(serial->pixelAddress(0, 0), 0x33, bitmapBytes);
        std::memset(threaded->pixelAddress(0, 0), 0x33, bitmapBytes);
        ASSERT_EQ(readInto(*serial, false), VLE_SUCCESS);
        ASSERT_EQ(readInto(*threaded, true), VLE_SUCCESS);
        EXPECT_EQ(
            std::memcmp(serial->pixelAddress(0, 0), threaded->pixelAddress(0, 0), bitmapBytes), 0)
            << "the read differs";

        // The render: every other pixel's first channel moved far; a mask with every weight.
        SysCompAutoPtr<DIBitmap> result = bitmap(kWidth + 7, kHeight + 5, *processing);
        ASSERT_EQ(result->copy(*serial, nullptr, nullptr, nullptr), VLE_SUCCESS);
        SysCompAutoPtr<PixelFormat> grey = format(VLE_DIB_MODE_GREY, 8);
        SysCompAutoPtr<DIBitmap> mask = bitmap(kWidth + 7, kHeight + 5, *grey);
        for (int y = 0; y < result->height(); ++y)
            for (int x = 0; x < result->width(); ++x) {
                // The weight wraps at 256: at x = 3, y = 2 it is 21 + 26 = 47. Weights change from
                // pixel to pixel, so a band that reads the mask a row off gives different bytes.
                mask->pixelAddress(y, x)[0] = uint8_t(x * 7 + y * 13);
                if ((x + y) % 2 != 0)
                    continue;
                // Only pixels with x + y even get here, so changed and unchanged ones alternate
                // like a chessboard in both directions.
                uint8_t* first = result->pixelAddress(y, x);
                if (processing->bitDepth() == 8) {
                    // Wraps modulo 256, so 200 becomes 44. A shift of 100 leaves no value as it
                    // was, so the pixel is sure to count as changed.
                    first[0] = uint8_t(first[0] + 100);
                    continue;
                }
                uint16_t v;
                std::memcpy(&v, first, 2);
                // Stays within 0 to 32768: 30000 + 12000 = 42000 becomes 9231. The sample is
                // changed whatever its value was.
                v = uint16_t((v + 12000) % 32769);
                std::memcpy(first, &v, 2);
            }
        // Both outputs start as the host's samples, which the kept pixels and the row padding must
        // still show afterwards.
        std::vector<uint8_t> serialOut = host, threadedOut = host;
        const DIBitmap* tileMask = nullptr;
        if (keepUnchanged)
            tileMask = mask;
        // The serial read serves as the source, the state before the render, so unchanged means
        // equal to what was read from the host.
        ASSERT_EQ(copyHostTileOut(*result, *serial, tileMask, area, keepUnchanged, *tileFormat,
                      serialOut.data(), rowBytes),
            VLE_SUCCESS);
        ASSERT_EQ(workers.run(kHeight,
                      [&](int32_t top, int32_t bottom) {
                          // Unlike in the read, the band is a rectangle in bitmap coordinates, so
                          // the tile's top is added to both ends, while the output pointer moves
                          // by top alone.
                          const Rect band(
                              area.left(), area.top() + top, area.right(), area.top() + bottom);
                          return copyHostTileOut(*result, *serial, tileMask, band, keepUnchanged,
                              *tileFormat, threadedOut.data() + size_t(top) * size_t(rowBytes),
                              rowBytes);
                      }),
            VLE_SUCCESS);
        // Two writes that did nothing would also be equal, so the serial one must first be seen to
        // alter the tile.
        EXPECT_NE(serialOut, host) << "the write changed nothing";
        EXPECT_TRUE(serialOut == threadedOut) << "the write differs";
    }
}

} // namespace
