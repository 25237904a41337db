// Free functions over bitmaps: cloning and filling from a colour source.
#include "DIBitmap.h"

#include "Palette.h"
#include "Pixel.h"
#include "PixelFormat.h"
#include "RgbPattern_u32.h"
#include "SysCompAutoPtr.h"
#include "VLColorTypes.h"
#include "VLCreate.h"
#include "VLSolidColor.h"

#include <memory>

namespace VL {

namespace {

    using Quad = TRgbQuad<unsigned int>;

    /// How a source colour reaches the bitmap's depth.
    enum class DepthPair { Same, SixteenToEight, EightToSixteen };

    // The branch is chosen at compile time. Equal depths pass the colour through, and the other
    // two cases rescale it between 0..255 and 0..32768.
    template <DepthPair P> Quad toBitmapDepth(const Quad& colour)
    {
        Quad out = colour;
        if constexpr (P == DepthPair::SixteenToEight)
            VL_CastRgba8000toFF(colour, out);
        else if constexpr (P == DepthPair::EightToSixteen)
            VL_CastRgbaFFto8000(colour, out);
        return out;
    }

    // Writes one colour and moves the cursor on, so a row is just `count` calls.
    template <bool Grey> void writePixel(Pixel& cursor, const Quad& c, bool withAlpha)
    {
        if constexpr (Grey) {
            // The weights add up to 256, so the shift keeps full scale exact: white 255 gives 255
            // and white 32768 gives 32768. Pure red 255 gives 19635 >> 8 = 76.
            const unsigned int grey = (77u * c.r + 151u * c.g + 28u * c.b) >> 8;
            if (withAlpha)
                VL_CannotFailPerPixel(cursor.set2Values(grey, c.a, VLE_CH_GREY, VLE_CH_ALPHA),
                    "the cursor was made for a format with these channels");
            else
                VL_CannotFailPerPixel(cursor.setValue(grey, VLE_CH_GREY),
                    "the cursor was made for a format with these channels");
        } else if (withAlpha) {
            VL_CannotFailPerPixel(cursor.set4Values(c.r, c.g, c.b, c.a, VLE_CH_RED, VLE_CH_GREEN,
                                      VLE_CH_BLUE, VLE_CH_ALPHA),
                "the cursor was made for a format with these channels");
        } else {
            VL_CannotFailPerPixel(
                cursor.set3Values(c.r, c.g, c.b, VLE_CH_RED, VLE_CH_GREEN, VLE_CH_BLUE),
                "the cursor was made for a format with these channels");
        }
        cursor.next();
    }

    /// One row of `count` pixels; the cursor is attached at the row's first pixel and a
    /// sampled source positioned there.
    template <bool Solid, DepthPair P, bool Grey>
    void fillRow(Pixel& cursor, RgbPattern_u32& source, int32_t count, bool withAlpha)
    {
        if constexpr (Solid) {
            // A solid source is read and converted once for the row, and its position is not used.
            const Quad colour = toBitmapDepth<P>(source.color());
            for (int32_t x = 0; x < count; ++x)
                writePixel<Grey>(cursor, colour, withAlpha);
        } else {
            for (int32_t x = 0; x < count; ++x) {
                const Quad colour = toBitmapDepth<P>(source.color());
                source.next();
                writePixel<Grey>(cursor, colour, withAlpha);
            }
        }
    }

    using RowFiller = void (*)(Pixel&, RgbPattern_u32&, int32_t, bool);

    // Together with the overload below this turns run-time facts into template arguments, so the
    // choice between the twelve row loops is made once per fill and not per pixel.
    template <bool Solid, DepthPair P> RowFiller pickFiller(bool grey)
    {
        return grey ? &fillRow<Solid, P, true> : &fillRow<Solid, P, false>;
    }

