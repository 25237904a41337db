#pragma once
// The framework's pixel format, its 16-bit code and the channel layouts.
//
// The 16-bit code packs a direct-colour format as 64 * (1 + flags) + 4 * mode + depthIndex,
// flags = 4 * hasAlpha + 2 * premulAlpha + trailingAlpha, depthIndex 0..3 for 8..64 bits;
// codes run from 64 to 575. Indexed formats have no code.

#include "PixelFormat.h"

#include <cstdint>

namespace VL {

class ComponentCreationParams;

/// The `PixelFormat` component (kind 6). Pooled by its factory; copying copies every field.
class VLBasePixelFormat : public PixelFormat {
public:
    VLBasePixelFormat() = default;
    VLBasePixelFormat(const VLBasePixelFormat&) = default;
    VLBasePixelFormat& operator=(const VLBasePixelFormat&) = default;
    virtual ~VLBasePixelFormat() = default;

    VLE_SYS_COMPONENT id() const override;
    /// VLE_BAD_PIXEL_FORMAT for mode -1, a depth other than 8/16/32/64, or an indexed depth above
    /// 8; a failed create changes nothing.
    VLE_ERROR_CODE create(const ComponentCreationParams& params) override;
    PixelFormat* clone() const override;
    VLE_ERROR_CODE cleanup() override;
    VLE_ERROR_CODE toString(char*& text) const override;
    VLE_ERROR_CODE fromString(const char* text) override;

    VLE_ERROR_CODE copy(const PixelFormat& other) override;
    bool sameBitsPP(const PixelFormat& other) const override;
    bool equals(const PixelFormat& other, bool modeDepthOnly) const override;
    bool isValid() const override;
    uint32_t bitsPP() const override;
    uint32_t planesNum() const override;
    uint32_t colorPlanesNum() const override;
    bool hasChannel(VLE_DIB_COLOR_CHANNEL channel) const override;
    VLE_ERROR_CODE getColorChannels(VLE_DIB_COLOR_CHANNEL* out) const override;
    VLE_DIB_MODE mode() const override;
    uint8_t bitDepth() const override;
    bool hasAlpha() const override;
    bool premulAlpha() const override;
    bool trailingAlpha() const override;

    /// Packs this format into its 16-bit code. VLE_BAD_ARGUMENT for an invalid format (code
    /// untouched), and for an indexed or never-created mode or an unsupported depth (code set to
    /// 0).
    VLE_ERROR_CODE getCode(unsigned short& code) const;
    /// The same for any `PixelFormat`, read through its interface only.
    static VLE_ERROR_CODE getCode(const PixelFormat& format, unsigned short& code);

protected:
    virtual uint32_t computeBitsPP() const;

private:
    VLE_DIB_MODE m_mode = VLE_DIB_MODE_NONE;
    uint8_t m_bitDepth = 8;
    bool m_hasAlpha = false;
    bool m_premulAlpha = false;
    bool m_trailingAlpha = true;
    uint32_t m_bitsPP = 0;
    uint32_t m_planesNum = 0;
};

/// Unpacks a 16-bit format code into `out` (through its `copy`); VLE_BAD_ARGUMENT for a malformed
/// code, leaving `out` untouched.
VLE_ERROR_CODE VL_PixelFormatFromCode(unsigned short code, PixelFormat& out);

/// The channel layout of a mode and alpha placement: for each of the 18 channel
/// identifiers, its element index inside a pixel, -1 where the format has no such channel.
/// Modes outside 1..7 (indexed included) get a row of -1 only. The tables are compile-time
/// constants: valid from load, read-only, shared by every thread.
const int32_t* VL_ChannelLayout(VLE_DIB_MODE mode, bool hasAlpha, bool trailingAlpha);

} // namespace VL
