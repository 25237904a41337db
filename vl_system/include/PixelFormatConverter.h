#pragma once
// The pixel-format converter interface.
//
// A converter is built once for a pair of pixel formats (`build`, or `create` with both
// formats) and then converts pixels of the source format into the target format through two
// cursors the caller owns and attaches to its rows: one pixel at a time (`convertPixel`,
// neither cursor moves) or `count` pixels (`convertRow`: with count 1 the cursors stay, with
// more both end `count` pixels further on, except for equal formats, which are copied as one
// block without moving the cursors). The caller gives an indexed cursor its palette.
// A converter has no lock: one thread at a time; separate converters may run at once.
//
// Codes: 0 success, 4 not built (or the last build failed) or a cursor without pixel, 12 a
// format or cursor could not be made, 16 a cursor whose format is not the built pair's, or an
// indexed cursor without palette entries, 35 no conversion path for the pair.

#include "SysComponent.h"

#include <cstdint>

namespace VL {

class PixelFormat;
class Pixel;

/// The `PixelFormatConverter` component interface (kind 11).
class PixelFormatConverter : public SysComponent {
public:
    VLE_SYS_COMPONENT id() const override { return VLC_PIXEL_FORMAT_CONVERTER; }
    /// A converter is not cloned: null.
    SysComponent* clone() const override { return nullptr; }
    VLE_ERROR_CODE cleanup() override { return VLE_NOT_IMPLEMENTED; }
    VLE_ERROR_CODE toString(char*&) const override { return VLE_NOT_IMPLEMENTED; }
    VLE_ERROR_CODE fromString(const char*) override { return VLE_NOT_IMPLEMENTED; }

    /// False when either format is not valid or no planner handles a needed step; a true
    /// answer does not promise that `build` finds a routine for every step.
    virtual bool canConvert(const PixelFormat& source, const PixelFormat& target) const = 0;
    /// True when the source's channel depth is at most the target's.
    virtual bool preservesDepth(const PixelFormat& source, const PixelFormat& target) const = 0;
    /// Plans the conversion; an equal pair already built returns at once. 0,
    /// VLE_NO_CONVERSION_PATH, or the `VL_TryCreate` code of a component it cannot make; a failed
    /// build leaves the converter not ready.
    virtual VLE_ERROR_CODE build(const PixelFormat& source, const PixelFormat& target) = 0;
    virtual VLE_ERROR_CODE convertPixel(const Pixel& source, Pixel& target) = 0;
    virtual VLE_ERROR_CODE convertRow(const Pixel& source, Pixel& target, uint32_t count) = 0;

protected:
    PixelFormatConverter() = default;
    PixelFormatConverter(const PixelFormatConverter&) = default;
    PixelFormatConverter& operator=(const PixelFormatConverter&) = default;
    ~PixelFormatConverter() = default;
};

} // namespace VL
