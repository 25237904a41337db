#pragma once
// Shared pieces of the conversion steps: the four step planners and the raw row access that
// their routines are built on.
//
// Every routine is one kernel over raw elements, instantiated per element type, channel
// group and variant. A kernel reads the element offsets of its channels from the two cursors
// once per call (so one kernel serves both RGB storage orders and either alpha position),
// then runs a plain loop over the pixels. The pixel routine runs the kernel for one pixel and
// leaves the cursors where they were; the row routine runs it for `count` pixels and then
// re-attaches both cursors `count` pixels further on, which is what `next` would do `count`
// times. The script validates the cursors against its formats before any routine runs.

#include "Pixel.h"
#include "PixelFormat.h"
#include "VLBasePixFormatConverter.h"
#include "VLColorTypes.h"
#include "VLPixelEnums.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace VL::ConversionSteps {

using Assistant = VLBasePixFormatConverter::__AtomicAssistant;
using PixelStepFn = VLBasePixFormatConverter::PixelStepFn;
using RowStepFn = VLBasePixFormatConverter::RowStepFn;

/// The registered planners, in registry order.
const Assistant& alphaAssistant();
const Assistant& indexedAssistant();
const Assistant& modesAssistant();
const Assistant& copyAssistant();

/// Add-alpha routines that write an opaque alpha; the script uses them when the added alpha
/// feeds a later step instead of the caller's row. False for an unsupported depth.
bool planOpaqueAlpha(const PixelFormat& to, PixelStepFn& pixelFn, RowStepFn& rowFn);

// ---- channel groups -------------------------------------------------------------------

/// The colour channels of one mode group, in the order the routines read and write them.
template <int N> struct TChannelGroup {
    static constexpr int kCount = N;
};
struct GroupGrey : TChannelGroup<1> {
    static constexpr VLE_DIB_COLOR_CHANNEL kChannels[1] = { VLE_CH_GREY };
};
struct GroupRgb : TChannelGroup<3> {
    static constexpr VLE_DIB_COLOR_CHANNEL kChannels[3] = { VLE_CH_RED, VLE_CH_GREEN, VLE_CH_BLUE };
};
struct GroupLab : TChannelGroup<3> {
    static constexpr VLE_DIB_COLOR_CHANNEL kChannels[3] = { VLE_CH_L, VLE_CH_A, VLE_CH_B };
};
struct GroupCmyk : TChannelGroup<4> {
    static constexpr VLE_DIB_COLOR_CHANNEL kChannels[4]
        = { VLE_CH_C, VLE_CH_M, VLE_CH_Y, VLE_CH_K };
};
struct GroupYCbCr : TChannelGroup<3> {
    static constexpr VLE_DIB_COLOR_CHANNEL kChannels[3] = { VLE_CH_YY, VLE_CH_CB, VLE_CH_CR };
};
struct GroupHsv : TChannelGroup<3> {
    static constexpr VLE_DIB_COLOR_CHANNEL kChannels[3] = { VLE_CH_H, VLE_CH_S, VLE_CH_V };
};

/// Mode group of a direct mode: 0 grey, 1 RGB (both orders), 2 Lab, 3 CMYK, 4 YCbCr, 5 HSV;
/// -1 for the indexed mode and anything else.
inline int modeGroup(VLE_DIB_MODE mode)
{
    switch (mode) {
    case VLE_DIB_MODE_GREY:
        return 0;
    case VLE_DIB_MODE_RGB:
    case VLE_DIB_MODE_BGR:
        return 1;
    case VLE_DIB_MODE_LAB:
        return 2;
    case VLE_DIB_MODE_CMYK:
        return 3;
    case VLE_DIB_MODE_YCBCR:
        return 4;
    case VLE_DIB_MODE_HSV:
        return 5;
    default:
        return -1;
    }
}

inline bool isRgb(VLE_DIB_MODE mode)
{
    return mode == VLE_DIB_MODE_RGB || mode == VLE_DIB_MODE_BGR;
}

