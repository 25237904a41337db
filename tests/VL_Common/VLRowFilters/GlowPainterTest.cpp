/*
 * Drives the glow painters one pixel at a time in fixed point, where 32768 stands for 1.0, and
 * compares the results with numbers worked out by hand. `painter` builds a painter and configures
 * it through `setup`; the paint helpers then call one of its three pixel forms with a source and a
 * glow pixel. The table covers the arithmetic of the effects, while the later tests cover limits
 * on the settings, the grey forms, gradient lookup, and which colour sources count as usable.
 */
#include "GlowPainter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace glow_painter_test {
using namespace VL;

// 0.8 * 32768 is 26214.4, yet 26215 is expected, so rounding to nearest would break the strength 0
// case.
constexpr TRgbQuad<double> kWarmBackground { 1.0, 0.8, 0.5, 1.0 }; // (32768, 26215, 16384)
// With zero colour channels, the soft glow cases show just the 32768 offset plus the glow term.
constexpr TRgbQuad<double> kBlackBackground { 0.0, 0.0, 0.0, 1.0 };

// Alpha matters for the sampler colours; the checks on painted pixels compare red, green and blue
// alone.
GlowQuad q(unsigned r, unsigned g, unsigned b, unsigned a = 0) { return { r, g, b, a }; }

/// A painter set up with the given strength, spread, background and optional sampler.
template <typename Effect, typename Sampler>
std::unique_ptr<TGlowPainter<Effect, Sampler>> painter(double strength, double spread,
    TRgbQuad<double> background, std::unique_ptr<Sampler> sampler = nullptr)
{
    // `Sampler` can be deduced only from a sampler argument, so callers that pass none must name
    // both template arguments.
    auto p = std::make_unique<TGlowPainter<Effect, Sampler>>();
    typename TGlowPainter<Effect, Sampler>::PaintContext ctx;
    ctx.sampler = std::move(sampler);
    ctx.strength = strength;
    ctx.spread = spread;
    ctx.background = background;
    // The context holds the sampler in a `unique_ptr`, so it has to be moved; from here on the
    // painter owns the sampler.
    p->setup(std::move(ctx));
    return p;
}

// The opacity is separate from the colour's own alpha: the half opacity case keeps alpha at 32768
// and passes 16448 here.
std::unique_ptr<SolidColorSamplerPremul> premul(GlowQuad colour, unsigned alpha)
{
    return std::make_unique<SolidColorSamplerPremul>(colour, alpha);
}

using Background = TGlowPainter<GlowEffect_Background, SolidColorSamplerPremul>;
using Soft = TGlowPainter<GlowEffect_SoftGlow, SolidColorSamplerPremul>;
using Sharp = TGlowPainter<GlowEffect_SharpGlow, SolidColorSampler>;
using Outer = TGlowPainter<GlowEffect_OuterGlow, SolidColorSamplerPremul>;
using Inner = TGlowPainter<GlowEffect_InnerGlow, SolidColorSamplerPremul>;

struct PixelCase {
    const char* name;
    // Deferred, so each painter is built inside the running test and not during static
    // initialisation of the table.
    std::function<GlowQuad()> run;
    GlowQuad expected;
};

// `auto&&` takes both a named painter and a temporary one, which lives until the call has
// returned.
GlowQuad paintRgb(auto&& p, GlowQuad s, GlowQuad g)
{
    GlowQuad out { 0, 0, 0, 0 };
    p->paint(s, g, out);
    return out;
}

// Takes the tint from the sampler, so the painter needs a usable source. The glow counts through
// its luminance: (32768, 0, 16384) enters as 11648.
GlowQuad paintColoured(auto&& p, GlowQuad s, GlowQuad g)
{
    GlowQuad out { 0, 0, 0, 0 };
    p->paintc(s, g, out);
    return out;
}

// Tints from the glow's own channels instead of its luminance; for the same input blue ends at
// 10560 here, against 7507 with `paintColoured`.
GlowQuad paintGlowColoured(auto&& p, GlowQuad s, GlowQuad g)
{
    GlowQuad out { 0, 0, 0, 0 };
    p->paintc_bgnd(s, g, out);
    return out;
}

