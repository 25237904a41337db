/*
 * Declares the settings of the "Vignetting" command with their defaults and, on request, loads the
 * stored ones over them. The constructor runs declareParameters, which hangs three groups into the
 * context's settings and fills each through its own declare function. Parameter ids start again at
 * 0 in each group, so a parameter is identified by group and id together.
 */
#include "VignetteCmdContext.h"

#include "EffectFilterSupport_p.h"
#include "VLColorTypes.h"
#include "VLGeometry.h"
#include "VLHash.h"

namespace VL::Vignetting {

namespace {

    /// The default pattern: the text form of a 16-byte pattern id.
    constexpr const char* kDefaultPattern = "52d7e6adb14c764daf7dba246b88902a";
    /// The points (0, 0) and (1, 1) in the text form of point lists: a straight profile.
    constexpr const char* kLinearProfile = "(0 0)(1 1)";

    /// A new group under `id`, owned by `settings`; null when it cannot be had.
    Settings* addGroup(Settings& settings, int id, const char* name)
    {
        Settings* group = VL_CreateSettings();
        // addChild takes the group over only on success; a refused group is still ours and has to
        // be disposed of here.
        if (group != nullptr && settings.addChild(id, name, group) != VLE_SUCCESS) {
            VL_DisposeComponent(group);
            return nullptr;
        }
        return group;
    }

    void declareGeometry(Settings& group)
    {
        // The literal's type becomes the parameter's type: 0 makes an int, 1.0 a double and false
        // a bool. Writing 1 for "Scale" would turn it into an int parameter.
        VL_DeclareEffectParameter(group, 0, "Shape", 0);
        VL_DeclareEffectParameter(group, 1, "Position", VLS_RPOINT { 0.0, 0.0 });
        VL_DeclareEffectParameter(group, 2, "Scale", 1.0);
        VL_DeclareEffectParameter(group, 3, "Rotation", 0);
        VL_DeclareEffectParameter(group, 4, "Splitter shift", 0.0);
        VL_DeclareEffectParameter(group, 5, "Viewport mode", 1);
        VL_DeclareEffectParameter(group, 6, "Inverted", false);
    }

    void declareMethod(Settings& group)
    {
        VL_DeclareEffectParameter(group, 0, "Method", 1);
        VL_DeclareEffectParameter(group, 1, "Opacity", 255);
        VL_DeclareEffectParameter(group, 2, "Strength", 50);
        // Index 3 is not used.
        VL_DeclareEffectParameter(group, 4, "Color source", 0);
        VL_DeclareEffectParameter(group, 5, "Color", TRgbQuad<double> { 0.0, 0.0, 0.0, 1.0 });
        // The same text as GlowDefaults::kPatternId, but a separate constant: changing one does
        // not change the other. VL_DeclareEffectText sets it both as value and as default.
        VL_DeclareEffectText(group, 6, "Pattern", kDefaultPattern);
        VL_DeclareEffectParameter(group, 7, "Pattern scale", 100);
        VL_DeclareEffectParameter(group, 8, "Pattern smooth scaling", true);
    }

    void declareEdgeEffects(Settings& group)
    {
        VL_DeclareEffectParameter(group, 0, "Edge effect", 0);
        VL_DeclareEffectParameter(group, 1, "Feather size", 50);
        // The profile is kept as text, so it goes through the text helper like the pattern id.
        VL_DeclareEffectText(group, 2, "Feather profile", kLinearProfile);
        VL_DeclareEffectParameter(group, 3, "Light position", VLS_RPOINT { -0.5, 0.5 });
    }

} // namespace

VignetteCmdContext::VignetteCmdContext(bool loadSettings)
{
    // Declared before loading, so that stored values replace the defaults and not the reverse. The
    // qualified name states which override runs, since virtual calls in a constructor do not reach
    // derived classes.
    VignetteCmdContext::declareParameters();
    if (loadSettings)
        loadStoredSettings();
}

VignetteCmdContext::~VignetteCmdContext() = default;

uint32_t VignetteCmdContext::getCmdID() const { return djb2("Vignetting"); }

void VignetteCmdContext::declareParameters()
{
    Settings* settings = getSettings();
    // Without settings nothing is declared.
    if (settings == nullptr)
        return;
    // The groups do not depend on each other: when one cannot be added, its parameters are left
    // out and the next is still tried.
    if (Settings* group = addGroup(*settings, 0, "Vignette geometry"))
        declareGeometry(*group);
    if (Settings* group = addGroup(*settings, 1, "Vignette method"))
        declareMethod(*group);
    if (Settings* group = addGroup(*settings, 2, "Vignette edge effects"))
        declareEdgeEffects(*group);
}

} // namespace VL::Vignetting
