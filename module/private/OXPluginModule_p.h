#pragma once
// The module's load sequence, shared by the exported entries and the application accessor.

/// Runs the load sequence once, on the first call from any thread; other threads wait until
/// it has ended.
void OX_EnsureModuleLoaded();
/// Whether the calling thread is the one running the load sequence now.
bool OX_ModuleLoadingOnThisThread();
