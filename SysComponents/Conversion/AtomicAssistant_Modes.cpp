// The colour-mode steps: one mode into another at one depth. Grey, RGB and Lab pairs go
// through the cached colour-model interpolators (exact functors at 32 bits); the pairs with
// CMYK, YCbCr and HSV call the colour-space functions; grey to RGB, and YCbCr or HSV to grey,
// copy one channel.
// Two modes among Lab, CMYK, YCbCr and HSV have no routine: the script goes through RGB.
#include "AtomicAssistants_p.h"

#include "CS_Cmyk.h"
#include "CS_HSV.h"
#include "CS_YCbCr.h"
#include "PixelFormat.h"
#include "PixelInterpolator.h"
#include "VLColorModel.h"

#include <cstdint>
#include <type_traits>
#include <utility>

namespace VL::ConversionSteps {

namespace {

    struct OnlyY : TChannelGroup<1> {
        static constexpr VLE_DIB_COLOR_CHANNEL kChannels[1] = { VLE_CH_YY };
    };
    struct OnlyV : TChannelGroup<1> {
        static constexpr VLE_DIB_COLOR_CHANNEL kChannels[1] = { VLE_CH_V };
    };

    /// Copies the one input channel into every output channel (grey to R, G, B; Y or V to
    /// grey), at any depth; run as an element map.
    template <class In, class Out> struct ChannelCopy {
    };

    /// A colour-space function per depth, called with the input channels by value and the
    /// output channels by reference, in the colour order of the groups.
    template <class In, class Out, auto F08, auto F16, auto F32, auto F64> struct SpaceFn {
        using InGroup = In;
        using OutGroup = Out;
        template <class T> static void apply(const T* in, T* out)
        {
            call(pick<T>(), in, out, std::make_index_sequence<In::kCount>(),
                std::make_index_sequence<Out::kCount>());
        }

    private:
        template <class T> static constexpr auto pick()
        {
            if constexpr (std::is_same_v<T, uint8_t>)
                return F08;
            else if constexpr (std::is_same_v<T, uint16_t>)
                return F16;
            else if constexpr (std::is_same_v<T, uint32_t>)
                return F32;
            else
                return F64;
        }
        template <class F, class T, std::size_t... I, std::size_t... O>
        static void call(
            F f, const T* in, T* out, std::index_sequence<I...>, std::index_sequence<O...>)
        {
            f(in[I]..., out[O]...);
        }
    };

    /// The grey functions of CMYK return their value; these give it through a reference
    /// like the others.
    template <class T, T (*F)(T, T, T, T)> void cmykToGrey(T c, T m, T y, T k, T& grey)
    {
        grey = F(c, m, y, k);
    }

    using GreyToRgb = ChannelCopy<GroupGrey, GroupRgb>;
    using YCbCrToGrey = ChannelCopy<OnlyY, GroupGrey>;
    using HsvToGrey = ChannelCopy<OnlyV, GroupGrey>;
    using GreyToCmyk = SpaceFn<GroupGrey, GroupCmyk, VL_GreyToCmyk_08, VL_GreyToCmyk_16,
        VL_GreyToCmyk_32, VL_GreyToCmyk_64>;
    using GreyToYCbCr = SpaceFn<GroupGrey, GroupYCbCr, VL_GreyToYCbCr_08, VL_GreyToYCbCr_16,
        VL_GreyToYCbCr_32, VL_GreyToYCbCr_64>;
    using GreyToHsv = SpaceFn<GroupGrey, GroupHsv, VL_GreyToHsv_08, VL_GreyToHsv_16,
        VL_GreyToHsv_32, VL_GreyToHsv_64>;
    using RgbToCmyk = SpaceFn<GroupRgb, GroupCmyk, VL_RgbToCmyk_08, VL_RgbToCmyk_16,
        VL_RgbToCmyk_32, VL_RgbToCmyk_64>;
    using RgbToYCbCr = SpaceFn<GroupRgb, GroupYCbCr, VL_RgbToYCbCr_08, VL_RgbToYCbCr_16,
        VL_RgbToYCbCr_32, VL_RgbToYCbCr_64>;
    using RgbToHsv = SpaceFn<GroupRgb, GroupHsv, VL_RgbToHsv_08, VL_RgbToHsv_16, VL_RgbToHsv_32,
        VL_RgbToHsv_64>;
    using CmykToGrey = SpaceFn<GroupCmyk, GroupGrey, cmykToGrey<uint8_t, VL_CmykToGrey_08>,
        cmykToGrey<uint16_t, VL_CmykToGrey_16>, cmykToGrey<uint32_t, VL_CmykToGrey_32>,
        cmykToGrey<double, VL_CmykToGrey_64>>;
    using CmykToRgb = SpaceFn<GroupCmyk, GroupRgb, VL_CmykToRgb_08, VL_CmykToRgb_16,
        VL_CmykToRgb_32, VL_CmykToRgb_64>;
    using YCbCrToRgb = SpaceFn<GroupYCbCr, GroupRgb, VL_YCbCrToRgb_08, VL_YCbCrToRgb_16,
        VL_YCbCrToRgb_32, VL_YCbCrToRgb_64>;
    using HsvToRgb = SpaceFn<GroupHsv, GroupRgb, VL_HsvToRgb_08, VL_HsvToRgb_16, VL_HsvToRgb_32,
        VL_HsvToRgb_64>;

