#pragma once
// What the ceiling benchmark measured, for the render benchmark to set its speed-ups against.

namespace VL::Bench {

/// The speed-up on every core of work with nothing serial and nothing shared, at a one-core
/// time of `oneCoreMs`, cold or with kept helpers: interpolated between the times that
/// BM_ParallelCeiling measured in this run (on a log scale; the nearest end beyond them), or
/// 0 where it measured none (filtered out, or not yet run).
double ceilingSpeedup(double oneCoreMs, bool kept);

} // namespace VL::Bench
