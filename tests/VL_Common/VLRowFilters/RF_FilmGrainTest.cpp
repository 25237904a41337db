// "Film Grain": the effect registration, the command context, the graphs the designer builds
// and the filter run end to end through its sub-graph.
#include "RF_FilmGrain.h"

#include "EffectRowFilters.h"
#include "EffectTestSupport_p.h"
#include "FilmGrainCmdContext.h"
#include "FilmGrainGenerator.h"
#include "FilmGrainTestData.h"
#include "RF_FilmGrainGenerator.h"
#include "RF_GaussianBlur.h"
#include "TUid.h"
#include "VLTestApp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace VL {
namespace rf_film_grain_test {

    namespace vt = VL::Test;
    using Generator = RF_FilmGrainGenerator::RFC_FilmGrainGenerator;

    class FilmGrainTest : public ::testing::Test {
    protected:
        // The data must be there before a "Film Grain" context is created, since creation itself
        // fails without it. Running this before each test also restores the data after the test
        // that withdraws it.
        void SetUp() override { vt::supplyGrainData(); }
    };

    TEST(EffectRegistrationTest, HookRegistersEachEffectFilterOnce)
    {
        const char* names[] = { "Film Grain", "Film Grain Generator", "Black&White", "Vignetting" };
        std::vector<RowFilter*> registered;
        for (const char* name : names) {
            SCOPED_TRACE(name);
            RowFilter* filter = findRowFilter(name);
            EXPECT_STREQ(filter->name(), name);
            registered.push_back(filter);
        }
        // Taken after the four lookups, so whatever they allocate is already counted and a
        // difference can come only from the two registration calls below.
        const uint64_t before = vt::managedBytes();
        VL_RegisterEffectRowFilters();
        appInstance()->Sys_RegisterExternalRowFilters();
        EXPECT_EQ(vt::managedBytes(), before) << "filters were made again";
        // Unchanged memory alone would not show that the lookup still leads to the same objects,
        // so the pointers are compared too. Entries of names and registered match by index.
        for (size_t i = 0; i < registered.size(); ++i)
            EXPECT_EQ(findRowFilter(names[i]), registered[i]) << names[i];
    }

    TEST(TestApplicationTest, SuppliesResourcesByNameAndById)
    {
        int byName = 1;
        int byId = 2;
        TUid<16> id;
        id.bytes[3] = 0x5A;
        vt::VLTestApp& app = vt::testApp();
        app.setResource("test resource", &byName);
        app.setResource(id, &byId);
        EXPECT_EQ(appInstance()->Sys_GetResource("test resource"), &byName);
        EXPECT_EQ(appInstance()->Sys_GetResource(id), &byId);
        EXPECT_EQ(appInstance()->Sys_GetResource("other"), nullptr);
        EXPECT_EQ(appInstance()->Sys_GetResource(TUid<16> {}), nullptr);
        // A null pointer withdraws an entry. This also cleans up: the application object is shared
        // and would otherwise keep the addresses of two local variables after the test returns.
        app.setResource("test resource", nullptr);
        app.setResource(id, nullptr);
        EXPECT_EQ(appInstance()->Sys_GetResource("test resource"), nullptr);
        EXPECT_EQ(appInstance()->Sys_GetResource(id), nullptr);
    }

    TEST(FilmGrainCmdContextTest, DeclaresItsSettingsAndPreviewHint)
    {
        FilmGrainCmdContext context(false);
        // The command's ID is the djb2 hash of the filter name, so renaming the filter changes the
        // ID as well.
        EXPECT_EQ(context.getCmdID(), djb2("Film Grain"));
        const Settings* settings = context.getSettings();
        ASSERT_NE(settings, nullptr);
        struct Case {
            int id;
            const char* name;
            int value;
        };
        for (const Case& c :
            { Case { 0, "Granularity", 5 }, Case { 1, "Scale", 5 }, Case { 2, "Seed", 0 } }) {
            SCOPED_TRACE(c.name);
            const Parameter* parameter = settings->getParameter(c.id);
            ASSERT_NE(parameter, nullptr);
            EXPECT_STREQ(parameter->getName(), c.name);
            // Starts at a value that is none of the defaults, so a getValue() that writes nothing
            // fails the check, even for the seed, whose default is 0.
            int value = -1;
            parameter->getValue(value);
            EXPECT_EQ(value, c.value);
        }
        // IDs 0 to 2 are taken; asking for the next one must give null, not fail.
        EXPECT_EQ(settings->getParameter(3), nullptr);
        EXPECT_FALSE(context.simulateSpatialScale());
        // 181 x 181 is 32761 pixels and 182 x 181 is 32942: the hint has to switch off between the
        // two. An empty size still counts as small enough.
        EXPECT_TRUE(context.previewModeHint(Size(181, 181)));
        EXPECT_FALSE(context.previewModeHint(Size(182, 181)));
        EXPECT_TRUE(context.previewModeHint(Size(0, 0)));
    }

