/*
 * Checks the contexts of five built-in filters: the command id derived from the filter name, the
 * parameters with their defaults, and for Colorize the pixel work itself. The first tests walk one
 * table of context factories, whose names also serve as hash input and as keys to the expected
 * parameters. The Colorize tests then follow the path from an input bitmap and the settings
 * through prepare, which makes an interpolator for the bitmap's format, to transformed pixels.
 * Finally the colorize functors are called directly at each depth, with their output turned back
 * into lightness and hue.
 */
#include "VLCmdAddNoiseContext.h"
#include "VLCmdBoxBlurContext.h"
#include "VLCmdColorizeContext.h"
#include "VLCmdGaussianBlurContext.h"
#include "VLCmdNegativeContext.h"

#include "CS_HueD.h"
#include "DIBitmap.h"
#include "IOCmdData.h"
#include "Parameter.h"
#include "Pixel.h"
#include "PixelFormat.h"
#include "PixelInterpolator.h"
#include "Settings.h"
#include "SysCompAutoPtr.h"
#include "VLColorTypes.h"
#include "VLCreate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace VL {
namespace vl_built_in_contexts_test {

    using DibPtr = SysCompAutoPtr<DIBitmap>;
    using FormatPtr = SysCompAutoPtr<PixelFormat>;

    /// The classic string hash, written out here as the reference: h = h * 33 + c from 5381.
    uint32_t referenceDjb2(const std::string& text)
    {
        // The arithmetic wraps modulo 2^32, as unsigned types do. For the text "a" the result is
        // 5381 * 33 + 97 = 177670.
        uint32_t h = 5381;
        // Going through signed char fixes the result for bytes above 127 whatever the platform's
        // plain char is: 0xE9 adds -23, not 233. The filter names here are plain ASCII and do not
        // depend on it.
        for (const char c : text)
            h = h * 33 + uint32_t(int32_t(static_cast<signed char>(c)));
        return h;
    }

    FormatPtr makeFormat(VLE_DIB_MODE mode, uint8_t depth)
    {
        return FormatPtr(VL_CreatePixelFormat(mode, depth, false, false, true));
    }

    // Holds a factory, not a context, so each test works on a new context that no other test has
    // changed.
    struct ContextCase {
        const char* name;
        std::function<std::unique_ptr<VLBaseCmdContext>()> make;
    };

    // The names must match the filters letter for letter, including case and spaces, because the
    // ids are hashed from them.
    const std::vector<ContextCase>& contextCases()
    {
        static const std::vector<ContextCase> cases = {
            { "Negative", [] { return std::make_unique<VLCmdNegativeContext>(); } },
            { "Colorize", [] { return std::make_unique<VLCmdColorizeContext>(); } },
            { "Box Blur", [] { return std::make_unique<VLCmdBoxBlurContext>(); } },
            { "Gaussian Blur", [] { return std::make_unique<VLCmdGaussianBlurContext>(); } },
            { "Add Noise", [] { return std::make_unique<VLCmdAddNoiseContext>(); } },
        };
        return cases;
    }

    TEST(BuiltInContextsTest, CommandIdIsTheHashOfTheFilterName)
    {
        for (const ContextCase& c : contextCases()) {
            SCOPED_TRACE(c.name);
            // Renaming a filter therefore changes its id, and whatever stores the old id no longer
            // finds it.
            EXPECT_EQ(c.make()->getCmdID(), referenceDjb2(c.name));
        }
    }

    /// A parameter as declared: id, name, and its value in text form ("(r,g,b,a)" for the
    /// colour), which must be both the value and the default.
    struct Declared {
        int id;
        std::string name;
        VLE_PARAMETER_TYPE type;
        std::string value;
    };

    // Turns a parameter's current or default value into text, so that parameters of different
    // types can be compared in one table. Each variable starts at a value that no declared
    // parameter has, so a read that leaves it untouched shows up as a mismatch.
    std::string valueText(const Parameter& p, bool isDefault)
    {
        switch (p.getType()) {
        case VLPT_INT: {
            int v = -12345;
            p.getValue(v, isDefault);
            return std::to_string(v);
        }
        case VLPT_DOUBLE: {
            double v = -12345.0;
            p.getValue(v, isDefault);
            // Six decimals are written, so 0.5 becomes "0.500000". The expected texts come from
            // the same function and match in form, but differences below that precision stay
            // unseen.
            return std::to_string(v);
        }
        case VLPT_BOOL: {
            // Starts as true because the one declared flag, "Mono", is expected to be false.
            bool v = true;
            p.getValue(v, isDefault);
            return v ? "true" : "false";
        }
        case VLPT_RCOLOR: {
            TRgbQuad<double> v { -1, -1, -1, -1 };
            p.getValue(v, isDefault);
            return "(" + std::to_string(v.r) + "," + std::to_string(v.g) + "," + std::to_string(v.b)
                + "," + std::to_string(v.a) + ")";
        }
        default:
            // Matches no expected text, so a parameter of a type not handled above fails the
            // comparison.
            return "?";
        }
    }

