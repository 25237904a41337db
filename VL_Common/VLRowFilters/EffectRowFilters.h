#pragma once
// Registration of the framework's effect filters.

namespace VL {

/// Makes the effect filters through the memory manager and registers them with the process
/// registry, each once: a filter already registered is refused and freed. A registration
/// that throws stops the ones after it and is tried again by the next call; a VLSysException
/// stays here (the memory manager records it as the last error), anything else passes on.
/// Meant for the application's start-up hook that registers external row filters.
void VL_RegisterEffectRowFilters();

} // namespace VL
