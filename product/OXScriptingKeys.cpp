#include "OXScriptingKeys.h"

#include "Settings.h"

namespace VL {

namespace {
    using G = OXScriptingGroup;
    using T = OXScriptingType;

    // Part of the host's recorded actions: neither the codes nor the order may change.
    constexpr OXScriptingKey kKeys[kScriptingKeyCount] = {
        { "c1Fx", G::Curve1, "Frequency x", T::Double },
        { "c2Fx", G::Curve2, "Frequency x", T::Double },
        { "c1Fy", G::Curve1, "Frequency y", T::Double },
        { "c2Fy", G::Curve2, "Frequency y", T::Double },
        { "c1Px", G::Curve1, "Phase x", T::Double },
        { "c2Px", G::Curve2, "Phase x", T::Double },
        { "c1Py", G::Curve1, "Phase y", T::Double },
        { "c2Py", G::Curve2, "Phase y", T::Double },
        { "c1Sw", G::Curve1, "Skew", T::Double },
        { "c2Sw", G::Curve2, "Skew", T::Double },
        { "c1Sd", G::Curve1, "Spread", T::Double },
        { "c2Sd", G::Curve2, "Spread", T::Double },
        { "c1Av", G::Curve1, nullptr, T::Group },
        { "c2Av", G::Curve2, nullptr, T::Group },
        { "balX", G::Generator, "Balance x", T::Double },
        { "balY", G::Generator, "Balance y", T::Double },
        { "bend", G::Generator, "Bending", T::Double },
        { "shap", G::WorkingArea, "Area shape", T::Int },
        { "fuzz", G::WorkingArea, "Edge fuzziness", T::Double },
        { "Scl ", G::Rendering, "Scale", T::Double },
        { "Intn", G::Rendering, "Intensity", T::Int },
        { "clrB", G::Rendering, "Color boost", T::Double },
        { "crvC", G::Rendering, "Curve color", T::Color },
        { "bgnC", G::Rendering, "Background color", T::Color },
        { "czBg", G::Rendering, "Colorize background", T::Bool },
        { "trBg", G::Rendering, "Transparent background", T::Bool },
        { "prop", G::Rendering, "Proportions", T::Int },
    };
}

const OXScriptingKey* scriptingKeys() { return kKeys; }

bool registerScriptingKeys(Settings& persistent, OXScriptingBinder& binder)
{
    Settings* generator = persistent.getChild("Generator", 0);
    Settings* groups[5] = {
        generator != nullptr ? generator->getChild("Curve", 0) : nullptr,
        generator != nullptr ? generator->getChild("Curve", 1) : nullptr,
        generator,
        persistent.getChild("Working area", 0),
        persistent.getChild("Rendering", 0),
    };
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
        if (Parameter* p = g->getParameter(k.parameter))
            binder.bind(key, k.type, p, nullptr);
    }
    return true;
}

} // namespace VL
