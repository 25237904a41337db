/*
 * Checks bitmaps from creation through views, copies, clones and palettes to filling with a colour
 * or a moving source. The helpers build a bitmap of a given format, stamp pixels with their
 * coordinates and read them back through pixelAddress, so what they touch follows the current view
 * and row order. Bitmaps come from a pool, and several tests make sure that a reused object
 * carries nothing over from its last use. Where a test claims that bytes stay untouched, the
 * buffer gets known values first, because the contents of new memory are not relied on.
 */
#include "VLBaseDIB.h"

#include "CCParams.h"
#include "Palette.h"
#include "PixelFormat.h"
#include "RgbPattern_u32.h"
#include "SysCompAutoPtr.h"
#include "VLBasePixelFormat.h"
#include "VLColorTypes.h"
#include "VLCreate.h"
#include "VLErrors.h"
#include "VLSolidColor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace vl_base_dib_test {
using namespace VL;

using DibPtr = SysCompAutoPtr<DIBitmap>;
using FormatPtr = SysCompAutoPtr<PixelFormat>;

FormatPtr makeFormat(VLE_DIB_MODE mode, uint8_t depth, bool alpha = false)
{
    return FormatPtr(VL_CreatePixelFormat(mode, depth, alpha, false, true));
}

// A stride of 0 lets the bitmap work out its own row length. With allocate false the result has a
// size and a format but no pixels, and serves as the target of a later attach or create.
DibPtr makeDib(int w, int h, const PixelFormat* format, bool allocate = true)
{
    return DibPtr(VL_CreateDIB(Size(w, h), format, nullptr, nullptr, 0, allocate));
}

/// Writes x + 10 * y (view coordinates) into every byte of a pixel of an 8-bit bitmap, so
/// that each pixel names where it came from.
void paintCoordinates(DIBitmap& dib)
{
    // memset keeps only the low byte of x + 10 * y, so sums must stay below 256 and widths must
    // not exceed 10, or two pixels would carry the same number.
    const int bytes = dib.bitsPerPixel() / 8;
    for (int y = 0; y < dib.height(); ++y)
        for (int x = 0; x < dib.width(); ++x)
            std::memset(dib.pixelAddress(y, x), x + 10 * y, size_t(bytes));
}

/// The first byte of each view pixel, row by row.
std::vector<int> firstBytes(const DIBitmap& dib)
{
    std::vector<int> out;
    for (int y = 0; y < dib.height(); ++y)
        for (int x = 0; x < dib.width(); ++x)
            out.push_back(*dib.pixelAddress(y, x));
    return out;
}

/// Byte offset of a view pixel from the start of the buffer.
std::ptrdiff_t offsetOf(const DIBitmap& dib, int row, int column)
{
    // getData returns the start of the buffer whatever the view is, so the difference includes the
    // rows and columns that the view leaves out.
    return dib.pixelAddress(row, column) - static_cast<const uint8_t*>(dib.getData());
}

uint16_t read16(const DIBitmap& dib, int row, int column, int element)
{
    // element counts 16-bit channels within the pixel. Copying the two bytes works at an address
    // of any alignment, where reading through a cast pointer would not be allowed.
    uint16_t v = 0;
    std::memcpy(&v, dib.pixelAddress(row, column) + 2 * element, 2);
    return v;
}

/// A format that says it is not valid.
struct InvalidFormat : VLBasePixelFormat {
    bool isValid() const override { return false; }
};

struct VLBaseDIBTest : testing::Test {
    FormatPtr bgr8 = makeFormat(VLE_DIB_MODE_BGR, 8);
    FormatPtr grey8 = makeFormat(VLE_DIB_MODE_GREY, 8);
};

TEST_F(VLBaseDIBTest, CreateChecksSizeFormatAndStride)
{
    // The cases all run create on this one object, so refusals follow successes: the zero width
    // case comes after a successful create and must turn the bitmap invalid again, and the last
    // case must make it valid once more.
    DibPtr dib = makeDib(1, 1, bgr8, false);
    ASSERT_FALSE(dib.isNull());
    InvalidFormat invalid;
    struct Case {
        const char* name;
        int w, h;
        const PixelFormat* format;
        uint32_t stride;
        VLE_ERROR_CODE expected;
    };
    // Sides from 1 to 32767 are accepted. A stride of 9 passes although it is no multiple of four:
    // rounding applies to strides the bitmap works out, while a given one only has to hold a row.
    const Case cases[] = {
        { "1 x 1", 1, 1, bgr8, 0, VLE_SUCCESS },
        { "widest row", 32767, 1, bgr8, 0, VLE_SUCCESS },
        { "tallest column", 1, 32767, grey8, 0, VLE_SUCCESS },
        { "zero width", 0, 1, bgr8, 0, VLE_BAD_DIB_SIZE },
        { "zero height", 1, 0, bgr8, 0, VLE_BAD_DIB_SIZE },
        { "too wide", 32768, 1, bgr8, 0, VLE_BAD_DIB_SIZE },
        { "too tall", 1, 32768, bgr8, 0, VLE_BAD_DIB_SIZE },
        { "negative", -4, 4, bgr8, 0, VLE_BAD_DIB_SIZE },
        { "no format", 4, 4, nullptr, 0, VLE_BAD_PIXEL_FORMAT },
        { "invalid format", 4, 4, &invalid, 0, VLE_BAD_PIXEL_FORMAT },
        // Three 24-bit pixels take 9 bytes.
        { "stride below the row", 3, 2, bgr8, 8, VLE_BAD_ARGUMENT },
        { "stride of exactly the row", 3, 2, bgr8, 9, VLE_SUCCESS },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dib->create(CCParams_DIBitmap(
                      Size(c.w, c.h), c.format, nullptr, nullptr, c.stride, true)),
            c.expected);
        EXPECT_EQ(dib->isValid(), c.expected == VLE_SUCCESS);
    }
}

