/*
 * Checks how a row filter's context turns its inputs into the values a filter reads while it runs:
 * the extended row geometry, the aperture, the table of active channels, the zeroed work buffer
 * and the state taken over from a command context. A test builds a fresh context, calls setters,
 * then compares getters. The order of setters matters: scale comes before aperture or settings,
 * and channel and alpha choice come before the data spec. Setters and validation are kept apart,
 * so a base context may hold a spec or channel that only validateIODataSpec refuses. The last test
 * steps a walker through interleaved samples.
 */
#include "RowFilterContext.h"

#include "IOCmdData.h"
#include "Parameter.h"
#include "RFContext_SingleIO.h"
#include "RowFilterTestFilters_p.h"
#include "RowWalker.h"
#include "Settings.h"
#include "VLBaseCmdContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace VL {
namespace row_filter_context_test {

    namespace vt = VL::Test;
    using SettingsPtr = SysCompAutoPtr<Settings>;

    // Builds settings that hold a single parameter. A failed addParameter is reported but does not
    // stop the test, so the caller still gets a settings object, only without the value.
    SettingsPtr settingsWith(const char* name, Parameter* parameter)
    {
        SettingsPtr settings(VL_CreateSettings());
        EXPECT_EQ(VLE_SUCCESS, settings->addParameter(0, name, parameter));
        return settings;
    }

    TEST(RowFilterContextTest, NewContextDefaults)
    {
        // Nothing is set on this context, so the checks pin the defaults that the other tests
        // build on, such as scale 1.0 and aperture 1. The two pixel getters must give null here
        // instead of reading through a unit that is not there.
        RowFilterContext context;
        EXPECT_EQ(context.getDcuRow(), -1);
        EXPECT_FALSE(context.isFirstRow()); // row -1 is not -margin = 0
        EXPECT_EQ(context.getAperture(), 1);
        EXPECT_EQ(context.getScaleFactor(), 1.0);
        EXPECT_EQ(context.getColorChannel(), VLE_CH_ALL);
        EXPECT_EQ(context.getDibExtensionMode(), VLE_DIB_EXT_REPLICATE);
        EXPECT_TRUE(context.getIgnoreAlpha());
        EXPECT_TRUE(context.getReleaseWithUnit());
        ASSERT_NE(context.getIODataSpec(), nullptr);
        EXPECT_EQ(context.getIODataSpec()->getCount(true), 0);
        EXPECT_EQ(context.getInRowData(0, 0), nullptr); // no unit
        EXPECT_EQ(context.getOutRowPixel(0, 0), nullptr);
    }

    TEST(RowFilterContextTest, GeometryGivesTheExtendedRowAndFramePosition)
    {
        RowFilterContext context;
        // Margin 2 around a 5 x 3 area gives 5 + 2 + 2 = 9 columns and 3 + 2 + 2 = 7 rows. The
        // origin moves out by the margin as well: (10, 20) becomes (8, 18).
        context.setGeometry(2, Size(5, 3), Size(40, 30), Point(10, 20));
        EXPECT_EQ(context.getExtWidth(), 9);
        EXPECT_EQ(context.getExtHeight(), 7);
        EXPECT_EQ(context.getOrigin().x(), 8);
        EXPECT_EQ(context.getOrigin().y(), 18);
        // Rows run from -margin to height - 1 + margin, here -2 to 4, while the DCU row counts
        // from 0. It is the row plus the margin: -2 + 2 = 0 for the first and 4 + 2 = 6 for the
        // last.
        EXPECT_EQ(VLE_SUCCESS, context.setRow(-2));
        EXPECT_TRUE(context.isFirstRow());
        EXPECT_EQ(context.getDcuRow(), 0);
        EXPECT_EQ(VLE_SUCCESS, context.setRow(4));
        EXPECT_FALSE(context.isFirstRow());
        EXPECT_EQ(context.getDcuRow(), 6);
    }

