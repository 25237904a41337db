/*
 * Checks with GoogleTest how a VLColorPattern turns a bitmap into a repeating source of colours:
 * scaling, wrapping, blending, opacity, bit depth, pixel sharing, copying and comparison. A
 * fixture builds a small 16-bit tile whose red and green samples encode column and row, so a
 * returned colour tells which tile pixels were read. Tests set up a pattern over that tile and
 * read single colours through a helper that positions the pattern first. Where a test writes to
 * the tile, it does so after building the patterns, since only then do shared and copied pixels
 * differ.
 */
#include "VLColorPattern.h"

#include "DIBitmap.h"
#include "PixelFormat.h"
#include "VLCreate.h"
#include "VLSolidColor.h"

#include "ColorSourceTestSupport_p.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace vl_color_pattern_test {
using namespace VL;

using VL::Test::Quad;
using VL::Test::sameQuad;
constexpr unsigned kFull = VL::Test::kFull16;

// Bitmaps are released with VL_DisposeComponent rather than delete. unique_ptr skips its deleter
// for null, so the check matters only for direct calls.
struct DibDeleter {
    void operator()(DIBitmap* dib) const
    {
        if (dib)
            VL_DisposeComponent(dib);
    }
};
using DibPtr = std::unique_ptr<DIBitmap, DibDeleter>;

// Returns null when the format cannot be created, so callers must test the result before using the
// bitmap.
DibPtr makeDib(int w, int h, VLE_DIB_MODE mode, uint8_t depth, bool alpha)
{
    PixelFormat* format = VL_CreatePixelFormat(mode, depth, alpha, false, true);
    if (!format)
        return nullptr;
    DibPtr dib(VL_CreateDIB(Size(w, h), format, nullptr, nullptr, 0, true));
    // The format is given up whether or not the bitmap was created; nothing below may use it.
    VL_DisposeComponent(format);
    return dib;
}

uint16_t* pixel16(DIBitmap& dib, int x, int y)
{
    // The row comes first in pixelAddress. The cast precedes the addition, so 4 * x counts 16-bit
    // samples: pixel 2 starts 8 samples, or 16 bytes, into the row. This holds only for 16-bit
    // bitmaps with four channels.
    return reinterpret_cast<uint16_t*>(dib.pixelAddress(y, 0)) + 4 * x;
}

/// A 16-bit R, G, B, A tile whose pixel (x, y) is (1000 x, 1000 y, 7, full): every sample
/// names the column and row it came from.
DibPtr makeTile(int w = 4, int h = 4)
{
    DibPtr tile = makeDib(w, h, VLE_DIB_MODE_RGB, 16, true);
    if (!tile)
        return nullptr;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint16_t* p = pixel16(*tile, x, y);
            // The cast wraps above 65535, so a tile wide enough to reach x = 66 would store 464
            // there and no longer name its column.
            p[0] = uint16_t(1000 * x);
            p[1] = uint16_t(1000 * y);
            p[2] = 7;
            p[3] = uint16_t(kFull);
        }
    }
    return tile;
}

// Sets the position on every call, so results do not depend on earlier samples and one pattern can
// serve many cases. The pattern stays at (x, y) afterwards.
Quad sample(VLColorPattern& pattern, int x, int y)
{
    pattern.setStartPosition(TPoint2D<int>(x, y));
    return pattern.color();
}

class VLColorPatternTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tile = makeTile();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use tile
        // without checking it again.
        ASSERT_TRUE(tile && tile->isValid());
    }
    // Built anew for each test, so pixel writes do not leak into another one. It outlives the
    // patterns declared in the test bodies, which may share its pixels.
    DibPtr tile;
};