    struct ShapeCase {
        const char* name;
        int granularity;
        int scale;
        double scaleFactor;
        const char* chain;
        double blurSigma; ///< of the blur unit, when there is one
    };

    TEST_F(FilmGrainTest, DesignFollowsGranularityScaleAndScaleFactor)
    {
        // Granularity 5 with scale 5 yields a plain copy, and raising either one brings in the
        // generator. The scale factor counts too: granularity 10 with scale 5 shows at full size
        // but is a copy at half size. Doubling the size doubles the sigma, from 0.79 to 1.58.
        const ShapeCase cases[] = {
            { "defaults: not visible", 5, 5, 1.0, "in -> RFD_Copy -> out", 0 },
            { "granularity 6: grain without blur", 6, 5, 1.0, "in -> RFD_FilmGrainGenerator -> out",
                0 },
            { "scale 65: grain, then blur", 5, 65, 1.0,
                "in -> RFD_FilmGrainGenerator -> RFD_GaussianBlur -> out", 0.79 },
            { "scale 65 at twice the size", 5, 65, 2.0,
                "in -> RFD_FilmGrainGenerator -> RFD_GaussianBlur -> out", 1.58 },
            { "scale below 5: no blur", 10, 4, 1.0, "in -> RFD_FilmGrainGenerator -> out", 0 },
            { "half-size preview hides it", 10, 5, 0.5, "in -> RFD_Copy -> out", 0 },
            { "full size shows it", 10, 5, 1.0, "in -> RFD_FilmGrainGenerator -> out", 0 },
        };
        const vt::FormatPtr grey = vt::makeFormat(VLE_DIB_MODE_GREY, 8);
        const vt::SpecPtr spec = vt::makeSpec(*grey, *grey);
        for (const ShapeCase& c : cases) {
            SCOPED_TRACE(c.name);
            const vt::SettingsPtr settings = vt::grainSettings(c.granularity, c.scale, 4);
            // Preview is switched on here so that the loop below can see whether design() hands
            // the flag down to the inner units.
            const vt::ContextPtr context
                = vt::makeContext("Film Grain", *spec, settings, c.scaleFactor, true);
            const vt::DescriptorPtr descriptor(
                findRowFilter("Film Grain")->createDescriptor(*spec));
            RowFilterConfig config;
            ASSERT_EQ(descriptor->design(config, *context), VLE_SUCCESS);
            EXPECT_EQ(vt::chainOf(config), c.chain);
            for (RowFilterConfig::__PCU* unit : vt::unitsOf(config)) {
                const RowFilterContext& inner = *unit->getContext();
                EXPECT_TRUE(inner.getPreviewMode());
                // The blur is the exception among the inner units. Its sigma already contains the
                // scale factor, so its own factor must stay 1.0; handing on 2.0 as well would turn
                // 1.58 into 3.16.
                if (const auto* blur
                    = dynamic_cast<const RF_GaussianBlur::RFC_GaussianBlur*>(&inner)) {
                    EXPECT_NEAR(blur->sigma(), c.blurSigma, 0.005);
                    EXPECT_EQ(inner.getScaleFactor(), 1.0) << "the blur sigma is scaled twice";
                } else {
                    EXPECT_EQ(inner.getScaleFactor(), c.scaleFactor);
                }
                if (const auto* generator = dynamic_cast<const Generator*>(&inner)) {
                    // The seed given in the settings above has to arrive at the inner generator
                    // unchanged.
                    EXPECT_EQ(generator->seed(), 4);
                }
            }
        }
    }

