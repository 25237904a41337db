#pragma once
// The usual way to make and give back a component. Each creation function builds its
// creation record on the stack and asks the application to instantiate it; it returns null
// exactly when the application does (stopped, or no factory for the kind) and passes its
// VLSysException on. Components are given back once, through `VL_DisposeComponent`, a
// `SysCompAutoPtr` or a `SysCompBatchCleaner`.
//
// Callers that must not throw run a creation through `VL_TryCreate`, which gives back the
// component or the code saying why none was made.

#include "VLErrors.h"
#include "VLPixelEnums.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

namespace VL {

class SysComponent;
class Mutex;
class PixelFormat;
class Palette;
class Pixel;
class PixelFormatConverter;
class DIBFileCodec;
class DIBitmap;
class Parameter;
class Settings;
class ProgressWatch;
class EventListener;
class IODataSpec;
class IOCmdData;
class DIBCmdProcessor;
class Size;

Mutex* VL_CreateMutex();
PixelFormat* VL_CreatePixelFormat(VLE_DIB_MODE mode, uint8_t bitDepth, bool hasAlpha,
    bool premultipliedAlpha, bool trailingAlpha);
/// A new format with the source's mode, bit depth and alpha flags.
PixelFormat* VL_ClonePixelFormat(const PixelFormat& source);
Palette* VL_CreatePalette(
    const PixelFormat* format, const void* entries, uint32_t count, VLE_DIB_PALETTE paletteKind);
Pixel* VL_CreatePixel(const PixelFormat* format, const Palette* palette);
/// A new cursor over the source's pixel format and palette.
Pixel* VL_ClonePixel(const Pixel& source);
PixelFormatConverter* VL_CreatePixFormatConverter(
    const PixelFormat* input, const PixelFormat* output);
DIBFileCodec* VL_CreateDIBFileCodec();
DIBitmap* VL_CreateDIB(Size size, const PixelFormat* format, const Palette* palette, void* bits,
    uint32_t stride, bool allocate);
Parameter* VL_CreateParameter();
Settings* VL_CreateSettings();
ProgressWatch* VL_CreateProgressWatch(int32_t total, EventListener* listener);
IODataSpec* VL_CreateIODataSpec(const PixelFormat** inputs, const PixelFormat** outputs,
    int32_t inputCount, int32_t outputCount);
IOCmdData* VL_CreateIOCmdData(
    const DIBitmap** inputs, DIBitmap** outputs, int32_t inputCount, int32_t outputCount);
DIBCmdProcessor* VL_CreateCmdProcessor();

/// `appInstance()->dispose(component)`, result dropped.
void VL_DisposeComponent(SysComponent* component);

/// What `VL_TryCreate` gives back: the new component (the caller's, given back as above) with
/// VLE_SUCCESS, or null with the code of the failure.
template <class T> struct VLCreated {
    T* component = nullptr;
    VLE_ERROR_CODE code = VLE_INSTANTIATION_ERROR;

    /// For a caller that answers its own code for a component it could not get: that code,
    /// unless an allocation failure keeps its own.
    VLE_ERROR_CODE codeOr(VLE_ERROR_CODE notObtained) const
    {
        return code == VLE_INSTANTIATION_ERROR ? notObtained : code;
    }
};

/// The code of a creation that made nothing; `failure` is what it threw, null when it gave
/// back null. An allocation failure keeps its code: VLE_ALLOC_ERROR or VLE_ALLOCATOR_FAILED
/// thrown by a component's `create`, or the one that stopped the application (a pool that
/// cannot grow stops it with VLE_ALLOC_ERROR while `instantiate` throws
/// VLE_INSTANTIATION_ERROR). Anything else is VLE_INSTANTIATION_ERROR: the component was not
/// obtained.
VLE_ERROR_CODE VL_CreationFailureCode(const VLSysException* failure);

/// Runs a creation (a `VL_Create...` function, a component's `clone`, or any call giving back
/// a new component or null) on `args` without letting its VLSysException escape; other
/// exceptions pass. The code of a failure is `VL_CreationFailureCode`'s.
template <class Make, class... Args>
requires std::invocable<Make, Args...>
auto VL_TryCreate(Make&& make, Args&&... args)
{
    using T = std::remove_pointer_t<std::invoke_result_t<Make, Args...>>;
    try {
        if (T* made = std::invoke(std::forward<Make>(make), std::forward<Args>(args)...))
            return VLCreated<T> { made, VLE_SUCCESS };
        return VLCreated<T> { nullptr, VL_CreationFailureCode(nullptr) };
    } catch (const VLSysException& e) {
        return VLCreated<T> { nullptr, VL_CreationFailureCode(&e) };
    }
}

/// The same for a caller making several components before it answers: the component, or
/// null with the code kept in `failure` unless an earlier failure is there already.
template <class Make, class... Args>
auto VL_TryCreate(VLE_ERROR_CODE& failure, Make&& make, Args&&... args)
{
    const auto made = VL_TryCreate(std::forward<Make>(make), std::forward<Args>(args)...);
    if (made.component == nullptr && failure == VLE_SUCCESS)
        failure = made.code;
    return made.component;
}

} // namespace VL
