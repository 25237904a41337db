// "Vignetting": its command context and the blur-and-conversion graph of its designer, run
// end to end.
#include "RF_Vignetting.h"

#include "EffectTestSupport_p.h"
#include "VLColorTypes.h"
#include "VLGeometry.h"
#include "VignetteCmdContext.h"

#include <gtest/gtest.h>

#include <string>

namespace VL {
namespace rf_vignetting_test {

    namespace vt = VL::Test;
    using Vignetting::RF_Vignetting;
    using Vignetting::VignetteCmdContext;

    // The int in each parameter pair is the id given to getParameter, not a position in the list,
    // so the ids of a group may have gaps.
    struct GroupCase {
        int id;
        const char* key;
        std::vector<std::pair<int, const char*>> parameters;
    };

    // Checks the parameter tree from both sides, by walking each group and by looking parameters
    // up by id, then reads the values that a newly built context holds.
    TEST(VignetteCmdContextTest, DeclaresNineteenParametersInThreeGroups)
    {
        VignetteCmdContext context(false);
        // The id is computed from the command's name, so a change to the name changes the id as
        // well.
        EXPECT_EQ(context.getCmdID(), djb2("Vignetting"));
        const Settings* settings = context.getSettings();
        ASSERT_NE(settings, nullptr);
        const GroupCase groups[] = {
            { 0, "Vignette geometry",
                { { 0, "Shape" }, { 1, "Position" }, { 2, "Scale" }, { 3, "Rotation" },
                    { 4, "Splitter shift" }, { 5, "Viewport mode" }, { 6, "Inverted" } } },
            { 1, "Vignette method",
                { { 0, "Method" }, { 1, "Opacity" }, { 2, "Strength" }, { 4, "Color source" },
                    { 5, "Color" }, { 6, "Pattern" }, { 7, "Pattern scale" },
                    { 8, "Pattern smooth scaling" } } },
            { 2, "Vignette edge effects",
                { { 0, "Edge effect" }, { 1, "Feather size" }, { 2, "Feather profile" },
                    { 3, "Light position" } } },
        };
        int total = 0;
        for (const GroupCase& g : groups) {
            SCOPED_TRACE(g.key);
            // A missing group ends the whole test here, because the lines below dereference the
            // pointer.
            const Settings* group = settings->getChild(g.id, -1);
            ASSERT_NE(group, nullptr);
            EXPECT_STREQ(group->getKey(), g.key);
            int count = 0;
            // A null argument starts the walk and a null result ends it. The count catches a
            // parameter that the table lacks, which the lookups by id below would miss.
            for (const Parameter* p = group->getNextParameter(nullptr); p != nullptr;
                 p = group->getNextParameter(p))
                ++count;
            EXPECT_EQ(count, int(g.parameters.size()));
            for (const auto& [id, name] : g.parameters) {
                const Parameter* parameter = group->getParameter(id);
                ASSERT_NE(parameter, nullptr) << name;
                EXPECT_STREQ(parameter->getName(), name);
            }
            total += count;
        }
        // 7 + 8 + 4 parameters from the three groups.
        EXPECT_EQ(total, 19);
        const Settings* method = settings->getChild(1, -1);
        // Id 3 is left out between "Strength" (2) and "Color source" (4), so this group has 8
        // parameters although its ids run up to 8.
        EXPECT_EQ(method->getParameter(3), nullptr);

        // Starts at 0.5, which is none of the expected values, so a getValue that wrote nothing
        // would fail. The light, viewport and smooth variables below are preset in the same way.
        TRgbQuad<double> colour { 0.5, 0.5, 0.5, 0.5 };
        method->getParameter("Color")->getValue(colour);
        EXPECT_EQ(colour.r, 0.0);
        EXPECT_EQ(colour.b, 0.0);
        EXPECT_EQ(colour.a, 1.0);
        const char* text = nullptr;
        method->getParameter("Pattern")->getValue(text);
        EXPECT_STREQ(text, "52d7e6adb14c764daf7dba246b88902a");
        // With true as second argument the default is read instead of the current value; in a new
        // context the two agree.
        method->getParameter("Pattern")->getValue(text, true);
        EXPECT_STREQ(text, "52d7e6adb14c764daf7dba246b88902a");
        const Settings* edges = settings->getChild(2, -1);
        edges->getParameter("Feather profile")->getValue(text);
        EXPECT_STREQ(text, "(0 0)(1 1)");
        VLS_RPOINT light { 0, 0 };
        edges->getParameter("Light position")->getValue(light);
        EXPECT_EQ(light.x, -0.5);
        EXPECT_EQ(light.y, 0.5);
        int viewport = 0;
        settings->getChild(0, -1)->getParameter("Viewport mode")->getValue(viewport);
        EXPECT_EQ(viewport, 1);
        bool smooth = false;
        method->getParameter("Pattern smooth scaling")->getValue(smooth);
        EXPECT_TRUE(smooth);
    }

