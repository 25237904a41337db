#pragma once
// The pixel cursor interface.
//
// A cursor walks the pixels of one row buffer of a known format and reads or writes channel
// values by channel identifier. It never owns the pixels, only clones of its format (and
// palette). Value operations return 0 and check neither the created state nor the attached
// data (both are the caller's business); on the direct-colour cursors a channel the format
// lacks is never touched: reads give 0 and the call answers VLE_CHANNEL_NOT_IN_FORMAT. Integer
// values are stored and read as they are, in the cursor's element type; the cursor never scales. A
// cursor is used by one thread at a time; several cursors may share a buffer across threads.
//
// Codes: 4 not created or no data, 5 not implemented by this cursor, 6 not supported by
// this kind of cursor, 12 no clone of the format or palette, 16 incompatible formats or an
// unusable palette, 32 unsupported pixel format, 33 channel not in the format.

#include "SysComponent.h"
#include "VLPixelEnums.h"

#include <cstdint>

namespace VL {

class PixelFormat;
class Palette;

/// The `Pixel` component interface (kind 9); see the header comment for the value rules.
class Pixel : public SysComponent {
public:
    /// VLE_NOT_READY when the cursor is not created or has no data, VLE_BAD_ARGUMENT for formats of
    /// another mode or depth; alpha placement differences are resolved channel by channel.
    virtual VLE_ERROR_CODE copy(const Pixel& other) = 0;
    /// Points the cursor at a pixel; VLE_NOT_READY when not created.
    virtual VLE_ERROR_CODE attach(void* data) const = 0;
    virtual void detach() const = 0;
    /// One pixel forward or back; a single pointer step.
    virtual void next() const = 0;
    virtual void prev() const = 0;
    /// Sets the channel the single-value forms use; -1 means all. Values outside -1..17
    /// become -1; a channel the format lacks gives VLE_CHANNEL_NOT_IN_FORMAT and resets to -1.
    virtual VLE_ERROR_CODE setChannel(VLE_DIB_COLOR_CHANNEL channel) = 0;
    virtual VLE_DIB_COLOR_CHANNEL getChannel() const = 0;
    /// Element index of the channel inside the pixel, -1 when absent.
    virtual int32_t channelIndex(VLE_DIB_COLOR_CHANNEL channel) const = 0;
    virtual const PixelFormat* getPixelFormat() const = 0;
    virtual VLE_ERROR_CODE setPalette(const Palette* palette) = 0;
    virtual const Palette* getPalette() const = 0;
    virtual void* getData() = 0;
    virtual const void* getData() const = 0;

