#pragma once

#include "GlowPainter.h"
#include "RFContext_SingleIO.h"
#include "RF_GlowEffect.h"
#include "RowFilter.h"
#include "TRowFunctor.h"
#include "TUid.h"

namespace VL {

/// The 16-byte id written as 32 hexadecimal digits; all zero for null or a text of another
/// length. A pair that does not scan repeats the previous byte (0 for the first).
TUid<16> VL_ParseGlowUid(const char* text);

/// "Glow effect priv": paints one glow layer. Input 0 is the image the layer works on, input
/// 1 its glow shape (input 0 blurred and distorted), both 16-bit of one format; the output is
/// 16-bit RGB. Only the glow designer makes its units.
class RF_GlowEffectPriv : public RowFilter {
public:
    /// Reads one layer node and sets up the painter of its glow type and colour source. Pattern
    /// and gradient sources are the application's resources by id; a missing resource leaves
    /// the layer without colour source.
    class GlowEffectPrivContext : public RFContext_SingleIO,
                                  public RF_GlowEffect::RFC_GlowEffect::__GECtx {
    public:
        VLE_ERROR_CODE setSettings(const Settings* settings) override;
        void fromSettings(const Settings* layerNode) override;

        /// Calls `f` with the painter of the layer's glow type and colour source; returns what
        /// `f` returns.
        template <class F> decltype(auto) withPainter(F&& f);

        int spread = 0;
        TRgbQuad<double> color { 1.0, 0.8, 0.5, 1.0 };
        const char* patternId = nullptr;
        const char* gradientId = nullptr;
        int patternScale = 100;
        int opacity = 255;
        bool smooth = true;
        TRgbQuad<double> background { 1.0, 0.8, 0.5, 1.0 };

    private:
        template <class S, class SharpS = S> struct PainterRow {
            TGlowPainter<GlowEffect_Background, S> background;
            TGlowPainter<GlowEffect_InnerGlow, S> inner;
            TGlowPainter<GlowEffect_OuterGlow, S> outer;
            TGlowPainter<GlowEffect_SoftGlow, S> soft;
            TGlowPainter<GlowEffect_SharpGlow, SharpS> sharp;

            template <class F> decltype(auto) with(int type, F&& f)
            {
                switch (type) {
                case 0:
                    return f(inner);
                case 1:
                    return f(outer);
                case 2:
                    return f(soft);
                case 3:
                    return f(sharp);
                default:
                    return f(background);
                }
            }
        };

        template <class S> std::unique_ptr<S> makeSampler() const;

        PainterRow<SolidColorSamplerPremul, SolidColorSampler> m_solid;
        PainterRow<ColorPatternSampler> m_pattern;
        PainterRow<ColorGradientSampler> m_gradient;
    };

    /// Both variants: two 16-bit inputs of one kind, one 16-bit RGB output.
    template <bool Rgb>
    class TRFD_GlowEffect16 : public TRowFunctor<GlowEffectPrivContext, Pixel, Pixel, 2> {
    public:
        bool supportedIODataSpec(const IODataSpec& spec) const override;

    protected:
        /// Paints the current row: 0.
        VLE_ERROR_CODE processRow(
            GlowEffectPrivContext& context, const TRowSet<Pixel>& rows) override;
    };
    class RFD_GlowEffect16_Grey final : public TRFD_GlowEffect16<false> { };
    class RFD_GlowEffect16_Rgb final : public TRFD_GlowEffect16<true> { };

    const char* name() const override;
    void registerDescriptors() override;
    void registerContextFactory() override;
};

template <class F> decltype(auto) RF_GlowEffectPriv::GlowEffectPrivContext::withPainter(F&& f)
{
    switch (colorSource) {
    case GCS_Pattern:
        return m_pattern.with(glowType, f);
    case GCS_Gradient:
        return m_gradient.with(glowType, f);
    default:
        return m_solid.with(glowType, f);
    }
}

extern template class RF_GlowEffectPriv::TRFD_GlowEffect16<false>;
extern template class RF_GlowEffectPriv::TRFD_GlowEffect16<true>;

} // namespace VL
