#pragma once
// The device-independent bitmap interface and the free functions over bitmaps.
//
// A bitmap is one pixel buffer of a pixel format, addressed row by row through a stride,
// with a view rectangle that selects the part every accessor sees. Rows, columns and
// rectangles given to bitmap operations are in view coordinates (right and bottom
// exclusive) and are clipped to the view. Accessors take no lock; `create`, `load`,
// `save`, `copy` into a bitmap and `attach` are serialised by the bitmap's own mutex.
// Pixels shared by several views are not guarded: writers of views over one buffer must
// not overlap.
//
// Codes: 5 no codec; 6 the codec does not support the operation; 11 no buffer obtained;
// 12 a component (pixel format, palette, cursor) not obtained; 15 pixel format or palette
// setup failed; 16 bad argument (invalid source, same buffer, sizes differ, empty view,
// stride too small); 31 size outside 1..32767 or a buffer too large to address; 32 missing
// or invalid pixel format; 34 destination has no buffer; 35 no conversion between the
// formats.

#include "DIBFileCodec.h"
#include "SysComponent.h"
#include "VLGeometry.h"

#include <cstdint>

namespace VL {

class PixelFormat;
class Palette;
class PixelFormatConverter;
class SharedData;
class RgbPattern_u32;

/// The `DIBitmap` component interface (kind 13).
class DIBitmap : public SysComponent {
public:
    VLE_SYS_COMPONENT id() const override { return VLC_DIBITMAP; }

    /// Through `codec`, else the bitmap's own codec.
    virtual VLE_ERROR_CODE load(
        const char* path, VLE_DIB_FILE_FORMAT format, const DIBFileCodec* codec)
        = 0;
    virtual VLE_ERROR_CODE save(
        const char* path, VLE_DIB_FILE_FORMAT format, const DIBFileCodec* codec) const = 0;
    /// Copies `src` into this bitmap, converting between the pixel formats. Null rectangles
    /// mean the whole view; both areas must have the same size (16 otherwise). The source
    /// must not share this bitmap's buffer. Null `converter` uses the bitmap's own one.
    virtual VLE_ERROR_CODE copy(const DIBitmap& src, const Rect* srcRect, const Rect* dstRect,
        PixelFormatConverter* converter)
        = 0;
    /// Makes this bitmap a view of the other's pixels: the whole of the other's view, or
    /// `rect` (relative to the other's view) clipped to its buffer. The pixels live while
    /// any view holds them.
    virtual VLE_ERROR_CODE attach(DIBitmap& other, const Rect* rect) = 0;
    /// Null selects the whole buffer; otherwise the view becomes `rect` clipped to the
    /// buffer (in buffer coordinates), VLE_BAD_ARGUMENT when that is empty.
    virtual VLE_ERROR_CODE setViewRect(const Rect* rect) = 0;
    /// Stores rows last row first; changing the flag mirrors the view vertically inside the
    /// buffer so that it keeps selecting the same pixels.
    virtual VLE_ERROR_CODE setBottomUp(bool bottomUp) = 0;
    /// Created and holding pixels.
    virtual bool isValid() const = 0;
    /// Valid, with an equal pixel format and an equal view size.
    virtual bool sameFormatAndSize(const DIBitmap& other) const = 0;
    virtual bool rowsAligned() const = 0;
    virtual bool bottomUpRowAccess() const = 0;
    /// Start of the buffer; null without one.
    virtual const void* getData() const = 0;
    virtual void* getData() = 0;
    virtual const SharedData* getSharedData() const = 0;
    /// Address of a pixel of the view; no bounds check.
    virtual const uint8_t* pixelAddress(int32_t row, int32_t column) const = 0;
    virtual uint8_t* pixelAddress(int32_t row, int32_t column) = 0;
    /// Bytes from one row to the next.
    virtual uint32_t stride() const = 0;
    /// Owned by the bitmap; null before the first `create`.
    virtual const PixelFormat* getPixelFormat() const = 0;
    virtual int32_t bitsPerPixel() const = 0;
    /// Of the view.
    virtual int32_t width() const = 0;
    virtual int32_t height() const = 0;
    virtual Size size() const = 0;
    /// Of the whole buffer.
    virtual Size fullSize() const = 0;
    /// The view rectangle in buffer coordinates.
    virtual Rect getDibRect() const = 0;
    /// Owned by the bitmap; null before the first `create`.
    virtual const Palette* getPalette() const = 0;

protected:
    DIBitmap() = default;
    DIBitmap(const DIBitmap&) = default;
    DIBitmap& operator=(const DIBitmap&) = default;
    ~DIBitmap() = default;
};

/// A new bitmap with its own buffer, of the source's view size, pixel format and palette;
/// with `copyPixels` the source's view is copied into it. Null as `VL_CreateDIB` gives it
/// (whose exception passes on) or, with `copyPixels`, when the copy fails (the new bitmap
/// is disposed then). The caller disposes the result.
DIBitmap* VL_CloneDIB(const DIBitmap& src, bool copyPixels);

/// Fills `rect` of the bitmap's view (an empty `rect`: the whole view) from a colour
/// source, which keeps its own position. Grey and RGB bitmaps of 8 or 16 bits only; an
/// 8-bit source into a 16-bit bitmap and the reverse are scaled. False, with nothing
/// written, for an invalid bitmap, another mode, or an unsupported depth pair.
bool VL_FillDIBRect(DIBitmap& dib, const RgbPattern_u32& source, const Rect& rect);

} // namespace VL
