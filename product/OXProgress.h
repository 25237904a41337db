#pragma once
// The progress and cancel callback of the generator's long loops, shaped like the
// framework's progress watch so that a watch adapter is a two-line class.

#include <cstdint>

namespace VL {

/// Receives the range and the steps of a loop; called on the rendering thread.
class OXProgress {
public:
    virtual ~OXProgress() = default;
    /// Sets the range: `total` steps follow.
    virtual void start(int32_t total) = 0;
    /// Reports `delta` more steps; non-zero once the run has been cancelled.
    virtual int32_t progressRelative(int32_t delta) = 0;
};

} // namespace VL
