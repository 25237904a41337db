/*
 * Creates the built-in row filters and registers them one after another, each through its own
 * guarded call, so that a filter that cannot be made does not cost the ones after it.
 */
#include "BuiltInRowFilters.h"

#include "RF_AddNoise.h"
#include "RF_Blend.h"
#include "RF_BoxBlur.h"
#include "RF_ChannelSides.h"
#include "RF_Colorize.h"
#include "RF_Copy.h"
#include "RF_FormatConverter.h"
#include "RF_GaussianBlur.h"
#include "RF_Jitter.h"
#include "RF_Negative.h"
#include "RF_Pixelization.h"
#include "RF_Spectrum.h"
#include "RowFilterRegistry.h"
#include "VLErrors.h"

namespace VL {

namespace {

    template <class F> void registerBuiltIn()
    {
        // Only VLSysException is absorbed; an exception of another type leaves the whole
        // registration, and the filters further down the list stay unregistered.
        try {
            VL_RegisterNewRowFilter<F>();
        } catch (const VLSysException&) {
            // Recorded as the application's last error by the memory manager; the others
            // are still registered.
        }
    }

} // namespace

void VL_RegisterBuiltInRowFilters()
{
    // A new filter needs a call here; its place decides when the registry receives it.
    registerBuiltIn<RF_Copy>();
    registerBuiltIn<RF_FormatConverter>();
    registerBuiltIn<RF_ChannelSplitter>();
    registerBuiltIn<RF_ChannelCombiner>();
    registerBuiltIn<RF_BoxBlur>();
    registerBuiltIn<RF_GaussianBlur>();
    registerBuiltIn<RF_Negative>();
    registerBuiltIn<RF_AddNoise>();
    registerBuiltIn<RF_Colorize>();
    registerBuiltIn<RF_Blend>();
    registerBuiltIn<RF_Spectrum>();
    registerBuiltIn<RF_Pixelization>();
    registerBuiltIn<RF_Jitter>();
}

} // namespace VL
