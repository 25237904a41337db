/*
 * Runs the spectrum row filter, which turns colours into grey under a curve of sensitivity by
 * wavelength, and compares it with formulas worked out here. The rendering tests build a one-row
 * bitmap and a curve text, send both through the "Spectrum" filter and read the pixels back as
 * doubles. Other tests call the functor directly to look at its sensitivity table and response.
 * The context tests set the data spec first, then the settings, then ask for the interpolator;
 * settings given before a data spec are answered with VLE_NOT_READY.
 */
#include "RF_Spectrum.h"

#include "CS_Grey.h"
#include "CS_Lab.h"
#include "ColorFilterTestSupport_p.h"
#include "VLColorTypes.h"
#include "VLHash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace VL {
namespace rf_spectrum_test {

    namespace vt = VL::Test;

    // Twenty nodes make 19 equal steps over the channel range. The number has to match the
    // filter's own grid, because the tests that demand exact results rely on their colours falling
    // on nodes, where nothing is interpolated.
    constexpr int kNodes = 20;

    // Full scale at 16 bits is 32768, not 65535. Any depth other than 8 and 16 is taken as real
    // values from 0 to 1.
    double fullScale(int depth) { return depth == 8 ? 255.0 : depth == 16 ? 32768.0 : 1.0; }

    /// The value of interpolator node k of `depth` (integer nodes are rounded).
    double nodeValue(int k, int depth)
    {
        if (depth == 64)
            return double(k) / (kNodes - 1);
        // Adding half the divisor before the integer division rounds to nearest. Node 11 at 8 bits
        // is (11 * 255 + 9) / 19 = 148, where plain truncation would give 147.
        const int64_t full = int64_t(fullScale(depth));
        return double((k * full + (kNodes - 1) / 2) / (kNodes - 1));
    }

    /// The result of a real grey at `depth`, as the functors write it.
    double toDepth(double v, int depth)
    {
        // The integer casts take a real grey from 0 to 1 and scale it themselves, so callers must
        // not multiply by full scale first.
        if (depth == 8)
            return VL_CastRealtoFF<unsigned int>(v);
        if (depth == 16)
            return VL_CastRealto8000<unsigned int>(v);
        return v;
    }

    // Always held in r, g, b order, whatever the bitmap's mode; colourRow does the reordering.
    struct Colour {
        double r, g, b;
    };

    /// One row of `colours` (channel values at the depth's scale) in mode `mode`.
    vt::DibPtr colourRow(const std::vector<Colour>& colours, VLE_DIB_MODE mode, int depth)
    {
        std::vector<std::vector<double>> pixels;
        // Swapping the channels for BGR keeps the colour itself the same, so one expected
        // luminance serves both input modes and a filter that mixed up red and blue would fail.
        for (const Colour& c : colours)
            pixels.push_back(mode == VLE_DIB_MODE_BGR ? std::vector<double> { c.b, c.g, c.r }
                                                      : std::vector<double> { c.r, c.g, c.b });
        return vt::makeRow(pixels, *vt::makeFormat(mode, uint8_t(depth)));
    }

    vt::SettingsPtr curveSettings(const char* text)
    {
        // The curve goes in as text at position 0, so each test also passes through the filter's
        // own parsing. The check on addParameter is an EXPECT because gtest's ASSERT macros cannot
        // be used in a function that returns a value.
        vt::SettingsPtr settings = vt::makeSettings();
        Parameter* parameter = VL_CreateParameter();
        parameter->setValue(text, false);
        EXPECT_EQ(settings->addParameter(0, "Spectrum curve", parameter), VLE_SUCCESS);
        return settings;
    }

    cv::Mat render(const DIBitmap& source, const PixelFormat& out, const Settings& settings)
    {
        return vt::renderRow("Spectrum", source, out, &settings);
    }

