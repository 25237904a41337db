#pragma once
// The handlers behind the library's host entry `PluginMainDll`: they keep the host-call state,
// answer the six selectors (About, Parameters, Prepare, Start, Continue, Finish), own the
// plug-in's parameters handle (6 bytes) and data handle (96 bytes), state Prepare's memory
// needs, and convert colours through the host's colour services.
//
// All of it runs on the host's thread, one selector call at a time. The handlers report
// through the host's result code (0, -108 memory, -30100 bad parameters, -30101 bad mode,
// -128 user cancelled, or a host callback's own code); exceptions never leave the entry.

#include "OXHostInterface.h"

#include <cstdint>

namespace VL {

class Settings;

/// The product's part of Start: binds its scripting keys (PSScriptingBridge.h) to the
/// persistent settings, replacing earlier bindings; binds nothing when the settings lack the
/// product's groups.
using PSScriptingKeyRegistrar = void (*)(Settings& persistent);

/// The whole host entry: stores the call's state, dispatches the selector and unlocks the
/// handles that this call locked. `registerKeys` may be null (no keys are bound).
void PS_PluginMain(int16_t selector, void* record, intptr_t* data, int16_t* result,
    PSScriptingKeyRegistrar registerKeys);

/// The host's colour space for an image mode (modes 0..17); -1 (the user's choice) for any
/// other mode.
int16_t colorSpaceOfMode(int16_t imageMode);
/// Converts an RGB colour into the colour space of `imageMode` through the current record's
/// colour services; RGB documents, a missing service or a failed conversion leave it as it is.
void convertColor(int16_t imageMode, uint8_t color[4]);

} // namespace VL