/// Equal modes, or the two RGB storage orders.
inline bool sameModeGroup(VLE_DIB_MODE a, VLE_DIB_MODE b)
{
    return a == b || (isRgb(a) && isRgb(b));
}

/// Calls `visit` with a value of the group type of a direct mode; false for other modes.
template <class Visit> bool withGroup(VLE_DIB_MODE mode, Visit&& visit)
{
    switch (modeGroup(mode)) {
    case 0:
        visit(GroupGrey {});
        return true;
    case 1:
        visit(GroupRgb {});
        return true;
    case 2:
        visit(GroupLab {});
        return true;
    case 3:
        visit(GroupCmyk {});
        return true;
    case 4:
        visit(GroupYCbCr {});
        return true;
    case 5:
        visit(GroupHsv {});
        return true;
    default:
        return false;
    }
}

/// A type carried as a value through generic lambdas.
template <class T> struct TTypeTag {
    using type = T;
};
template <class Tag> using TagType = typename std::remove_cvref_t<Tag>::type;

/// Calls `visit` with the type tag of the element type of an integer or real depth; false for
/// any other depth.
template <class Visit> bool withElement(uint32_t depth, Visit&& visit)
{
    switch (depth) {
    case 8:
        visit(TTypeTag<uint8_t> {});
        return true;
    case 16:
        visit(TTypeTag<uint16_t> {});
        return true;
    case 32:
        visit(TTypeTag<uint32_t> {});
        return true;
    case 64:
        visit(TTypeTag<double> {});
        return true;
    default:
        return false;
    }
}

/// Full scale of an element type: 255, 0x8000, 2^30, 1.0.
template <class T> constexpr T fullScale();
template <> constexpr uint8_t fullScale<uint8_t>() { return 255; }
template <> constexpr uint16_t fullScale<uint16_t>() { return 0x8000; }
template <> constexpr uint32_t fullScale<uint32_t>() { return 1u << 30; }
template <> constexpr double fullScale<double>() { return 1.0; }

// ---- raw row access -------------------------------------------------------------------

/// The elements under a cursor: the current pixel, the elements per pixel and the offsets
/// of up to five channels.
template <class T, int N> struct TRawRow {
    T* data = nullptr;
    uint32_t step = 0;
    int32_t offsets[N > 0 ? N : 1] = {};

    TRawRow(const Pixel& cursor, const VLE_DIB_COLOR_CHANNEL* channels)
        : data(static_cast<T*>(const_cast<void*>(cursor.getData())))
        , step(cursor.getPixelFormat()->bitsPP() / uint32_t(8 * sizeof(T)))
    {
        for (int i = 0; i < N; ++i) {
            offsets[i] = cursor.channelIndex(channels[i]);
            assert(offsets[i] >= 0 && "the script checked the cursor's format");
        }
    }
};

/// The colour channels of a group, followed by alpha when `Alpha`.
template <class Group, bool Alpha> struct TChannelList {
    static constexpr int kCount = Group::kCount + (Alpha ? 1 : 0);
    VLE_DIB_COLOR_CHANNEL channels[Group::kCount + 1] = {};

    constexpr TChannelList()
    {
        for (int i = 0; i < Group::kCount; ++i)
            channels[i] = Group::kChannels[i];
        channels[Group::kCount] = VLE_CH_ALPHA;
    }
};

/// Moves a cursor `count` pixels on from where a kernel found it.
template <class T> void advance(const Pixel& cursor, T* start, uint32_t step, uint32_t count)
{
    VL_CannotFail(cursor.attach(start + std::size_t(step) * count),
        "the address is within the row the kernel walked");
}

/// The end of every kernel: with `move`, both cursors `count` pixels on from where the
/// kernel found them (`s` and `d` hold the start pixels and steps).
template <class S, class D>
void finishRow(
    const Pixel& source, const S& s, const Pixel& target, const D& d, uint32_t count, bool move)
{
    if (move) {
        advance(source, s.data, s.step, count);
        advance(target, d.data, d.step, count);
    }
}

