#include "VLBasePixFormatConverter.h"

#include "ConverterTestSupport_p.h"
#include "PixelFormat.h"
#include "VLErrors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace vl_pix_format_converter_test {
using namespace VL;
using VL::Test::Fmt;
using VL::Test::FormatPtr;
using VL::Test::Row;
using namespace VL::Test::ModeNames;

const VLBasePixFormatConverter& base(const VL::Test::ConverterPtr& converter)
{
    return dynamic_cast<const VLBasePixFormatConverter&>(*converter);
}

// ---- classification and planning ------------------------------------------------------

struct PlanCase {
    const char* name;
    Fmt source;
    Fmt target;
    uint32_t steps;
    /// Output format of each action in order (mode, depth, alpha, premultiplied).
    std::vector<Fmt> outputs;
};

const std::vector<PlanCase>& planCases()
{
    static const std::vector<PlanCase> cases = {
        { "equal formats", { RGB, 8 }, { RGB, 8 }, 0x000, {} },
        { "alpha-less formats ignore their alpha flags", { RGB, 8, false, true, false }, { RGB, 8 },
            0x000, {} },
        { "RGB to BGR", { RGB, 8 }, { BGR, 8 }, 0x020, { { BGR, 8 } } },
        { "alpha dropped by the copy", { RGB, 8, true }, { RGB, 8 }, 0x020, { { RGB, 8 } } },
        { "alpha added", { RGB, 8 }, { RGB, 8, true }, 0x001, { { RGB, 8, true } } },
        { "alpha moved to the front", { RGB, 8, true }, { RGB, 8, true, false, false }, 0x020,
            { { RGB, 8, true, false, false } } },
        { "depth up then alpha", { RGB, 8 }, { RGB, 16, true }, 0x009,
            { { RGB, 16 }, { RGB, 16, true } } },
        { "depth down reorders", { BGR, 16, true }, { RGB, 8, true }, 0x010, { { RGB, 8, true } } },
        { "premultiply after the depth change", { RGB, 8, true }, { RGB, 16, true, true }, 0x00A,
            { { RGB, 16, true }, { RGB, 16, true, true } } },
        { "unpremultiply before the depth change", { RGB, 16, true, true }, { RGB, 8, true }, 0x014,
            { { RGB, 16, true }, { RGB, 8, true } } },
        { "Lab to CMYK through RGB", { LAB, 8 }, { CMYK, 8 }, 0x0C0, { { BGR, 8 }, { CMYK, 8 } } },
        { "grey to Lab", { GREY, 8 }, { LAB, 8 }, 0x040, { { LAB, 8 } } },
        { "HSV to YCbCr at 16 bits", { HSV, 8 }, { YCC, 16 }, 0x0C8,
            { { HSV, 16 }, { BGR, 16 }, { YCC, 16 } } },
        { "Lab 16 to indexed", { LAB, 16 }, { IDX, 8 }, 0x450,
            { { BGR, 16 }, { BGR, 8 }, { IDX, 8 } } },
        { "indexed to Lab 16", { IDX, 8 }, { LAB, 16 }, 0x248,
            { { BGR, 8 }, { BGR, 16 }, { LAB, 16 } } },
        { "indexed to indexed", { IDX, 8, true }, { IDX, 8, true, false, false }, 0x100,
            { { IDX, 8, true, false, false } } },
        { "indexed alpha dropped", { IDX, 8, true }, { IDX, 8 }, 0x100, { { IDX, 8 } } },
        { "indexed alpha added through RGB", { IDX, 8 }, { IDX, 8, true }, 0x601,
            { { BGR, 8 }, { BGR, 8, true }, { IDX, 8, true } } },
        { "indexed premultiplied to straight", { IDX, 8, true, true }, { IDX, 8, true }, 0x604,
            { { BGR, 8, true, true }, { BGR, 8, true }, { IDX, 8, true } } },
        { "RGB without alpha to indexed with alpha", { RGB, 8 }, { IDX, 8, true }, 0x401,
            { { RGB, 8, true }, { IDX, 8, true } } },
        { "Lab with alpha to RGB without", { LAB, 8, true }, { RGB, 8 }, 0x040, { { RGB, 8 } } },
        { "mode change before the added alpha", { LAB, 8 }, { RGB, 16, true }, 0x049,
            { { LAB, 16 }, { RGB, 16 }, { RGB, 16, true } } },
    };
    return cases;
}