    TEST(BuiltInContextsTest, FreshContextHoldsExactlyItsParameters)
    {
        const std::string zero = std::to_string(0.0);
        // The lists are in the order in which the settings hand out their parameters, since the
        // entries are compared by position.
        const std::map<std::string, std::vector<Declared>> expected = {
            { "Negative", {} },
            { "Colorize",
                { { 0, "Hue", VLPT_DOUBLE, zero },
                    { 1, "Saturation", VLPT_DOUBLE, std::to_string(0.5) } } },
            { "Box Blur", { { 0, "Aperture", VLPT_INT, "5" } } },
            { "Gaussian Blur", { { 0, "Sigma blur", VLPT_DOUBLE, std::to_string(5.0) } } },
            { "Add Noise",
                { { 0, "Type", VLPT_INT, "0" },
                    { 1, "Sigma noise", VLPT_DOUBLE, std::to_string(5.0) },
                    { 2, "Mono", VLPT_BOOL, "false" }, { 3, "Seed", VLPT_INT, "0" },
                    { 4, "Color", VLPT_RCOLOR,
                        "(" + zero + "," + zero + "," + zero + "," + zero + ")" } } },
        };
        for (const ContextCase& c : contextCases()) {
            SCOPED_TRACE(c.name);
            std::unique_ptr<VLBaseCmdContext> context = c.make();
            Settings* settings = context->getSettings();
            ASSERT_NE(settings, nullptr);
            std::vector<Declared> found;
            // Null asks for the first parameter, each one found leads to the next, and null comes
            // back at the end.
            for (const Parameter* p = settings->getNextParameter(nullptr); p != nullptr;
                 p = settings->getNextParameter(p)) {
                // A fresh context must hold its defaults, so both readings have to agree.
                EXPECT_EQ(valueText(*p, false), valueText(*p, true)) << p->getName();
                found.push_back({ p->getId(), p->getName(), p->getType(), valueText(*p, false) });
            }
            // A filter added to the table without an entry here makes at throw, which fails the
            // test instead of skipping the filter.
            const std::vector<Declared>& wanted = expected.at(c.name);
            // Has to stop the test on a mismatch, because the loop below indexes both lists by the
            // same position.
            ASSERT_EQ(found.size(), wanted.size());
            for (size_t i = 0; i < wanted.size(); ++i) {
                SCOPED_TRACE(wanted[i].name);
                EXPECT_EQ(found[i].id, wanted[i].id);
                EXPECT_EQ(found[i].name, wanted[i].name);
                EXPECT_EQ(found[i].type, wanted[i].type);
                EXPECT_EQ(found[i].value, wanted[i].value);
            }
        }
    }

    /// A colourise context over one input bitmap of the given format.
    class ColorizeContextTest : public ::testing::Test {
    protected:
        // The assertions in this helper return from the helper alone. After a failure the calling
        // test is marked as failed but runs on.
        void useInput(const PixelFormat* format, int width = 4, int height = 1)
        {
            m_input = VL_CreateDIB(Size(width, height), format, nullptr, nullptr, 0, true);
            ASSERT_FALSE(m_input.isNull());
            const DIBitmap* inputs[] = { m_input };
            SysCompAutoPtr<IOCmdData> data(VL_CreateIOCmdData(inputs, nullptr, 1, 0));
            ASSERT_EQ(m_context.setIOCmdData(data), VLE_SUCCESS);
        }
        void setParameter(int id, double value)
        {
            Parameter* p = m_context.getSettings()->getParameter(id);
            ASSERT_NE(p, nullptr);
            p->setValue(value);
        }
        /// The interpolators the context made, by getter.
        std::vector<bool> made() const
        {
            // The order of the getters is the order of the columns in the tables below.
            return { m_context.getPI_RGB08() != nullptr, m_context.getPI_RGB16() != nullptr,
                m_context.getPI_RGB64() != nullptr, m_context.getPI_Grey08() != nullptr,
                m_context.getPI_Grey16() != nullptr };
        }

