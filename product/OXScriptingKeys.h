#pragma once
// The host scripting keys of the product's parameters: one four-character code per
// parameter (and one per curve group, for its enabled flag), registered in table order. The
// keys, their order and their parameters are those of `kOXParams` (OXParams.h).

#include "OXParams.h"

#include <cstddef>
#include <cstdint>

namespace VL {

class Parameter;
class Settings;

/// The value type a scripting key carries: its parameter's.
using OXScriptingType = OXParamType;

/// The group of the persistent settings that holds a key's parameter.
enum class OXScriptingGroup { Curve1, Curve2, Generator, WorkingArea, Rendering };

/// One row of the key table. `parameter` is the parameter's name, null for a group key.
struct OXScriptingKey {
    const char* code; ///< four characters, the fourth may be a space
    OXScriptingGroup group;
    const char* parameter;
    OXScriptingType type;
};

/// The code read as a big-endian 32-bit integer: "c1Fx" gives 0x63314678.
constexpr uint32_t fourCharCode(const char* code)
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16)
        | (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

/// The keys in registration order: two for a curve row of the table, one for each other row
/// with a key.
const OXScriptingKey* scriptingKeys();
constexpr size_t kScriptingKeyCount = [] {
    size_t n = 0;
    for (const OXParamSpec& row : kOXParams)
        if (row.key != nullptr)
            n += row.group == OXParamGroup::Curve ? 2 : 1;
    return n;
}();

/// Receives the bindings of a registration: the host bridge's binding table.
class OXScriptingBinder {
public:
    virtual ~OXScriptingBinder() = default;
    virtual void clearBindings() = 0;
    /// A key bound to a parameter, or for a group key to the group itself (parameter null).
    virtual void bind(uint32_t key, OXScriptingType type, Parameter* parameter, Settings* group)
        = 0;
};

/// Finds "Generator" with its two "Curve" children (occurrences 0 and 1), "Working area" and
/// "Rendering" by name among the children of `persistent`. When any is missing, does nothing
/// and returns false. Otherwise clears the binder and binds every key in table order, each
/// parameter found by name in its group; a key whose parameter is missing is skipped.
[[nodiscard]] bool registerScriptingKeys(Settings& persistent, OXScriptingBinder& binder);

} // namespace VL
