#pragma once
// Work that a Thread component runs: commands and command processors implement it.

#include "SysComponent.h"

namespace VL {

class ProgressWatch;

/// Something a Thread runs (kind 2 when it is nothing more specific). Implementations
/// report their own kind; commands and processors are ThreadContexts of kinds 21 and 23.
class ThreadContext : public SysComponent {
public:
    /// Runs the work to completion on the calling thread; `watch` may be null.
    virtual VLE_ERROR_CODE run(ProgressWatch* watch) = 0;

protected:
    ThreadContext() = default;
    ThreadContext(const ThreadContext&) = default;
    ThreadContext& operator=(const ThreadContext&) = default;
    ~ThreadContext() = default;
};

} // namespace VL
