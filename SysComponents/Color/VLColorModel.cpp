/*
 * Converts single pixels between grey, sRGB and Lab, and keeps interpolators built from those
 * conversions for reuse. A functor call runs through three templates: readChannels fetches the
 * inputs by channel identifier, convert picks the colour function through DepthOps, and
 * writeChannels stores the result. The functors are constant objects; the shared mutable state is
 * a table of atomic interpolator pointers indexed by conversion and depth.
 * getColorModelInterpolator has to succeed for a pair and depth before the matching getPI getter
 * answers with anything but null.
 */
#include "VLColorModel.h"

#include "CS_Grey.h"
#include "CS_Lab.h"
#include "CS_Scale.h"
#include "MutexLocker.h"
#include "Pixel.h"
#include "PixelFormat.h"
#include "VLColorTypes.h"
#include "VLCreate.h"
#include "W_Mutex.h"

#include <atomic>
#include <cstdint>
#include <iterator>
#include <type_traits>

namespace VL {

namespace {

    using Conversion = VLE_COLOR_MODEL_CONVERSION;

    // The colour-space functions of one integer depth, with its element type and its casts
    // between channel values and reals.
    template <int Depth> struct DepthOps;

    // DepthOps has no general definition, so a depth other than the four specialised here fails to
    // compile. Channel values travel as unsigned int and are narrowed to Element just before a
    // colour call, so at this depth they must stay within 0..255: 256 would arrive as 0.
    template <> struct DepthOps<8> {
        using Element = uint8_t;
        static double toReal(unsigned int v) { return VL_CastFFtoReal(v); }
        static unsigned int fromReal(double x) { return VL_CastRealtoFF(x); }
        static Element grey(Element r, Element g, Element b) { return VL_SrgbToGrey_08(r, g, b); }
        static void toLab(Element r, Element g, Element b, Element& l, Element& a, Element& bb)
        {
            // bb is the b channel of Lab, since plain b is already taken by blue.
            VL_SrgbToUnitLab_08(r, g, b, l, a, bb);
        }
        static void toRgb(Element l, Element a, Element bb, Element& r, Element& g, Element& b)
        {
            VL_UnitLabToRgb_08(l, a, bb, r, g, b);
        }
    };

    // Full scale is 32768, one more than a signed 16-bit value can hold, so the element has to be
    // unsigned.
    template <> struct DepthOps<16> {
        using Element = uint16_t;
        static double toReal(unsigned int v) { return VL_Cast8000toReal(v); }
        static unsigned int fromReal(double x) { return VL_CastRealto8000(x); }
        static Element grey(Element r, Element g, Element b) { return VL_SrgbToGrey_16(r, g, b); }
        static void toLab(Element r, Element g, Element b, Element& l, Element& a, Element& bb)
        {
            VL_SrgbToUnitLab_16(r, g, b, l, a, bb);
        }
        static void toRgb(Element l, Element a, Element bb, Element& r, Element& g, Element& b)
        {
            VL_UnitLabToRgb_16(l, a, bb, r, g, b);
        }
    };

    template <> struct DepthOps<32> {
        using Element = uint32_t;
        static double toReal(unsigned int v) { return VL_Cast40000000toReal(v); }
        static unsigned int fromReal(double x) { return VL_CastRealto40000000(x); }
        static Element grey(Element r, Element g, Element b) { return VL_SrgbToGrey_32(r, g, b); }
        static void toLab(Element r, Element g, Element b, Element& l, Element& a, Element& bb)
        {
            VL_SrgbToUnitLab_32(r, g, b, l, a, bb);
        }
        static void toRgb(Element l, Element a, Element bb, Element& r, Element& g, Element& b)
        {
            VL_UnitLabToRgb_32(l, a, bb, r, g, b);
        }
    };

    // The real depth passes values straight through, which lets convert use the same toReal and
    // fromReal steps at all four depths.
    template <> struct DepthOps<64> {
        using Element = double;
        static double toReal(double v) { return v; }
        static double fromReal(double x) { return x; }
        static Element grey(Element r, Element g, Element b) { return VL_SrgbToGrey(r, g, b); }
        static void toLab(Element r, Element g, Element b, Element& l, Element& a, Element& bb)
        {
            VL_SrgbToUnitLab(r, g, b, l, a, bb);
        }
        static void toRgb(Element l, Element a, Element bb, Element& r, Element& g, Element& b)
        {
            VL_UnitLabToRgb(l, a, bb, r, g, b);
        }
    };