    /// Reads the input channels, applies the function, writes the output channels, and
    /// carries alpha unchanged when both sides have it.
    template <class Fn, class T, bool Alpha> struct FunctionKernel {
        static VLE_ERROR_CODE run(const Pixel& source, Pixel& target, uint32_t count, bool move)
        {
            using In = typename Fn::InGroup;
            using Out = typename Fn::OutGroup;
            static constexpr TChannelList<In, Alpha> kIn;
            static constexpr TChannelList<Out, Alpha> kOut;
            const TRawRow<T, kIn.kCount> s(source, kIn.channels);
            const TRawRow<T, kOut.kCount> d(target, kOut.channels);
            const T* sp = s.data;
            T* dp = d.data;
            for (uint32_t p = 0; p < count; ++p, sp += s.step, dp += d.step) {
                T in[In::kCount];
                T out[Out::kCount] = {};
                for (int k = 0; k < In::kCount; ++k)
                    in[k] = sp[s.offsets[k]];
                const T alpha = Alpha ? sp[s.offsets[kIn.kCount - 1]] : T(0);
                Fn::apply(in, out);
                for (int k = 0; k < Out::kCount; ++k)
                    dp[d.offsets[k]] = out[k];
                if constexpr (Alpha)
                    dp[d.offsets[Out::kCount]] = alpha;
            }
            finishRow(source, s, target, d, count, move);
            return VLE_SUCCESS;
        }
    };

    /// A colour-model pair: its cached interpolators (8, 16 and 64 bits) and its exact
    /// 32-bit functor.
    template <const PixelInterpolator* (*PI08)(), const PixelInterpolator* (*PI16)(),
        const PixelInterpolator* (*PI64)(), class Fn32, const Fn32* (*Functor32)()>
    struct ModelPair {
        template <class T> static const PixelInterpolator* interpolator()
        {
            if constexpr (std::is_same_v<T, uint8_t>)
                return PI08();
            else if constexpr (std::is_same_v<T, uint16_t>)
                return PI16();
            else
                return PI64();
        }
        static const PixelInterpolator::PixelFunctor* functor() { return Functor32(); }
    };

    using VLCI = VLColorInterpolators;
    using SrgbGrey = ModelPair<VLCI::getPI08_sRGB_Greyscale, VLCI::getPI16_sRGB_Greyscale,
        VLCI::getPI64_sRGB_Greyscale, Fn32_sRGB_Greyscale, VLCI::getFn32_sRGB_Greyscale>;
    using GreyLab = ModelPair<VLCI::getPI08_Greyscale_Lab, VLCI::getPI16_Greyscale_Lab,
        VLCI::getPI64_Greyscale_Lab, Fn32_Greyscale_Lab, VLCI::getFn32_Greyscale_Lab>;
    using LabGrey = ModelPair<VLCI::getPI08_Lab_Greyscale, VLCI::getPI16_Lab_Greyscale,
        VLCI::getPI64_Lab_Greyscale, Fn32_Lab_Greyscale, VLCI::getFn32_Lab_Greyscale>;
    using SrgbLab = ModelPair<VLCI::getPI08_sRGB_Lab, VLCI::getPI16_sRGB_Lab,
        VLCI::getPI64_sRGB_Lab, Fn32_sRGB_Lab, VLCI::getFn32_sRGB_Lab>;
    using LabSrgb = ModelPair<VLCI::getPI08_Lab_sRGB, VLCI::getPI16_Lab_sRGB,
        VLCI::getPI64_Lab_sRGB, Fn32_Lab_sRGB, VLCI::getFn32_Lab_sRGB>;