    TEST_F(FilmGrainTest, AcceptsEqualGreyFormatsOfEightOrSixteenBits)
    {
        RF_FilmGrain::RFD_FilmGrain descriptor;
        // Premultiplied grey is accepted here although the generator's descriptor refuses it;
        // whether such a format works is settled in design(), by the units the settings call for.
        vt::expectAccepts(descriptor,
            {
                { "grey 8", { VLE_DIB_MODE_GREY, 8 }, { VLE_DIB_MODE_GREY, 8 }, true },
                { "grey 16", { VLE_DIB_MODE_GREY, 16 }, { VLE_DIB_MODE_GREY, 16 }, true },
                { "grey premultiplied", { VLE_DIB_MODE_GREY, 8, true, true },
                    { VLE_DIB_MODE_GREY, 8, true, true }, true },
                { "RGB", { VLE_DIB_MODE_RGB, 8 }, { VLE_DIB_MODE_RGB, 8 }, false },
                { "grey 32", { VLE_DIB_MODE_GREY, 32 }, { VLE_DIB_MODE_GREY, 32 }, false },
                { "alpha differs", { VLE_DIB_MODE_GREY, 8, true }, { VLE_DIB_MODE_GREY, 8 },
                    false },
            });
    }

    TEST_F(FilmGrainTest, PremultipliedGreyCopiesButCannotGrain)
    {
        const vt::FormatPtr grey = vt::makeFormat(VLE_DIB_MODE_GREY, 8, true, true);
        const vt::SpecPtr spec = vt::makeSpec(*grey, *grey);
        const vt::DescriptorPtr descriptor(findRowFilter("Film Grain")->createDescriptor(*spec));
        {
            // The default settings need just a copy unit, which takes premultiplied grey, so the
            // design succeeds.
            const vt::SettingsPtr settings = vt::grainSettings(5, 5);
            const vt::ContextPtr context = vt::makeContext("Film Grain", *spec, settings);
            RowFilterConfig config;
            ASSERT_EQ(descriptor->design(config, *context), VLE_SUCCESS);
            EXPECT_EQ(vt::chainOf(config), "in -> RFD_Copy -> out");
        }
        // These settings need the generator, which refuses premultiplied alpha. The same
        // descriptor that just succeeded must now throw from design().
        const vt::SettingsPtr settings = vt::grainSettings(10, 65);
        const vt::ContextPtr context = vt::makeContext("Film Grain", *spec, settings);
        RowFilterConfig config;
        try {
            EXPECT_EQ(VLE_SUCCESS, descriptor->design(config, *context));
            ADD_FAILURE() << "designed";
        } catch (const VLSysException& e) {
            EXPECT_EQ(e.code, VLE_DESCRIPTOR_POOL_ERROR);
        }
    }

    TEST_F(FilmGrainTest, SpatialScaleFlagReachesTheGenerator)
    {
        const vt::FormatPtr grey = vt::makeFormat(VLE_DIB_MODE_GREY, 8);
        const vt::SpecPtr spec = vt::makeSpec(*grey, *grey);
        FilmGrainCmdContext command(false);
        command.setSimulateSpatialScale(true);
        vt::ContextPtr context(findRowFilter("Film Grain")->createContext(nullptr));
        // Without command data the data spec is refused; the flag is taken first.
        EXPECT_EQ(VLE_DATASPEC_MISMATCH, context->fromCmdContext(&command));
        // The refused call still has to leave its mark, since the flag is read before the data
        // spec is checked. The spec and the settings are then supplied separately.
        EXPECT_TRUE(dynamic_cast<RF_FilmGrain::RFC_FilmGrain&>(*context).simulateSpatialScale());
        ASSERT_EQ(context->setIODataSpec(spec), VLE_SUCCESS);
        const vt::SettingsPtr settings = vt::grainSettings(10, 20);
        ASSERT_EQ(context->setSettings(settings), VLE_SUCCESS);
        const vt::DescriptorPtr descriptor(findRowFilter("Film Grain")->createDescriptor(*spec));
        RowFilterConfig config;
        ASSERT_EQ(descriptor->design(config, *context), VLE_SUCCESS);
        const auto units = vt::unitsOf(config);
        // Must hold before front() is called, which is undefined on an empty list.
        ASSERT_FALSE(units.empty());
        // The generator comes first in the graph, ahead of any blur. A null result from the cast
        // would mean that the settings led to a copy instead.
        const auto* generator = dynamic_cast<const Generator*>(units.front()->getContext());
        ASSERT_NE(generator, nullptr);
        EXPECT_TRUE(generator->simulateSpatialScale());
    }