    // The order in these lists is the argument order of the colour functions, not the memory order
    // of a pixel. Since channels are fetched by identifier, one list serves RGB and BGR pixels
    // alike.
    constexpr VLE_DIB_COLOR_CHANNEL kRgb[3] = { VLE_CH_RED, VLE_CH_GREEN, VLE_CH_BLUE };
    constexpr VLE_DIB_COLOR_CHANNEL kLab[3] = { VLE_CH_L, VLE_CH_A, VLE_CH_B };
    constexpr VLE_DIB_COLOR_CHANNEL kGrey[1] = { VLE_CH_GREY };
    // Grey depends on lightness alone, so the a and b channels of a Lab pixel are not read for it.
    constexpr VLE_DIB_COLOR_CHANNEL kLightness[1] = { VLE_CH_L };

    /// The channels a conversion reads and writes, in the colour order of its function.
    template <Conversion C> struct Channels;
    template <> struct Channels<Conversion::sRGB_Greyscale> {
        // Kept as a reference to an array, not a pointer, so that the length survives for
        // std::size and for the deduction of N in readChannels and writeChannels.
        static constexpr const auto& in = kRgb;
        static constexpr const auto& out = kGrey;
    };
    template <> struct Channels<Conversion::Greyscale_Lab> {
        static constexpr const auto& in = kGrey;
        static constexpr const auto& out = kLab;
    };
    template <> struct Channels<Conversion::Lab_Greyscale> {
        static constexpr const auto& in = kLightness;
        static constexpr const auto& out = kGrey;
    };
    template <> struct Channels<Conversion::sRGB_Lab> {
        static constexpr const auto& in = kRgb;
        static constexpr const auto& out = kLab;
    };
    template <> struct Channels<Conversion::Lab_sRGB> {
        static constexpr const auto& in = kLab;
        static constexpr const auto& out = kRgb;
    };

    // Integer depths read and write with one call; reals go channel by channel and stop at
    // the first failing call.
    template <int Depth, typename V, int N>
    bool readChannels(const Pixel& pixel, const VLE_DIB_COLOR_CHANNEL (&list)[N], V (&v)[N])
    {
        // The depth is tested at compile time, so the three-value call is not instantiated with
        // double arguments. After a failed read v may be partly filled; the functor then returns
        // without using it.
        if constexpr (Depth == 64) {
            for (int i = 0; i < N; ++i)
                if (pixel.getValue(v[i], list[i]) != VLE_SUCCESS)
                    return false;
            return true;
        } else if constexpr (N == 1) {
            // A one-channel list needs its own branch because v[1] and list[1] do not exist.
            return pixel.getValue(v[0], list[0]) == VLE_SUCCESS;
        } else {
            // This branch relies on N being 3; the channel lists above hold either one or three
            // entries.
            return pixel.get3Values(v[0], v[1], v[2], list[0], list[1], list[2]) == VLE_SUCCESS;
        }
    }

    template <int Depth, typename V, int N>
    bool writeChannels(Pixel& pixel, const VLE_DIB_COLOR_CHANNEL (&list)[N], const V (&v)[N])
    {
        // Writing reals one by one means that a failure part way leaves the earlier channels
        // changed: if a fails for a Lab output, L is already stored.
        if constexpr (Depth == 64) {
            for (int i = 0; i < N; ++i)
                if (pixel.setValue(v[i], list[i]) != VLE_SUCCESS)
                    return false;
            return true;
        } else if constexpr (N == 1) {
            return pixel.setValue(v[0], list[0]) == VLE_SUCCESS;
        } else {
            return pixel.set3Values(v[0], v[1], v[2], list[0], list[1], list[2]) == VLE_SUCCESS;
        }
    }

