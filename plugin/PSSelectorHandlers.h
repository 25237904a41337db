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

#include <concepts>
#include <cstdint>

namespace VL {

class Settings;

/// The host image exchange as Start drives it on the plug-in application (public members):
/// check the host's image mode, read the selection mask and the document, and write the result
/// back (after a background render when `inBackground`). Each names the host code of a failure
/// where it knows one; the checks and the write-back also answer false, the set-up may answer
/// false or nothing (then the host result tells). Start uses them once the application offers
/// them; until then it checks the mode itself and fails with "bad parameters" where the image
/// would be read.
template <typename App>
concept PSHostImageExchange = requires(App& app, bool inBackground) {
    { app.checkImageMode() } -> std::same_as<bool>;
    app.setupHostImage();
    requires std::same_as<decltype(app.setupHostImage()), bool>
        || std::same_as<decltype(app.setupHostImage()), void>;
    { app.writeResult(inBackground) } -> std::same_as<bool>;
};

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
