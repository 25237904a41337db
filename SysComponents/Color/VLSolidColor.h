#pragma once

#include "RgbPattern_u32.h"
#include "VLColorTypes.h"

#include <cstdint>

namespace VL {

/// A single colour as a colour source: the same colour at every position. The channels are
/// the TRgba base (0..255 at depth 8, 0..32768 at depth 16); alpha is the opacity. Plain value
/// object without a lock: one thread at a time.
class VLSolidColor : public TRgba<unsigned int>, public RgbPattern_u32 {
public:
    static uint64_t staticClassId();

    /// Colour (0, 0, 0, 0). Depths other than 8 and 16 are not used; they give depth 8.
    explicit VLSolidColor(int bitDepth = 8);
    VLSolidColor(const VLSolidColor& other) = default;
    /// Copies the colour and the depth.
    VLSolidColor& operator=(const VLSolidColor& other);
    ~VLSolidColor() override = default;

    uint64_t classId() const override;
    void getColor(TRgbQuad<unsigned int>& out) const override;
    TRgbQuad<unsigned int> color() const override;
    bool isSolid() const override { return true; }
    /// x clamped to 0..1 becomes the alpha on the depth's scale (truncating real-to-integer cast).
    void setOpacity(double opacity) override;
    double opacity() const override;

    /// Takes the colour and depth of another solid colour; any other source changes nothing.
    VLSolidColor& operator=(const RgbPattern_u32& source) override;
    /// True for a solid colour with the same four channels and the same depth.
    bool isEqual(const RgbPattern_u32& source) const override;
    VLSolidColor* clone() const override;
    /// Converts the four channels between 8 and 16 bits; other depths change nothing.
    void setBitDepth(int depth) override;
    int bitDepth() const override { return m_bitDepth; }

    /// The colour as reals 0..1 (channel / 255 at depth 8, channel / 32768 at depth 16).
    RgbQuad_f64 colorReal() const;
    /// Sets the four channels from reals 0..1 with the real-to-integer cast of the depth.
    void setColor(const RgbQuad_f64& color);

private:
    int32_t m_bitDepth;
};

} // namespace VL
