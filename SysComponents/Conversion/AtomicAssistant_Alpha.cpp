// The alpha steps: add alpha, premultiply and unpremultiply, within one mode and depth.
#include "AtomicAssistants_p.h"

#include "PixelFormat.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace VL::ConversionSteps {

namespace {

    /// Wide enough for the product of two channel values of T.
    template <class T>
    using Wide = std::conditional_t<std::is_floating_point_v<T>, double,
        std::conditional_t<sizeof(T) == 4, uint64_t, uint32_t>>;

    /// Copies the colour channels into a pixel with alpha. `Opaque` writes full-scale
    /// alpha; otherwise the alpha already stored in the target stays.
    template <class T, class Group, bool Opaque> struct AddAlphaKernel {
        static VLE_ERROR_CODE run(const Pixel& source, Pixel& target, uint32_t count, bool move)
        {
            static constexpr TChannelList<Group, true> kList;
            constexpr int N = Group::kCount;
            const TRawRow<T, N> s(source, kList.channels);
            const TRawRow<T, N + 1> d(target, kList.channels);
            ElementMap map(s.step, s.offsets, d.step, d.offsets);
            map.from[d.offsets[N]] = Opaque ? kOpaqueElement : kKeepElement;
            mapElements<T, T>(s.data, d.data, map, count);
            finishRow(source, s, target, d, count, move);
            return VLE_SUCCESS;
        }
    };

    /// Scales colour by alpha (`Premultiply`) or back. Integer quotients truncate;
    /// unpremultiplied values are limited to full scale, since colour stored above its alpha
    /// would otherwise leave the channel's range.
    template <class T, class Group, bool Premultiply> struct AlphaScaleKernel {
        static T scale(T c, T a)
        {
            constexpr T F = fullScale<T>();
            if constexpr (Premultiply) {
                if (a >= F)
                    return c;
                return T(Wide<T>(c) * a / F);
            } else {
                if (!(a > T(0)) || a >= F)
                    return c;
                return T(std::min<Wide<T>>(Wide<T>(c) * F / a, F));
            }
        }

        static VLE_ERROR_CODE run(const Pixel& source, Pixel& target, uint32_t count, bool move)
        {
            static constexpr TChannelList<Group, true> kList;
            constexpr int N = Group::kCount;
            const TRawRow<T, N + 1> s(source, kList.channels);
            const TRawRow<T, N + 1> d(target, kList.channels);
            const T* sp = s.data;
            T* dp = d.data;
            for (uint32_t p = 0; p < count; ++p, sp += s.step, dp += d.step) {
                const T a = sp[s.offsets[N]];
                T v[N];
                for (int k = 0; k < N; ++k)
                    v[k] = scale(sp[s.offsets[k]], a);
                for (int k = 0; k < N; ++k)
                    dp[d.offsets[k]] = v[k];
                dp[d.offsets[N]] = a;
            }
            finishRow(source, s, target, d, count, move);
            return VLE_SUCCESS;
        }
    };

    /// The kernel K<T, Group> for the mode and depth of `format`; false when none.
    template <template <class, class> class K>
    bool planFor(const PixelFormat& format, PixelStepFn& pixelFn, RowStepFn& rowFn)
    {
        bool planned = false;
        withGroup(format.mode(), [&](auto group) {
            withElement(format.bitDepth(), [&](auto element) {
                using T = TagType<decltype(element)>;
                assignSteps<K<T, std::remove_cvref_t<decltype(group)>>>(pixelFn, rowFn);
                planned = true;
            });
        });
        return planned;
    }

    template <class T, class G> using KeepAlpha = AddAlphaKernel<T, G, false>;
    template <class T, class G> using OpaqueAlpha = AddAlphaKernel<T, G, true>;
    template <class T, class G> using Premultiplied = AlphaScaleKernel<T, G, true>;
    template <class T, class G> using Unpremultiplied = AlphaScaleKernel<T, G, false>;

    class AtomicAssistant_Alpha final : public Assistant {
    public:
        uint32_t handledSteps() const override
        {
            return VLE_CS_ADD_ALPHA | VLE_CS_PREMULTIPLY | VLE_CS_UNPREMULTIPLY;
        }

        bool planStep(const PixelFormat& from, const PixelFormat& to, PixelStepFn& pixelFn,
            RowStepFn& rowFn) const override
        {
            pixelFn = nullptr;
            rowFn = nullptr;
            // The premultiplied flag of a format without alpha means nothing, so the kind
            // of step is read from the alpha presence first.
            if (!to.hasAlpha())
                return false;
            if (!sameModeGroup(from.mode(), to.mode()) || from.bitDepth() != to.bitDepth())
                return false;
            if (modeGroup(from.mode()) < 0)
                return false;
            if (!from.hasAlpha()) {
                // Colour without alpha is opaque colour: a premultiplied target gets
                // full-scale alpha (its colour is then unchanged); a straight one keeps the
                // alpha already stored in the row.
                if (to.premulAlpha())
                    planFor<OpaqueAlpha>(to, pixelFn, rowFn);
                else
                    planFor<KeepAlpha>(to, pixelFn, rowFn);
            } else if (from.premulAlpha() == to.premulAlpha()) {
                return false;
            } else if (to.premulAlpha()) {
                planFor<Premultiplied>(to, pixelFn, rowFn);
            } else {
                planFor<Unpremultiplied>(to, pixelFn, rowFn);
            }
            return true;
        }

        bool isAlphaAssistant() const override { return true; }
    };

} // namespace

const Assistant& alphaAssistant()
{
    static const AtomicAssistant_Alpha assistant;
    return assistant;
}

bool planOpaqueAlpha(const PixelFormat& to, PixelStepFn& pixelFn, RowStepFn& rowFn)
{
    pixelFn = nullptr;
    rowFn = nullptr;
    return planFor<OpaqueAlpha>(to, pixelFn, rowFn);
}

} // namespace VL::ConversionSteps
