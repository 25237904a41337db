/*
 * Checks two containers that travel with a command: a data spec, which holds pixel formats as
 * codes for input and output slots, and the command data, which holds lists of input and output
 * bitmaps. Both are created through VL_Create functions, held in SysCompAutoPtr, and driven
 * through create, set, clone and cleanup with their error codes compared. The two meet where
 * command data writes the formats of its bitmaps into a data spec. Much of the work concerns
 * limits: a data spec counts to 31 on each side, while the bitmap lists grow to 32.
 */
#include "VLBaseIODataSpec.h"

#include "CCParams.h"
#include "DIBitmap.h"
#include "IOCmdData.h"
#include "PixelFormat.h"
#include "SysCompAutoPtr.h"
#include "VLBaseIOCmdData.h"
#include "VLCreate.h"
#include "VLErrors.h"

#include <gtest/gtest.h>

#include <vector>

namespace vl_base_io_data_spec_test {
using namespace VL;

using FormatPtr = SysCompAutoPtr<PixelFormat>;
using SpecPtr = SysCompAutoPtr<IODataSpec>;
using DataPtr = SysCompAutoPtr<IOCmdData>;
using DibPtr = SysCompAutoPtr<DIBitmap>;

// Shared by both groups of tests. GoogleTest builds a new fixture for each test, so the formats
// and the empty spec start fresh, and a test that leaves spec alone can use it as the reference
// for an empty one.
struct IODataTest : testing::Test {
    FormatPtr rgb8 = FormatPtr(VL_CreatePixelFormat(VLE_DIB_MODE_RGB, 8, false, false, true));
    FormatPtr bgra16 = FormatPtr(VL_CreatePixelFormat(VLE_DIB_MODE_BGR, 16, true, false, true));
    FormatPtr grey8 = FormatPtr(VL_CreatePixelFormat(VLE_DIB_MODE_GREY, 8, false, false, true));
    // Indexed is the mode that a data spec refuses to hold, so it serves as the bad entry in the
    // tests below.
    FormatPtr indexed
        = FormatPtr(VL_CreatePixelFormat(VLE_DIB_MODE_INDEXED, 8, false, false, true));
    SpecPtr spec = SpecPtr(VL_CreateIODataSpec(nullptr, nullptr, 0, 0));

