// "Black&White": its command context, its stage switches and the graphs of its designer,
// run end to end through three levels of designers (Black&White, Film Grain, Gaussian Blur).
#include "RF_BlackAndWhite.h"

#include "BWCmdContext.h"
#include "EffectTestSupport_p.h"
#include "FilmGrainGenerator.h"
#include "FilmGrainTestData.h"

#include <gtest/gtest.h>

#include <string>

namespace VL {
namespace rf_black_and_white_test {

    namespace vt = VL::Test;
    using BWContext = RF_BlackAndWhite::RFC_BlackAndWhite;

    /// The Black&White settings of a fresh command context with the stages switched as asked.
    vt::SettingsPtr bwSettings(bool spectrum, bool filmGrain, int granularity = 10, int scale = 65)
    {
        // The caller gets a clone, so the switches set below do not depend on the command context,
        // which ends with this function.
        BWCmdContext command(false);
        vt::SettingsPtr settings(command.getSettings()->clone());
        // Child 0 is the spectrum group and child 1 the film grain group. The tests in this
        // namespace address the groups by these ids, and BundlesBothStagesSwitchedOff ties the ids
        // to their keys.
        settings->getChild(0, -1)->setEnabled(spectrum);
        Settings* grain = settings->getChild(1, -1);
        grain->setEnabled(filmGrain);
        grain->getParameter("Granularity")->setValue(granularity);
        grain->getParameter("Scale")->setValue(scale);
        return settings;
    }

    // Fixture for the tests that design or run a graph. The grain data is supplied before each
    // test rather than once, because MissingGrainDataFailsTheGrainStage withdraws it and a test
    // that ran later in the same process would inherit that state.
    class BlackAndWhiteTest : public ::testing::Test {
    protected:
        void SetUp() override { vt::supplyGrainData(); }
    };

    TEST(BWCmdContextTest, BundlesBothStagesSwitchedOff)
    {
        BWCmdContext context(false);
        EXPECT_EQ(context.getCmdID(), djb2("Black&White"));
        const Settings* settings = context.getSettings();
        ASSERT_NE(settings, nullptr);
        // Passing null asks for the first parameter, so a null result means that the node has none
        // and everything lies in its two groups.
        EXPECT_EQ(settings->getNextParameter(nullptr), nullptr) << "parameters of its own";
        struct Case {
            int id;
            const char* key;
            const char* parameter;
        };
        for (const Case& c : { Case { 0, "Spectrum sensitivity", "Spectrum curve" },
                 Case { 1, "Film grain", "Granularity" } }) {
            SCOPED_TRACE(c.key);
            const Settings* group = settings->getChild(c.id, -1);
            ASSERT_NE(group, nullptr);
            EXPECT_STREQ(group->getKey(), c.key);
            EXPECT_FALSE(group->isEnabled(false));
            EXPECT_FALSE(group->isEnabled(true));
            EXPECT_NE(group->getParameter(c.parameter), nullptr);
        }
        // The curve is compared as text, so a change in how its points are written fails here just
        // like a change of their values. Both points have the height 0.5, which makes the initial
        // curve flat.
        const char* curve = nullptr;
        settings->getChild(0, -1)->getParameter("Spectrum curve")->getValue(curve);
        EXPECT_STREQ(curve, "(0 0.5)(1 0.5)");
        EXPECT_NE(settings->getChild(1, -1)->getParameter("Seed"), nullptr);
        // The hint changes somewhere between 100 x 100 and 200 x 200; the two sizes only bracket
        // the limit and do not fix it.
        EXPECT_TRUE(context.previewModeHint(Size(100, 100)));
        EXPECT_FALSE(context.previewModeHint(Size(200, 200)));
    }

