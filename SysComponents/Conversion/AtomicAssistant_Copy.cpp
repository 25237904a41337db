// The copy steps: depth up, depth down, and copy or reorder within one mode group.
#include "AtomicAssistants_p.h"

#include "PixelFormat.h"

#include <cstdint>
#include <type_traits>

namespace VL::ConversionSteps {

namespace {

    /// Copies the colour channels of a group (and alpha when both sides carry it) from
    /// element type In to Out, each value to the same channel of the target.
    template <class In, class Out, class Group, bool Alpha> struct CopyKernel {
        static VLE_ERROR_CODE run(const Pixel& source, Pixel& target, uint32_t count, bool move)
        {
            static constexpr TChannelList<Group, Alpha> kList;
            constexpr int N = kList.kCount;
            const TRawRow<In, N> s(source, kList.channels);
            const TRawRow<Out, N> d(target, kList.channels);
            mapElements<In, Out>(
                s.data, d.data, ElementMap(s.step, s.offsets, d.step, d.offsets), count);
            finishRow(source, s, target, d, count, move);
            return VLE_SUCCESS;
        }
    };

    class AtomicAssistant_Copy final : public Assistant {
    public:
        uint32_t handledSteps() const override
        {
            return VLE_CS_DEPTH_UP | VLE_CS_DEPTH_DOWN | VLE_CS_COPY;
        }

        bool planStep(const PixelFormat& from, const PixelFormat& to, PixelStepFn& pixelFn,
            RowStepFn& rowFn) const override
        {
            pixelFn = nullptr;
            rowFn = nullptr;
            if (from.mode() == VLE_DIB_MODE_INDEXED || to.mode() == VLE_DIB_MODE_INDEXED)
                return false;
            if (!sameModeGroup(from.mode(), to.mode()))
                return false;
            // Reals are copied at their own depth only; no depth change reaches them.
            if ((from.bitDepth() == 64) != (to.bitDepth() == 64))
                return false;
            const bool alpha = from.hasAlpha() && to.hasAlpha();
            bool planned = false;
            withGroup(from.mode(), [&](auto group) {
                using Group = std::remove_cvref_t<decltype(group)>;
                withElement(from.bitDepth(), [&](auto in) {
                    using In = TagType<decltype(in)>;
                    withElement(to.bitDepth(), [&](auto out) {
                        using Out = TagType<decltype(out)>;
                        if constexpr (std::is_floating_point_v<
                                          In> == std::is_floating_point_v<Out>) {
                            if (alpha)
                                assignSteps<CopyKernel<In, Out, Group, true>>(pixelFn, rowFn);
                            else
                                assignSteps<CopyKernel<In, Out, Group, false>>(pixelFn, rowFn);
                            planned = true;
                        }
                    });
                });
            });
            return planned;
        }

        bool isAlphaAssistant() const override { return false; }
    };

} // namespace

const Assistant& copyAssistant()
{
    static const AtomicAssistant_Copy assistant;
    return assistant;
}

} // namespace VL::ConversionSteps
