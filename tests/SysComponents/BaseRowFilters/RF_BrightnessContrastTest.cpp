/*
 * Checks how a row filter reads its settings, which descriptor it picks and what its command
 * context declares, without rendering an image. The settings test drives a filter context alone.
 * The variant test goes through OwnFilter, asks for descriptors by input and output format, and
 * calls one of them on a context from the same filter. The command test walks the declared
 * parameters one after another.
 */
#include "RF_BrightnessContrast.h"

#include "FilterReferenceSupport_p.h"
#include "VLHash.h"

#include <gtest/gtest.h>

#include <string>

namespace VL {
namespace rf_brightness_contrast_test {

    namespace vt = VL::Test;

    /// The filter is not registered: the tests make their own.
    struct OwnFilter {
        OwnFilter()
        {
            // The filter member is already constructed when this body runs, so appInstance() comes
            // before the two registrations but after the filter's constructor.
            appInstance();
            filter.registerDescriptors();
            filter.registerContextFactory();
        }
        RF_BrightnessContrast filter;
    };

    TEST(RF_BrightnessContrastTest, SettingsAreReadAndLimitedToPlusMinusOne)
    {
        struct Case {
            const char* name;
            // False leaves the settings empty, so that row checks what a context reports when
            // neither value was supplied.
            bool given;
            double brightness, contrast;
            double wantBrightness, wantContrast;
        };
        const Case cases[] = {
            { "none given", false, 0, 0, 0.0, 0.0 },
            { "inside", true, 0.25, -0.5, 0.25, -0.5 },
            { "beyond", true, 2.5, -7, 1.0, -1.0 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            vt::SettingsPtr settings = vt::makeSettings();
            if (c.given) {
                vt::addParameter(*settings, 0, "Brightness", c.brightness);
                vt::addParameter(*settings, 1, "Contrast", c.contrast);
            }
            RF_BrightnessContrast::RFC_BrightnessContrast context;
            EXPECT_EQ(context.setSettings(settings), VLE_SUCCESS);
            // Exact comparison works because these inputs and limits have exact binary forms; 2.5
            // must come back as 1.0 and -7 as -1.0.
            EXPECT_EQ(context.brightness(), c.wantBrightness);
            EXPECT_EQ(context.contrast(), c.wantContrast);
        }
        // A value of another type counts as 0, and a later call overwrites an earlier one.
        RF_BrightnessContrast::RFC_BrightnessContrast context;
        vt::SettingsPtr first = vt::makeSettings();
        vt::addParameter(*first, 0, "Brightness", 0.5);
        ASSERT_EQ(context.setSettings(first), VLE_SUCCESS);
        vt::SettingsPtr integer = vt::makeSettings();
        // The literal 1 is an int. Converting it would give 1.0 and skipping it would leave the
        // earlier 0.5, so the 0.0 expected below rules out both.
        vt::addParameter(*integer, 0, "Brightness", 1);
        ASSERT_EQ(context.setSettings(integer), VLE_SUCCESS);
        EXPECT_EQ(context.brightness(), 0.0);
    }

    TEST(RF_BrightnessContrastTest, VariantsTakeOneInputWithAnEqualOutput)
    {
        OwnFilter own;
        const vt::FormatPtr grey8 = vt::makeFormat(VLE_DIB_MODE_GREY, 8);
        const vt::FormatPtr grey16 = vt::makeFormat(VLE_DIB_MODE_GREY, 16);
        const vt::FormatPtr rgb16 = vt::makeFormat(VLE_DIB_MODE_RGB, 16);
        vt::DescriptorPtr d8(own.filter.createDescriptor(*vt::makeSpec({ grey8 }, { grey8 })));
        EXPECT_EQ(d8->getId(), int(djb2("RFD_BrightnessContrast_08")));
        vt::DescriptorPtr d16(own.filter.createDescriptor(*vt::makeSpec({ rgb16 }, { rgb16 })));
        EXPECT_EQ(d16->getId(), int(djb2("RFD_BrightnessContrast_16")));
        // A refusal arrives as an exception, not as a null pointer; ADD_FAILURE reports the case
        // where the call returns normally.
        try {
            own.filter.createDescriptor(*vt::makeSpec({ grey8 }, { grey16 }));
            ADD_FAILURE() << "8-bit input with a 16-bit output was accepted";
        } catch (const VLSysException& e) {
            EXPECT_EQ(e.code, VLE_DESCRIPTOR_POOL_ERROR);
        }
        // Rows are not implemented yet.
        vt::ContextPtr context(own.filter.createContext(nullptr));
        ASSERT_NE(
            dynamic_cast<RF_BrightnessContrast::RFC_BrightnessContrast*>(context.get()), nullptr);
        EXPECT_EQ((*d8)(*context), VLE_NOT_IMPLEMENTED);
    }

    TEST(RF_BrightnessContrastTest, CommandContextDeclaresBrightnessThenContrast)
    {
        appInstance();
        RF_BrightnessContrast::CmdContext_BrightnessContrast context(false);
        EXPECT_EQ(context.getCmdID(), djb2("Brightness/Contrast"));
        const Settings& settings = *context.getSettings();
        const char* names[] = { "Brightness", "Contrast" };
        const Parameter* parameter = nullptr;
        for (int id = 0; id < 2; ++id) {
            // Passing null yields the first parameter and passing the last one yields its
            // successor, so the order is checked along with the ids.
            parameter = settings.getNextParameter(parameter);
            ASSERT_NE(parameter, nullptr);
            EXPECT_EQ(parameter->getId(), id);
            EXPECT_STREQ(parameter->getName(), names[id]);
            EXPECT_EQ(parameter->getType(), VLPT_DOUBLE);
            for (bool isDefault : { false, true }) {
                // Starts at -1 so that a getValue call which writes nothing cannot pass for the
                // expected 0.0.
                double value = -1;
                parameter->getValue(value, isDefault);
                EXPECT_EQ(value, 0.0);
            }
        }
        EXPECT_EQ(settings.getNextParameter(parameter), nullptr);
    }

} // namespace
} // namespace VL