TEST_F(VLBaseDIBTest, CreateRefusesBuffersBeyondThirtyTwoBits)
{
    DibPtr dib = makeDib(1, 1, grey8, false);
    // Nothing is allocated: allocate is false, only the size arithmetic is checked.
    const auto withStride = [&](uint32_t stride) {
        return dib->create(
            CCParams_DIBitmap(Size(1, 32767), grey8, nullptr, nullptr, stride, false));
    };
    // 32 bits count up to 4294967295. 131076 * 32767 ends just below that, and the next multiple
    // of four as stride goes past it.
    EXPECT_EQ(withStride(131076), VLE_SUCCESS); // 4294967292 bytes
    EXPECT_EQ(withStride(131080), VLE_BAD_DIB_SIZE); // 4295098360 bytes
    // Four 64-bit channels at the largest size would need 32 GiB.
    FormatPtr rgba64 = makeFormat(VLE_DIB_MODE_BGR, 64, true);
    // A row takes 32767 * 32 = 1048544 bytes. This time allocate is true, so the size has to be
    // refused before memory is asked for.
    EXPECT_EQ(dib->create(CCParams_DIBitmap(Size(32767, 32767), rgba64, nullptr, nullptr, 0, true)),
        VLE_BAD_DIB_SIZE);
}

TEST_F(VLBaseDIBTest, StridePadsRowsToWholeWords)
{
    struct Case {
        int width;
        uint8_t depth;
        VLE_DIB_MODE mode;
        uint32_t expected;
    };
    // The byte count is rounded up to a multiple of four: 9 becomes 12 and 5 becomes 8, while 12
    // and 48 already fit and get no padding.
    const Case cases[] = {
        { 3, 8, VLE_DIB_MODE_BGR, 12 }, // 9 bytes
        { 4, 8, VLE_DIB_MODE_BGR, 12 }, // 12 bytes
        { 5, 8, VLE_DIB_MODE_GREY, 8 }, // 5 bytes
        { 3, 16, VLE_DIB_MODE_GREY, 8 }, // 6 bytes
        { 2, 64, VLE_DIB_MODE_RGB, 48 }, // 48 bytes
        { 5, 8, VLE_DIB_MODE_INDEXED, 8 }, // 5 bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        FormatPtr format = makeFormat(c.mode, c.depth);
        DibPtr dib = makeDib(c.width, 2, format);
        ASSERT_FALSE(dib.isNull());
        EXPECT_EQ(dib->stride(), c.expected);
        EXPECT_EQ(dib->getSharedData() != nullptr, true);
    }
    DibPtr given(VL_CreateDIB(Size(3, 2), bgr8, nullptr, nullptr, 20, true));
    EXPECT_EQ(given->stride(), 20u);
}

TEST_F(VLBaseDIBTest, WithoutBufferTheBitmapIsCreatedButNotValid)
{
    DibPtr empty = makeDib(4, 3, bgr8, false);
    ASSERT_FALSE(empty.isNull());
    EXPECT_FALSE(empty->isValid());
    EXPECT_EQ(empty->getData(), nullptr);
    EXPECT_EQ(empty->size(), Size(4, 3));

    DibPtr full = makeDib(4, 3, bgr8);
    ASSERT_EQ(empty->attach(*full, nullptr), VLE_SUCCESS);
    EXPECT_TRUE(empty->isValid());
    EXPECT_EQ(empty->getData(), full->getData());
}

TEST_F(VLBaseDIBTest, PixelAddressFollowsViewStrideAndRowOrder)
{
    // Five pixels of 3 bytes take 15, and the stride of 16 leaves one padding byte, so a row step
    // computed from the width alone would show.
    DibPtr dib(VL_CreateDIB(Size(5, 4), bgr8, nullptr, nullptr, 16, true));
    EXPECT_EQ(offsetOf(*dib, 0, 0), 0);
    EXPECT_EQ(offsetOf(*dib, 2, 3), 2 * 16 + 3 * 3);

    // Rect holds left, top, right and bottom, the last two exclusive: (1, 1, 4, 3) is 3 wide and 2
    // high.
    const Rect view(1, 1, 4, 3);
    ASSERT_EQ(dib->setViewRect(&view), VLE_SUCCESS);
    EXPECT_EQ(dib->size(), Size(3, 2));
    EXPECT_EQ(dib->fullSize(), Size(5, 4));
    EXPECT_EQ(offsetOf(*dib, 0, 0), 1 * 16 + 1 * 3);
    // View row 1, column 2 is buffer row 2, column 3: byte 41, the same one that row 2, column 3
    // named before the view was set.
    EXPECT_EQ(offsetOf(*dib, 1, 2), 2 * 16 + 3 * 3);

    // Bottom-up: the mirrored view (rows 1..2 of 4) reads buffer rows 2 and 1.
    ASSERT_EQ(dib->setBottomUp(true), VLE_SUCCESS);
    // Mirroring turns top and bottom into 4 - 3 = 1 and 4 - 1 = 3, so this rectangle stays the
    // same and only the order of its rows changes.
    EXPECT_EQ(dib->getDibRect(), Rect(1, 1, 4, 3));
    EXPECT_EQ(offsetOf(*dib, 0, 0), 2 * 16 + 1 * 3);
    EXPECT_EQ(offsetOf(*dib, 1, 0), 1 * 16 + 1 * 3);
}

