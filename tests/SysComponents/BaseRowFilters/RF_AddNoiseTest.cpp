/*
 * Renders the "Add Noise" filter and compares its output, element by element, with a reference
 * worked out here from the source image. A Noise goes through noiseSettings into the filter, while
 * expectedElement feeds the same Noise to a generator of its own, keyed by seed, channel offset
 * and frame position. The table in cases() says which elements are written, with which seed
 * offset, and whether a fill colour replaces the input. Further tests measure the statistics of
 * the noise on flat images and drive a context directly to see which settings and formats it
 * refuses and what state it keeps.
 */
#include "RF_AddNoise.h"

#include "CS_Grey.h"
#include "FilterReferenceSupport_p.h"
#include "IODataSpec.h"
#include "PixelFormat.h"
#include "SysCompAutoPtr.h"
#include "VLColorTypes.h"
#include "VLHash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace VL {
namespace rf_add_noise_test {

    namespace vt = VL::Test;

    // expectedElement clamps positions to this frame, so every source image it is given must have
    // this size.
    constexpr int kWidth = 11;
    constexpr int kHeight = 7;

    // The parameters of one run. In the reference, type 2 draws impulses and the other types
    // Gaussian noise. Sigma is in 8-bit units at either depth. The colour replaces the image only
    // when its alpha is large enough, so the default of all zeros adds noise to the input.
    struct Noise {
        int type = 0;
        double sigma = 30.0;
        bool mono = false;
        int seed = 7;
        TRgbQuad<double> colour { 0, 0, 0, 0 };
    };

    // Sets all five parameters each time, so a test that changes one member still runs with the
    // defaults of Noise for the rest.
    vt::SettingsPtr noiseSettings(const Noise& n)
    {
        vt::SettingsPtr settings = vt::makeSettings();
        vt::addParameter(*settings, 0, "Type", n.type);
        vt::addParameter(*settings, 1, "Sigma noise", n.sigma);
        vt::addParameter(*settings, 2, "Mono", n.mono);
        vt::addParameter(*settings, 3, "Seed", n.seed);
        vt::addParameter(*settings, 4, "Color", n.colour);
        return settings;
    }

    /// What the filter does to one element of a pixel: -1 leaves it unwritten, otherwise the
    /// seed offset of its noise; `fill` (when not negative) replaces the input.
    struct Element {
        int seedOffset;
        // Zero is a real fill value, for example green under a pure red colour, so only a negative
        // number can mean that the input is kept.
        int fill = -1;
    };

    // One layout and what the filter must do with it. The rows of cases() fill the members by
    // position. There must be an entry in elements for each element of a pixel, as the comparison
    // runs over that list and would pass over an element without one.
    struct Case {
        const char* name;
        VLE_DIB_MODE mode;
        int depth;
        bool alpha;
        bool trailing;
        bool ignoreAlpha;
        VLE_DIB_COLOR_CHANNEL channel;
        Noise noise;
        std::vector<Element> elements; ///< by index in memory
    };

    // Full scale at 16 bits is 32768, not 65535. Anything but 8 is taken as 16, so other depths
    // must not be passed.
    int maximumOf(int depth) { return depth == 8 ? 255 : 32768; }

    /// Sample values over the whole range, extremes included so that clamping shows.
    vt::DibPtr sourceImage(const PixelFormat& format)
    {
        const uint32_t full = uint32_t(maximumOf(format.bitDepth()));
        // On every fifth diagonal even elements are full and odd ones 0, so noise of either sign
        // runs into a limit somewhere.
        return vt::makeImage(format, kWidth, kHeight, [full](int x, int y, int e) {
            if ((x + y) % 5 == 0)
                return e % 2 == 0 ? full : 0u;
            // The modulus is full + 1 so that full scale itself can occur. At 8 bits, x = 1 with y
            // = 0 and e = 0 gives 7919 % 256 = 239.
            return uint32_t(x * 7919 + y * 104729 + e * 31) % (full + 1);
        });
    }

    /// The generator of an element as the filter must key it: the seed plus the element's
    /// offset, the table of the depth's deviation.
    RandomNumberGenerator referenceGenerator(const Noise& n, int depth, int seedOffset)
    {
        const int maximum = maximumOf(depth);
        // Brings sigma to channel units: 30 stays 30 at 8 bits and becomes 30 * 32768 / 255, about
        // 3855.06, at 16 bits.
        const double sigma = n.sigma * maximum / 255.0;
        RandomNumberGenerator g;
        if (n.type == 2)
            g.makeImpulseTable(sigma, maximum);
        else
            g.makeGaussianTable(sigma);
        // With seed 7 the second channel, offset 1, draws from seed 8. In mono cases all written
        // elements have offset 0 and so share one noise value per pixel.
        g.setSeed(n.seed + seedOffset);
        return g;
    }