// Each expectation is worked out by hand from the painter formulas; the comments give the
// steps that matter (floors of negative shifts, caps, the 12x weight limit).
const PixelCase kCases[] = {
    { "background at full strength copies the glow",
        [] {
            // The result is background + (glow - background) * strength, so strength 1 leaves the
            // glow. The source (5, 6, 7) plays no part.
            return paintRgb(
                painter<GlowEffect_Background, SolidColorSamplerPremul>(1.0, 0.0, kWarmBackground),
                q(5, 6, 7), q(1000, 20000, 32768));
        },
        q(1000, 20000, 32768) },
    { "background at strength 0 is the background colour",
        [] {
            return paintRgb(
                painter<GlowEffect_Background, SolidColorSamplerPremul>(0.0, 0.0, kWarmBackground),
                q(5, 6, 7), q(1000, 20000, 32768));
        },
        q(32768, 26215, 16384) },
    { "background at half strength floors towards minus infinity",
        // 26215 + floor(-26215 * 16384 / 32768) = 26215 - 13108
        [] {
            // The odd product makes this case tell: -13107.5 floors to -13108, while truncation
            // towards zero would give 13108 as the result.
            return paintRgb(
                painter<GlowEffect_Background, SolidColorSamplerPremul>(0.5, 0.0, kWarmBackground),
                q(0, 0, 0), q(0, 0, 0));
        },
        q(16384, 13107, 8192) },
    { "background tinted by a solid colour through the glow's luminance",
        // t = Y(32768, 0, 16384) = 11648, w = 11648; red 11648 + floor(21120 * 11648 / 32768)
        [] {
            // Green and blue move towards 0: 11648 + floor(-11648 * 11648 / 32768) = 11648 - 4141
            // = 7507.
            return paintColoured(painter<GlowEffect_Background>(1.0, 0.0, kWarmBackground,
                                     premul(q(32768, 0, 0, 32768), 32768)),
                q(0, 0, 0), q(32768, 0, 16384));
        },
        q(19155, 7507, 7507) },
    { "background tinted keeping the glow's own colour",
        // w = 11648; blue 16384 + (-16384 * 11648 >> 15) = 16384 - 5824
        [] {
            // Red already equals the tint and green is 0 in both, so blue alone moves.
            return paintGlowColoured(painter<GlowEffect_Background>(1.0, 0.0, kWarmBackground,
                                         premul(q(32768, 0, 0, 32768), 32768)),
                q(0, 0, 0), q(32768, 0, 16384));
        },
        q(32768, 0, 10560) },
    { "soft glow at strength 0 is background plus 0x8000, capped",
        [] {
            // Red would be 32768 + 32768 = 65536, one past the 16-bit range, hence the cap. Source
            // and glow drop out at strength 0.
            return paintRgb(
                painter<GlowEffect_SoftGlow, SolidColorSamplerPremul>(0.0, 0.0, kWarmBackground),
                q(100, 200, 300), q(400, 500, 600));
        },
        q(0xFFFF, 58983, 49152) },
    { "soft glow without spread adds the glow less the source",
        [] {
            // Red is 32768 + 20000 - 10000 = 42768; a glow below the source falls under the
            // offset, as green does with 27768.
            return paintRgb(
                painter<GlowEffect_SoftGlow, SolidColorSamplerPremul>(1.0, 0.0, kBlackBackground),
                q(10000, 10000, 10000), q(20000, 5000, 10000));
        },
        q(42768, 27768, 32768) },
    { "soft glow at full spread stretches 20x around mid grey and clamps",
        // stretch(16484) = 16384 + (5120 * 100 >> 8) = 18384; stretch(0) clamps to 0
        [] {
            // The clamp comes before the offset is added: green ends at 0 + 32768, not at a
            // negative sum cut to 0.
            return paintRgb(
                painter<GlowEffect_SoftGlow, SolidColorSamplerPremul>(1.0, 1.0, kBlackBackground),
                q(0, 0, 0), q(16484, 0, 16384));
        },
        q(51152, 32768, 49152) },
    { "soft glow with a colour source uses the glow's luminance on every channel",
        [] {
            // 32768 + 11648 = 44416 on all three channels: the green source leaves no tint in this
            // effect.
            return paintColoured(painter<GlowEffect_SoftGlow>(1.0, 0.0, kBlackBackground,
                                     premul(q(0, 32768, 0, 32768), 32768)),
                q(0, 0, 0), q(32768, 0, 16384));
        },
        q(44416, 44416, 44416) },
    { "sharp glow without spread is the source less the glow",
        [] {
            // The sign is opposite to the soft glow: red is 32768 + 30000 - 10000 = 52768, blue
            // 32768 - 10000 = 22768.
            return paintRgb(
                painter<GlowEffect_SharpGlow, SolidColorSampler>(1.0, 0.0, kWarmBackground),
                q(30000, 10000, 0), q(10000, 10000, 10000));
        },
        q(52768, 32768, 22768) },
    { "sharp glow differences stay within 0..0xFFFF",
        // gain 512: stretch(32768) = 49152 gives 32768 - 49152 < 0; stretch(0) = -16384 gives 81920
        [] {
            // Blue sits at 16384, the centre of the stretch, so its glow stays put and cancels the
            // equal source.
            return paintRgb(
                painter<GlowEffect_SharpGlow, SolidColorSampler>(1.0, 1.0, kWarmBackground),
                q(0, 32768, 16384), q(32768, 0, 16384));
        },
        q(0, 0xFFFF, 32768) },
    { "outer glow on a white source changes nothing",
        [] {
            // The glow is weighted by 32768 - source, which is 0 here, so the output stays at the
            // neutral 32768 whatever the glow.
            return paintRgb(
                painter<GlowEffect_OuterGlow, SolidColorSamplerPremul>(1.0, 1.0, kWarmBackground),
                q(32768, 32768, 32768), q(32768, 1000, 0));
        },
        q(32768, 32768, 32768) },
    { "outer glow brightens a dark source by the amplified glow",
        // spread 1: a = lim(5120 * 1000 >> 8) = 20000; (24576 * 20000) >> 15 = 15000
        [] {
            // Green meets both limits: 20 * 16384 is cut to 32768, and the sum 32768 + 32768 is
            // then capped at 65535.
            return paintRgb(
                painter<GlowEffect_OuterGlow, SolidColorSamplerPremul>(1.0, 1.0, kWarmBackground),
                q(8192, 0, 0), q(1000, 16384, 0));
        },
        q(47768, 65535, 32768) },
    { "outer glow coloured weight is limited to 12 times the luminance",
        // t = 1000, amplified 20000, 12 t = 12000: w = 12000 on the green channel only
        [] {
            return paintColoured(painter<GlowEffect_OuterGlow>(1.0, 1.0, kWarmBackground,
                                     premul(q(0, 32768, 0, 32768), 32768)),
                q(0, 0, 0), q(1000, 1000, 1000));
        },
        q(32768, 44768, 32768) },
    { "outer glow coloured at half opacity",
        // w = (1000 * 16448) >> 15 = 501
        [] {
            // Spread 0 means no amplification, so the weight starts at 1000, well under the 12000
            // limit, and opacity alone reduces it.
            return paintColoured(painter<GlowEffect_OuterGlow>(1.0, 0.0, kWarmBackground,
                                     premul(q(0, 32768, 0, 32768), 16448)),
                q(0, 0, 0), q(1000, 1000, 1000));
        },
        q(32768, 33269, 32768) },
    { "inner glow on a black source changes nothing",
        [] {
            // The darkening is a product with the source, so a source of 0 gives the neutral 32768
            // for any glow.
            return paintRgb(
                painter<GlowEffect_InnerGlow, SolidColorSamplerPremul>(1.0, 1.0, kWarmBackground),
                q(0, 0, 0), q(0, 1000, 32768));
        },
        q(32768, 32768, 32768) },
    { "inner glow darkens where the glow is weak",
        // a = 32768 - g; 32768 - (s * a >> 15)
        [] {
            // Red has s = a = 32768 and loses everything; green loses 10000 * 16384 >> 15 = 5000;
            // blue has a = 0 and loses nothing.
            return paintRgb(
                painter<GlowEffect_InnerGlow, SolidColorSamplerPremul>(1.0, 0.0, kWarmBackground),
                q(32768, 10000, 10000), q(0, 16384, 32768));
        },
        q(0, 27768, 32768) },
    { "inner glow at half strength floors the darkening",
        // x = 10002 * 16384 >> 15 = 5001; floor(-5001 * 16384 / 32768) = -2501
        [] {
            // Truncating -2500.5 towards zero instead would give 30268.
            return paintRgb(
                painter<GlowEffect_InnerGlow, SolidColorSamplerPremul>(0.5, 0.0, kWarmBackground),
                q(10002, 10002, 10002), q(16384, 16384, 16384));
        },
        q(30267, 30267, 30267) },
    { "inner glow coloured darkens by the colour's complement",
        // e = 32768, w = 32768; red complement 0 leaves red untouched
        [] {
            // Green and blue have complement 32768 and lose the full source: 32768 - 20000 =
            // 12768.
            return paintColoured(painter<GlowEffect_InnerGlow>(1.0, 0.0, kWarmBackground,
                                     premul(q(32768, 0, 0, 32768), 32768)),
                q(20000, 20000, 20000), q(0, 0, 0));
        },
        q(32768, 12768, 12768) },
};