    TEST(BlackAndWhiteContextTest, GroupFlagsSwitchTheStages)
    {
        struct Case {
            const char* name;
            vt::SettingsPtr settings;
            bool spectrum;
            bool filmGrain;
        };
        // The last case hands over the settings of the grain filter itself, which lack the two
        // groups. A missing group has to count as switched off and must not make setSettings fail.
        Case cases[] = {
            { "fresh settings", bwSettings(false, false), false, false },
            { "spectrum on", bwSettings(true, false), true, false },
            { "film grain on", bwSettings(false, true), false, true },
            { "no groups", vt::grainSettings(10, 65), false, false },
        };
        for (Case& c : cases) {
            SCOPED_TRACE(c.name);
            vt::ContextPtr context(findRowFilter("Black&White")->createContext(nullptr));
            ASSERT_EQ(context->setSettings(c.settings), VLE_SUCCESS);
            // The cast is to a reference, so a context of another type throws and fails the test
            // instead of yielding a null pointer.
            const auto& own = dynamic_cast<const BWContext&>(*context);
            EXPECT_EQ(own.spectrumEnabled(), c.spectrum);
            EXPECT_EQ(own.filmGrainEnabled(), c.filmGrain);
        }
        // A new context is needed here because those of the loop have already taken settings.
        // After the refused null it still has its initial state, in which the spectrum stage is
        // on, unlike a context whose settings lack the group.
        vt::ContextPtr context(findRowFilter("Black&White")->createContext(nullptr));
        EXPECT_EQ(context->setSettings(nullptr), VLE_BAD_ARGUMENT);
        EXPECT_TRUE(dynamic_cast<const BWContext&>(*context).spectrumEnabled());
    }

    TEST(BlackAndWhiteContextTest, AcceptsRgbInAndGreyOut)
    {
        // The descriptor judges format pairs on its own, so neither the registry nor any settings
        // take part.
        RF_BlackAndWhite::RFD_BlackAndWhite descriptor;
        vt::expectAccepts(descriptor,
            {
                { "RGB 8 to grey 8", { VLE_DIB_MODE_RGB, 8 }, { VLE_DIB_MODE_GREY, 8 }, true },
                { "BGR 16 to grey 8", { VLE_DIB_MODE_BGR, 16 }, { VLE_DIB_MODE_GREY, 8 }, true },
                { "RGB 8 to grey 16", { VLE_DIB_MODE_RGB, 8 }, { VLE_DIB_MODE_GREY, 16 }, true },
                { "grey in", { VLE_DIB_MODE_GREY, 8 }, { VLE_DIB_MODE_GREY, 8 }, false },
                { "RGB 32", { VLE_DIB_MODE_RGB, 32 }, { VLE_DIB_MODE_GREY, 8 }, false },
                { "RGB out", { VLE_DIB_MODE_RGB, 8 }, { VLE_DIB_MODE_RGB, 8 }, false },
            });
    }

    // One row of the design tests: the stage switches, the depth of the grey output and the chain
    // expected for them. The input is 8-bit RGB throughout, so an output depth of 16 is what calls
    // for a change of depth.
    struct ShapeCase {
        const char* name;
        bool spectrum;
        bool filmGrain;
        int outDepth;
        const char* chain;
    };