TEST_F(VLBaseDIBTest, SetViewRectClipsToTheBuffer)
{
    DibPtr dib = makeDib(6, 4, grey8);
    const Rect partly(4, -2, 10, 2);
    EXPECT_EQ(dib->setViewRect(&partly), VLE_SUCCESS);
    EXPECT_EQ(dib->getDibRect(), Rect(4, 0, 6, 2));

    const Rect outside(7, 0, 9, 4);
    // Columns 7 and 8 lie beyond the width of 6, so nothing is left after clipping. The call is
    // refused and the former view stays in force.
    EXPECT_EQ(dib->setViewRect(&outside), VLE_BAD_ARGUMENT);
    EXPECT_EQ(dib->getDibRect(), Rect(4, 0, 6, 2));

    EXPECT_EQ(dib->setViewRect(nullptr), VLE_SUCCESS);
    EXPECT_EQ(dib->getDibRect(), Rect(0, 0, 6, 4));
}

TEST_F(VLBaseDIBTest, BottomUpMirrorsOnlyWhenTheFlagChanges)
{
    DibPtr dib = makeDib(2, 5, grey8);
    paintCoordinates(*dib); // rows 0..4 hold 0, 10, 20, 30, 40 in column 0
    const Rect view(0, 0, 1, 2);
    ASSERT_EQ(dib->setViewRect(&view), VLE_SUCCESS);

    const std::vector<int> topDown { 0, 10 };
    const std::vector<int> bottomUp { 10, 0 };
    ASSERT_EQ(dib->setBottomUp(true), VLE_SUCCESS);
    // Rows 0..1 of 5 become rows 3..4, and row 0 of the view now reads buffer row 5 - 1 - 3 = 1.
    // The view therefore shows the same pixels in the opposite order.
    EXPECT_EQ(dib->getDibRect(), Rect(0, 3, 1, 5));
    EXPECT_EQ(firstBytes(*dib), bottomUp);
    // Mirroring a second time would move the view back to rows 0..1 while still reading from the
    // bottom, which would give 40, 30.
    ASSERT_EQ(dib->setBottomUp(true), VLE_SUCCESS);
    EXPECT_EQ(firstBytes(*dib), bottomUp);
    ASSERT_EQ(dib->setBottomUp(false), VLE_SUCCESS);
    EXPECT_EQ(dib->getDibRect(), view);
    EXPECT_EQ(firstBytes(*dib), topDown);
}

TEST_F(VLBaseDIBTest, PooledBitmapStartsTopDownAgain)
{
    DibPtr first = makeDib(2, 2, grey8);
    EXPECT_EQ(VLE_SUCCESS, first->setBottomUp(true));
    // Kept only to compare addresses; the object must not be used through this pointer once first
    // has let go of it.
    const DIBitmap* object = first;
    first = nullptr; // back to the pool
    DibPtr second = makeDib(2, 2, grey8);
    // The pool hands out the object just given back; it must not keep the old row order.
    ASSERT_EQ(static_cast<const DIBitmap*>(second), object);
    EXPECT_FALSE(second->bottomUpRowAccess());
    EXPECT_EQ(offsetOf(*second, 0, 0), 0);
}

TEST_F(VLBaseDIBTest, SameFormatCopyMovesTheSelectedArea)
{
    DibPtr src = makeDib(4, 3, bgr8);
    paintCoordinates(*src);
    DibPtr dst = makeDib(4, 3, bgr8);
    ASSERT_EQ(dst->copy(*src, nullptr, nullptr, nullptr), VLE_SUCCESS);
    EXPECT_EQ(firstBytes(*dst), firstBytes(*src));
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(std::memcmp(dst->pixelAddress(y, 0), src->pixelAddress(y, 0), 12), 0);

    DibPtr small = makeDib(3, 2, grey8);
    std::memset(small->getData(), 99, small->stride() * 2);
    DibPtr greySrc = makeDib(4, 3, grey8);
    paintCoordinates(*greySrc);
    const Rect from(2, 1, 4, 3);
    const Rect to(1, 0, 3, 2);
    ASSERT_EQ(small->copy(*greySrc, &from, &to, nullptr), VLE_SUCCESS);
    // The source area holds 12, 13 and 22, 23 and lands in columns 1..2, so column 0 keeps its 99.
    const std::vector<int> expected { 99, 12, 13, 99, 22, 23 };
    EXPECT_EQ(firstBytes(*small), expected);
}

