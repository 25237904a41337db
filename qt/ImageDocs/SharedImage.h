#pragma once
// A Qt image and a framework bitmap over one pixel buffer, and the two conversions between
// Qt images and bitmaps. The bitmap is made over the image's own bytes (the image's
// bytes-per-line as its stride), so a pixel written through either side is read through the
// other, as long as the image keeps its buffer: writing through the QImage API while another
// QImage shares the data gives the written image a buffer the bitmap does not see.
//
// Pairings, byte for byte (32-bit Qt images hold blue, green, red, alpha in memory on the
// little-endian machines we build for):
//   Indexed8 (grey-scale only), Grayscale8   grey, 8 bits
//   RGB32, ARGB32                            BGR, 8 bits, straight alpha, trailing
//   ARGB32_Premultiplied                     BGR, 8 bits, premultiplied alpha, trailing
//   RGB888                                   RGB, 8 bits, no alpha
// Any other format has no bitmap. No function here throws; none takes a lock.

#include <QImage>
#include <QSize>

namespace VL {

class DIBitmap;
class PixelFormat;

/// The image and the bitmap over its pixels. Either both are set and the bitmap is valid, or
/// both are null. The bitmap is always owned (given back through the application); the image
/// is owned unless borrowed. Used by one thread at a time, or under its owner's lock.
class SharedImage {
public:
    explicit SharedImage(bool autoRelease = true);
    /// Takes `image` as `setImage` does.
    SharedImage(QImage* image, bool borrowed, bool autoRelease);
    SharedImage(const SharedImage&) = delete;
    SharedImage& operator=(const SharedImage&) = delete;
    /// With autoRelease, releases the pair; otherwise leaves both to the owner.
    virtual ~SharedImage();

    /// Releases the current pair, then pairs `image` with a new bitmap. An image that is null,
    /// null-sized or of a format without a pairing is released at once (deleted unless
    /// borrowed) and the pair ends empty.
    void setImage(QImage* image, bool borrowed);
    /// A new owned image of `size` and `format`, filled with 0; turns autoRelease on.
    void create(QSize size, QImage::Format format);
    /// Deletes the image unless borrowed and gives the bitmap back; the pair becomes empty.
    void release();

    bool isValid() const;
    QImage* image() const { return m_image; }
    DIBitmap* bitmap() const { return m_bitmap; }
    bool borrowed() const { return m_borrowed; }
    bool autoRelease() const { return m_autoRelease; }

private:
    QImage* m_image = nullptr;
    DIBitmap* m_bitmap = nullptr;
    bool m_borrowed = false;
    bool m_autoRelease = true;
};

/// A new framework format pairing with `format` (the caller disposes it), or null for a format
/// without a pairing. Format_Indexed8 pairs as grey-scale, which only a grey-scale colour table
/// makes it.
PixelFormat* VL_CreatePairedFormat(QImage::Format format);

/// A new bitmap over the image's pixels (the caller disposes it), or null for a format
/// without a pairing. Asks for the first scan line, which detaches an implicitly shared
/// image so that the buffer belongs to it alone.
DIBitmap* VL_CreateDibOverImage(const QImage* image);

/// A new image showing the bitmap (the caller deletes it), or null for an invalid bitmap or
/// a failed conversion. The display format is 8-bit BGR with trailing alpha for bitmaps with
/// alpha, 8-bit RGB otherwise; `displayFormat` Format_Invalid picks Format_ARGB32 or
/// Format_RGB888 for it. A bitmap already in the display format is shown over its own pixels
/// (kept alive by the bitmap's shared data, so the bitmap's buffer must outlive the image);
/// any other is converted into a deep copy.
QImage* VL_CreateImageFromDib(DIBitmap* bitmap, QImage::Format displayFormat);
/// True when `VL_CreateImageFromDib` shows the bitmap over its own pixels, not a copy.
bool VL_ImageSharesDib(const DIBitmap& bitmap);
/// The format `VL_CreateImageFromDib` gives the bitmap's image: `displayFormat`, or for
/// Format_Invalid the one it picks by the bitmap's alpha.
QImage::Format VL_DisplayFormatFor(const DIBitmap& bitmap, QImage::Format displayFormat);

/// Copies the source's view into the destination's view of the same size, converting between
/// their pixel formats as `DIBitmap::copy` does; a destination of more than a megabyte in row
/// bands shared among helper threads (the first touch of a fresh destination's pages and the
/// conversion both scale with them). The source must not share the destination's buffer.
/// False when the sizes differ or a band fails; the destination may then be partly written.
bool VL_CopyDibInBands(DIBitmap& destination, const DIBitmap& source);

/// True for Format_ARGB32 and Format_ARGB32_Premultiplied.
bool VL_IsAlphaImageFormat(QImage::Format format);

} // namespace VL