    /// A data spec from the given formats.
    SpecPtr specOf(std::vector<const PixelFormat*> in, std::vector<const PixelFormat*> out)
    {
        // The vectors live until the call returns, which covers the pointers passed from them. An
        // empty vector passes a count of 0, so its data pointer is never read as a list.
        return SpecPtr(
            VL_CreateIODataSpec(in.data(), out.data(), int32_t(in.size()), int32_t(out.size())));
    }
};

using VLBaseIODataSpecTest = IODataTest;

TEST_F(VLBaseIODataSpecTest, CreateChecksCountsAndFormats)
{
    // 31 is the highest count accepted, and one pointer repeated 31 times is fine because slots
    // may hold equal formats.
    std::vector<const PixelFormat*> many(31, rgb8);
    struct Case {
        const char* name;
        const PixelFormat** in;
        const PixelFormat** out;
        int32_t inCount, outCount;
        VLE_ERROR_CODE expected;
    };
    // The bad entry stands second, so create has to check past the first format to refuse these
    // lists.
    std::vector<const PixelFormat*> withIndexed { rgb8, indexed };
    std::vector<const PixelFormat*> withNull { rgb8, nullptr };
    const Case cases[] = {
        { "31 and 31", many.data(), many.data(), 31, 31, VLE_SUCCESS },
        { "counts without formats", nullptr, nullptr, 3, 4, VLE_SUCCESS },
        { "32 inputs", nullptr, nullptr, 32, 0, VLE_BAD_ARGUMENT },
        { "32 outputs", nullptr, nullptr, 0, 32, VLE_BAD_ARGUMENT },
        { "negative", nullptr, nullptr, -1, 0, VLE_BAD_ARGUMENT },
        { "indexed output", nullptr, withIndexed.data(), 0, 2, VLE_BAD_ARGUMENT },
        { "null input", withNull.data(), nullptr, 2, 0, VLE_BAD_ARGUMENT },
    };
    SpecPtr empty(VL_CreateIODataSpec(nullptr, nullptr, 0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives the spec something to lose. With a count of 5 it differs from an empty spec, so
        // the comparison after a failed create proves that the old state was cleared.
        EXPECT_EQ(VLE_SUCCESS, spec->setCount(true, 5));
        const VLE_ERROR_CODE result
            = spec->create(CCParams_IODataSpec(c.in, c.out, c.inCount, c.outCount));
        EXPECT_EQ(result, c.expected);
        if (result != VLE_SUCCESS) {
            // A failed create leaves the data spec empty.
            EXPECT_TRUE(spec->equals(*empty));
        } else {
            EXPECT_EQ(spec->getCount(true), c.inCount);
            EXPECT_EQ(spec->getCount(false), c.outCount);
        }
    }
}

TEST_F(VLBaseIODataSpecTest, FormatsRoundTripThroughTheirCodes)
{
    SpecPtr made = specOf({ rgb8, grey8 }, { bgra16 });
    ASSERT_FALSE(made.isNull());
    struct Case {
        bool input;
        int index;
        const PixelFormat* expected;
    };
    // Index 0 is used on both sides with different formats, which would expose input and output
    // slots being mixed up.
    const Case cases[] = { { true, 0, rgb8 }, { true, 1, grey8 }, { false, 0, bgra16 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        FormatPtr got(made->getFormat(c.input, c.index));
        ASSERT_FALSE(got.isNull());
        EXPECT_TRUE(got->equals(*c.expected, false));
        EXPECT_EQ(got->hasAlpha(), c.expected->hasAlpha());
    }
    FormatPtr out(VL_CreatePixelFormat(VLE_DIB_MODE_GREY, 8, false, false, true));
    // Two inputs allow indexes 0 and 1, so 2 is the first one past the end.
    EXPECT_EQ(made->getFormat(true, 2, *out), VLE_BAD_ARGUMENT);
    EXPECT_EQ(made->getFormat(false, -1, *out), VLE_BAD_ARGUMENT);
    EXPECT_TRUE(FormatPtr(made->getFormat(true, 2)).isNull());

    // A slot inside the count that was never set does not decode.
    SpecPtr unset(VL_CreateIODataSpec(nullptr, nullptr, 1, 0));
    // The index is valid here, so the answer is VLE_NOT_READY and not VLE_BAD_ARGUMENT: the slot
    // exists but has no code yet.
    EXPECT_EQ(unset->getFormat(true, 0, *out), VLE_NOT_READY);
    // Since out was created as 8-bit grey, equality with grey8 shows that none of the three failed
    // reads wrote to it.
    EXPECT_TRUE(out->equals(*grey8, false)) << "out untouched";
}

TEST_F(VLBaseIODataSpecTest, SetFormatAndSetCountCheckTheirArguments)
{
    ASSERT_EQ(spec->setCount(true, 2), VLE_SUCCESS);
    EXPECT_EQ(spec->setCount(true, 32), VLE_BAD_ARGUMENT);
    // A refused count leaves the previous one in force.
    EXPECT_EQ(spec->getCount(true), 2);
    EXPECT_EQ(spec->setFormat(true, 1, *grey8), VLE_SUCCESS);
    // Setting a format never extends the count. Two inputs make index 2 too high, and with no
    // outputs even index 0 is refused.
    EXPECT_EQ(spec->setFormat(true, 2, *grey8), VLE_BAD_ARGUMENT);
    EXPECT_EQ(spec->setFormat(false, 0, *grey8), VLE_BAD_ARGUMENT);
    EXPECT_EQ(spec->setFormat(true, 0, *indexed), VLE_BAD_ARGUMENT);
    // Slot 0 stays unset here, so the final comparison also fails if the refused indexed format
    // left a code behind.
    SpecPtr expected(VL_CreateIODataSpec(nullptr, nullptr, 2, 0));
    EXPECT_EQ(VLE_SUCCESS, expected->setFormat(true, 1, *grey8));
    EXPECT_TRUE(spec->equals(*expected));
}

TEST_F(VLBaseIODataSpecTest, EqualityCoversCodesBeyondTheCount)
{
    SpecPtr a = specOf({ rgb8, grey8 }, { bgra16 });
    SpecPtr b = specOf({ rgb8, grey8 }, { bgra16 });
    EXPECT_TRUE(a->equals(*b));
    EXPECT_TRUE(a->isEqual(*b));
    // The same two formats in the other order make a different spec.
    EXPECT_FALSE(a->equals(*specOf({ grey8, rgb8 }, { bgra16 })));

    // Shrinking the count keeps the second code, so a one-input data spec differs.
    ASSERT_EQ(a->setCount(true, 1), VLE_SUCCESS);
    SpecPtr single = specOf({ rgb8 }, { bgra16 });
    // Both now have one input, yet a still carries the code of grey8 in slot 1 where single has
    // none. Code that shrinks a spec and expects it to match a shorter one must clear it first.
    EXPECT_FALSE(a->equals(*single));
    ASSERT_EQ(a->setCount(true, 2), VLE_SUCCESS);
    EXPECT_TRUE(a->equals(*b));

    SpecPtr copy(a->clone());
    ASSERT_FALSE(copy.isNull());
    EXPECT_TRUE(copy->equals(*a));
    ASSERT_EQ(single->assign(*a), VLE_SUCCESS);
    EXPECT_TRUE(single->equals(*a));
    // Cleanup drops hidden codes as well as counts, otherwise the comparison with the untouched
    // spec would fail.
    ASSERT_EQ(single->cleanup(), VLE_SUCCESS);
    EXPECT_TRUE(single->equals(*spec));
}

// ---- VLBaseIOCmdData ----------------------------------------------------------------------

struct VLBaseIOCmdDataTest : IODataTest {
    DibPtr rgbDib = DibPtr(VL_CreateDIB(Size(2, 2), rgb8, nullptr, nullptr, 0, true));
    DibPtr greyDib = DibPtr(VL_CreateDIB(Size(2, 2), grey8, nullptr, nullptr, 0, true));
    DataPtr data = DataPtr(VL_CreateIOCmdData(nullptr, nullptr, 0, 0));
};

TEST_F(VLBaseIOCmdDataTest, CreateChecksCountsAndEntries)
{
    // Each list repeats one bitmap, so duplicates are allowed and the counts alone decide the
    // first cases.
    std::vector<const DIBitmap*> inputs(32, rgbDib);
    std::vector<DIBitmap*> outputs(32, greyDib);
    std::vector<DIBitmap*> withNull { greyDib, nullptr };
    struct Case {
        const char* name;
        const DIBitmap** in;
        DIBitmap** out;
        int32_t inCount, outCount;
        VLE_ERROR_CODE expected;
    };
    const Case cases[] = {
        { "31 and 31", inputs.data(), outputs.data(), 31, 31, VLE_SUCCESS },
        { "32 inputs", inputs.data(), nullptr, 32, 0, VLE_BAD_ARGUMENT },
        { "32 outputs", nullptr, outputs.data(), 0, 32, VLE_BAD_ARGUMENT },
        { "null output", inputs.data(), withNull.data(), 1, 2, VLE_BAD_ARGUMENT },
        { "counts without lists", nullptr, nullptr, 3, 3, VLE_SUCCESS },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One input is present before each create. A failure must bring the count to 0, and a
        // success must replace the list: 31 given entries end as 31, not 32.
        EXPECT_EQ(VLE_SUCCESS, data->addInput(rgbDib));
        const VLE_ERROR_CODE result
            = data->create(CCParams_IOCmdData(c.in, c.out, c.inCount, c.outCount));
        EXPECT_EQ(result, c.expected);
        // Counts without lists succeed but add nothing, so 3 and 3 end as 0 and 0. Testing c.in is
        // enough because the successful cases pass either both lists or neither.
        const bool lists = result == VLE_SUCCESS && c.in != nullptr;
        EXPECT_EQ(data->getCount(true), lists ? c.inCount : 0);
        EXPECT_EQ(data->getCount(false), lists ? c.outCount : 0);
    }
}

TEST_F(VLBaseIOCmdDataTest, ListsHoldThirtyTwoAndReplaceInPlace)
{
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(data->addInput(rgbDib), VLE_SUCCESS) << i;
    // A full list answers with a code of its own, distinct from the one for a bad bitmap or index.
    EXPECT_EQ(data->addInput(rgbDib), VLE_NOT_IMPLEMENTED);
    EXPECT_EQ(data->getCount(true), 32);
    EXPECT_EQ(data->getInput(31), rgbDib);
    EXPECT_EQ(data->getInput(32), nullptr);

    // An index equal to the count appends and a lower one replaces; a higher one would leave a
    // gap. With no outputs yet, 1 is refused and 0 appends.
    EXPECT_EQ(data->setOutput(1, greyDib), VLE_BAD_ARGUMENT);
    EXPECT_EQ(data->setOutput(0, greyDib), VLE_SUCCESS); // appends
    EXPECT_EQ(data->setOutput(0, rgbDib), VLE_SUCCESS); // replaces
    EXPECT_EQ(data->getCount(false), 1);
    EXPECT_EQ(data->getOutput(0), rgbDib);
    EXPECT_EQ(data->addOutput(nullptr), VLE_BAD_ARGUMENT);
    // Index 3 is inside the 32 inputs, so the null bitmap is the reason for the refusal.
    EXPECT_EQ(data->setInput(3, nullptr), VLE_BAD_ARGUMENT);

    DataPtr copy(data->clone());
    ASSERT_FALSE(copy.isNull());
    EXPECT_EQ(copy->getCount(true), 32);
    // The clone lists the same bitmap object, not a copy of its pixels.
    EXPECT_EQ(copy->getOutput(0), rgbDib);
    ASSERT_EQ(copy->cleanup(), VLE_SUCCESS);
    EXPECT_EQ(copy->getCount(true), 0);
    EXPECT_EQ(copy->getInput(0), nullptr);
}

TEST_F(VLBaseIOCmdDataTest, DataSpecDescribesTheBitmaps)
{
    ASSERT_EQ(data->addInput(rgbDib), VLE_SUCCESS);
    ASSERT_EQ(data->addOutput(greyDib), VLE_SUCCESS);
    ASSERT_EQ(data->addOutput(rgbDib), VLE_SUCCESS);
    SpecPtr made(data->makeDataSpec());
    ASSERT_FALSE(made.isNull());
    EXPECT_TRUE(made->equals(*specOf({ rgb8 }, { grey8, rgb8 })));

    // The data spec is emptied before it is filled.
    SpecPtr reused = specOf({ grey8, grey8, grey8 }, {});
    ASSERT_EQ(data->fillDataSpec(*reused), VLE_SUCCESS);
    // Three inputs become one. Equality also covers codes beyond the count, so a leftover grey8 in
    // slot 1 or 2 would show here.
    EXPECT_TRUE(reused->equals(*made));
}

TEST_F(VLBaseIOCmdDataTest, DataSpecRefusesWhatItCannotDescribe)
{
    DibPtr indexedDib(VL_CreateDIB(Size(2, 2), indexed, nullptr, nullptr, 0, true));
    DataPtr withIndexed(VL_CreateIOCmdData(nullptr, nullptr, 0, 0));
    EXPECT_EQ(VLE_SUCCESS, withIndexed->addInput(rgbDib));
    EXPECT_EQ(VLE_SUCCESS, withIndexed->addOutput(indexedDib));
    // 32 outputs fit the bitmap list but exceed by one what a data spec can count.
    DataPtr full(VL_CreateIOCmdData(nullptr, nullptr, 0, 0));
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(VLE_SUCCESS, full->addOutput(greyDib));

    for (IOCmdData* d : { static_cast<IOCmdData*>(withIndexed), static_cast<IOCmdData*>(full) }) {
        SpecPtr target = specOf({ grey8 }, { grey8 });
        EXPECT_EQ(d->fillDataSpec(*target), VLE_BAD_ARGUMENT);
        // The rgb8 input of withIndexed could be described by itself, but a failure leaves no
        // partial result and also removes the formats the target had before.
        EXPECT_TRUE(target->equals(*spec)) << "left empty";
        EXPECT_TRUE(SpecPtr(d->makeDataSpec()).isNull());
    }
}

} // namespace
