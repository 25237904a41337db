#pragma once
// The shared render cache of the product's previews: one rendering buffer per image size in
// use, with the parameters it was last rasterised with, so that a render whose only changes
// are colours, colour boost or background choices converts the buffer again instead of
// rasterising. Entries are shared by every caching context on an image of their size and
// counted: each caching context holds one reference between its updates and each caching
// render one for its run.
//
// Threads: acquire and release may be called from any thread (one process-wide lock guards
// the list). A render holds its entry's mutex while it uses the buffer and the state, so two
// renders that share an entry run one after the other.

#include "CurveSurfaceSampler.h"
#include "DG_RenderingBuffer.h"
#include "VLGeometry.h"
#include "W_Mutex.h"

#include <cstdint>

namespace VL {

/// One cache entry: the buffer of its size (owned) and what it holds.
struct RenderCacheEntry {
    explicit RenderCacheEntry(const Size& size);

    /// The parameters the buffer was last rasterised with; not valid for a new entry.
    RenderCacheState state;
    DG_RenderingBuffer buffer;
    Size size;
    /// Held by the render that uses the buffer; its component is made on first lock.
    W_Mutex mutex;
};

/// The entry of this size with one more reference; a new entry (count 1) when none has it.
/// Null when the entry's buffer cannot be had.
RenderCacheEntry* acquireRenderCache(const Size& size);
/// Drops one reference; the last one destroys the entry. An entry that is not listed is
/// destroyed at once; null does nothing.
void releaseRenderCache(RenderCacheEntry* entry);
/// The references the entry is listed with; 0 when it is not listed.
int32_t renderCacheReferences(const RenderCacheEntry* entry);

} // namespace VL