TEST_F(VLBaseDIBTest, CopyRefusesBadArguments)
{
    DibPtr src = makeDib(4, 3, grey8);
    paintCoordinates(*src);
    DibPtr dst = makeDib(4, 3, grey8);
    std::memset(dst->getData(), 7, dst->stride() * 3);
    DibPtr view = makeDib(1, 1, grey8, false);
    const Rect half(0, 0, 2, 3);
    ASSERT_EQ(view->attach(*src, &half), VLE_SUCCESS);
    DibPtr otherView = makeDib(1, 1, grey8, false);
    // The two views have no pixel in common, columns 0..1 against 2..3, and copying is refused all
    // the same: sharing the buffer is enough.
    const Rect otherHalf(2, 0, 4, 3);
    ASSERT_EQ(otherView->attach(*src, &otherHalf), VLE_SUCCESS);
    DibPtr noPixels = makeDib(4, 3, grey8, false);
    const Rect smaller(0, 0, 2, 2);

    struct Case {
        const char* name;
        DIBitmap* into;
        const DIBitmap* from;
        const Rect* srcRect;
        const Rect* dstRect;
        VLE_ERROR_CODE expected;
    };
    // A bitmap without pixels gives different errors by its role: a bad argument as source, a
    // buffer too small as destination. A source that does not fit the destination area is refused,
    // not cut down.
    const Case cases[] = {
        { "into itself", src, src, nullptr, nullptr, VLE_BAD_ARGUMENT },
        { "between views of one buffer", view, otherView, nullptr, nullptr, VLE_BAD_ARGUMENT },
        { "from a bitmap without pixels", dst, noPixels, nullptr, nullptr, VLE_BAD_ARGUMENT },
        { "destination area smaller", dst, src, nullptr, &smaller, VLE_BAD_ARGUMENT },
        { "into a bitmap without pixels", noPixels, src, nullptr, nullptr, VLE_BUFFER_TOO_SMALL },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.into->copy(*c.from, c.srcRect, c.dstRect, nullptr), c.expected);
    }
    // No partial copy happened.
    EXPECT_EQ(firstBytes(*dst), std::vector<int>(12, 7));
    EXPECT_EQ(firstBytes(*view), (std::vector<int> { 0, 1, 10, 11, 20, 21 }));
}

TEST_F(VLBaseDIBTest, CopyConvertsBetweenFormats)
{
    // Blue, green, red in memory for mode 3; red, green, blue for mode 2.
    DibPtr src = makeDib(2, 1, bgr8);
    const uint8_t bgr[6] = { 10, 20, 30, 40, 50, 60 };
    std::memcpy(src->getData(), bgr, sizeof(bgr));
    FormatPtr rgb8 = makeFormat(VLE_DIB_MODE_RGB, 8);
    DibPtr rgb = makeDib(2, 1, rgb8);
    ASSERT_EQ(rgb->copy(*src, nullptr, nullptr, nullptr), VLE_SUCCESS);
    const uint8_t expectedRgb[6] = { 30, 20, 10, 60, 50, 40 };
    EXPECT_EQ(std::memcmp(rgb->getData(), expectedRgb, 6), 0);

    // 8 to 16 bits: 255 is full scale 32768, 128 gives 16448, 0 stays 0.
    DibPtr grey = makeDib(3, 1, grey8);
    const uint8_t values[3] = { 0, 128, 255 };
    std::memcpy(grey->getData(), values, 3);
    FormatPtr grey16 = makeFormat(VLE_DIB_MODE_GREY, 16);
    DibPtr deep = makeDib(3, 1, grey16);
    ASSERT_EQ(deep->copy(*grey, nullptr, nullptr, nullptr), VLE_SUCCESS);
    // The full scale is 32768 rather than 65535, so 128 maps to 128 * 32768 / 255 = 16448.25,
    // rounded to 16448.
    EXPECT_EQ(read16(*deep, 0, 0, 0), 0);
    EXPECT_EQ(read16(*deep, 0, 1, 0), 16448);
    EXPECT_EQ(read16(*deep, 0, 2, 0), 32768);

    // And back again gives the original bytes.
    DibPtr back = makeDib(3, 1, grey8);
    // 16448 * 255 / 32768 is just under 128, so cutting off the fraction on the way back would
    // give 127.
    ASSERT_EQ(back->copy(*deep, nullptr, nullptr, nullptr), VLE_SUCCESS);
    EXPECT_EQ(std::memcmp(back->getData(), values, 3), 0);
}

