#include "EffectRowFilters.h"

#include "RF_ColorMapping.h"
#include "RowFilterRegistry.h"
#include "VLErrors.h"

namespace VL {

void VL_RegisterEffectRowFilters()
{
    // TODO: "Film Grain", "Black&White", "Glow effect" and "Vignetting" join here, around
    // "Color mapping" in that order, as they are written.
    try {
        VL_RegisterNewRowFilter<RF_ColorMapping>();
    } catch (const VLSysException&) {
        // Recorded as the application's last error by the memory manager.
    }
}

} // namespace VL