TEST(GlowPainterTest, PaintsHandComputedPixels)
{
    for (const PixelCase& c : kCases) {
        const GlowQuad out = c.run();
        EXPECT_EQ(out.r, c.expected.r) << c.name;
        EXPECT_EQ(out.g, c.expected.g) << c.name;
        EXPECT_EQ(out.b, c.expected.b) << c.name;
    }
}

TEST(GlowPainterTest, SetupDerivesStrengthAndSpreadGain)
{
    struct Case {
        double strength;
        double spread;
        int str;
        int gain;
        // Kept apart because the sharp glow has its own, gentler curve: spread 1 doubles (512 /
        // 256), where the soft glow reaches 20 times.
        int sharpGain;
    };
    // The middle row guards the shape of the curves: neither gain at spread 0.5 lies halfway
    // between its end values.
    const Case cases[] = {
        { 0.0, 0.0, 0, 256, 256 },
        { 0.5, 0.5, 16384, 512, 320 },
        { 1.0, 1.0, 32768, 5120, 512 },
        { 1.5, 2.0, 32768, 5120, 512 }, // limited to 0..1
        { -0.2, -1.0, 0, 256, 256 },
        { 1e12, 0.0, 32768, 256, 256 }, // far past the int range: still full strength
    };
    for (const Case& c : cases) {
        auto soft = painter<GlowEffect_SoftGlow, SolidColorSamplerPremul>(
            c.strength, c.spread, kWarmBackground);
        auto sharp = painter<GlowEffect_SharpGlow, SolidColorSampler>(
            c.strength, c.spread, kWarmBackground);
        // The 1e12 row passes only if the strength is limited before it becomes an integer, since
        // 1e12 * 32768 does not fit an int.
        EXPECT_EQ(soft->strength(), c.str) << c.strength;
        EXPECT_EQ(soft->gain(), c.gain) << c.spread;
        EXPECT_EQ(sharp->gain(), c.sharpGain) << c.spread;
    }
}

