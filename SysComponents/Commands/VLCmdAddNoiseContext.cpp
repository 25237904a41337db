/*
 * Declares the parameters of the noise command with their defaults, then loads stored settings
 * over them if asked.
 */
#include "VLCmdAddNoiseContext.h"

#include "VLCmdContextParameters_p.h"
#include "VLColorTypes.h"
#include "VLHash.h"

namespace VL {

VLCmdAddNoiseContext::VLCmdAddNoiseContext()
    : VLCmdAddNoiseContext(true)
{
}

VLCmdAddNoiseContext::VLCmdAddNoiseContext(bool loadSettings)
{
    // Declared before loading, so stored values replace the defaults and not the reverse.
    VLCmdAddNoiseContext::declareParameters();
    if (loadSettings)
        loadStoredSettings();
}

uint32_t VLCmdAddNoiseContext::getCmdID() const { return djb2("Add Noise"); }

void VLCmdAddNoiseContext::declareParameters()
{
    Settings* settings = getSettings();
    VL_DeclareContextParameter(settings, 0, "Type", 0);
    VL_DeclareContextParameter(settings, 1, "Sigma noise", 5.0);
    VL_DeclareContextParameter(settings, 2, "Mono", false);
    VL_DeclareContextParameter(settings, 3, "Seed", 0);
    if (settings == nullptr)
        return;
    Parameter* color = VL_MakeParameter<TRgbQuad<double>>(TRgbQuad<double> { 0.0, 0.0, 0.0, 0.0 });
    // If the settings refuse the parameter, it is still owned here and must be disposed.
    if (color != nullptr && settings->addParameter(4, "Color", color) != VLE_SUCCESS)
        VL_DisposeComponent(color);
}

} // namespace VL