        VLCmdColorizeContext m_context { false };
        DibPtr m_input;
    };

    TEST_F(ColorizeContextTest, PrepareWithoutInputIsRefused)
    {
        EXPECT_EQ(m_context.prepare(), VLE_NOT_READY);
        // A refused prepare leaves nothing half made.
        EXPECT_EQ(made(), std::vector<bool>(5, false));
    }

    TEST_F(ColorizeContextTest, PrepareMakesTheInterpolatorOfTheInputsFormat)
    {
        struct Case {
            const char* name;
            VLE_DIB_MODE mode;
            uint8_t depth;
            std::vector<bool> made; // RGB08, RGB16, RGB64, Grey08, Grey16
        };
        // The mode chooses between the grey and the colour group, and the depth chooses within it,
        // so BGR and Lab use the RGB getters. 64-bit grey gets no interpolator, yet prepare
        // succeeds, so callers must expect all five getters to return null.
        const Case cases[] = {
            { "grey 8", VLE_DIB_MODE_GREY, 8, { false, false, false, true, false } },
            { "grey 16", VLE_DIB_MODE_GREY, 16, { false, false, false, false, true } },
            { "grey 64", VLE_DIB_MODE_GREY, 64, { false, false, false, false, false } },
            { "BGR 8", VLE_DIB_MODE_BGR, 8, { true, false, false, false, false } },
            { "Lab 16", VLE_DIB_MODE_LAB, 16, { false, true, false, false, false } },
            { "RGB 64", VLE_DIB_MODE_RGB, 64, { false, false, true, false, false } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // A new context for each case keeps an interpolator made for an earlier format from
            // being counted here.
            VLCmdColorizeContext context(false);
            FormatPtr format = makeFormat(c.mode, c.depth);
            DibPtr input = VL_CreateDIB(Size(2, 2), format, nullptr, nullptr, 0, true);
            const DIBitmap* inputs[] = { input };
            SysCompAutoPtr<IOCmdData> data(VL_CreateIOCmdData(inputs, nullptr, 1, 0));
            ASSERT_EQ(context.setIOCmdData(data), VLE_SUCCESS);
            EXPECT_EQ(context.prepare(), VLE_SUCCESS);
            const std::vector<bool> got = { context.getPI_RGB08() != nullptr,
                context.getPI_RGB16() != nullptr, context.getPI_RGB64() != nullptr,
                context.getPI_Grey08() != nullptr, context.getPI_Grey16() != nullptr };
            EXPECT_EQ(got, c.made);
        }
    }

    TEST_F(ColorizeContextTest, GreyInputKeepsEveryValue)
    {
        FormatPtr grey = makeFormat(VLE_DIB_MODE_GREY, 8);
        useInput(grey, 256, 1);
        // A hue other than the default shows that grey ignores the setting.
        setParameter(0, 0.6);
        ASSERT_EQ(m_context.prepare(), VLE_SUCCESS);
        const PixelInterpolator* pi = m_context.getPI_Grey08();
        ASSERT_NE(pi, nullptr);

        // One entry for each 8-bit level, so the row covers the whole range of input values.
        std::vector<uint8_t> in(256);
        std::vector<uint8_t> out(256, 0);
        for (int v = 0; v < 256; ++v)
            in[size_t(v)] = uint8_t(v);
        SysCompAutoPtr<Pixel> src(VL_CreatePixel(grey, nullptr));
        SysCompAutoPtr<Pixel> dst(VL_CreatePixel(grey, nullptr));
        // The pixels are attached to the first entry of each buffer, and transformRow steps
        // through the 256 pixels from there.
        ASSERT_EQ(src->attach(in.data()), VLE_SUCCESS);
        ASSERT_EQ(dst->attach(out.data()), VLE_SUCCESS);
        ASSERT_EQ(pi->transformRow(*src, *dst, 256), VLE_SUCCESS);
        EXPECT_EQ(out, in);
    }

    /// Colourises one 8-bit RGB pixel through the context's interpolator.
    TRgbQuad<unsigned int> colorizeThrough(
        const PixelInterpolator& pi, const PixelFormat& format, TRgbQuad<unsigned int> colour)
    {
        uint8_t in[4] = {};
        uint8_t out[4] = {};
        SysCompAutoPtr<Pixel> src(VL_CreatePixel(&format, nullptr));
        SysCompAutoPtr<Pixel> dst(VL_CreatePixel(&format, nullptr));
        // The checks are EXPECT because GoogleTest's ASSERT macros need a function that returns
        // void.
        EXPECT_EQ(VLE_SUCCESS, src->attach(in));
        EXPECT_EQ(VLE_SUCCESS, dst->attach(out));
        // Channels are addressed by name, so the result does not depend on their order in memory.
        EXPECT_EQ(VLE_SUCCESS,
            src->set3Values(colour.r, colour.g, colour.b, VLE_CH_RED, VLE_CH_GREEN, VLE_CH_BLUE));
        EXPECT_EQ(VLE_SUCCESS, pi.transformPixel(*src, *dst));
        TRgbQuad<unsigned int> result { 0, 0, 0, 0 };
        EXPECT_EQ(VLE_SUCCESS,
            dst->get3Values(result.r, result.g, result.b, VLE_CH_RED, VLE_CH_GREEN, VLE_CH_BLUE));
        return result;
    }

    TEST_F(ColorizeContextTest, SecondPrepareResamplesTheSameInterpolator)
    {
        FormatPtr rgb = makeFormat(VLE_DIB_MODE_RGB, 8);
        useInput(rgb);
        setParameter(0, 0.0);
        setParameter(1, 0.6);
        ASSERT_EQ(m_context.prepare(), VLE_SUCCESS);
        const PixelInterpolator* first = m_context.getPI_RGB08();
        ASSERT_NE(first, nullptr);
        // Grey has equal channels and no hue of its own, so any channel that leads in the result
        // got its lead from the settings.
        const TRgbQuad<unsigned int> grey { 128, 128, 128, 0 };
        const TRgbQuad<unsigned int> red = colorizeThrough(*first, *rgb, grey);
        // Hue 0 is red: red leads.
        EXPECT_GT(red.r, red.g);
        EXPECT_GT(red.r, red.b);

        setParameter(0, 2.0 / 3.0);
        ASSERT_EQ(m_context.prepare(), VLE_SUCCESS);
        // The object is kept and filled again with the new settings. A pointer taken after the
        // first prepare thus stays valid, and the same pointer now gives blue.
        EXPECT_EQ(m_context.getPI_RGB08(), first);
        // Two thirds of a turn is blue.
        const TRgbQuad<unsigned int> blue = colorizeThrough(*first, *rgb, grey);
        EXPECT_GT(blue.b, blue.r);
        EXPECT_GT(blue.b, blue.g);
    }

    TEST(ColorizeFunctorTest, KeepsLightnessAndTakesTheHueAtEveryDepth)
    {
        const double hue = 0.3;
        const double saturation = 0.4;
        // The colour's own hue is 30 degrees, about 0.083 of a turn. That is far enough from 0.3
        // that a functor which merely copied its input would fail the hue check.
        const double in[3] = { 120 / 255.0, 80 / 255.0, 40 / 255.0 };
        double lightnessIn = 0;
        double hueIn = 0;
        double dIn = 0;
        VL_RgbToHd(in[0], in[1], in[2], lightnessIn, hueIn, dIn);

        struct Case {
            const char* name;
            uint8_t depth;
            double scale;
            double tolerance;
        };
        // Scale is the channel value that stands for 1.0; at 16 bits it is 32768, not 65535. The
        // tolerances allow for rounding: 0.01 is about 2.5 steps at 8 bits, and 1e-4 about 3 steps
        // at 16 bits. Real channels need no scaling and get the tightest limit.
        const Case cases[] = { { "8 bits", 8, 255.0, 0.01 }, { "16 bits", 16, 32768.0, 1e-4 },
            { "64 bits", 64, 1.0, 1e-6 } };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            FormatPtr format = makeFormat(VLE_DIB_MODE_RGB, c.depth);
            // 32 bytes have room for four 8-byte channels, and the alignment suits doubles, so one
            // buffer size serves all depths.
            alignas(8) unsigned char inBuffer[32] = {};
            alignas(8) unsigned char outBuffer[32] = {};
            SysCompAutoPtr<Pixel> src(VL_CreatePixel(format, nullptr));
            SysCompAutoPtr<Pixel> dst(VL_CreatePixel(format, nullptr));
            ASSERT_EQ(src->attach(inBuffer), VLE_SUCCESS);
            ASSERT_EQ(dst->attach(outBuffer), VLE_SUCCESS);
            double out[3] = {};
            VLE_ERROR_CODE result = VLE_SUCCESS;
            // Real channels take the doubles as they are. The integer depths need scaled and
            // rounded values and a different functor.
            if (c.depth == 64) {
                EXPECT_EQ(VLE_SUCCESS,
                    src->set3Values(in[0], in[1], in[2], VLE_CH_RED, VLE_CH_GREEN, VLE_CH_BLUE));
                ColorizeFunctor_RGB64 functor;
                functor.set(hue, saturation);
                result = functor(*src, *dst);
                EXPECT_EQ(VLE_SUCCESS,
                    dst->get3Values(out[0], out[1], out[2], VLE_CH_RED, VLE_CH_GREEN, VLE_CH_BLUE));
            } else {
                unsigned int raw[3];
                // For red at 16 bits this is 120 / 255 * 32768 = 15420.24, stored as 15420.
                for (int i = 0; i < 3; ++i)
                    raw[i] = unsigned(std::lround(in[i] * c.scale));
                EXPECT_EQ(VLE_SUCCESS,
                    src->set3Values(raw[0], raw[1], raw[2], VLE_CH_RED, VLE_CH_GREEN, VLE_CH_BLUE));
                ColorizeFunctor_RGB08 f08;
                ColorizeFunctor_RGB16 f16;
                f08.set(hue, saturation);
                f16.set(hue, saturation);
                // Both functors have the same settings; the depth decides which one runs.
                result = c.depth == 8 ? f08(*src, *dst) : f16(*src, *dst);
                unsigned int o[3] = {};
                EXPECT_EQ(VLE_SUCCESS,
                    dst->get3Values(o[0], o[1], o[2], VLE_CH_RED, VLE_CH_GREEN, VLE_CH_BLUE));
                for (int i = 0; i < 3; ++i) {
                    // A 16-bit channel could store values above 32768, so going past full scale
                    // would not be caught by the type itself.
                    EXPECT_LE(o[i], unsigned(c.scale));
                    out[i] = o[i] / c.scale;
                }
            }
            ASSERT_EQ(result, VLE_SUCCESS);
            double lightness = 0;
            double hueOut = 0;
            double d = 0;
            VL_RgbToHd(out[0], out[1], out[2], lightness, hueOut, d);
            EXPECT_NEAR(lightness, lightnessIn, c.tolerance);
            // Hue comes from ratios of channel differences, where rounding weighs more than in
            // lightness, hence the wider limit: 0.04 of a turn at 8 bits.
            EXPECT_NEAR(hueOut, hue, c.tolerance * 4);
        }
    }