TEST(PixFormatConverterTest, ClassifiesPairsAndPlansActionsInExecutionOrder)
{
    for (const PlanCase& c : planCases()) {
        SCOPED_TRACE(c.name);
        const FormatPtr source = VL::Test::makeFormat(c.source);
        const FormatPtr target = VL::Test::makeFormat(c.target);
        EXPECT_EQ(VLBasePixFormatConverter::classifyConversion(*source, *target), c.steps);
        VLE_ERROR_CODE built = VLE_UNKNOWN_EXCEPTION;
        const VL::Test::ConverterPtr converter = VL::Test::makeConverter(*source, *target, &built);
        ASSERT_EQ(built, VLE_SUCCESS);
        const auto& script = base(converter).getScript();
        EXPECT_TRUE(script.isReady());
        EXPECT_EQ(script.getSteps(), c.steps);
        const auto& actions = script.getActions();
        ASSERT_EQ(actions.size(), c.outputs.size());
        const PixelFormat* previous = source;
        for (std::size_t i = 0; i < actions.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "action " << i);
            const Fmt& e = c.outputs[i];
            const PixelFormat& out = *actions[i].formatOut;
            EXPECT_EQ(out.mode(), e.mode);
            EXPECT_EQ(out.bitDepth(), e.depth);
            EXPECT_EQ(out.hasAlpha(), e.alpha);
            if (e.alpha) {
                EXPECT_EQ(out.premulAlpha(), e.premul);
                EXPECT_EQ(out.trailingAlpha(), e.trailing);
            }
            // Each action reads what the previous one wrote.
            EXPECT_TRUE(actions[i].formatIn->equals(*previous, false));
            previous = actions[i].formatOut;
        }
    }
}

// Every pair of valid formats: equal depths always convert; a depth change to or from
// reals has no routine (35) although canConvert answers true.
struct Sweep {
    std::vector<Fmt> formats;
    Sweep()
    {
        for (VLE_DIB_MODE mode : { GREY, RGB, BGR, LAB, CMYK, YCC, HSV })
            for (uint8_t depth : { 8, 16, 32, 64 })
                for (const Fmt& a : { Fmt { mode, depth }, Fmt { mode, depth, true },
                         Fmt { mode, depth, true, false, false }, Fmt { mode, depth, true, true } })
                    formats.push_back(a);
        formats.push_back({ IDX, 8 });
        formats.push_back({ IDX, 8, true });
        formats.push_back({ IDX, 8, true, true, false });
    }
};

/// White or black in a direct mode, at full scale F.
std::vector<std::pair<VLE_DIB_COLOR_CHANNEL, double>> neutral(
    VLE_DIB_MODE mode, int depth, bool white)
{
    const double f = VL::Test::fullScale(depth);
    const double v = white ? f : 0.0;
    const double labZero = f * 128.0 / 255.9960937;
    const double half = depth == 8 ? 128.0 : f / 2;
    switch (mode) {
    case GREY:
        return { { VLE_CH_GREY, v } };
    case RGB:
    case BGR:
        return { { VLE_CH_RED, v }, { VLE_CH_GREEN, v }, { VLE_CH_BLUE, v } };
    case LAB:
        return { { VLE_CH_L, v }, { VLE_CH_A, labZero }, { VLE_CH_B, labZero } };
    case CMYK:
        return { { VLE_CH_C, v }, { VLE_CH_M, v }, { VLE_CH_Y, v }, { VLE_CH_K, v } };
    case YCC:
        return { { VLE_CH_YY, v }, { VLE_CH_CB, half }, { VLE_CH_CR, half } };
    default:
        return { { VLE_CH_H, 0.0 }, { VLE_CH_S, 0.0 }, { VLE_CH_V, v } };
    }
}

/// Hue says nothing about a grey, and the ink ratios and saturation nothing about black.
bool meaningful(VLE_DIB_COLOR_CHANNEL channel, bool white)
{
    switch (channel) {
    case VLE_CH_H:
        return false;
    case VLE_CH_S:
    case VLE_CH_C:
    case VLE_CH_M:
    case VLE_CH_Y:
        return white;
    default:
        return true;
    }
}

