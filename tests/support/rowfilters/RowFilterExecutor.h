#pragma once
// The reference executor of row-filter graphs for tests and benchmarks. It honours the
// execution contract of the graph as plainly as possible, not quickly:
// - expands designers recursively into graphs of its own, joining each designer's root
//   outputs to the designer unit's inputs and its outlet inputs to the unit's outputs;
// - gives every functor unit the area's size, the frame's size and the area's origin, and a
//   margin computed backward from the outlet: a producer's margin covers each consumer's
//   margin plus half its aperture plus its recursion depth (the outlet asks `outletMargin`);
// - gives every DCU a bitmap of the whole area plus its producer's margin on each side, whose
//   view starts at the area, so that area coordinates down to -margin are addressable; DCUs
//   that stand for the same rows share the pixels; the pixels of one run are kept for the
//   next, whose buffers of the same size and format reuse them;
// - fills the graph inputs from the frame, replicating the frame's edge pixels beyond it
//   (extension mode 1, the only one it serves), and zero-fills every other DCU;
// - runs units in dependency order, each over rows -margin .. height-1+margin in order,
//   setting every DCU cursor pool of the unit back after each row, and stops at the first
//   non-zero code, which it returns.
// Exceptions of designers and graph operations come back as their codes.

#include "DIBitmap.h"
#include "RowFilterConfig.h"
#include "VLErrors.h"
#include "VLGeometry.h"

#include <vector>

namespace VL::Test {

/// Runs one configuration; owns the results of its last run. One thread at a time.
class RowFilterExecutor {
public:
    explicit RowFilterExecutor(RowFilterConfig& config);
    RowFilterExecutor(const RowFilterExecutor&) = delete;
    RowFilterExecutor& operator=(const RowFilterExecutor&) = delete;
    ~RowFilterExecutor();

    /// Runs the graph over `area` of the frame. `inputs` are frame bitmaps, one per root
    /// output in order, of the formats the graph expects; the frame's size is that of the
    /// first input (of the first output when there is none). The area of each given output
    /// (frame bitmaps, one per outlet input) is overwritten with the result. VLE_BAD_ARGUMENT for
    /// bad arguments, VLE_DATASPEC_MISMATCH for formats that do not match or a graph that cannot
    /// run, VLE_UNSUPPORTED for an extension mode other than 1; otherwise the first unit's non-zero
    /// code, or 0.
    VLE_ERROR_CODE runArea(const std::vector<const DIBitmap*>& inputs,
        const std::vector<DIBitmap*>& outputs, const Rect& area, int outletMargin = 0);
    /// The whole frame in horizontal strips of `stripHeight` rows, one run each (0: one strip).
    VLE_ERROR_CODE runStrips(const std::vector<const DIBitmap*>& inputs,
        const std::vector<DIBitmap*>& outputs, int stripHeight, int outletMargin = 0);

    /// Outlet input k of the last run, viewed at the area: rows and columns from
    /// -`resultMargin(k)` are addressable; null when the last run had no such output.
    const DIBitmap* result(int k) const;
    /// At least the run's outlet margin.
    int resultMargin(int k) const;

private:
    void clearResults();

    RowFilterConfig& m_config;
    DIBitmap* m_results[RowFilterConfig::kSlots] = {};
    int m_resultMargins[RowFilterConfig::kSlots] = {};
    /// The buffers' pixels of the last run, reused by the next run for buffers of the same
    /// size and format (allocation is no part of a filter's work), freed with the executor.
    std::vector<DIBitmap*> m_pixels;
};

} // namespace VL::Test
