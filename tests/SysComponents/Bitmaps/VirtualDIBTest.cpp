#include "VirtualDIB.h"

#include "CCParams.h"
#include "PixelFormat.h"
#include "SysCompAutoPtr.h"
#include "VLCreate.h"
#include "VLErrors.h"
#include "VLSolidColor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace virtual_dib_test {
using namespace VL;

using DibPtr = SysCompAutoPtr<DIBitmap>;
using FormatPtr = SysCompAutoPtr<PixelFormat>;

static_assert(VirtualDIB::kRowsAligned);

/// A virtual bitmap whose view and row order were set, and a real 4 x 3 grey bitmap of
/// known pixels for the operations that take a second bitmap.
struct VirtualDIBTest : testing::Test {
    VirtualDIBTest()
    {
        const Rect view(2, 3, 10, 8);
        EXPECT_EQ(virt.setViewRect(&view), VLE_SUCCESS);
        EXPECT_EQ(virt.setBottomUp(true), VLE_SUCCESS);
        std::memset(real->getData(), 0x5a, size_t(real->stride()) * 3);
    }

    /// The view and row order set up above are still there, and there are still no pixels.
    void expectUntouched() const
    {
        EXPECT_EQ(virt.getDibRect(), Rect(2, 3, 10, 8));
        EXPECT_TRUE(virt.bottomUpRowAccess());
        EXPECT_FALSE(virt.isValid());
        EXPECT_EQ(virt.getData(), nullptr);
        EXPECT_EQ(virt.getSharedData(), nullptr);
    }

    VirtualDIB virt;
    FormatPtr grey8 { VL_CreatePixelFormat(VLE_DIB_MODE_GREY, 8, false, false, true) };
    DibPtr real { VL_CreateDIB(Size(4, 3), grey8, nullptr, nullptr, 0, true) };
};