TEST(GlowPainterTest, GreyFormsSpreadTheResultOverThreeChannels)
{
    auto bg = painter<GlowEffect_Background, SolidColorSamplerPremul>(1.0, 0.0, kWarmBackground);
    GlowQuad out { 0, 0, 0, 0 };
    // At full strength the background effect returns the glow, so 12345 must appear three times
    // and the source 7 nowhere.
    bg->paint(7u, 12345u, out);
    EXPECT_EQ(out.r, 12345u);
    EXPECT_EQ(out.g, 12345u);
    EXPECT_EQ(out.b, 12345u);

    // Grey glow 1000 with a green source: the luminance of the grey glow is the grey itself.
    auto outer = painter<GlowEffect_OuterGlow>(
        1.0, 1.0, kWarmBackground, premul(q(0, 32768, 0, 32768), 32768));
    // Same numbers as the coloured case in the table: 1000 is amplified to 20000, limited to
    // 12000, and added to green alone.
    outer->paintc(0u, 1000u, out);
    EXPECT_EQ(out.r, 32768u);
    EXPECT_EQ(out.g, 44768u);
    EXPECT_EQ(out.b, 32768u);
}

TEST(GlowPainterTest, GradientPicksItsColourByTheGlowLevel)
{
    // The default gradient runs from opaque red at level 0 to transparent red at the end.
    auto gradient = std::make_unique<ColorGradientSampler>(std::make_unique<VLColorGradient>());
    auto p = painter<GlowEffect_Background>(1.0, 0.0, kWarmBackground, std::move(gradient));
    // Fatal on failure, because the paints below read their colours from this source.
    ASSERT_TRUE(p->hasUsableSource());
    // The source gets its position before the first coloured paint.
    p->placeSource({ 0, 0 });
    // White glow: level 0, full weight, pure red.
    EXPECT_EQ(paintColoured(p, q(0, 0, 0), q(32768, 32768, 32768)).r, 32768u);
    EXPECT_EQ(paintColoured(p, q(0, 0, 0), q(32768, 32768, 32768)).g, 0u);
    // Black glow: level 0x8000 reads the transparent end, so the glow stays black.
    const GlowQuad dark = paintColoured(p, q(0, 0, 0), q(0, 0, 0));
    EXPECT_EQ(dark.r, 0u);
    EXPECT_EQ(dark.g, 0u);
    // A glow brighter than full scale names a negative level, which reads the transparent
    // end too (not the opaque start): the glow passes untinted.
    const GlowQuad bright = paintColoured(p, q(0, 0, 0), q(0xFFFF, 0xFFFF, 0xFFFF));
    // The level is 32768 - 65535 = -32767. Green is the telling channel: opaque red would pull it
    // down from 0xFFFF.
    EXPECT_EQ(bright.r, 0xFFFFu);
    EXPECT_EQ(bright.g, 0xFFFFu);
}