    TEST_F(FilmGrainTest, MissingDataFailsTheContextWithCodeTwo)
    {
        // An earlier test of this process may have loaded the tables.
        FilmGrainGenerator::resetForTests();
        vt::supplyGrainData(false);
        try {
            // Here creation itself throws, whereas a generator context can be created without data
            // and fails when its settings are applied.
            vt::ContextPtr context(findRowFilter("Film Grain")->createContext(nullptr));
            ADD_FAILURE() << "made without grain data";
        } catch (const VLSysException& e) {
            EXPECT_EQ(e.code, VLE_NO_RESOURCE);
        }
        // The next context tries again.
        vt::supplyGrainData();
        // The failed attempt must leave nothing behind that blocks a later load. The context is a
        // temporary and is released at once.
        EXPECT_NO_THROW(vt::ContextPtr(findRowFilter("Film Grain")->createContext(nullptr)));
    }

    TEST_F(FilmGrainTest, InvisibleGrainLeavesTheImageAsItIs)
    {
        const vt::FormatPtr grey = vt::makeFormat(VLE_DIB_MODE_GREY, 16);
        // The samples reach at most 9 * 3001 + 6 * 211 = 28275, below the 16-bit white of 0x8000,
        // and use the low bits too, so any rounding on the way would show.
        const vt::DibPtr source = vt::makeImage(
            *grey, 10, 7, [](int x, int y, int) { return uint32_t(x * 3001 + y * 211); });
        const vt::DibPtr result
            = vt::renderFilter("Film Grain", *source, *grey, vt::grainSettings(5, 5));
        EXPECT_EQ(vt::compareImages(*source, *result), "");
    }

    TEST_F(FilmGrainTest, GrainIsGeneratedThenSoftened)
    {
        // Scale 65 asks for a blur of sigma 0.79 after the generator: the result is the
        // generator's, blurred by the same Gaussian. Near the edges the graph blurs grain drawn
        // beyond the frame, where the separate blur replicates the edge: only the pixels at
        // least the kernel's reach (5) inside are compared.
        constexpr int kWidth = 24;
        constexpr int kHeight = 16;
        constexpr int kReach = 5;
        const vt::FormatPtr grey = vt::makeFormat(VLE_DIB_MODE_GREY, 8);
        const vt::DibPtr source = vt::makeImage(
            *grey, kWidth, kHeight, [](int x, int y, int) { return uint32_t(90 + 5 * x + y); });
        const vt::SettingsPtr settings = vt::grainSettings(10, 65, 6);
        // Both renders use the same source and settings, seed included, so the grain inside the
        // graph is the same as this one before the blur.
        const vt::DibPtr grain = vt::renderFilter("Film Grain Generator", *source, *grey, settings);
        const vt::DibPtr result = vt::renderFilter("Film Grain", *source, *grey, settings);

        const vt::SpecPtr spec = vt::makeSpec(*grey, *grey);
        vt::ContextPtr blur(findRowFilter("Gaussian Blur")->createContext(nullptr));
        ASSERT_EQ(blur->setIODataSpec(spec), VLE_SUCCESS);
        // The ratio is 1 for scale 65, which leaves 0.7 + 0.09 = 0.79, the sigma that the design
        // test expects. A change to the scale above has to be repeated here.
        dynamic_cast<RF_GaussianBlur::RFC_GaussianBlur&>(*blur).setSigma(
            0.7 * std::pow(60.0 / 60.0, 0.4) + 0.09);
        RowFilterConfig config;
        vt::wireUnit(config, "Gaussian Blur", *spec, std::move(blur));
        const vt::DibPtr expected = vt::renderWholeAndStrips(config, *grain, *grey);
        int blurred = 0;
        // Leaving out five pixels on each side keeps x in 5..18 and y in 5..10, 84 pixels in all.
        // A smaller image or a longer reach could leave nothing to compare.
        for (int y = kReach; y < kHeight - kReach; ++y)
            for (int x = kReach; x < kWidth - kReach; ++x) {
                ASSERT_EQ(vt::element(*result, x, y, 0), vt::element(*expected, x, y, 0))
                    << "pixel (" << x << ", " << y << ")";
                // Counts the pixels that the blur changed. If both blurs did nothing, the images
                // would still agree, and just the check on this count would notice.
                blurred += vt::element(*result, x, y, 0) != vt::element(*grain, x, y, 0);
            }
        EXPECT_GT(blurred, 0) << "no blur";
    }

} // namespace
} // namespace VL
