#pragma once
// Glow painters: one output pixel of one glow layer, computed from a source pixel S (the image
// the layer works on) and a glow pixel G (that image after blurring and distortion), both on
// the framework's 16-bit scale (full scale 0x8000, mid value 0x4000).
//
// The background effect writes an absolute pixel (0..0x8000). The four glow effects write a
// difference pixel: 0x8000 plus the change the layer makes, capped at 0xFFFF; the layer mix
// subtracts 0x8000 again and adds the change to the base image.
//
// Every per-pixel step is 32-bit signed integer arithmetic, each product shifted (arithmetic
// shift, flooring towards minus infinity) before the next multiplication, so results are
// reproducible to the bit. Floating point only appears in `setup`.
//
// Quads hold red, green, blue in their first three fields (r, g, b) and alpha in the fourth;
// a painter writes only the first three fields of its output.
//
// A painter belongs to one context and is used by one thread at a time; pattern and gradient
// samplers move on with every pixel.

#include "VLColorGradient.h"
#include "VLColorPattern.h"
#include "VLColorTypes.h"
#include "VLNumeric.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace VL {

/// Integer helpers on the 16-bit scale.
template <typename T> struct PixArithmetic16 {
    static constexpr T full() { return T(0x8000); }
    static constexpr T mid() { return T(0x4000); }
    /// min(x, 0x8000).
    static constexpr T lim(T x) { return x < full() ? x : full(); }
    /// x limited to 0..0x8000.
    static constexpr T clamp(T x) { return x < T(0) ? T(0) : lim(x); }
    /// Difference outputs are capped at 0xFFFF.
    static constexpr T cap(T x) { return x < T(0xFFFF) ? x : T(0xFFFF); }
    /// (77 r + 151 g + 28 b) >> 8, taken as a 16-bit unsigned value.
    static constexpr T luminance(T r, T g, T b)
    {
        return T(uint16_t((77 * r + 151 * g + 28 * b) >> 8));
    }
};

using GlowQuad = TRgbQuad<unsigned int>;

enum class GlowSourceKind { Solid, Pattern, Gradient };

/// A solid colour for the glows that weigh it by the glow: the layer's colour with its alpha
/// replaced by the opacity, and the colour as it came.
struct SolidColorSamplerPremul {
    static constexpr GlowSourceKind kind = GlowSourceKind::Solid;
    SolidColorSamplerPremul(const GlowQuad& colour, unsigned int opacityAlpha)
        : premul { colour.r, colour.g, colour.b, opacityAlpha }
        , own(colour)
    {
    }
    bool usable() const { return true; }
    void place(const TPoint2D<int>&) { }
    GlowQuad take() { return premul; }

    GlowQuad premul;
    GlowQuad own;
};

/// A solid colour with its alpha replaced by the opacity.
struct SolidColorSampler {
    static constexpr GlowSourceKind kind = GlowSourceKind::Solid;
    SolidColorSampler(const GlowQuad& colour, unsigned int opacityAlpha)
        : colour { colour.r, colour.g, colour.b, opacityAlpha }
    {
    }
    bool usable() const { return true; }
    void place(const TPoint2D<int>&) { }
    GlowQuad take() { return colour; }

    GlowQuad colour;
};

/// An owned colour pattern, or none (a layer whose pattern resource was missing).
struct ColorPatternSampler {
    static constexpr GlowSourceKind kind = GlowSourceKind::Pattern;
    explicit ColorPatternSampler(std::unique_ptr<VLColorPattern> pattern = nullptr)
        : source(std::move(pattern))
    {
    }
    bool usable() const { return source != nullptr; }
    void place(const TPoint2D<int>& at) { source->setStartPosition(at); }
    /// The colour at the current position, then one pixel on.
    GlowQuad take()
    {
        const GlowQuad c = source->color();
        source->next();
        return c;
    }

    std::unique_ptr<VLColorPattern> source;
};

/// An owned colour gradient, or none. A gradient of fewer than two stops is not usable.
struct ColorGradientSampler {
    static constexpr GlowSourceKind kind = GlowSourceKind::Gradient;
    explicit ColorGradientSampler(std::unique_ptr<VLColorGradient> gradient = nullptr)
        : source(std::move(gradient))
    {
    }
    bool usable() const { return source && source->isValid(); }
    void place(const TPoint2D<int>& at) { source->setStartPosition(at); }
    /// The colour at a level 0..0x8000, then one pixel on. A level off the scale (a glow
    /// brighter than full scale gives a negative one) reads the end of the gradient.
    GlowQuad takeAt(int level)
    {
        const GlowQuad c = source->colorAt(unsigned(level));
        source->next();
        return c;
    }

