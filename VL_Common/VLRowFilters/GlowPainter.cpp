/*
 * Compiles the glow painters once for each pairing of effect and colour source that the header
 * declares as extern template, so other source files link to these copies. The two lists must
 * match: a pair declared there but absent here can fail to link.
 */
#include "GlowPainter.h"

namespace VL {

template class TGlowPainter<GlowEffect_Background, SolidColorSamplerPremul>;
template class TGlowPainter<GlowEffect_InnerGlow, SolidColorSamplerPremul>;
template class TGlowPainter<GlowEffect_OuterGlow, SolidColorSamplerPremul>;
template class TGlowPainter<GlowEffect_SoftGlow, SolidColorSamplerPremul>;
// Sharp glow takes its solid colour from SolidColorSampler; the other four effects use
// SolidColorSamplerPremul.
template class TGlowPainter<GlowEffect_SharpGlow, SolidColorSampler>;
template class TGlowPainter<GlowEffect_Background, ColorPatternSampler>;
template class TGlowPainter<GlowEffect_InnerGlow, ColorPatternSampler>;
template class TGlowPainter<GlowEffect_OuterGlow, ColorPatternSampler>;
template class TGlowPainter<GlowEffect_SoftGlow, ColorPatternSampler>;
template class TGlowPainter<GlowEffect_SharpGlow, ColorPatternSampler>;
template class TGlowPainter<GlowEffect_Background, ColorGradientSampler>;
template class TGlowPainter<GlowEffect_InnerGlow, ColorGradientSampler>;
template class TGlowPainter<GlowEffect_OuterGlow, ColorGradientSampler>;
template class TGlowPainter<GlowEffect_SoftGlow, ColorGradientSampler>;
template class TGlowPainter<GlowEffect_SharpGlow, ColorGradientSampler>;

} // namespace VL
