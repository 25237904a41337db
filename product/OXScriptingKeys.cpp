/*
 * Builds the scripting key table at compile time from the parameter table, then binds it to a
 * settings tree at run time. Each key records its group as an enum value, which registration uses
 * as an index into the groups it has looked up. All groups are found before the binder is touched.
 */
#include "OXScriptingKeys.h"

#include "Settings.h"

#include <array>

namespace VL {

namespace {

    /// The scripting group of a row outside the curve groups.
    constexpr OXScriptingGroup scriptingGroup(OXParamGroup group)
    {
        switch (group) {
        case OXParamGroup::Generator:
            return OXScriptingGroup::Generator;
        case OXParamGroup::WorkingArea:
            return OXScriptingGroup::WorkingArea;
        case OXParamGroup::Rendering:
            return OXScriptingGroup::Rendering;
        case OXParamGroup::Curve:
        case OXParamGroup::None:
            break;
        }
        // Reaching a throw ends constant evaluation, so a keyed row in group None stops the build
        // of kKeys instead of failing at run time. Curve rows are handled by the caller.
        throw "a key outside the tree's groups";
    }

    /// Every row's keys in row order, curve 1's before curve 2's.
    constexpr std::array<OXScriptingKey, kScriptingKeyCount> tableKeys()
    {
        std::array<OXScriptingKey, kScriptingKeyCount> keys {};
        size_t n = 0;
        for (const OXParamSpec& row : kOXParams) {
            if (row.key == nullptr)
                continue;
            // A curve row fills two slots and any other keyed row one, the same count
            // kScriptingKeyCount makes, so the array is filled exactly.
            if (row.group == OXParamGroup::Curve) {
                keys[n++] = { row.key, OXScriptingGroup::Curve1, row.name, row.type };
                keys[n++] = { row.curve2Key, OXScriptingGroup::Curve2, row.name, row.type };
            } else {
                keys[n++] = { row.key, scriptingGroup(row.group), row.name, row.type };
            }
        }
        return keys;
    }

    // Part of the host's recorded actions: neither the codes nor the order may change.
    constexpr std::array<OXScriptingKey, kScriptingKeyCount> kKeys = tableKeys();
}

const OXScriptingKey* scriptingKeys() { return kKeys.data(); }

bool registerScriptingKeys(Settings& persistent, OXScriptingBinder& binder)
{
    const char* curve = oxGroup(OXParamGroup::Curve).name;
    Settings* generator = persistent.getChild(oxGroup(OXParamGroup::Generator).name, 0);
    // Must stay in the order of OXScriptingGroup, whose value is the index: Curve2 is 1 and picks
    // the second curve child, occurrence 1.
    Settings* groups[5] = {
        generator != nullptr ? generator->getChild(curve, 0) : nullptr,
        generator != nullptr ? generator->getChild(curve, 1) : nullptr,
        generator,
        persistent.getChild(oxGroup(OXParamGroup::WorkingArea).name, 0),
        persistent.getChild(oxGroup(OXParamGroup::Rendering).name, 0),
    };
    // Runs before clearBindings, so an incomplete tree leaves the binder's earlier bindings in
    // place.
    for (Settings* g : groups)
        if (g == nullptr)
            return false;

    binder.clearBindings();
    for (const OXScriptingKey& k : kKeys) {
        Settings* g = groups[int(k.group)];
        const uint32_t key = fourCharCode(k.code);
        if (k.type == OXScriptingType::Group) {
            binder.bind(key, k.type, nullptr, g);
            continue;
        }
        // A missing parameter drops only its own key; the rest are still bound and the result
        // stays true.
        if (Parameter* p = g->getParameter(k.parameter))
            binder.bind(key, k.type, p, nullptr);
    }
    return true;
}

} // namespace VL