    // Calls design() on an empty configuration and compares the resulting chain as text, without
    // rendering anything. A failed ASSERT leaves only this helper, so the calling loop still goes
    // on to its next case.
    void checkShape(const ShapeCase& c)
    {
        const vt::FormatPtr in = vt::makeFormat(VLE_DIB_MODE_RGB, 8);
        const vt::FormatPtr out = vt::makeFormat(VLE_DIB_MODE_GREY, uint8_t(c.outDepth));
        const vt::SpecPtr spec = vt::makeSpec(*in, *out);
        const vt::SettingsPtr settings = bwSettings(c.spectrum, c.filmGrain);
        const vt::ContextPtr context = vt::makeContext("Black&White", *spec, settings);
        const vt::DescriptorPtr descriptor(findRowFilter("Black&White")->createDescriptor(*spec));
        RowFilterConfig config;
        ASSERT_EQ(descriptor->design(config, *context), VLE_SUCCESS);
        EXPECT_EQ(vt::chainOf(config), c.chain);
        const auto units = vt::unitsOf(config);
        if (c.filmGrain) {
            ASSERT_FALSE(units.empty());
            // This compares pointers, not values: the grain unit has to work on the very node
            // inside these settings. Grain comes last in each chain that has it, hence back().
            EXPECT_EQ(units.back()->getContext()->getSettings(), settings->getChild(1, -1));
        }
        // Only this combination puts a converter in front of the spectrum stage; with 8-bit output
        // the spectrum unit itself comes first and there is no format in between to look at.
        if (c.spectrum && c.outDepth == 16) {
            // The depth-only conversion keeps RGB.
            const SysCompAutoPtr<PixelFormat> middle(
                units.front()->getContext()->getIODataSpec()->getFormat(false, 0));
            EXPECT_EQ(middle->mode(), VLE_DIB_MODE_RGB);
            EXPECT_EQ(middle->bitDepth(), 16);
        }
    }

    TEST_F(BlackAndWhiteTest, DesignsTheStagesThatAreOn)
    {
        // With both stages off a converter still remains, since RGB has to become grey. Film grain
        // works on grey, so it needs the same converter ahead of it.
        const ShapeCase cases[] = {
            { "no stage", false, false, 8, "in -> RFD_FormatConverter -> out" },
            { "no stage, 16-bit out", false, false, 16, "in -> RFD_FormatConverter -> out" },
            { "film grain", false, true, 8, "in -> RFD_FormatConverter -> RFD_FilmGrain -> out" },
        };
        for (const ShapeCase& c : cases) {
            SCOPED_TRACE(c.name);
            checkShape(c);
        }
    }

    TEST_F(BlackAndWhiteTest, DesignsTheSpectrumStage)
    {
        // The spectrum stage turns RGB into grey by itself, so at equal depths it needs no
        // converter. For 16-bit output the samples are widened first, and grain, if on, follows
        // the spectrum.
        const ShapeCase cases[] = {
            { "spectrum", true, false, 8, "in -> RFD_Spectrum_RGB -> out" },
            { "spectrum, 16-bit out", true, false, 16,
                "in -> RFD_FormatConverter -> RFD_Spectrum_RGB -> out" },
            { "spectrum and film grain", true, true, 8,
                "in -> RFD_Spectrum_RGB -> RFD_FilmGrain -> out" },
            { "spectrum and film grain, 16-bit out", true, true, 16,
                "in -> RFD_FormatConverter -> RFD_Spectrum_RGB -> RFD_FilmGrain -> out" },
        };
        for (const ShapeCase& c : cases) {
            SCOPED_TRACE(c.name);
            checkShape(c);
        }
    }

    TEST_F(BlackAndWhiteTest, SpectrumStageRunsAtTheOutputDepth)
    {
        // 8-bit RGB to 16-bit grey: the depth-only conversion, then the spectrum at 16 bits.
        const vt::FormatPtr rgb8 = vt::makeFormat(VLE_DIB_MODE_RGB, 8);
        const vt::FormatPtr rgb16 = vt::makeFormat(VLE_DIB_MODE_RGB, 16);
        const vt::FormatPtr grey16 = vt::makeFormat(VLE_DIB_MODE_GREY, 16);
        // The factors differ for x, y and the element, so a swapped channel or axis changes the
        // picture. The last sample is 220 + 186 + 140 = 546, which wraps to 34 to stay within 8
        // bits.
        const vt::DibPtr source = vt::makeImage(*rgb8, 12, 7,
            [](int x, int y, int e) { return uint32_t(20 * x + 31 * y + 70 * e) % 256; });
        const vt::SettingsPtr settings = bwSettings(true, false);
        // The expected image comes from running the two registered filters one after the other, so
        // the test checks how the stages are joined and not the arithmetic of either.
        const vt::DibPtr wide = vt::renderFilter("Format Converter", *source, *rgb16, nullptr);
        const vt::DibPtr expected
            = vt::renderFilter("Spectrum", *wide, *grey16, settings->getChild(0, -1));
        const vt::DibPtr result = vt::renderFilter("Black&White", *source, *grey16, settings);
        EXPECT_EQ(vt::compareImages(*expected, *result), "");
        // Two black images would also pass the comparison above, so the result must differ from a
        // blank one.
        EXPECT_NE(vt::compareImages(*vt::makeBlank(*grey16, 12, 7), *result), "") << "all black";
    }