TEST_F(VLBaseDIBTest, ViewsShareTheBuffer)
{
    DibPtr parent = makeDib(5, 4, grey8);
    paintCoordinates(*parent);
    const Rect inner(1, 1, 4, 4);
    ASSERT_EQ(parent->setViewRect(&inner), VLE_SUCCESS);

    // The rectangle is relative to the parent's view.
    DibPtr view = makeDib(1, 1, bgr8, false);
    const Rect part(1, 0, 3, 2);
    ASSERT_EQ(view->attach(*parent, &part), VLE_SUCCESS);
    // view was created with the bgr8 format; attach replaces it with the parent's format.
    EXPECT_TRUE(view->getPixelFormat()->equals(*grey8, false));
    // Left 1 and top 0 are added to the origin (1, 1) of the parent's view, which gives (2, 1) in
    // the buffer.
    EXPECT_EQ(view->getDibRect(), Rect(2, 1, 4, 3));
    EXPECT_EQ(firstBytes(*view), (std::vector<int> { 12, 13, 22, 23 }));

    // Writes through the view reach the parent.
    *view->pixelAddress(1, 1) = 200;
    EXPECT_EQ(*parent->pixelAddress(1, 2), 200);

    // A rectangle outside the parent's buffer keeps the parent's view.
    DibPtr whole = makeDib(1, 1, grey8, false);
    const Rect outside(20, 20, 25, 25);
    ASSERT_EQ(whole->attach(*parent, &outside), VLE_SUCCESS);
    // setViewRect refuses a rectangle with no overlap, whereas attach succeeds and falls back to
    // the whole view of the parent.
    EXPECT_EQ(whole->getDibRect(), inner);
    EXPECT_TRUE(whole->sameFormatAndSize(*parent));

    // The pixels live while a view holds them.
    parent = nullptr;
    EXPECT_EQ(firstBytes(*view), (std::vector<int> { 12, 13, 22, 200 }));
}

TEST_F(VLBaseDIBTest, AttachTakesRowOrderAndRefusesBadSources)
{
    DibPtr parent = makeDib(2, 3, grey8);
    paintCoordinates(*parent);
    EXPECT_EQ(VLE_SUCCESS, parent->setBottomUp(true));
    DibPtr view = makeDib(1, 1, grey8, false);
    ASSERT_EQ(view->attach(*parent, nullptr), VLE_SUCCESS);
    EXPECT_TRUE(view->bottomUpRowAccess());
    // Both read 20, 21, 10, 11, 0, 1; taking the buffer without the row order would turn the view
    // upside down.
    EXPECT_EQ(firstBytes(*view), firstBytes(*parent));

    DibPtr noPixels = makeDib(2, 2, grey8, false);
    EXPECT_EQ(view->attach(*noPixels, nullptr), VLE_BAD_ARGUMENT);
    EXPECT_EQ(view->attach(*view, nullptr), VLE_BAD_ARGUMENT);
    EXPECT_TRUE(view->isValid());
}

TEST_F(VLBaseDIBTest, AttachValidatesAPooledBitmapWhoseLastCreateFailed)
{
    DibPtr parent = makeDib(3, 3, grey8);
    DibPtr view = makeDib(3, 3, grey8, false);
    // Same format kept, so attach does not re-create; the failed create must not linger.
    EXPECT_EQ(view->create(CCParams_DIBitmap(Size(0, 3), grey8, nullptr, nullptr, 0, true)),
        VLE_BAD_DIB_SIZE);
    ASSERT_EQ(view->attach(*parent, nullptr), VLE_SUCCESS);
    EXPECT_TRUE(view->isValid());
    EXPECT_TRUE(view->sameFormatAndSize(*parent));
}

TEST_F(VLBaseDIBTest, ExternalBitsAreUsedInPlace)
{
    // Three 24-bit pixels per row in rows of 16 bytes.
    std::vector<uint8_t> bits(16 * 2 + 4, 0xEE);
    {
        // The bitmap lives only inside this block, so the checks on bits after it also cover its
        // destruction.
        DibPtr dib(VL_CreateDIB(Size(3, 2), bgr8, nullptr, bits.data(), 16, false));
        ASSERT_TRUE(dib->isValid());
        EXPECT_EQ(dib->getData(), bits.data());
        EXPECT_EQ(dib->pixelAddress(1, 2), bits.data() + 16 + 6);

        DibPtr src = makeDib(3, 2, bgr8);
        paintCoordinates(*src);
        ASSERT_EQ(dib->copy(*src, nullptr, nullptr, nullptr), VLE_SUCCESS);
    }
    // Copied rows land at the stride; padding and the bytes after stay untouched; the
    // bitmap did not free memory it does not own.
    EXPECT_EQ(bits[0], 0);
    // Byte 8 is the last of the three pixels in row 0 and holds 2; byte 16 starts row 1 with 10.
    // Bytes 9 and 25 are padding, and byte 32 lies behind the last row.
    EXPECT_EQ(bits[8], 2);
    EXPECT_EQ(bits[9], 0xEE);
    EXPECT_EQ(bits[16], 10);
    EXPECT_EQ(bits[16 + 8], 12);
    EXPECT_EQ(bits[16 + 9], 0xEE);
    EXPECT_EQ(bits[32], 0xEE);

    // VL_CreateDIB reports a refusal by throwing, whereas create returns an error code; a row of 9
    // bytes does not fit a stride of 4.
    std::vector<uint8_t> tight(8);
    EXPECT_THROW(
        { DibPtr refused(VL_CreateDIB(Size(3, 2), bgr8, nullptr, tight.data(), 4, false)); },
        VLSysException);
}

