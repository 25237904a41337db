/*
 * Holds a colour palette of up to 256 entries in one block that is allocated on first need and
 * then kept. create, copy and setStandardPalette fill the block and set the count, which alone
 * decides how many entries are in use. A successful create with an indexed format raises the valid
 * flag, and setEntry and getEntry refuse to work without it. nearestEntry looks only at the block
 * and the count.
 */
#include "VLBasePalette.h"

#include "CCParams.h"
#include "PixelFormat.h"
#include "VLBasePixelFormat.h"
#include "VLCreate.h"
#include "VLErrors.h"
#include "VLMemAlloc.h"

#include <cstring>

namespace VL {

namespace {

    // Takes red, green, blue but fills the entry in the order blue, green, red, reserved, so
    // rgb(128, 0, 0) is stored as { 0, 0, 128, 0 }.
    constexpr PaletteEntry rgb(uint8_t r, uint8_t g, uint8_t b) { return { b, g, r, 0 }; }

    constexpr PaletteEntry kTwoColours[2] = { rgb(0, 0, 0), rgb(255, 255, 255) };

    // Bits 0, 1 and 2 of the index switch on red, green and blue: index 3 is red plus green at
    // 128, and index 11 (8 + 3) the same at 255. Indices 7 and 8 break the pattern and hold the
    // two greys.
    constexpr PaletteEntry kSixteenColours[16] = {
        rgb(0, 0, 0),
        rgb(128, 0, 0),
        rgb(0, 128, 0),
        rgb(128, 128, 0),
        rgb(0, 0, 128),
        rgb(128, 0, 128),
        rgb(0, 128, 128),
        rgb(192, 192, 192),
        rgb(128, 128, 128),
        rgb(255, 0, 0),
        rgb(0, 255, 0),
        rgb(255, 255, 0),
        rgb(0, 0, 255),
        rgb(255, 0, 255),
        rgb(0, 255, 255),
        rgb(255, 255, 255),
    };

    /// Clears all 256 entries to black and writes the kind's standard palette; answers its
    /// count, or `count` unchanged for a kind without a standard palette.
    uint32_t writeStandardPalette(PaletteEntry* entries, VLE_DIB_PALETTE kind, uint32_t count)
    {
        std::memset(entries, 0, VLBasePalette::kMaxEntries * sizeof(PaletteEntry));
        switch (kind) {
        case VLE_PALETTE_GREY:
            for (uint32_t i = 0; i < VLBasePalette::kMaxEntries; ++i)
                entries[i] = rgb(uint8_t(i), uint8_t(i), uint8_t(i));
            return VLBasePalette::kMaxEntries;
        case VLE_PALETTE_CUBE_1:
        case VLE_PALETTE_CUBE_2:
        case VLE_PALETTE_CUBE_3:
            // Six levels per channel in steps of 51, blue changing fastest: r = 1, g = 2, b = 3
            // lands at 36 + 12 + 3 = 51 as (51, 102, 153). That makes 6 * 6 * 6 = 216 colours;
            // entries 216 to 255 stay black.
            for (uint32_t r = 0; r < 6; ++r)
                for (uint32_t g = 0; g < 6; ++g)
                    for (uint32_t b = 0; b < 6; ++b)
                        entries[36 * r + 6 * g + b]
                            = rgb(uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51));
            return 216;
        default:
            return count;
        }
    }

} // namespace

// The entry block is not released here: copied palettes share it, and freeing it would leave the
// others with a dangling pointer.
VLBasePalette::~VLBasePalette() { m_count = 0; }

VLE_SYS_COMPONENT VLBasePalette::id() const { return VLC_PALETTE; }

