/*
 * Drives pixel cursors over small local buffers and compares the raw elements with the documented
 * channel order. A test makes a format, obtains a cursor for it, attaches a buffer and then sets,
 * gets, steps or copies. Direct formats are served by one accessor per element type and indexed
 * formats by another with its own palette, and the tests record which calls each refuses and with
 * which code. Cursors come from a pool and keep some state when they go back, so a new cursor may
 * start with an earlier channel choice. The factory is also driven by hand to check that failed
 * creations are recycled.
 */
#include "VLBasePixel.h"

#include "CCParams.h"
#include "Palette.h"
#include "PixelFormat.h"
#include "PixelTestTables_p.h"
#include "SysCompAutoPtr.h"
#include "VLBasePixelFactory.h"
#include "VLBasePixelFormat.h"
#include "VLCreate.h"
#include "VLErrors.h"
#include "VLPixel_DataAccessor.h"
#include "VLPixel_IndexedDataAccessor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace vl_base_pixel_test {
using namespace VL;
using VL::Test::AlphaPlacement;

using FormatPtr = SysCompAutoPtr<PixelFormat>;
using PixelPtr = SysCompAutoPtr<Pixel>;

// Only Leading clears the trailing flag, so a format without alpha carries it as set.
// Premultiplication stays off throughout.
FormatPtr makeFormat(VLE_DIB_MODE mode, uint8_t depth, AlphaPlacement alpha)
{
    return FormatPtr(VL_CreatePixelFormat(
        mode, depth, alpha != AlphaPlacement::None, false, alpha != AlphaPlacement::Leading));
}

const char* placementName(AlphaPlacement p)
{
    return p == AlphaPlacement::None    ? "no alpha"
        : p == AlphaPlacement::Trailing ? "trailing alpha"
                                        : "leading alpha";
}

// A distinct value per pixel and element, large enough to show truncation to a smaller type.
template <typename T> T sample(int pixel, int element)
{
    // Reals are multiples of 1/8, which a double holds exactly, so the checks can use plain
    // equality. Integers fall by 7 per pixel and 1 per element; with at most 5 elements no two
    // values coincide. The 8-bit values run from 200 down to 200 - 14 - 4 = 182, well away from
    // the guard value 77.
    if constexpr (std::is_floating_point_v<T>)
        return 0.125 * (pixel * 8 + element + 1);
    else
        return T((sizeof(T) == 1          ? 200
                         : sizeof(T) == 2 ? 32000
                                          : 0x3FFFFF00)
            - 7 * pixel - element);
}

// The cursors exchange values as unsigned or double only, so the three integer element types share
// the unsigned calls.
template <typename T>
using Native = std::conditional_t<std::is_floating_point_v<T>, double, unsigned>;

// Writes every channel of every pixel of a three-pixel row through the cursor, then checks
// the raw elements against the documented layout and reads them back.
template <typename T> void checkEveryChannel(VLE_DIB_MODE mode, AlphaPlacement alpha)
{
    SCOPED_TRACE(testing::Message()
        << "mode " << mode << ", " << sizeof(T) * 8 << " bits, " << placementName(alpha));
    const FormatPtr format = makeFormat(mode, uint8_t(sizeof(T) * 8), alpha);
    PixelPtr cursor(VL_CreatePixel(format, nullptr));
    ASSERT_FALSE(cursor.isNull());
    // The element at position e is written through channel order[e], so a wrong layout puts a
    // value in a place where the raw check expects another.
    const std::vector<VLE_DIB_COLOR_CHANNEL> order = VL::Test::elementOrder(mode, alpha);
    const size_t step = order.size();
    constexpr int kPixels = 3;
    const T guard = T(77);
    std::vector<T> row(step * kPixels + 1, guard); // one guard element past the row

    // Only a pointer is handed over, so the row has to be long enough for the steps that follow.
    ASSERT_EQ(cursor->attach(row.data()), VLE_SUCCESS);
    // The cursor advances after each pixel and ends one past the last, on the guard element. The
    // backward loop below relies on this and steps back before it reads.
    for (int p = 0; p < kPixels; ++p, cursor->next())
        for (size_t e = 0; e < step; ++e)
            ASSERT_EQ(cursor->setValue(Native<T>(sample<T>(p, int(e))), order[e]), VLE_SUCCESS);
    EXPECT_EQ(cursor->getData(), row.data() + step * kPixels);

    // The writes are checked in the raw row first. Reading back through the cursor alone would not
    // notice a layout that is wrong in the same way both times.
    for (int p = 0; p < kPixels; ++p)
        for (size_t e = 0; e < step; ++e)
            EXPECT_EQ(row[p * step + e], sample<T>(p, int(e)))
                << "pixel " << p << " element " << e << " channel " << order[e];
    EXPECT_EQ(row.back(), guard);

    for (int p = kPixels - 1; p >= 0; --p) {
        cursor->prev();
        for (size_t e = 0; e < step; ++e) {
            // Starts at zero, which no sample equals, so a read that writes nothing is noticed.
            Native<T> value {};
            EXPECT_EQ(cursor->getValue(value, order[e]), VLE_SUCCESS);
            EXPECT_EQ(value, Native<T>(sample<T>(p, int(e))));
            EXPECT_EQ(cursor->channelIndex(order[e]), int32_t(e));
        }
    }
    EXPECT_EQ(cursor->getData(), row.data());
    // The cursor works with a format object of its own that matches the one passed in, so its
    // address must differ.
    EXPECT_EQ(cursor->getPixelFormat()->bitsPP(), format->bitsPP());
    EXPECT_NE(cursor->getPixelFormat(), static_cast<const PixelFormat*>(format));
}

