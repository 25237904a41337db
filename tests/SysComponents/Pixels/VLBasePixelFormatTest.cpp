/*
 * Checks how a pixel format derives its sizes, channels, layout and numeric code from mode, depth
 * and alpha flags. Most tests build formats with makeFormat and compare them with the channel
 * tables of the shared test header, looping over modes 1 to 7, the four depths and the eight flag
 * combinations where full coverage matters. Mode 0, the indexed one, follows rules of its own and
 * is tested apart. Several tests also pin down what a refused call leaves behind, because the
 * calls differ in that.
 */
#include "VLBasePixelFormat.h"

#include "CCParams.h"
#include "PixelTestTables_p.h"
#include "SysCompAutoPtr.h"
#include "VLCreate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace vl_base_pixel_format_test {
using namespace VL;

// The element depths that direct modes accept. Indexed formats accept only the first of them in
// the tests below.
constexpr uint8_t kDepths[] = { 8, 16, 32, 64 };

struct Flags {
    bool alpha, premul, trailing;
};

// Bit 4 is alpha, bit 2 premultiplied and bit 1 trailing, so 6 means leading premultiplied alpha.
// Combinations without alpha but with the other flags set are included on purpose: a format has to
// keep those flags too.
std::vector<Flags> allFlags()
{
    std::vector<Flags> out;
    for (int f = 0; f < 8; ++f)
        out.push_back({ (f & 4) != 0, (f & 2) != 0, (f & 1) != 0 });
    return out;
}

// Mode and depth are plain integers so that tests can loop over them; the casts happen here. A
// create with an unexpected result is recorded, and the format is returned anyway.
VLBasePixelFormat makeFormat(int mode, int depth, bool alpha = false, bool premul = false,
    bool trailing = true, VLE_ERROR_CODE expected = VLE_SUCCESS)
{
    VLBasePixelFormat format;
    EXPECT_EQ(format.create(CCParams_PixelFormat(
                  VLE_DIB_MODE(mode), uint8_t(depth), alpha, premul, trailing)),
        expected);
    return format;
}

TEST(VLBasePixelFormatTest, FreshFormatIsNotCreated)
{
    const VLBasePixelFormat format;
    EXPECT_EQ(format.mode(), VLE_DIB_MODE_NONE);
    EXPECT_EQ(format.bitDepth(), 8);
    EXPECT_FALSE(format.hasAlpha());
    EXPECT_TRUE(format.trailingAlpha());
    EXPECT_EQ(format.bitsPP(), 0u);
    EXPECT_EQ(format.planesNum(), 0u);
    // A format that was never created still counts as valid, so isValid cannot tell whether create
    // has run. Mode VLE_DIB_MODE_NONE and a size of 0 bits can.
    EXPECT_TRUE(format.isValid());
    EXPECT_EQ(format.id(), VLC_PIXEL_FORMAT);
}

TEST(VLBasePixelFormatTest, CreateDerivesSizesForEveryDirectFormat)
{
    for (int mode = 1; mode <= 7; ++mode)
        for (uint8_t depth : kDepths)
            for (const Flags& f : allFlags()) {
                SCOPED_TRACE(testing::Message()
                    << "mode " << mode << " depth " << int(depth) << " alpha " << f.alpha
                    << " premul " << f.premul << " trailing " << f.trailing);
                const VLBasePixelFormat format
                    = makeFormat(mode, depth, f.alpha, f.premul, f.trailing);
                // Alpha adds one plane of the same depth as the colours: CMYK with alpha at 16
                // bits has 5 planes and 80 bits.
                const uint32_t planes
                    = uint32_t(VL::Test::storageOrder(mode).size()) + (f.alpha ? 1 : 0);
                EXPECT_EQ(format.planesNum(), planes);
                EXPECT_EQ(format.colorPlanesNum(), VL::Test::storageOrder(mode).size());
                EXPECT_EQ(format.bitsPP(), planes * depth);
                // The two alpha flags are reported as given even when the format has no alpha.
                EXPECT_EQ(format.premulAlpha(), f.premul);
                EXPECT_EQ(format.trailingAlpha(), f.trailing);
                EXPECT_TRUE(format.isValid());
            }
}

