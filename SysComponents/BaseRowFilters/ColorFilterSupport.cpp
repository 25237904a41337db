/*
 * Keeps a caller's pixel interpolator in step with its input and output formats and maps rows
 * through it. The caller holds the pointer, and null stands for no usable interpolator, so an
 * update has to succeed before a row can be mapped.
 */
#include "ColorFilterSupport_p.h"

#include "Pixel.h"
#include "PixelFormat.h"
#include "VLCreate.h"

namespace VL {

namespace {

    constexpr int32_t kSamplesPerChannel = 20;

    bool sameModeAndDepth(const PixelFormat* a, const PixelFormat& b)
    {
        return a != nullptr && a->equals(b, true);
    }

} // namespace

SysCompAutoPtr<PixelFormat> VL_MakePlainFormat(VLE_DIB_MODE mode, uint8_t depth)
{
    return SysCompAutoPtr<PixelFormat>(
        VL_TryCreate(VL_CreatePixelFormat, mode, depth, false, false, true).component);
}

void VL_ReleaseInterpolator(PixelInterpolator*& interpolator)
{
    if (interpolator != nullptr)
        VL_DisposeComponent(interpolator);
    interpolator = nullptr;
}

void VL_UpdateInterpolator(PixelInterpolator*& interpolator, const PixelFormat& in,
    const PixelFormat& out, const PixelInterpolator::PixelFunctor& functor, bool refill)
{
    // Releasing also nulls the pointer, which is what lets the creation at the end run for the new
    // formats.
    if (interpolator != nullptr
        && !(sameModeAndDepth(interpolator->getInputFormat(), in)
            && sameModeAndDepth(interpolator->getOutputFormat(), out)))
        VL_ReleaseInterpolator(interpolator);
    if (interpolator != nullptr) {
        // After a failed refill the pointer stays null for this call; the next update creates a
        // new interpolator.
        if (refill && interpolator->updateLUT() != VLE_SUCCESS)
            VL_ReleaseInterpolator(interpolator);
        return;
    }
    interpolator = VL_TryCreate(VL_CreatePixelInterpolator, &in, &out, kSamplesPerChannel, functor)
                       .component;
}

VLE_ERROR_CODE VL_MapRowThrough(const PixelInterpolator* interpolator, const TRowSet<Pixel>& rows)
{
    // Tested before the width, so even an empty row reports the mismatch.
    if (interpolator == nullptr)
        return VLE_DATASPEC_MISMATCH;
    const int width = rows.width();
    if (width <= 0)
        return VLE_SUCCESS;
    return interpolator->transformRow(*rows.in(), *rows.out(), uint32_t(width));
}

} // namespace VL