    /// Colour through the pair's interpolator (or functor at 32 bits); alpha is copied
    /// afterwards, element by element, when both sides have it.
    template <class Pair, class T, bool Alpha> struct ModelKernel {
        static VLE_ERROR_CODE run(const Pixel& source, Pixel& target, uint32_t count, bool move)
        {
            static constexpr VLE_DIB_COLOR_CHANNEL kAlpha[1] = { VLE_CH_ALPHA };
            VLE_ERROR_CODE result = VLE_SUCCESS;
            if constexpr (Alpha) {
                const TRawRow<T, 1> s(source, kAlpha);
                const TRawRow<T, 1> d(target, kAlpha);
                result = convert(source, target, count, move);
                copyAlpha(s, d, count);
            } else {
                result = convert(source, target, count, move);
            }
            return result;
        }

    private:
        static VLE_ERROR_CODE convert(const Pixel& source, Pixel& target, uint32_t count, bool move)
        {
            if constexpr (std::is_same_v<T, uint32_t>) {
                const PixelInterpolator::PixelFunctor& functor = *Pair::functor();
                VLE_ERROR_CODE result = VLE_SUCCESS;
                for (uint32_t p = 0; p < count; ++p) {
                    result = functor(source, target);
                    if (move) {
                        source.next();
                        target.next();
                    }
                }
                return result;
            } else {
                const PixelInterpolator* interpolator = Pair::template interpolator<T>();
                return move ? interpolator->transformRow(source, target, count)
                            : interpolator->transformPixel(source, target);
            }
        }
    };

    /// The channel copies as element maps: one source element feeds every output channel.
    template <class In, class Out, class T, bool Alpha> struct ChannelCopyKernel {
        static VLE_ERROR_CODE run(const Pixel& source, Pixel& target, uint32_t count, bool move)
        {
            static constexpr TChannelList<In, Alpha> kIn;
            static constexpr TChannelList<Out, Alpha> kOut;
            const TRawRow<T, kIn.kCount> s(source, kIn.channels);
            const TRawRow<T, kOut.kCount> d(target, kOut.channels);
            int32_t spread[kOut.kCount];
            for (int k = 0; k < Out::kCount; ++k)
                spread[k] = s.offsets[0];
            if constexpr (Alpha)
                spread[Out::kCount] = s.offsets[1];
            mapElements<T, T>(s.data, d.data, ElementMap(s.step, spread, d.step, d.offsets), count);
            finishRow(source, s, target, d, count, move);
            return VLE_SUCCESS;
        }
    };

    template <class Fn, class T, bool Alpha> struct FunctionRoute {
        static bool available() { return true; }
        using Kernel = FunctionKernel<Fn, T, Alpha>;
    };
    template <class In, class Out, class T, bool Alpha>
    struct FunctionRoute<ChannelCopy<In, Out>, T, Alpha> {
        static bool available() { return true; }
        using Kernel = ChannelCopyKernel<In, Out, T, Alpha>;
    };
    template <class Pair, class T, bool Alpha> struct ModelRoute {
        // The interpolator must exist before its routines are handed out.
        static bool available()
        {
            if constexpr (std::is_same_v<T, uint32_t>)
                return Pair::functor() != nullptr;
            else
                return Pair::template interpolator<T>() != nullptr;
        }
        using Kernel = ModelKernel<Pair, T, Alpha>;
    };

