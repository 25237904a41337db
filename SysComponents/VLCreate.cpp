// Creation functions of the framework's components. `VL_CreateMutex` and
// `VL_DisposeComponent` live with the core factories, which use them.
#include "VLCreate.h"

#include "CCParams.h"
#include "Palette.h"
#include "Parameter.h"
#include "Pixel.h"
#include "PixelFormat.h"
#include "Settings.h"
#include "VLBaseApp.h"

namespace VL {

namespace {

    // The cast is unchecked, so `T` must match the kind that the parameter class names. Null from
    // the application stays null and its VLSysException passes on to the caller. The parameters
    // are usually a temporary that ends with the creating statement.
    template <class T> T* instantiateAs(const ComponentCreationParams& params)
    {
        return static_cast<T*>(appInstance()->instantiate(&params));
    }

} // namespace

PixelFormat* VL_CreatePixelFormat(
    VLE_DIB_MODE mode, uint8_t bitDepth, bool hasAlpha, bool premultipliedAlpha, bool trailingAlpha)
{
    return instantiateAs<PixelFormat>(
        CCParams_PixelFormat(mode, bitDepth, hasAlpha, premultipliedAlpha, trailingAlpha));
}

// Builds a new format from the five properties of the source instead of copying the object, so the
// result is a separate component that the caller gives back.
PixelFormat* VL_ClonePixelFormat(const PixelFormat& source)
{
    return VL_CreatePixelFormat(source.mode(), source.bitDepth(), source.hasAlpha(),
        source.premulAlpha(), source.trailingAlpha());
}

Palette* VL_CreatePalette(
    const PixelFormat* format, const void* entries, uint32_t count, VLE_DIB_PALETTE paletteKind)
{
    return instantiateAs<Palette>(CCParams_Palette(format, entries, count, paletteKind));
}

Pixel* VL_CreatePixel(const PixelFormat* format, const Palette* palette)
{
    return instantiateAs<Pixel>(CCParams_Pixel(format, palette));
}

// Hands on only the source's format and palette; no colour value is passed to the new pixel.
Pixel* VL_ClonePixel(const Pixel& source)
{
    return VL_CreatePixel(source.getPixelFormat(), source.getPalette());
}

Parameter* VL_CreateParameter() { return instantiateAs<Parameter>(CCParams_Parameter()); }

Settings* VL_CreateSettings() { return instantiateAs<Settings>(CCParams_Settings()); }

} // namespace VL
