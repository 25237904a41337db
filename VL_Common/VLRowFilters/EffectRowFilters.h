#pragma once
// Registration of the framework's effect filters.

namespace VL {

/// Makes the effect filters through the memory manager and registers them with the process
/// registry, each once: a filter already registered is refused and freed. Meant for the
/// application's start-up hook that registers external row filters.
void VL_RegisterEffectRowFilters();

} // namespace VL
