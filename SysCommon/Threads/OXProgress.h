#pragma once
// The progress and cancel callback of the generator's long loops, shaped like the
// framework's progress watch so that a watch adapter is a two-line class.

#include <cstdint>

namespace VL {

/// Receives the range and the steps of a loop; called on the rendering thread, except
/// `cancelRequested`, which any thread of the render may call.
class OXProgress {
public:
    virtual ~OXProgress() = default;
    /// Sets the range: `total` steps follow.
    virtual void start(int32_t total) = 0;
    /// Reports `delta` more steps; non-zero once the run has been cancelled.
    virtual int32_t progressRelative(int32_t delta) = 0;
    /// Whether a cancel waits for the next report: a lock-free read, cheap enough to ask once
    /// per block of work. A loop that stops on it makes one report (`progressRelative`(0)) on
    /// the rendering thread, which takes the cancel and answers it. False by default: such a
    /// callback cancels only through its reports.
    virtual bool cancelRequested() const { return false; }
};

} // namespace VL
