#pragma once
// The usual way to make and give back a component. Each creation function builds its
// creation record on the stack and asks the application to instantiate it; it returns null
// exactly when the application does (stopped, or no factory for the kind) and passes its
// VLSysException on. Components are given back once, through `VL_DisposeComponent`, a
// `SysCompAutoPtr` or a `SysCompBatchCleaner`.

#include "VLPixelEnums.h"

#include <cstdint>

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

} // namespace VL