    TEST(VignettingTest, AcceptsGreyOrRgbInAndRgbOut)
    {
        RF_Vignetting::RFD_Vignetting descriptor;
        // The last field of each row is the expected answer. The rows vary mode and depth in turn:
        // 8 and 16 bits pass, 32 bits does not, and the output has to be RGB.
        vt::expectAccepts(descriptor,
            {
                { "RGB 8", { VLE_DIB_MODE_RGB, 8 }, { VLE_DIB_MODE_RGB, 8 }, true },
                { "grey 8 to RGB 8", { VLE_DIB_MODE_GREY, 8 }, { VLE_DIB_MODE_RGB, 8 }, true },
                { "BGR 16 to RGB 16", { VLE_DIB_MODE_BGR, 16 }, { VLE_DIB_MODE_RGB, 16 }, true },
                { "RGB 32", { VLE_DIB_MODE_RGB, 32 }, { VLE_DIB_MODE_RGB, 32 }, false },
                { "grey out", { VLE_DIB_MODE_RGB, 8 }, { VLE_DIB_MODE_GREY, 8 }, false },
                { "Lab in", { VLE_DIB_MODE_LAB, 8 }, { VLE_DIB_MODE_RGB, 8 }, false },
            });
    }

    // Output is RGB 8 in both cases, so the input mode alone decides whether a converter follows
    // the blur.
    TEST(VignettingTest, DesignsABlurOfSigmaZeroAndAConversionWhenNeeded)
    {
        struct Case {
            const char* name;
            VLE_DIB_MODE inMode;
            const char* chain;
        };
        const vt::FormatPtr rgb = vt::makeFormat(VLE_DIB_MODE_RGB, 8);
        for (const Case& c :
            { Case { "same format", VLE_DIB_MODE_RGB, "in -> RFD_GaussianBlur -> out" },
                Case { "grey in", VLE_DIB_MODE_GREY,
                    "in -> RFD_GaussianBlur -> RFD_FormatConverter -> out" } }) {
            SCOPED_TRACE(c.name);
            const vt::FormatPtr in = vt::makeFormat(c.inMode, 8);
            const vt::SpecPtr spec = vt::makeSpec(*in, *rgb);
            // Declared before the context and the descriptor, so it is destroyed after them and
            // its settings last through both designs.
            VignetteCmdContext command(false);
            const vt::ContextPtr context
                = vt::makeContext("Vignetting", *spec, command.getSettings());
            const vt::DescriptorPtr descriptor(
                findRowFilter("Vignetting")->createDescriptor(*spec));
            // Keeps the blur settings' address from the first pass. That pass's config is gone by
            // the second, so the pointer is only compared, never dereferenced.
            const Settings* first = nullptr;
            for (int pass = 0; pass < 2; ++pass) {
                // A new config for each pass, so the second chain is not added to the first.
                RowFilterConfig config;
                ASSERT_EQ(descriptor->design(config, *context), VLE_SUCCESS);
                EXPECT_EQ(vt::chainOf(config), c.chain);
                const Settings* blur = vt::unitsOf(config).front()->getContext()->getSettings();
                ASSERT_NE(blur, nullptr);
                // Both start at -1, which neither read should return.
                double sigma = -1.0;
                double sigmaDefault = -1.0;
                blur->getParameter("Sigma blur")->getValue(sigma);
                blur->getParameter("Sigma blur")->getValue(sigmaDefault, true);
                // The design has to set 0 explicitly, since a blur left at its default would use
                // 5.
                EXPECT_EQ(sigma, 0.0);
                EXPECT_EQ(sigmaDefault, 5.0);
                if (pass == 0)
                    first = blur;
                else
                    EXPECT_EQ(blur, first) << "each design makes blur settings of its own";
            }
        }
    }

    // With a sigma of zero the blur must leave each sample as it was, so both comparisons are
    // exact and allow no tolerance.
    TEST(VignettingTest, PassesTheImageThroughToTheOutputFormat)
    {
        constexpr int kWidth = 9;
        constexpr int kHeight = 6;
        const vt::FormatPtr rgb = vt::makeFormat(VLE_DIB_MODE_RGB, 16);
        const vt::FormatPtr grey = vt::makeFormat(VLE_DIB_MODE_GREY, 16);
        // The largest sample, at x 8, y 5, element 2, is 15992 + 2165 + 194 = 18351, which fits in
        // 16 bits. No two samples of the 9 x 6 image are equal, so a shifted pixel or swapped
        // channel shows up.
        auto value = [](int x, int y, int e) { return uint32_t(x * 1999 + y * 433 + e * 97); };
        VignetteCmdContext command(false);
        {
            SCOPED_TRACE("RGB");
            const vt::DibPtr source = vt::makeImage(*rgb, kWidth, kHeight, value);
            const vt::DibPtr result
                = vt::renderFilter("Vignetting", *source, *rgb, command.getSettings());
            EXPECT_EQ(vt::compareImages(*source, *result), "");
        }
        {
            SCOPED_TRACE("grey to RGB");
            const vt::DibPtr source = vt::makeImage(*grey, kWidth, kHeight, value);
            const vt::DibPtr result
                = vt::renderFilter("Vignetting", *source, *rgb, command.getSettings());
            // Each grey sample must appear unchanged in all three colour elements: pixel (2, 1)
            // holds 3998 + 433 = 4431, and so must its three outputs. The assertion stops at the
            // first mismatch instead of reporting up to 162.
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    for (int e = 0; e < 3; ++e)
                        ASSERT_EQ(vt::element(*result, x, y, e), vt::element(*source, x, y, 0))
                            << "pixel (" << x << ", " << y << ") element " << e;
        }
    }

} // namespace
} // namespace VL