    std::unique_ptr<VLColorGradient> source;
};

namespace GlowDetail {
    using A = PixArithmetic16<int>;

    struct Pixel3 {
        int v[3];
    };

    inline Pixel3 channels(const GlowQuad& q) { return { { int(q.r), int(q.g), int(q.b) } }; }
    inline int channel(const GlowQuad& q, int k)
    {
        return int(k == 0 ? q.r : (k == 1 ? q.g : q.b));
    }
    inline int luminance(const Pixel3& p) { return A::luminance(p.v[0], p.v[1], p.v[2]); }
    inline void store(const Pixel3& p, GlowQuad& out)
    {
        out.r = unsigned(p.v[0]);
        out.g = unsigned(p.v[1]);
        out.b = unsigned(p.v[2]);
    }
    inline Pixel3 grey(unsigned int v) { return { { int(v), int(v), int(v) } }; }
}

/// The numbers `setup` derives from a layer, shared by every effect.
struct GlowPaintState {
    int str = 0; ///< strength, 0..0x8000
    int gain = 0; ///< spread gain in 1/256 units
    int bg[3] = { 0, 0, 0 }; ///< background colour, 0..0x8000

    /// H + ((gain * (x - H)) >> 8), not clamped.
    int stretch(int x) const
    {
        return GlowDetail::A::mid() + ((gain * (x - GlowDetail::A::mid())) >> 8);
    }
    /// lim((gain * x) >> 8).
    int amplify(int x) const { return GlowDetail::A::lim((gain * x) >> 8); }
};

/// The absolute background layer: the glow pixel (optionally tinted) laid over the background
/// colour by the strength.
struct GlowEffect_Background {
    static constexpr bool background = true;
    static constexpr double spreadPoints[3] = { 100.0, 50.0, 5.0 };
    using Pixel3 = GlowDetail::Pixel3;

    static int over(const GlowPaintState& st, int k, int v)
    {
        return st.bg[k] + (((v - st.bg[k]) * st.str) >> 15);
    }

    static void paint(const GlowPaintState& st, const Pixel3&, const Pixel3& g, Pixel3& out)
    {
        for (int k = 0; k < 3; ++k)
            out.v[k] = over(st, k, g.v[k]);
    }
    template <typename Sampler>
    static void paintc(
        const GlowPaintState& st, Sampler& sampler, const Pixel3&, const Pixel3& g, Pixel3& out)
    {
        const int t = GlowDetail::luminance(g);
        GlowQuad c;
        int w;
        if constexpr (Sampler::kind == GlowSourceKind::Gradient) {
            c = sampler.takeAt(0x8000 - t);
            w = (GlowDetail::A::lim(t) * int(c.a)) >> 15;
        } else {
            c = sampler.take();
            w = (int(c.a) * t) >> 15;
        }
        for (int k = 0; k < 3; ++k) {
            const int ck = GlowDetail::channel(c, k);
            out.v[k] = over(st, k, t + (((ck - t) * w) >> 15));
        }
    }
    template <typename Sampler>
    static void paintcBgnd(
        const GlowPaintState& st, Sampler& sampler, const Pixel3&, const Pixel3& g, Pixel3& out)
    {
        const int t = GlowDetail::luminance(g);
        GlowQuad c;
        int w;
        if constexpr (Sampler::kind == GlowSourceKind::Gradient) {
            c = sampler.takeAt(0x8000 - t);
            w = int(c.a);
        } else {
            c = sampler.take();
            w = (int(c.a) * t) >> 15;
        }
        for (int k = 0; k < 3; ++k) {
            const int ck = GlowDetail::channel(c, k);
            out.v[k] = over(st, k, g.v[k] + (((ck - g.v[k]) * w) >> 15));
        }
    }
};

/// Soft glow: the stretched glow added to the background, less the source.
struct GlowEffect_SoftGlow {
    static constexpr bool background = false;
    static constexpr double spreadPoints[3] = { 100.0, 50.0, 5.0 };
    using Pixel3 = GlowDetail::Pixel3;

