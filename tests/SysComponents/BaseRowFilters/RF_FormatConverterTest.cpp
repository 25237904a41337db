/*
 * Checks the format converter filter at the points where it can refuse work: the descriptor judges
 * the shape of a data spec, the context tries to build a converter for the pair, and the kernel
 * looks at its context, rows and converter when it runs. A spec can therefore pass one stage and
 * fail the next. The expected error codes tell the stages apart, and converted samples are not
 * compared here.
 */
#include "RF_FormatConverter.h"

#include "BaseRowFilterTestSupport_p.h"
#include "RowFilterExecutor.h"

#include <gtest/gtest.h>

#include <vector>

namespace VL {
namespace rf_format_converter_test {

    namespace vt = VL::Test;

    struct Formats {
        vt::FormatPtr rgb8 = vt::makeFormat(VLE_DIB_MODE_RGB, 8);
        vt::FormatPtr rgb64 = vt::makeFormat(VLE_DIB_MODE_RGB, 64);
        vt::FormatPtr grey16 = vt::makeFormat(VLE_DIB_MODE_GREY, 16);
    };

    TEST(RF_FormatConverterTest, TakesOneInputAndOneOutputThatConvert)
    {
        Formats f;
        struct Case {
            const char* name;
            std::vector<const PixelFormat*> in, out;
            bool accepted;
            // Result of setting the spec on a context, kept apart from accepted because a
            // supported spec can still fail here.
            VLE_ERROR_CODE set;
        };
        const Case cases[] = {
            { "colour to grey", { f.rgb8 }, { f.grey16 }, true, VLE_SUCCESS },
            { "equal formats", { f.rgb8 }, { f.rgb8 }, true, VLE_SUCCESS },
            // Accepted by the variant; the pair is found not to convert when set.
            { "no conversion path", { f.rgb8 }, { f.rgb64 }, true, VLE_NO_CONVERSION_PATH },
            { "two inputs", { f.rgb8, f.rgb8 }, { f.rgb8 }, false, VLE_BAD_ARGUMENT },
            { "no output", { f.rgb8 }, {}, false, VLE_BAD_ARGUMENT },
            { "nothing", {}, {}, false, VLE_BAD_ARGUMENT },
        };
        const RF_FormatConverter::RFD_FormatConverter descriptor;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const vt::SpecPtr spec = vt::makeSpec(c.in, c.out);
            EXPECT_EQ(descriptor.supportedIODataSpec(*spec), c.accepted);
            RF_FormatConverter::RFC_FormatConverter context;
            EXPECT_EQ(context.setIODataSpec(spec), c.set);
            // A refused data spec is not taken.
            EXPECT_EQ(context.getIODataSpec()->getCount(true), c.set == VLE_SUCCESS ? 1 : 0);
        }
        RF_FormatConverter::RFC_FormatConverter context;
        EXPECT_EQ(context.setIODataSpec(nullptr), VLE_BAD_ARGUMENT);
    }

    TEST(RF_FormatConverterTest, KernelRefusesForeignContextsAndUnbuiltConverters)
    {
        Formats f;
        RF_FormatConverter::RFD_FormatConverter descriptor;
        RowFilterContext foreign;
        // This context has no rows either, so the result shows that the type is checked before the
        // rows.
        EXPECT_EQ(descriptor(foreign), VLE_CONTEXT_REJECTED);
        RF_FormatConverter::RFC_FormatConverter detached; // no unit, so no rows
        // No data spec was set, yet missing rows are still an error: the converter needs one input
        // and one output.
        EXPECT_EQ(descriptor(detached), VLE_DATASPEC_MISMATCH);

        // Rows are there, but the data spec reached the context without building the
        // converter.
        const vt::SpecPtr spec = vt::makeSpec({ f.rgb8 }, { f.grey16 });
        RowFilterConfig config;
        vt::wireUnit(config, "Format Converter", *spec, [&spec](RowFilterContext& c) {
            // The qualified call runs the base class version and bypasses the override that builds
            // the converter, leaving a unit with a spec and rows but nothing to convert with.
            EXPECT_EQ(VLE_SUCCESS, c.RowFilterContext::setIODataSpec(spec));
        });
        const vt::DibPtr in = vt::makeBlank(*f.rgb8, 3, 2);
        vt::DibPtr out = vt::makeBlank(*f.grey16, 3, 2);
        vt::RowFilterExecutor executor(config);
        // With rows bound the mismatch of the detached context is gone, and the unbuilt converter
        // is what gets reported.
        EXPECT_EQ(executor.runStrips({ in }, { out }, 0), VLE_NOT_READY);
    }

} // namespace
} // namespace VL