TEST_F(VLBaseDIBTest, IndexedBitmapsKeepTheirPalette)
{
    FormatPtr indexed = makeFormat(VLE_DIB_MODE_INDEXED, 8);
    // An entry stores blue first: { 7, 8, 9, 0 } is read back as red 9, green 8, blue 7.
    const PaletteEntry entries[3] = { { 1, 2, 3, 0 }, { 4, 5, 6, 0 }, { 7, 8, 9, 0 } };
    SysCompAutoPtr<Palette> palette(VL_CreatePalette(indexed, entries, 3, VLE_PALETTE_GREY));

    // A pooled bitmap first used for a direct format must take a palette afterwards.
    DibPtr dib = makeDib(2, 2, bgr8);
    ASSERT_EQ(dib->create(CCParams_DIBitmap(Size(4, 1), indexed, palette, nullptr, 0, true)),
        VLE_SUCCESS);
    ASSERT_EQ(dib->getPalette()->getEntriesNum(), 3u);
    uint8_t r = 0, g = 0, b = 0;
    ASSERT_EQ(dib->getPalette()->getEntry(r, g, b, 2), VLE_SUCCESS);
    EXPECT_EQ((std::vector<int> { r, g, b }), (std::vector<int> { 9, 8, 7 }));

    const uint8_t indices[4] = { 0, 2, 1, 2 };
    std::memcpy(dib->getData(), indices, 4);
    DibPtr clone(VL_CloneDIB(*dib, true));
    ASSERT_FALSE(clone.isNull());
    EXPECT_EQ(clone->getPalette()->getEntriesNum(), 3u);
    EXPECT_EQ(std::memcmp(clone->getData(), indices, 4), 0);

    // Into a direct format the palette resolves the colours.
    DibPtr rgb = makeDib(4, 1, makeFormat(VLE_DIB_MODE_RGB, 8));
    ASSERT_EQ(rgb->copy(*dib, nullptr, nullptr, nullptr), VLE_SUCCESS);
    // Index 0 picks { 1, 2, 3, 0 }, written as red 3, green 2, blue 1; the other triples follow
    // from indices 2, 1 and 2.
    const uint8_t expected[12] = { 3, 2, 1, 9, 8, 7, 6, 5, 4, 9, 8, 7 };
    EXPECT_EQ(std::memcmp(rgb->getData(), expected, 12), 0);

    // A direct format gets an empty palette.
    DibPtr direct = makeDib(2, 2, bgr8);
    EXPECT_EQ(direct->getPalette()->getEntriesNum(), 0u);
}

TEST_F(VLBaseDIBTest, CloneTakesTheViewWithOrWithoutPixels)
{
    DibPtr src = makeDib(5, 4, bgr8);
    paintCoordinates(*src);
    const Rect view(1, 2, 4, 4);
    EXPECT_EQ(VLE_SUCCESS, src->setViewRect(&view));

    DibPtr copy(VL_CloneDIB(*src, true));
    ASSERT_FALSE(copy.isNull());
    EXPECT_TRUE(copy->sameFormatAndSize(*src));
    EXPECT_EQ(copy->getDibRect(), Rect(0, 0, 3, 2));
    EXPECT_NE(copy->getData(), src->getData());
    EXPECT_EQ(firstBytes(*copy), firstBytes(*src));

    DibPtr blank(VL_CloneDIB(*src, false));
    ASSERT_FALSE(blank.isNull());
    EXPECT_TRUE(blank->isValid());
    EXPECT_TRUE(blank->sameFormatAndSize(*src));

    // Pixels that cannot be copied give no clone rather than a blank one.
    DibPtr noPixels = makeDib(3, 2, bgr8, false);
    EXPECT_TRUE(DibPtr(VL_CloneDIB(*noPixels, true)).isNull());
    // The same source does give a clone when only its shape is asked for, because then no pixel
    // has to be read.
    DibPtr shape(VL_CloneDIB(*noPixels, false));
    ASSERT_FALSE(shape.isNull());
    EXPECT_TRUE(shape->isValid());
    EXPECT_EQ(shape->size(), Size(3, 2));
}

TEST_F(VLBaseDIBTest, BaseCodecSupportsNoFile)
{
    DibPtr dib = makeDib(2, 2, grey8);
    EXPECT_EQ(dib->load("x.bmp", VLE_DIB_FILE_BMP, nullptr), VLE_UNSUPPORTED);
    EXPECT_EQ(dib->save("x.png", VLE_DIB_FILE_PNG, nullptr), VLE_UNSUPPORTED);
    SysCompAutoPtr<DIBFileCodec> codec(VL_CreateDIBFileCodec());
    ASSERT_FALSE(codec.isNull());
    EXPECT_EQ(dib->save("x.png", VLE_DIB_FILE_PNG, codec), VLE_UNSUPPORTED);
}