    /// Colours whose channels all lie on interpolator nodes, neutral ones included.
    std::vector<Colour> nodeColours(int depth)
    {
        // The loops give 4 x 3 x 3 = 36 colours, black and white among them, and the extra grey at
        // node 9 makes 37.
        std::vector<Colour> colours;
        for (int r : { 0, 3, 11, 19 })
            for (int g : { 0, 7, 19 })
                for (int b : { 0, 5, 19 })
                    colours.push_back(
                        { nodeValue(r, depth), nodeValue(g, depth), nodeValue(b, depth) });
        colours.push_back({ nodeValue(9, depth), nodeValue(9, depth), nodeValue(9, depth) });
        return colours;
    }

    TEST(RF_SpectrumTest, WavelengthModelStartsAt099AndFallsWithWavelength)
    {
        // The strict fall of hue over the rows matters beyond this test: wavelengthOfHue looks for
        // the pair of rows that encloses a hue and divides by their difference, which must not be
        // zero.
        const RF_Spectrum::SpectralTables& t = RF_Spectrum::spectralTables();
        EXPECT_NEAR(t.hue[0], 0.99, 1e-12);
        EXPECT_EQ(t.hue380, t.hue[0]);
        EXPECT_EQ(t.hue720, t.hue[RF_Spectrum::SpectralTables::kRows - 1]);
        for (int i = 1; i < RF_Spectrum::SpectralTables::kRows; ++i)
            EXPECT_LT(t.hue[i], t.hue[i - 1]) << 380 + 5 * i << " nm";
    }

    // A sensitivity of 0.5 makes the exponent -(2v - 1) * 7.7 * A zero, so F = 1 and (E + 1)^-3.85
    // gives back Y. The flat 0.5 curve is therefore a plain luminance conversion, and the expected
    // value needs no spectral model.
    TEST(RF_SpectrumTest, DefaultCurveGivesTheLuminanceAtEveryDepthAndOutput)
    {
        const vt::SettingsPtr settings = curveSettings("(0 0.5)(1 0.5)");
        for (int depth : { 8, 16, 64 })
            for (VLE_DIB_MODE in : { VLE_DIB_MODE_RGB, VLE_DIB_MODE_BGR })
                for (VLE_DIB_MODE outMode :
                    { VLE_DIB_MODE_GREY, VLE_DIB_MODE_RGB, VLE_DIB_MODE_BGR }) {
                    SCOPED_TRACE(testing::Message()
                        << "depth " << depth << " in " << int(in) << " out " << int(outMode));
                    const std::vector<Colour> colours = nodeColours(depth);
                    const vt::DibPtr source = colourRow(colours, in, depth);
                    const vt::FormatPtr out = vt::makeFormat(outMode, uint8_t(depth));
                    const cv::Mat values = render(*source, *out, *settings);
                    const int channels = outMode == VLE_DIB_MODE_GREY ? 1 : 3;
                    const double full = fullScale(depth);
                    for (size_t i = 0; i < colours.size(); ++i) {
                        const Colour& c = colours[i];
                        // On the nodes the table holds the function itself.
                        const double want
                            = toDepth(VL_SrgbToGrey(c.r / full, c.g / full, c.b / full), depth);
                        // The row is read as one flat run of channels, so pixel i starts at column
                        // i * channels. Colour outputs must hold the same grey in all three
                        // channels. Integer depths must match exactly, since the expected value
                        // went through the same rounding casts.
                        for (int k = 0; k < channels; ++k)
                            ASSERT_NEAR(values.at<double>(0, int(i) * channels + k), want,
                                depth == 64 ? 1e-12 : 0.0)
                                << "colour " << c.r << " " << c.g << " " << c.b;
                    }
                }
    }

    // Most of these 7 x 6 x 4 = 168 colours lie off the grid: red 37, for example, falls between
    // node 2 at 27 and node 3 at 40. Interpolation cannot follow the luminance curve exactly, so
    // an error of up to 4 of 255 steps is allowed.
    TEST(RF_SpectrumTest, BetweenNodesTheLuminanceIsInterpolated)
    {
        const vt::SettingsPtr settings = curveSettings("(0 0.5)(1 0.5)");
        std::vector<Colour> colours;
        for (int r = 0; r < 256; r += 37)
            for (int g = 0; g < 256; g += 51)
                for (int b = 0; b < 256; b += 85)
                    colours.push_back({ double(r), double(g), double(b) });
        const vt::DibPtr source = colourRow(colours, VLE_DIB_MODE_RGB, 8);
        const cv::Mat values = render(*source, *vt::makeFormat(VLE_DIB_MODE_GREY, 8), *settings);
        for (size_t i = 0; i < colours.size(); ++i) {
            const Colour& c = colours[i];
            EXPECT_NEAR(values.at<double>(0, int(i)),
                VL_SrgbToGrey(c.r / 255, c.g / 255, c.b / 255) * 255, 4.0)
                << c.r << " " << c.g << " " << c.b;
        }
    }

