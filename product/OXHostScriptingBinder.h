#pragma once
// The product's scripting keys bound into the host bridge's registry, so that Start reads a
// replayed descriptor into the persistent settings and Finish records them.

#include "OXScriptingKeys.h"

namespace VL {

/// The host bridge's binding table seen as the product's binder: each binding becomes a
/// `ScriptingBinding` of the bridge. Host thread only.
class OXHostScriptingBinder final : public OXScriptingBinder {
public:
    void clearBindings() override;
    void bind(uint32_t key, OXScriptingType type, Parameter* parameter, Settings* group) override;
};

/// Binds the product's 27 keys to `persistent` in the bridge's registry (the Start handler's
/// key registrar); binds nothing and keeps earlier bindings when the product's groups are
/// missing.
void registerHostScriptingKeys(Settings& persistent);

} // namespace VL
