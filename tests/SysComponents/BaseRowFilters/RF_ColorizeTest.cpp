/*
 * Checks the Colorize row filter on grey, RGB and HSV rows, then its context and its choice of
 * variant. Rendering tests turn lists of pixels into one-row bitmaps and read the result as a flat
 * matrix with three columns per colour pixel. The 64-bit real result is tested against VL_RgbToHd
 * and then serves as the reference for the integer depths, which go through an interpolator. The
 * context tests set the specification before the settings, because applying settings builds or
 * refreshes the interpolator for the current input format. The last test matches formats to
 * descriptor names by their djb2 hash.
 */
#include "RF_Colorize.h"

#include "CS_HueD.h"
#include "ColorFilterTestSupport_p.h"
#include "VLColorTypes.h"
#include "VLHash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace VL {
namespace rf_colorize_test {

    namespace vt = VL::Test;

    // Both values go in as doubles under ids 0 and 1; tests that need one value missing or of
    // another type build their settings by hand.
    vt::SettingsPtr colorizeSettings(double hue, double saturation)
    {
        vt::SettingsPtr settings = vt::makeSettings();
        vt::addParameter(*settings, 0, "Hue", hue);
        vt::addParameter(*settings, 1, "Saturation", saturation);
        return settings;
    }

    using Pixels = std::vector<std::vector<double>>;

    /// Colours (reals) whose 8-bit form lies on the interpolator's nodes (k·255/19 rounded),
    /// and a few that do not.
    Pixels testColours(bool onNodes)
    {
        // Five levels for each of red, green and blue give 125 colours, including both ends of the
        // node range.
        const int nodes[] = { 0, 3, 9, 14, 19 };
        Pixels colours;
        for (int r : nodes)
            for (int g : nodes)
                for (int b : nodes) {
                    // Adding 9 before the integer division by 19 rounds to nearest: node 9 gives
                    // 2304 / 19 = 121, where the exact value is about 120.8. The other formula
                    // gives 7, 46, 124, 189 and 254, which stay within 0 to 255.
                    auto value = [&](int k) {
                        return onNodes ? double((k * 255 + 9) / 19) / 255.0 : (k * 13 + 7) / 255.0;
                    };
                    colours.push_back({ value(r), value(g), value(b) });
                }
        return colours;
    }

    // Converts real colours to the numbers a row of the wanted depth stores, optionally in BGR
    // order.
    Pixels scaled(const Pixels& colours, double scale, bool bgr = false)
    {
        Pixels out;
        for (const auto& c : colours) {
            std::vector<double> p
                = { std::round(c[0] * scale), std::round(c[1] * scale), std::round(c[2] * scale) };
            // Reals must stay unrounded, since rounding at scale 1 would turn each channel into 0
            // or 1.
            if (scale == 1.0)
                p = c;
            if (bgr)
                std::swap(p[0], p[2]);
            out.push_back(p);
        }
        return out;
    }

