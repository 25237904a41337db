/*
 * Declares the blur's one parameter during construction, before any stored settings load, and
 * derives its command ID from a name hash.
 */
#include "VLCmdGaussianBlurContext.h"

#include "VLCmdContextParameters_p.h"
#include "VLHash.h"

namespace VL {

VLCmdGaussianBlurContext::VLCmdGaussianBlurContext()
    : VLCmdGaussianBlurContext(true)
{
}

VLCmdGaussianBlurContext::VLCmdGaussianBlurContext(bool loadSettings)
{
    // Qualified because virtual dispatch during construction never reaches a further derived
    // override.
    VLCmdGaussianBlurContext::declareParameters();
    if (loadSettings)
        loadStoredSettings();
}

uint32_t VLCmdGaussianBlurContext::getCmdID() const { return djb2("Gaussian Blur"); }

void VLCmdGaussianBlurContext::declareParameters()
{
    VL_DeclareContextParameter(getSettings(), 0, "Sigma blur", 5.0);
}

} // namespace VL