    /// Element e at frame position (x, y), the input taken from the nearest frame pixel as
    /// the executor extends it; `blank` for elements the filter does not write.
    uint32_t expectedElement(
        const Case& c, const DIBitmap& source, int x, int y, int e, uint32_t blank)
    {
        const Element& el = c.elements[size_t(e)];
        if (el.seedOffset < 0)
            return blank;
        // Only the input is clamped to the frame. At x = -3 it comes from column 0, while the
        // noise below is still that of column -3, so a margin repeats the edge pixels but not
        // their noise.
        const int input = int(
            vt::element(source, std::clamp(x, 0, kWidth - 1), std::clamp(y, 0, kHeight - 1), e));
        const int base = el.fill >= 0 ? el.fill : input;
        const int v = base + referenceGenerator(c.noise, c.depth, el.seedOffset).noise(x, y);
        // The sum is formed as a signed int and clamped before the conversion; a negative sum
        // converted first would turn into a huge unsigned value.
        return uint32_t(std::clamp(v, 0, maximumOf(c.depth)));
    }

    // The layouts with their expected elements. Fill values are the colour components at the
    // depth's scale, cut to integers: 0.5 gives 127 at 8 bits (0.5 * 255.9999 = 127.99995) and
    // 16384 at 16 bits. The colour's alpha only switches filling on and does not weaken it, as the
    // case with alpha 0.5 shows. Seed offsets follow the order in memory, so blue has offset 0 in
    // BGR and 2 in RGB.
    const std::vector<Case>& cases()
    {
        // Built once and returned by reference, so the references that tests hold to single cases
        // stay valid. One test picks a case by its index; add new ones at the end.
        static const std::vector<Case> all = {
            { "grey 8", VLE_DIB_MODE_GREY, 8, false, true, true, VLE_CH_ALL, {}, { { 0 } } },
            { "grey 16", VLE_DIB_MODE_GREY, 16, false, true, true, VLE_CH_ALL, {}, { { 0 } } },
            { "RGB 8, a seed per channel", VLE_DIB_MODE_RGB, 8, false, true, true, VLE_CH_ALL, {},
                { { 0 }, { 1 }, { 2 } } },
            { "BGR 16 mono", VLE_DIB_MODE_BGR, 16, false, true, true, VLE_CH_ALL,
                { 0, 12.0, true, 3 }, { { 0 }, { 0 }, { 0 } } },
            { "RGB 8 impulses", VLE_DIB_MODE_RGB, 8, false, true, true, VLE_CH_ALL,
                { 2, 60.0, false, 1 }, { { 0 }, { 1 }, { 2 } } },
            { "grey 16 impulses of full scale", VLE_DIB_MODE_GREY, 16, false, true, true,
                VLE_CH_ALL, { 2, 60.0, false, 1 }, { { 0 } } },
            { "RGB 8 green only", VLE_DIB_MODE_RGB, 8, false, true, true, VLE_CH_GREEN, {},
                { { -1 }, { 1 }, { -1 } } },
            { "RGBA 16, alpha active", VLE_DIB_MODE_RGB, 16, true, true, false, VLE_CH_ALL, {},
                { { 0 }, { 1 }, { 2 }, { 3 } } },
            { "RGBA 8, alpha ignored", VLE_DIB_MODE_RGB, 8, true, true, true, VLE_CH_ALL,
                { 1, 20.0, true, -4 }, { { 0 }, { 0 }, { 0 }, { -1 } } },
            // Alpha switches to filling: 0 adds to the image, the smallest step fills.
            { "RGB 8, colour without alpha adds", VLE_DIB_MODE_RGB, 8, false, true, true,
                VLE_CH_ALL, { 0, 30.0, false, 7, { 1, 0.5, 0.25, 0 } }, { { 0 }, { 1 }, { 2 } } },
            { "RGB 8, the smallest alpha fills", VLE_DIB_MODE_RGB, 8, false, true, true, VLE_CH_ALL,
                { 0, 30.0, false, 7, { 1, 0.5, 0.25, 1 / 255.9999 } },
                { { 0, 255 }, { 1, 127 }, { 2, 63 } } },
            // Red is the colour's first component in both storage orders.
            { "RGB 8 filled with red", VLE_DIB_MODE_RGB, 8, false, true, true, VLE_CH_ALL,
                { 0, 30.0, false, 7, { 1, 0, 0, 1 } }, { { 0, 255 }, { 1, 0 }, { 2, 0 } } },
            { "BGR 8 filled with red", VLE_DIB_MODE_BGR, 8, false, true, true, VLE_CH_ALL,
                { 0, 30.0, false, 7, { 1, 0, 0, 1 } }, { { 0, 0 }, { 1, 0 }, { 2, 255 } } },
            { "BGRA 16 filled, alpha gets noise", VLE_DIB_MODE_BGR, 16, true, true, false,
                VLE_CH_ALL, { 0, 30.0, false, 7, { 0.25, 0.5, 1, 0.5 } },
                { { 0, 32768 }, { 1, 16384 }, { 2, 8192 }, { 3 } } },
            { "RGB 8 filled, blue channel only", VLE_DIB_MODE_RGB, 8, false, true, true,
                VLE_CH_BLUE, { 0, 30.0, false, 7, { 1, 0.5, 0.25, 1 } },
                { { -1 }, { -1 }, { 2, 63 } } },
            // Grey with alpha walks the channel table, where only blue, green and red fill.
            { "grey and alpha 8 filled: grey still adds", VLE_DIB_MODE_GREY, 8, true, true, true,
                VLE_CH_ALL, { 0, 30.0, false, 7, { 1, 1, 1, 1 } }, { { 0 }, { -1 } } },
            { "grey 8 filled with the grey of the colour", VLE_DIB_MODE_GREY, 8, false, true, true,
                VLE_CH_ALL, { 0, 30.0, false, 7, { 0.2, 0.6, 0.4, 1 } },
                { { 0, int(VL_SrgbToGrey(0.2, 0.6, 0.4) * 255.9999) } } },
        };
        return all;
    }