    TEST(RF_ColorizeTest, GreyRowsAreCopiedWithTheirMargins)
    {
        // Hue and saturation are far from neutral, so a grey row that was coloured and not copied
        // would differ.
        const vt::SettingsPtr settings = colorizeSettings(0.3, 0.9);
        for (uint8_t depth : { 8, 16, 64 }) {
            SCOPED_TRACE(int(depth));
            const vt::FormatPtr grey = vt::makeFormat(VLE_DIB_MODE_GREY, depth);
            // The first and last pixels are the two extremes, which makes the left and right
            // margins easy to tell apart further down.
            const vt::DibPtr source = vt::makeRow(
                { { 0.0 }, { depth == 64 ? 0.25 : 200.0 }, { depth == 64 ? 1.0 : 255.0 } }, *grey);
            const vt::SpecPtr spec = vt::makeSpec({ grey }, { grey });
            RowFilterConfig config;
            // The specification goes in first: a context without an input format answers
            // setSettings with VLE_NOT_READY.
            vt::wireUnit(config, "Colorize", *spec, [&](RowFilterContext& c) {
                EXPECT_EQ(c.setIODataSpec(spec), VLE_SUCCESS);
                EXPECT_EQ(c.setSettings(settings), VLE_SUCCESS);
            });
            vt::DibPtr out = vt::makeBlank(*grey, 3, 1);
            vt::RowFilterExecutor executor(config);
            ASSERT_EQ(executor.runStrips({ source }, { out }, 0, 2), VLE_SUCCESS);
            EXPECT_EQ(vt::compareImages(*source, *out), "");
            // The margins hold the edge pixels the executor replicated into the input's.
            const cv::Mat wide = vt::toMat(*executor.result(0), 2);
            const cv::Mat in = vt::toMat(*source);
            // Row 0, columns 0 and 1 are the top left corner of the margin. It can match the first
            // pixel, 0, only if the copy covers rows above the image as well as columns beside it.
            EXPECT_EQ(vt::firstDifference(
                          wide.row(0).colRange(0, 2), cv::Mat(1, 2, in.type(), cv::Scalar(0))),
                "");
            // The opposite corner: row 4, columns 5 and 6 must repeat the last pixel, so it is
            // widened to two columns for the comparison.
            EXPECT_EQ(vt::firstDifference(
                          wide.row(4).colRange(5, 7), cv::repeat(in.colRange(2, 3), 1, 2)),
                "");
        }
    }

    TEST(RF_ColorizeTest, RealRgbKeepsLightnessAndTakesHueAndRange)
    {
        const Pixels colours = testColours(false);
        const vt::FormatPtr rgb = vt::makeFormat(VLE_DIB_MODE_RGB, 64);
        const vt::DibPtr source = vt::makeRow(colours, *rgb);
        // Zero checks the collapse to grey, 0.3 the takeover of the hue.
        for (double saturation : { 0.0, 0.3 }) {
            SCOPED_TRACE(saturation);
            const cv::Mat out
                = vt::renderRow("Colorize", *source, *rgb, colorizeSettings(0.6, saturation));
            for (size_t i = 0; i < colours.size(); ++i) {
                double lightness = 0;
                double hue = 0;
                double range = 0;
                // The source colour is decomposed here and the output further down by the same
                // function, so the two lightness values are directly comparable.
                VL_RgbToHd(colours[i][0], colours[i][1], colours[i][2], lightness, hue, range);
                // The output matrix has one column per channel, so pixel i starts at column 3 * i.
                const double r = out.at<double>(0, int(3 * i));
                const double g = out.at<double>(0, int(3 * i + 1));
                const double b = out.at<double>(0, int(3 * i + 2));
                double outLightness = 0;
                double outHue = 0;
                double outRange = 0;
                VL_RgbToHd(r, g, b, outLightness, outHue, outRange);
                // Holds for both saturations: only hue and range may change. The assertion stops
                // at the first bad colour instead of reporting it for all 125.
                ASSERT_NEAR(outLightness, lightness, 1e-5) << "colour " << i;
                if (saturation == 0.0) {
                    // Without saturation the three channels coincide, and each of them equals the
                    // lightness of the source.
                    EXPECT_NEAR(r, lightness, 1e-12);
                    EXPECT_NEAR(g, lightness, 1e-12);
                    EXPECT_NEAR(b, lightness, 1e-12);
                } else if (lightness > 0.05 && lightness < 0.95) {
                    // Close to black or white the channels are nearly equal and the hue is poorly
                    // defined, so those colours are left out. The grey of 7/255, about 0.027, and
                    // that of 254/255, about 0.996, are both skipped.
                    EXPECT_NEAR(outHue, 0.6, 1e-6) << "colour " << i;
                }
            }
        }
    }

