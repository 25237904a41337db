#pragma once
// The colour-source interface: anything that can paint a rectangle (a solid colour, a
// repeated image tile, a gradient).
//
// Consumer protocol: for each row call setStartPosition with the row's first pixel, then for
// each pixel color() (or getColor) followed by next(). A source keeps no memory of rows other
// than the current one. A consumer that needs a single colour (isSolid, or the sample at the
// start position) calls color() once.
//
// Colours leave a source as TRgbQuad<unsigned int> at the source's bit depth: channels
// 0..255 at 8 bits, 0..32768 at 16 bits; the source's opacity is already applied to alpha.
//
// Class identifiers: every class of the tree has a distinct 64-bit number handed out from one
// module counter. classId() answers the concrete class's number; VL_SourceCast compares it
// with a wanted class's number and casts only on a match (null otherwise).

#include "VLColorTypes.h"
#include "VLGeometry.h"

#include <cstdint>

namespace VL {

/// Hands out the next class identifier of the module's counter (thread-safe; never 0).
uint64_t VL_NextClassId();

/// Abstract root of the colour sources over channel type T.
template <typename T> class TRgbPattern {
public:
    static uint64_t staticClassId()
    {
        static const uint64_t id = VL_NextClassId();
        return id;
    }

    virtual uint64_t classId() const { return staticClassId(); }
    /// Positions the source at pixel (x, y); sources that do not vary ignore it.
    virtual void setStartPosition(const TPoint2D<int>&) { }
    /// Moves the position one pixel to the right.
    virtual void next() { }
    virtual void getColor(TRgbQuad<T>& out) const = 0;
    virtual TRgbQuad<T> color() const = 0;
    /// True when the colour does not depend on the position.
    virtual bool isSolid() const = 0;
    /// The size of the repeated tile; (0, 0) for sources without one.
    virtual Size size() const { return Size(0, 0); }
    /// Opacity 0..1, applied to the alpha of every colour.
    virtual void setOpacity(double opacity) = 0;
    virtual double opacity() const = 0;
    virtual ~TRgbPattern() = default;

protected:
    TRgbPattern() = default;
    TRgbPattern(const TRgbPattern&) = default;
    TRgbPattern& operator=(const TRgbPattern&) = default;
};

/// The colour-source interface used throughout the framework: 8-bit or 16-bit sources with
/// copy, comparison and cloning between sources of the same class. Clones are plain heap
/// objects owned by the caller and deleted through the virtual destructor.
class RgbPattern_u32 : public TRgbPattern<unsigned int> {
public:
    static uint64_t staticClassId()
    {
        static const uint64_t id = VL_NextClassId();
        return id;
    }

    uint64_t classId() const override { return staticClassId(); }

    /// Copies another source of the same class; any other source leaves this one unchanged.
    virtual RgbPattern_u32& operator=(const RgbPattern_u32&) { return *this; }
    /// Equality with another source of the same class; false for any other class.
    virtual bool isEqual(const RgbPattern_u32& other) const = 0;
    virtual RgbPattern_u32* clone() const = 0;
    virtual void copy(const RgbPattern_u32& other) { *this = other; }
    virtual bool equal(const RgbPattern_u32& other) const { return isEqual(other); }
    /// Switches the source between 8 and 16 bits per channel; other depths are ignored.
    virtual void setBitDepth(int depth) = 0;
    virtual int bitDepth() const = 0;

protected:
    RgbPattern_u32() = default;
    RgbPattern_u32(const RgbPattern_u32&) = default;
};

/// An opacity 0..1 with its 8-bit and 16-bit forms, as the varying sources apply it to the
/// alpha of their colours.
struct VLSourceOpacity {
    double value = 1.0;
    int32_t eight = 255; ///< value * 255.9999 truncated
    int32_t sixteen = 32768; ///< value * 32768.9999 truncated

    /// Clamped to 0..1; NaN gives 0.
    void set(double opacity)
    {
        value = opacity > 0.0 ? (opacity < 1.0 ? opacity : 1.0) : 0.0;
        eight = int32_t(VL_CastRealtoFF(value));
        sixteen = int32_t(VL_CastRealto8000(value));
    }
    /// An 8-bit alpha times the opacity, rounded.
    unsigned apply8(unsigned alpha) const
    {
        const unsigned t = alpha * unsigned(eight);
        return (t + (t >> 8) + 128) >> 8;
    }
    /// A 16-bit alpha times the opacity, truncated.
    unsigned apply16(unsigned alpha) const { return (alpha * unsigned(sixteen)) >> 15; }
};

/// The source as a Target when its class identifier is Target's, else null.
template <typename Target> Target* VL_SourceCast(RgbPattern_u32* source)
{
    return source && source->classId() == Target::staticClassId() ? static_cast<Target*>(source)
                                                                  : nullptr;
}

template <typename Target> const Target* VL_SourceCast(const RgbPattern_u32* source)
{
    return source && source->classId() == Target::staticClassId()
        ? static_cast<const Target*>(source)
        : nullptr;
}

} // namespace VL