    // A sensitivity above 0.5 gives F < 1, which shrinks E and lightens the colour; below 0.5 it
    // darkens. The signs in the table follow from where red and blue sit on the curve. Neutral
    // colours have no chroma, so A = 0 and F = 1 under every curve.
    TEST(RF_SpectrumTest, CurvesLightenOrDarkenColoursAndKeepNeutralOnes)
    {
        struct Case {
            const char* name;
            const char* curve;
            // Expected sign of (result - luminance) for pure red, green-yellow and blue.
            int red, blue;
        };
        const Case cases[] = {
            { "constant 1", "(0 1)(1 1)", +1, +1 },
            { "constant 0", "(0 0)(1 0)", -1, -1 },
            { "above 1 counts as 1", "(0 1.7)(1 3)", +1, +1 },
            // Sensitive to long wavelengths: red lighter, blue darker.
            { "rising ramp", "(0 0)(1 1)", +1, -1 },
            { "falling ramp", "(0 1)(1 0)", -1, +1 },
        };
        const std::vector<Colour> colours = {
            { 1, 0, 0 },
            { 0, 0, 1 },
            { 0, 0, 0 },
            { 1, 1, 1 },
            { 0.5, 0.5, 0.5 },
            { 4.0 / 19, 4.0 / 19, 4.0 / 19 },
        };
        const vt::DibPtr source = colourRow(colours, VLE_DIB_MODE_RGB, 64);
        const vt::FormatPtr grey = vt::makeFormat(VLE_DIB_MODE_GREY, 64);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const cv::Mat values = render(*source, *grey, *curveSettings(c.curve));
            // Differences within 0.001 count as no change, so rounding noise cannot pass for
            // lightening or darkening.
            auto sign = [&](int i) {
                const Colour& k = colours[size_t(i)];
                const double d = values.at<double>(0, i) - VL_SrgbToGrey(k.r, k.g, k.b);
                return d > 1e-3 ? 1 : d < -1e-3 ? -1 : 0;
            };
            EXPECT_EQ(sign(0), c.red);
            EXPECT_EQ(sign(1), c.blue);
            // Black, white and greys keep their luminance.
            EXPECT_NEAR(values.at<double>(0, 2), 0.0, 1e-12);
            EXPECT_NEAR(values.at<double>(0, 3), 1.0, 1e-12);
            // 0.5 is 9.5 / 19, midway between two nodes, so it is interpolated and gets a looser
            // tolerance than the neutral colours that lie on nodes. A result that left the grey
            // diagonal would show up here.
            EXPECT_NEAR(values.at<double>(0, 4), 0.5, 1e-9);
            EXPECT_NEAR(values.at<double>(0, 5), 4.0 / 19, 1e-12);
        }
    }

    TEST(RF_SpectrumTest, SensitivityTableSamplesTheClampedCurveByHue)
    {
        const vt::FormatPtr rgb = vt::makeFormat(VLE_DIB_MODE_RGB, 64);
        RF_Spectrum::SpectrumFunctor_RGB64 functor;
        using Update = RF_Spectrum::AbstractSpectrumFunctor::Update;
        // Entries sit at the middle of their hue cells, so entry 0 stands at 0.015625 and entry 7
        // at 0.234375. A flat curve gives them all the same y, whatever wavelength each belongs
        // to.
        EXPECT_EQ(functor.update(textToPointList("(0 0.25)(1 0.25)"), *rgb, *rgb), Update::Changed);
        for (int i = 0; i < RF_Spectrum::AbstractSpectrumFunctor::kTableSize; ++i) {
            EXPECT_DOUBLE_EQ(functor.tableEntry(i).x(), (i + 0.5) / 32);
            EXPECT_DOUBLE_EQ(functor.tableEntry(i).y(), 0.25);
        }
        // A shift of 0.0000001 at one point counts as the same curve, so the comparison works with
        // a tolerance and spares a new table.
        EXPECT_EQ(functor.update(textToPointList("(0 0.2500001)(1 0.25)"), *rgb, *rgb),
            Update::Unchanged);
        // Both points lie below zero, so the clamp has to bring the entries to 0 rather than to a
        // negative sensitivity.
        EXPECT_EQ(functor.update(textToPointList("(0 -2)(1 -1)"), *rgb, *rgb), Update::Changed);
        EXPECT_DOUBLE_EQ(functor.tableEntry(7).y(), 0.0);
        // Refused curves keep the table.
        for (const char* refused : { "", "(0.5 1)", "(0 1)(1 1)(0.5 1)" }) {
            // No points, a single point and an x that runs backwards are refused. The last two
            // have y = 1, so accepting them by mistake would show as entry 7 moving away from 0.
            EXPECT_EQ(functor.update(textToPointList(refused), *rgb, *rgb), Update::Refused);
            EXPECT_DOUBLE_EQ(functor.tableEntry(7).y(), 0.0);
        }
        // With v = 0.5 the response is the luminance; 0 and 1 stay.
        EXPECT_EQ(functor.update(textToPointList("(0 0.5)(1 0.5)"), *rgb, *rgb), Update::Changed);
        EXPECT_NEAR(functor.spectralResponse(0.9, 0.2, 0.4), VL_SrgbToGrey(0.9, 0.2, 0.4), 1e-12);
        // Black is compared exactly, although Y = 0 makes the term Y^(-1/3.85) infinite.
        EXPECT_EQ(functor.spectralResponse(0, 0, 0), 0.0);
        EXPECT_NEAR(functor.spectralResponse(1, 1, 1), 1.0, 1e-12);
    }

    /// The wavelength (nm) whose model hue is `t`, scanning the whole table; 0 outside it.
    double wavelengthOfHue(const RF_Spectrum::SpectralTables& s, double t)
    {
        // Hue falls from row to row, so the enclosing pair has the larger value first. Within the
        // pair the wavelength is linear in hue: a hue halfway between rows 0 and 1 gives 382.5 nm.
        // A hue equal to a row's own value fits two pairs, and both give the same wavelength.
        for (int k = 1; k < RF_Spectrum::SpectralTables::kRows; ++k)
            if (s.hue[k - 1] >= t && t >= s.hue[k])
                return 380.0 + 5.0 * (k - 1) + 5.0 * (s.hue[k - 1] - t) / (s.hue[k - 1] - s.hue[k]);
        return 0.0;
    }

    TEST(RF_SpectrumTest, SensitivityByHueFollowsTheWavelengthModel)
    {
        // With the ramp y = x the sensitivity of a spectral hue is its place in 380..720 nm;
        // the purples run back from 1 at the 720 nm end to 0 at the 380 nm end.
        const RF_Spectrum::SpectralTables& s = RF_Spectrum::spectralTables();
        const vt::FormatPtr rgb = vt::makeFormat(VLE_DIB_MODE_RGB, 64);
        RF_Spectrum::SpectrumFunctor_RGB64 functor;
        ASSERT_EQ(functor.update(textToPointList("(0 0)(1 1)"), *rgb, *rgb),
            RF_Spectrum::AbstractSpectrumFunctor::Update::Changed);
        // Hue runs on a circle of length 1. The purples fill the arc from the 380 nm hue up
        // through 1, which is also 0, to the 720 nm hue, and this is the length of that arc.
        const double gap = s.hue720 + 1.0 - s.hue380;
        int spectral = 0;
        int purple = 0;
        for (int i = 0; i < RF_Spectrum::AbstractSpectrumFunctor::kTableSize; ++i) {
            // The table's hue is shifted by the model's offset before lookup. std::fmod keeps the
            // sign of its first argument, so a negative result is moved up by 1 into the range 0
            // to 1.
            double t = std::fmod((i + 0.5) / 32 - s.offset, 1.0);
            if (t < 0)
                t += 1.0;
            double want = 0.0;
            // The purple arc is split where hue wraps, hence two formulas. They meet there: t = 0
            // in the first and t = 1 in the second both give 1 - hue720 / gap. At hue720 the value
            // is 1 and at hue380 it is 0.
            if (t < s.hue720) {
                want = 1.0 - (s.hue720 - t) / gap;
                ++purple;
            } else if (t > s.hue380) {
                want = 1.0 - (s.hue720 - t + 1.0) / gap;
                ++purple;
            } else {
                // The ramp's x axis spans 340 nm, so 550 nm gives 170 / 340 = 0.5.
                want = (wavelengthOfHue(s, t) - 380.0) / 340.0;
                ++spectral;
            }
            EXPECT_NEAR(functor.tableEntry(i).y(), want, 1e-12) << "entry " << i;
        }
        // These counts make sure that the table reached both spectral and purple hues; without
        // them the loop could pass having checked one kind.
        EXPECT_GT(spectral, 16);
        EXPECT_GT(purple, 0);
    }

    TEST(RF_SpectrumTest, ResponseMovesLuminanceByTheSensitivityAndTheChroma)
    {
        // A constant curve makes every table entry that value, so the response is the closed
        // form: Y' = (E·F + 1)^-3.85 with E = Y^(-1/3.85) - 1 and F = e^(-(2v - 1)·7.7·A), A
        // being the spread of the linearised L* channels about their 0.299/0.587/0.114 mean.
        const vt::FormatPtr rgb = vt::makeFormat(VLE_DIB_MODE_RGB, 64);
        const Colour colours[] = { { 0.9, 0.2, 0.4 }, { 0.1, 0.6, 0.3 }, { 0.3, 0.3, 0.8 } };
        for (double v : { 0.0, 0.3, 0.8, 1.0 }) {
            // A fresh functor for each value means that Changed does not depend on the curve used
            // before it.
            RF_Spectrum::SpectrumFunctor_RGB64 functor;
            const std::string curve = "(0 " + std::to_string(v) + ")(1 " + std::to_string(v) + ")";
            ASSERT_EQ(functor.update(textToPointList(curve.c_str()), *rgb, *rgb),
                RF_Spectrum::AbstractSpectrumFunctor::Update::Changed);
            for (const Colour& c : colours) {
                // The channels go to L* lightness first and are linearised from there. The weights
                // add up to 1, so equal channels would give their own value as the mean and a
                // spread of 0.
                const double lin[3] = { VL_SrgbToLinear(VL_LabLightness(c.r)),
                    VL_SrgbToLinear(VL_LabLightness(c.g)), VL_SrgbToLinear(VL_LabLightness(c.b)) };
                const double mean = 0.299 * lin[0] + 0.587 * lin[1] + 0.114 * lin[2];
                double spread = 0.0;
                for (double l : lin)
                    spread += (l - mean) * (l - mean);
                const double y = VL_SrgbToGrey(c.r, c.g, c.b);
                const double e = std::pow(y, -1.0 / 3.85) - 1.0;
                // At v = 0.8 the exponent is -0.6 * 7.7 * A = -4.62 * A, so stronger colours are
                // lightened more; at v = 0.3 the sign turns and they are darkened.
                const double f = std::exp(-(2.0 * v - 1.0) * 7.7 * std::sqrt(spread));
                EXPECT_NEAR(
                    functor.spectralResponse(c.r, c.g, c.b), std::pow(e * f + 1.0, -3.85), 1e-12)
                    << "v " << v << " colour " << c.r << " " << c.g << " " << c.b;
            }
        }
    }

    // The sloped curve must not matter for a neutral colour, and full scale must come through
    // without a rounding loss, hence the exact comparison.
    TEST(RF_SpectrumTest, WhiteAtSixteenBitsIsFullScale)
    {
        const vt::DibPtr source = colourRow({ { 32768, 32768, 32768 } }, VLE_DIB_MODE_RGB, 16);
        const cv::Mat values = render(
            *source, *vt::makeFormat(VLE_DIB_MODE_GREY, 16), *curveSettings("(0 0.9)(1 0.1)"));
        EXPECT_EQ(values.at<double>(0, 0), 32768.0);
    }

    // A plain struct that tests create locally, so each test starts with a context that has
    // neither data spec nor settings. The formats are declared before the context and therefore
    // outlive it on destruction.
    struct ContextFixture {
        vt::FormatPtr rgb8 = vt::makeFormat(VLE_DIB_MODE_RGB, 8);
        vt::FormatPtr rgba8 = vt::makeFormat(VLE_DIB_MODE_RGB, 8, true);
        vt::FormatPtr grey8 = vt::makeFormat(VLE_DIB_MODE_GREY, 8);
        RF_Spectrum::RFC_Spectrum context;

        void setSpec(const PixelFormat& in, const PixelFormat& out)
        {
            // ASSERT_EQ needs a function returning void, and on failure it leaves setSpec but not
            // the calling test.
            ASSERT_EQ(context.setIODataSpec(vt::makeSpec({ &in }, { &out })), VLE_SUCCESS);
        }
    };

    TEST(RF_SpectrumTest, RefitsOnlyForANewCurveAndRemakesForNewFormats)
    {
        ContextFixture f;
        f.setSpec(*f.rgba8, *f.rgba8);
        ASSERT_EQ(f.context.setSettings(curveSettings("(0 0.2)(1 0.7)")), VLE_SUCCESS);
        // The address is kept to tell a reused interpolator from a new one.
        PixelInterpolator* first = f.context.getPixelInterpolator();
        ASSERT_NE(first, nullptr);
        // The same curve, and a new one on the same formats (alpha does not matter to the
        // interpolator): the same interpolator.
        EXPECT_EQ(f.context.setSettings(curveSettings("(0 0.2)(1 0.7)")), VLE_SUCCESS);
        EXPECT_EQ(f.context.getPixelInterpolator(), first);
        EXPECT_EQ(f.context.setSettings(curveSettings("(0 0.9)(1 0.7)")), VLE_SUCCESS);
        EXPECT_EQ(f.context.getPixelInterpolator(), first);
        // A curve that cannot be fitted keeps everything.
        EXPECT_EQ(f.context.setSettings(curveSettings("(0 0.1)")), VLE_BAD_ARGUMENT);
        EXPECT_EQ(f.context.getPixelInterpolator(), first);
        // The same curve for a grey output: an interpolator that writes grey.
        f.setSpec(*f.rgb8, *f.grey8);
        // This curve is the one accepted last, so the new formats alone must bring about the
        // change to grey output.
        ASSERT_EQ(f.context.setSettings(curveSettings("(0 0.9)(1 0.7)")), VLE_SUCCESS);
        ASSERT_NE(f.context.getPixelInterpolator(), nullptr);
        EXPECT_EQ(f.context.getPixelInterpolator()->getOutputFormat()->mode(), VLE_DIB_MODE_GREY);
    }

    TEST(RF_SpectrumTest, RefusedCurveKeepsThePreviousOneForTheCurrentFormats)
    {
        ContextFixture f;
        f.setSpec(*f.rgb8, *f.rgb8);
        ASSERT_EQ(f.context.setSettings(curveSettings("(0 0.2)(1 0.7)")), VLE_SUCCESS);
        // New formats with a curve that cannot be fitted: the previous curve goes on, through
        // an interpolator made for the new formats.
        f.setSpec(*f.rgb8, *f.grey8);
        // The error code reports the refused curve, yet the context stays usable: the interpolator
        // asked for next writes the new grey format.
        EXPECT_EQ(f.context.setSettings(curveSettings("(0 0.1)")), VLE_BAD_ARGUMENT);
        const PixelInterpolator* remade = f.context.getPixelInterpolator();
        ASSERT_NE(remade, nullptr);
        EXPECT_EQ(remade->getOutputFormat()->mode(), VLE_DIB_MODE_GREY);
        // Another depth has no previous curve: no interpolator rather than one of 8 bits.
        const vt::FormatPtr rgb16 = vt::makeFormat(VLE_DIB_MODE_RGB, 16);
        f.setSpec(*rgb16, *rgb16);
        EXPECT_EQ(f.context.setSettings(curveSettings("(1 0)(0 1)")), VLE_BAD_ARGUMENT);
        EXPECT_EQ(f.context.getPixelInterpolator(), nullptr);
    }

    TEST(RF_SpectrumTest, UnusableCurvesLeaveAFreshContextWithoutInterpolator)
    {
        // The cases are no points, text without points, a single point, two x values only 1e-7
        // apart, falling x and a NaN among the x values. NaN needs its own case because every
        // ordering comparison with it is false, so a check that only looks for x running backwards
        // would let it through.
        for (const char* curve :
            { "", "nothing", "(0 1)", "(0 1)(0.0000001 2)", "(1 0)(0 1)", "(0 1)(nan 1)(1 1)" }) {
            SCOPED_TRACE(curve);
            const vt::DibPtr source = colourRow({ { 10, 20, 30 } }, VLE_DIB_MODE_RGB, 8);
            const vt::SpecPtr spec
                = vt::makeSpec({ source->getPixelFormat() }, { source->getPixelFormat() });
            RowFilterConfig config;
            // The callback receives the base context type. The cast to a reference throws
            // std::bad_cast if the unit called "Spectrum" were of another class.
            vt::wireUnit(config, "Spectrum", *spec, [&](RowFilterContext& c) {
                EXPECT_EQ(c.setIODataSpec(spec), VLE_SUCCESS);
                EXPECT_EQ(c.setSettings(curveSettings(curve)), VLE_BAD_ARGUMENT);
                EXPECT_EQ(
                    dynamic_cast<RF_Spectrum::RFC_Spectrum&>(c).getPixelInterpolator(), nullptr);
            });
            vt::DibPtr out = vt::makeBlank(*source->getPixelFormat(), 1, 1);
            vt::RowFilterExecutor executor(config);
            // Without an interpolator the run has to end with an error code instead of writing
            // pixels.
            EXPECT_EQ(executor.runStrips({ source }, { out }, 0), VLE_DATASPEC_MISMATCH);
        }
    }

    TEST(RF_SpectrumTest, BadSettingsThrowOrAnswerWithTheirCodes)
    {
        ContextFixture f;
        const vt::SettingsPtr empty = vt::makeSettings();
        vt::SettingsPtr number = vt::makeSettings();
        vt::addParameter(*number, 0, "Spectrum curve", 5);
        vt::SettingsPtr emptyText = vt::makeSettings();
        Parameter* text = VL_CreateParameter();
        text->setValue("", false);
        EXPECT_EQ(VLE_SUCCESS, emptyText->addParameter(0, "Spectrum curve", text));
        const vt::SettingsPtr good = curveSettings("(0 0.5)(1 0.5)");

        // Returning normally is a failure here. The number carried by the exception differs from
        // check to check, so comparing it proves that the intended check refused the settings and
        // not an earlier or later one.
        auto expectThrow = [&](const Settings* s, int line) {
            try {
                EXPECT_EQ(VLE_SUCCESS, f.context.setSettings(s));
                ADD_FAILURE() << "no exception for line " << line;
            } catch (const VLSysException& e) {
                EXPECT_EQ(e.code, VLE_BAD_ARGUMENT);
                EXPECT_EQ(e.line, line);
                EXPECT_STREQ(e.message, "Invalid settings for the spectrum row filter.");
                EXPECT_STREQ(e.sourceFile, "SysComponents/BaseRowFilters/RF_Spectrum");
            }
        };
        // In turn: no settings, settings without the curve, and a number in place of the text. All
        // three throw while no data spec is set, so the settings are examined before the data spec
        // is.
        expectThrow(nullptr, 500);
        expectThrow(empty, 504);
        expectThrow(number, 510);
        // Without a data spec there is nothing to sample for.
        EXPECT_EQ(f.context.setSettings(good), VLE_NOT_READY);
        // An empty text reads as no points.
        f.setSpec(*f.rgb8, *f.rgb8);
        EXPECT_EQ(f.context.setSettings(emptyText), VLE_BAD_ARGUMENT);
        const vt::FormatPtr hsv = vt::makeFormat(VLE_DIB_MODE_HSV, 8);
        f.setSpec(*hsv, *hsv);
        expectThrow(good, 520);
        const vt::FormatPtr rgb32 = vt::makeFormat(VLE_DIB_MODE_RGB, 32);
        f.setSpec(*rgb32, *rgb32);
        // An unsupported depth is answered with a code, while the unsupported colour mode above
        // throws.
        EXPECT_EQ(f.context.setSettings(good), VLE_BAD_ARGUMENT);
        EXPECT_EQ(f.context.getPixelInterpolator(), nullptr);
    }

    TEST(RF_SpectrumTest, AcceptsRgbInAndRgbOrGreyOutOfOneDepth)
    {
        struct Case {
            const char* name;
            vt::FormatPtr in, out;
            bool accepted;
        };
        // Channel order and an alpha channel on the output may differ between the two sides, but
        // the depth must be the same and one of 8, 16 or 64.
        const Case cases[] = {
            { "RGB to grey, 8", vt::makeFormat(VLE_DIB_MODE_RGB, 8),
                vt::makeFormat(VLE_DIB_MODE_GREY, 8), true },
            { "BGR to RGB with alpha, 16", vt::makeFormat(VLE_DIB_MODE_BGR, 16),
                vt::makeFormat(VLE_DIB_MODE_RGB, 16, true), true },
            { "RGB to BGR, 64", vt::makeFormat(VLE_DIB_MODE_RGB, 64),
                vt::makeFormat(VLE_DIB_MODE_BGR, 64), true },
            { "depths differ", vt::makeFormat(VLE_DIB_MODE_RGB, 8),
                vt::makeFormat(VLE_DIB_MODE_GREY, 16), false },
            { "32 bits", vt::makeFormat(VLE_DIB_MODE_RGB, 32), vt::makeFormat(VLE_DIB_MODE_RGB, 32),
                false },
            { "grey in", vt::makeFormat(VLE_DIB_MODE_GREY, 8), vt::makeFormat(VLE_DIB_MODE_GREY, 8),
                false },
            { "Lab out", vt::makeFormat(VLE_DIB_MODE_RGB, 8), vt::makeFormat(VLE_DIB_MODE_LAB, 8),
                false },
        };
        const RF_Spectrum::RFD_Spectrum_RGB descriptor;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(
                descriptor.supportedIODataSpec(*vt::makeSpec({ c.in }, { c.out })), c.accepted);
        }
        // Two inputs are refused even though each would be accepted by itself.
        const vt::FormatPtr rgb = vt::makeFormat(VLE_DIB_MODE_RGB, 8);
        EXPECT_FALSE(descriptor.supportedIODataSpec(*vt::makeSpec({ rgb, rgb }, { rgb })));
    }

    TEST(RF_SpectrumTest, CommandContextDeclaresTheDefaultCurve)
    {
        appInstance();
        RF_Spectrum::VLCmdSpectrumContext context(false);
        // The command's ID is the djb2 hash of its name, so renaming the command would change the
        // ID.
        EXPECT_EQ(context.getCmdID(), djb2("Spectrum"));
        const Parameter* curve = context.getSettings()->getParameter(0);
        ASSERT_NE(curve, nullptr);
        EXPECT_STREQ(curve->getName(), "Spectrum curve");
        // The current and the default value must both be the flat 0.5 curve, so an untouched
        // command gives plain luminance.
        for (bool isDefault : { false, true }) {
            const char* text = nullptr;
            curve->getValue(text, isDefault);
            EXPECT_STREQ(text, "(0 0.5)(1 0.5)");
        }
        EXPECT_EQ(context.getSettings()->getNextParameter(curve), nullptr);
    }

} // namespace
} // namespace VL
