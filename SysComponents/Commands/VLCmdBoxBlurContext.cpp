/*
 * Declares the box blur's single parameter with its default, then optionally loads stored
 * settings, in that order so that stored values win.
 */
#include "VLCmdBoxBlurContext.h"

#include "VLCmdContextParameters_p.h"
#include "VLHash.h"

namespace VL {

VLCmdBoxBlurContext::VLCmdBoxBlurContext()
    : VLCmdBoxBlurContext(true)
{
}

VLCmdBoxBlurContext::VLCmdBoxBlurContext(bool loadSettings)
{
    VLCmdBoxBlurContext::declareParameters();
    if (loadSettings)
        loadStoredSettings();
}

uint32_t VLCmdBoxBlurContext::getCmdID() const { return djb2("Box Blur"); }

void VLCmdBoxBlurContext::declareParameters()
{
    VL_DeclareContextParameter(getSettings(), 0, "Aperture", 5);
}

} // namespace VL
