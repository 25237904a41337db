/*
 * Defines the records that say which component is wanted and with what settings. Each one derives
 * from TCCParams, whose template argument fixes the kind that id() reports, and adds public fields
 * where the kind takes settings. A caller fills a record and hands its address to the
 * application's instantiate(), as instantiateAs in VLHandles.cpp does. The time and shared data
 * records also serve the create() calls on components that already exist.
 */
#pragma once
// Creation records: plain values built on the caller's stack and kept until
// `instantiate` returns. A record owns nothing it points to. The record of the pixel
// interpolator lives with the interpolator, whose functor type it names.

#include "SysComponent.h"
#include "VLGeometry.h"
#include "VLPixelEnums.h"

#include <cstdint>

namespace VL {

// Forward declarations are enough because the records hold only pointers to these classes. Size is
// stored by value and needs its full definition.
class PixelFormat;
class Palette;
class DIBitmap;
class EventListener;
class DIBCmdContext;

// Through a base pointer, id() is what tells the records apart, so a new record must name the kind
// whose fields it carries.
template <VLE_SYS_COMPONENT K> class TCCParams : public ComponentCreationParams {
public:
    VLE_SYS_COMPONENT id() const override { return K; }
};

// These kinds take no settings; the type of the record alone carries the request.
class CCParams_Mutex : public TCCParams<VLC_MUTEX> { };
class CCParams_Thread : public TCCParams<VLC_THREAD> { };
class CCParams_DIBFileCodec : public TCCParams<VLC_DIB_FILE_CODEC> { };
class CCParams_Parameter : public TCCParams<VLC_PARAMETER> { };
class CCParams_Settings : public TCCParams<VLC_SETTINGS> { };
class CCParams_DIBCmdProcessor : public TCCParams<VLC_DIB_CMD_PROCESSOR> { };

class CCParams_Time : public TCCParams<VLC_TIME> {
public:
    CCParams_Time() = default;
    // In an initializer such as hour(hour), the outer name is the field and the inner one the
    // parameter, so the two can share a name.
    CCParams_Time(int32_t hour, int32_t minute, int32_t second, int32_t msecond)
        : hour(hour), minute(minute), second(second), msecond(msecond) { }
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    int32_t msecond = 0;
};

class CCParams_SharedData : public TCCParams<VLC_SHARED_DATA> {
public:
    CCParams_SharedData() = default;
    // Two arguments are needed to set a size; a default record asks for 0 bytes with force on, the
    // same values W_SharedData uses when it only needs a component to exist.
    CCParams_SharedData(uint64_t size, bool force) : size(size), force(force) { }
    uint64_t size = 0; ///< bytes
    bool force = true; ///< make a new block even when the current one is large enough
};

class CCParams_PixelFormat : public TCCParams<VLC_PIXEL_FORMAT> {
public:
    CCParams_PixelFormat() = default;
    // Three neighbouring bool parameters convert silently into one another, so a swapped pair
    // compiles; keep to the field order.
    CCParams_PixelFormat(VLE_DIB_MODE mode, uint8_t bitDepth, bool hasAlpha,
        bool premultipliedAlpha, bool trailingAlpha)
        : mode(mode), bitDepth(bitDepth), hasAlpha(hasAlpha),
          premultipliedAlpha(premultipliedAlpha), trailingAlpha(trailingAlpha) { }
    VLE_DIB_MODE mode = VLE_DIB_MODE_BGR;
    uint8_t bitDepth = 8;
    bool hasAlpha = false;
    bool premultipliedAlpha = false;
    bool trailingAlpha = true;
};

class CCParams_Color : public TCCParams<VLC_COLOR> {
public:
    CCParams_Color() = default;
    CCParams_Color(uint8_t bitDepth, double r, double g, double b, double a)
        : bitDepth(bitDepth), r(r), g(g), b(b), a(a) { }
    uint8_t bitDepth = 8;
    double r = 1.0;
    double g = 1.0;
    double b = 1.0;
    double a = 1.0;
};

// There is no default constructor, and the fields have no initial values: all four have to be
// supplied together.
class CCParams_Palette : public TCCParams<VLC_PALETTE> {
public:
    CCParams_Palette(const PixelFormat* format, const void* entries, uint32_t count,
        VLE_DIB_PALETTE paletteKind)
        : format(format), entries(entries), count(count), paletteKind(paletteKind) { }
    const PixelFormat* format;
    // The untyped pointer carries neither element type nor length, so count and format have to
    // match what it points to.
    const void* entries;
    uint32_t count;
    VLE_DIB_PALETTE paletteKind;
};

class CCParams_Pixel : public TCCParams<VLC_PIXEL> {
public:
    CCParams_Pixel(const PixelFormat* format, const Palette* palette)
        : format(format), palette(palette) { }
    const PixelFormat* format;
    const Palette* palette;
};

class CCParams_PixelFormatConverter : public TCCParams<VLC_PIXEL_FORMAT_CONVERTER> {
public:
    CCParams_PixelFormatConverter() = default;
    // The input comes first. Both have the same type, so the compiler does not notice a swapped
    // pair.
    CCParams_PixelFormatConverter(const PixelFormat* input, const PixelFormat* output)
        : input(input), output(output) { }
    const PixelFormat* input = nullptr;
    const PixelFormat* output = nullptr;
};

class CCParams_DIBitmap : public TCCParams<VLC_DIBITMAP> {
public:
    CCParams_DIBitmap(Size size, const PixelFormat* format, const Palette* palette, void* bits,
        uint32_t stride, bool allocate)
        : size(size), format(format), palette(palette), bits(bits), stride(stride),
          allocate(allocate) { }
    // Copied into the record, unlike the format, palette and bits, which stay with the caller and
    // have to remain valid while the record is used.
    Size size;
    const PixelFormat* format;
    const Palette* palette;
    void* bits; ///< external pixels, or null
    uint32_t stride; ///< 0: computed
    bool allocate;
};

class CCParams_DIBStatistics : public TCCParams<VLC_DIB_STATISTICS> {
public:
    // Explicit, so that a bare bitmap pointer does not turn into a record by accident.
    explicit CCParams_DIBStatistics(const DIBitmap* bitmap) : bitmap(bitmap) { }
    const DIBitmap* bitmap;
};

class CCParams_ProgressWatch : public TCCParams<VLC_PROGRESS_WATCH> {
public:
    CCParams_ProgressWatch(int32_t total, EventListener* listener)
        : total(total), listener(listener) { }
    int32_t total;
    EventListener* listener;
};

class CCParams_IODataSpec : public TCCParams<VLC_IO_DATA_SPEC> {
public:
    CCParams_IODataSpec() = default;
    CCParams_IODataSpec(const PixelFormat** inputs, const PixelFormat** outputs,
        int32_t inputCount, int32_t outputCount)
        : inputs(inputs), outputs(outputs), inputCount(inputCount), outputCount(outputCount) { }
    // Each array belongs to the caller and is paired with its own count, which must not exceed the
    // entries really present. The default is no array and a count of 0.
    const PixelFormat** inputs = nullptr;
    const PixelFormat** outputs = nullptr;
    int32_t inputCount = 0;
    int32_t outputCount = 0;
};

class CCParams_IOCmdData : public TCCParams<VLC_IO_CMD_DATA> {
public:
    CCParams_IOCmdData() = default;
    CCParams_IOCmdData(const DIBitmap** inputs, DIBitmap** outputs, int32_t inputCount,
        int32_t outputCount)
        : inputs(inputs), outputs(outputs), inputCount(inputCount), outputCount(outputCount) { }
    // Inputs point to const bitmaps and outputs to writable ones, so the types keep the two lists
    // from being swapped.
    const DIBitmap** inputs = nullptr;
    DIBitmap** outputs = nullptr;
    int32_t inputCount = 0;
    int32_t outputCount = 0;
};

class CCParams_DIBCommand : public TCCParams<VLC_DIB_COMMAND> {
public:
    // Taking a reference means that a record cannot be built without a context, although the field
    // is a pointer.
    explicit CCParams_DIBCommand(DIBCmdContext& context) : context(&context) { }
    DIBCmdContext* context; ///< a pointer so that records stay assignable
};

} // namespace VL