    TEST(RF_ColorizeTest, IntegerDepthsFollowTheRealMathsThroughTheInterpolator)
    {
        const vt::SettingsPtr settings = colorizeSettings(0.15, 0.45);
        for (bool onNodes : { true, false }) {
            SCOPED_TRACE(onNodes ? "on nodes" : "between nodes");
            // The real maths on the exact values the integer rows hold.
            const Pixels colours8 = scaled(testColours(onNodes), 255.0);
            // Dividing the rounded 8-bit numbers by 255 makes the reference start from the same
            // colours as the integer rows, so input rounding adds no difference in the 8-bit
            // cases.
            Pixels reals;
            for (const auto& c : colours8)
                reals.push_back({ c[0] / 255, c[1] / 255, c[2] / 255 });
            const vt::FormatPtr real = vt::makeFormat(VLE_DIB_MODE_RGB, 64);
            // The filter itself at 64 bits supplies the reference; the test above checks that path
            // independently.
            const cv::Mat want
                = vt::renderRow("Colorize", *vt::makeRow(reals, *real), *real, settings);

            struct Case {
                const char* name;
                VLE_DIB_MODE mode;
                uint8_t depth;
                // The stored number that stands for 1.0: 255 at 8 bits, but 32768 and not 65535 at
                // 16 bits.
                double scale;
            };
            const Case cases[] = {
                { "RGB 8", VLE_DIB_MODE_RGB, 8, 255.0 },
                { "BGR 8", VLE_DIB_MODE_BGR, 8, 255.0 },
                { "RGB 16", VLE_DIB_MODE_RGB, 16, 32768.0 },
            };
            for (const Case& c : cases) {
                SCOPED_TRACE(c.name);
                const bool bgr = c.mode == VLE_DIB_MODE_BGR;
                const vt::FormatPtr format = vt::makeFormat(c.mode, c.depth);
                // At 8 bits this restores the integers the reals came from. At 16 bits it rounds:
                // 121/255 becomes 15549.
                const Pixels input
                    = c.depth == 8 ? scaled(reals, 255.0, bgr) : scaled(reals, 32768.0, bgr);
                const cv::Mat got
                    = vt::renderRow("Colorize", *vt::makeRow(input, *format), *format, settings);
                for (size_t i = 0; i < reals.size(); ++i)
                    for (int k = 0; k < 3; ++k) {
                        const double expected = want.at<double>(0, int(3 * i) + k);
                        // k counts red, green, blue as in the reference. In BGR rows red is the
                        // third element, so k = 0 reads column 3 * i + 2.
                        const double actual = got.at<double>(0, int(3 * i) + (bgr ? 2 - k : k));
                        // An 8-bit colour on a node needs no interpolation, so it must match the
                        // converted reference exactly. Between nodes, and at 16 bits,
                        // interpolation and rounding come in; the tolerance of 0.03 is about 7.6
                        // steps of 255 or 983 of 32768.
                        if (onNodes && c.depth == 8)
                            ASSERT_EQ(actual, VL_CastRealtoFF<unsigned int>(expected))
                                << "colour " << i << " channel " << k;
                        else
                            ASSERT_NEAR(actual / c.scale, expected, 0.03)
                                << "colour " << i << " channel " << k;
                    }
            }
        }
    }