    template <bool Solid> RowFiller pickFiller(DepthPair pair, bool grey)
    {
        switch (pair) {
        case DepthPair::Same:
            return pickFiller<Solid, DepthPair::Same>(grey);
        case DepthPair::SixteenToEight:
            return pickFiller<Solid, DepthPair::SixteenToEight>(grey);
        case DepthPair::EightToSixteen:
            return pickFiller<Solid, DepthPair::EightToSixteen>(grey);
        }
        // Not reached with the three values `depthPair` can set.
        return nullptr;
    }

    // Equal depths pair up whatever they are; otherwise only 8 with 16 is accepted, and `pair` is
    // left as it was on failure.
    bool depthPair(int bitmapDepth, int sourceDepth, DepthPair& pair)
    {
        if (bitmapDepth == sourceDepth)
            pair = DepthPair::Same;
        else if (bitmapDepth == 8 && sourceDepth == 16)
            pair = DepthPair::SixteenToEight;
        else if (bitmapDepth == 16 && sourceDepth == 8)
            pair = DepthPair::EightToSixteen;
        else
            return false;
        return true;
    }

} // namespace

// The clone has the size of the source's `size()`, its format and its palette. Without
// `copyPixels` the pixels are not taken over. Null means that either the creation or the copy
// failed.
DIBitmap* VL_CloneDIB(const DIBitmap& src, bool copyPixels)
{
    DIBitmap* clone
        = VL_CreateDIB(src.size(), src.getPixelFormat(), src.getPalette(), nullptr, 0, true);
    if (clone != nullptr && copyPixels
        && clone->copy(src, nullptr, nullptr, nullptr) != VLE_SUCCESS) {
        // A clone without the source's pixels would pass for a copy.
        VL_DisposeComponent(clone);
        clone = nullptr;
    }
    return clone;
}

// Paints the part of `rect` that lies inside the view, or the whole view when `rect` is empty. The
// format, the depths and the helpers are checked before the first pixel is written.
bool VL_FillDIBRect(DIBitmap& dib, const RgbPattern_u32& source, const Rect& rect)
{
    if (!dib.isValid())
        return false;
    const Rect view(0, 0, dib.width(), dib.height());
    const Rect area = (rect.isEmpty() ? view : rect).intersected(view);

    // The validity test has to come first: a bitmap that is not valid, such as a VirtualDIB, can
    // answer a null format.
    const PixelFormat& format = *dib.getPixelFormat();
    const VLE_DIB_MODE mode = format.mode();
    if (mode != VLE_DIB_MODE_GREY && mode != VLE_DIB_MODE_RGB && mode != VLE_DIB_MODE_BGR)
        return false;
    DepthPair pair = DepthPair::Same;
    if (!depthPair(format.bitDepth(), source.bitDepth(), pair))
        return false;

    const SysCompAutoPtr<Pixel> cursor(VL_TryCreate(VL_CreatePixel, &format, nullptr).component);
    // The clone walks the rows, so the caller's source keeps its position.
    const std::unique_ptr<RgbPattern_u32> sampler(source.clone());
    if (cursor.isNull() || !sampler)
        return false;

    // Testing the class and not `isSolid` is enough: a single-coloured source of another class
    // takes the sampled loop and gives the same pixels.
    const bool solid = source.classId() == VLSolidColor::staticClassId();
    const bool grey = mode == VLE_DIB_MODE_GREY;
    const RowFiller fill = solid ? pickFiller<true>(pair, grey) : pickFiller<false>(pair, grey);
    const bool withAlpha = format.hasAlpha();
    const Rect position = dib.getDibRect();
    for (int32_t row = area.top(); row < area.bottom(); ++row) {
        // A failure here leaves the rows above already painted.
        if (cursor->attach(dib.pixelAddress(row, area.left())) != VLE_SUCCESS)
            return false;
        if (!solid)
            sampler->setStartPosition(
                TPoint2D<int>(area.left() + position.left(), row + position.top()));
        fill(*cursor, *sampler, area.width(), withAlpha);
    }
    return true;
}

} // namespace VL
