#pragma once
// The big blocks of a render (its rendering buffer, point grid and tables of cells) as mappings
// of their own, starting on a huge-page boundary and marked for transparent huge pages (all but
// the point grid, see `Pages`). A block of huge pages costs one page fault per 2 MiB where small
// pages cost 512, and goes back to the system at about that fraction of the time: a cancelled
// render of a big image returns its buffer quickly. Where the system gives no huge pages (not
// built in, switched off, none free) the block has small pages and works as any other mapping.
//
// A mapped block reads zero until written. Any thread may map and unmap.

#include <cstddef>

namespace VL {

class OXLargeBlocks {
public:
    static constexpr size_t kHugePageBytes = size_t(2) << 20;
    /// Blocks of at least this size are mapped: at least one whole huge page. Smaller blocks
    /// come from the heap, whose free lists keep them.
    static constexpr size_t kMappedFrom = kHugePageBytes;

    /// Whether a block of `bytes` bytes is one to map.
    static bool mapped(size_t bytes) { return bytes >= kMappedFrom; }

    /// The pages of a block. A huge page is zeroed whole by the thread that first writes into
    /// it while others writing into it wait: a block that several threads first write at once
    /// from its start (a point grid, row after row) takes small pages, each thread faulting
    /// in its own.
    enum class Pages { Huge, Small };

    /// A zeroed block of `bytes` bytes (more than 0) starting on a huge-page boundary; with
    /// `Pages::Huge` its whole huge pages are marked for huge pages, the rest past them (less
    /// than one huge page) keeps small pages, so the block holds no memory beyond its own
    /// bytes; with `Pages::Small` the whole block is marked for small pages. Null when the
    /// system refuses the mapping.
    static void* map(size_t bytes, Pages pages = Pages::Huge);
    /// Gives back a block from `map` with the same `bytes`; null is ignored.
    static void unmap(void* block, size_t bytes);

    /// A block of `bytes` bytes: mapped with `pages` where `mapped` says so, else from the
    /// non-throwing array allocation (not initialised). Null when none can be had.
    static void* allocate(size_t bytes, Pages pages = Pages::Huge);
    /// Gives back a block from `allocate` with the same `bytes`; null is ignored.
    static void deallocate(void* block, size_t bytes);
};

} // namespace VL
