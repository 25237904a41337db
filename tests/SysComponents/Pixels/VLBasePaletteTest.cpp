/*
 * Builds palettes from an indexed format and checks the standard tables, caller-supplied entries,
 * nearest-colour search, copying and refusals. Most tests go through the fixture's make, which
 * wraps the creation helper, and read colours back through entryOf, so a failed read is reported
 * with its index. A plain linear search serves as the reference for nearestEntry. Palettes that
 * must stay unfilled are built directly on the stack instead. The last test covers the colour
 * component, which has an id and can be made and disposed of but does little else.
 */
#include "VLBasePalette.h"

#include "CCParams.h"
#include "PixelFormat.h"
#include "SysCompAutoPtr.h"
#include "VLBaseApp.h"
#include "VLBaseColor.h"
#include "VLBasePixelFormat.h"
#include "VLCreate.h"
#include "VLErrors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vl_base_palette_test {
using namespace VL;

using PalettePtr = SysCompAutoPtr<Palette>;

// Red comes first here, while the PaletteEntry initialisers below list blue first: { 1, 2, 3, 9 }
// reads back as r 3, g 2, b 1.
struct Rgb {
    uint8_t r, g, b;
};

// A failed read is only recorded, not fatal, so the caller still gets a colour back and the test
// goes on.
Rgb entryOf(const Palette& palette, uint32_t index)
{
    Rgb c { 1, 2, 3 };
    EXPECT_EQ(palette.getEntry(c.r, c.g, c.b, index), VLE_SUCCESS) << "index " << index;
    return c;
}