VLE_ERROR_CODE VLBasePalette::ensureEntries()
{
    // An existing block is kept with its contents, so repeated calls cost nothing.
    if (m_entries)
        return VLE_SUCCESS;
    if (!VL_GetMemoryManager())
        return VLE_ALLOCATOR_FAILED;
    try {
        m_entries = VL_MemAlloc<PaletteEntry>(kMaxEntries);
    } catch (const VLSysException& e) {
        // The manager has recorded the failure; answer its code so that the application
        // hands this palette back instead of losing it with the exception.
        return e.code;
    }
    if (!m_entries)
        return VLE_ALLOCATOR_FAILED;
    // Entries beyond the count of a short palette then read as black instead of uninitialized
    // memory; getEntries exposes the whole block.
    std::memset(m_entries, 0, kMaxEntries * sizeof(PaletteEntry));
    return VLE_SUCCESS;
}

VLE_ERROR_CODE VLBasePalette::create(const ComponentCreationParams& params)
{
    // The id is what justifies the downcast below, so it has to be checked first.
    if (params.id() != VLC_PALETTE)
        return VLE_BAD_ARGUMENT;
    const auto& record = static_cast<const CCParams_Palette&>(params);
    if (!record.format)
        return VLE_BAD_ARGUMENT;
    // Leaves before the valid flag is dropped, so a direct format does not disturb a palette
    // filled earlier.
    if (record.format->mode() != VLE_DIB_MODE_INDEXED)
        return VLE_SUCCESS;
    // Dropped before the first step that can fail: after an error return below, setEntry and
    // getEntry answer VLE_NOT_READY.
    m_valid = false;
    if (const VLE_ERROR_CODE result = ensureEntries(); result != VLE_SUCCESS)
        return result;
    if (record.entries && record.count > 0) {
        // Too many entries are refused here, whereas copy cuts them off at 256.
        if (record.count > kMaxEntries)
            return VLE_BAD_ARGUMENT;
        m_count = record.count;
        std::memcpy(m_entries, record.entries, m_count * sizeof(PaletteEntry));
    } else {
        switch (record.format->bitDepth()) {
        case 1:
            std::memcpy(m_entries, kTwoColours, sizeof(kTwoColours));
            m_count = 2;
            break;
        case 4:
            std::memcpy(m_entries, kSixteenColours, sizeof(kSixteenColours));
            m_count = 16;
            break;
        case 8:
            // The current count is the fallback for a kind without a standard table; on a palette
            // whose count is 0 that yields a valid but empty palette.
            m_count = writeStandardPalette(m_entries, record.paletteKind, m_count);
            break;
        default:
            return VLE_BAD_PIXEL_FORMAT;
        }
    }
    m_valid = true;
    return VLE_SUCCESS;
}

Palette* VLBasePalette::clone() const
{
    // Any indexed format serves: the record's entries set the content.
    VLBasePixelFormat indexed;
    VL_CannotFail(indexed.create(CCParams_PixelFormat(VLE_DIB_MODE_INDEXED, 8, false, false, true)),
        "the record describes a valid indexed format");
    VLBasePixelFormat direct;
    VL_CannotFail(direct.create(CCParams_PixelFormat()),
        "the default record describes a valid direct format");
    // For a direct format create returns before it allocates or raises the valid flag, so nothing
    // is filled in for a palette that was never ready itself.
    if (!m_valid)
        return VL_CreatePalette(&direct, nullptr, 0, VLE_PALETTE_GREY);
    // A record without entries normally selects a standard table. The kind -1 is passed so that
    // none is chosen and the count is left as it was.
    if (m_count == 0)
        return VL_CreatePalette(&indexed, nullptr, 0, VLE_DIB_PALETTE(-1));
    // The kind has no effect here, because create reads it only when the record brings no entries.
    return VL_CreatePalette(&indexed, m_entries, m_count, VLE_PALETTE_GREY);
}

VLE_ERROR_CODE VLBasePalette::cleanup()
{
    // Resetting the count empties the palette while the block stays for the next use. It also
    // matters to create, which may carry the old count over.
    m_count = 0;
    return VLE_SUCCESS;
}

VLE_ERROR_CODE VLBasePalette::toString(char*&) const { return VLE_NOT_IMPLEMENTED; }

