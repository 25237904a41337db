// Creation functions of the framework's components. `VL_CreateMutex` and
// `VL_DisposeComponent` live with the core factories, which use them.
#include "VLCreate.h"

#include "CCParams.h"
#include "DIBCmdProcessor.h"
#include "DIBFileCodec.h"
#include "DIBitmap.h"
#include "IOCmdData.h"
#include "IODataSpec.h"
#include "Palette.h"
#include "Parameter.h"
#include "Pixel.h"
#include "PixelFormat.h"
#include "PixelFormatConverter.h"
#include "PixelInterpolator.h"
#include "ProgressWatch.h"
#include "Settings.h"
#include "VLApplication.h"

namespace VL {

namespace {

    // Hands the parameter object to the application and casts the component it returns. The cast
    // is unchecked, so T must be the class that the application makes for that parameter type.
    // Callers pass a temporary, which lives until the whole call expression ends and so outlasts
    // instantiate().
    template <class T> T* instantiateAs(const ComponentCreationParams& params)
    {
        return static_cast<T*>(VL_GetApplication()->instantiate(&params));
    }

} // namespace

PixelFormat* VL_CreatePixelFormat(
    VLE_DIB_MODE mode, uint8_t bitDepth, bool hasAlpha, bool premultipliedAlpha, bool trailingAlpha)
{
    return instantiateAs<PixelFormat>(
        CCParams_PixelFormat(mode, bitDepth, hasAlpha, premultipliedAlpha, trailingAlpha));
}

PixelFormat* VL_ClonePixelFormat(const PixelFormat& source)
{
    // Builds a new format from the five properties read from the source, so a property added to
    // PixelFormat must also be passed on here to survive cloning.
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

Pixel* VL_ClonePixel(const Pixel& source)
{
    // Only the source's format and palette are passed on. The pixel's colour is not, so a caller
    // that needs it must copy it separately.
    return VL_CreatePixel(source.getPixelFormat(), source.getPalette());
}

PixelInterpolator* VL_CreatePixelInterpolator(const PixelFormat* input, const PixelFormat* output,
    int32_t samplesPerChannel, const PixelInterpolator::PixelFunctor& functor)
{
    return instantiateAs<PixelInterpolator>(
        CCParams_PixelInterpolator(input, output, samplesPerChannel, functor));
}

PixelFormatConverter* VL_CreatePixFormatConverter(
    const PixelFormat* input, const PixelFormat* output)
{
    return instantiateAs<PixelFormatConverter>(CCParams_PixelFormatConverter(input, output));
}

DIBFileCodec* VL_CreateDIBFileCodec()
{
    return instantiateAs<DIBFileCodec>(CCParams_DIBFileCodec());
}

DIBitmap* VL_CreateDIB(Size size, const PixelFormat* format, const Palette* palette, void* bits,
    uint32_t stride, bool allocate)
{
    // The arguments are forwarded unchanged, with no check here of how bits, stride and allocate
    // fit together.
    return instantiateAs<DIBitmap>(
        CCParams_DIBitmap(size, format, palette, bits, stride, allocate));
}

Parameter* VL_CreateParameter() { return instantiateAs<Parameter>(CCParams_Parameter()); }

Settings* VL_CreateSettings() { return instantiateAs<Settings>(CCParams_Settings()); }

ProgressWatch* VL_CreateProgressWatch(int32_t total, EventListener* listener)
{
    return instantiateAs<ProgressWatch>(CCParams_ProgressWatch(total, listener));
}

// Reduces a failed creation to one of three codes: either allocation code, or
// VLE_INSTANTIATION_ERROR for everything else. The failure may be null when no exception is at
// hand.
VLE_ERROR_CODE VL_CreationFailureCode(const VLSysException* failure)
{
    const auto isAllocation = [](VLE_ERROR_CODE code) {
        return code == VLE_ALLOC_ERROR || code == VLE_ALLOCATOR_FAILED;
    };
    // An allocation code carried by the exception itself takes precedence over the application's
    // last error.
    if (failure != nullptr && isAllocation(failure->code))
        return failure->code;
    // Both allocation codes stop the application and keep their place as its last error.
    const VLE_ERROR_CODE last = VL_GetApplication()->Sys_GetLastError();
    // For example, a failure carrying VLE_INSTANTIATION_ERROR while the last error is
    // VLE_ALLOC_ERROR gives VLE_ALLOC_ERROR, so the real cause is kept. Any other last error is
    // ignored.
    return isAllocation(last) ? last : VLE_INSTANTIATION_ERROR;
}

DIBCmdProcessor* VL_CreateCmdProcessor()
{
    return instantiateAs<DIBCmdProcessor>(CCParams_DIBCmdProcessor());
}

IODataSpec* VL_CreateIODataSpec(const PixelFormat** inputs, const PixelFormat** outputs,
    int32_t inputCount, int32_t outputCount)
{
    return instantiateAs<IODataSpec>(CCParams_IODataSpec(inputs, outputs, inputCount, outputCount));
}

IOCmdData* VL_CreateIOCmdData(
    const DIBitmap** inputs, DIBitmap** outputs, int32_t inputCount, int32_t outputCount)
{
    return instantiateAs<IOCmdData>(CCParams_IOCmdData(inputs, outputs, inputCount, outputCount));
}

} // namespace VL