TEST_F(VirtualDIBTest, PixelOperationsAreNotImplementedAndChangeNothing)
{
    ASSERT_TRUE(real->isValid());
    const Rect area(0, 0, 2, 2);
    struct Case {
        const char* name;
        std::function<VLE_ERROR_CODE(VirtualDIB&, DIBitmap&)> run;
    };
    const Case cases[] = {
        { "create with a buffer",
            [&](VirtualDIB& v, DIBitmap&) {
                return v.create(CCParams_DIBitmap(Size(4, 4), grey8, nullptr, nullptr, 0, true));
            } },
        { "create over foreign bits",
            [&](VirtualDIB& v, DIBitmap& r) {
                return v.create(
                    CCParams_DIBitmap(Size(4, 3), grey8, nullptr, r.getData(), 4, false));
            } },
        { "cleanup", [](VirtualDIB& v, DIBitmap&) { return v.cleanup(); } },
        { "load without a codec",
            [](VirtualDIB& v, DIBitmap&) { return v.load("in.bmp", VLE_DIB_FILE_BMP, nullptr); } },
        { "save without a codec",
            [](VirtualDIB& v, DIBitmap&) { return v.save("out.bmp", VLE_DIB_FILE_BMP, nullptr); } },
        { "copy the whole source",
            [](VirtualDIB& v, DIBitmap& r) { return v.copy(r, nullptr, nullptr, nullptr); } },
        { "copy an area",
            [&](VirtualDIB& v, DIBitmap& r) { return v.copy(r, &area, &area, nullptr); } },
        { "attach to the whole source",
            [](VirtualDIB& v, DIBitmap& r) { return v.attach(r, nullptr); } },
        { "attach to an area", [&](VirtualDIB& v, DIBitmap& r) { return v.attach(r, &area); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.run(virt, *real), VLE_NOT_IMPLEMENTED);
        expectUntouched();
        EXPECT_EQ(virt.pixelAddress(0, 0), nullptr);
        EXPECT_EQ(virt.getPixelFormat(), nullptr);
        EXPECT_EQ(virt.stride(), 0u);
    }
    // The source of a refused copy or attach keeps its pixels and its view.
    EXPECT_TRUE(real->isValid());
    EXPECT_EQ(real->getDibRect(), Rect(0, 0, 4, 3));
    EXPECT_EQ(*real->pixelAddress(2, 3), 0x5a);
}

TEST(VirtualDIBStateTest, ConstructedWithoutPixelsOrView)
{
    VirtualDIB virt;
    const VirtualDIB& constVirt = virt;
    EXPECT_FALSE(virt.isValid());
    EXPECT_EQ(virt.id(), VLC_DIBITMAP);
    EXPECT_TRUE(virt.getDibRect().isEmpty());
    EXPECT_EQ(virt.size(), Size(0, 0));
    EXPECT_FALSE(virt.bottomUpRowAccess());
    EXPECT_TRUE(virt.rowsAligned());
    EXPECT_EQ(virt.getData(), nullptr);
    EXPECT_EQ(constVirt.getData(), nullptr);
    EXPECT_EQ(virt.getSharedData(), nullptr);
    EXPECT_EQ(virt.pixelAddress(0, 0), nullptr);
    EXPECT_EQ(constVirt.pixelAddress(0, 0), nullptr);
    EXPECT_EQ(virt.getPixelFormat(), nullptr);
    EXPECT_EQ(virt.getPalette(), nullptr);
    EXPECT_EQ(virt.bitsPerPixel(), 0);
    EXPECT_EQ(virt.stride(), 0u);
    EXPECT_EQ(virt.fullSize(), Size(0, 0));
}

TEST_F(VirtualDIBTest, ViewIsKeptAsGivenAndBadViewsAreRefused)
{
    struct Case {
        const char* name;
        bool null;
        Rect rect;
        VLE_ERROR_CODE expected;
        Rect view; // after the call
    };
    const Case cases[] = {
        // No buffer to clip against: beyond the largest bitmap and left of the origin alike.
        { "wider than any buffer", false, Rect(0, 0, 40000, 1), VLE_SUCCESS, Rect(0, 0, 40000, 1) },
        { "left of the origin", false, Rect(-5, -2, 5, 2), VLE_SUCCESS, Rect(-5, -2, 5, 2) },
        { "one pixel", false, Rect(7, 9, 8, 10), VLE_SUCCESS, Rect(7, 9, 8, 10) },
        { "null: no buffer to select", true, Rect(), VLE_BAD_ARGUMENT, Rect(7, 9, 8, 10) },
        { "empty width", false, Rect(4, 1, 4, 9), VLE_BAD_ARGUMENT, Rect(7, 9, 8, 10) },
        { "empty height", false, Rect(1, 4, 9, 4), VLE_BAD_ARGUMENT, Rect(7, 9, 8, 10) },
        { "inverted", false, Rect(10, 8, 2, 3), VLE_BAD_ARGUMENT, Rect(7, 9, 8, 10) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(virt.setViewRect(c.null ? nullptr : &c.rect), c.expected);
        EXPECT_EQ(virt.getDibRect(), c.view);
        EXPECT_EQ(virt.width(), c.view.width());
        EXPECT_EQ(virt.height(), c.view.height());
        EXPECT_EQ(virt.size(), c.view.size());
        EXPECT_EQ(virt.fullSize(), Size(0, 0));
        EXPECT_TRUE(virt.bottomUpRowAccess());
    }
}

TEST_F(VirtualDIBTest, RowOrderDoesNotMoveTheView)
{
    // A buffer bitmap mirrors its view inside the buffer; without a buffer the view stays.
    for (const bool bottomUp : { false, false, true, true, false }) {
        SCOPED_TRACE(bottomUp);
        EXPECT_EQ(virt.setBottomUp(bottomUp), VLE_SUCCESS);
        EXPECT_EQ(virt.bottomUpRowAccess(), bottomUp);
        EXPECT_EQ(virt.getDibRect(), Rect(2, 3, 10, 8));
        EXPECT_TRUE(virt.rowsAligned());
    }
}

TEST_F(VirtualDIBTest, BufferBitmapsAndFreeFunctionsRefuseIt)
{
    // A view of the same size as the real bitmap, so that only the missing pixels differ.
    const Rect view(0, 0, 4, 3);
    ASSERT_EQ(virt.setViewRect(&view), VLE_SUCCESS);

    EXPECT_EQ(real->copy(virt, nullptr, nullptr, nullptr), VLE_BAD_ARGUMENT);
    EXPECT_EQ(real->attach(virt, nullptr), VLE_BAD_ARGUMENT);
    EXPECT_TRUE(real->isValid());
    EXPECT_EQ(*real->pixelAddress(0, 0), 0x5a);

    EXPECT_FALSE(real->sameFormatAndSize(virt));
    EXPECT_FALSE(virt.sameFormatAndSize(*real));

    VLSolidColor red(8);
    red.r = 255;
    red.a = 255;
    EXPECT_FALSE(VL_FillDIBRect(virt, red, Rect()));

    // No pixel format to clone: the creation fails with its code and nothing is handed out.
    try {
        DibPtr clone(VL_CloneDIB(virt, true));
        ADD_FAILURE() << "a bitmap without pixels was cloned";
    } catch (const VLSysException& e) {
        EXPECT_EQ(e.code, VLE_BAD_PIXEL_FORMAT);
    }

    // Given back through the application it is only cleaned up, never freed into a pool:
    // it stays usable (and AddressSanitizer sees no free of a stack object).
    VL_DisposeComponent(&virt);
    EXPECT_EQ(virt.getDibRect(), view);
    EXPECT_TRUE(virt.bottomUpRowAccess());
}

} // namespace