// Two threads copy different sources into one bitmap; its lock must keep each copy whole
// (the bitmap's own converter is rebuilt for every source format).
TEST(DIBitmapThreadedTest, CopiesIntoOneBitmapAreSerialised)
{
    FormatPtr bgr8 = makeFormat(VLE_DIB_MODE_BGR, 8);
    FormatPtr rgb8 = makeFormat(VLE_DIB_MODE_RGB, 8);
    const int side = 64;
    DibPtr fromBgr = makeDib(side, side, bgr8);
    DibPtr fromRgb = makeDib(side, side, rgb8);
    DibPtr dst = makeDib(side, side, bgr8);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // The string literals serve as byte arrays in the memory order of the format, blue
            // first for the one and red first for the other.
            std::memcpy(fromBgr->pixelAddress(y, x), "\x0A\x14\x1E", 3); // b 10, g 20, r 30
            std::memcpy(fromRgb->pixelAddress(y, x), "\x28\x32\x3C", 3); // r 40, g 50, b 60
        }
    // Each thread counts into its own int, which is read only after join, so dst is the one object
    // both threads write to. Failures are counted because an ASSERT in here would merely leave the
    // lambda.
    const auto copyMany = [&](const DIBitmap* src, int* failures) {
        for (int i = 0; i < 40; ++i)
            if (dst->copy(*src, nullptr, nullptr, nullptr) != VLE_SUCCESS)
                ++*failures;
    };
    int failuresA = 0, failuresB = 0;
    std::thread a(copyMany, fromBgr, &failuresA);
    std::thread b(copyMany, fromRgb, &failuresB);
    a.join();
    b.join();
    EXPECT_EQ(failuresA + failuresB, 0);

    const uint8_t* first = dst->pixelAddress(0, 0);
    // Which copy comes last is left to chance: it leaves 10, 20, 30 from the first source, or 60,
    // 50, 40, the second with red and blue swapped. A mixture of both anywhere would mean that two
    // copies overlapped.
    const std::vector<int> firstPixel { first[0], first[1], first[2] };
    ASSERT_TRUE(firstPixel == (std::vector<int> { 10, 20, 30 })
        || firstPixel == (std::vector<int> { 60, 50, 40 }));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            ASSERT_EQ(std::memcmp(dst->pixelAddress(y, x), first, 3), 0) << x << "," << y;
}

// ---- VL_FillDIBRect ---------------------------------------------------------------------

/// A source whose colour names its position: (x, y, x + y) with alpha 200, 8 bits.
class PositionSource : public RgbPattern_u32 {
public:
    // next() only moves to the right, so a fill has to set the position again for a new row.
    void setStartPosition(const TPoint2D<int>& p) override
    {
        m_x = p.x();
        m_y = p.y();
    }
    void next() override { ++m_x; }
    void getColor(TRgbQuad<unsigned int>& out) const override { out = color(); }
    TRgbQuad<unsigned int> color() const override
    {
        return { unsigned(m_x), unsigned(m_y), unsigned(m_x + m_y), 200u };
    }
    bool isSolid() const override { return false; }
    void setOpacity(double) override { }
    double opacity() const override { return 1.0; }
    bool isEqual(const RgbPattern_u32&) const override { return false; }
    // The copy carries the current position and belongs to whoever asked for it. A fill can walk
    // such a copy and leave the original where it was.
    RgbPattern_u32* clone() const override { return new PositionSource(*this); }
    void setBitDepth(int) override { }
    int bitDepth() const override { return 8; }

    // The fills here never start at -1, so finding it afterwards shows that the object was not
    // moved.
    int m_x = -1;
    int m_y = -1;
};

// The components are taken on the scale of depth, with full scale 255 for 8 bits and 32768 for 16;
// nothing is converted here.
VLSolidColor solid(unsigned r, unsigned g, unsigned b, unsigned a, int depth)
{
    VLSolidColor c(depth);
    c.r = r;
    c.g = g;
    c.b = b;
    c.a = a;
    return c;
}

TEST_F(VLBaseDIBTest, FillWritesOnlyTheClippedRectangle)
{
    FormatPtr rgb8 = makeFormat(VLE_DIB_MODE_RGB, 8);
    DibPtr dib = makeDib(4, 3, rgb8);
    std::memset(dib->getData(), 0, dib->stride() * 3);
    const Rect rect(2, 1, 9, 9); // clipped to (2, 1, 4, 3)
    ASSERT_TRUE(VL_FillDIBRect(*dib, solid(10, 20, 30, 255, 8), rect));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const uint8_t* p = dib->pixelAddress(y, x);
            const bool inside = x >= 2 && y >= 1;
            EXPECT_EQ((std::vector<int> { p[0], p[1], p[2] }),
                inside ? (std::vector<int> { 10, 20, 30 }) : (std::vector<int> { 0, 0, 0 }));
        }

    // An empty rectangle fills the whole view.
    ASSERT_TRUE(VL_FillDIBRect(*dib, solid(1, 2, 3, 255, 8), Rect()));
    // Two opposite corners: (0, 0) was left at 0 by the first fill, (3, 2) held its colour, and
    // both must now have the new one.
    EXPECT_EQ(dib->pixelAddress(0, 0)[2], 3);
    EXPECT_EQ(dib->pixelAddress(2, 3)[0], 1);
}

