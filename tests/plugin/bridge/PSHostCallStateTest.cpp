#include "PSHostCallState.h"

#include <gtest/gtest.h>

namespace ps_host_call_state_test {

using namespace VL;

// Named, not operator==: the host's document header declares one for OXRect32 of its own.
bool sameRect(const OXRect32& a, const OXRect32& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

bool sameRect(const OXRect16& a, const OXRect16& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

/// A record with distinct values in the 16-bit and the 32-bit fields, so that every read and
/// write shows which of them it used.
struct TwoFormRecord {
    TwoFormRecord(bool bigDocument, int32_t using32)
    {
        record.imageSize = { 300, 400 };
        record.filterRect = { -5, 10, 250, 390 };
        big.PluginUsing32BitCoordinates = using32;
        big.imageSize32 = { 30000, 40000 };
        big.filterRect32 = { 100, 200, 29000, 39000 };
        if (bigDocument)
            record.bigDocumentData = &big;
        beginHostCall(OX_SELECTOR_START, &record, nullptr, nullptr);
    }
    ~TwoFormRecord() { endHostCall(); }

    FilterRecord record {};
    BigDocumentStruct big {};
};

TEST(HostCallStateTest, RectanglesUseThe32BitFieldsOnlyWhenOfferedAndUsed)
{
    struct Case {
        const char* name;
        bool bigDocument;
        int32_t using32;
        bool wide;
    };
    const Case cases[] = {
        { "no big-document block", false, 1, false },
        { "block offered, 32-bit coordinates not used", true, 0, false },
        { "block offered and used", true, 1, true },
    };
    const PSHostRect asked { 1, 2, 3, 40000 };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoFormRecord r(c.bigDocument, c.using32);
        const Size size = getImageSize();
        const PSHostRect filter = getFilterRect();
        setInRect(asked);
        setOutRect({ 4, 5, 6, 7 });
        setMaskRect({ 8, 9, 10, 11 });
        if (c.wide) {
            EXPECT_EQ(size.cx(), 40000);
            EXPECT_EQ(size.cy(), 30000);
            EXPECT_TRUE(sameRect(filter, PSHostRect { 100, 200, 29000, 39000 }));
            EXPECT_TRUE(sameRect(r.big.inRect32, asked));
            EXPECT_TRUE(sameRect(r.big.outRect32, OXRect32 { 4, 5, 6, 7 }));
            EXPECT_TRUE(sameRect(r.big.maskRect32, OXRect32 { 8, 9, 10, 11 }));
            EXPECT_TRUE(sameRect(r.record.inRect, OXRect16 {})) << "16-bit fields untouched";
        } else {
            EXPECT_EQ(size.cx(), 400);
            EXPECT_EQ(size.cy(), 300);
            // A negative 16-bit coordinate reads as the same negative number.
            EXPECT_TRUE(sameRect(filter, PSHostRect { -5, 10, 250, 390 }));
            // 40000 does not fit: it is held at the largest 16-bit coordinate, never wrapped.
            EXPECT_TRUE(sameRect(r.record.inRect, OXRect16 { 1, 2, 3, 32767 }));
            EXPECT_TRUE(sameRect(r.record.outRect, OXRect16 { 4, 5, 6, 7 }));
            EXPECT_TRUE(sameRect(r.record.maskRect, OXRect16 { 8, 9, 10, 11 }));
            EXPECT_TRUE(sameRect(r.big.inRect32, OXRect32 {})) << "32-bit fields untouched";
        }
    }
}

TEST(HostCallStateTest, AboutHasNoFilterRecordAndAMissingResultReadsZero)
{
    AboutRecord about {};
    OXBasicSuite suite {};
    about.sSPBasic = &suite;
    beginHostCall(OX_SELECTOR_ABOUT, &about, nullptr, nullptr);
    EXPECT_EQ(hostFilterRecord(), nullptr);
    EXPECT_EQ(hostCallState().basicSuite, &suite);
    EXPECT_EQ(getImageSize().cx(), 0);
    setInRect({ 1, 1, 2, 2 }); // nothing to write into
    setHostResult(-108);
    EXPECT_EQ(hostResult(), 0);
    EXPECT_TRUE(hostCallInProgress());
    endHostCall();
    EXPECT_FALSE(hostCallInProgress());

    // The state of the last call stays after it has returned.
    FilterRecord record {};
    int16_t result = 0;
    beginHostCall(OX_SELECTOR_PREPARE, &record, nullptr, &result);
    endHostCall();
    EXPECT_EQ(hostFilterRecord(), &record);
    setHostResult(-128);
    EXPECT_EQ(result, -128);
}

} // namespace