    TEST(RF_ColorizeTest, HsvRowsTakeHueAndSaturationAndKeepValue)
    {
        struct Case {
            const char* name;
            uint8_t depth;
            double hue, saturation;
            // The stored numbers expected for hue and saturation at this depth.
            double h, s;
        };
        // At 8 bits 0.5 is 127.5 and rounds up to 128; at 16 bits it is exactly 16384. Values
        // beyond 0 to 1 are limited first, so hue 1.5 gives 255 and saturation -0.2 gives 0.
        const Case cases[] = {
            { "8 bits", 8, 0.5, 0.5, 128, 128 },
            { "16 bits", 16, 0.5, 0.5, 16384, 16384 },
            { "reals", 64, 0.5, 0.25, 0.5, 0.25 },
            { "8 bits, out of range", 8, 1.5, -0.2, 255, 0 },
            { "16 bits, out of range", 16, 7.0, 2.0, 32768, 32768 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const vt::FormatPtr hsv = vt::makeFormat(VLE_DIB_MODE_HSV, c.depth);
            const double top = c.depth == 8 ? 255 : c.depth == 16 ? 32768 : 1;
            // The pixels are all zero, all at full scale, and an uneven mix; hue and saturation
            // must come out the same for each, whatever was there before.
            const Pixels pixels
                = { { 0, 0, 0 }, { top, top, top }, { 3, 1, c.depth == 64 ? 0.4 : 100 } };
            const cv::Mat out = vt::renderRow("Colorize", *vt::makeRow(pixels, *hsv), *hsv,
                colorizeSettings(c.hue, c.saturation));
            for (size_t i = 0; i < pixels.size(); ++i) {
                EXPECT_EQ(out.at<double>(0, int(3 * i)), c.h);
                EXPECT_EQ(out.at<double>(0, int(3 * i + 1)), c.s);
                // Value is the third element and has to pass through unchanged.
                EXPECT_EQ(out.at<double>(0, int(3 * i + 2)), pixels[i][2]);
            }
        }
    }

    // Holds a context with no filter or executor around it, so the tests can inspect its state
    // after each call.
    struct ColorizeContextFixture {
        RF_Colorize::RFC_Colorize context;

        void setSpec(const PixelFormat& format)
        {
            // A failing ASSERT leaves only this helper, not the test that called it, so the caller
            // goes on with the previous specification.
            ASSERT_EQ(context.setIODataSpec(vt::makeSpec({ &format }, { &format })), VLE_SUCCESS);
        }
    };

    TEST(RF_ColorizeTest, SettingsKeepStoredValuesUnlessADoubleIsGiven)
    {
        ColorizeContextFixture f;
        const vt::FormatPtr rgb = vt::makeFormat(VLE_DIB_MODE_RGB, 8);
        // No input yet: the values are stored all the same.
        EXPECT_EQ(f.context.setSettings(colorizeSettings(0.25, 0.75)), VLE_NOT_READY);
        EXPECT_EQ(f.context.getHue(), 0.25);
        EXPECT_EQ(f.context.getSaturation(), 0.75);
        f.setSpec(*rgb);
        // A missing hue must not reset it to a default: the 0.25 stored before the specification
        // existed is still expected.
        vt::SettingsPtr onlySaturation = vt::makeSettings();
        vt::addParameter(*onlySaturation, 1, "Saturation", 0.1);
        EXPECT_EQ(f.context.setSettings(onlySaturation), VLE_SUCCESS);
        EXPECT_EQ(f.context.getHue(), 0.25);
        EXPECT_EQ(f.context.getSaturation(), 0.1);
        // An int is passed over, not converted: the hue would otherwise become 1.0.
        vt::SettingsPtr integerHue = vt::makeSettings();
        vt::addParameter(*integerHue, 0, "Hue", 1);
        EXPECT_EQ(f.context.setSettings(integerHue), VLE_SUCCESS);
        EXPECT_EQ(f.context.getHue(), 0.25);
        // Values outside the range are limited and stored, not refused, so the call still
        // succeeds.
        EXPECT_EQ(f.context.setSettings(colorizeSettings(-3, 1.0001)), VLE_SUCCESS);
        EXPECT_EQ(f.context.getHue(), 0.0);
        EXPECT_EQ(f.context.getSaturation(), 1.0);
        // NaN stands for no channel value: the stored one stays.
        EXPECT_EQ(f.context.setSettings(colorizeSettings(0.7, std::nan(""))), VLE_SUCCESS);
        EXPECT_EQ(f.context.getHue(), 0.7);
        EXPECT_EQ(f.context.getSaturation(), 1.0);

        const vt::FormatPtr rgb32 = vt::makeFormat(VLE_DIB_MODE_RGB, 32);
        // A new context is used because f already has an interpolator from its 8-bit format, which
        // would make the null check below meaningless.
        ColorizeContextFixture deep;
        deep.setSpec(*rgb32);
        // A 32-bit RGB specification can be stored, but applying settings to it is refused and
        // leaves no interpolator behind.
        EXPECT_EQ(deep.context.setSettings(colorizeSettings(0.5, 0.5)), VLE_BAD_ARGUMENT);
        EXPECT_EQ(deep.context.getPixelInterpolator(), nullptr);
    }

    TEST(RF_ColorizeTest, InterpolatorIsRefreshedForTheSameFormatsAndRemadeForOthers)
    {
        const vt::FormatPtr rgba8 = vt::makeFormat(VLE_DIB_MODE_RGB, 8, true);
        const vt::FormatPtr rgb16 = vt::makeFormat(VLE_DIB_MODE_RGB, 16);
        const vt::FormatPtr grey8 = vt::makeFormat(VLE_DIB_MODE_GREY, 8);
        const vt::FormatPtr grey64 = vt::makeFormat(VLE_DIB_MODE_GREY, 64);
        ColorizeContextFixture f;
        f.setSpec(*rgba8);
        ASSERT_EQ(f.context.setSettings(colorizeSettings(0.0, 0.5)), VLE_SUCCESS);
        // Kept only to compare addresses: the same address after a change of hue means the
        // interpolator was updated in place.
        PixelInterpolator* first = f.context.getPixelInterpolator();
        ASSERT_NE(first, nullptr);
        ASSERT_EQ(f.context.setSettings(colorizeSettings(0.5, 0.5)), VLE_SUCCESS);
        EXPECT_EQ(f.context.getPixelInterpolator(), first);

        f.setSpec(*rgb16);
        ASSERT_EQ(f.context.setSettings(colorizeSettings(0.5, 0.5)), VLE_SUCCESS);
        ASSERT_NE(f.context.getPixelInterpolator(), nullptr);
        // The input format is checked instead of the address, because a newly made object may be
        // placed where the old one was.
        EXPECT_EQ(f.context.getPixelInterpolator()->getInputFormat()->bitDepth(), 16);

        f.setSpec(*grey8);
        ASSERT_EQ(f.context.setSettings(colorizeSettings(0.5, 0.5)), VLE_SUCCESS);
        ASSERT_NE(f.context.getPixelInterpolator(), nullptr);
        EXPECT_EQ(f.context.getPixelInterpolator()->getInputFormat()->mode(), VLE_DIB_MODE_GREY);

        // Grey reals get no interpolator, so the one made for 8-bit grey just before must be gone,
        // not left over.
        f.setSpec(*grey64);
        ASSERT_EQ(f.context.setSettings(colorizeSettings(0.5, 0.5)), VLE_SUCCESS);
        EXPECT_EQ(f.context.getPixelInterpolator(), nullptr);

        // HSV input gets an RGB interpolator of its depth, for callers of the getter.
        for (uint8_t depth : { 8, 16, 64 }) {
            // Each depth follows a different format, so a leftover interpolator would fail the
            // depth or the null check.
            f.setSpec(*vt::makeFormat(VLE_DIB_MODE_HSV, depth));
            ASSERT_EQ(f.context.setSettings(colorizeSettings(0.5, 0.5)), VLE_SUCCESS);
            ASSERT_NE(f.context.getPixelInterpolator(), nullptr);
            EXPECT_EQ(f.context.getPixelInterpolator()->getInputFormat()->mode(), VLE_DIB_MODE_RGB);
            EXPECT_EQ(f.context.getPixelInterpolator()->getInputFormat()->bitDepth(), depth);
        }
    }

    TEST(RF_ColorizeTest, IntegerRgbWithoutAppliedSettingsAnswers29)
    {
        const vt::FormatPtr rgb = vt::makeFormat(VLE_DIB_MODE_RGB, 8);
        const vt::SpecPtr spec = vt::makeSpec({ rgb }, { rgb });
        RowFilterConfig config;
        // Wired without the callback used in the grey test, so this test never hands settings to
        // the context before running.
        vt::wireUnit(config, "Colorize", *spec);
        const vt::DibPtr source = vt::makeRow({ { 1, 2, 3 } }, *rgb);
        vt::DibPtr out = vt::makeBlank(*rgb, 1, 1);
        vt::RowFilterExecutor executor(config);
        EXPECT_EQ(executor.runStrips({ source }, { out }, 0), VLE_DATASPEC_MISMATCH);
        // The failed run must leave the output as it was, which is why it is compared with a
        // second, untouched blank.
        EXPECT_EQ(vt::compareImages(*vt::makeBlank(*rgb, 1, 1), *out), "");
    }

    TEST(RF_ColorizeTest, EachVariantTakesItsModeAndDepthWithAnEqualOutput)
    {
        struct Case {
            const char* name;
            VLE_DIB_MODE mode;
            uint8_t depth;
            // Null marks a format for which no variant exists and the request must be refused.
            const char* variant;
        };
        // BGR shares the RGB variants: BGR 16 expects RFD_Colorize_RGB16. Lab, and RGB at 32 bits,
        // have none.
        const Case cases[] = {
            { "grey 8", VLE_DIB_MODE_GREY, 8, "RFD_Colorize_Grey08" },
            { "grey 16", VLE_DIB_MODE_GREY, 16, "RFD_Colorize_Grey16" },
            { "grey 64", VLE_DIB_MODE_GREY, 64, "RFD_Colorize_Grey64" },
            { "RGB 8", VLE_DIB_MODE_RGB, 8, "RFD_Colorize_RGB08" },
            { "BGR 16", VLE_DIB_MODE_BGR, 16, "RFD_Colorize_RGB16" },
            { "RGB 64", VLE_DIB_MODE_RGB, 64, "RFD_Colorize_RGB64" },
            { "HSV 8", VLE_DIB_MODE_HSV, 8, "RFD_Colorize_HSV08" },
            { "HSV 16", VLE_DIB_MODE_HSV, 16, "RFD_Colorize_HSV16" },
            { "HSV 64", VLE_DIB_MODE_HSV, 64, "RFD_Colorize_HSV64" },
            { "Lab 8", VLE_DIB_MODE_LAB, 8, nullptr },
            { "RGB 32", VLE_DIB_MODE_RGB, 32, nullptr },
        };
        RowFilter* filter = findRowFilter("Colorize");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const vt::FormatPtr format = vt::makeFormat(c.mode, c.depth);
            const vt::FormatPtr withAlpha = vt::makeFormat(c.mode, c.depth, true);
            // Turns both outcomes into text, the id of the descriptor or the code of the
            // exception, so that one comparison covers acceptance and refusal. The descriptor is
            // released when the try block ends.
            auto variantFor = [&](const PixelFormat& in, const PixelFormat& out) -> std::string {
                try {
                    vt::DescriptorPtr d(filter->createDescriptor(*vt::makeSpec({ &in }, { &out })));
                    return std::to_string(d->getId());
                } catch (const VLSysException& e) {
                    return std::to_string(e.code);
                }
            };
            const std::string refused = std::to_string(VLE_DESCRIPTOR_POOL_ERROR);
            EXPECT_EQ(variantFor(*format, *format),
                c.variant ? std::to_string(int(djb2(c.variant))) : refused);
            // Alpha does not change the variant as long as both sides have it.
            EXPECT_EQ(variantFor(*withAlpha, *withAlpha),
                c.variant ? std::to_string(int(djb2(c.variant))) : refused);
            // A difference in alpha alone breaks the equality of input and output, so even a
            // supported mode and depth is refused, in either direction.
            EXPECT_EQ(variantFor(*withAlpha, *format), refused);
            EXPECT_EQ(variantFor(*format, *withAlpha), refused);
        }
    }

} // namespace
} // namespace VL