TEST_F(VLBaseDIBTest, FillConvertsDepthsAndChannels)
{
    struct Case {
        const char* name;
        VLE_DIB_MODE mode;
        uint8_t depth;
        bool alpha;
        VLSolidColor colour;
        std::vector<unsigned> expected; // elements of one pixel in memory order
    };
    // Alpha is dropped when the format has none, as in the first case, and is otherwise only
    // converted in depth. The grey weights 77, 151 and 28 add up to 256, so the shift by 8 keeps
    // white at full scale; it also cuts off fractions, 153.5 giving 153.
    const Case cases[] = {
        // Memory order of mode 3 is blue, green, red.
        { "bgr 8 from 8", VLE_DIB_MODE_BGR, 8, false, solid(10, 20, 30, 40, 8), { 30, 20, 10 } },
        { "bgra 8 from 8", VLE_DIB_MODE_BGR, 8, true, solid(10, 20, 30, 40, 8),
            { 30, 20, 10, 40 } },
        // 32768 -> 255, 16384 -> 128, 128 -> 1.
        { "rgba 8 from 16", VLE_DIB_MODE_RGB, 8, true, solid(32768, 16384, 128, 32768, 16),
            { 255, 128, 1, 255 } },
        // 255 -> 32768, 128 -> 16448, 1 -> 129.
        { "rgba 16 from 8", VLE_DIB_MODE_RGB, 16, true, solid(255, 128, 1, 128, 8),
            { 32768, 16448, 129, 16448 } },
        // (77 * 100 + 151 * 200 + 28 * 50) >> 8 = 39300 >> 8 = 153.
        { "grey 8", VLE_DIB_MODE_GREY, 8, false, solid(100, 200, 50, 255, 8), { 153 } },
        { "grey alpha 8", VLE_DIB_MODE_GREY, 8, true, solid(100, 200, 50, 77, 8), { 153, 77 } },
        // Converted first: 255 -> 32768, 0 -> 0; (77 * 32768) >> 8 = 9856.
        { "grey 16 from 8", VLE_DIB_MODE_GREY, 16, false, solid(255, 0, 0, 255, 8), { 9856 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormatPtr format = makeFormat(c.mode, c.depth, c.alpha);
        DibPtr dib = makeDib(2, 1, format);
        ASSERT_TRUE(VL_FillDIBRect(*dib, c.colour, Rect()));
        for (int x = 0; x < 2; ++x) {
            std::vector<unsigned> got;
            for (size_t e = 0; e < c.expected.size(); ++e)
                got.push_back(
                    c.depth == 8 ? dib->pixelAddress(0, x)[e] : read16(*dib, 0, x, int(e)));
            EXPECT_EQ(got, c.expected);
        }
    }
}

TEST_F(VLBaseDIBTest, FillRefusesOtherModesAndDepths)
{
    struct Case {
        const char* name;
        VLE_DIB_MODE mode;
        uint8_t depth;
        int sourceDepth;
    };
    // An unsupported mode is refused even at a depth that works elsewhere, and an unsupported
    // depth even for RGB. The 32-bit format appears with both source depths, since neither may
    // lead to a write.
    const Case cases[] = {
        { "cmyk", VLE_DIB_MODE_CMYK, 8, 8 },
        { "lab", VLE_DIB_MODE_LAB, 8, 8 },
        { "32-bit rgb", VLE_DIB_MODE_RGB, 32, 8 },
        { "32-bit rgb from 16", VLE_DIB_MODE_RGB, 32, 16 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormatPtr format = makeFormat(c.mode, c.depth);
        DibPtr dib = makeDib(2, 2, format);
        const size_t bytes = dib->stride() * 2;
        std::memset(dib->getData(), 0x5A, bytes);
        EXPECT_FALSE(VL_FillDIBRect(*dib, solid(1, 2, 3, 4, c.sourceDepth), Rect()));
        const auto* data = static_cast<const uint8_t*>(dib->getData());
        // The comparison runs over the whole buffer with its padding, so a refusal after a partial
        // write would be seen.
        EXPECT_EQ(std::vector<uint8_t>(data, data + bytes), std::vector<uint8_t>(bytes, 0x5A));
    }
    DibPtr noPixels = makeDib(2, 2, grey8, false);
    EXPECT_FALSE(VL_FillDIBRect(*noPixels, solid(1, 2, 3, 4, 8), Rect()));
}

TEST_F(VLBaseDIBTest, FillSamplesSourcesAtBufferPositions)
{
    FormatPtr rgb8 = makeFormat(VLE_DIB_MODE_RGB, 8);
    DibPtr dib = makeDib(6, 5, rgb8);
    std::memset(dib->getData(), 0, dib->stride() * 5);
    const Rect view(1, 2, 6, 5);
    EXPECT_EQ(VLE_SUCCESS, dib->setViewRect(&view));
    PositionSource source;
    // The first pixel is view (1, 0), which is buffer (2, 2), so the source must give 2, 2, 4
    // there; view positions would give 1, 0, 1.
    const Rect rect(1, 0, 3, 2); // view columns 1..2, rows 0..1
    ASSERT_TRUE(VL_FillDIBRect(*dib, source, rect));
    EXPECT_EQ(source.m_x, -1) << "the caller's source keeps its position";

    // With the full view back, row and column equal buffer positions, so the loop also checks the
    // pixels the earlier view left out.
    EXPECT_EQ(VLE_SUCCESS, dib->setViewRect(nullptr));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const uint8_t* p = dib->pixelAddress(y, x);
            const bool inside = x >= 2 && x < 4 && y >= 2 && y < 4;
            const std::vector<int> expected
                = inside ? std::vector<int> { x, y, x + y } : std::vector<int> { 0, 0, 0 };
            EXPECT_EQ((std::vector<int> { p[0], p[1], p[2] }), expected);
        }
}

} // namespace