TEST_F(VLColorPatternTest, ScaleIsClampedAndStepRounded)
{
    struct Case {
        const char* name;
        double scale;
        double stored;
        int x;
        unsigned red; // unsmoothed sample at (x, 0): 1000 * column
    };
    // Positions count in 1/4096 of a tile pixel, x times the step. At step 1365, x = 6 gives 8190,
    // two short of column 2, so it is still column 1.
    const Case cases[] = {
        // step 40960: x = 1 is column 10, wrapped to 2.
        { "below the range", 0.05, 0.1, 1, 2000 },
        // step 1365 (4096 / 3 rounded): x = 3 reaches 4095, still column 0.
        { "a third", 3.0, 3.0, 3, 0 },
        { "a third, next column", 3.0, 3.0, 6, 1000 },
        // step 410: x = 10 reaches 4100, column 1.
        { "above the range", 25.0, 10.0, 10, 1000 },
        { "above the range, before", 25.0, 10.0, 9, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VLColorPattern pattern(tile.get(), true, 1.0);
        // Blending would hide the exact column: position 4095 is almost entirely column 1 when
        // smoothed, but must read as column 0 here.
        pattern.setSmooth(false);
        pattern.setScale(c.scale);
        EXPECT_DOUBLE_EQ(pattern.scale(), c.stored);
        EXPECT_EQ(sample(pattern, c.x, 0).r, c.red);
    }
}

TEST_F(VLColorPatternTest, UnscaledSamplingWrapsBothWays)
{
    struct Case {
        int x, y;
        unsigned column, row;
    };
    // Negative positions wrap from the far edge: -5 becomes column 3 and -6 becomes row 2 in a 4
    // by 4 tile.
    const Case cases[] = {
        { 0, 0, 0, 0 },
        { -1, 0, 3, 0 },
        { 4, 0, 0, 0 },
        { 9, 0, 1, 0 },
        { -8, 0, 0, 0 },
        { 0, -4, 0, 0 },
        { 0, -1, 0, 3 },
        { 0, 5, 0, 1 },
        { -5, -6, 3, 2 },
    };
    // At scale 1.0 smoothing must change nothing, so both settings share the expected values; the
    // half-row shift of the scaled cases must not show up here.
    for (bool smooth : { false, true }) {
        VLColorPattern pattern(tile.get(), true, 1.0);
        pattern.setSmooth(smooth);
        for (const Case& c : cases) {
            SCOPED_TRACE(
                ::testing::Message() << "smooth " << smooth << " at " << c.x << ", " << c.y);
            EXPECT_TRUE(
                sameQuad(sample(pattern, c.x, c.y), 1000 * c.column, 1000 * c.row, 7, kFull));
        }
    }
}

TEST_F(VLColorPatternTest, NextWalksAlongTheRow)
{
    VLColorPattern pattern(tile.get(), true, 1.0);
    pattern.setStartPosition(TPoint2D<int>(2, 1));
    const unsigned expected[] = { 2000, 3000, 0, 1000, 2000 };
    for (unsigned red : expected) {
        // Cleared on each pass, so a colour left from the previous pixel cannot satisfy the check.
        Quad q {};
        pattern.getColor(q);
        EXPECT_TRUE(sameQuad(q, red, 1000, 7, kFull));
        // Advancing after the check makes the first pass read the start column 2; the walk then
        // wraps from column 3 to 0 and stays in row 1.
        pattern.next();
    }
}

TEST_F(VLColorPatternTest, SmoothSamplingBlendsNeighbours)
{
    struct Case {
        const char* name;
        double scale;
        bool smooth;
        int x, y;
        unsigned red, green;
    };
    // Scale 2 moves half a tile pixel per output pixel. Column 7 lands at 3.5 and mixes columns 3
    // and 0 to (3000 + 0) / 2 = 1500. The row shift is half a tile row at either scale, so row 6
    // lands at 3 + 0.5 and also gives 1500. Unsmoothed rows get no shift: row 3 is 1.5, read as
    // row 1. Row -3 is -1.5, which must read as -1, wrapped to row 3, not as -2.
    const Case cases[] = {
        // Rows add half a step before splitting, columns do not.
        { "scale 0.5: x = 1 is column 2", 0.5, true, 1, 0, 2000, 500 },
        { "scale 2: row 0 blends rows 0 and 1", 2.0, true, 0, 0, 0, 500 },
        { "scale 2: row 1 is row 1", 2.0, true, 0, 1, 0, 1000 },
        { "scale 2: column 1 blends columns 0 and 1", 2.0, true, 1, 1, 500, 1000 },
        { "scale 2: last column blends with column 0", 2.0, true, 7, 1, 1500, 1000 },
        { "scale 2: x = -1 is between columns 3 and 0", 2.0, true, -1, 1, 1500, 1000 },
        { "scale 2: y = -1 lands on row 0", 2.0, true, 0, -1, 0, 0 },
        { "scale 2: last row blends with row 0", 2.0, true, 0, 6, 0, 1500 },
        { "unsmoothed scale 2: column 1 is column 0", 2.0, false, 1, 0, 0, 0 },
        { "unsmoothed scale 2: row 3 is row 1", 2.0, false, 3, 3, 1000, 1000 },
        { "unsmoothed scale 2: row -3 is row 3", 2.0, false, 0, -3, 0, 3000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VLColorPattern pattern(tile.get(), true, 1.0);
        pattern.setScale(c.scale);
        pattern.setSmooth(c.smooth);
        EXPECT_TRUE(sameQuad(sample(pattern, c.x, c.y), c.red, c.green, 7, kFull));
    }
}

TEST_F(VLColorPatternTest, OpacityScalesAlphaAtBothDepths)
{
    VLColorPattern pattern(tile.get(), true, 0.5);
    EXPECT_DOUBLE_EQ(pattern.opacity(), 0.5);
    EXPECT_EQ(pattern.bitDepth(), 16);
    // Opacity scales alpha only; red, green and blue keep their tile values.
    EXPECT_TRUE(sameQuad(sample(pattern, 1, 2), 1000, 2000, 7, 16384));

    pattern.setBitDepth(8);
    ASSERT_EQ(pattern.bitDepth(), 8);
    // opacity8 = 127: alpha 255 becomes (32385 + 126 + 128) >> 8 = 127.
    EXPECT_TRUE(sameQuad(sample(pattern, 1, 2), VL_Cast8000toFF(1000), VL_Cast8000toFF(2000),
        VL_Cast8000toFF(7), 127));

    // Opacity is clamped to 0..1. The pattern is still at 8 bits here, so full alpha is 255.
    pattern.setOpacity(3.0);
    EXPECT_DOUBLE_EQ(pattern.opacity(), 1.0);
    EXPECT_EQ(sample(pattern, 0, 0).a, 255u);
    pattern.setOpacity(-1.0);
    EXPECT_EQ(sample(pattern, 0, 0).a, 0u);

    // The constructor has to clamp as the setter does.
    EXPECT_DOUBLE_EQ(VLColorPattern(tile.get(), true, 7.0).opacity(), 1.0);
}

TEST_F(VLColorPatternTest, DepthSwitchKeepsBothTiles)
{
    VLColorPattern pattern(tile.get(), true, 1.0);
    // Passing true asks for the 8-bit tile, but the 16-bit one is returned until setBitDepth(8)
    // has made a copy.
    EXPECT_EQ(pattern.getDIB(true), pattern.getDIB(false)) << "no 8-bit copy yet";
    pattern.setBitDepth(8);
    const DIBitmap* eight = pattern.getDIB(true);
    const DIBitmap* sixteen = pattern.getDIB(false);
    ASSERT_NE(eight, nullptr);
    ASSERT_NE(sixteen, nullptr);
    EXPECT_NE(eight, sixteen);
    EXPECT_EQ(eight->getPixelFormat()->bitDepth(), 8);
    EXPECT_EQ(sixteen->getPixelFormat()->bitDepth(), 16);
    EXPECT_EQ(pattern.size(), Size(4, 4));
    EXPECT_TRUE(sameQuad(sample(pattern, 3, 3), VL_Cast8000toFF(3000), VL_Cast8000toFF(3000),
        VL_Cast8000toFF(7), 255));

    pattern.setBitDepth(16);
    EXPECT_EQ(pattern.bitDepth(), 16);
    EXPECT_EQ(pattern.getDIB(true), eight) << "the 8-bit copy stays";
    EXPECT_TRUE(sameQuad(sample(pattern, 3, 3), 3000, 3000, 7, kFull));
    // A depth other than 8 or 16 is ignored and the current one stays.
    pattern.setBitDepth(12);
    EXPECT_EQ(pattern.bitDepth(), 16);
}

TEST_F(VLColorPatternTest, SharedTileSeesTheSourcesPixelsCopiedTileDoesNot)
{
    VLColorPattern shared(tile.get(), true, 1.0);
    VLColorPattern copied(tile.get(), false, 1.0);
    // Written after both patterns exist, so only the one that shares pixels can see it; the copy
    // keeps the 1000 of column 1.
    pixel16(*tile, 1, 1)[0] = 12345;
    EXPECT_EQ(sample(shared, 1, 1).r, 12345u);
    EXPECT_EQ(sample(copied, 1, 1).r, 1000u);
}

TEST_F(VLColorPatternTest, OtherFormatsAreConvertedIntoTheTile)
{
    DibPtr bgr = makeDib(2, 1, VLE_DIB_MODE_BGR, 8, true);
    ASSERT_TRUE(bgr && bgr->isValid());
    uint8_t* p = bgr->pixelAddress(0, 0);
    const uint8_t pixels[] = { 10, 20, 30, 255, 40, 50, 60, 128 }; // B, G, R, A twice
    std::copy(std::begin(pixels), std::end(pixels), p);

    // Sharing is requested, but the 8-bit BGR pixels cannot serve as a 16-bit RGB tile, so they
    // are converted. Red is the third byte of a pixel: 30 for the first, 60 for the second.
    VLColorPattern pattern(bgr.get(), true, 1.0);
    ASSERT_EQ(pattern.size(), Size(2, 1));
    EXPECT_EQ(pattern.getDIB(false)->getPixelFormat()->mode(), VLE_DIB_MODE_RGB);
    EXPECT_TRUE(sameQuad(sample(pattern, 0, 0), VL_CastFFto8000(30), VL_CastFFto8000(20),
        VL_CastFFto8000(10), kFull));
    EXPECT_TRUE(sameQuad(sample(pattern, 1, 0), VL_CastFFto8000(60), VL_CastFFto8000(50),
        VL_CastFFto8000(40), VL_CastFFto8000(128)));
}

TEST_F(VLColorPatternTest, SourcesWithoutAlphaGiveAnOpaqueTile)
{
    struct Case {
        const char* what;
        VLE_DIB_MODE mode;
        uint8_t bytes[2]; ///< grey, or red of an RGB pixel
    };
    const Case cases[]
        = { { "grey", VLE_DIB_MODE_GREY, { 40, 200 } }, { "RGB", VLE_DIB_MODE_RGB, { 90, 10 } } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DibPtr source = makeDib(2, 1, c.mode, 8, false);
        ASSERT_TRUE(source && source->isValid());
        const int channels = c.mode == VLE_DIB_MODE_GREY ? 1 : 3;
        uint8_t* p = source->pixelAddress(0, 0);
        // Clears both pixels, so an RGB source holds only the red values set below: 90, 0, 0, 10,
        // 0, 0.
        std::fill(p, p + 2 * channels, uint8_t(0));
        p[0] = c.bytes[0];
        p[channels] = c.bytes[1];
        VLColorPattern pattern(source.get(), true, 1.0);
        ASSERT_EQ(pattern.size(), Size(2, 1));
        for (int x = 0; x < 2; ++x) {
            // Hides the fixture's tile inside this loop. It reads the stored samples directly, so
            // neither blending nor opacity affects the check.
            const uint16_t* tile
                = reinterpret_cast<const uint16_t*>(pattern.getDIB(false)->pixelAddress(0, 0));
            EXPECT_EQ(tile[4 * x + 3], kFull) << x;
            EXPECT_EQ(tile[4 * x], VL_CastFFto8000(unsigned(c.bytes[x]))) << x;
        }
    }
}

TEST_F(VLColorPatternTest, InvalidSourceLeavesTheImage)
{
    VLColorPattern pattern(tile.get(), true, 1.0);
    pattern.setImage(nullptr, true);
    PixelFormat* format = VL_CreatePixelFormat(VLE_DIB_MODE_RGB, 16, true, false, true);
    // With false as the last argument the bitmap object exists but is not valid, which exercises a
    // different rejection than the null pointer above.
    DibPtr empty(VL_CreateDIB(Size(2, 2), format, nullptr, nullptr, 0, false));
    VL_DisposeComponent(format);
    ASSERT_TRUE(empty);
    ASSERT_FALSE(empty->isValid());
    pattern.setImage(empty.get(), true);
    EXPECT_EQ(pattern.size(), Size(4, 4));
    EXPECT_EQ(sample(pattern, 2, 3).r, 2000u);
}

// Without an image, sampling and stepping must still work and give zero in all four channels.
// Depth changes must not create a tile either, so both getDIB calls stay null.
TEST_F(VLColorPatternTest, PatternWithoutTileIsTransparent)
{
    VLColorPattern pattern;
    EXPECT_TRUE(sameQuad(sample(pattern, 3, 4), 0, 0, 0, 0));
    pattern.next();
    EXPECT_TRUE(sameQuad(pattern.color(), 0, 0, 0, 0));
    EXPECT_EQ(pattern.size(), Size(0, 0));
    EXPECT_EQ(pattern.bitDepth(), 8);
    pattern.setBitDepth(16);
    pattern.setBitDepth(8);
    EXPECT_EQ(pattern.bitDepth(), 8);
    EXPECT_EQ(pattern.getDIB(true), nullptr);
    EXPECT_EQ(pattern.getDIB(false), nullptr);
    EXPECT_FALSE(pattern.isSolid());
}

TEST_F(VLColorPatternTest, ValidityNeedsAnImageOnlyWhenAUidIsSet)
{
    const uint8_t id[16] = { 0, 0, 0, 9 };
    VLColorPattern none;
    EXPECT_TRUE(none.isValid());
    VLColorPattern named;
    // A uid without an image makes the pattern invalid, while a pattern with neither is valid.
    // Setting the image afterwards restores validity.
    named.setUid(id);
    EXPECT_FALSE(named.isValid());
    named.setImage(tile.get(), true);
    EXPECT_TRUE(named.isValid());
    EXPECT_TRUE(VLColorPattern(tile.get(), true, 1.0).isValid());
}

TEST_F(VLColorPatternTest, EqualityIgnoresImagesAndTexts)
{
    DibPtr other = makeTile(2, 3);
    ASSERT_TRUE(other);
    const uint8_t id[16] = { 1, 2, 3 };
    VLColorPattern base(tile.get(), true, 0.5);
    base.setUid(id);
    base.setScale(2.0);
    base.setName("Base");

    struct Case {
        const char* name;
        std::function<void(VLColorPattern&)> change;
        bool equal;
    };
    // Each change starts from a copy of base with scale 2.0 and opacity 0.5. Turning smoothing off
    // breaks equality only because it is on by default.
    const Case cases[] = {
        { "other image and name",
            [&](VLColorPattern& p) {
                p.setImage(other.get(), true);
                p.setName("Other");
            },
            true },
        { "scale", [](VLColorPattern& p) { p.setScale(2.5); }, false },
        { "opacity", [](VLColorPattern& p) { p.setOpacity(0.6); }, false },
        { "smooth", [](VLColorPattern& p) { p.setSmooth(false); }, false },
        { "uid",
            [](VLColorPattern& p) {
                const uint8_t id2[16] = { 1, 2, 4 };
                p.setUid(id2);
            },
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VLColorPattern changed(base);
        c.change(changed);
        // Compared in both directions, through isEqual and equal, so the two must agree whichever
        // side was changed.
        EXPECT_EQ(base.isEqual(changed), c.equal);
        EXPECT_EQ(changed.equal(base), c.equal);
    }
    // A colour source of another class is never equal to a pattern.
    EXPECT_FALSE(base.isEqual(VLSolidColor(16)));
}

TEST_F(VLColorPatternTest, CloneSharesTheTileAndTakesTheSettings)
{
    const uint8_t id[16] = { 5 };
    VLColorPattern original(tile.get(), true, 0.25);
    original.setScale(2.0);
    original.setSmooth(false);
    original.setUid(id);
    original.setName("Bricks");
    original.setAuthor("Someone");
    original.setDescription("Red bricks");
    original.setBitDepth(8);

    std::unique_ptr<RgbPattern_u32> copy(static_cast<const RgbPattern_u32&>(original).clone());
    // The downcast below is unchecked, so the class id has to be confirmed first.
    ASSERT_EQ(copy->classId(), VLColorPattern::staticClassId());
    auto* pattern = static_cast<VLColorPattern*>(copy.get());
    EXPECT_TRUE(pattern->isEqual(original));
    EXPECT_EQ(pattern->bitDepth(), 8);
    EXPECT_STREQ(pattern->name(), "Bricks");
    // Cloning carries over the name but neither author nor description, unlike assignment, which
    // takes all three texts.
    EXPECT_STREQ(pattern->author(), "") << "author is not copied";
    EXPECT_STREQ(pattern->description(), "");
    for (int x = -2; x < 6; ++x) {
        SCOPED_TRACE(x);
        const Quad expected = sample(original, x, 3);
        EXPECT_TRUE(
            sameQuad(sample(*pattern, x, 3), expected.r, expected.g, expected.b, expected.a));
    }

    // The copy shares the 16-bit pixels of the original, which shares the source's.
    pixel16(*tile, 0, 0)[1] = 4000;
    // The 8-bit tile is a separate bitmap, so the write is looked for at 16 bits. Smoothing was
    // copied as off; with it on, scale 2 would blend rows 0 and 1 to (4000 + 1000) / 2 = 2500.
    pattern->setBitDepth(16);
    EXPECT_EQ(sample(*pattern, 0, 0).g, 4000u);
}

TEST_F(VLColorPatternTest, AssignFromAPatternWithoutImageDropsTheTile)
{
    VLColorPattern target(tile.get(), true, 1.0);
    VLColorPattern empty;
    empty.setName("Empty");
    empty.setAuthor("Nobody");
    empty.setDescription("Nothing");
    empty.setScale(4.0);
    // Assigning through the base reference must still reach the pattern's own state: the tile goes
    // away, while texts and scale are taken over.
    static_cast<RgbPattern_u32&>(target) = empty;
    EXPECT_EQ(target.size(), Size(0, 0));
    EXPECT_TRUE(sameQuad(sample(target, 1, 1), 0, 0, 0, 0));
    EXPECT_STREQ(target.name(), "Empty");
    EXPECT_STREQ(target.author(), "Nobody");
    EXPECT_STREQ(target.description(), "Nothing");
    EXPECT_DOUBLE_EQ(target.scale(), 4.0);

    VLColorPattern untouched(tile.get(), true, 1.0);
    // A source of another class has no tile to offer, so the assignment leaves the image alone.
    static_cast<RgbPattern_u32&>(untouched) = VLSolidColor(8);
    EXPECT_EQ(untouched.size(), Size(4, 4));

    // Self-assignment must not drop the tile before copying from it.
    untouched.assign(untouched);
    EXPECT_EQ(sample(untouched, 1, 0).r, 1000u);
}

TEST_F(VLColorPatternTest, TextsChangeOnlyWhenDifferentIgnoringCase)
{
    using Setter = void (VLColorPattern::*)(const char*);
    using Getter = const char* (VLColorPattern::*)() const;
    // Pairs each setter with its getter, so the three texts go through the same sequence.
    const std::pair<Setter, Getter> texts[] = {
        { &VLColorPattern::setName, &VLColorPattern::name },
        { &VLColorPattern::setAuthor, &VLColorPattern::author },
        { &VLColorPattern::setDescription, &VLColorPattern::description },
    };
    for (const auto& [set, get] : texts) {
        VLColorPattern pattern;
        (pattern.*set)("Stone");
        (pattern.*set)("STONE");
        // The second call differs only in case, so the first spelling stays. The null passed next
        // is ignored too and does not clear the text.
        EXPECT_STREQ((pattern.*get)(), "Stone");
        (pattern.*set)(nullptr);
        EXPECT_STREQ((pattern.*get)(), "Stone");
        (pattern.*set)("Rock");
        EXPECT_STREQ((pattern.*get)(), "Rock");
    }
}

} // namespace
