/*
 * Checks the conversion of count buffers into 8-bit and 16-bit images against results worked out
 * by hand and against properties that must hold across depths, layouts and thread counts. Most
 * tests build a one-row fixture from chosen counts, set its source pixels, render, and then read
 * colours back by logical channel, so the expectations do not depend on memory order. The fixture
 * calls the kernel for its depth directly, so curve and background colours must already be in that
 * depth's scale; the wrapper that converts 8-bit colours is tested separately. Cancelling,
 * threading and rejected images use taller buffers and compare raw bytes.
 */
#include "BufferRenderer.h"

#include "DG_RenderingBuffer.h"
#include "OXToneCurve.h"
#include "ProductTestImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace buffer_renderer_test {

using namespace VL;

using Rgb = std::array<uint32_t, 3>;

/// Counts for levels of interest (the tone curve is tested on its own).
uint32_t countFor(int32_t level) { return level == 0 ? 0 : OXToneCurve::threshold(level); }

/// One-row images of the given layout holding the counts and source colours.
struct Row {
    // The number of counts sets the width of the buffer and both images. `source` and `output` get
    // the same layout, which the kernels require and which lets index() serve both.
    Row(std::vector<uint32_t> counts, int depth, bool redFirst, bool alpha, bool trailing = true)
        : buffer(int(counts.size()), 1)
        , source(int(counts.size()), 1, depth, redFirst, alpha, trailing)
        , output(int(counts.size()), 1, depth, redFirst, alpha, trailing)
    {
        for (size_t i = 0; i < counts.size(); ++i)
            buffer.at(0, int(i)) = counts[i];
    }
    /// Memory index of logical channel c (0 red, 1 green, 2 blue, 3 alpha).
    int index(int c) const
    {
        // A leading alpha pushes the colours up by one place. Channel 3 has a meaningful place
        // only in layouts with alpha; without it the default `trailing` would give 3, past the
        // last colour.
        const int first = source.hasAlpha && !source.trailingAlpha ? 1 : 0;
        if (c == 3)
            return source.trailingAlpha ? 3 : 0;
        if (c == 1)
            return first + 1;
        // Red and blue swap ends with the order: blue (c = 2) lands at first + 2 when red comes
        // first and at first + 0 when it does not.
        return first + ((c == 0) == source.redFirst ? 0 : 2);
    }
    void setSource(int x, Rgb rgb, uint32_t alpha = 0)
    {
        for (int c = 0; c < 3; ++c)
            source.setSample(x, 0, index(c), rgb[c]);
        if (source.hasAlpha)
            source.setSample(x, 0, index(3), alpha);
    }
    // Reads the output image, not the source, so it tells something only after render().
    Rgb colour(int x) const
    {
        return { output.sample(x, 0, index(0)), output.sample(x, 0, index(1)),
            output.sample(x, 0, index(2)) };
    }
    // Unlike setSource(), this does not check for an alpha channel; callers must do so for layouts
    // that may lack one.
    uint32_t alpha(int x) const { return output.sample(x, 0, index(3)); }
    void render(const RenderColors& colors, OXProgress* watch = nullptr)
    {
        if (source.bitDepth == 8)
            renderBuffer8(buffer, source.view(), output.view(), colors, watch);
        else
            renderBuffer16(buffer, source.view(), output.view(), colors, watch);
    }

    DG_RenderingBuffer buffer;
    TestImage source;
    TestImage output;
};

// The colours pass through unscaled, so 16-bit rows need values on the 0..32768 scale. `useSource`
// and `transparent` keep their defaults, and tests that expect the source below the curve colour
// rely on that. The default boost of -1 darkens fully but has no effect up to level 256.
RenderColors colours(Rgb curve, Rgb background = { 0, 0, 0 }, float boost = -1.0f)
{
    RenderColors c;
    c.curve = { curve[0], curve[1], curve[2], 0 };
    c.background = { background[0], background[1], background[2], 0 };
    c.colorBoost = boost;
    return c;
}