    // Real forms: channels 0.0..1.0 on the 64-bit cursor; VLE_UNSUPPORTED on the others.
    virtual VLE_ERROR_CODE setValue(double value, VLE_DIB_COLOR_CHANNEL channel) = 0;
    virtual VLE_ERROR_CODE setValue(double value) = 0;
    // Unsigned forms: the element values of the integer cursors.
    virtual VLE_ERROR_CODE setValue(unsigned int value, VLE_DIB_COLOR_CHANNEL channel) = 0;
    virtual VLE_ERROR_CODE setValue(unsigned int value) = 0;
    virtual VLE_ERROR_CODE set2Values(
        double v1, double v2, VLE_DIB_COLOR_CHANNEL c1, VLE_DIB_COLOR_CHANNEL c2)
        = 0;
    virtual VLE_ERROR_CODE set2Values(
        unsigned int v1, unsigned int v2, VLE_DIB_COLOR_CHANNEL c1, VLE_DIB_COLOR_CHANNEL c2)
        = 0;
    virtual VLE_ERROR_CODE set3Values(double v1, double v2, double v3, VLE_DIB_COLOR_CHANNEL c1,
        VLE_DIB_COLOR_CHANNEL c2, VLE_DIB_COLOR_CHANNEL c3)
        = 0;
    virtual VLE_ERROR_CODE set3Values(unsigned int v1, unsigned int v2, unsigned int v3,
        VLE_DIB_COLOR_CHANNEL c1, VLE_DIB_COLOR_CHANNEL c2, VLE_DIB_COLOR_CHANNEL c3)
        = 0;
    virtual VLE_ERROR_CODE set4Values(unsigned int v1, unsigned int v2, unsigned int v3,
        unsigned int v4, VLE_DIB_COLOR_CHANNEL c1, VLE_DIB_COLOR_CHANNEL c2,
        VLE_DIB_COLOR_CHANNEL c3, VLE_DIB_COLOR_CHANNEL c4)
        = 0;
    virtual VLE_ERROR_CODE set5Values(unsigned int v1, unsigned int v2, unsigned int v3,
        unsigned int v4, unsigned int v5, VLE_DIB_COLOR_CHANNEL c1, VLE_DIB_COLOR_CHANNEL c2,
        VLE_DIB_COLOR_CHANNEL c3, VLE_DIB_COLOR_CHANNEL c4, VLE_DIB_COLOR_CHANNEL c5)
        = 0;
    virtual VLE_ERROR_CODE getValue(double& value, VLE_DIB_COLOR_CHANNEL channel) const = 0;
    virtual VLE_ERROR_CODE getValue(double& value) const = 0;
    virtual VLE_ERROR_CODE getValue(unsigned int& value, VLE_DIB_COLOR_CHANNEL channel) const = 0;
    virtual VLE_ERROR_CODE getValue(unsigned int& value) const = 0;
    virtual VLE_ERROR_CODE get2Values(
        double& v1, double& v2, VLE_DIB_COLOR_CHANNEL c1, VLE_DIB_COLOR_CHANNEL c2) const = 0;
    virtual VLE_ERROR_CODE get2Values(unsigned int& v1, unsigned int& v2, VLE_DIB_COLOR_CHANNEL c1,
        VLE_DIB_COLOR_CHANNEL c2) const = 0;
    virtual VLE_ERROR_CODE get3Values(double& v1, double& v2, double& v3, VLE_DIB_COLOR_CHANNEL c1,
        VLE_DIB_COLOR_CHANNEL c2, VLE_DIB_COLOR_CHANNEL c3) const = 0;
    virtual VLE_ERROR_CODE get3Values(unsigned int& v1, unsigned int& v2, unsigned int& v3,
        VLE_DIB_COLOR_CHANNEL c1, VLE_DIB_COLOR_CHANNEL c2, VLE_DIB_COLOR_CHANNEL c3) const = 0;
    virtual VLE_ERROR_CODE get4Values(unsigned int& v1, unsigned int& v2, unsigned int& v3,
        unsigned int& v4, VLE_DIB_COLOR_CHANNEL c1, VLE_DIB_COLOR_CHANNEL c2,
        VLE_DIB_COLOR_CHANNEL c3, VLE_DIB_COLOR_CHANNEL c4) const = 0;
    virtual VLE_ERROR_CODE get5Values(unsigned int& v1, unsigned int& v2, unsigned int& v3,
        unsigned int& v4, unsigned int& v5, VLE_DIB_COLOR_CHANNEL c1, VLE_DIB_COLOR_CHANNEL c2,
        VLE_DIB_COLOR_CHANNEL c3, VLE_DIB_COLOR_CHANNEL c4, VLE_DIB_COLOR_CHANNEL c5) const = 0;
    /// Palette-colour access; no cursor provides it (VLE_NOT_IMPLEMENTED or VLE_UNSUPPORTED).
    virtual VLE_ERROR_CODE setIndexedColor(uint8_t r, uint8_t g, uint8_t b) = 0;
    virtual VLE_ERROR_CODE getIndexedColor(uint8_t& r, uint8_t& g, uint8_t& b) const = 0;

protected:
    Pixel() = default;
    Pixel(const Pixel&) = default;
    Pixel& operator=(const Pixel&) = default;
    ~Pixel() = default;
};

} // namespace VL
