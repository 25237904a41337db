#include "EffectRowFilters.h"

#include "RF_ColorMapping.h"
#include "RF_GlowEffect.h"
#include "RowFilterRegistry.h"
#include "VLErrors.h"

namespace VL {

namespace {

    template <class F> void registerEffect()
    {
        try {
            VL_RegisterNewRowFilter<F>();
        } catch (const VLSysException&) {
            // Recorded as the application's last error by the memory manager; the others
            // are still registered.
        }
    }

} // namespace

void VL_RegisterEffectRowFilters()
{
    // TODO: "Film Grain" and "Black&White" join before "Color mapping", and "Vignetting"
    // after "Glow effect", as they are written.
    registerEffect<RF_ColorMapping>();
    registerEffect<RF_GlowEffect>();
}

} // namespace VL
