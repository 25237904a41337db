#pragma once
// The framework's load-time start-up, run explicitly (never from static registrar objects)
// by the accessor that builds the module's application object.

namespace VL {

class VLBaseApp;

/// Registers the framework's factories with `app` in load order, then the built-in row
/// filters, then calls `Sys_RegisterExternalFactories`, `Sys_RegisterExternalRowFilters`
/// and `Sys_LoadResources` once each. Not guarded: call it once per application object
/// (tests use it on applications of their own).
void VL_StartupApplication(VLBaseApp& app);

/// Registers the built-in row filters with the process registry. The row-filter libraries sit
/// above this one, so the layer that links them installs their registration here.
using VL_RowFilterRegistration = void (*)();

/// Installs the registration that the start-up runs after the framework's factories (null
/// removes it). Install it before the application object is started.
void VL_SetBuiltInRowFilterRegistration(VL_RowFilterRegistration registration);

/// `VL_StartupApplication` for the module's application object, once per module load;
/// later calls, including calls made while the start-up runs, do nothing.
void VL_FrameworkStartup(VLBaseApp& app);

} // namespace VL