    static int diff(const GlowPaintState& st, int k, int m, int s)
    {
        return GlowDetail::A::cap(st.bg[k] + 0x8000 + (((m - s - st.bg[k]) * st.str) >> 15));
    }
    static void paint(const GlowPaintState& st, const Pixel3& s, const Pixel3& g, Pixel3& out)
    {
        for (int k = 0; k < 3; ++k)
            out.v[k] = diff(st, k, GlowDetail::A::clamp(st.stretch(g.v[k])), s.v[k]);
    }
    /// The colour takes no part: a usable source only selects the luminance form.
    template <typename Sampler>
    static void paintc(
        const GlowPaintState& st, Sampler&, const Pixel3& s, const Pixel3& g, Pixel3& out)
    {
        const int m = GlowDetail::A::clamp(st.stretch(GlowDetail::luminance(g)));
        for (int k = 0; k < 3; ++k)
            out.v[k] = diff(st, k, m, s.v[k]);
    }
    template <typename Sampler>
    static void paintcBgnd(
        const GlowPaintState& st, Sampler&, const Pixel3& s, const Pixel3& g, Pixel3& out)
    {
        paint(st, s, g, out);
    }
};

/// Sharp glow: the source less the stretched glow. With a gain up to 2x the stretched glow can
/// exceed the source by more than 0x8000, so the difference is clamped below at 0 as well as
/// capped at 0xFFFF.
struct GlowEffect_SharpGlow {
    static constexpr bool background = false;
    static constexpr double spreadPoints[3] = { 100.0, 80.0, 50.0 };
    using Pixel3 = GlowDetail::Pixel3;

    static int diff(const GlowPaintState& st, int s, int e)
    {
        return std::max(0, GlowDetail::A::cap(0x8000 + (((s - e) * st.str) >> 15)));
    }
    static void paint(const GlowPaintState& st, const Pixel3& s, const Pixel3& g, Pixel3& out)
    {
        for (int k = 0; k < 3; ++k)
            out.v[k] = diff(st, s.v[k], st.stretch(g.v[k]));
    }
    /// The colour takes no part: a usable source only selects the luminance form.
    template <typename Sampler>
    static void paintc(
        const GlowPaintState& st, Sampler&, const Pixel3& s, const Pixel3& g, Pixel3& out)
    {
        const int e = st.stretch(GlowDetail::luminance(g));
        for (int k = 0; k < 3; ++k)
            out.v[k] = diff(st, s.v[k], e);
    }
    template <typename Sampler>
    static void paintcBgnd(
        const GlowPaintState& st, Sampler&, const Pixel3& s, const Pixel3& g, Pixel3& out)
    {
        paint(st, s, g, out);
    }
};

/// The colour and its weight for the coloured forms of the outer and inner glows: x is the
/// glow's luminance (outer) or its complement (inner).
template <typename Sampler>
void VL_GlowColourWeight(const GlowPaintState& st, Sampler& sampler, int x, GlowQuad& c, int& w)
{
    using A = GlowDetail::A;
    if constexpr (Sampler::kind == GlowSourceKind::Gradient) {
        c = sampler.takeAt(0x8000 - st.amplify(x));
        w = (A::lim(12 * x) * int(c.a)) >> 15;
    } else {
        c = sampler.take();
        w = (std::min({ 12 * x, st.amplify(x), 0x8000 }) * int(c.a)) >> 15;
    }
}

/// The colour and its weight for the glow-coloured forms: y is the luminance of the amplified
/// glow.
template <typename Sampler> void VL_GlowBgndWeight(Sampler& sampler, int y, GlowQuad& c, int& w)
{
    if constexpr (Sampler::kind == GlowSourceKind::Gradient) {
        c = sampler.takeAt(0x8000 - y);
        w = int(c.a);
    } else {
        c = sampler.take();
        w = (int(c.a) * y) >> 15;
    }
}

/// Outer glow: brightens where the source is dark.
struct GlowEffect_OuterGlow {
    static constexpr bool background = false;
    static constexpr double spreadPoints[3] = { 100.0, 50.0, 5.0 };
    using Pixel3 = GlowDetail::Pixel3;