TEST(GlowPainterTest, SourcesThatCannotDeliverColoursAreNotUsable)
{
    // The default gradient counts as usable in the gradient test, so it is the cleared stops that
    // make this one fail.
    auto single = std::make_unique<VLColorGradient>();
    single->clearStops();
    auto oneStop = painter<GlowEffect_OuterGlow>(
        1.0, 0.0, kWarmBackground, std::make_unique<ColorGradientSampler>(std::move(single)));
    EXPECT_FALSE(oneStop->hasUsableSource());

    // A sampler object alone is not enough: this one was never given a pattern.
    auto noPattern = painter<GlowEffect_OuterGlow>(
        1.0, 0.0, kWarmBackground, std::make_unique<ColorPatternSampler>());
    EXPECT_FALSE(noPattern->hasUsableSource());

    // Here the sampler pointer is null, and the query must still answer false.
    auto uncoloured
        = painter<GlowEffect_OuterGlow, SolidColorSamplerPremul>(1.0, 0.0, kWarmBackground);
    EXPECT_FALSE(uncoloured->hasUsableSource());
}

TEST(GlowPainterTest, SetupReplacesTheSamplerAndCopiesLeaveItOut)
{
    auto p = painter<GlowEffect_Background>(
        1.0, 0.0, kWarmBackground, premul(q(32768, 0, 0, 32768), 32768));
    ASSERT_TRUE(p->hasUsableSource());
    // The copy takes over the settings but not the sampler, so it needs its own `setup` before it
    // can paint coloured.
    const TGlowPainter<GlowEffect_Background, SolidColorSamplerPremul> copy(*p);
    EXPECT_FALSE(copy.hasUsableSource());
    EXPECT_EQ(copy.strength(), p->strength());

    // This context carries no sampler. `setup` must drop the old one rather than keep it, and 0.25
    // * 32768 gives the 8192 below.
    Background::PaintContext again;
    again.strength = 0.25;
    p->setup(std::move(again));
    EXPECT_FALSE(p->hasUsableSource());
    EXPECT_EQ(p->strength(), 8192);
}

TEST(GlowPainterTest, OnlyTheBackgroundEffectIsBackground)
{
    // Asked of the type itself, so no painter has to be set up.
    EXPECT_TRUE(Background::isBackground());
    EXPECT_FALSE(Soft::isBackground());
    EXPECT_FALSE(Sharp::isBackground());
    EXPECT_FALSE(Outer::isBackground());
    EXPECT_FALSE(Inner::isBackground());
}

} // namespace
