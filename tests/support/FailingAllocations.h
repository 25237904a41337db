#pragma once
// Allocations that fail on demand, for tests of running out of memory. The test programs
// replace the global `operator new[](size_t, nothrow_t)`, through which the product makes its
// scratch arrays below 2 MiB (the point grids of small renders; bigger blocks are mapped); it
// fails while a `FailingAllocations` lives and otherwise allocates as usual.

#include <cstddef>

namespace VL::Test {

/// While it lives, every non-throwing array allocation of at least `fromBytes` bytes answers
/// null, on any thread. One at a time.
class FailingAllocations {
public:
    explicit FailingAllocations(size_t fromBytes);
    /// The same, once `granted` such allocations have been made: for running out of memory
    /// at each step of a path in turn.
    FailingAllocations(size_t fromBytes, int granted);
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;

    /// Allocations refused so far.
    int refused() const;
    /// Allocations of at least `fromBytes` made so far (granted ones included).
    int asked() const;
};

} // namespace VL::Test