    TEST(ColorizeFunctorTest, RealFunctorNeedsARealOutputAndGreyCopies)
    {
        FormatPtr rgb64 = makeFormat(VLE_DIB_MODE_RGB, 64);
        FormatPtr rgb8 = makeFormat(VLE_DIB_MODE_RGB, 8);
        alignas(8) unsigned char inBuffer[32] = {};
        alignas(8) unsigned char outBuffer[32] = {};
        SysCompAutoPtr<Pixel> src(VL_CreatePixel(rgb64, nullptr));
        SysCompAutoPtr<Pixel> dst(VL_CreatePixel(rgb8, nullptr));
        ASSERT_EQ(src->attach(inBuffer), VLE_SUCCESS);
        ASSERT_EQ(dst->attach(outBuffer), VLE_SUCCESS);
        // The source is real as required; the 8-bit destination alone causes the refusal.
        EXPECT_EQ(ColorizeFunctor_RGB64()(*src, *dst), VLE_BAD_ARGUMENT);

        FormatPtr grey = makeFormat(VLE_DIB_MODE_GREY, 16);
        SysCompAutoPtr<Pixel> greyIn(VL_CreatePixel(grey, nullptr));
        SysCompAutoPtr<Pixel> greyOut(VL_CreatePixel(grey, nullptr));
        uint16_t value = 12345;
        uint16_t copied = 0;
        ASSERT_EQ(greyIn->attach(&value), VLE_SUCCESS);
        ASSERT_EQ(greyOut->attach(&copied), VLE_SUCCESS);
        ColorizeFunctor_Grey functor;
        // Full saturation and a hue of half a turn would visibly change a coloured pixel, but the
        // grey functor has to pass 12345 through unchanged.
        functor.set(0.5, 1.0);
        EXPECT_EQ(functor(*greyIn, *greyOut), VLE_SUCCESS);
        EXPECT_EQ(copied, 12345);
    }

} // namespace
} // namespace VL
