#pragma once

#include "Palette.h"

namespace VL {

/// The `Palette` component (kind 8). Its 256-entry block comes from the application's
/// memory manager on first need and is kept across pool reuse; copying a palette shares
/// the block.
class VLBasePalette : public Palette {
public:
    using __PaletteEntry = PaletteEntry;

    VLBasePalette() = default;
    VLBasePalette(const VLBasePalette&) = default;
    VLBasePalette& operator=(const VLBasePalette&) = default;
    virtual ~VLBasePalette();

    VLE_SYS_COMPONENT id() const override;
    /// Fills the palette for an indexed format from the record's entries (at most 256, else
    /// 16) or, without entries, with the built-in table of its depth; VLE_BAD_PIXEL_FORMAT for an
    /// indexed depth without one, VLE_ALLOCATOR_FAILED when there is no memory manager. Direct
    /// formats: 0, no change.
    VLE_ERROR_CODE create(const ComponentCreationParams& params) override;
    Palette* clone() const override;
    VLE_ERROR_CODE cleanup() override;
    VLE_ERROR_CODE toString(char*& text) const override;
    VLE_ERROR_CODE fromString(const char* text) override;

    VLE_ERROR_CODE copy(const Palette& other) override;
    VLE_ERROR_CODE setStandardPalette(VLE_DIB_PALETTE kind) override;
    uint32_t getEntriesNum() const override;
    const PaletteEntry* getEntries() const override;
    VLE_ERROR_CODE setEntry(uint8_t r, uint8_t g, uint8_t b, uint32_t index) override;
    VLE_ERROR_CODE getEntry(uint8_t& r, uint8_t& g, uint8_t& b, uint32_t index) const override;
    uint32_t nearestEntry(uint8_t r, uint8_t g, uint8_t b) const override;

    static constexpr uint32_t kMaxEntries = 256;

private:
    VLE_ERROR_CODE ensureEntries();

    PaletteEntry* m_entries = nullptr;
    uint32_t m_count = 0;
    bool m_valid = false;
};

} // namespace VL
