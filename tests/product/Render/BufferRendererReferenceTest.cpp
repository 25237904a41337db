// The conversion kernels against a slow reference that follows the formulas literally, one
// pow per pixel and no tables, over a buffer that holds every kind of count: empty, covered,
// fully covered and clipped. Guards the optimised kernels' bit-identity.

#include "BufferRenderer.h"

#include "DG_RenderingBuffer.h"
#include "OXToneCurve.h"
#include "ProductTestImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace buffer_renderer_reference_test {

using namespace VL;

/// (x + (x >> 8) + 128) >> 8.
int64_t m8(int64_t x) { return (x + (x >> 8) + 128) >> 8; }

// The layout is read from `in` alone, so `out` must share its size, depth and channel order.
// Everything after the level is integer arithmetic, since a result one step off already fails the
// byte comparison.
void referenceConvert(const DG_RenderingBuffer& buffer, const TestImage& in, TestImage& out,
    const RenderColors& colors)
{
    const bool sixteen = in.bitDepth == 16;
    const int64_t full = sixteen ? 32768 : 255;
    const float scaled = colors.colorBoost * 256.0f;
    // Halves round away from zero on both sides, so a boost and its negative have equal strength:
    // -0.37 * 256 = -94.72 becomes -95 and b = 95. The sign lives on in `lighten`.
    const int64_t rounded
        = int64_t(scaled < 0 ? -std::floor(-scaled + 0.5f) : std::floor(scaled + 0.5f));
    const int64_t b = std::min<int64_t>(std::llabs(rounded), 256);
    const bool lighten = colors.colorBoost >= 0;
    const bool clearBase = colors.transparent && in.hasAlpha;
    const int first = in.hasAlpha && !in.trailingAlpha ? 1 : 0;
    const int at[3] = { first + (in.redFirst ? 0 : 2), first + 1, first + (in.redFirst ? 2 : 0) };
    const int alphaAt = in.trailingAlpha ? 3 : 0;
    const int64_t curve[3] = { colors.curve.r, colors.curve.g, colors.curve.b };
    const int64_t background[3] = { colors.background.r, colors.background.g, colors.background.b };

    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            const uint32_t count = buffer.at(y, x);
            // The cast drops the fraction: count 256 gives level 10, while counts 1 to 5 stay at
            // level 0 and 6 is the first to reach level 1.
            int64_t level = int64_t(10.0 * std::pow(double(count) / 256.0, 0.6));
            int64_t base[3];
            for (int c = 0; c < 3; ++c)
                base[c] = clearBase
                    ? curve[c]
                    : (colors.useSource ? int64_t(in.sample(x, y, at[c])) : background[c]);
            int64_t ab = in.hasAlpha ? int64_t(in.sample(x, y, alphaAt)) : full;
            // The base is copied here because blending at zero coverage is no identity: over a
            // translucent base the curve colour would still weigh full - ab.
            if (level == 0) {
                for (int c = 0; c < 3; ++c)
                    out.setSample(x, y, at[c], uint32_t(base[c]));
                if (in.hasAlpha)
                    out.setSample(x, y, alphaAt, uint32_t(clearBase ? 0 : ab));
                continue;
            }
            int64_t cc[3] = { curve[0], curve[1], curve[2] };
            // A factor k of 256 means unchanged, so the boost starts from nothing at level 256.
            // With b = 128, level 512 gives k = 384, and lightening turns a curve value of 100
            // into 150. Darkening scales the distance from full instead.
            if (level >= 256) {
                level = std::min<int64_t>(level, 32767);
                const int64_t k = (((level - 256) * b) >> 8) + 256;
                for (int64_t& c : cc)
                    c = lighten ? std::min((c * k) >> 8, full)
                                : full - std::min(((full - c) * k) >> 8, full);
            }
            int64_t a = std::min<int64_t>(level, 255);
            if (sixteen) {
                // Scales 0..255 to 0..32768 with both ends exact: 10 gives 1285 and 255 gives
                // (8355968 + 32640) >> 8 = 32768.
                const int64_t t = a * 32768 + 128;
                a = (t + (t >> 8)) >> 8;
            }
            if (clearBase)
                ab = 0;
            for (int c = 0; c < 3; ++c) {
                // The base weighs (1 - a) * ab and the curve colour takes the rest, which is a
                // over an opaque base and full over a cleared one. The shift after each product is
                // part of the result; merging shifts would change the rounding.
                const int64_t v = sixteen
                    ? (((((ab * a) >> 15) - ab + 32768) * cc[c]) >> 15)
                        + (((((32768 - a) * ab) >> 15) * base[c]) >> 15)
                    : m8(m8((255 - a) * ab) * base[c]) + m8((m8(ab * a) - ab + 255) * cc[c]);
                out.setSample(x, y, at[c], uint32_t(v));
            }
            if (in.hasAlpha) {
                const int64_t alpha = sixteen ? 32768 - (((32768 - a) * (32768 - ab)) >> 15)
                                              : 255 - m8((255 - m8(255 * a)) * (255 - ab));
                out.setSample(x, y, alphaAt, uint32_t(alpha));
            }
        }
}