// The colour closest to (r, g, b) by plain search, first one on ties.
uint32_t slowNearest(const Palette& palette, int r, int g, int b)
{
    // An empty palette gives 0 here but 0xFFFFFFFF from nearestEntry, so compare the two only on
    // filled palettes.
    uint32_t best = 0;
    long bestDistance = -1;
    for (uint32_t i = 0; i < palette.getEntriesNum(); ++i) {
        const Rgb c = entryOf(palette, i);
        // The uint8_t values are promoted to int before the subtraction, so negative differences
        // square correctly. The largest sum is 3 * 255 * 255 = 195075.
        const long d
            = long(c.r - r) * (c.r - r) + long(c.g - g) * (c.g - g) + long(c.b - b) * (c.b - b);
        // The -1 marks that no entry has been seen yet. The strict comparison keeps the lower
        // index when two entries are equally far.
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

struct VLBasePaletteTest : testing::Test {
    SysCompAutoPtr<PixelFormat> indexed = SysCompAutoPtr<PixelFormat>(
        VL_CreatePixelFormat(VLE_DIB_MODE_INDEXED, 8, false, false, true));
    SysCompAutoPtr<PixelFormat> direct = SysCompAutoPtr<PixelFormat>(
        VL_CreatePixelFormat(VLE_DIB_MODE_BGR, 8, false, false, true));

    // An empty list is passed as a null pointer with count 0, which asks for the standard palette
    // of that kind. With entries given, they decide count and colours, whatever the kind.
    PalettePtr make(VLE_DIB_PALETTE kind, const std::vector<PaletteEntry>& entries = {})
    {
        return PalettePtr(VL_CreatePalette(
            indexed, entries.empty() ? nullptr : entries.data(), uint32_t(entries.size()), kind));
    }
};

TEST_F(VLBasePaletteTest, GreyPalette)
{
    const PalettePtr grey = make(VLE_PALETTE_GREY);
    ASSERT_EQ(grey->getEntriesNum(), 256u);
    for (uint32_t i = 0; i < 256; ++i) {
        const Rgb c = entryOf(*grey, i);
        EXPECT_EQ(c.r, i);
        EXPECT_EQ(c.g, i);
        EXPECT_EQ(c.b, i);
    }
    // 100 + 0 + 100 for grey 20; greys 19 and 21 are farther.
    EXPECT_EQ(grey->nearestEntry(10, 20, 30), 20u);
    EXPECT_EQ(grey->id(), VLC_PALETTE);
}

TEST_F(VLBasePaletteTest, ColourCubePalettes)
{
    // These expectations hold for the three kinds alike, so the loop does not tell one cube from
    // another.
    for (VLE_DIB_PALETTE kind : { VLE_PALETTE_CUBE_1, VLE_PALETTE_CUBE_2, VLE_PALETTE_CUBE_3 }) {
        SCOPED_TRACE(kind);
        const PalettePtr cube = make(kind);
        ASSERT_EQ(cube->getEntriesNum(), 216u);
        // Index 215 is 36 * 5 + 6 * 5 + 5, the top step in each channel. A sum of 765 is possible
        // only if the three bytes are 255.
        const Rgb white = entryOf(*cube, 215);
        EXPECT_EQ(white.r + white.g + white.b, 3 * 255);
        const Rgb one = entryOf(*cube, 1);
        EXPECT_EQ(one.r, 0);
        EXPECT_EQ(one.g, 0);
        EXPECT_EQ(one.b, 51);
        // Index 105 splits into red step 2, green step 5 and blue step 3. At 51 per step that is
        // 102, 255 and 153.
        const Rgb mixed = entryOf(*cube, 36 * 2 + 6 * 5 + 3);
        EXPECT_EQ(mixed.r, 102);
        EXPECT_EQ(mixed.g, 255);
        EXPECT_EQ(mixed.b, 153);
        uint8_t r, g, b;
        // The table has 256 slots, but the entry count of 216 is the limit for access by index.
        EXPECT_EQ(cube->setEntry(1, 2, 3, 216), VLE_BAD_ARGUMENT);
        EXPECT_EQ(cube->getEntry(r, g, b, 216), VLE_BAD_ARGUMENT);
        // Entries past the count are black.
        EXPECT_EQ(cube->getEntries()[216].red, 0);
        EXPECT_EQ(cube->getEntries()[255].blue, 0);
    }
}

TEST_F(VLBasePaletteTest, CallerEntriesAreCopiedInMemoryOrder)
{
    const std::vector<PaletteEntry> entries = { { 1, 2, 3, 9 }, { 40, 50, 60, 0 }, { 0, 0, 0, 0 } };
    const PalettePtr palette = make(VLE_PALETTE_GREY, entries);
    ASSERT_EQ(palette->getEntriesNum(), 3u);
    // This read has to come before the check of the reserved byte, which the caller supplied as 9.
    const Rgb first = entryOf(*palette, 0);
    EXPECT_EQ(first.b, 1);
    EXPECT_EQ(first.g, 2);
    EXPECT_EQ(first.r, 3);
    // Reading an entry clears its reserved byte.
    EXPECT_EQ(palette->getEntries()[0].reserved, 0);
    EXPECT_EQ(palette->setEntry(7, 8, 9, 2), VLE_SUCCESS);
    const PaletteEntry& third = palette->getEntries()[2];
    EXPECT_EQ(third.red, 7);
    EXPECT_EQ(third.green, 8);
    EXPECT_EQ(third.blue, 9);
    EXPECT_EQ(third.reserved, 0);
}

TEST_F(VLBasePaletteTest, MoreThanTheTableHoldsIsRefused)
{
    const std::vector<PaletteEntry> entries(257, PaletteEntry { 1, 1, 1, 0 });
    try {
        // The result is dropped because only the exception matters; 257 is one entry more than the
        // largest accepted count, tested below with 256.
        make(VLE_PALETTE_GREY, entries);
        ADD_FAILURE() << "expected a VLSysException";
    } catch (const VLSysException& e) {
        EXPECT_EQ(e.code, VLE_BAD_ARGUMENT);
    }
    const std::vector<PaletteEntry> full(256, PaletteEntry { 1, 2, 3, 0 });
    EXPECT_EQ(make(VLE_PALETTE_GREY, full)->getEntriesNum(), 256u);
}

TEST_F(VLBasePaletteTest, DirectFormatsLeaveThePaletteEmpty)
{
    VLBasePalette palette;
    // A direct format is accepted and yields a palette without a table, whereas a null format is
    // refused at the end of this test.
    EXPECT_EQ(palette.create(CCParams_Palette(direct, nullptr, 0, VLE_PALETTE_GREY)), VLE_SUCCESS);
    EXPECT_EQ(palette.getEntriesNum(), 0u);
    EXPECT_EQ(palette.getEntries(), nullptr);
    uint8_t r, g, b;
    EXPECT_EQ(palette.getEntry(r, g, b, 0), VLE_NOT_READY);
    EXPECT_EQ(palette.setEntry(1, 2, 3, 0), VLE_NOT_READY);
    // This value means that there is no entry, so a caller has to test for it before using the
    // result as an index.
    EXPECT_EQ(palette.nearestEntry(1, 2, 3), 0xFFFFFFFFu);
    EXPECT_EQ(palette.setStandardPalette(VLE_PALETTE_GREY), VLE_NOT_IMPLEMENTED);
    EXPECT_EQ(
        palette.create(CCParams_Palette(nullptr, nullptr, 0, VLE_PALETTE_GREY)), VLE_BAD_ARGUMENT);
}

TEST_F(VLBasePaletteTest, StandardPaletteNeedsMoreThanSixteenEntries)
{
    const std::vector<PaletteEntry> sixteen(16, PaletteEntry { 5, 6, 7, 0 });
    const PalettePtr small = make(VLE_PALETTE_GREY, sixteen);
    // The refusal leaves the sixteen caller entries as they were; entry 3 still reads red 7, the
    // third byte of { 5, 6, 7, 0 }.
    EXPECT_EQ(small->setStandardPalette(VLE_PALETTE_GREY), VLE_NOT_IMPLEMENTED);
    EXPECT_EQ(small->getEntriesNum(), 16u);
    EXPECT_EQ(entryOf(*small, 3).r, 7);

    const PalettePtr grey = make(VLE_PALETTE_GREY);
    EXPECT_EQ(grey->setStandardPalette(VLE_PALETTE_CUBE_2), VLE_SUCCESS);
    EXPECT_EQ(grey->getEntriesNum(), 216u);
    // Index 6 is one green step in the cube, hence 51. The count has also dropped from 256 to 216.
    EXPECT_EQ(entryOf(*grey, 6).g, 51);
    // A kind without a standard palette blackens every entry and keeps the count.
    EXPECT_EQ(grey->setStandardPalette(VLE_DIB_PALETTE(9)), VLE_SUCCESS);
    EXPECT_EQ(grey->getEntriesNum(), 216u);
    EXPECT_EQ(entryOf(*grey, 215).r, 0);
}

TEST_F(VLBasePaletteTest, NearestEntryKeepsTheFirstOfEqualDistances)
{
    const PalettePtr two = make(VLE_PALETTE_GREY, { { 0, 0, 0, 0 }, { 2, 2, 2, 0 } });
    // Both entries lie at squared distance 3 from (1, 1, 1), so the lower index wins.
    EXPECT_EQ(two->nearestEntry(1, 1, 1), 0u);
    EXPECT_EQ(two->nearestEntry(2, 2, 2), 1u);

    const PalettePtr cube = make(VLE_PALETTE_CUBE_1);
    // The uneven steps give 16 * 9 * 12 = 1728 colours, on and between the cube levels. The
    // assertion stops at the first mismatch.
    for (int r = 0; r < 256; r += 17)
        for (int g = 3; g < 256; g += 29)
            for (int b = 1; b < 256; b += 23)
                ASSERT_EQ(cube->nearestEntry(uint8_t(r), uint8_t(g), uint8_t(b)),
                    slowNearest(*cube, r, g, b))
                    << r << "," << g << "," << b;
}

TEST_F(VLBasePaletteTest, CopyTakesCountAndEntries)
{
    // Different factors per byte make swapped channels show up. The largest value is 15 * 7 = 105,
    // so nothing wraps.
    const std::vector<PaletteEntry> sixteen = [] {
        std::vector<PaletteEntry> v;
        for (uint8_t i = 0; i < 16; ++i)
            v.push_back({ uint8_t(i * 3), uint8_t(i * 5), uint8_t(i * 7), 0 });
        return v;
    }();
    const PalettePtr source = make(VLE_PALETTE_GREY, sixteen);
    const PalettePtr target = make(VLE_PALETTE_CUBE_3);
    EXPECT_EQ(target->copy(*source), VLE_SUCCESS);
    ASSERT_EQ(target->getEntriesNum(), 16u);
    for (uint32_t i = 0; i < 16; ++i) {
        const Rgb a = entryOf(*source, i), b = entryOf(*target, i);
        EXPECT_EQ(a.r, b.r);
        EXPECT_EQ(a.g, b.g);
        EXPECT_EQ(a.b, b.b);
    }
    // A palette never filled refuses the entries.
    VLBasePalette unfilled;
    EXPECT_EQ(unfilled.copy(*source), VLE_NOT_READY);
    VLBasePalette empty;
    // The direction matters: an unfilled source is accepted and empties the target, but an
    // unfilled target refuses entries.
    EXPECT_EQ(target->copy(empty), VLE_SUCCESS);
    EXPECT_EQ(target->getEntriesNum(), 0u);
}

TEST_F(VLBasePaletteTest, CloneAndCleanup)
{
    const PalettePtr source = make(VLE_PALETTE_GREY, { { 9, 8, 7, 0 }, { 1, 2, 3, 0 } });
    PalettePtr copy(source->clone());
    ASSERT_FALSE(copy.isNull());
    ASSERT_EQ(copy->getEntriesNum(), 2u);
    EXPECT_EQ(entryOf(*copy, 1).b, 1);
    // Separate tables mean that the cleanup below works on the clone's own entries.
    EXPECT_NE(copy->getEntries(), source->getEntries());
    EXPECT_EQ(copy->cleanup(), VLE_SUCCESS);
    EXPECT_EQ(copy->getEntriesNum(), 0u);
    char* text = nullptr;
    EXPECT_EQ(copy->toString(text), VLE_NOT_IMPLEMENTED);
}

TEST(VLBaseColorTest, ColourComponentHasNoBehaviour)
{
    VLBaseColor color;
    EXPECT_EQ(color.id(), VLC_COLOR);
    EXPECT_EQ(color.create(CCParams_Color()), VLE_SUCCESS);
    EXPECT_EQ(color.clone(), nullptr);
    EXPECT_EQ(color.cleanup(), VLE_NOT_IMPLEMENTED);
    EXPECT_EQ(color.copy(color), VLE_SUCCESS);
    const CCParams_Color record;
    // The component comes from the application, so it is handed back through dispose and not
    // deleted.
    SysComponent* made = appInstance()->instantiate(&record);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<VLBaseColor*>(made), nullptr);
    EXPECT_EQ(appInstance()->dispose(made), VLE_DISPOSED);
}

} // namespace
