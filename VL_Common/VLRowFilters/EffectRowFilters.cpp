#include "EffectRowFilters.h"

#include "RF_BlackAndWhite.h"
#include "RF_ColorMapping.h"
#include "RF_FilmGrain.h"
#include "RF_GlowEffect.h"
#include "RF_Vignetting.h"
#include "RowFilterRegistry.h"
#include "VLErrors.h"

#include <atomic>
#include <cstdint>

namespace VL {

namespace {

    /// One bit per effect filter: each is made and registered at most once per process,
    /// however often the hook runs.
    std::atomic<uint32_t> g_registered { 0 };

    /// False when making or registering the filter threw; its bit is cleared again so that
    /// a later call tries once more.
    template <class F> bool registerOnce(uint32_t bit)
    {
        if (g_registered.fetch_or(bit) & bit)
            return true;
        try {
            VL_RegisterNewRowFilter<F>();
            return true;
        } catch (const VLSysException&) {
            // Recorded as the application's last error by the memory manager.
            g_registered.fetch_and(~bit);
            return false;
        } catch (...) {
            // Anything else (a container of the registry out of memory) is not ours to
            // report; the next call still tries again.
            g_registered.fetch_and(~bit);
            throw;
        }
    }

} // namespace

void VL_RegisterEffectRowFilters()
{
    // In this fixed order; a failure stops the ones after it. The exception stays here: the
    // hook runs while the module loads, where nothing could catch it.
    if (!registerOnce<RF_FilmGrain>(1u << 0) || !registerOnce<RF_BlackAndWhite>(1u << 1)
        || !registerOnce<RF_ColorMapping>(1u << 2) || !registerOnce<RF_GlowEffect>(1u << 3))
        return;
    registerOnce<Vignetting::RF_Vignetting>(1u << 4);
}

} // namespace VL