/// Every layout, boost and base over `buffer`, each against the reference.
void expectKernelsMatchReference(const DG_RenderingBuffer& buffer)
{
    const int kW = buffer.width();
    const int kH = buffer.height();
    struct Layout {
        bool redFirst, alpha, trailing;
    };
    const Layout layouts[] = { { true, false, true }, { false, false, true }, { true, true, true },
        { false, true, false } };
    const float boosts[] = { -1.0f, -0.37f, 0.0f, 0.5f, 1.0f };
    for (int depth : { 8, 16 })
        for (const Layout& l : layouts)
            for (float boost : boosts)
                for (int background = 0; background < 3; ++background) {
                    SCOPED_TRACE(testing::Message()
                        << "depth " << depth << " redFirst " << l.redFirst << " alpha " << l.alpha
                        << " trailing " << l.trailing << " boost " << boost << " background "
                        << background);
                    TestImage source(kW, kH, depth, l.redFirst, l.alpha, l.trailing);
                    const int full = depth == 8 ? 255 : 32768;
                    source.fillWith([&](int x, int y, int ch) {
                        return (x * 7919 + y * 104729 + ch * 1299709) % (full + 1);
                    });
                    RenderColors colors;
                    colors.colorBoost = boost;
                    colors.curve = { uint32_t(full), uint32_t(full / 3), 7, 0 };
                    colors.background = { 11, uint32_t(full / 2), uint32_t(full), 0 };
                    // 0 blends over the source, 1 over the background colour, and 2 asks for a
                    // transparent base, which the layouts without alpha must treat like 0.
                    colors.useSource = background != 1;
                    colors.transparent = background == 2;

                    TestImage expected(kW, kH, depth, l.redFirst, l.alpha, l.trailing);
                    // Both results start as copies of the source, so bytes that neither conversion
                    // writes cannot upset the comparison of the whole byte arrays.
                    expected.copyFrom(source);
                    referenceConvert(buffer, source, expected, colors);
                    TestImage got(kW, kH, depth, l.redFirst, l.alpha, l.trailing);
                    got.copyFrom(source);
                    if (depth == 8)
                        renderBuffer8(buffer, source.view(), got.view(), colors, nullptr);
                    else
                        renderBuffer16(buffer, source.view(), got.view(), colors, nullptr);
                    ASSERT_EQ(got.bytes, expected.bytes);
                }
}

TEST(BufferRendererReferenceTest, KernelsMatchTheLiteralFormulas)
{
    constexpr int kW = 37;
    constexpr int kH = 23;
    // Counts from 0 through the clip level up to the top, spread over the image.
    DG_RenderingBuffer buffer(kW, kH);
    uint32_t c = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int i = y * kW + x;
            buffer.at(y, x) = i % 5 == 0 ? 0u : c;
            // The first 400 steps grow by half (0, 7, 17, 32, ...) to sample low counts densely;
            // later ones add a fixed stride. The unsigned arithmetic may wrap, which is well
            // defined and only scatters the counts further.
            c = i < 400 ? c * 3 / 2 + 7 : c + 9000000u;
        }
    buffer.at(0, 1) = 4294967295u;
    expectKernelsMatchReference(buffer);
}

TEST(BufferRendererReferenceTest, EveryLevelBelowTheClipMatchesTheLiteralFormulas)
{
    // Each level's first count and the count before it, and the first clipped ones: the
    // kernels that work unclipped pixels out per level must agree at every level.
    constexpr int kLevels = OXToneCurve::kClipLevel + 4;
    DG_RenderingBuffer buffer(kLevels, 2);
    for (int level = 0; level < kLevels; ++level) {
        const uint32_t first = level == 0 ? 0u : OXToneCurve::threshold(level);
        buffer.at(0, level) = first;
        // Level 0 has no count before it, and 0u - 1 would wrap to the largest count, so it
        // repeats 0.
        buffer.at(1, level) = first > 0 ? first - 1 : 0u;
    }
    expectKernelsMatchReference(buffer);
}

} // namespace