TEST(PixFormatConverterTest, EveryPairKeepsWhiteBlackAndOpaque)
{
    const Sweep sweep;
    const VL::Test::PalettePtr palette = VL::Test::greyPalette();
    int converted = 0;
    for (const Fmt& s : sweep.formats) {
        for (const Fmt& t : sweep.formats) {
            SCOPED_TRACE(VL::Test::describe(s) + " -> " + VL::Test::describe(t));
            const int sDepth = s.depth;
            const int tDepth = t.depth;
            Row source(s, 2, palette);
            Row target(t, 2, palette);
            VLE_ERROR_CODE built = VLE_UNKNOWN_EXCEPTION;
            VL::Test::ConverterPtr converter
                = VL::Test::makeConverter(source.format(), target.format(), &built);
            EXPECT_TRUE(converter->canConvert(source.format(), target.format()));
            if (sDepth != tDepth && (sDepth == 64 || tDepth == 64)) {
                EXPECT_EQ(built, VLE_NO_CONVERSION_PATH);
                EXPECT_EQ(converter->convertRow(source.at(0), target.at(0), 2), VLE_NOT_READY);
                continue;
            }
            ASSERT_EQ(built, VLE_SUCCESS);

            // Pixel 0 white, pixel 1 black; alpha opaque; the target's alpha starts at a
            // third of full scale so that keeping it is told apart from writing it.
            const double sf = VL::Test::fullScale(sDepth);
            const double tf = VL::Test::fullScale(tDepth);
            const double kept = tDepth == 64 ? 1.0 / 3 : std::floor(tf / 3);
            for (int i = 0; i < 2; ++i) {
                if (s.mode == IDX)
                    source.set(i, VLE_CH_GREY, i == 0 ? 255 : 0);
                else
                    for (const auto& [channel, value] : neutral(s.mode, sDepth, i == 0))
                        source.set(i, channel, value);
                if (s.alpha)
                    source.set(i, VLE_CH_ALPHA, sf);
                if (t.alpha)
                    target.set(i, VLE_CH_ALPHA, kept);
            }
            ASSERT_EQ(converter->convertRow(source.at(0), target.at(0), 2), VLE_SUCCESS);
            ++converted;

            // 8-bit Lab and YCbCr hold neutral chroma only to half a step; Lab to RGB at 8
            // and 16 bits interpolates between 21 nodes per channel, whose nodes next to
            // black and white lie outside the RGB gamut and are clipped.
            const bool interpolatedLab = s.mode == LAB && sDepth != 32 && sDepth != 64;
            const double tolerance = tf * (interpolatedLab ? 0.05 : 0.02);
            for (int i = 0; i < 2; ++i) {
                SCOPED_TRACE(i == 0 ? "white" : "black");
                if (t.mode == IDX) {
                    EXPECT_NEAR(
                        target.get(i, VLE_CH_GREY), i == 0 ? 255 : 0, 255 * (tolerance / tf));
                } else {
                    for (const auto& [channel, value] : neutral(t.mode, tDepth, i == 0)) {
                        if (meaningful(channel, i == 0)) {
                            EXPECT_NEAR(target.get(i, channel), value, tolerance)
                                << "channel " << channel;
                        }
                    }
                }
                if (t.alpha) {
                    // Straight targets keep their alpha when the source has none.
                    const bool keeps = !s.alpha && !t.premul && t.mode != IDX;
                    EXPECT_EQ(target.get(i, VLE_CH_ALPHA), keeps ? kept : tf);
                }
            }
        }
    }
    // 115 formats: every pair except the 2 x 28 x 87 depth changes to or from reals.
    EXPECT_EQ(converted, 115 * 115 - 2 * 28 * 87);
}

// ---- building ---------------------------------------------------------------------------

