#pragma once
// The pixel work of the host's tiles shared with helper threads. The host's thread asks the
// host for a tile (the host is called on its thread only), hands the tile's rows out in bands,
// converts bands itself and returns once every band is done, before it asks for the next tile.

#include "VLErrors.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace VL {

/// Helper threads (`OXHelperThreads`) kept as long as the object, that convert bands of one
/// tile's rows at a time together with the thread that owns the object, which alone makes,
/// runs and destroys it. Each band is drawn by whichever thread is free first, so a helper
/// that the machine does not schedule holds nothing up.
class PSTileWorkers {
public:
    /// `threads` counts the calling thread; helpers that cannot be had are left out.
    explicit PSTileWorkers(int32_t threads);
    /// Ends the helpers.
    ~PSTileWorkers();
    PSTileWorkers(const PSTileWorkers&) = delete;
    PSTileWorkers& operator=(const PSTileWorkers&) = delete;

    /// The calling thread and the helpers it may take.
    int32_t threads() const;

    /// Calls `convert`(top, bottom) for bands that cover the rows 0 .. `rows` - 1 without
    /// overlapping (bottom exclusive), on this thread and the helpers; returns when every call
    /// has returned. Without helpers the rows are one band; with them, `rows` / `kMinBandRows`
    /// bands (at least 1, at most `kMaxBands`), more than threads, so that a thread the machine
    /// leaves waiting holds only a small band up. Answers VLE_SUCCESS or the code of the topmost
    /// band that failed; a band that throws fails with the exception's code (VLE_ALLOC_ERROR when
    /// out of memory). `convert` must be safe to call on different bands at once.
    VLE_ERROR_CODE run(
        int32_t rows, const std::function<VLE_ERROR_CODE(int32_t top, int32_t bottom)>& convert);

    /// Converts the rows top..bottom - 1 of the tile in `slot` (see `runAhead`).
    using TileConvert
        = std::function<VLE_ERROR_CODE(int32_t tile, int32_t slot, int32_t top, int32_t bottom)>;

    /// Tiles 0 .. `tiles` - 1 in order, up to `kSlots` of them in flight, so that the helpers
    /// convert while this thread talks to the host: `prepare`(tile, slot) on this thread (the
    /// host's tile copied into the slot, say) answers the tile's rows, then its bands are
    /// converted by `convert`(tile, slot, top, bottom) on any thread, as `run` would band
    /// them, then `finish`(tile, slot) runs on this thread (the slot handed to the host,
    /// say). A slot is prepared again only after the finish of its previous tile. A prepare
    /// that answers a negative number, or a finish that answers false, stops the run: no
    /// more tile is prepared or finished and bands not yet begun are left out; the run
    /// answers VLE_CANCELLED. A band that fails (or throws, as in `run`) stops it the same way
    /// and its code is the answer (the topmost failing band of the first tile with one); the
    /// tile with the failing band is not finished. An exception of `prepare` or `finish` stops
    /// the run and leaves it once every band begun has returned. With one thread each tile is
    /// prepared, converted and finished before the next.
    VLE_ERROR_CODE runAhead(int32_t tiles,
        const std::function<int32_t(int32_t tile, int32_t slot)>& prepare,
        const TileConvert& convert, const std::function<bool(int32_t tile, int32_t slot)>& finish);

    /// The tiles `runAhead` holds at once.
    static constexpr int32_t kSlots = 3;

    /// Below this many rows a band costs more to hand out than to convert.
    static constexpr int32_t kMinBandRows = 8;
    static constexpr int32_t kMaxBands = 64;

    /// The threads for the host's tiles: the processors the process may run on (its affinity
    /// mask), as for the render.
    static int32_t availableThreads();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace VL
