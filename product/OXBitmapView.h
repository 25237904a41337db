#pragma once
// Row views of framework bitmaps for the generator's pixel loops, and the sampler's target and
// the conversion over framework bitmaps.

#include "BufferRenderer.h"
#include "CurveSurfaceSampler.h"
#include "OXImageView.h"

namespace VL {

class DIBitmap;
class ProgressWatch;

/// The view of a valid RGB bitmap (mode 2 or 3, 8 or 16 bits per channel); an invalid view
/// (null bits) for anything else. Rows are addressed through the bitmap's own row addresses,
/// so bottom-up bitmaps give a negative stride.
OXImageView imageViewOf(DIBitmap& bitmap);
OXConstImageView imageViewOf(const DIBitmap& bitmap);

/// The sampler's target over framework bitmaps (mode 2 or 3, 8 or 16 bits per channel); the
/// views are invalid for other bitmaps, which the conversion then leaves alone.
SamplerTarget samplerTarget(
    DG_RenderingBuffer* buffer, const DIBitmap& input, DIBitmap& output, RenderCacheState* cache);

/// The conversion (`renderBuffer`) over framework bitmaps of mode 2 or 3 and 8 or 16 bits per
/// channel, reporting to a progress watch (may be null). Nothing happens when the output is not
/// valid.
void renderBuffer(const DG_RenderingBuffer& buffer, const DIBitmap& input, DIBitmap& output,
    float colorBoost, const TRgba<unsigned int>& background, const TRgba<unsigned int>& curve,
    bool useSource, bool transparent, ProgressWatch* watch);

} // namespace VL