    TEST(RF_AddNoiseTest, EveryLayoutMatchesTheReferenceWholeAndInStrips)
    {
        for (const Case& c : cases()) {
            SCOPED_TRACE(c.name);
            const vt::FormatPtr format
                = vt::makeFormat(c.mode, uint8_t(c.depth), c.alpha, false, c.trailing);
            const vt::DibPtr source = sourceImage(*format);
            const vt::SettingsPtr settings = noiseSettings(c.noise);
            const vt::DibPtr out
                = vt::renderSingle("Add Noise", *source, settings, c.channel, c.ignoreAlpha);
            ASSERT_FALSE(out.isNull());
            int differences = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    for (int e = 0; e < int(c.elements.size()); ++e) {
                        // The blank value 0 means that channels the filter leaves out must read as
                        // zero in the result, not as the source.
                        const uint32_t want = expectedElement(c, *source, x, y, e, 0);
                        const uint32_t got = vt::element(*out, x, y, e);
                        // The count goes up for every mismatch but only the first three are
                        // printed, so a wholly wrong layout does not flood the log.
                        if (want != got && ++differences <= 3)
                            ADD_FAILURE() << "(" << x << ", " << y << ") element " << e << ": "
                                          << got << " instead of " << want;
                    }
            EXPECT_EQ(differences, 0);
        }
    }

    TEST(RF_AddNoiseTest, WindowsAndMarginsSeeTheNoiseOfTheirFramePositions)
    {
        // The index must keep pointing at a three-element case without fill, since the loops below
        // read exactly three elements.
        const Case& c = cases()[2]; // RGB 8, a seed per channel
        const vt::FormatPtr format = vt::makeFormat(c.mode, uint8_t(c.depth));
        const vt::DibPtr source = sourceImage(*format);
        const vt::SettingsPtr settings = noiseSettings(c.noise);
        for (const Rect& area : { Rect(0, 0, kWidth, kHeight), Rect(3, 2, 8, 6) }) {
            for (int margin : { 0, 3 }) {
                SCOPED_TRACE("margin " + std::to_string(margin));
                const vt::AreaRender render("Add Noise", *source, settings, area, margin);
                const DIBitmap* result = render.result();
                ASSERT_NE(result, nullptr);
                for (int y = -margin; y < area.height() + margin; ++y)
                    for (int x = -margin; x < area.width() + margin; ++x)
                        for (int e = 0; e < 3; ++e) {
                            // Local positions are shifted to frame positions before the reference
                            // is asked. For the area at (3, 2) with margin 3, local (-3, -3) is
                            // frame (0, -1): the input comes from row 0 and the noise from row -1.
                            // Noise keyed by local positions would fail here.
                            const int fx = area.left() + x;
                            const int fy = area.top() + y;
                            ASSERT_EQ(vt::element(*result, x, y, e),
                                expectedElement(c, *source, fx, fy, e, 0))
                                << "frame (" << fx << ", " << fy << ") element " << e;
                        }
            }
        }
    }

