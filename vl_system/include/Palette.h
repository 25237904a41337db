#pragma once

#include "SysComponent.h"
#include "VLPixelEnums.h"

#include <cstdint>

namespace VL {

/// One palette entry in memory order: blue, green, red, reserved (0).
struct PaletteEntry {
    uint8_t blue;
    uint8_t green;
    uint8_t red;
    uint8_t reserved;
};

/// The colour table of an indexed pixel format: up to 256 entries. Filled by the thread
/// that creates it, read-only afterwards unless its owner serialises changes.
class Palette : public SysComponent {
public:
    Palette* clone() const override = 0;

    /// Takes the other's count and entries; this palette must already be valid (4 if not).
    virtual VLE_ERROR_CODE copy(const Palette& other) = 0;
    /// Rewrites a palette of more than 16 entries with a standard one; VLE_NOT_IMPLEMENTED
    /// otherwise.
    virtual VLE_ERROR_CODE setStandardPalette(VLE_DIB_PALETTE kind) = 0;
    virtual uint32_t getEntriesNum() const = 0;
    /// Null until the palette has its entries block.
    virtual const PaletteEntry* getEntries() const = 0;
    /// VLE_NOT_READY on a palette never filled, VLE_BAD_ARGUMENT for an index at or above the
    /// count.
    virtual VLE_ERROR_CODE setEntry(uint8_t r, uint8_t g, uint8_t b, uint32_t index) = 0;
    virtual VLE_ERROR_CODE getEntry(uint8_t& r, uint8_t& g, uint8_t& b, uint32_t index) const = 0;
    /// Index of the entry closest to the colour (first on ties); 0xFFFFFFFF when empty.
    virtual uint32_t nearestEntry(uint8_t r, uint8_t g, uint8_t b) const = 0;

protected:
    Palette() = default;
    Palette(const Palette&) = default;
    Palette& operator=(const Palette&) = default;
    ~Palette() = default;
};

} // namespace VL
