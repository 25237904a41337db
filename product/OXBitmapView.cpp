/*
 * Turns framework bitmaps into plain row views and passes them to the pixel loops. One template
 * serves both the writable and the read-only bitmap, and rejects by returning a view left at its
 * defaults. The sampler target and the conversion are both built on these views, so they share the
 * same format limits.
 */
#include "OXBitmapView.h"

#include "DIBitmap.h"
#include "OXWatchProgress.h"
#include "PixelFormat.h"

namespace VL {

namespace {
    template <typename Byte, typename Bitmap> TOXImageView<Byte> viewOf(Bitmap& bitmap)
    {
        TOXImageView<Byte> v;
        const PixelFormat* f = bitmap.getPixelFormat();
        // Checked before any address is taken, so pixel (0, 0) exists below.
        if (!bitmap.isValid() || f == nullptr || bitmap.width() <= 0 || bitmap.height() <= 0)
            return v;
        const VLE_DIB_MODE mode = f->mode();
        if ((mode != VLE_DIB_MODE_RGB && mode != VLE_DIB_MODE_BGR)
            || (f->bitDepth() != 8 && f->bitDepth() != 16))
            return v;
        v.bits = bitmap.pixelAddress(0, 0);
        // Measured between the first two rows, so it carries the direction: if row 1 starts 4096
        // bytes before row 0, the stride is -4096. A single row has no neighbour to measure, so
        // the bitmap's own stride stands in.
        v.stride = bitmap.height() > 1 ? bitmap.pixelAddress(1, 0) - bitmap.pixelAddress(0, 0)
                                       : ptrdiff_t(bitmap.stride());
        v.width = bitmap.width();
        v.height = bitmap.height();
        v.bitDepth = f->bitDepth();
        v.redFirst = mode == VLE_DIB_MODE_RGB;
        v.hasAlpha = f->hasAlpha();
        v.trailingAlpha = f->trailingAlpha();
        return v;
    }
}

OXImageView imageViewOf(DIBitmap& bitmap) { return viewOf<uint8_t>(bitmap); }

OXConstImageView imageViewOf(const DIBitmap& bitmap) { return viewOf<const uint8_t>(bitmap); }

SamplerTarget samplerTarget(
    DG_RenderingBuffer* buffer, const DIBitmap& input, DIBitmap& output, RenderCacheState* cache)
{
    SamplerTarget t;
    t.buffer = buffer;
    t.input = imageViewOf(input);
    t.output = imageViewOf(output);
    t.cache = cache;
    return t;
}

void renderBuffer(const DG_RenderingBuffer& buffer, const DIBitmap& input, DIBitmap& output,
    float colorBoost, const TRgba<unsigned int>& background, const TRgba<unsigned int>& curve,
    bool useSource, bool transparent, ProgressWatch* watch)
{
    if (!output.isValid())
        return;
    RenderColors colors;
    colors.colorBoost = colorBoost;
    colors.background = background;
    colors.curve = curve;
    colors.useSource = useSource;
    colors.transparent = transparent;
    OXWatchProgress progress(watch);
    // The view arguments select the other overload, so this does not recurse. Without a watch,
    // progress() gives null and the adapter is never called.
    renderBuffer(buffer, imageViewOf(input), imageViewOf(output), colors, progress.progress());
}

} // namespace VL
