/*
 * Checks the row copy filter from three sides: which data specs its descriptor and context take,
 * what the kernel returns when no rows are bound, and whether a full run reproduces two images of
 * different formats. The first two tests use descriptor and context directly, without a unit. The
 * last one wires a unit into a configuration and lets the executor feed it strips of both images.
 */
#include "RF_Copy.h"

#include "BaseRowFilterTestSupport_p.h"
#include "RowFilterExecutor.h"

#include <gtest/gtest.h>

#include <vector>

namespace VL {
namespace rf_copy_test {

    namespace vt = VL::Test;

    struct Formats {
        vt::FormatPtr rgb8 = vt::makeFormat(VLE_DIB_MODE_RGB, 8);
        vt::FormatPtr rgba8 = vt::makeFormat(VLE_DIB_MODE_RGB, 8, true);
        vt::FormatPtr rgba8pm = vt::makeFormat(VLE_DIB_MODE_RGB, 8, true, true);
        vt::FormatPtr grey16 = vt::makeFormat(VLE_DIB_MODE_GREY, 16);
    };

    TEST(RF_CopyTest, AcceptsPairwiseEqualFormatsOnly)
    {
        // The cases hold raw pointers to these formats, so f has to outlive them.
        Formats f;
        struct Case {
            const char* name;
            std::vector<const PixelFormat*> in, out;
            bool accepted;
        };
        const Case cases[] = {
            { "equal pair", { f.rgb8 }, { f.rgb8 }, true },
            { "two equal pairs", { f.rgb8, f.grey16 }, { f.rgb8, f.grey16 }, true },
            { "nothing at all", {}, {}, true },
            { "alpha against none", { f.rgba8 }, { f.rgb8 }, false },
            { "premultiplied against straight", { f.rgba8 }, { f.rgba8pm }, false },
            { "two inputs, one output", { f.rgb8, f.rgb8 }, { f.rgb8 }, false },
            { "pairs swapped", { f.rgb8, f.grey16 }, { f.grey16, f.rgb8 }, false },
        };
        const RF_Copy::RFD_Copy descriptor;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const vt::SpecPtr spec = vt::makeSpec(c.in, c.out);
            EXPECT_EQ(descriptor.supportedIODataSpec(*spec), c.accepted);
            RF_Copy::RFC_Copy context;
            EXPECT_EQ(context.setIODataSpec(spec), c.accepted ? VLE_SUCCESS : VLE_BAD_ARGUMENT);
            // A refused spec leaves the context with an empty one: two equal pairs count 2, the
            // swapped pairs count 0.
            EXPECT_EQ(context.getIODataSpec()->getCount(true), c.accepted ? int(c.in.size()) : 0);
        }
        RF_Copy::RFC_Copy context;
        EXPECT_EQ(context.setIODataSpec(nullptr), VLE_BAD_ARGUMENT);
    }

    TEST(RF_CopyTest, KernelNeedsItsRowsUnlessThereAreNone)
    {
        Formats f;
        RF_Copy::RFD_Copy descriptor;
        RF_Copy::RFC_Copy nothing;
        ASSERT_EQ(nothing.setIODataSpec(vt::makeSpec({}, {})), VLE_SUCCESS);
        // Zero pairs ask for zero rows, so the kernel succeeds although no unit has bound rows.
        EXPECT_EQ(descriptor(nothing), VLE_SUCCESS);
        RF_Copy::RFC_Copy detached; // no unit, so no rows
        ASSERT_EQ(detached.setIODataSpec(vt::makeSpec({ f.rgb8 }, { f.rgb8 })), VLE_SUCCESS);
        // One pair is declared but no row is bound, so spec and rows disagree.
        EXPECT_EQ(descriptor(detached), VLE_DATASPEC_MISMATCH);
    }

    TEST(RF_CopyTest, CopiesEachInputToItsOutputWithItsOwnRowLength)
    {
        Formats f;
        const vt::SpecPtr spec = vt::makeSpec({ f.rgb8, f.grey16 }, { f.rgb8, f.grey16 });
        RowFilterConfig config;
        vt::wireUnit(config, "Copy", *spec);
        // The largest sample is 4 + 20 + 200 = 224, which still fits 8 bits.
        const vt::DibPtr colour = vt::makeImage(
            *f.rgb8, 5, 3, [](int x, int y, int e) { return uint32_t(x + 10 * y + 100 * e); });
        const vt::DibPtr grey = vt::makeImage(
            *f.grey16, 5, 3, [](int x, int y, int) { return uint32_t(1000 * x + 7 * y + 3); });
        vt::DibPtr colourOut = vt::makeBlank(*f.rgb8, 5, 3);
        vt::DibPtr greyOut = vt::makeBlank(*f.grey16, 5, 3);

        vt::RowFilterExecutor executor(config);
        // Five RGB pixels of 8 bits take 15 bytes and five grey ones of 16 bits take 10, so a row
        // length shared by both pairs would spoil one of the images.
        ASSERT_EQ(executor.runStrips({ colour, grey }, { colourOut, greyOut }, 0), VLE_SUCCESS);
        EXPECT_EQ(vt::compareImages(*colour, *colourOut), "");
        EXPECT_EQ(vt::compareImages(*grey, *greyOut), "");
    }

} // namespace
} // namespace VL
