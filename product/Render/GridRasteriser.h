#pragma once
// The grid rasteriser: every cell of the sampled point grid receives the same energy and
// spreads it over the pixels it covers. Cells larger than the quality's footprint are cut in
// two along their longest side, the new corners taken from the interpolated surface, until
// each piece is small enough to be deposited as one, two or four weighted points.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace VL {

class AbstractIntensityRamp;
class DG_Grid2D;
class DG_RenderingBuffer;
class OXProgress;

/// What one rasterisation needs besides the grid.
struct RasterParams {
    DG_RenderingBuffer* buffer = nullptr; ///< added to; cleared first when `clear` is set
    /// Sets every count to 0 before the deposits, each thread its own rows (a cancelled run
    /// may leave some rows as they were).
    bool clear = false;
    float energyFactor = 0.07f; ///< |intensity| / 100
    double scale = 1.0; ///< rendering scale
    OXProgress* watch = nullptr; ///< may be null
    int32_t quality = 1; ///< footprint: 0 -> 10.8, 1 -> 5.4, 2 -> 2.7, other -> 1.35 pixels
    int32_t areaShape = 0; ///< 0 square, other circle
    float fuzzWidths[4] = { 0.0f, 0.0f, 0.0f, 0.0f }; ///< grid steps; the ramps use the first
    /// When set, receives the number of deposits made, the pieces of halves passed as too weak
    /// for any count left out.
    uint64_t* depositCount = nullptr;
    /// Threads that share out the buffer's rows in bands, the calling thread included; 1 draws
    /// on the calling thread alone. The counts come out the same for every number of threads.
    int32_t threads = 1;
    /// Counts that the threads' blocks of counts (for the cells across the cuts between bands,
    /// and for cells split between two threads) may hold at once besides the buffer, or 0 for
    /// a quarter of the buffer's and at least 4M. With less, the cells across the cuts are
    /// drawn after the bands, clipped to stretches of rows around the cuts, which works out
    /// the taller ones several times.
    size_t blockCounts = 0;
    /// Counts that copies of the buffer, one for each thread but the calling one, may hold
    /// together, each at most an eighth of them, or 0 for 8M. Where they fit, every thread draws
    /// whole rows of cells in the grid's order, the helpers each into a copy of their own, and
    /// the copies are added to the buffer at the end; clearing and adding the copies of a small
    /// buffer costs less than ordering its cells by rows for bands. 1 always shares out bands.
    size_t copyCounts = 0;
};

/// How a cell too large to deposit is cut: through its top and bottom edges into a left and a
/// right half, or through its left and right edges into a top and a bottom half.
enum class CellCut { TopAndBottom, LeftAndRight };

/// The cut across the longest edge, from the squared edge lengths. Ties go to the bottom, then
/// the right, then the top edge.
CellCut chooseCut(float left, float top, float right, float bottom);

/// The largest edge, in pixels, that a cell may have before it is split.
float rasterFootprint(int32_t quality);

/// The ramp for a grid of gridWidth x gridHeight points: identity for shape 0 without fuzz
/// (or without a grid, gridWidth <= 0), else square for shape 0 and circle for others.
std::unique_ptr<AbstractIntensityRamp> makeIntensityRamp(
    int32_t areaShape, const float fuzzWidths[4], float gridWidth, float gridHeight);

/// Adds the grid's light to the buffer. Holds the grid's lock for the run. False at once for
/// an invalid grid or a missing or invalid buffer; false after the current row of cells when
/// the watch reports a cancel (with several threads, after the blocks of cells they draw), and
/// before the next cell (or stretch of rows cleared) on every thread once its `cancelRequested`
/// answers true (the watch has then taken the cancel); true otherwise. The watch reports on the
/// calling thread only, one step per finished row of cells (with several threads in bands, per
/// row of cells' worth of cells that the threads have passed, over all rows of the buffer on
/// average).
bool rasteriseGrid(DG_Grid2D& grid, const RasterParams& params);

} // namespace VL