TEST(VLBasePixelFormatTest, CreateRefusesUnsupportedRecords)
{
    struct Case {
        const char* name;
        int mode;
        int depth;
        bool alpha;
    };
    // The casts bring modes and depths from outside the accepted sets to create. The last two rows
    // show that 16 and 64 bits, fine for direct modes, are refused for indexed ones.
    const Case cases[] = {
        { "never-created mode", -1, 8, false },
        { "mode past the last", 8, 8, false },
        { "negative mode", -2, 8, false },
        { "depth 0", 3, 0, false },
        { "depth 1", 1, 1, false },
        { "depth 12", 2, 12, false },
        { "depth 24", 3, 24, false },
        { "indexed 16 bits", 0, 16, false },
        { "indexed 64 bits with alpha", 0, 64, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a 16-bit CMYK format with leading alpha, 5 * 16 = 80 bits. The
        // refused records have another mode and ask for trailing alpha, so values taken over by a
        // failing create would show.
        VLBasePixelFormat format = makeFormat(5, 16, true, false, false);
        EXPECT_EQ(format.create(CCParams_PixelFormat(
                      VLE_DIB_MODE(c.mode), uint8_t(c.depth), c.alpha, false, true)),
            VLE_BAD_PIXEL_FORMAT);
        // A failed create leaves the earlier format in place.
        EXPECT_EQ(format.mode(), VLE_DIB_MODE_CMYK);
        EXPECT_EQ(format.bitDepth(), 16);
        EXPECT_EQ(format.bitsPP(), 80u);
        EXPECT_FALSE(format.trailingAlpha());
    }
}

TEST(VLBasePixelFormatTest, IndexedFormatsAreEightBitWithoutPlanes)
{
    const VLBasePixelFormat plain = makeFormat(0, 8);
    EXPECT_EQ(plain.bitsPP(), 8u);
    EXPECT_EQ(plain.planesNum(), 0u);
    const VLBasePixelFormat withAlpha = makeFormat(0, 8, true);
    // One byte for the index and one for alpha make 16 bits, yet the plane count stays 0. Code
    // that computes the pixel size as planes times depth would get 0 here.
    EXPECT_EQ(withAlpha.bitsPP(), 16u);
    EXPECT_EQ(withAlpha.planesNum(), 0u);
    EXPECT_EQ(withAlpha.colorPlanesNum(), 0u);
    EXPECT_TRUE(withAlpha.hasChannel(VLE_CH_ALPHA));
    EXPECT_FALSE(withAlpha.hasChannel(VLE_CH_RED));
    VLE_DIB_COLOR_CHANNEL channels[4];
    // An indexed pixel stores no colour channels, so there is no list to give, even though
    // hasChannel answers true for alpha.
    EXPECT_EQ(withAlpha.getColorChannels(channels), VLE_BAD_PIXEL_FORMAT);
}

TEST(VLBasePixelFormatTest, DocumentedSizes)
{
    // Three colours and alpha at 32 bits each: 4 * 32 = 128.
    const VLBasePixelFormat ycc = makeFormat(6, 32, true);
    EXPECT_EQ(ycc.bitsPP(), 128u);
    EXPECT_EQ(ycc.planesNum(), 4u);
    const VLBasePixelFormat cmyk = makeFormat(5, 16, true);
    EXPECT_EQ(cmyk.bitsPP(), 80u);
    EXPECT_EQ(cmyk.planesNum(), 5u);
    EXPECT_EQ(cmyk.colorPlanesNum(), 4u);
}

TEST(VLBasePixelFormatTest, ChannelsFollowStorageOrder)
{
    for (int mode = 1; mode <= 7; ++mode)
        for (bool alpha : { false, true }) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " alpha " << alpha);
            const VLBasePixelFormat format = makeFormat(mode, 8, alpha);
            // Four elements are enough for CMYK, the longest colour list. Alpha is not part of
            // what is compared here, so a CMYK format with alpha needs no fifth element in this
            // test.
            VLE_DIB_COLOR_CHANNEL out[4] = { VLE_CH_ALL, VLE_CH_ALL, VLE_CH_ALL, VLE_CH_ALL };
            ASSERT_EQ(format.getColorChannels(out), VLE_SUCCESS);
            const auto& expected = VL::Test::storageOrder(mode);
            for (size_t i = 0; i < expected.size(); ++i)
                EXPECT_EQ(out[i], expected[i]);
            // The range runs past the channels of any single mode, so a format must also answer
            // false for channels it lacks. Alpha is missing from the table and is added to the
            // expectation by hand.
            for (int c = -1; c <= 18; ++c) {
                const bool listed
                    = std::find(expected.begin(), expected.end(), c) != expected.end();
                EXPECT_EQ(format.hasChannel(VLE_DIB_COLOR_CHANNEL(c)),
                    listed || (c == VLE_CH_ALPHA && alpha))
                    << "channel " << c;
            }
        }
    // The pointer is checked before the format: a fresh format answers VLE_BAD_ARGUMENT for null
    // and VLE_BAD_PIXEL_FORMAT only when it gets an array.
    EXPECT_EQ(makeFormat(3, 8).getColorChannels(nullptr), VLE_BAD_ARGUMENT);
    EXPECT_EQ(VLBasePixelFormat().getColorChannels(nullptr), VLE_BAD_ARGUMENT);
    VLE_DIB_COLOR_CHANNEL out[4];
    EXPECT_EQ(VLBasePixelFormat().getColorChannels(out), VLE_BAD_PIXEL_FORMAT);
}