    static int diff(const GlowPaintState& st, int s, int a)
    {
        return GlowDetail::A::cap(0x8000 + (((((0x8000 - s) * a) >> 15) * st.str) >> 15));
    }
    static void tinted(
        const GlowPaintState& st, const GlowQuad& c, int w, const Pixel3& s, Pixel3& out)
    {
        for (int k = 0; k < 3; ++k)
            out.v[k] = diff(st, s.v[k], (GlowDetail::channel(c, k) * w) >> 15);
    }
    static void paint(const GlowPaintState& st, const Pixel3& s, const Pixel3& g, Pixel3& out)
    {
        for (int k = 0; k < 3; ++k)
            out.v[k] = diff(st, s.v[k], st.amplify(g.v[k]));
    }
    template <typename Sampler>
    static void paintc(
        const GlowPaintState& st, Sampler& sampler, const Pixel3& s, const Pixel3& g, Pixel3& out)
    {
        GlowQuad c;
        int w;
        VL_GlowColourWeight(st, sampler, GlowDetail::luminance(g), c, w);
        tinted(st, c, w, s, out);
    }
    template <typename Sampler>
    static void paintcBgnd(
        const GlowPaintState& st, Sampler& sampler, const Pixel3& s, const Pixel3& g, Pixel3& out)
    {
        Pixel3 m;
        for (int k = 0; k < 3; ++k)
            m.v[k] = st.amplify(g.v[k]);
        GlowQuad c;
        int w;
        VL_GlowBgndWeight(sampler, GlowDetail::luminance(m), c, w);
        tinted(st, c, w, s, out);
    }
};

/// Inner glow: darkens the source where the glow is weak.
struct GlowEffect_InnerGlow {
    static constexpr bool background = false;
    static constexpr double spreadPoints[3] = { 100.0, 50.0, 5.0 };
    using Pixel3 = GlowDetail::Pixel3;

    /// 0x8000 - (x * str) >> 15, flooring towards minus infinity, capped at 0xFFFF.
    static int darken(const GlowPaintState& st, int x)
    {
        return GlowDetail::A::cap(0x8000 + ((-x * st.str) >> 15));
    }
    static void tinted(
        const GlowPaintState& st, const GlowQuad& c, int w, const Pixel3& s, Pixel3& out)
    {
        for (int k = 0; k < 3; ++k)
            out.v[k]
                = darken(st, ((((0x8000 - GlowDetail::channel(c, k)) * w) >> 15) * s.v[k]) >> 15);
    }
    static void paint(const GlowPaintState& st, const Pixel3& s, const Pixel3& g, Pixel3& out)
    {
        for (int k = 0; k < 3; ++k)
            out.v[k] = darken(st, (s.v[k] * st.amplify(0x8000 - g.v[k])) >> 15);
    }
    template <typename Sampler>
    static void paintc(
        const GlowPaintState& st, Sampler& sampler, const Pixel3& s, const Pixel3& g, Pixel3& out)
    {
        GlowQuad c;
        int w;
        VL_GlowColourWeight(st, sampler, 0x8000 - GlowDetail::luminance(g), c, w);
        tinted(st, c, w, s, out);
    }
    template <typename Sampler>
    static void paintcBgnd(
        const GlowPaintState& st, Sampler& sampler, const Pixel3& s, const Pixel3& g, Pixel3& out)
    {
        Pixel3 m;
        for (int k = 0; k < 3; ++k)
            m.v[k] = st.amplify(0x8000 - g.v[k]);
        GlowQuad c;
        int w;
        VL_GlowBgndWeight(sampler, GlowDetail::luminance(m), c, w);
        tinted(st, c, w, s, out);
    }
};