TEST(PixFormatConverterTest, BuildingAnEqualPairAgainKeepsTheScript)
{
    const FormatPtr source = VL::Test::makeFormat({ LAB, 8 });
    const FormatPtr target = VL::Test::makeFormat({ CMYK, 8 });
    const FormatPtr other = VL::Test::makeFormat({ RGB, 8 });
    VL::Test::ConverterPtr converter = VL::Test::makeConverter(*source, *target);
    const auto& script = base(converter).getScript();
    const PixelFormat* firstInput = script.getActions().at(0).formatIn;
    EXPECT_EQ(converter->build(*source, *target), VLE_SUCCESS);
    ASSERT_EQ(script.getActions().size(), 2u);
    EXPECT_EQ(script.getActions()[0].formatIn, firstInput);

    ASSERT_EQ(converter->build(*source, *other), VLE_SUCCESS);
    EXPECT_EQ(script.getSteps(), 0x040u);
    EXPECT_EQ(script.getActions().size(), 1u);
}

/// A format that reports itself invalid; everything else is the wrapped format's.
class InvalidFormat final : public PixelFormat {
public:
    explicit InvalidFormat(const PixelFormat& real)
        : m_real(real)
    {
    }
    VLE_SYS_COMPONENT id() const override { return VLC_PIXEL_FORMAT; }
    PixelFormat* clone() const override { return nullptr; }
    VLE_ERROR_CODE copy(const PixelFormat&) override { return VLE_NOT_IMPLEMENTED; }
    bool sameBitsPP(const PixelFormat& o) const override { return m_real.sameBitsPP(o); }
    bool equals(const PixelFormat& o, bool m) const override { return m_real.equals(o, m); }
    bool isValid() const override { return false; }
    uint32_t bitsPP() const override { return m_real.bitsPP(); }
    uint32_t planesNum() const override { return m_real.planesNum(); }
    uint32_t colorPlanesNum() const override { return m_real.colorPlanesNum(); }
    bool hasChannel(VLE_DIB_COLOR_CHANNEL c) const override { return m_real.hasChannel(c); }
    VLE_ERROR_CODE getColorChannels(VLE_DIB_COLOR_CHANNEL* out) const override
    {
        return m_real.getColorChannels(out);
    }
    VLE_DIB_MODE mode() const override { return m_real.mode(); }
    uint8_t bitDepth() const override { return m_real.bitDepth(); }
    bool hasAlpha() const override { return m_real.hasAlpha(); }
    bool premulAlpha() const override { return m_real.premulAlpha(); }
    bool trailingAlpha() const override { return m_real.trailingAlpha(); }

private:
    const PixelFormat& m_real;
};

TEST(PixFormatConverterTest, RefusedBuildsLeaveTheConverterNotReady)
{
    Row source({ RGB, 8 }, 2);
    Row target({ BGR, 8 }, 2);
    const FormatPtr real64 = VL::Test::makeFormat({ RGB, 64 });
    const InvalidFormat invalid(target.format());

    struct Case {
        const char* name;
        const PixelFormat& target;
        bool canConvert;
    };
    const Case cases[] = {
        { "invalid target format", invalid, false },
        { "no routine for 8 to 64 bits", *real64, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VL::Test::ConverterPtr converter
            = VL::Test::makeConverter(source.format(), target.format());
        ASSERT_EQ(converter->convertRow(source.at(0), target.at(0), 2), VLE_SUCCESS);
        EXPECT_EQ(converter->canConvert(source.format(), c.target), c.canConvert);
        EXPECT_EQ(converter->build(source.format(), c.target), VLE_NO_CONVERSION_PATH);
        // The previous, still matching, script must not run.
        EXPECT_EQ(converter->convertRow(source.at(0), target.at(0), 2), VLE_NOT_READY);
        EXPECT_EQ(converter->convertPixel(source.at(0), target.at(0)), VLE_NOT_READY);
    }
}

TEST(PixFormatConverterTest, CreationReadsItsRecord)
{
    const FormatPtr rgb = VL::Test::makeFormat({ RGB, 8 });
    const FormatPtr bgr = VL::Test::makeFormat({ BGR, 8 });
    const FormatPtr real = VL::Test::makeFormat({ RGB, 64 });
    Row source({ RGB, 8 }, 1);
    Row target({ BGR, 8 }, 1);

    const VL::Test::ConverterPtr empty(VL_CreatePixFormatConverter(rgb, nullptr));
    ASSERT_FALSE(empty.isNull());
    EXPECT_FALSE(base(empty).getScript().isReady());
    EXPECT_EQ(empty->convertPixel(source.at(0), target.at(0)), VLE_NOT_READY);

    const VL::Test::ConverterPtr built(VL_CreatePixFormatConverter(rgb, bgr));
    ASSERT_FALSE(built.isNull());
    source.set(0, { { VLE_CH_RED, 1 }, { VLE_CH_GREEN, 2 }, { VLE_CH_BLUE, 3 } });
    EXPECT_EQ(built->convertPixel(source.at(0), target.at(0)), VLE_SUCCESS);
    EXPECT_EQ(target.get(0, VLE_CH_RED), 1);
    EXPECT_EQ(target.pixel(0)[0], 3); // B, G, R in memory

    // The application refuses a component whose create fails.
    EXPECT_THROW(VL_CreatePixFormatConverter(rgb, real), VLSysException);

    EXPECT_TRUE(built->preservesDepth(*rgb, *real));
    EXPECT_FALSE(built->preservesDepth(*real, *rgb));
}

TEST(PixFormatConverterTest, RegistryHoldsTheFourPlannersCoveringEveryStep)
{
    ASSERT_EQ(VLBasePixFormatConverter::getAtomicAssistantsNum(), 4u);
    const uint32_t masks[] = { 0x007, 0x700, 0x0C0, 0x038 };
    uint32_t all = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const auto* assistant = VLBasePixFormatConverter::getAtomicAssistant(i);
        ASSERT_NE(assistant, nullptr);
        EXPECT_EQ(assistant->handledSteps(), masks[i]);
        EXPECT_EQ(assistant->isAlphaAssistant(), i == 0);
        all |= assistant->handledSteps();
    }
    EXPECT_EQ(all, uint32_t(VLE_CS_ALL));
    EXPECT_EQ(VLBasePixFormatConverter::getAtomicAssistant(4), nullptr);
}

