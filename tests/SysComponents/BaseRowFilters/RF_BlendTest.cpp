#include "RF_Blend.h"

#include "BaseRowFilterTestSupport_p.h"
#include "Settings.h"
#include "VLHash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace VL {
namespace rf_blend_test {

    namespace vt = VL::Test;

    using Blend = BlendOps08::BlendContext;

    TEST(RF_BlendTest, EightBitProductIsExactAtTheEndsAndOffByOneFor24Pairs)
    {
        EXPECT_EQ(PixArithmetic08::mul(152, 229), 136u);
        int offByOne = 0;
        for (uint32_t a = 0; a < 256; ++a)
            for (uint32_t b = 0; b < 256; ++b) {
                const uint32_t nearest = uint32_t(std::lround(a * b / 255.0));
                const uint32_t product = PixArithmetic08::mul(a, b);
                ASSERT_LE(product > nearest ? product - nearest : nearest - product, 1u);
                offByOne += product != nearest;
                if (a == 255) {
                    ASSERT_EQ(product, b);
                }
            }
        EXPECT_EQ(offByOne, 24);
    }

    TEST(RF_BlendTest, SourceOverKeepsOrReplacesTheDestinationAtTheExtremes)
    {
        for (unsigned int a = 0; a < 256; ++a)
            for (unsigned int b = 0; b < 256; ++b) {
                // Nothing of the source: the destination stays.
                ASSERT_EQ(BlendOps08::blendOver(Blend { a, b, 0, 0, 255 }), a);
                ASSERT_EQ(BlendOps08::blendOver(Blend { a, b, 0, 255, 0 }), a);
                // An opaque source at full opacity replaces it.
                ASSERT_EQ(BlendOps08::blendOver(Blend { a, b, 0, 255, 255 }), b);
                // White over white stays within range.
                ASSERT_LE(BlendOps08::blendOver(Blend { 255, 255, 0, a, b }), 255u);
            }
        // Half a source over black: half its value.
        EXPECT_EQ(BlendOps08::blendOver(Blend { 0, 200, 0, 255, 128 }), 100u);
    }

    TEST(RF_BlendTest, VariantsTakeTwoEqualInputsAndAnOutputOfAnotherFormat)
    {
        struct Case {
            const char* name;
            vt::FormatPtr in0, in1, out;
            const char* variant;
        };
        const Case cases[] = {
            { "RGBA 8 to RGB", vt::makeFormat(VLE_DIB_MODE_RGB, 8, true),
                vt::makeFormat(VLE_DIB_MODE_RGB, 8, true), vt::makeFormat(VLE_DIB_MODE_RGB, 8),
                "RFD_Blend_08" },
            { "RGBA 16 to RGB", vt::makeFormat(VLE_DIB_MODE_RGB, 16, true),
                vt::makeFormat(VLE_DIB_MODE_RGB, 16, true), vt::makeFormat(VLE_DIB_MODE_RGB, 16),
                "RFD_Blend_16" },
            { "grey 32 to 64", vt::makeFormat(VLE_DIB_MODE_GREY, 32),
                vt::makeFormat(VLE_DIB_MODE_GREY, 32), vt::makeFormat(VLE_DIB_MODE_GREY, 64),
                "RFD_Blend_32" },
            { "RGB 64 to BGR", vt::makeFormat(VLE_DIB_MODE_RGB, 64),
                vt::makeFormat(VLE_DIB_MODE_RGB, 64), vt::makeFormat(VLE_DIB_MODE_BGR, 64),
                "RFD_Blend_64" },
            { "all three equal", vt::makeFormat(VLE_DIB_MODE_RGB, 8),
                vt::makeFormat(VLE_DIB_MODE_RGB, 8), vt::makeFormat(VLE_DIB_MODE_RGB, 8), nullptr },
            { "inputs differ in alpha", vt::makeFormat(VLE_DIB_MODE_RGB, 8, true),
                vt::makeFormat(VLE_DIB_MODE_RGB, 8), vt::makeFormat(VLE_DIB_MODE_GREY, 8),
                nullptr },
        };
        RowFilter* filter = findRowFilter("Blend");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const vt::SpecPtr spec = vt::makeSpec({ c.in0, c.in1 }, { c.out });
            try {
                vt::DescriptorPtr descriptor(filter->createDescriptor(*spec));
                EXPECT_EQ(descriptor->getId(), int(djb2(c.variant ? c.variant : "none")));
                // Blending rows is not implemented yet.
                RF_Blend::RFC_Blend context;
                EXPECT_EQ((*descriptor)(context), VLE_NOT_IMPLEMENTED);
            } catch (const VLSysException& e) {
                EXPECT_EQ(c.variant, nullptr);
                EXPECT_EQ(e.code, VLE_DESCRIPTOR_POOL_ERROR);
                EXPECT_STREQ(e.message, "No appropriate row filter descriptor found.");
            }
        }
        const vt::FormatPtr rgb = vt::makeFormat(VLE_DIB_MODE_RGB, 8);
        const vt::FormatPtr grey = vt::makeFormat(VLE_DIB_MODE_GREY, 8);
        const RF_Blend::RFD_Blend_08 descriptor;
        EXPECT_FALSE(descriptor.supportedIODataSpec(*vt::makeSpec({ rgb }, { grey })));
        EXPECT_FALSE(descriptor.supportedIODataSpec(*vt::makeSpec({ rgb, rgb }, { grey, grey })));
    }

    TEST(RF_BlendTest, ContextFindsInputAlphaAndInstallsSourceOver)
    {
        struct Case {
            const char* name;
            vt::FormatPtr format;
            int alphaIndex;
        };
        const Case cases[] = {
            { "trailing alpha", vt::makeFormat(VLE_DIB_MODE_RGB, 8, true, false, true), 3 },
            { "leading alpha", vt::makeFormat(VLE_DIB_MODE_RGB, 8, true, false, false), 0 },
            { "no alpha", vt::makeFormat(VLE_DIB_MODE_RGB, 8), -1 },
            { "grey with alpha", vt::makeFormat(VLE_DIB_MODE_GREY, 16, true), 1 },
        };
        const vt::FormatPtr out = vt::makeFormat(VLE_DIB_MODE_LAB, 8);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            RF_Blend::RFC_Blend context;
            EXPECT_FALSE(context.getIgnoreAlpha());
            EXPECT_EQ(
                context.setIODataSpec(vt::makeSpec({ c.format, c.format }, { out })), VLE_SUCCESS);
            EXPECT_EQ(context.getAlphaIndex(), c.alphaIndex);
            // With alpha not ignored, alpha is among the channels processed.
            EXPECT_EQ(context.getChannelsNumActive(), int(c.format->planesNum()));
            EXPECT_EQ(context.getBlendFn(), nullptr);
            EXPECT_EQ(context.getBlendAlphaFn(), nullptr);
            EXPECT_EQ(context.setSettings(nullptr), VLE_SUCCESS);
            EXPECT_EQ(context.getBlendFn(), &BlendOps08::blendOver);
            EXPECT_EQ(context.getBlendAlphaFn(), &BlendOps08::blendOver);
            EXPECT_EQ(context.getAlpha(), 1.0);
        }
    }

    TEST(RF_BlendTest, CommandContextHasNoParameters)
    {
        appInstance();
        RF_Blend::CmdContext_Blend context(false);
        EXPECT_EQ(context.getCmdID(), djb2("Blend"));
        EXPECT_EQ(context.getSettings()->getNextParameter(nullptr), nullptr);
    }

} // namespace
} // namespace VL