TEST(BufferRendererTest, EightBitBlendsByHand)
{
    // Count 256: L = 10, coverage 10 of 255 over an opaque source (200, 100, 50) with curve
    // (0, 0, 64): m(245 * 255) = 245; red m(245 * 200) = 192, green m(245 * 100) = 96, blue
    // m(245 * 50) + m(m(255 * 10) * 64) = 48 + 3 = 51.
    Row row({ 0, 256 }, 8, true, false);
    row.setSource(0, { 200, 100, 50 });
    row.setSource(1, { 200, 100, 50 });
    row.render(colours({ 0, 0, 64 }));
    EXPECT_EQ(row.colour(0), (Rgb { 200, 100, 50 })) << "count 0 keeps the source";
    EXPECT_EQ(row.colour(1), (Rgb { 192, 96, 51 }));

    // Cases where m's rounding constant decides: m(22 * 29) = m(638) = 768 >> 8 = 3, and
    // with a = 127 over alpha 254: 255 - m(128 * 1) = 255 - 1 = 254.
    Row edge({ countFor(22), countFor(127) }, 8, true, true);
    edge.setSource(0, { 0, 0, 0 }, 255);
    edge.setSource(1, { 0, 0, 0 }, 254);
    edge.render(colours({ 29, 0, 0 }));
    EXPECT_EQ(edge.colour(0), (Rgb { 3, 0, 0 }));
    EXPECT_EQ(edge.alpha(1), 254u);
}

TEST(BufferRendererTest, SixteenBitBlendsByHand)
{
    // Coverage 10 at 16 bits: x = 10 * 32768 + 128, (x + (x >> 8)) >> 8 = 1285; the curve
    // (0, 0, 64) is (0, 0, 8224). red (31483 * 20000) >> 15 = 19215, green 9607, blue
    // (1285 * 8224) >> 15 = 322.
    Row row({ 0, 256 }, 16, true, false);
    row.setSource(0, { 20000, 10000, 0 });
    row.setSource(1, { 20000, 10000, 0 });
    row.render(colours({ 0, 0, 8224 }));
    EXPECT_EQ(row.colour(0), (Rgb { 20000, 10000, 0 }));
    // The 16-bit shifts drop the fraction: the exact quotients are about 19215.7, 9607.8 and
    // 322.5, so rounding to nearest would fail red and green.
    EXPECT_EQ(row.colour(1), (Rgb { 19215, 9607, 322 }));
}

TEST(BufferRendererTest, OpaqueBaseIsCurveColourOverBaseByCoverage)
{
    // In words: with an opaque base the result is the curve colour over the base with opacity
    // a / 255; the integer shortcuts stay within one step of that.
    const Rgb curve { 250, 30, 128 };
    std::vector<uint32_t> counts;
    // Steps of 3 reach 255 exactly, so both no coverage and full coverage are included; the loop
    // below recovers the level as x * 3.
    for (int l = 0; l <= 255; l += 3)
        counts.push_back(countFor(l));
    Row row(counts, 8, false, false);
    for (int x = 0; x < int(counts.size()); ++x)
        row.setSource(x, { uint32_t(x * 7 % 256), uint32_t(255 - x), uint32_t(x * 31 % 256) });
    row.render(colours(curve));
    for (int x = 0; x < int(counts.size()); ++x) {
        const double a = x * 3;
        const Rgb got = row.colour(x);
        for (int c = 0; c < 3; ++c) {
            const double base = row.source.sample(x, 0, row.index(c));
            const double expected = (base * (255 - a) + curve[c] * a) / 255;
            // The kernel rounds twice for the base part and once more for the curve part, so it
            // may differ from the exact blend, but by no more than one step.
            EXPECT_NEAR(got[c], expected, 1.0) << "level " << a << " channel " << c;
        }
    }
}