    // The branch is chosen at compile time from C. The last else of the three-channel part stands
    // for Lab_sRGB, so a new conversion needs its own test here or it would be computed as Lab to
    // RGB.
    template <Conversion C, int Depth, typename V, int NIn, int NOut>
    void convert(const V (&in)[NIn], V (&out)[NOut])
    {
        using Ops = DepthOps<Depth>;
        using E = typename Ops::Element;
        if constexpr (C == Conversion::sRGB_Greyscale) {
            out[0] = Ops::grey(E(in[0]), E(in[1]), E(in[2]));
        } else if constexpr (C == Conversion::Lab_Greyscale) {
            // Lightness is a perceptual scale and grey is sRGB-encoded, so the value goes through
            // linear luminance in between. Working in reals and casting back once avoids rounding
            // that luminance to channel steps.
            const double y = VL_LightnessToLuminance(Ops::toReal(in[0]));
            out[0] = Ops::fromReal(VL_LinearToSrgb(y));
        } else {
            // The colour functions write through Element references, which cannot bind to the
            // unsigned int slots of out at 8 and 16 bits, so the result lands here first and is
            // widened below.
            E result[3];
            // A neutral colour has equal red, green and blue, so the grey value is passed three
            // times: 128 goes in as (128, 128, 128).
            if constexpr (C == Conversion::Greyscale_Lab)
                Ops::toLab(E(in[0]), E(in[0]), E(in[0]), result[0], result[1], result[2]);
            else if constexpr (C == Conversion::sRGB_Lab)
                Ops::toLab(E(in[0]), E(in[1]), E(in[2]), result[0], result[1], result[2]);
            else
                Ops::toRgb(E(in[0]), E(in[1]), E(in[2]), result[0], result[1], result[2]);
            for (int i = 0; i < 3; ++i)
                out[i] = V(result[i]);
        }
    }

    // One constant object per conversion and depth, with static storage, so its address can be
    // kept in the table below and handed out by the getters for the life of the program.
    template <Conversion C, int Depth> constexpr TColorModelFn<C, Depth> kFunctor {};

    // Cache entries by conversion and depth (8, 16, 64). Written under the module mutex,
    // read without it: atomic so that a reader sees either null or a complete interpolator.
    // An odd node count puts a node on the middle of every channel: a* = b* = 0 and RGB grey
    // 128 are nodes, so the neutral axis converts without a colour cast. With 20 nodes Lab
    // white came out of the 8-bit table as RGB (246, 253, 249) and black as (10, 3, 7).
    constexpr int32_t kCacheSamples = 21;
    // Must match the number of VLE_COLOR_MODEL_CONVERSION enumerators, as the enumerator value is
    // the first index into both tables.
    constexpr int kConversionCount = 5;
    // The columns stand for 8, 16 and 64 bits in that order; cached, depthIndexOf and
    // kCachedFunctors must agree on it.
    constexpr int kDepthCount = 3;
    // Static storage makes the 5 * 3 = 15 entries start as null, which means not made yet.
    std::atomic<PixelInterpolator*> s_cache[kConversionCount][kDepthCount];

    // Rows follow the enumerator order. The element type is the common base class, so the compiler
    // would accept swapped rows and the cache would then sample the wrong conversion.
    const PixelInterpolator::PixelFunctor* const kCachedFunctors[kConversionCount][kDepthCount] = {
        { &kFunctor<Conversion::sRGB_Greyscale, 8>, &kFunctor<Conversion::sRGB_Greyscale, 16>,
            &kFunctor<Conversion::sRGB_Greyscale, 64> },
        { &kFunctor<Conversion::Greyscale_Lab, 8>, &kFunctor<Conversion::Greyscale_Lab, 16>,
            &kFunctor<Conversion::Greyscale_Lab, 64> },
        { &kFunctor<Conversion::Lab_Greyscale, 8>, &kFunctor<Conversion::Lab_Greyscale, 16>,
            &kFunctor<Conversion::Lab_Greyscale, 64> },
        { &kFunctor<Conversion::sRGB_Lab, 8>, &kFunctor<Conversion::sRGB_Lab, 16>,
            &kFunctor<Conversion::sRGB_Lab, 64> },
        { &kFunctor<Conversion::Lab_sRGB, 8>, &kFunctor<Conversion::Lab_sRGB, 16>,
            &kFunctor<Conversion::Lab_sRGB, 64> },
    };

    template <Conversion C, int Depth> const PixelInterpolator* cached()
    {
        // For sRGB_Lab at depth 16 this leads to s_cache[3][1]. Depths other than 8 and 16 land in
        // the last column, so the template must not be used with 32.
        constexpr int d = Depth == 8 ? 0 : (Depth == 16 ? 1 : 2);
        // The acquire load pairs with the compare-exchange that published the pointer, so the
        // interpolator's contents are visible to this thread along with the pointer.
        return s_cache[int(C)][d].load(std::memory_order_acquire);
    }

