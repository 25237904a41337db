#pragma once
// Registration of the framework's built-in row filters.

namespace VL {

/// Makes the built-in filters through the memory manager and registers them with the process
/// registry, in their fixed order. A filter that cannot be made is skipped (the memory
/// manager has recorded the error); a filter already registered is refused and freed.
/// Installed in the start-up with `VL_SetBuiltInRowFilterRegistration` by the module (and the
/// test programs) that link this library.
void VL_RegisterBuiltInRowFilters();

} // namespace VL
