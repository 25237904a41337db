#include "OXHostScriptingBinder.h"

#include "PSScriptingBridge.h"

#include <memory>

namespace VL {

void OXHostScriptingBinder::clearBindings() { clearScriptingBindings(); }

void OXHostScriptingBinder::bind(
    uint32_t key, OXScriptingType type, Parameter* parameter, Settings* group)
{
    // The bridge carries each value by the parameter's own type; the key's type only says
    // which target it has.
    if (type == OXScriptingType::Group)
        registerScriptingBinding(std::make_unique<ScriptingBinding>(key, group));
    else
        registerScriptingBinding(std::make_unique<ScriptingBinding>(key, parameter));
}

void registerHostScriptingKeys(Settings& persistent)
{
    OXHostScriptingBinder binder;
    // A tree without the keys' groups binds nothing; the host then records no keys.
    (void)registerScriptingKeys(persistent, binder);
}

} // namespace VL