TEST(BufferRendererTest, BackgroundChoices)
{
    const uint32_t half = countFor(128);
    struct Case {
        const char* name;
        bool alpha;
        bool useSource;
        bool transparent;
        // At count 0 a transparent base shows the curve colour with alpha 0, not black and not the
        // source colour.
        Rgb empty; // colour at count 0
        uint32_t emptyAlpha;
        uint32_t halfAlpha;
    };
    // The alpha entries of the two cases without an alpha channel are placeholders that the checks
    // below skip. A background colour replaces only the colour: the source's alpha of 200 still
    // counts.
    const Case cases[] = {
        // Half coverage over alpha 200: 255 - m((255 - 128) * 55) = 255 - 27.
        { "source", true, true, false, { 10, 20, 30 }, 200, 228 },
        { "background colour", true, false, false, { 1, 2, 3 }, 200, 228 },
        // Over a transparent base the alpha is the coverage.
        { "transparent", true, true, true, { 90, 80, 70 }, 0, 128 },
        { "transparent colorized", true, false, true, { 90, 80, 70 }, 0, 128 },
        { "transparent ignored without alpha", false, true, true, { 10, 20, 30 }, 0, 0 },
        { "colorized without alpha", false, false, true, { 1, 2, 3 }, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Row row({ 0, half }, 8, true, c.alpha);
        row.setSource(0, { 10, 20, 30 }, 200);
        row.setSource(1, { 10, 20, 30 }, 200);
        RenderColors col = colours({ 90, 80, 70 }, { 1, 2, 3 });
        col.useSource = c.useSource;
        col.transparent = c.transparent;
        row.render(col);
        EXPECT_EQ(row.colour(0), c.empty);
        if (c.alpha) {
            EXPECT_EQ(row.alpha(0), c.emptyAlpha);
            EXPECT_EQ(row.alpha(1), c.halfAlpha);
        }
        if (c.transparent && c.alpha) {
            // With base alpha 0 the curve weight is m(0) - 0 + 255 = 255, so the colour is unmixed
            // even at half coverage and only the alpha carries the coverage.
            EXPECT_EQ(row.colour(1), (Rgb { 90, 80, 70 })) << "pure curve colour";
        }
    }
}

TEST(BufferRendererTest, FullCoverageShowsTheCurveColourEvenOverTranslucentSources)
{
    for (int depth : { 8, 16 }) {
        SCOPED_TRACE(depth);
        const uint32_t full = depth == 8 ? 255 : 32768;
        Row row({ countFor(255) }, depth, true, true);
        // Half alpha would show up in a plain alpha blend. Here the base weight is m((255 - 255) *
        // 127) = 0 and the curve weight m(127 * 255) - 127 + 255 = 255, so neither the source
        // colour nor its alpha is left.
        row.setSource(0, { 3, 4, 5 }, full / 2);
        row.render(colours({ full, 0, full / 4 }));
        EXPECT_EQ(row.colour(0), (Rgb { full, 0, full / 4 }));
        EXPECT_EQ(row.alpha(0), full);
    }
}

TEST(BufferRendererTest, ColourBoostInClippedAreas)
{
    struct Case {
        const char* name;
        float boost;
        int32_t level;
        Rgb expected;
    };
    const Case cases[] = {
        { "no boost", 0.0f, 512, { 100, 50, 0 } },
        // b = 256, k = 512: red (100 * 512) >> 8 = 200.
        { "lighten fully", 1.0f, 512, { 200, 100, 0 } },
        // b = 128, k = 384: red 150, green 75.
        { "lighten half", 0.5f, 512, { 150, 75, 0 } },
        // red 255 - min((155 * 512) >> 8, 255) = 0.
        { "darken fully", -1.0f, 512, { 0, 0, 0 } },
        // b = 128, k = 384: red 255 - ((155 * 384) >> 8) = 23, green 255 - 307 -> 0.
        { "darken half", -0.5f, 512, { 23, 0, 0 } },
        // Just clipped: k = 256 whatever the boost.
        { "at the clip level", 1.0f, 256, { 100, 50, 0 } },
        // A boost that rounds to 0 steps is no boost, on either side.
        { "tiny darken", -0.001f, 4000, { 100, 50, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Row row({ countFor(c.level) }, 8, true, false);
        // Clipped pixels are fully covered, so any trace of this white source in the result would
        // mean the base leaked through.
        row.setSource(0, { 255, 255, 255 });
        row.render(colours({ 100, 50, 0 }, { 0, 0, 0 }, c.boost));
        EXPECT_EQ(row.colour(0), c.expected);
    }
    // The level is capped at 32767 before it is used: the largest count lightens to
    // min((100 * 32767) >> 8, 255) = 255.
    Row top({ 4294967295u }, 8, true, false);
    top.render(colours({ 100, 0, 1 }, { 0, 0, 0 }, 1.0f));
    // Blue is what proves the cap: k = 32767 gives (1 * 32767) >> 8 = 127, while the uncapped
    // level, above 200000, would saturate it at 255. Red reaches 255 either way.
    EXPECT_EQ(top.colour(0), (Rgb { 255, 0, 127 }));
}

TEST(BufferRendererTest, SixteenBitFullCoverageIsFullScale)
{
    Row row({ countFor(255), countFor(300) }, 16, true, false);
    RenderColors c;
    const TRgbQuad<unsigned int> red8 { 255, 0, 0, 0 };
    TRgbQuad<unsigned int> red16;
    // Full red with zero green and blue is left unchanged by lightening and darkening alike, so
    // the clipped pixel at level 300 must match the one at level 255 whatever boost `c` starts
    // with.
    c.curve = VL_CastRgbaFFto8000(red8, red16);
    row.render(c);
    EXPECT_EQ(row.colour(0), (Rgb { 32768, 0, 0 }));
    EXPECT_EQ(row.colour(1), (Rgb { 32768, 0, 0 })) << "darkening keeps full red";
}

TEST(BufferRendererTest, EveryLayoutHoldsTheSameColours)
{
    // Mode 2 and mode 3, without alpha and with leading or trailing alpha: the logical
    // channels agree, only their places differ.
    const std::vector<uint32_t> counts = { 0, 100, 3000, countFor(200), countFor(700) };
    struct Layout {
        bool redFirst, alpha, trailing;
    };
    std::vector<std::vector<uint32_t>> results;
    for (const Layout l : { Layout { true, false, true }, Layout { false, false, true },
             Layout { true, true, true }, Layout { false, true, true },
             Layout { true, true, false }, Layout { false, true, false } }) {
        Row row(counts, 8, l.redFirst, l.alpha, l.trailing);
        // The source alpha is full, so layouts with alpha blend as the opaque ones do and must end
        // at alpha 255, the value entered below for layouts that have none.
        for (int x = 0; x < int(counts.size()); ++x)
            row.setSource(x, { uint32_t(40 * x), 77, uint32_t(250 - 9 * x) }, 255);
        row.render(colours({ 200, 10, 60 }, { 0, 0, 0 }, 0.3f));
        std::vector<uint32_t> logical;
        for (int x = 0; x < int(counts.size()); ++x) {
            const Rgb c = row.colour(x);
            logical.insert(logical.end(), c.begin(), c.end());
            logical.push_back(l.alpha ? row.alpha(x) : 255);
        }
        results.push_back(logical);
    }
    for (size_t i = 1; i < results.size(); ++i)
        EXPECT_EQ(results[i], results[0]) << "layout " << i;
}

TEST(BufferRendererTest, EightAndSixteenBitsAgree)
{
    std::vector<uint32_t> counts;
    // Levels 0 to 294 make 43 pixels and run past the clip level. The source alpha below falls
    // from 255 to 45 and so stays in range.
    for (int l = 0; l < 300; l += 7)
        counts.push_back(countFor(l));
    Row r8(counts, 8, true, true);
    Row r16(counts, 16, true, true);
    for (int x = 0; x < int(counts.size()); ++x) {
        const Rgb s { uint32_t(x * 37 % 256), uint32_t(x * 11 % 256), 128 };
        const uint32_t a = uint32_t(255 - x * 5);
        r8.setSource(x, s, a);
        r16.setSource(x, { VL_CastFFto8000(s[0]), VL_CastFFto8000(s[1]), VL_CastFFto8000(s[2]) },
            VL_CastFFto8000(a));
    }
    const Rgb curve { 240, 100, 16 };
    r8.render(colours(curve, { 0, 0, 0 }, 0.0f));
    r16.render(
        colours({ VL_CastFFto8000(curve[0]), VL_CastFFto8000(curve[1]), VL_CastFFto8000(curve[2]) },
            { 0, 0, 0 }, 0.0f));
    for (int x = 0; x < int(counts.size()); ++x) {
        SCOPED_TRACE(x);
        const Rgb c8 = r8.colour(x);
        const Rgb c16 = r16.colour(x);
        // The depths round differently, since the 8-bit steps add a rounding constant and the
        // 16-bit ones truncate. They can therefore agree only within a tolerance, measured here in
        // 8-bit steps.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(double(c16[c]) / 32768 * 255, double(c8[c]), 1.5) << c;
        EXPECT_NEAR(double(r16.alpha(x)) / 32768 * 255, double(r8.alpha(x)), 1.5);
    }
}

TEST(BufferRendererTest, WrapperCastsColoursForSixteenBits)
{
    Row row({ countFor(255) }, 16, true, false);
    // Row::render() would bypass the wrapper, so it is called directly. It takes curve colours on
    // the 8-bit scale for both depths: 128 becomes (4194432 + 16384) >> 8 = 16448, and values
    // above 255 are limited first.
    renderBuffer(row.buffer, row.source.view(), row.output.view(),
        colours({ 255, 128, 300 }, { 0, 0, 0 }, 0.0f), nullptr);
    // 128 -> 16448; 300 counts as 255.
    EXPECT_EQ(row.colour(0), (Rgb { 32768, 16448, 32768 }));

    Row row8({ countFor(255) }, 8, true, false);
    renderBuffer(row8.buffer, row8.source.view(), row8.output.view(),
        colours({ 255, 128, 300 }, { 0, 0, 0 }, 0.0f), nullptr);
    EXPECT_EQ(row8.colour(0), (Rgb { 255, 128, 255 }));
}

TEST(BufferRendererTest, CancelStopsAfterTheCurrentRow)
{
    DG_RenderingBuffer buffer(3, 4);
    TestImage source(3, 4, 8, true, false);
    source.fillWith([](int, int, int) { return 9; });
    TestImage output(3, 4, 8, true, false);
    const std::vector<uint8_t> untouched = output.bytes;
    RecordingProgress watch;
    watch.cancelAfter = 1;
    renderBuffer8(buffer, source.view(), output.view(), colours({ 1, 2, 3 }), &watch);
    // Progress is started once, with the number of rows as its total.
    EXPECT_EQ(watch.starts, std::vector<int32_t>({ 4 }));
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(output.sample(x, 0, 0), 9u);
    // The comparison starts one stride in, so it covers the three remaining rows including any
    // padding.
    const size_t firstRow = size_t(output.stride);
    EXPECT_TRUE(std::equal(output.bytes.begin() + ptrdiff_t(firstRow), output.bytes.end(),
        untouched.begin() + ptrdiff_t(firstRow)));
}

TEST(BufferRendererThreadedTest, SharedRowsGiveTheSerialPixels)
{
    // Counts from nothing to clipped over a source with translucent alpha: every row shared
    // out among threads comes out as the serial conversion writes it.
    constexpr int kW = 29;
    constexpr int kH = 41;
    DG_RenderingBuffer buffer(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            buffer.at(y, x) = uint32_t(x * y) * 977u + uint32_t(y) * 13u;
    for (int depth : { 8, 16 }) {
        SCOPED_TRACE(depth);
        TestImage source(kW, kH, depth, false, true, false);
        source.fillWith([](int x, int y, int c) { return (x * 31 + y * 7 + c * 50) % 256; });
        const RenderColors colors = colours({ 90, 200, 30 }, { 10, 20, 30 }, 0.4f);
        TestImage serial(kW, kH, depth, false, true, false);
        renderBuffer(buffer, source.view(), serial.view(), colors, nullptr, 1);
        // 41 rows divide evenly by neither 3 nor 8, so the threads cannot all get equal shares and
        // a row lost or done wrongly at a boundary would show.
        for (int threads : { 3, 8 }) {
            SCOPED_TRACE(threads);
            TestImage shared(kW, kH, depth, false, true, false);
            renderBuffer(buffer, source.view(), shared.view(), colors, nullptr, threads);
            EXPECT_TRUE(shared.bytes == serial.bytes);
        }
    }
}

TEST(BufferRendererTest, MismatchedOrInvalidImagesAreLeftAlone)
{
    DG_RenderingBuffer buffer(3, 2);
    TestImage source(3, 2, 8, true, false);
    TestImage wrongSize(4, 2, 8, true, false);
    TestImage wrongLayout(3, 2, 8, false, false);
    TestImage ok(3, 2, 8, true, false);
    const std::vector<uint8_t> before = wrongSize.bytes;
    renderBuffer8(buffer, source.view(), wrongSize.view(), colours({ 1, 2, 3 }), nullptr);
    EXPECT_EQ(wrongSize.bytes, before);
    const std::vector<uint8_t> layoutBefore = wrongLayout.bytes;
    renderBuffer8(buffer, source.view(), wrongLayout.view(), colours({ 1, 2, 3 }), nullptr);
    EXPECT_EQ(wrongLayout.bytes, layoutBefore);
    const std::vector<uint8_t> okBefore = ok.bytes;
    // Both images are 8-bit and match each other, so only the kernel's own depth check can refuse
    // them; writing two bytes per sample would overrun the rows.
    renderBuffer16(buffer, source.view(), ok.view(), colours({ 1, 2, 3 }), nullptr);
    EXPECT_EQ(ok.bytes, okBefore) << "depth differs from the kernel's";
    OXImageView invalid = ok.view();
    // Only the view loses its pixels; `ok` keeps its own bytes, so the wrapper has to notice the
    // null pointer before it writes.
    invalid.bits = nullptr;
    renderBuffer(buffer, source.view(), invalid, colours({ 1, 2, 3 }), nullptr);
    EXPECT_EQ(ok.bytes, okBefore);
}

} // namespace
