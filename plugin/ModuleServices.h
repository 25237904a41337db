#pragma once
// Services of the module that holds the plug-in: its file, its folder, its handle, and the
// user's application-data folder. The module is the shared library in the plug-in and the
// program itself when the plug-in's code is linked into one.
//
// The wide-character texts are new arrays that the caller owns and frees with delete[]; they
// are null when the text cannot be had or does not fit the array.

#include <cstddef>

namespace VL {

/// Capacity, terminator included, of the application-data folder's array.
constexpr size_t kAppDataFolderCapacity = 260;
/// Capacity, terminator included, of the module path's array.
constexpr size_t kModuleFileNameCapacity = 1024;

/// The absolute path of the module (found from the address of its own code).
wchar_t* VL_ModuleFileName();
/// `VL_ModuleFileName` cut at its last backslash, or at its last slash when it has none;
/// null when it has neither.
wchar_t* VL_ModuleFolder();
/// The user's application-data folder (the generic per-user data location: the roaming
/// application data on Windows, the XDG data folder on Linux).
wchar_t* VL_AppDataFolder();

/// Remembers the module's handle (its load address); the last step of loading.
void VL_StoreModuleHandle();
/// The handle stored by `VL_StoreModuleHandle`; null before.
void* VL_ModuleHandle();
/// With the host's reference to the plug-in (null: as above): the module handle that the
/// host's access suite gives for it, its resource module when it names one, else its default
/// module; stored and returned. Only during a host call, on the host's thread. Throws as
/// `PSSuiteHolder::acquire` for the access suite, the host's non-zero code when it gives no
/// access or no access information, and VLE_NO_RESOURCE when it names no module (the stored
/// handle then stays).
void* VL_ModuleHandle(const void* pluginRef);

} // namespace VL
