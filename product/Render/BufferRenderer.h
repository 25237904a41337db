#pragma once
// The conversion of the rendering buffer's counts into the output image. A tone curve maps
// each count to a coverage; the curve colour is laid over a base (the source pixel, the
// background colour or transparency) by that coverage; where the count is clipped the curve
// colour is lightened or darkened by the colour boost.
//
// Colours are TRgbQuad<unsigned int> with r, g, b at the conversion's scale (0..255 for
// renderBuffer8, 0..32768 for renderBuffer16); their alpha is not used. The buffer, the input
// and the output must have the same size, and the input and the output the same layout;
// otherwise nothing is written. Rows are written from the top; a watch that reports a cancel
// stops the conversion after the current row, leaving the rows below as they were. With
// several `threads` (the calling thread included) the rows are shared out among them and a
// cancel stops each after its current row; only the calling thread reports to the watch.

#include "OXImageView.h"
#include "VLColorTypes.h"

#include <cstdint>

namespace VL {

class DG_RenderingBuffer;
class OXProgress;

/// Conversion inputs besides the images.
struct RenderColors {
    float colorBoost = -1.0f; ///< -1..1
    TRgbQuad<unsigned int> background { 0, 0, 0, 0 };
    TRgbQuad<unsigned int> curve { 0, 0, 64, 0 };
    bool useSource = true; ///< base = source pixel; otherwise the background colour
    bool transparent = false; ///< transparent base when the format has alpha
};

/// 8 bits per channel, colours at 0..255.
void renderBuffer8(const DG_RenderingBuffer& buffer, const OXConstImageView& input,
    const OXImageView& output, const RenderColors& colors, OXProgress* watch, int32_t threads = 1);
/// 16 bits per channel (full scale 32768), colours at 0..32768.
void renderBuffer16(const DG_RenderingBuffer& buffer, const OXConstImageView& input,
    const OXImageView& output, const RenderColors& colors, OXProgress* watch, int32_t threads = 1);
/// Chooses by the input's depth; colours at 0..255 (larger channels count as 255), cast to
/// the 16-bit scale for 16-bit images. Nothing happens for an invalid output.
void renderBuffer(const DG_RenderingBuffer& buffer, const OXConstImageView& input,
    const OXImageView& output, const RenderColors& colors, OXProgress* watch, int32_t threads = 1);

} // namespace VL
