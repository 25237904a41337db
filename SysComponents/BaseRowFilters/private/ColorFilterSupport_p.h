#pragma once
// Shared by the colour filters that sample a per-pixel colour function into a pixel
// interpolator when their settings are applied and map rows through it.

#include "PixelInterpolator.h"
#include "SysCompAutoPtr.h"
#include "TRowFunctor.h"
#include "VLErrors.h"
#include "VLPixelEnums.h"

#include <cstdint>

namespace VL {

class PixelFormat;

/// A format of `mode` and `depth` without alpha, or null when none can be made.
SysCompAutoPtr<PixelFormat> VL_MakePlainFormat(VLE_DIB_MODE mode, uint8_t depth);

/// The one of three objects that serves `depth` bits (8, 16, 64), or null for other depths.
template <class T> T* VL_ForDepth(uint8_t depth, T* at8, T* at16, T* at64)
{
    return depth == 8 ? at8 : depth == 16 ? at16 : depth == 64 ? at64 : nullptr;
}

/// Brings `interpolator` (owned by the caller, may be null) to the formats `in` -> `out`:
/// one made for other modes or depths is given back, a remaining one is refilled from its
/// functor when `refill`, and a missing one is made from `functor` with 20 samples per
/// channel. The interpolator's own formats never carry alpha, so alpha is not compared.
/// Leaves null when none can be made.
void VL_UpdateInterpolator(PixelInterpolator*& interpolator, const PixelFormat& in,
    const PixelFormat& out, const PixelInterpolator::PixelFunctor& functor, bool refill);

/// Gives the interpolator back through the application and clears the pointer.
void VL_ReleaseInterpolator(PixelInterpolator*& interpolator);

/// Maps the extended current row of input 0 into output 0 through `interpolator`: VLE_DATASPEC_MISMATCH without
/// an interpolator, else 0.
VLE_ERROR_CODE VL_MapRowThrough(const PixelInterpolator* interpolator, const TRowSet<Pixel>& rows);

} // namespace VL