TEST(VLBasePixelTest, EveryChannelOfEveryDirectFormat)
{
    // Seven modes, three placements and four element types give 84 runs. A fatal failure leaves
    // only the helper, so the remaining runs still take place.
    for (int mode = VLE_DIB_MODE_GREY; mode <= VLE_DIB_MODE_HSV; ++mode)
        for (AlphaPlacement alpha :
            { AlphaPlacement::None, AlphaPlacement::Trailing, AlphaPlacement::Leading }) {
            checkEveryChannel<uint8_t>(VLE_DIB_MODE(mode), alpha);
            checkEveryChannel<uint16_t>(VLE_DIB_MODE(mode), alpha);
            checkEveryChannel<uint32_t>(VLE_DIB_MODE(mode), alpha);
            checkEveryChannel<double>(VLE_DIB_MODE(mode), alpha);
        }
}

TEST(VLBasePixelTest, FactoryPicksTheAccessorByDepth)
{
    struct Case {
        int mode;
        uint8_t depth;
        // A plain function pointer is enough because the lambdas below capture nothing; each wraps
        // the dynamic_cast to one accessor type.
        bool (*isExpected)(const Pixel*);
    };
    const Case cases[] = {
        { 3, 8,
            [](const Pixel* p) {
                return dynamic_cast<const VLPixel_DataAccessor08*>(p) != nullptr;
            } },
        { 1, 16,
            [](const Pixel* p) {
                return dynamic_cast<const VLPixel_DataAccessor16*>(p) != nullptr;
            } },
        { 5, 32,
            [](const Pixel* p) {
                return dynamic_cast<const VLPixel_DataAccessor32*>(p) != nullptr;
            } },
        { 4, 64,
            [](const Pixel* p) {
                return dynamic_cast<const VLPixel_RealDataAccessor*>(p) != nullptr;
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const FormatPtr format = makeFormat(VLE_DIB_MODE(c.mode), c.depth, AlphaPlacement::None);
        PixelPtr cursor(VL_CreatePixel(format, nullptr));
        EXPECT_TRUE(c.isExpected(cursor));
        EXPECT_EQ(cursor->id(), VLC_PIXEL);
        // Cloning a direct cursor through this method gives null, so callers have to check the
        // result.
        EXPECT_EQ(cursor->clone(), nullptr);
    }
    // No format: the factory serves nothing, which the application reports as a failure.
    EXPECT_THROW(VL_CreatePixel(nullptr, nullptr), VLSysException);
}

TEST(VLBasePixelTest, EightBitBgraBytesAndFill)
{
    const FormatPtr format = makeFormat(VLE_DIB_MODE_BGR, 8, AlphaPlacement::Trailing);
    PixelPtr cursor(VL_CreatePixel(format, nullptr));
    // The bytes are blue, green, red, alpha, so red is px[2] and alpha is px[3].
    uint8_t px[4] = { 0, 0, 0, 0 };
    EXPECT_EQ(VLE_SUCCESS, cursor->attach(px));
    EXPECT_EQ(cursor->setValue(200u, VLE_CH_RED), VLE_SUCCESS);
    EXPECT_EQ(cursor->setValue(50u, VLE_CH_ALPHA), VLE_SUCCESS);
    EXPECT_EQ(px[2], 200);
    EXPECT_EQ(px[3], 50);
    // Writing to VLE_CH_ALL fills the whole pixel, alpha included.
    EXPECT_EQ(cursor->setValue(7u, VLE_CH_ALL), VLE_SUCCESS);
    for (uint8_t b : px)
        EXPECT_EQ(b, 7);
    // The cursor does not scale: an 8-bit element keeps the low 8 bits.
    EXPECT_EQ(cursor->setValue(300u, VLE_CH_GREEN), VLE_SUCCESS);
    // 300 - 256 leaves 44.
    EXPECT_EQ(px[1], 300 % 256);
}

TEST(VLBasePixelTest, AbsentChannelsAreNeverTouched)
{
    const FormatPtr format = makeFormat(VLE_DIB_MODE_RGB, 16, AlphaPlacement::None);
    PixelPtr cursor(VL_CreatePixel(format, nullptr));
    // The fourth element lies outside the three-element pixel and must still be 99 at the end.
    uint16_t row[4] = { 1, 2, 3, 99 };
    EXPECT_EQ(VLE_SUCCESS, cursor->attach(row));
    // Besides channels of other modes, the list has integers cast to the enum, negative and large
    // ones too; none may lead to an access outside the pixel.
    for (int channel : { int(VLE_CH_ALPHA), int(VLE_CH_GREY), int(VLE_CH_K), 18, 25, -7, 1000 }) {
        SCOPED_TRACE(channel);
        const auto c = VLE_DIB_COLOR_CHANNEL(channel);
        EXPECT_EQ(cursor->setValue(5u, c), VLE_CHANNEL_NOT_IN_FORMAT);
        unsigned value = 123;
        EXPECT_EQ(cursor->getValue(value, c), VLE_CHANNEL_NOT_IN_FORMAT);
        // A failed read sets the output to 0 instead of leaving it, so the returned code is the
        // only way to tell it from a stored 0.
        EXPECT_EQ(value, 0u);
        EXPECT_EQ(cursor->channelIndex(c), -1);
    }
    unsigned value = 123;
    // VLE_CH_ALL is accepted for writing but not for reading, since one value cannot stand for
    // three channels.
    EXPECT_EQ(cursor->getValue(value, VLE_CH_ALL), VLE_CHANNEL_NOT_IN_FORMAT);
    EXPECT_EQ(value, 0u);
    // The multi-value forms write and read the present channels and still answer
    // VLE_CHANNEL_NOT_IN_FORMAT.
    unsigned r = 0, a = 9;
    // Nothing is rolled back: red takes the 11 while alpha is skipped, so an error code here does
    // not mean that the pixel is unchanged.
    EXPECT_EQ(cursor->set2Values(11u, 12u, VLE_CH_RED, VLE_CH_ALPHA), VLE_CHANNEL_NOT_IN_FORMAT);
    EXPECT_EQ(cursor->get2Values(r, a, VLE_CH_RED, VLE_CH_ALPHA), VLE_CHANNEL_NOT_IN_FORMAT);
    EXPECT_EQ(r, 11u);
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(row[0], 11);
    EXPECT_EQ(row[1], 2);
    EXPECT_EQ(row[2], 3);
    EXPECT_EQ(row[3], 99);
}

TEST(VLBasePixelTest, MultiValueFormsAddressChannelsInAnyOrder)
{
    const FormatPtr cmyka = makeFormat(VLE_DIB_MODE_CMYK, 32, AlphaPlacement::Leading);
    PixelPtr cursor(VL_CreatePixel(cmyka, nullptr));
    uint32_t px[5] = {};
    EXPECT_EQ(VLE_SUCCESS, cursor->attach(px));
    // The elements are alpha, C, M, Y, K, and the values are given in the order K, Y, M, C, alpha.
    // The pixel therefore ends up as 0x40000000, 4, 3, 2, 1.
    EXPECT_EQ(cursor->set5Values(1u, 2u, 3u, 4u, 0x40000000u, VLE_CH_K, VLE_CH_Y, VLE_CH_M,
                  VLE_CH_C, VLE_CH_ALPHA),
        VLE_SUCCESS);
    const uint32_t expected[5] = { 0x40000000u, 4, 3, 2, 1 };
    EXPECT_EQ(std::memcmp(px, expected, sizeof px), 0);
    unsigned v[5] = {};
    EXPECT_EQ(cursor->get5Values(v[0], v[1], v[2], v[3], v[4], VLE_CH_ALPHA, VLE_CH_C, VLE_CH_M,
                  VLE_CH_Y, VLE_CH_K),
        VLE_SUCCESS);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(v[i], expected[i]);
    // The four colours are replaced and alpha is left out, giving C 5, M 6, Y 7 and K 8; read as
    // K, Y, M, C they come back as 8, 7, 6, 5.
    EXPECT_EQ(
        cursor->set4Values(5u, 6u, 7u, 8u, VLE_CH_C, VLE_CH_M, VLE_CH_Y, VLE_CH_K), VLE_SUCCESS);
    EXPECT_EQ(cursor->get4Values(v[0], v[1], v[2], v[3], VLE_CH_K, VLE_CH_Y, VLE_CH_M, VLE_CH_C),
        VLE_SUCCESS);
    EXPECT_EQ(v[0], 8u);
    EXPECT_EQ(v[3], 5u);
    // Alpha becomes 9, K 10 and C 11 while M and Y keep their values. The read asks for the
    // channels in the opposite order.
    EXPECT_EQ(cursor->set3Values(9u, 10u, 11u, VLE_CH_ALPHA, VLE_CH_K, VLE_CH_C), VLE_SUCCESS);
    EXPECT_EQ(cursor->get3Values(v[0], v[1], v[2], VLE_CH_C, VLE_CH_K, VLE_CH_ALPHA), VLE_SUCCESS);
    EXPECT_EQ(v[0], 11u);
    EXPECT_EQ(v[1], 10u);
    EXPECT_EQ(v[2], 9u);

    const FormatPtr lab = makeFormat(VLE_DIB_MODE_LAB, 64, AlphaPlacement::Trailing);
    PixelPtr real(VL_CreatePixel(lab, nullptr));
    double d[4] = {};
    EXPECT_EQ(VLE_SUCCESS, real->attach(d));
    // The elements are L, A, B, alpha. This call sets A to 0.5, and the next one replaces it with
    // 0.125 while adding alpha.
    EXPECT_EQ(real->set3Values(0.25, 0.5, 0.75, VLE_CH_B, VLE_CH_A, VLE_CH_L), VLE_SUCCESS);
    EXPECT_EQ(real->set2Values(1.0, 0.125, VLE_CH_ALPHA, VLE_CH_A), VLE_SUCCESS);
    EXPECT_EQ(d[0], 0.75);
    EXPECT_EQ(d[1], 0.125);
    EXPECT_EQ(d[2], 0.25);
    EXPECT_EQ(d[3], 1.0);
    double x = 0, y = 0, z = 0;
    EXPECT_EQ(real->get3Values(x, y, z, VLE_CH_ALPHA, VLE_CH_L, VLE_CH_B), VLE_SUCCESS);
    EXPECT_EQ(x, 1.0);
    EXPECT_EQ(y, 0.75);
    EXPECT_EQ(z, 0.25);
    // Naming the same channel twice is allowed; both outputs are then read from that element.
    EXPECT_EQ(real->get2Values(x, y, VLE_CH_A, VLE_CH_A), VLE_SUCCESS);
    EXPECT_EQ(x, 0.125);
}

TEST(VLBasePixelTest, EachCursorAnswersForTheValueFormsItLacks)
{
    const FormatPtr rgb8 = makeFormat(VLE_DIB_MODE_RGB, 8, AlphaPlacement::None);
    PixelPtr integer(VL_CreatePixel(rgb8, nullptr));
    uint8_t px[3] = {};
    EXPECT_EQ(VLE_SUCCESS, integer->attach(px));
    double d = 0;
    // An integer cursor answers VLE_UNSUPPORTED to the double forms, for reading and writing
    // alike.
    EXPECT_EQ(integer->setValue(0.5, VLE_CH_RED), VLE_UNSUPPORTED);
    EXPECT_EQ(integer->setValue(0.5), VLE_UNSUPPORTED);
    EXPECT_EQ(integer->getValue(d, VLE_CH_RED), VLE_UNSUPPORTED);
    EXPECT_EQ(
        integer->set3Values(0.1, 0.2, 0.3, VLE_CH_RED, VLE_CH_GREEN, VLE_CH_BLUE), VLE_UNSUPPORTED);
    EXPECT_EQ(integer->get2Values(d, d, VLE_CH_RED, VLE_CH_GREEN), VLE_UNSUPPORTED);
    // Palette calls on a direct cursor are refused with a different code from the double forms, so
    // a caller should not test for one particular error.
    EXPECT_EQ(integer->setIndexedColor(1, 2, 3), VLE_NOT_IMPLEMENTED);
    EXPECT_EQ(integer->setPalette(nullptr), VLE_NOT_IMPLEMENTED);
    EXPECT_EQ(integer->getPalette(), nullptr);

    const FormatPtr rgb64 = makeFormat(VLE_DIB_MODE_RGB, 64, AlphaPlacement::None);
    PixelPtr real(VL_CreatePixel(rgb64, nullptr));
    // The 1.2 lies above the scale on purpose, to show that the unsigned read is limited.
    double row[3] = { 1.0, 0.5, 1.2 };
    EXPECT_EQ(VLE_SUCCESS, real->attach(row));
    unsigned u = 0;
    // Reals read on the 16-bit scale: trunc(v * 32768.9999) limited to 0..32768.
    EXPECT_EQ(real->getValue(u, VLE_CH_RED), VLE_SUCCESS);
    // 1.0 gives 32768.9999, cut to 32768. The 0.5 gives 16384.49995, cut to 16384, and 1.2 gives
    // about 39322, limited to 32768.
    EXPECT_EQ(u, 32768u);
    EXPECT_EQ(real->getValue(u, VLE_CH_GREEN), VLE_SUCCESS);
    EXPECT_EQ(u, 16384u);
    EXPECT_EQ(real->getValue(u, VLE_CH_BLUE), VLE_SUCCESS);
    EXPECT_EQ(u, 32768u);
    // Unsigned access to a real cursor works in one direction only: single reads convert, but
    // writes are refused, and so is the three-value read below.
    EXPECT_EQ(real->setValue(1u, VLE_CH_RED), VLE_NOT_IMPLEMENTED);
    EXPECT_EQ(real->setValue(1u), VLE_NOT_IMPLEMENTED);
    EXPECT_EQ(
        real->set3Values(1u, 2u, 3u, VLE_CH_RED, VLE_CH_GREEN, VLE_CH_BLUE), VLE_NOT_IMPLEMENTED);
    EXPECT_EQ(
        real->get3Values(u, u, u, VLE_CH_RED, VLE_CH_GREEN, VLE_CH_BLUE), VLE_NOT_IMPLEMENTED);
    // The refused writes have not changed the row.
    EXPECT_EQ(row[0], 1.0);
}

TEST(VLBasePixelTest, ActiveChannel)
{
    const FormatPtr format = makeFormat(VLE_DIB_MODE_BGR, 16, AlphaPlacement::None);
    PixelPtr cursor(VL_CreatePixel(format, nullptr));
    uint16_t px[3] = {};
    EXPECT_EQ(VLE_SUCCESS, cursor->attach(px));
    // A pooled cursor keeps the channel its last user chose; start from "all channels".
    EXPECT_EQ(cursor->setChannel(VLE_CH_ALL), VLE_SUCCESS);
    EXPECT_EQ(cursor->getChannel(), VLE_CH_ALL);
    // Asking for a channel the format lacks fails, and the cursor stays on all channels, as it
    // was.
    EXPECT_EQ(cursor->setChannel(VLE_CH_ALPHA), VLE_CHANNEL_NOT_IN_FORMAT);
    EXPECT_EQ(cursor->getChannel(), VLE_CH_ALL);
    EXPECT_EQ(cursor->setChannel(VLE_CH_RED), VLE_SUCCESS);
    // The form without a channel writes to the active one, and red is the third element of B, G,
    // R.
    EXPECT_EQ(cursor->setValue(321u), VLE_SUCCESS);
    unsigned value = 0;
    EXPECT_EQ(cursor->getValue(value), VLE_SUCCESS);
    EXPECT_EQ(value, 321u);
    EXPECT_EQ(px[2], 321);
    // A refused choice does not keep the previous channel: red was active, and afterwards it is
    // VLE_CH_ALL. A caller that ignores the error would then fill whole pixels.
    EXPECT_EQ(cursor->setChannel(VLE_CH_L), VLE_CHANNEL_NOT_IN_FORMAT);
    EXPECT_EQ(cursor->getChannel(), VLE_CH_ALL);
    EXPECT_EQ(cursor->setChannel(VLE_CH_GREEN), VLE_SUCCESS);
    // An out-of-range value such as 25 also selects all channels, but is reported as success,
    // unlike a known channel that is absent.
    EXPECT_EQ(cursor->setChannel(VLE_DIB_COLOR_CHANNEL(25)), VLE_SUCCESS);
    EXPECT_EQ(cursor->getChannel(), VLE_CH_ALL);
    // With no active channel the channel-less forms fill the pixel and read nothing.
    EXPECT_EQ(cursor->setValue(4u), VLE_SUCCESS);
    // Three elements of 4 each.
    EXPECT_EQ(px[0] + px[1] + px[2], 12);
    EXPECT_EQ(cursor->getValue(value), VLE_CHANNEL_NOT_IN_FORMAT);

    // The active channel survives the cursor going back to its pool.
    EXPECT_EQ(VLE_SUCCESS, cursor->setChannel(VLE_CH_BLUE));
    // The address is kept only for comparison. Assigning null below gives the cursor back, after
    // which it must not be used through this pointer.
    Pixel* raw = cursor;
    cursor = nullptr;
    PixelPtr again(VL_CreatePixel(format, nullptr));
    // The test depends on the pool handing out the cursor that was just returned, as nothing else
    // has been taken from it in between.
    ASSERT_EQ(static_cast<Pixel*>(again), raw);
    EXPECT_EQ(again->getChannel(), VLE_CH_BLUE);
}

TEST(VLBasePixelTest, CopyResolvesAlphaPlacement)
{
    const FormatPtr plain = makeFormat(VLE_DIB_MODE_RGB, 8, AlphaPlacement::None);
    const FormatPtr leading = makeFormat(VLE_DIB_MODE_RGB, 8, AlphaPlacement::Leading);
    const FormatPtr trailing = makeFormat(VLE_DIB_MODE_RGB, 8, AlphaPlacement::Trailing);
    PixelPtr p(VL_CreatePixel(plain, nullptr));
    PixelPtr l(VL_CreatePixel(leading, nullptr));
    PixelPtr t(VL_CreatePixel(trailing, nullptr));
    // This buffer has no room for alpha, so a copy that carried it over would write past the end.
    uint8_t pb[3] = { 10, 20, 30 };
    uint8_t lb[4] = { 99, 0, 0, 0 };
    uint8_t tb[4] = {};
    EXPECT_EQ(VLE_SUCCESS, p->attach(pb));
    EXPECT_EQ(VLE_SUCCESS, l->attach(lb));
    EXPECT_EQ(VLE_SUCCESS, t->attach(tb));

    // No alpha into leading alpha: colours land at 1..3, alpha stays.
    EXPECT_EQ(l->copy(*p), VLE_SUCCESS);
    // The source has no alpha to offer, so the target's own value 99 survives.
    EXPECT_EQ(lb[0], 99);
    EXPECT_EQ(lb[1], 10);
    EXPECT_EQ(lb[3], 30);
    // Leading into trailing: each channel moves to its place.
    EXPECT_EQ(t->copy(*l), VLE_SUCCESS);
    const uint8_t tExpected[4] = { 10, 20, 30, 99 };
    EXPECT_EQ(std::memcmp(tb, tExpected, 4), 0);
    // And back, after changing the source.
    tb[3] = 5;
    // The source is changed before each further copy, because the target already holds the same
    // colours and a copy that did nothing would go unnoticed.
    tb[0] = 11;
    EXPECT_EQ(l->copy(*t), VLE_SUCCESS);
    const uint8_t lExpected[4] = { 5, 11, 20, 30 };
    EXPECT_EQ(std::memcmp(lb, lExpected, 4), 0);
    // Alpha into no alpha: alpha dropped.
    EXPECT_EQ(p->copy(*l), VLE_SUCCESS);
    EXPECT_EQ(pb[0], 11);
    EXPECT_EQ(pb[2], 30);
    // The same drop is checked from a trailing alpha, where the colours start at element 0 and not
    // at 1.
    tb[0] = 12;
    EXPECT_EQ(p->copy(*t), VLE_SUCCESS);
    EXPECT_EQ(pb[0], 12);
}

TEST(VLBasePixelTest, CopyRefusesOtherDepthsAndDetachedCursors)
{
    const FormatPtr f8 = makeFormat(VLE_DIB_MODE_RGB, 8, AlphaPlacement::None);
    const FormatPtr f16 = makeFormat(VLE_DIB_MODE_RGB, 16, AlphaPlacement::None);
    const FormatPtr bgr = makeFormat(VLE_DIB_MODE_BGR, 8, AlphaPlacement::None);
    PixelPtr a(VL_CreatePixel(f8, nullptr));
    PixelPtr b(VL_CreatePixel(f16, nullptr));
    PixelPtr c(VL_CreatePixel(bgr, nullptr));
    PixelPtr d(VL_CreatePixel(f8, nullptr));
    uint8_t ab[3] = { 1, 2, 3 };
    uint16_t bb[3] = {};
    uint8_t cb[3] = {};
    // Neither cursor has data at this point; in the next check only the source lacks it. Both
    // cases give the same code.
    EXPECT_EQ(a->copy(*d), VLE_NOT_READY); // nothing attached
    EXPECT_EQ(VLE_SUCCESS, a->attach(ab));
    EXPECT_EQ(a->copy(*d), VLE_NOT_READY); // the source has no data
    // The other sources get data first, since a source without it would be answered with
    // VLE_NOT_READY instead of the mismatch.
    EXPECT_EQ(VLE_SUCCESS, b->attach(bb));
    EXPECT_EQ(VLE_SUCCESS, c->attach(cb));
    EXPECT_EQ(a->copy(*b), VLE_BAD_ARGUMENT);
    // Same depth and size but a different mode: copy moves alpha to its place, yet does not
    // reorder colours between RGB and BGR.
    EXPECT_EQ(a->copy(*c), VLE_BAD_ARGUMENT);
    EXPECT_EQ(VLE_SUCCESS, d->attach(cb));
    // Two separate cursors with equal formats may copy; the third byte of cb becomes 3.
    EXPECT_EQ(d->copy(*a), VLE_SUCCESS);
    EXPECT_EQ(cb[2], 3);
    // Detaching clears the data pointer, so copying is refused again as it was before attach.
    a->detach();
    EXPECT_EQ(a->getData(), nullptr);
    EXPECT_EQ(a->copy(*d), VLE_NOT_READY);
}

TEST(VLBasePixelTest, CopyChannelsMovesEveryChannel)
{
    const FormatPtr leading = makeFormat(VLE_DIB_MODE_HSV, 64, AlphaPlacement::Leading);
    const FormatPtr trailing = makeFormat(VLE_DIB_MODE_HSV, 64, AlphaPlacement::Trailing);
    PixelPtr from(VL_CreatePixel(leading, nullptr));
    PixelPtr to(VL_CreatePixel(trailing, nullptr));
    double src[4] = { 0.1, 0.2, 0.3, 0.4 };
    double dst[4] = {};
    EXPECT_EQ(VLE_SUCCESS, from->attach(src));
    EXPECT_EQ(VLE_SUCCESS, to->attach(dst));
    // The cast is needed because the call is made on the accessor type, not through the Pixel
    // interface.
    auto* accessor = dynamic_cast<VLPixel_RealDataAccessor*>(static_cast<Pixel*>(to));
    ASSERT_NE(accessor, nullptr);
    EXPECT_EQ(accessor->copyChannels(*from), VLE_SUCCESS);
    // The source holds alpha 0.1 first, so the colours 0.2, 0.3, 0.4 move down by one and alpha
    // goes to the end. Values are moved without arithmetic, so exact comparison works.
    const double expected[4] = { 0.2, 0.3, 0.4, 0.1 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dst[i], expected[i]);
}

TEST(VLBasePixelTest, CursorsThatAreNotCreated)
{
    // Made on the stack without create, so it has no format and must refuse data and channels
    // instead of using them.
    VLPixel_DataAccessor16 cursor;
    uint16_t px[3] = { 1, 2, 3 };
    EXPECT_EQ(cursor.attach(px), VLE_NOT_READY);
    EXPECT_EQ(cursor.setChannel(VLE_CH_RED), VLE_NOT_READY);
    EXPECT_EQ(cursor.channelIndex(VLE_CH_RED), -1);
    EXPECT_EQ(cursor.getPixelFormat(), nullptr);

    // Each accessor takes only formats of its own element size.
    const FormatPtr rgb8 = makeFormat(VLE_DIB_MODE_RGB, 8, AlphaPlacement::None);
    const FormatPtr rgb32 = makeFormat(VLE_DIB_MODE_RGB, 32, AlphaPlacement::None);
    // The element type is fixed by the class: the 16-bit accessor refuses an 8-bit format, and the
    // real one below refuses 32-bit integers.
    EXPECT_EQ(cursor.create(CCParams_Pixel(rgb8, nullptr)), VLE_BAD_PIXEL_FORMAT);
    VLPixel_RealDataAccessor real;
    EXPECT_EQ(real.create(CCParams_Pixel(rgb32, nullptr)), VLE_BAD_PIXEL_FORMAT);
    EXPECT_FALSE(real.isCreated());

    // The base class has no element type and answers most calls with VLE_UNSUPPORTED; choosing a
    // channel is the exception and reports a bad pixel format.
    VLBasePixel base;
    EXPECT_EQ(base.create(CCParams_Pixel(nullptr, nullptr)), VLE_UNSUPPORTED);
    EXPECT_EQ(base.attach(px), VLE_UNSUPPORTED);
    EXPECT_EQ(base.setChannel(VLE_CH_RED), VLE_BAD_PIXEL_FORMAT);
    EXPECT_EQ(base.setValue(1u), VLE_UNSUPPORTED);
    uint8_t r = 0, g = 0, b = 0;
    EXPECT_EQ(base.getIndexedColor(r, g, b), VLE_UNSUPPORTED);
}

TEST(VLBasePixelTest, CopyingACursorMovesItsFormat)
{
    const FormatPtr format = makeFormat(VLE_DIB_MODE_GREY, 16, AlphaPlacement::Trailing);
    PixelPtr cursor(VL_CreatePixel(format, nullptr));
    auto* source = dynamic_cast<VLPixel_DataAccessor16*>(static_cast<Pixel*>(cursor));
    ASSERT_NE(source, nullptr);
    // Noted before the copy is made, because afterwards the source no longer has it.
    const PixelFormat* own = source->getPixelFormat();
    {
        // The copy constructor takes the format away from its source, although the source looks
        // untouched to the caller. Passing an accessor by value would therefore leave the original
        // without a format. The size is two elements, grey and alpha, of 16 bits.
        const VLPixel_DataAccessor16 copy(*source);
        EXPECT_EQ(copy.getPixelFormat(), own);
        EXPECT_EQ(copy.bitsPP(), 32u);
        EXPECT_EQ(source->getPixelFormat(), nullptr);
    } // the copy gives the format back
    // The source, now without a format, still goes back to its pool cleanly.
}

TEST(VLBasePixelTest, FailedCreationsGoBackToTheirPool)
{
    // The factory is driven the way the application drives it.
    VLBasePixelFactory factory;
    // Declared before the record that points to it, so it outlives the record.
    VLBasePixelFormat notCreated; // mode -1: every cursor refuses it
    const CCParams_Pixel record(&notCreated, nullptr);
    // Making the object and creating it are separate steps. The factory hands out a cursor for
    // this record, and only create finds that the format cannot be used.
    SysComponent* first = factory.instantiate(&record);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->create(record), VLE_BAD_PIXEL_FORMAT);
    factory.dispose(first);
    const uint64_t size = factory.getCacheSize();
    EXPECT_GT(size, 0u);
    // Running for three times the chunk size makes a lost slot visible: if failed creations were
    // not recycled, the pool would run out and grow. Getting the same address each time shows the
    // reuse directly.
    for (int i = 0; i < 3 * VLBasePixelFactory::kChunkSize; ++i) {
        SysComponent* again = factory.instantiate(&record);
        ASSERT_EQ(again, first);
        EXPECT_EQ(again->create(record), VLE_BAD_PIXEL_FORMAT);
        factory.dispose(again);
    }
    EXPECT_EQ(factory.getCacheSize(), size);
    EXPECT_TRUE(factory.ownsComponent(first));
    // Done last, once each cursor has been handed back, since first must not be used after the
    // cache is emptied.
    factory.clearCache();
    EXPECT_EQ(factory.getCacheSize(), 0u);
}

TEST(VLBasePixelTest, FactoryRefusesRecordsWithoutUsableFormat)
{
    VLBasePixelFactory factory;
    EXPECT_TRUE(factory.internalOnly());
    EXPECT_EQ(factory.id(), VLC_PIXEL);
    EXPECT_EQ(factory.instantiate(nullptr), nullptr);
    const CCParams_Pixel noFormat(nullptr, nullptr);
    EXPECT_EQ(factory.instantiate(&noFormat), nullptr);
    // A record of another component kind has to be recognised as such before it is read as a pixel
    // record.
    const CCParams_PixelFormat wrongKind;
    EXPECT_EQ(factory.instantiate(&wrongKind), nullptr);
    // The refusals happen before anything is allocated, so the pool is still empty.
    EXPECT_EQ(factory.getCacheSize(), 0u);
}

// ---- indexed cursors ---------------------------------------------------------------

struct VLPixelIndexedTest : testing::Test {
    // Has to stay above palette: members are initialised in the order of declaration, and the
    // palette is built from this format.
    FormatPtr indexed
        = FormatPtr(VL_CreatePixelFormat(VLE_DIB_MODE_INDEXED, 8, false, false, true));
    SysCompAutoPtr<Palette> palette
        = SysCompAutoPtr<Palette>(VL_CreatePalette(indexed, nullptr, 0, VLE_PALETTE_GREY));
};

TEST_F(VLPixelIndexedTest, StepsOneByteWithoutAlphaAndTwoWithIt)
{
    PixelPtr plain(VL_CreatePixel(indexed, palette));
    uint8_t row[8] = {};
    ASSERT_EQ(plain->attach(row), VLE_SUCCESS);
    plain->next();
    EXPECT_EQ(plain->getData(), row + 1);
    plain->next();
    plain->prev();
    EXPECT_EQ(plain->getData(), row + 1);
    plain->prev();
    EXPECT_EQ(plain->getData(), row);
    unsigned value = 0;
    // Without an alpha byte there is nothing for the channel forms to address.
    EXPECT_EQ(plain->getValue(value, VLE_CH_ALPHA), VLE_NOT_IMPLEMENTED);
    EXPECT_EQ(plain->setValue(1u, VLE_CH_ALPHA), VLE_NOT_IMPLEMENTED);

    for (bool trailing : { true, false }) {
        SCOPED_TRACE(trailing);
        const FormatPtr withAlpha(
            VL_CreatePixelFormat(VLE_DIB_MODE_INDEXED, 8, true, false, trailing));
        PixelPtr cursor(VL_CreatePixel(withAlpha, palette));
        // The first pass leaves 200 in row[3], the very byte the second pass expects to be 0, so
        // the row is cleared each time.
        std::memset(row, 0, sizeof row);
        EXPECT_EQ(VLE_SUCCESS, cursor->attach(row));
        cursor->next();
        EXPECT_EQ(cursor->getData(), row + 2);
        EXPECT_EQ(cursor->setValue(200u, VLE_CH_ALPHA), VLE_SUCCESS);
        // The cursor stands on the second pixel, bytes 2 and 3. Trailing alpha is the later byte
        // and leading alpha the earlier; the other byte is the index and must stay 0.
        EXPECT_EQ(row[trailing ? 3 : 2], 200);
        EXPECT_EQ(row[trailing ? 2 : 3], 0);
        EXPECT_EQ(cursor->getValue(value, VLE_CH_ALPHA), VLE_SUCCESS);
        EXPECT_EQ(value, 200u);
        // Alpha is the only channel that can be set by name here. The colour forms, and those
        // without a channel, are refused.
        EXPECT_EQ(cursor->setValue(1u, VLE_CH_RED), VLE_NOT_IMPLEMENTED);
        EXPECT_EQ(cursor->setValue(1u), VLE_NOT_IMPLEMENTED);
        EXPECT_EQ(cursor->getValue(value), VLE_NOT_IMPLEMENTED);
        EXPECT_EQ(cursor->set2Values(1u, 2u, VLE_CH_ALPHA, VLE_CH_ALPHA), VLE_UNSUPPORTED);
        EXPECT_EQ(cursor->setValue(0.5, VLE_CH_ALPHA), VLE_UNSUPPORTED);
        // Alpha can be read and written by name, yet it cannot be made the active channel, and its
        // position is reported as -1.
        EXPECT_EQ(cursor->setChannel(VLE_CH_ALPHA), VLE_BAD_PIXEL_FORMAT);
        EXPECT_EQ(cursor->channelIndex(VLE_CH_ALPHA), -1);
        EXPECT_EQ(cursor->setIndexedColor(1, 2, 3), VLE_UNSUPPORTED);
    }
}

TEST_F(VLPixelIndexedTest, KeepsItsOwnPalette)
{
    PixelPtr cursor(VL_CreatePixel(indexed, palette));
    const Palette* own = cursor->getPalette();
    ASSERT_NE(own, nullptr);
    // The cursor holds a palette object of its own and not the one passed in.
    EXPECT_NE(own, static_cast<const Palette*>(palette));
    EXPECT_EQ(own->getEntriesNum(), 256u);

    SysCompAutoPtr<Palette> cube(VL_CreatePalette(indexed, nullptr, 0, VLE_PALETTE_CUBE_1));
    // A palette of another length is accepted: the count goes from 256 to 216.
    EXPECT_EQ(cursor->setPalette(cube), VLE_SUCCESS);
    EXPECT_EQ(cursor->getPalette()->getEntriesNum(), 216u);
    EXPECT_EQ(cursor->setPalette(nullptr), VLE_BAD_ARGUMENT);
    const FormatPtr direct = makeFormat(VLE_DIB_MODE_RGB, 8, AlphaPlacement::None);
    // A palette made for a direct format has no entries, which is a handy way to get an empty one.
    SysCompAutoPtr<Palette> empty(VL_CreatePalette(direct, nullptr, 0, VLE_PALETTE_GREY));
    EXPECT_EQ(cursor->setPalette(empty), VLE_BAD_ARGUMENT);
    // Neither refusal has disturbed the palette set before.
    EXPECT_EQ(cursor->getPalette()->getEntriesNum(), 216u);
}

TEST_F(VLPixelIndexedTest, CreationAndCopyRules)
{
    // Without a palette the cursor is refused (16), which the application reports.
    try {
        // The factory does hand out a cursor for an indexed format, so the refusal comes as an
        // exception carrying the code, checked below.
        VL_CreatePixel(indexed, nullptr);
        ADD_FAILURE() << "expected a VLSysException";
    } catch (const VLSysException& e) {
        EXPECT_EQ(e.code, VLE_BAD_ARGUMENT);
    }
    VLPixel_IndexedDataAccessor direct;
    const FormatPtr rgb = makeFormat(VLE_DIB_MODE_RGB, 8, AlphaPlacement::None);
    // The refused create leaves the cursor without a format, so the two calls after it answer
    // VLE_NOT_READY.
    EXPECT_EQ(direct.create(CCParams_Pixel(rgb, palette)), VLE_BAD_PIXEL_FORMAT);
    EXPECT_EQ(direct.setPalette(palette), VLE_NOT_READY);
    uint8_t row[4] = {};
    EXPECT_EQ(direct.attach(row), VLE_NOT_READY);

    PixelPtr a(VL_CreatePixel(indexed, palette));
    PixelPtr b(VL_CreatePixel(indexed, palette));
    EXPECT_EQ(a->copy(*b), VLE_NOT_READY);
    EXPECT_EQ(VLE_SUCCESS, a->attach(row));
    // A source without data is a bad argument here, while direct cursors answer VLE_NOT_READY in
    // the same situation.
    EXPECT_EQ(a->copy(*b), VLE_BAD_ARGUMENT); // the other has no data
    EXPECT_EQ(VLE_SUCCESS, b->attach(row + 1));
    // Two indexed cursors cannot copy even with matching formats and data attached, so indexed
    // pixels have to be moved by other means.
    EXPECT_EQ(a->copy(*b), VLE_UNSUPPORTED);
    PixelPtr c(VL_CreatePixel(rgb, nullptr));
    EXPECT_EQ(VLE_SUCCESS, c->attach(row));
    // Mixing indexed and direct cursors is refused in both directions.
    EXPECT_EQ(a->copy(*c), VLE_BAD_ARGUMENT);
    EXPECT_EQ(c->copy(*a), VLE_BAD_ARGUMENT);
}

TEST_F(VLPixelIndexedTest, ClonedCursorSharesFormatAndPalette)
{
    const FormatPtr withAlpha(VL_CreatePixelFormat(VLE_DIB_MODE_INDEXED, 8, true, false, false));
    PixelPtr cursor(VL_CreatePixel(withAlpha, palette));
    // Returns a new cursor to be held by the caller, and unlike the clone method of direct cursors
    // it gives a usable object.
    PixelPtr copy(VL_ClonePixel(*cursor));
    ASSERT_FALSE(copy.isNull());
    EXPECT_TRUE(copy->getPixelFormat()->equals(*withAlpha, false));
    EXPECT_EQ(copy->getPalette()->getEntriesNum(), 256u);
    // The clone has an equal format and a palette with the same count, but the palette is a
    // separate object.
    EXPECT_NE(copy->getPalette(), cursor->getPalette());
}

} // namespace