    /// Sets the routines of route R for the element type of `depth` and the alpha variant.
    template <template <class, class, bool> class Route, class What>
    void assignRoute(uint32_t depth, bool alpha, PixelStepFn& pixelFn, RowStepFn& rowFn)
    {
        withElement(depth, [&](auto element) {
            using T = TagType<decltype(element)>;
            if (alpha && Route<What, T, true>::available())
                assignSteps<typename Route<What, T, true>::Kernel>(pixelFn, rowFn);
            else if (!alpha && Route<What, T, false>::available())
                assignSteps<typename Route<What, T, false>::Kernel>(pixelFn, rowFn);
        });
    }

    enum Group { Grey, Rgb, Lab, Cmyk, YCbCr, Hsv };

    class AtomicAssistant_Modes final : public Assistant {
    public:
        uint32_t handledSteps() const override { return VLE_CS_CHANGE_MODE | VLE_CS_MODE_TO_RGB; }

        bool planStep(const PixelFormat& from, const PixelFormat& to, PixelStepFn& pixelFn,
            RowStepFn& rowFn) const override
        {
            pixelFn = nullptr;
            rowFn = nullptr;
            const int fromGroup = modeGroup(from.mode());
            const int toGroup = modeGroup(to.mode());
            if (fromGroup < 0 || toGroup < 0 || from.mode() == to.mode())
                return false;
            // Pairs without a cached interpolator are not refused here.
            const VLE_ERROR_CODE cached = getColorModelInterpolator(from, to);
            if (cached != VLE_SUCCESS && cached != VLE_NO_CONVERSION_PATH)
                return false;
            // A mode step runs at one depth; the depth steps come before or after it.
            if (from.bitDepth() != to.bitDepth() || fromGroup == toGroup)
                return false;
            const bool alpha = from.hasAlpha() && to.hasAlpha();
            const uint32_t depth = from.bitDepth();
            auto function = [&]<class Fn>(Fn*) {
                assignRoute<FunctionRoute, Fn>(depth, alpha, pixelFn, rowFn);
            };
            auto model = [&]<class Pair>(Pair*) {
                assignRoute<ModelRoute, Pair>(depth, alpha, pixelFn, rowFn);
            };
            switch (fromGroup * 8 + toGroup) {
            case Grey * 8 + Rgb:
                function((GreyToRgb*)nullptr);
                break;
            case Grey * 8 + Lab:
                model((GreyLab*)nullptr);
                break;
            case Grey * 8 + Cmyk:
                function((GreyToCmyk*)nullptr);
                break;
            case Grey * 8 + YCbCr:
                function((GreyToYCbCr*)nullptr);
                break;
            case Grey * 8 + Hsv:
                function((GreyToHsv*)nullptr);
                break;
            case Rgb * 8 + Grey:
                model((SrgbGrey*)nullptr);
                break;
            case Rgb * 8 + Lab:
                model((SrgbLab*)nullptr);
                break;
            case Rgb * 8 + Cmyk:
                function((RgbToCmyk*)nullptr);
                break;
            case Rgb * 8 + YCbCr:
                function((RgbToYCbCr*)nullptr);
                break;
            case Rgb * 8 + Hsv:
                function((RgbToHsv*)nullptr);
                break;
            case Lab * 8 + Grey:
                model((LabGrey*)nullptr);
                break;
            case Lab * 8 + Rgb:
                model((LabSrgb*)nullptr);
                break;
            case Cmyk * 8 + Grey:
                function((CmykToGrey*)nullptr);
                break;
            case Cmyk * 8 + Rgb:
                function((CmykToRgb*)nullptr);
                break;
            case YCbCr * 8 + Grey:
                function((YCbCrToGrey*)nullptr);
                break;
            case YCbCr * 8 + Rgb:
                function((YCbCrToRgb*)nullptr);
                break;
            case Hsv * 8 + Grey:
                function((HsvToGrey*)nullptr);
                break;
            case Hsv * 8 + Rgb:
                function((HsvToRgb*)nullptr);
                break;
            default:
                // Two modes among Lab, CMYK, YCbCr and HSV: the script goes through RGB.
                break;
            }
            return true;
        }

        bool isAlphaAssistant() const override { return false; }
    };

} // namespace

const Assistant& modesAssistant()
{
    static const AtomicAssistant_Modes assistant;
    return assistant;
}

} // namespace VL::ConversionSteps