    TEST_F(BlackAndWhiteTest, GrainStageRunsThroughThreeLevelsOfDesigners)
    {
        // Black&White designs Film Grain, which designs a Gaussian Blur, which designs its
        // exact kernel (sigma 0.79) or, at three times the size (sigma 2.37), its box blurs.
        constexpr int kWidth = 14;
        constexpr int kHeight = 10;
        const vt::FormatPtr rgb = vt::makeFormat(VLE_DIB_MODE_RGB, 8);
        const vt::FormatPtr grey = vt::makeFormat(VLE_DIB_MODE_GREY, 8);
        const vt::DibPtr source = vt::makeImage(*rgb, kWidth, kHeight,
            [](int x, int y, int e) { return uint32_t(40 + 9 * x + 7 * y + 30 * e) % 256; });
        const vt::SettingsPtr settings = bwSettings(false, true);
        const Settings* grain = settings->getChild(1, -1);
        for (const double scale : { 1.0, 3.0 }) {
            SCOPED_TRACE("scale factor " + std::to_string(scale));
            // The reference takes the same two steps by hand. Each gets the same scale factor as
            // the combined run, because the blur inside the grain stage depends on it.
            const vt::DibPtr converted
                = vt::renderFilter("Format Converter", *source, *grey, nullptr, scale);
            const vt::DibPtr expected
                = vt::renderFilter("Film Grain", *converted, *grey, grain, scale);
            const vt::DibPtr result
                = vt::renderFilter("Black&White", *source, *grey, settings, scale);
            EXPECT_EQ(vt::compareImages(*expected, *result), "");
            // Without this check a grain stage that changed nothing would pass, as the reference
            // would then be equally unchanged.
            EXPECT_NE(vt::compareImages(*converted, *result), "") << "no grain";
        }
    }

    TEST_F(BlackAndWhiteTest, MissingGrainDataFailsTheGrainStage)
    {
        // An earlier test of this process may have loaded the tables.
        FilmGrainGenerator::resetForTests();
        // The reset has to come along with this call: tables that are already loaded would let the
        // grain stage succeed although no data is supplied.
        vt::supplyGrainData(false);
        const vt::FormatPtr rgb = vt::makeFormat(VLE_DIB_MODE_RGB, 8);
        const vt::FormatPtr grey = vt::makeFormat(VLE_DIB_MODE_GREY, 8);
        const vt::SpecPtr spec = vt::makeSpec(*rgb, *grey);
        const vt::DibPtr source = vt::makeBlank(*rgb, 4, 3);
        vt::DibPtr target = vt::makeBlank(*grey, 4, 3);
        // The run with grain off shows that the data is asked for only when the stage is on. The
        // pictures can be blank, since only the returned code is checked.
        for (const bool grainOn : { false, true }) {
            SCOPED_TRACE(grainOn ? "grain on" : "grain off");
            const vt::SettingsPtr settings = bwSettings(false, grainOn);
            RowFilterConfig config;
            vt::wireUnit(
                config, "Black&White", *spec, vt::makeContext("Black&White", *spec, settings));
            vt::RowFilterExecutor executor(config);
            EXPECT_EQ(executor.runStrips({ source }, { target }, 0),
                grainOn ? VLE_NO_RESOURCE : VLE_SUCCESS);
        }
    }

} // namespace
} // namespace VL