    /// Mean and standard deviation of what the filter adds to a flat image.
    void addedStatistics(
        int depth, const Noise& noise, double& mean, double& deviation, double& saturated)
    {
        const int maximum = maximumOf(depth);
        const vt::FormatPtr format = vt::makeFormat(VLE_DIB_MODE_GREY, uint8_t(depth));
        const int size = 128;
        // The middle of the range, 127 or 16384, leaves equal room on both sides, so that clamping
        // does not distort moderate Gaussian noise.
        const uint32_t level = uint32_t(maximum / 2);
        const vt::DibPtr flat
            = vt::makeImage(*format, size, size, [level](int, int, int) { return level; });
        const vt::SettingsPtr settings = noiseSettings(noise);
        const vt::DibPtr out = vt::renderSingle("Add Noise", *flat, settings);
        double sum = 0;
        double squares = 0;
        int extremes = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const uint32_t v = vt::element(*out, x, y, 0);
                // The subtraction is done in double because v and level are unsigned and v is
                // often the smaller one.
                const double d = double(v) - level;
                sum += d;
                squares += d * d;
                extremes += v == 0 || v == uint32_t(maximum);
            }
        const double count = double(size) * size;
        mean = sum / count;
        // The deviation is the root of the mean square less the squared mean, taken over all 128 *
        // 128 samples.
        deviation = std::sqrt(squares / count - mean * mean);
        saturated = extremes / count;
    }

    TEST(RF_AddNoiseTest, GaussianNoiseHasTheDeviationOfItsDepth)
    {
        struct Stat {
            const char* name;
            int depth;
            double sigma; ///< in 8-bit units
            double expected; ///< in channel units
        };
        const Stat stats[] = {
            { "8 bits", 8, 10.0, 10.0 },
            // The default 5 at 16 bits: 5 x 32768 / 255.
            { "16 bits", 16, 5.0, 5.0 * 32768 / 255 },
        };
        for (const Stat& s : stats) {
            SCOPED_TRACE(s.name);
            Noise noise;
            noise.sigma = s.sigma;
            double mean = 0;
            double deviation = 0;
            double saturated = 0;
            addedStatistics(s.depth, noise, mean, deviation, saturated);
            // 16384 samples: the estimates lie well within 3 % of the deviation.
            EXPECT_NEAR(deviation, s.expected, 0.03 * s.expected);
            // The error of a mean of 16384 samples is about the deviation / 128, or 0.8 %, so the
            // limit is nearly four times that. The seed is fixed, so the result does not vary
            // between runs.
            EXPECT_NEAR(mean, 0.0, 0.03 * s.expected);
        }
    }

    TEST(RF_AddNoiseTest, ImpulsesSaturateTheirShareOfSamplesAtBothDepths)
    {
        // Sigma 20: count 6 at either depth, so 6/512 of the samples go to each end of the
        // range (plus an interpolated step at each edge of the runs).
        for (int depth : { 8, 16 }) {
            SCOPED_TRACE(depth);
            Noise noise;
            noise.type = 2;
            noise.sigma = 20.0;
            double mean = 0;
            double deviation = 0;
            double saturated = 0;
            addedStatistics(depth, noise, mean, deviation, saturated);
            // The expected share is both ends together, 12 / 512 or about 0.0234. The tolerance
            // accepts 0.0174 to 0.0294, which leaves room for the interpolated steps and for
            // chance.
            EXPECT_NEAR(saturated, 12.0 / 512, 0.006);
        }
        // Sigma 5 gives count 0: no impulse at all.
        Noise quiet;
        quiet.type = 2;
        quiet.sigma = 5.0;
        double mean = 0;
        double deviation = 0;
        double saturated = 0;
        addedStatistics(8, quiet, mean, deviation, saturated);
        // Exact equality is possible because an untouched flat image gives a difference of 0 at
        // every pixel, with no rounding.
        EXPECT_EQ(deviation, 0.0);
    }

    // The default colour has alpha 0, so the filter adds to the image. With nothing to add, the
    // output must equal the source, extremes included.
    TEST(RF_AddNoiseTest, SigmaZeroLeavesActiveChannelsUnchanged)
    {
        const vt::FormatPtr format = vt::makeFormat(VLE_DIB_MODE_RGB, 8);
        const vt::DibPtr source = sourceImage(*format);
        Noise noise;
        noise.sigma = 0;
        const vt::SettingsPtr settings = noiseSettings(noise);
        const vt::DibPtr out = vt::renderSingle("Add Noise", *source, settings);
        EXPECT_EQ(vt::compareImages(*source, *out), "");
    }

    TEST(RF_AddNoiseTest, TheNextSeedShiftsEachChannelToItsNeighboursNoise)
    {
        const vt::FormatPtr format = vt::makeFormat(VLE_DIB_MODE_RGB, 8);
        // All channels hold the same level, so a difference between two channels can come only
        // from their noise.
        const vt::DibPtr flat
            = vt::makeImage(*format, kWidth, kHeight, [](int, int, int) { return 128u; });
        Noise first;
        Noise next;
        next.seed = first.seed + 1;
        const vt::SettingsPtr a = noiseSettings(first);
        const vt::SettingsPtr b = noiseSettings(next);
        const vt::DibPtr outA = vt::renderSingle("Add Noise", *flat, a);
        const vt::DibPtr outB = vt::renderSingle("Add Noise", *flat, b);
        int changed = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // Channel e draws from seed + e: channel 0 under seed 8 and channel 1 under seed 7
                // both use 8. The last channel of the second image has no partner in the first and
                // is not compared.
                EXPECT_EQ(vt::element(*outB, x, y, 0), vt::element(*outA, x, y, 1));
                EXPECT_EQ(vt::element(*outB, x, y, 1), vt::element(*outA, x, y, 2));
                changed += vt::element(*outA, x, y, 0) != vt::element(*outB, x, y, 0);
            }
        // Without this check, noise that ignored the seed and the channel would pass the
        // comparisons above.
        EXPECT_GT(changed, 0);
    }

    // Makes a context with the same format for input and output. The data spec goes in before the
    // settings because the scale of sigma depends on the depth. Null settings leave the context
    // with its spec only.
    vt::ContextPtr configuredContext(const PixelFormat& format, const Settings* settings)
    {
        vt::ContextPtr context = vt::makeContext("Add Noise");
        const vt::SpecPtr spec = vt::makeSpec({ &format }, { &format });
        EXPECT_EQ(context->setIODataSpec(spec), VLE_SUCCESS);
        if (settings != nullptr) {
            EXPECT_EQ(context->setSettings(settings), VLE_SUCCESS);
        }
        return context;
    }

    TEST(RF_AddNoiseTest, SettingsAppliedAgainDoNotScaleSigmaTwice)
    {
        const vt::FormatPtr format = vt::makeFormat(VLE_DIB_MODE_GREY, 16);
        const vt::SettingsPtr settings = noiseSettings(Noise {});
        const vt::SettingsPtr empty = vt::makeSettings();
        vt::ContextPtr context = configuredContext(*format, settings);
        // The accessors for sigma, type, seed and generator belong to the filter's own context
        // class. The cast to a reference throws if the factory made another type, so it cannot
        // yield a null.
        auto& own = dynamic_cast<RF_AddNoise::RFC_AddNoise&>(*context);
        EXPECT_DOUBLE_EQ(own.sigma(), 30.0 * 32768 / 255);
        // The empty tree names no parameter, so sigma must stay as it is. Scaling the stored value
        // again would multiply 3855.06 by 32768 / 255 once more and give about 495383.
        EXPECT_EQ(context->setSettings(empty), VLE_SUCCESS);
        EXPECT_DOUBLE_EQ(own.sigma(), 30.0 * 32768 / 255);
        EXPECT_EQ(own.mpv(), 32768);
    }

    TEST(RF_AddNoiseTest, RefusesUnknownTypesAndDepthsWithCode16)
    {
        const vt::FormatPtr grey = vt::makeFormat(VLE_DIB_MODE_GREY, 8);
        Noise bad;
        bad.type = 3;
        const vt::SettingsPtr settings = noiseSettings(bad);
        // No settings are applied here, so no noise table exists yet and hasTable() below can show
        // that the refused settings built none.
        vt::ContextPtr context = configuredContext(*grey, nullptr);
        auto& own = dynamic_cast<RF_AddNoise::RFC_AddNoise&>(*context);
        try {
            EXPECT_EQ(VLE_SUCCESS, context->setSettings(settings));
            ADD_FAILURE() << "type 3 accepted";
        } catch (const VLSysException& e) {
            EXPECT_EQ(e.code, VLE_BAD_ARGUMENT);
            EXPECT_STREQ(e.message, "Add noise row filter context error: invalid settings.");
            EXPECT_STREQ(e.sourceFile, "SysComponents/BaseRowFilters/RF_AddNoise");
            EXPECT_EQ(e.line, 401);
        }
        // The generator keeps its previous table; the settings read before the check stay.
        EXPECT_FALSE(own.rng().hasTable());
        // The refused type itself stays stored. Sigma can be compared unscaled, because at 8 bits
        // its factor is 255 / 255 = 1.
        EXPECT_EQ(own.type(), 3);
        EXPECT_EQ(own.seed(), bad.seed);
        EXPECT_DOUBLE_EQ(own.sigma(), bad.sigma);

        // The same context is used for both depths, so the second round also shows that the first
        // refusal left it in order.
        for (int depth : { 32, 64 }) {
            SCOPED_TRACE(depth);
            const vt::FormatPtr deep = vt::makeFormat(VLE_DIB_MODE_GREY, uint8_t(depth));
            const vt::SpecPtr spec = vt::makeSpec({ deep }, { deep });
            try {
                EXPECT_EQ(VLE_SUCCESS, context->setIODataSpec(spec));
                ADD_FAILURE() << "accepted";
            } catch (const VLSysException& e) {
                EXPECT_EQ(e.code, VLE_BAD_ARGUMENT);
                EXPECT_STREQ(
                    e.message, "Add noise row filter context error: invalid dataspec parameter.");
                EXPECT_STREQ(e.sourceFile, "SysComponents/BaseRowFilters/RF_AddNoise");
                EXPECT_EQ(e.line, 329);
            }
            // Still the maximum of the 8-bit spec set at the start: a refused depth must not
            // change the scale.
            EXPECT_EQ(own.mpv(), 255);
            // The context keeps the data spec it had.
            const IODataSpec* kept = context->getIODataSpec();
            ASSERT_NE(kept, nullptr);
            const SysCompAutoPtr<PixelFormat> keptFormat(kept->getFormat(true, 0));
            ASSERT_FALSE(keptFormat.isNull());
            EXPECT_EQ(keptFormat->bitDepth(), 8);
        }
    }

    // Choosing a variant and accepting a data spec are separate steps. RGB at 64 bits finds a
    // descriptor here although a context refuses 64-bit data, whereas Lab and 32-bit grey already
    // fail in createDescriptor.
    TEST(RF_AddNoiseTest, VariantsTakeGreyAndRgbOnlyAndTheRealOneAddsNothing)
    {
        struct Spec {
            const char* name;
            vt::FormatPtr format;
            const char* variant; ///< null: refused
        };
        const Spec specs[] = {
            { "grey 8", vt::makeFormat(VLE_DIB_MODE_GREY, 8), "RFD_AddNoise_08" },
            { "BGR 16", vt::makeFormat(VLE_DIB_MODE_BGR, 16), "RFD_AddNoise_16" },
            { "RGB 64", vt::makeFormat(VLE_DIB_MODE_RGB, 64), "RFD_AddNoise_64" },
            { "Lab 8", vt::makeFormat(VLE_DIB_MODE_LAB, 8), nullptr },
            { "grey 32", vt::makeFormat(VLE_DIB_MODE_GREY, 32), nullptr },
        };
        RowFilter* filter = findRowFilter("Add Noise");
        for (const Spec& s : specs) {
            SCOPED_TRACE(s.name);
            const vt::SpecPtr spec = vt::makeSpec({ s.format }, { s.format });
            if (s.variant == nullptr) {
                EXPECT_THROW(filter->createDescriptor(*spec), VLSysException);
                continue;
            }
            const vt::DescriptorPtr descriptor(filter->createDescriptor(*spec));
            // A descriptor is identified by the djb2 hash of its variant name, so renaming a
            // variant changes its id.
            EXPECT_EQ(descriptor->getId(), int(djb2(s.variant)));
            if (s.format->bitDepth() == 64) {
                const vt::ContextPtr context = vt::makeContext("Add Noise");
                // The 64-bit variant reports its refusal as a return code, not as an exception,
                // and does so on a context that has neither a data spec nor settings.
                EXPECT_EQ((*descriptor)(*context), VLE_UNSUPPORTED);
            }
        }
    }

} // namespace
} // namespace VL
