#pragma once

#include "RowFilter.h"
#include "RowFilterContext.h"
#include "TRowFunctor.h"
#include "VLCmdColorizeContext.h"

#include <cstdint>
#include <type_traits>

namespace VL {

/// "Colorize": gives every pixel the hue and saturation of the settings ("Hue", "Saturation",
/// doubles 0..1) and keeps its lightness, in the lightness-hue-D model. RGB at 8 and 16 bits
/// goes through a pixel interpolator sampled when the settings are applied, RGB reals through
/// the model itself; HSV input has H and S replaced; grey input is copied. Nine variants,
/// grey, RGB and HSV at 8, 16 and 64 bits.
class RF_Colorize : public RowFilter {
public:
    /// Keeps hue, saturation, the colourise functors and the interpolator sampled from one of
    /// them.
    class RFC_Colorize : public RowFilterContext {
    public:
        RFC_Colorize() = default;
        ~RFC_Colorize() override;

        /// Reads "Hue" and "Saturation" (doubles only; others and NaN keep the stored values), each
        /// limited to 0..1, then: VLE_NOT_READY without an input; VLE_BAD_ARGUMENT for non-grey
        /// input at a depth other than 8, 16, 64; otherwise brings the interpolator to input 0's
        /// format (grey at 8 and 16 bits, RGB of input 0's depth for colour input) and returns the
        /// base's. An interpolator that cannot be made is left out; the RGB kernels then answer
        /// VLE_DATASPEC_MISMATCH.
        VLE_ERROR_CODE setSettings(const Settings* settings) override;

        double getHue() const { return m_hue; }
        double getSaturation() const { return m_saturation; }
        /// The interpolator, or null; the context keeps it.
        PixelInterpolator* getPixelInterpolator() const { return m_interpolator; }
        /// The functor the real-depth RGB kernel applies to every pixel.
        const ColorizeFunctor_RGB64& realFunctor() const { return m_functor64; }

    private:
        double m_hue = 0.0;
        double m_saturation = 0.5;
        PixelInterpolator* m_interpolator = nullptr;
        ColorizeFunctor_RGB08 m_functor08;
        ColorizeFunctor_RGB16 m_functor16;
        ColorizeFunctor_RGB64 m_functor64;
        ColorizeFunctor_Grey m_functorGrey;
    };

    enum class InputKind { Grey, RGB, HSV };

    /// Grey rows are copied as bytes, the others go through pixel cursors.
    template <InputKind Kind>
    using ColorizeElement = std::conditional_t<Kind == InputKind::Grey, uint8_t, Pixel>;

    /// The row operation for one input kind and depth, on the extended row of input 0 into
    /// output 0: VLE_DATASPEC_MISMATCH when (RGB at 8 and 16 bits) the context has no interpolator, else 0.
    template <InputKind Kind, int Depth>
    class TRFD_Colorize : public TRowFunctor<RFC_Colorize, ColorizeElement<Kind>> {
    public:
        /// One input and one output of equal format (alpha flags compared), of the variant's
        /// depth and kind (RGB in either order).
        bool supportedIODataSpec(const IODataSpec& spec) const override;

    protected:
        VLE_ERROR_CODE processRow(
            RFC_Colorize& context, const TRowSet<ColorizeElement<Kind>>& rows) override;
    };

    class RFD_Colorize_Grey08 final : public TRFD_Colorize<InputKind::Grey, 8> { };
    class RFD_Colorize_Grey16 final : public TRFD_Colorize<InputKind::Grey, 16> { };
    class RFD_Colorize_Grey64 final : public TRFD_Colorize<InputKind::Grey, 64> { };
    class RFD_Colorize_RGB08 final : public TRFD_Colorize<InputKind::RGB, 8> { };
    class RFD_Colorize_RGB16 final : public TRFD_Colorize<InputKind::RGB, 16> { };
    class RFD_Colorize_RGB64 final : public TRFD_Colorize<InputKind::RGB, 64> { };
    class RFD_Colorize_HSV08 final : public TRFD_Colorize<InputKind::HSV, 8> { };
    class RFD_Colorize_HSV16 final : public TRFD_Colorize<InputKind::HSV, 16> { };
    class RFD_Colorize_HSV64 final : public TRFD_Colorize<InputKind::HSV, 64> { };

    const char* name() const override;
    void registerDescriptors() override;
    void registerContextFactory() override;
};

} // namespace VL
