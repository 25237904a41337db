#pragma once
// Pixels between the host's buffers and framework bitmaps: the host's tiles wrapped as bitmaps
// and converted into or out of the processing bitmaps, the selection mask's bounds and the
// blend of a result with its source through the mask.
//
// Rules for the whole header:
// - Host buffers hold interleaved planes, rows `rowBytes` apart; 16-bit samples run 0..32768.
// - Rectangles are framework rectangles (left, top, right, bottom; right and bottom exclusive).
// - Functions answer framework codes: 0 success, 12 a bitmap or format not made, 16 bad
//   argument (sizes or formats that do not fit), 35 no conversion between the formats.
// - Everything runs on the calling thread and keeps no state. Calls on areas of one bitmap that
//   do not overlap may run on several threads at once (the host's buffers are not touched there).

#include "OXHostInterface.h"
#include "PSHostCallState.h"
#include "VLErrors.h"
#include "VLGeometry.h"

#include <cstdint>

namespace VL {

class DIBitmap;
class PixelFormat;

/// Side of the square tiles in which the document moves between the host and the plug-in.
constexpr int32_t kHostTileSide = 320;

/// Conversions between the host's rectangle record and framework rectangles.
Rect rectFromHost(const PSHostRect& rect);
PSHostRect hostRectOf(const Rect& rect);

/// A bitmap of `format` with a buffer of its own; null when it cannot be made (a side outside
/// the bitmaps' range included).
DIBitmap* newOwnBitmap(const Size& size, const PixelFormat& format);

/// The tiles of `area` in the host's order: rows of tiles from top to bottom, tiles left to
/// right, each `kHostTileSide` square and clipped to `area`. `visit` answers false to stop;
/// the result is false exactly when it stopped.
template <typename Visit> bool forEachHostTile(const Rect& area, Visit&& visit)
{
    for (int32_t top = area.top(); top < area.bottom(); top += kHostTileSide)
        for (int32_t left = area.left(); left < area.right(); left += kHostTileSide) {
            const Rect tile(left, top, left + kHostTileSide, top + kHostTileSide);
            if (!visit(tile.intersected(area)))
                return false;
        }
    return true;
}

/// The bounds of the non-zero samples of a grey bitmap without alpha (8, 16 or 32-bit samples
/// compared as integers, 64-bit as doubles), in view coordinates. An all-zero mask gives
/// (width, height, 0, 0), an empty rectangle; any other bitmap gives (0, 0, 0, 0).
Rect maskBounds(const DIBitmap& mask);

/// Copies a host tile of `tileFormat` (its buffer at `data`, rows `rowBytes` apart, `size`
/// pixels) into `target` at `at`, converting to the target's format. 16-bit samples above
/// 32768 are read as 32768; the host's buffer is never written.
VLE_ERROR_CODE copyHostTileIn(const void* data, int32_t rowBytes, const Size& size,
    const PixelFormat& tileFormat, DIBitmap& target, const Point& at);

/// Copies `sourceArea` of `source` (null: its whole view) into `area` of `target`, converting
/// to the target's format; the two areas have one size and `area` lies inside the target.
VLE_ERROR_CODE copyIntoArea(
    DIBitmap& target, const Rect& area, const DIBitmap& source, const Rect* sourceArea);

/// Writes `area` of `result` into a host tile of `tileFormat` (8 or 16 bits per sample;
/// buffer at `data`, rows `rowBytes` apart) converting from the result's format. With
/// `keepUnchanged` the host's buffer must hold the document's pixels: the host's sample stays
/// wherever the result pixel equals the `source` pixel or `mask` (may be null) is 0, so that a
/// round trip through another colour model never alters untouched pixels, and where the mask
/// is m between 1 and 254 each of the host's samples s moves toward the converted result r in
/// the host's own colour model: s + (r - s) * m / 255, rounded to the nearest integer.
/// `source` and `mask` are addressed like `result`.
VLE_ERROR_CODE copyHostTileOut(const DIBitmap& result, const DIBitmap& source, const DIBitmap* mask,
    const Rect& area, bool keepUnchanged, const PixelFormat& tileFormat, void* data,
    int32_t rowBytes);

/// Whether every pixel of row `y` of `area` of `result` differs from `source` and is fully
/// selected by `mask` (may be null): a write-back that keeps unchanged samples then copies the
/// whole converted row.
bool rowReplacedWhole(const DIBitmap& result, const DIBitmap& source, const DIBitmap* mask,
    const Rect& area, int32_t y);

/// The second half of `copyHostTileOut` with `keepUnchanged`, for a caller that converted
/// `area` of `result` into `converted` (the tile format, the area's pixels from its top-left
/// corner) beforehand: writes the converted pixels into the host's buffer as `copyHostTileOut`
/// does. `wholeRows` (may be null) tells per row of the area what `rowReplacedWhole` answers,
/// so that such rows are copied without comparing their pixels again.
VLE_ERROR_CODE keepUnchangedInHostTile(const DIBitmap& result, const DIBitmap& source,
    const DIBitmap* mask, const Rect& area, const DIBitmap& converted,
    const PixelFormat& tileFormat, void* data, int32_t rowBytes, const bool* wholeRows = nullptr);

/// result = (source * (255 - m) + result * m) / 255 per channel, rounded, where the 8-bit mask
/// sample m is below 255; alpha included. All three bitmaps have the same view size; source
/// and result share one pixel format of 8 or 16 bits per channel. VLE_BAD_ARGUMENT otherwise.
VLE_ERROR_CODE blendThroughMask(DIBitmap& result, const DIBitmap& source, const DIBitmap& mask);

/// Gives the memory of the view rows [top, bottom) of a bitmap that nothing reads or writes
/// there again back to the system: the memory pages lying wholly inside those rows. Their pixels
/// are undefined afterwards (zero in the process's private memory); the bitmap stays valid and
/// is disposed as usual. Rows outside the range keep their pixels. Nothing happens for an empty
/// range or an invalid bitmap.
void releaseBitmapRows(DIBitmap& bitmap, int32_t top, int32_t bottom);

} // namespace VL