TEST(VLBasePixelFormatTest, EqualsComparesAlphaOnlyWhenThisHasAlpha)
{
    // The full column is the result of equals with false, the modeDepth column with true. The
    // latter ignores alpha altogether.
    struct Case {
        const char* name;
        VLBasePixelFormat a, b;
        bool full, modeDepth;
    };
    // Presence of alpha always counts in the full comparison. Premultiplication and placement
    // count only if the left format has alpha, which is why the first row is equal and the second
    // is not.
    const Case cases[] = {
        { "premul differs, no alpha", makeFormat(2, 8, false, false), makeFormat(2, 8, false, true),
            true, true },
        { "premul differs, alpha", makeFormat(2, 8, true, false), makeFormat(2, 8, true, true),
            false, true },
        { "trailing differs, alpha", makeFormat(2, 8, true, false, true),
            makeFormat(2, 8, true, false, false), false, true },
        { "other has alpha", makeFormat(2, 8), makeFormat(2, 8, true), false, true },
        { "this has alpha", makeFormat(2, 8, true), makeFormat(2, 8), false, true },
        { "mode differs", makeFormat(2, 8), makeFormat(3, 8), false, false },
        { "depth differs", makeFormat(2, 8), makeFormat(2, 16), false, false },
        { "identical", makeFormat(7, 64, true, true, false), makeFormat(7, 64, true, true, false),
            true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.equals(c.b, false), c.full);
        EXPECT_EQ(c.a.equals(c.b, true), c.modeDepth);
    }
    // Only the total size is compared: 2 * 16 against 2 * 8 differs, 16 against 4 * 8 differs, and
    // 32 against 4 * 8 matches although the modes have nothing in common.
    EXPECT_FALSE(makeFormat(1, 16, true).sameBitsPP(makeFormat(1, 8, true)));
    EXPECT_FALSE(makeFormat(1, 16).sameBitsPP(makeFormat(2, 8, true)));
    EXPECT_TRUE(makeFormat(1, 32).sameBitsPP(makeFormat(2, 8, true)));
}

TEST(VLBasePixelFormatTest, CopyTakesTheOthersValuesAndCleanupKeepsThem)
{
    VLBasePixelFormat target = makeFormat(1, 8);
    EXPECT_EQ(target.copy(makeFormat(4, 64, true, true, false)), VLE_SUCCESS);
    EXPECT_TRUE(target.equals(makeFormat(4, 64, true, true, false), false));
    EXPECT_EQ(target.bitsPP(), 256u);
    // Copying from a format that was never created is refused and leaves the target as it was.
    EXPECT_EQ(target.copy(VLBasePixelFormat()), VLE_BAD_PIXEL_FORMAT);
    EXPECT_EQ(target.mode(), VLE_DIB_MODE_LAB);
    // Cleanup does not reset a format; the size of 4 * 64 = 256 bits is still there afterwards.
    EXPECT_EQ(target.cleanup(), VLE_NOT_IMPLEMENTED);
    EXPECT_EQ(target.bitsPP(), 256u);
    char* text = nullptr;
    EXPECT_EQ(target.toString(text), VLE_NOT_IMPLEMENTED);
    EXPECT_EQ(target.fromString("x"), VLE_NOT_IMPLEMENTED);
}