    /// The lock of the cache entries; its mutex component is made on first lock and given
    /// back by the exit-time destructor.
    W_Mutex& cacheMutex()
    {
        // A function-local static is built on first use, and the language keeps two threads from
        // building it at once, so callers do not depend on initialisation order between source
        // files.
        static W_Mutex mutex;
        return mutex;
    }

    enum class Model { Other, Grey, Rgb, Lab };

    // Folding RGB and BGR together means that a request from one to the other looks like Rgb to
    // Rgb, for which conversionOf has no entry.
    Model modelOf(VLE_DIB_MODE mode)
    {
        switch (mode) {
        case VLE_DIB_MODE_GREY:
            return Model::Grey;
        case VLE_DIB_MODE_RGB:
        case VLE_DIB_MODE_BGR:
            return Model::Rgb;
        case VLE_DIB_MODE_LAB:
            return Model::Lab;
        default:
            return Model::Other;
        }
    }

    /// The conversion index serving the pair, or -1.
    int conversionOf(Model from, Model to)
    {
        // Equal models, pairs with Other, and grey to RGB fall through to -1, which the caller
        // must check before using the value as an index.
        if (from == Model::Grey && to == Model::Lab)
            return int(Conversion::Greyscale_Lab);
        if (from == Model::Rgb && to == Model::Grey)
            return int(Conversion::sRGB_Greyscale);
        if (from == Model::Rgb && to == Model::Lab)
            return int(Conversion::sRGB_Lab);
        if (from == Model::Lab && to == Model::Grey)
            return int(Conversion::Lab_Greyscale);
        if (from == Model::Lab && to == Model::Rgb)
            return int(Conversion::Lab_sRGB);
        return -1;
    }