// ---- running ----------------------------------------------------------------------------

TEST(PixFormatConverterTest, CursorsMoveByTheCountExceptForEqualFormats)
{
    struct Case {
        const char* name;
        Fmt source;
        Fmt target;
    };
    const Case cases[] = {
        { "equal formats", { RGB, 8 }, { RGB, 8 } },
        { "one action", { RGB, 8 }, { BGR, 8 } },
        { "three actions", { HSV, 8 }, { YCC, 16 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Row source(c.source, 4);
        Row target(c.target, 4);
        VL::Test::ConverterPtr converter
            = VL::Test::makeConverter(source.format(), target.format());
        const bool equal = source.format().equals(target.format(), false);
        for (uint32_t count : { 0u, 1u, 2u, 4u }) {
            SCOPED_TRACE(testing::Message() << "count " << count);
            Pixel& s = source.at(0);
            Pixel& t = target.at(0);
            ASSERT_EQ(converter->convertRow(s, t, count), VLE_SUCCESS);
            const int moved = count >= 2 && !equal ? int(count) : 0;
            EXPECT_EQ(s.getData(), source.pixel(moved));
            EXPECT_EQ(t.getData(), target.pixel(moved));
        }
    }
}

TEST(PixFormatConverterTest, EqualFormatsCopyTheBytesAsOneBlock)
{
    Row source({ CMYK, 16, true }, 3);
    Row target({ CMYK, 16, true }, 3);
    for (uint32_t i = 0; i < 3 * source.bytesPP(); ++i)
        source.pixel(0)[i] = uint8_t(i * 7 + 1);
    ASSERT_EQ(VL::Test::convertAll(source, target), VLE_SUCCESS);
    EXPECT_EQ(std::memcmp(source.pixel(0), target.pixel(0), 3 * source.bytesPP()), 0);
}

TEST(PixFormatConverterTest, CursorsNotMatchingTheScriptAreRefused)
{
    Row rgb({ RGB, 8 }, 2);
    Row bgr({ BGR, 8 }, 2);
    Row rgba({ RGB, 8, true }, 2);
    VL::Test::ConverterPtr converter = VL::Test::makeConverter(rgb.format(), bgr.format());
    EXPECT_EQ(converter->convertRow(rgba.at(0), bgr.at(0), 2), VLE_BAD_ARGUMENT);
    EXPECT_EQ(converter->convertRow(rgb.at(0), rgba.at(0), 2), VLE_BAD_ARGUMENT);
    rgb.cursor().detach();
    EXPECT_EQ(converter->convertRow(rgb.cursor(), bgr.at(0), 2), VLE_NOT_READY);
}

// A row converted in one call equals the same pixels converted one at a time, across the
// slices that multi-step scripts work in.
TEST(PixFormatConverterTest, RowsEqualPixelByPixelConversion)
{
    struct Case {
        Fmt source;
        Fmt target;
    };
    const Case cases[] = {
        { { RGB, 8 }, { RGB, 16, true } },
        { { LAB, 16, true }, { CMYK, 16, true, true, false } },
        { { HSV, 8, true, true }, { YCC, 32, true } },
        { { GREY, 64, true }, { RGB, 64, true } },
        { { IDX, 8, true }, { LAB, 16, true } },
        { { BGR, 32, true, true }, { IDX, 8 } },
    };
    const VL::Test::PalettePtr palette = VL::Test::makePalette(
        { { 0, 0, 0 }, { 255, 0, 0 }, { 0, 200, 0 }, { 10, 20, 250 }, { 255, 255, 255 } });
    constexpr int kCount = 600; // several of the slices that multi-step scripts run in
    for (const Case& c : cases) {
        SCOPED_TRACE(VL::Test::describe(c.source) + " -> " + VL::Test::describe(c.target));
        Row source(c.source, kCount, palette);
        Row whole(c.target, kCount, palette);
        Row single(c.target, kCount, palette);
        const double f = VL::Test::fullScale(c.source.depth);
        for (int i = 0; i < kCount; ++i) {
            if (c.source.mode == IDX)
                source.set(i, VLE_CH_GREY, i % 5);
            else
                for (VLE_DIB_COLOR_CHANNEL channel : VL::Test::colourChannels(c.source.mode))
                    source.set(i, channel,
                        c.source.depth == 64
                            ? ((i * 37 + channel * 11) % 101) / 100.0
                            : std::floor(f * ((i * 37 + channel * 11) % 101) / 100));
            if (c.source.alpha)
                source.set(i, VLE_CH_ALPHA,
                    c.source.depth == 64 ? (i % 7) / 6.0 : std::floor(f * (i % 7) / 6));
        }
        VL::Test::ConverterPtr converter = VL::Test::makeConverter(source.format(), whole.format());
        ASSERT_EQ(converter->convertRow(source.at(0), whole.at(0), kCount), VLE_SUCCESS);
        for (int i = 0; i < kCount; ++i)
            ASSERT_EQ(converter->convertPixel(source.at(i), single.at(i)), VLE_SUCCESS);
        EXPECT_EQ(std::memcmp(whole.pixel(0), single.pixel(0), kCount * whole.bytesPP()), 0);
    }
}

// Separate converters run at once on separate threads, the first builds of a pair included.
TEST(PixFormatConverterThreadedTest, SeparateConvertersAgreeAcrossThreads)
{
    constexpr int kThreads = 4;
    constexpr int kCount = 300;
    const Fmt pairs[][2] = {
        { { RGB, 16 }, { LAB, 16 } },
        { { BGR, 8, true }, { GREY, 8, true } },
        { { YCC, 8 }, { CMYK, 8 } },
        { { GREY, 8, true }, { LAB, 8, true } },
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(VL::Test::describe(pair[0]) + " -> " + VL::Test::describe(pair[1]));
        Row source(pair[0], kCount);
        for (int i = 0; i < kCount; ++i)
            for (VLE_DIB_COLOR_CHANNEL channel : VL::Test::colourChannels(pair[0].mode))
                source.set(i, channel, (i * 13 + channel * 50) % 256);
        std::vector<std::vector<unsigned char>> results(kThreads);
        std::vector<VLE_ERROR_CODE> codes(kThreads, VLE_UNKNOWN_EXCEPTION);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                Row mine(pair[0], kCount);
                std::memcpy(mine.pixel(0), source.pixel(0), kCount * source.bytesPP());
                Row target(pair[1], kCount);
                codes[t] = VL::Test::convertAll(mine, target);
                results[t].assign(target.pixel(0), target.pixel(kCount));
            });
        for (std::thread& thread : threads)
            thread.join();
        for (int t = 0; t < kThreads; ++t) {
            EXPECT_EQ(codes[t], VLE_SUCCESS);
            EXPECT_EQ(results[t], results[0]);
        }
    }
}

} // namespace