/// One glow kind painted with one kind of colour source. The painter owns its sampler; `setup`
/// replaces it. Copies take the numbers but not the sampler, so each sampler is deleted once.
template <typename Effect, typename Sampler> class TGlowPainter {
public:
    using SamplerType = Sampler;

    /// The set-up record of one layer: an owned sampler (null when the layer is not
    /// coloured), strength and spread 0..1, and the background colour 0..1.
    struct PaintContext {
        std::unique_ptr<Sampler> sampler;
        double strength = 0.0;
        double spread = 0.0;
        TRgbQuad<double> background { 0.0, 0.0, 0.0, 0.0 };
    };

    TGlowPainter()
    {
        m_spreadCurve.fromPointSet({ 0.0, Effect::spreadPoints[0] },
            { 0.5, Effect::spreadPoints[1] }, { 1.0, Effect::spreadPoints[2] });
    }
    TGlowPainter(const TGlowPainter& other)
        : m_state(other.m_state)
        , m_spreadCurve(other.m_spreadCurve)
    {
    }
    TGlowPainter& operator=(const TGlowPainter& other)
    {
        m_state = other.m_state;
        m_spreadCurve = other.m_spreadCurve;
        return *this;
    }

    /// Takes the record's sampler and derives strength, spread gain and background. Spread
    /// outside 0..1 is limited to it.
    void setup(PaintContext ctx)
    {
        m_sampler = std::move(ctx.sampler);
        m_state.str = VL_CastRealto8000<int>(ctx.strength);
        const double spread = std::clamp(ctx.spread, 0.0, 1.0);
        m_state.gain = 25600 / std::max(1, VL_RealRound(m_spreadCurve.value(spread)));
        GlowQuad bg;
        VL_CastRgbaRealto8000(ctx.background, bg);
        m_state.bg[0] = int(bg.r);
        m_state.bg[1] = int(bg.g);
        m_state.bg[2] = int(bg.b);
    }

    static constexpr bool isBackground() { return Effect::background; }
    /// A sampler that can deliver colours (a pattern or a gradient present, a gradient valid).
    bool hasUsableSource() const { return m_sampler && m_sampler->usable(); }
    /// Places a pattern or gradient at the frame position of a row's first pixel.
    void placeSource(const TPoint2D<int>& at)
    {
        if (hasUsableSource())
            m_sampler->place(at);
    }

    void paint(const GlowQuad& s, const GlowQuad& g, GlowQuad& out) const
    {
        GlowDetail::Pixel3 o;
        Effect::paint(m_state, GlowDetail::channels(s), GlowDetail::channels(g), o);
        GlowDetail::store(o, out);
    }
    /// Grey source and glow, RGB output.
    void paint(unsigned int s, unsigned int g, GlowQuad& out) const
    {
        GlowDetail::Pixel3 o;
        Effect::paint(m_state, GlowDetail::grey(s), GlowDetail::grey(g), o);
        GlowDetail::store(o, out);
    }
    /// The coloured forms need a usable source (`hasUsableSource`).
    void paintc(const GlowQuad& s, const GlowQuad& g, GlowQuad& out)
    {
        GlowDetail::Pixel3 o;
        Effect::paintc(m_state, *m_sampler, GlowDetail::channels(s), GlowDetail::channels(g), o);
        GlowDetail::store(o, out);
    }
    void paintc(unsigned int s, unsigned int g, GlowQuad& out)
    {
        GlowDetail::Pixel3 o;
        Effect::paintc(m_state, *m_sampler, GlowDetail::grey(s), GlowDetail::grey(g), o);
        GlowDetail::store(o, out);
    }
    /// The coloured form that keeps the glow pixel's own colour.
    void paintc_bgnd(const GlowQuad& s, const GlowQuad& g, GlowQuad& out)
    {
        GlowDetail::Pixel3 o;
        Effect::paintcBgnd(
            m_state, *m_sampler, GlowDetail::channels(s), GlowDetail::channels(g), o);
        GlowDetail::store(o, out);
    }

    int strength() const { return m_state.str; }
    int gain() const { return m_state.gain; }
    const Fn::TParabola<double>& spreadCurve() const { return m_spreadCurve; }

private:
    GlowPaintState m_state;
    Fn::TParabola<double> m_spreadCurve;
    std::unique_ptr<Sampler> m_sampler;
};

extern template class TGlowPainter<GlowEffect_Background, SolidColorSamplerPremul>;
extern template class TGlowPainter<GlowEffect_InnerGlow, SolidColorSamplerPremul>;
extern template class TGlowPainter<GlowEffect_OuterGlow, SolidColorSamplerPremul>;
extern template class TGlowPainter<GlowEffect_SoftGlow, SolidColorSamplerPremul>;
extern template class TGlowPainter<GlowEffect_SharpGlow, SolidColorSampler>;
extern template class TGlowPainter<GlowEffect_Background, ColorPatternSampler>;
extern template class TGlowPainter<GlowEffect_InnerGlow, ColorPatternSampler>;
extern template class TGlowPainter<GlowEffect_OuterGlow, ColorPatternSampler>;
extern template class TGlowPainter<GlowEffect_SoftGlow, ColorPatternSampler>;
extern template class TGlowPainter<GlowEffect_SharpGlow, ColorPatternSampler>;
extern template class TGlowPainter<GlowEffect_Background, ColorGradientSampler>;
extern template class TGlowPainter<GlowEffect_InnerGlow, ColorGradientSampler>;
extern template class TGlowPainter<GlowEffect_OuterGlow, ColorGradientSampler>;
extern template class TGlowPainter<GlowEffect_SoftGlow, ColorGradientSampler>;
extern template class TGlowPainter<GlowEffect_SharpGlow, ColorGradientSampler>;

} // namespace VL
