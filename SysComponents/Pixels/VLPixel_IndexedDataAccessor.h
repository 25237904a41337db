#pragma once

#include "VLBasePixel.h"

#include <cstdint>

namespace VL {

/// Cursor over palette-indexed pixels. It keeps its own clone of the palette; of the
/// values it offers only the alpha byte of formats with alpha (after the index when alpha
/// trails, before it otherwise). Palette indexes themselves are not accessed through it.
class VLPixel_IndexedDataAccessor final : public VLBasePixel {
public:
    VLPixel_IndexedDataAccessor() = default;
    ~VLPixel_IndexedDataAccessor() override;

    using VLBasePixel::getValue;
    using VLBasePixel::setValue;

    /// VLE_BAD_PIXEL_FORMAT for a missing or direct format or 0 bits per pixel, VLE_BAD_ARGUMENT
    /// without a palette, the `VL_TryCreate` code when the format or palette cannot be cloned.
    VLE_ERROR_CODE create(const ComponentCreationParams& params) override;
    VLE_ERROR_CODE cleanup() override;
    VLE_ERROR_CODE copy(const Pixel& other) override;
    VLE_ERROR_CODE attach(void* data) const override;
    void detach() const override;
    /// Two bytes with alpha; otherwise the bit offset moves by the bits per pixel.
    void next() const override;
    void prev() const override;
    VLE_ERROR_CODE setPalette(const Palette* palette) override;
    const Palette* getPalette() const override;
    void* getData() override;
    const void* getData() const override;

    VLE_ERROR_CODE setValue(unsigned int value, VLE_DIB_COLOR_CHANNEL channel) override;
    VLE_ERROR_CODE setValue(unsigned int value) override;
    VLE_ERROR_CODE getValue(unsigned int& value, VLE_DIB_COLOR_CHANNEL channel) const override;
    VLE_ERROR_CODE getValue(unsigned int& value) const override;

    /// Position of the current pixel inside its byte, 0..7.
    int32_t bitOffset() const { return m_bitOffset; }

private:
    /// The alpha byte of the current pixel, or null when the format has no alpha.
    uint8_t* alphaByte() const;
    void step(int32_t direction) const;
    void releasePalette();

    mutable int32_t m_bitOffset = 0;
    mutable uint8_t* m_data = nullptr;
    Palette* m_palette = nullptr;
    bool m_hasAlpha = false;
    bool m_trailingAlpha = true;
};

} // namespace VL