/// The pixel and row routines of a kernel class with a static
/// `run (const Pixel& source, Pixel& target, uint32_t count, bool advance)`.
template <class Kernel> VLE_ERROR_CODE pixelStep(const Pixel& source, Pixel& target)
{
    return Kernel::run(source, target, 1, false);
}
template <class Kernel> VLE_ERROR_CODE rowStep(const Pixel& source, Pixel& target, uint32_t count)
{
    if (count == 0)
        return VLE_SUCCESS;
    return Kernel::run(source, target, count, true);
}
template <class Kernel> void assignSteps(PixelStepFn& pixelFn, RowStepFn& rowFn)
{
    pixelFn = &pixelStep<Kernel>;
    rowFn = &rowStep<Kernel>;
}

// ---- element maps ----------------------------------------------------------------------

/// The depth cast from element type In to element type Out; full scale maps onto full scale
/// in both directions, and a value taken up and back down returns unchanged.
template <class In, class Out> constexpr Out castDepth(In v)
{
    if constexpr (std::is_same_v<In, Out>)
        return v;
    else if constexpr (std::is_same_v<In, uint8_t> && std::is_same_v<Out, uint16_t>)
        return VL_CastFFto8000<uint16_t>(v);
    else if constexpr (std::is_same_v<In, uint16_t> && std::is_same_v<Out, uint8_t>)
        return VL_Cast8000toFF<uint8_t>(v);
    else if constexpr (std::is_same_v<In, uint8_t> && std::is_same_v<Out, uint32_t>)
        // Rounded v * 2^30 / 255: 255 becomes 2^30, so white and opaque survive.
        return uint32_t(((uint64_t(v) << 30) + 127) / 255);
    else if constexpr (std::is_same_v<In, uint32_t> && std::is_same_v<Out, uint8_t>)
        return v >= (1u << 30) ? uint8_t(255) : uint8_t(v >> 22);
    else if constexpr (std::is_same_v<In, uint16_t> && std::is_same_v<Out, uint32_t>)
        return uint32_t(v) << 15;
    else if constexpr (std::is_same_v<In, uint32_t> && std::is_same_v<Out, uint16_t>)
        return uint16_t(v >> 15);
    else
        static_assert(std::is_same_v<In, Out>, "no cast between integers and reals");
}

/// Target elements that no source element feeds: left as they are, or set to full scale.
constexpr int8_t kKeepElement = -1;
constexpr int8_t kOpaqueElement = -2;

/// Where each element of a target pixel comes from: a source element (cast to the target's
/// depth), or one of the two markers above. Steps are elements per pixel.
struct ElementMap {
    static constexpr uint32_t kMaxElements = 5;
    uint32_t sourceStep = 0;
    uint32_t targetStep = 0;
    int8_t from[kMaxElements]
        = { kKeepElement, kKeepElement, kKeepElement, kKeepElement, kKeepElement };

    /// Target channel k comes from source channel k, for the source's N channels; the
    /// target's further channels (M > N) stay unfed.
    template <int N, int M>
    ElementMap(
        uint32_t sStep, const int32_t (&sOffsets)[N], uint32_t tStep, const int32_t (&tOffsets)[M])
        : sourceStep(sStep)
        , targetStep(tStep)
    {
        static_assert(N <= M);
        for (int k = 0; k < N; ++k)
            from[tOffsets[k]] = int8_t(sOffsets[k]);
    }
};

/// Moves `count` pixels through an element map. Instantiated for every pair of element
/// types of equal kind (integers with integers, reals with reals).
template <class In, class Out>
void mapElements(const In* source, Out* target, const ElementMap& map, uint32_t count);

/// Copies alpha elements of `count` pixels, same element type on both sides.
template <class T>
void copyAlpha(const TRawRow<T, 1>& source, const TRawRow<T, 1>& target, uint32_t count)
{
    const T* s = source.data + source.offsets[0];
    T* d = target.data + target.offsets[0];
    for (uint32_t i = 0; i < count; ++i, s += source.step, d += target.step)
        *d = *s;
}

} // namespace VL::ConversionSteps