    // Gives the cache column for a depth and must stay in step with the formula in cached. 32
    // yields -1 although functors exist for it, because the cache has no column for that depth.
    int depthIndexOf(uint8_t depth)
    {
        switch (depth) {
        case 8:
            return 0;
        case 16:
            return 1;
        case 64:
            return 2;
        default:
            return -1;
        }
    }

} // namespace

// All inputs are read into locals before the first write, so a failed read leaves output
// untouched.
template <VLE_COLOR_MODEL_CONVERSION C, int Depth>
VLE_ERROR_CODE TColorModelFn<C, Depth>::operator()(const Pixel& input, Pixel& output) const
{
    using Value = std::conditional_t<Depth == 64, double, unsigned int>;
    constexpr int kIn = int(std::size(Channels<C>::in));
    constexpr int kOut = int(std::size(Channels<C>::out));
    Value in[kIn] = {};
    if (!readChannels<Depth>(input, Channels<C>::in, in))
        return VLE_BAD_ARGUMENT;
    Value out[kOut] = {};
    convert<C, Depth>(in, out);
    // A write failure gives the same code as a read failure, so a caller cannot tell from it
    // whether output has been changed.
    return writeChannels<Depth>(output, Channels<C>::out, out) ? VLE_SUCCESS : VLE_BAD_ARGUMENT;
}

// The operator is defined in a source file, so other files can link against a functor only if it
// is instantiated here: five conversions at four depths make 20 lines. A new enumerator needs four
// more, plus its Channels entry, a branch in convert, a case in conversionOf and a table row.
template class TColorModelFn<Conversion::sRGB_Greyscale, 8>;
template class TColorModelFn<Conversion::sRGB_Greyscale, 16>;
template class TColorModelFn<Conversion::sRGB_Greyscale, 32>;
template class TColorModelFn<Conversion::sRGB_Greyscale, 64>;
template class TColorModelFn<Conversion::Greyscale_Lab, 8>;
template class TColorModelFn<Conversion::Greyscale_Lab, 16>;
template class TColorModelFn<Conversion::Greyscale_Lab, 32>;
template class TColorModelFn<Conversion::Greyscale_Lab, 64>;
template class TColorModelFn<Conversion::Lab_Greyscale, 8>;
template class TColorModelFn<Conversion::Lab_Greyscale, 16>;
template class TColorModelFn<Conversion::Lab_Greyscale, 32>;
template class TColorModelFn<Conversion::Lab_Greyscale, 64>;
template class TColorModelFn<Conversion::sRGB_Lab, 8>;
template class TColorModelFn<Conversion::sRGB_Lab, 16>;
template class TColorModelFn<Conversion::sRGB_Lab, 32>;
template class TColorModelFn<Conversion::sRGB_Lab, 64>;
template class TColorModelFn<Conversion::Lab_sRGB, 8>;
template class TColorModelFn<Conversion::Lab_sRGB, 16>;
template class TColorModelFn<Conversion::Lab_sRGB, 32>;
template class TColorModelFn<Conversion::Lab_sRGB, 64>;

// clang-format off
const Fn08_sRGB_Greyscale* VLColorInterpolators::getFn08_sRGB_Greyscale() { return &kFunctor<Conversion::sRGB_Greyscale, 8>; }
// The functor getters return addresses of the constant kFunctor objects, so callers own nothing
// and must not delete them.
const Fn16_sRGB_Greyscale* VLColorInterpolators::getFn16_sRGB_Greyscale() { return &kFunctor<Conversion::sRGB_Greyscale, 16>; }
const Fn32_sRGB_Greyscale* VLColorInterpolators::getFn32_sRGB_Greyscale() { return &kFunctor<Conversion::sRGB_Greyscale, 32>; }
const Fn64_sRGB_Greyscale* VLColorInterpolators::getFn64_sRGB_Greyscale() { return &kFunctor<Conversion::sRGB_Greyscale, 64>; }
const Fn08_Greyscale_Lab* VLColorInterpolators::getFn08_Greyscale_Lab() { return &kFunctor<Conversion::Greyscale_Lab, 8>; }
const Fn16_Greyscale_Lab* VLColorInterpolators::getFn16_Greyscale_Lab() { return &kFunctor<Conversion::Greyscale_Lab, 16>; }
const Fn32_Greyscale_Lab* VLColorInterpolators::getFn32_Greyscale_Lab() { return &kFunctor<Conversion::Greyscale_Lab, 32>; }
const Fn64_Greyscale_Lab* VLColorInterpolators::getFn64_Greyscale_Lab() { return &kFunctor<Conversion::Greyscale_Lab, 64>; }
const Fn08_Lab_Greyscale* VLColorInterpolators::getFn08_Lab_Greyscale() { return &kFunctor<Conversion::Lab_Greyscale, 8>; }
const Fn16_Lab_Greyscale* VLColorInterpolators::getFn16_Lab_Greyscale() { return &kFunctor<Conversion::Lab_Greyscale, 16>; }
const Fn32_Lab_Greyscale* VLColorInterpolators::getFn32_Lab_Greyscale() { return &kFunctor<Conversion::Lab_Greyscale, 32>; }
const Fn64_Lab_Greyscale* VLColorInterpolators::getFn64_Lab_Greyscale() { return &kFunctor<Conversion::Lab_Greyscale, 64>; }
const Fn08_sRGB_Lab* VLColorInterpolators::getFn08_sRGB_Lab() { return &kFunctor<Conversion::sRGB_Lab, 8>; }
const Fn16_sRGB_Lab* VLColorInterpolators::getFn16_sRGB_Lab() { return &kFunctor<Conversion::sRGB_Lab, 16>; }
const Fn32_sRGB_Lab* VLColorInterpolators::getFn32_sRGB_Lab() { return &kFunctor<Conversion::sRGB_Lab, 32>; }
const Fn64_sRGB_Lab* VLColorInterpolators::getFn64_sRGB_Lab() { return &kFunctor<Conversion::sRGB_Lab, 64>; }
const Fn08_Lab_sRGB* VLColorInterpolators::getFn08_Lab_sRGB() { return &kFunctor<Conversion::Lab_sRGB, 8>; }
const Fn16_Lab_sRGB* VLColorInterpolators::getFn16_Lab_sRGB() { return &kFunctor<Conversion::Lab_sRGB, 16>; }
const Fn32_Lab_sRGB* VLColorInterpolators::getFn32_Lab_sRGB() { return &kFunctor<Conversion::Lab_sRGB, 32>; }
const Fn64_Lab_sRGB* VLColorInterpolators::getFn64_Lab_sRGB() { return &kFunctor<Conversion::Lab_sRGB, 64>; }

// The interpolator getters make nothing themselves. Call getColorModelInterpolator first and check
// its result; the cache keeps ownership of the pointer returned here.
const PixelInterpolator* VLColorInterpolators::getPI08_sRGB_Greyscale() { return cached<Conversion::sRGB_Greyscale, 8>(); }
const PixelInterpolator* VLColorInterpolators::getPI16_sRGB_Greyscale() { return cached<Conversion::sRGB_Greyscale, 16>(); }
const PixelInterpolator* VLColorInterpolators::getPI64_sRGB_Greyscale() { return cached<Conversion::sRGB_Greyscale, 64>(); }
const PixelInterpolator* VLColorInterpolators::getPI08_Greyscale_Lab() { return cached<Conversion::Greyscale_Lab, 8>(); }
const PixelInterpolator* VLColorInterpolators::getPI16_Greyscale_Lab() { return cached<Conversion::Greyscale_Lab, 16>(); }
const PixelInterpolator* VLColorInterpolators::getPI64_Greyscale_Lab() { return cached<Conversion::Greyscale_Lab, 64>(); }
const PixelInterpolator* VLColorInterpolators::getPI08_Lab_Greyscale() { return cached<Conversion::Lab_Greyscale, 8>(); }
const PixelInterpolator* VLColorInterpolators::getPI16_Lab_Greyscale() { return cached<Conversion::Lab_Greyscale, 16>(); }
const PixelInterpolator* VLColorInterpolators::getPI64_Lab_Greyscale() { return cached<Conversion::Lab_Greyscale, 64>(); }
const PixelInterpolator* VLColorInterpolators::getPI08_sRGB_Lab() { return cached<Conversion::sRGB_Lab, 8>(); }
const PixelInterpolator* VLColorInterpolators::getPI16_sRGB_Lab() { return cached<Conversion::sRGB_Lab, 16>(); }
const PixelInterpolator* VLColorInterpolators::getPI64_sRGB_Lab() { return cached<Conversion::sRGB_Lab, 64>(); }
const PixelInterpolator* VLColorInterpolators::getPI08_Lab_sRGB() { return cached<Conversion::Lab_sRGB, 8>(); }
const PixelInterpolator* VLColorInterpolators::getPI16_Lab_sRGB() { return cached<Conversion::Lab_sRGB, 16>(); }
const PixelInterpolator* VLColorInterpolators::getPI64_Lab_sRGB() { return cached<Conversion::Lab_sRGB, 64>(); }
// clang-format on

VLE_ERROR_CODE getColorModelInterpolator(const PixelFormat& from, const PixelFormat& to)
{
    // Held until return, so threads asking at the same time, even for different pairs, wait for
    // one another while an interpolator is being made.
    MutexLocker lock(cacheMutex());
    // No entry crosses depths: 8-bit RGB to 16-bit Lab is refused although both depths are served
    // on their own.
    if (from.bitDepth() != to.bitDepth())
        return VLE_NO_CONVERSION_PATH;
    // 16-bit BGR to Lab, for example, gives conversion 3 and depth 1.
    const int conversion = conversionOf(modelOf(from.mode()), modelOf(to.mode()));
    const int depth = depthIndexOf(from.bitDepth());
    // Both indices are tested before the table is touched, because -1 would index outside it.
    if (conversion < 0 || depth < 0)
        return VLE_NO_CONVERSION_PATH;

    std::atomic<PixelInterpolator*>& entry = s_cache[conversion][depth];
    VLE_ERROR_CODE failure = VLE_SUCCESS;
    if (entry.load(std::memory_order_acquire) == nullptr) {
        // The formats of the request that fills an entry are the ones passed on; a later request
        // that maps to the same entry finds it filled and makes nothing.
        PixelInterpolator* made = VL_TryCreate(failure, VL_CreatePixelInterpolator, &from, &to,
            kCacheSamples, *kCachedFunctors[conversion][depth]);
        // Without a mutex component two threads may get here at once: the first keeps its
        // entry and the other gives its interpolator back.
        PixelInterpolator* expected = nullptr;
        if (made != nullptr
            && !entry.compare_exchange_strong(expected, made, std::memory_order_acq_rel))
            VL_DisposeComponent(made);
    }
    // The entry is read again instead of testing made, so a thread that lost the exchange still
    // reports success through the winner's interpolator.
    return entry.load(std::memory_order_acquire) != nullptr ? VLE_SUCCESS : failure;
}

void resetColorModelCacheForTests()
{
    // A pointer is swapped for null before it is disposed, so a getter called afterwards sees null
    // and not a dead pointer. Pointers fetched earlier from a getPI getter must not be used any
    // more.
    MutexLocker lock(cacheMutex());
    for (auto& byDepth : s_cache)
        for (std::atomic<PixelInterpolator*>& entry : byDepth)
            if (PixelInterpolator* made = entry.exchange(nullptr, std::memory_order_acq_rel))
                VL_DisposeComponent(made);
}

} // namespace VL
