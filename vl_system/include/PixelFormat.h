#pragma once

#include "SysComponent.h"
#include "VLPixelEnums.h"

#include <cstdint>

namespace VL {

/// A pixel format: colour mode, channel depth (8, 16, 32 or 64 bits per element) and the
/// alpha flags, with the sizes derived from them. Plain data once created; a created
/// format may be read from several threads.
class PixelFormat : public SysComponent {
public:
    PixelFormat* clone() const override = 0;

    /// Re-creates this format from the other's mode, depth and flags; create's result.
    virtual VLE_ERROR_CODE copy(const PixelFormat& other) = 0;
    virtual bool sameBitsPP(const PixelFormat& other) const = 0;
    /// With `modeDepthOnly` only mode and depth count; otherwise an alpha-less format
    /// equals any alpha-less format of its mode and depth, and formats with alpha must
    /// also agree on the premultiplied and trailing flags.
    virtual bool equals(const PixelFormat& other, bool modeDepthOnly) const = 0;
    virtual bool isValid() const = 0;
    virtual uint32_t bitsPP() const = 0;
    /// Channel elements per pixel, alpha included; 0 for indexed formats.
    virtual uint32_t planesNum() const = 0;
    virtual uint32_t colorPlanesNum() const = 0;
    virtual bool hasChannel(VLE_DIB_COLOR_CHANNEL channel) const = 0;
    /// Writes the colour channels in storage order into `out` (room for four); VLE_BAD_ARGUMENT for
    /// a null `out`, VLE_BAD_PIXEL_FORMAT for a mode without colour channels.
    virtual VLE_ERROR_CODE getColorChannels(VLE_DIB_COLOR_CHANNEL* out) const = 0;
    virtual VLE_DIB_MODE mode() const = 0;
    virtual uint8_t bitDepth() const = 0;
    virtual bool hasAlpha() const = 0;
    virtual bool premulAlpha() const = 0;
    virtual bool trailingAlpha() const = 0;

protected:
    PixelFormat() = default;
    PixelFormat(const PixelFormat&) = default;
    PixelFormat& operator=(const PixelFormat&) = default;
    ~PixelFormat() = default;
};

} // namespace VL