TEST(VLBasePixelFormatTest, CodeRoundTripsEveryDirectFormat)
{
    // Collects the codes so that two formats sharing one are caught, which a round trip alone
    // would report less directly.
    std::set<unsigned short> seen;
    for (int mode = 1; mode <= 7; ++mode)
        for (uint8_t depth : kDepths)
            for (const Flags& f : allFlags()) {
                SCOPED_TRACE(testing::Message() << "mode " << mode << " depth " << int(depth)
                                                << " flags " << f.alpha << f.premul << f.trailing);
                const VLBasePixelFormat format
                    = makeFormat(mode, depth, f.alpha, f.premul, f.trailing);
                unsigned short code = 0;
                ASSERT_EQ(format.getCode(code), VLE_SUCCESS);
                // With flags counted as in allFlags, a code is 64 * (flags + 1) + 4 * mode + a
                // depth index. The bounds are 64 * 1 and 64 * 9 - 1.
                EXPECT_GE(code, 64);
                EXPECT_LE(code, 575);
                EXPECT_TRUE(seen.insert(code).second) << "duplicate code " << code;
                // Decoding starts from a fresh format, so mode and size cannot match by being left
                // over from an earlier pass.
                VLBasePixelFormat decoded;
                ASSERT_EQ(VL_PixelFormatFromCode(code, decoded), VLE_SUCCESS);
                EXPECT_EQ(decoded.mode(), format.mode());
                EXPECT_EQ(decoded.bitDepth(), depth);
                EXPECT_EQ(decoded.hasAlpha(), f.alpha);
                EXPECT_EQ(decoded.premulAlpha(), f.premul);
                EXPECT_EQ(decoded.trailingAlpha(), f.trailing);
                EXPECT_EQ(decoded.bitsPP(), format.bitsPP());
            }
}

TEST(VLBasePixelFormatTest, DocumentedCodes)
{
    unsigned short code = 0;
    // 8-bit B,G,R without alpha, trailing flag set: 64 * 2 + 4 * 3 + 0.
    ASSERT_EQ(makeFormat(3, 8).getCode(code), VLE_SUCCESS);
    EXPECT_EQ(code, 140);
    // 16-bit Lab, leading premultiplied alpha: flags 6, 64 * 7 + 4 * 4 + 1.
    ASSERT_EQ(VLBasePixelFormat::getCode(makeFormat(4, 16, true, true, false), code), VLE_SUCCESS);
    EXPECT_EQ(code, 465);
    VLBasePixelFormat decoded;
    // Decoding reverses the sum: 465 / 64 is 7, so flags 6, and the remainder 17 is mode 4 with
    // depth index 1.
    ASSERT_EQ(VL_PixelFormatFromCode(465, decoded), VLE_SUCCESS);
    EXPECT_EQ(decoded.mode(), VLE_DIB_MODE_LAB);
    EXPECT_EQ(decoded.bitDepth(), 16);
    EXPECT_TRUE(decoded.hasAlpha());
    EXPECT_TRUE(decoded.premulAlpha());
    EXPECT_FALSE(decoded.trailingAlpha());
}

TEST(VLBasePixelFormatTest, MalformedCodesLeaveTheOutputAlone)
{
    // 0 and 63 lie below the range, 576 and the large values above it. Inside it, 64 holds mode 0,
    // 96 holds mode 8 and 127 holds mode 15, none of which has a code.
    for (unsigned short code : { 0, 63, 576, 64, 96, 127, 1000, 65535 }) {
        SCOPED_TRACE(code);
        VLBasePixelFormat out = makeFormat(6, 32, true, false, false);
        EXPECT_EQ(VL_PixelFormatFromCode(code, out), VLE_BAD_ARGUMENT);
        EXPECT_TRUE(out.equals(makeFormat(6, 32, true, false, false), false));
    }
}

