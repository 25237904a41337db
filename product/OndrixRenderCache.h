#pragma once
// The shared render cache of the product's previews: one rendering buffer per image size in
// use, with the parameters it was last rasterised with, so that a render whose only changes
// are colours, colour boost or background choices converts the buffer again instead of
// rasterising. Entries are shared by every caching context on an image of their size: each
// caching context holds the entry between its updates and each caching render holds it for
// its run. The cache itself only lists them; an entry goes with its last holder.
//
// Threads: acquiring, dropping a hold and counting may happen on any thread (one
// process-wide lock guards the list). A render holds its entry's mutex while it uses the
// buffer and the state, so two renders that share an entry run one after the other.

#include "CurveSurfaceSampler.h"
#include "DG_RenderingBuffer.h"
#include "VLGeometry.h"
#include "W_Mutex.h"

#include <cstdint>
#include <memory>

namespace VL {

/// One cache entry: the buffer of its size (owned) and what it holds.
struct RenderCacheEntry {
    explicit RenderCacheEntry(const Size& size);
    RenderCacheEntry(const RenderCacheEntry&) = delete;
    RenderCacheEntry& operator=(const RenderCacheEntry&) = delete;

    /// The parameters the buffer was last rasterised with; not valid for a new entry.
    RenderCacheState state;
    DG_RenderingBuffer buffer;
    Size size;
    /// Held by the render that uses the buffer; its component is made on first lock.
    W_Mutex mutex;
};

/// A share of an entry; the entry is destroyed when its last hold goes.
using RenderCacheHold = std::shared_ptr<RenderCacheEntry>;

/// The listed entry of this size, or a new one when none is; null when the entry's buffer
/// cannot be had.
RenderCacheHold acquireRenderCache(const Size& size);
/// The holds on a listed entry; 0 when it is not listed (its last hold went).
int32_t renderCacheReferences(const RenderCacheEntry* entry);

} // namespace VL