VLE_ERROR_CODE VLBasePalette::fromString(const char*) { return VLE_NOT_IMPLEMENTED; }

// Reads the source through its public interface, since it may be another implementation. Copying a
// non-empty source needs a palette already created with an indexed format, because setEntry
// refuses otherwise.
VLE_ERROR_CODE VLBasePalette::copy(const Palette& other)
{
    const uint32_t count = other.getEntriesNum();
    if (count == 0) {
        m_count = 0;
        return VLE_SUCCESS;
    }
    if (const VLE_ERROR_CODE result = ensureEntries(); result != VLE_SUCCESS)
        return result;
    // A foreign palette could claim more entries than the block holds.
    m_count = count < kMaxEntries ? count : kMaxEntries;
    VLE_ERROR_CODE result = VLE_SUCCESS;
    // The count is set before this loop because setEntry checks each index against it.
    for (uint32_t i = 0; i < m_count; ++i) {
        uint8_t r = 0, g = 0, b = 0;
        result = other.getEntry(r, g, b, i);
        if (result == VLE_SUCCESS)
            result = setEntry(r, g, b, i);
    }
    return result;
}

VLE_ERROR_CODE VLBasePalette::setStandardPalette(VLE_DIB_PALETTE kind)
{
    // Palettes of up to 16 entries, such as the built-in ones for depths 1 and 4, are refused.
    // With 17 or more the standard table may change the count, for example to 256 for grey.
    if (!m_entries || m_count <= 16)
        return VLE_NOT_IMPLEMENTED;
    m_count = writeStandardPalette(m_entries, kind, m_count);
    return VLE_SUCCESS;
}

uint32_t VLBasePalette::getEntriesNum() const { return m_count; }

const PaletteEntry* VLBasePalette::getEntries() const { return m_entries; }

VLE_ERROR_CODE VLBasePalette::setEntry(uint8_t r, uint8_t g, uint8_t b, uint32_t index)
{
    // create raises the flag only once the block exists, so this test also guards the pointer used
    // below.
    if (!m_valid)
        return VLE_NOT_READY;
    if (index >= m_count)
        return VLE_BAD_ARGUMENT;
    m_entries[index] = rgb(r, g, b);
    return VLE_SUCCESS;
}

VLE_ERROR_CODE VLBasePalette::getEntry(uint8_t& r, uint8_t& g, uint8_t& b, uint32_t index) const
{
    if (!m_valid)
        return VLE_NOT_READY;
    if (index >= m_count)
        return VLE_BAD_ARGUMENT;
    // The method is const but the block it points to is not, so reading an entry can also reset
    // its reserved byte. On an error the output arguments stay untouched.
    PaletteEntry& entry = m_entries[index];
    r = entry.red;
    g = entry.green;
    b = entry.blue;
    entry.reserved = 0;
    return VLE_SUCCESS;
}

uint32_t VLBasePalette::nearestEntry(uint8_t r, uint8_t g, uint8_t b) const
{
    // All bits set stands for "no entry"; callers must test for it before using the result as an
    // index.
    if (!m_entries || m_count == 0)
        return 0xFFFFFFFFu;
    uint32_t best = 0;
    int32_t bestDistance = 0x30000; // above the largest possible distance, 3 * 255^2
    for (uint32_t i = 0; i < m_count; ++i) {
        const int32_t dr = int32_t(m_entries[i].red) - r;
        const int32_t dg = int32_t(m_entries[i].green) - g;
        const int32_t db = int32_t(m_entries[i].blue) - b;
        // Squared distance with equal channel weights: (10, 20, 30) against (13, 16, 30) gives 9 +
        // 16 + 0 = 25. No root is needed to compare.
        const int32_t distance = dr * dr + dg * dg + db * db;
        if (distance == 0)
            return i;
        // The strict comparison keeps the lowest index when several entries are equally near.
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace VL