TEST(VLBasePixelFormatTest, FormatsWithoutCodeAreRefused)
{
    // The odd start value shows that a refused getCode writes 0. Decoding behaves differently and
    // leaves its output alone on failure.
    unsigned short code = 999;
    EXPECT_EQ(VLBasePixelFormat().getCode(code), VLE_BAD_ARGUMENT);
    EXPECT_EQ(code, 0);
    code = 999;
    // This is a usable format, but indexed formats have no code, so callers need another way to
    // pass them on.
    EXPECT_EQ(makeFormat(0, 8, true).getCode(code), VLE_BAD_ARGUMENT);
    EXPECT_EQ(code, 0);
}

// The layout is checked against the storage order: colours take consecutive elements, a
// leading alpha takes element 0 and a trailing one the element after the colours.
TEST(VLBasePixelFormatTest, ChannelLayoutsMatchStorageOrder)
{
    enum Placement { None, Trailing, Leading };
    for (int mode = 0; mode <= 7; ++mode)
        for (Placement p : { None, Trailing, Leading }) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " placement " << p);
            // The row is indexed by channel value and holds the element position of that channel,
            // or -1 if the pixel lacks it. It is never null in these tests, not even for an
            // unknown mode.
            const int32_t* row = VL_ChannelLayout(VLE_DIB_MODE(mode), p != None, p == Trailing);
            ASSERT_NE(row, nullptr);
            std::vector<int32_t> expected(VLE_CH_COUNT, -1);
            const auto& order = VL::Test::storageOrder(mode);
            // A leading alpha pushes the colours up by one, so RGB becomes red 1, green 2, blue 3
            // and alpha 0.
            const int first = p == Leading ? 1 : 0;
            for (size_t i = 0; i < order.size(); ++i)
                expected[order[i]] = first + int(i);
            // For the indexed mode the row stays at -1 throughout, alpha included, so the position
            // of its alpha byte cannot be looked up here.
            if (mode != 0 && p == Leading)
                expected[VLE_CH_ALPHA] = 0;
            if (mode != 0 && p == Trailing)
                expected[VLE_CH_ALPHA] = int(order.size());
            for (int c = 0; c < VLE_CH_COUNT; ++c)
                EXPECT_EQ(row[c], expected[c]) << "channel " << c;
        }
    // Documented spot checks.
    const int32_t* rgbLeading = VL_ChannelLayout(VLE_DIB_MODE_RGB, true, false);
    EXPECT_EQ(rgbLeading[VLE_CH_RED], 1);
    EXPECT_EQ(rgbLeading[VLE_CH_BLUE], 3);
    EXPECT_EQ(rgbLeading[VLE_CH_ALPHA], 0);
    // Without alpha the trailing flag has no effect on the row: red is the third element of B, G,
    // R.
    EXPECT_EQ(VL_ChannelLayout(VLE_DIB_MODE_BGR, false, true)[VLE_CH_RED], 2);
    // Modes outside the table get a row without channels.
    for (int c = 0; c < VLE_CH_COUNT; ++c)
        EXPECT_EQ(VL_ChannelLayout(VLE_DIB_MODE(42), true, true)[c], -1);
}

TEST(VLBasePixelFormatTest, FactoryMakesAndClonesFormats)
{
    SysCompAutoPtr<PixelFormat> made(
        VL_CreatePixelFormat(VLE_DIB_MODE_CMYK, 16, true, true, false));
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(made->bitsPP(), 80u);
    SysCompAutoPtr<PixelFormat> copy(made->clone());
    ASSERT_FALSE(copy.isNull());
    // The casts compare the addresses of the two objects, to show that the clone is a separate one
    // and not a second handle to the first.
    EXPECT_NE(static_cast<PixelFormat*>(copy), static_cast<PixelFormat*>(made));
    EXPECT_TRUE(copy->equals(*made, false));
    EXPECT_EQ(copy->premulAlpha(), true);
    // The helper reports a refused record by throwing, unlike a direct create, which returns an
    // error code.
    EXPECT_THROW(
        VL_CreatePixelFormat(VLE_DIB_MODE_INDEXED, 16, false, false, true), VLSysException);
}

} // namespace