    TEST(RowFilterContextTest, ApertureIsScaledMadeOddAndLimited)
    {
        struct Case {
            const char* name;
            double scale;
            int value;
            bool forceOdd, noScale;
            int expected;
        };
        // The result is kept within 1 to 601, and an even value goes up to the next odd one when
        // forceOdd is set: 4 becomes 5. Scaling comes before that and rounds halves up: 5 x 0.5 =
        // 2.5 gives 3. With noScale the factor is left out, so 6 stays 6 and is then made odd,
        // giving 7.
        const Case cases[] = {
            { "4 made odd", 1.0, 4, true, false, 5 },
            { "above the limit", 1.0, 1000, false, false, 601 },
            { "zero", 1.0, 0, false, false, 1 },
            { "negative made odd", 1.0, -7, true, false, 1 },
            { "halved", 0.5, 6, false, false, 3 },
            { "not scaled", 0.5, 6, true, true, 7 },
            { "scale too small to use", 1e-7, 6, false, false, 6 },
            { "half rounds away from zero", 0.5, 5, false, false, 3 },
            { "huge scale", 1e12, 5, false, false, 601 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            RowFilterContext context;
            // The scale has to be in place first, because setAperture applies it while storing the
            // value. Even 1e-7 is accepted here as a positive factor; it is setAperture that then
            // leaves the value 6 unscaled.
            ASSERT_EQ(context.setScaleFactor(c.scale), VLE_SUCCESS);
            EXPECT_EQ(context.setAperture(c.value, c.forceOdd, c.noScale), VLE_SUCCESS);
            EXPECT_EQ(context.getAperture(), c.expected);
        }
    }

    TEST(RowFilterContextTest, ScaleFactorMustBePositive)
    {
        RowFilterContext context;
        // NaN is listed because it compares false with everything: a check written as "scale <= 0"
        // would let it through, while "not greater than 0" refuses it.
        for (double bad : { 0.0, -1.0, std::numeric_limits<double>::quiet_NaN() }) {
            SCOPED_TRACE(bad);
            EXPECT_EQ(context.setScaleFactor(bad), VLE_BAD_ARGUMENT);
            // A refused factor must not be stored, so the default of 1.0 is still there after each
            // attempt.
            EXPECT_EQ(context.getScaleFactor(), 1.0);
        }
    }

    TEST(RowFilterContextTest, SettingsGiveTheApertureOddAndScaled)
    {
        struct Case {
            const char* name;
            SettingsPtr settings;
            double scale;
            int expected;
        };
        // Settings go through the odd and scaled path: 4 becomes 5, and 5 x 0.5 = 2.5 becomes 3.
        // Without a usable integer "Aperture" the current value 7 is taken instead, and a
        // parameter holding the double 9.0 is not converted, so it counts as unusable.
        Case cases[] = {
            { "4 at scale 1", settingsWith("Aperture", VL_MakeParameter(4)), 1.0, 5 },
            { "5 at scale 0.5", settingsWith("Aperture", VL_MakeParameter(5)), 0.5, 3 },
            { "no Aperture", settingsWith("Sigma", VL_MakeParameter(9)), 1.0, 7 },
            { "Aperture not an int", settingsWith("Aperture", VL_MakeParameter(9.0)), 1.0, 7 },
            // The current aperture goes through the same scaling: 7 x 0.5 = 3.5 -> 4 -> 5.
            { "no Aperture, halved", settingsWith("Sigma", VL_MakeParameter(9)), 0.5, 5 },
        };
        for (Case& c : cases) {
            SCOPED_TRACE(c.name);
            RowFilterContext context;
            // Starting from 7 instead of the default 1 makes the fallback visible: a result of 7
            // can only come from the value already in the context.
            EXPECT_EQ(VLE_SUCCESS, context.setAperture(7, false, true));
            EXPECT_EQ(VLE_SUCCESS, context.setScaleFactor(c.scale));
            EXPECT_EQ(context.setSettings(c.settings), VLE_SUCCESS);
            // Compares addresses, so the context has to hand back the very object it was given and
            // not an equal copy.
            EXPECT_EQ(context.getSettings(), static_cast<const Settings*>(c.settings));
            EXPECT_EQ(context.getAperture(), c.expected);
        }
    }

    // Describes a pixel layout for makeFormat. The trailing flag tells whether alpha comes after
    // the colour samples, so it matters only when alpha is true.
    struct Format {
        const char* name;
        VLE_DIB_MODE mode;
        bool alpha;
        bool trailing;
    };

    // One expected line of the channel table: a channel and the index of its sample within the
    // pixel.
    struct Entry {
        VLE_DIB_COLOR_CHANNEL channel;
        int position;
    };

    TEST(RFContextSingleIOTest, ChannelTableFollowsTheInputFormat)
    {
        struct Case {
            const char* name;
            Format format;
            VLE_DIB_COLOR_CHANNEL selected;
            bool ignoreAlpha;
            std::vector<Entry> expected;
            int total;
        };
        const Format rgba { "RGB+a", VLE_DIB_MODE_RGB, true, true };
        const Format argb { "a+RGB", VLE_DIB_MODE_RGB, true, false };
        const Format bgr { "BGR", VLE_DIB_MODE_BGR, false, true };
        const Format cmyk { "CMYK", VLE_DIB_MODE_CMYK, false, true };
        // Positions come from the memory layout, while alpha is listed last wherever it is stored:
        // in a+RGB, red is first in the table at position 1 and alpha is fourth at position 0. The
        // total counts stored samples, so it stays 4 when alpha is ignored or one channel is
        // selected. Asking BGR for K selects all its colour channels, in memory order.
        const Case cases[] = {
            { "alpha ignored", rgba, VLE_CH_ALL, true,
                { { VLE_CH_RED, 0 }, { VLE_CH_GREEN, 1 }, { VLE_CH_BLUE, 2 } }, 4 },
            { "alpha processed, last", rgba, VLE_CH_ALL, false,
                { { VLE_CH_RED, 0 }, { VLE_CH_GREEN, 1 }, { VLE_CH_BLUE, 2 }, { VLE_CH_ALPHA, 3 } },
                4 },
            { "leading alpha", argb, VLE_CH_ALL, false,
                { { VLE_CH_RED, 1 }, { VLE_CH_GREEN, 2 }, { VLE_CH_BLUE, 3 }, { VLE_CH_ALPHA, 0 } },
                4 },
            { "one channel", rgba, VLE_CH_GREEN, true, { { VLE_CH_GREEN, 1 } }, 4 },
            { "alpha selected", argb, VLE_CH_ALPHA, false, { { VLE_CH_ALPHA, 0 } }, 4 },
            { "absent channel falls back", bgr, VLE_CH_K, true,
                { { VLE_CH_BLUE, 0 }, { VLE_CH_GREEN, 1 }, { VLE_CH_RED, 2 } }, 3 },
            { "four colour channels", cmyk, VLE_CH_ALL, true,
                { { VLE_CH_C, 0 }, { VLE_CH_M, 1 }, { VLE_CH_Y, 2 }, { VLE_CH_K, 3 } }, 4 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const vt::FormatPtr format
                = vt::makeFormat(c.format.mode, 8, c.format.alpha, false, c.format.trailing);
            const vt::SpecPtr spec = vt::makeSpec({ format }, { format });
            RFContext_SingleIO context;
            // Selection and alpha flag are set before the data spec, so that both are known when
            // the spec is taken over and the table is checked.
            EXPECT_EQ(VLE_SUCCESS, context.setColorChannel(c.selected));
            context.setIgnoreAlpha(c.ignoreAlpha);
            ASSERT_EQ(context.setIODataSpec(spec), VLE_SUCCESS);
            ASSERT_EQ(context.getChannelsNumActive(), int(c.expected.size()));
            EXPECT_EQ(context.getChannelsNumTotal(), c.total);
            // The loop covers the whole table and not just the active part: unused slots have to
            // read VLE_CH_ALL and -1, so entries beyond the active count cannot be mistaken for
            // channels.
            for (int i = 0; i < RFContext_SingleIO::kMaxActiveChannels; ++i) {
                SCOPED_TRACE(i);
                const bool used = i < int(c.expected.size());
                EXPECT_EQ(context.getActiveChannel(i), used ? c.expected[i].channel : VLE_CH_ALL);
                EXPECT_EQ(context.getActiveChOffset(i), used ? c.expected[i].position : -1);
            }
        }
    }

    TEST(RFContextSingleIOTest, RefusedSpecificationsChangeNothing)
    {
        const vt::FormatPtr rgb = vt::makeFormat(VLE_DIB_MODE_RGB, 8);
        const vt::SpecPtr good = vt::makeSpec({ rgb }, { rgb });
        const vt::SpecPtr noInput = vt::makeSpec({}, { rgb });
        RFContext_SingleIO context;
        ASSERT_EQ(context.setIODataSpec(good), VLE_SUCCESS);

        // A null spec and a spec without inputs are refused with different codes. Both calls come
        // after a good spec, so the checks below can tell whether the old spec and its table
        // survived.
        EXPECT_EQ(context.setIODataSpec(nullptr), VLE_BAD_ARGUMENT);
        EXPECT_EQ(context.setIODataSpec(noInput), VLE_DATASPEC_MISMATCH);
        EXPECT_EQ(context.getChannelsNumActive(), 3);
        EXPECT_EQ(context.getActiveChannel(0), VLE_CH_RED);
        // The refused spec has no input, so a count of 1 shows that the earlier one is still held.
        EXPECT_EQ(context.getIODataSpec()->getCount(true), 1);

        RowFilterContext base;
        EXPECT_EQ(base.setIODataSpec(nullptr), VLE_BAD_ARGUMENT);
        // The base takes any data spec; validation reports a missing input.
        EXPECT_EQ(base.setIODataSpec(noInput), VLE_SUCCESS);
        // Passing false counts the outputs. The 1 shows that the spec without inputs was really
        // stored, and that the null before it was the only one refused.
        EXPECT_EQ(base.getIODataSpec()->getCount(false), 1);
    }

    TEST(RowFilterContextTest, ValidationOfSpecificationAndChannel)
    {
        const vt::FormatPtr rgba = vt::makeFormat(VLE_DIB_MODE_RGB, 8, true);
        const vt::SpecPtr withInput = vt::makeSpec({ rgba }, { rgba });
        const vt::SpecPtr noInput = vt::makeSpec({}, { rgba });
        struct Case {
            const char* name;
            const IODataSpec* spec;
            VLE_DIB_COLOR_CHANNEL channel;
            bool ignoreAlpha;
            VLE_ERROR_CODE expected;
        };
        // The channel has to be below VLE_CH_COUNT, which is 18, so both 18 and 40 fail. Selecting
        // alpha is valid only when alpha is processed, which is why the same spec and channel give
        // two results in the last and the "alpha while ignored" cases.
        const Case cases[] = {
            { "all channels", withInput, VLE_CH_ALL, true, VLE_SUCCESS },
            { "no input", noInput, VLE_CH_ALL, true, VLE_DATASPEC_MISMATCH },
            { "no channel (18)", withInput, VLE_CH_COUNT, true, VLE_DATASPEC_MISMATCH },
            { "beyond the channels", withInput, VLE_DIB_COLOR_CHANNEL(40), true,
                VLE_DATASPEC_MISMATCH },
            { "alpha while ignored", withInput, VLE_CH_ALPHA, true, VLE_DATASPEC_MISMATCH },
            { "alpha processed", withInput, VLE_CH_ALPHA, false, VLE_SUCCESS },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            RowFilterContext context;
            EXPECT_EQ(VLE_SUCCESS, context.setIODataSpec(c.spec));
            // The setter takes even 18 or 40 without complaint. A caller therefore learns of a bad
            // channel from validateIODataSpec and has to call it before relying on the selection.
            EXPECT_EQ(VLE_SUCCESS, context.setColorChannel(c.channel));
            context.setIgnoreAlpha(c.ignoreAlpha);
            EXPECT_EQ(context.validateIODataSpec(), c.expected);
        }
    }

    TEST(RowFilterContextTest, WorkBufferIsReusedAndZeroFilled)
    {
        RowFilterContext context;
        // A request for zero bytes is refused and allocates nothing, so the buffer pointer remains
        // null.
        EXPECT_FALSE(context.reserveBuffer(0));
        EXPECT_EQ(context.getBuffer(), nullptr);

        ASSERT_TRUE(context.reserveBuffer(100));
        uint8_t* first = context.getBuffer();
        // Filling with a non-zero value shows which bytes the next reservation clears.
        std::fill(first, first + 100, uint8_t(0xAB));
        // A smaller request keeps the same block, so old data stays behind the cleared part: bytes
        // 0 to 49 become 0 and bytes 50 to 99 keep 0xAB.
        ASSERT_TRUE(context.reserveBuffer(50));
        EXPECT_EQ(context.getBuffer(), first);
        EXPECT_EQ(std::count(first, first + 50, 0), 50);
        EXPECT_EQ(first[50], 0xAB); // only the requested length is cleared
        EXPECT_EQ(first[99], 0xAB);

        // Growing may move the buffer, so the pointer is fetched again here; the one saved in
        // first must not be used after this call.
        ASSERT_TRUE(context.reserveBuffer(200));
        EXPECT_EQ(std::count(context.getBuffer(), context.getBuffer() + 200, 0), 200);
    }

    TEST(RowFilterContextTest, FromCommandContext)
    {
        RowFilterContext context;
        EXPECT_EQ(context.fromCmdContext(nullptr), VLE_BAD_ARGUMENT);

        VLBaseCmdContext cmd;
        cmd.setScaleFactor(0.25);
        EXPECT_EQ(VLE_SUCCESS, cmd.setPreviewMode(true));
        EXPECT_EQ(
            VLE_SUCCESS, cmd.getSettings()->addParameter(0, "Aperture", VL_MakeParameter(12)));
        const vt::FormatPtr grey = vt::makeFormat(VLE_DIB_MODE_GREY, 16);
        vt::DibPtr in = vt::makeBlank(*grey, 3, 2);
        // The command gets an input but no output. Taking over its data must still succeed, with
        // counts of 1 and 0.
        ASSERT_EQ(cmd.getIOCmdData()->addInput(in), VLE_SUCCESS);

        ASSERT_EQ(context.fromCmdContext(&cmd), VLE_SUCCESS);
        EXPECT_EQ(context.getScaleFactor(), 0.25);
        EXPECT_TRUE(context.getPreviewMode());
        // The context refers to the command's own settings object. Their Aperture of 12 is scaled
        // by the command's 0.25, so the scale must have been taken over before the settings.
        EXPECT_EQ(context.getSettings(), cmd.getSettings());
        EXPECT_EQ(context.getAperture(), 3); // 12 x 0.25, made odd
        EXPECT_EQ(context.getIODataSpec()->getCount(true), 1);
        EXPECT_EQ(context.getIODataSpec()->getCount(false), 0);
    }

    TEST(RowWalkerTest, StepsThroughOneChannel)
    {
        // Three pixels of four 16-bit samples: sample s of pixel p holds 10p + s.
        uint16_t row[12];
        for (int p = 0; p < 3; ++p)
            for (int s = 0; s < 4; ++s)
                row[p * 4 + s] = uint16_t(10 * p + s);
        // Starts at sample 2 and moves 4 samples at a time, one whole pixel. The first next()
        // yields the start itself and not the sample after it, so the values are 2, 12 and 22,
        // from indexes 2, 6 and 10.
        RowWalker16 walker(row, 2, 4);
        EXPECT_EQ(walker.position, 2);
        std::vector<int> seen;
        for (int i = 0; i < 3; ++i)
            seen.push_back(*walker.next().pointer);
        EXPECT_EQ(seen, (std::vector<int> { 2, 12, 22 }));
    }

} // namespace
} // namespace VL
