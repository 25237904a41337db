#include "SharedImage.h"

#include "ImageDocsTestSupport.h"
#include "VLCreate.h"
#include "VLGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace VL {

namespace shared_image_threaded_test {

    using Test::DibPtr;
    using Test::fillDib;
    using Test::makeDib;

    /// A bitmap whose view is `view` of a buffer of `full`, every byte of the buffer set to
    /// `fill`; `buffer` keeps the pixels.
    DibPtr makeView(DibPtr& buffer, Size full, const Rect& view, int bitDepth, uint8_t fill)
    {
        buffer = makeDib(full.cx(), full.cy(), VLE_DIB_MODE_RGB, bitDepth, false);
        if (buffer.isNull())
            return DibPtr();
        std::memset(buffer->getData(), fill, size_t(buffer->stride()) * size_t(full.cy()));
        DibPtr dib(VL_CreateDIB(view.size(), buffer->getPixelFormat(), nullptr, nullptr, 0, false));
        if (dib.isNull() || dib->attach(*buffer, &view) != VLE_SUCCESS)
            return DibPtr();
        return dib;
    }

    TEST(SharedImageThreadedTest, BandedCopyEqualsTheSerialCopyAndWritesOnlyTheView)
    {
        // Sizes of more than a megabyte of destination, so that they are copied in bands, with
        // a last band of a few rows; views inside larger buffers; a destination stored bottom up.
        struct Case {
            const char* name;
            Size size;
            int sourceDepth, destinationDepth;
            Point sourceAt, destinationAt;
            bool bottomUp;
        };
        const Case cases[] = {
            { "16 to 8 bits, whole buffers", Size(1001, 700), 16, 8, Point(0, 0), Point(0, 0),
                false },
            { "16 to 8 bits, views", Size(1001, 701), 16, 8, Point(3, 5), Point(7, 2), false },
            { "16 to 8 bits, bottom up", Size(999, 703), 16, 8, Point(1, 1), Point(2, 3), true },
            { "16 to 16 bits, views", Size(777, 501), 16, 16, Point(5, 4), Point(1, 9), false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const Size margin(11, 13);
            const Size full(c.size.cx() + margin.cx(), c.size.cy() + margin.cy());
            const Rect sourceView(c.sourceAt.x(), c.sourceAt.y(), c.sourceAt.x() + c.size.cx(),
                c.sourceAt.y() + c.size.cy());
            const Rect destinationView(c.destinationAt.x(), c.destinationAt.y(),
                c.destinationAt.x() + c.size.cx(), c.destinationAt.y() + c.size.cy());
            DibPtr sourceBuffer, bandedBuffer, serialBuffer;
            DibPtr source = makeView(sourceBuffer, full, sourceView, c.sourceDepth, 0);
            DibPtr banded = makeView(bandedBuffer, full, destinationView, c.destinationDepth, 0xAB);
            DibPtr serial = makeView(serialBuffer, full, destinationView, c.destinationDepth, 0xAB);
            ASSERT_FALSE(source.isNull() || banded.isNull() || serial.isNull());
            if (c.bottomUp) {
                ASSERT_EQ(bandedBuffer->setBottomUp(true), VLE_SUCCESS);
                ASSERT_EQ(serialBuffer->setBottomUp(true), VLE_SUCCESS);
                ASSERT_EQ(banded->attach(*bandedBuffer, &destinationView), VLE_SUCCESS);
                ASSERT_EQ(serial->attach(*serialBuffer, &destinationView), VLE_SUCCESS);
            }
            // At most full scale (32768 at 16 bits), every row and channel different.
            fillDib(*source, 3, [](int x, int y, int ch) {
                return uint32_t(x * 7 + y * 131 + ch * 4099) % 32769u;
            });

            ASSERT_TRUE(VL_CopyDibInBands(*banded, *source));
            ASSERT_EQ(serial->copy(*source, nullptr, nullptr, nullptr), VLE_SUCCESS);
            const size_t bytes = size_t(bandedBuffer->stride()) * size_t(full.cy());
            ASSERT_EQ(serialBuffer->stride(), bandedBuffer->stride());
            // The whole buffers: the views equal, and nothing outside the view written.
            EXPECT_EQ(std::memcmp(bandedBuffer->getData(), serialBuffer->getData(), bytes), 0);
            const uint8_t* last = serial->pixelAddress(c.size.cy() - 1, 0);
            EXPECT_TRUE(std::any_of(last, last + c.size.cx(), [](uint8_t b) { return b != 0xAB; }))
                << "the copies wrote the view's last row";
            // The buffer's last row lies below the view in every case.
            EXPECT_EQ(static_cast<const uint8_t*>(bandedBuffer->getData())[bytes - 1], 0xAB)
                << "the margin after the view is untouched";
        }
    }

    TEST(SharedImageThreadedTest, BandedCopyRefusesBitmapsOfOtherSizes)
    {
        DibPtr source = makeDib(1000, 600, VLE_DIB_MODE_RGB, 16, false);
        DibPtr destination = makeDib(1000, 599, VLE_DIB_MODE_RGB, 16, false);
        ASSERT_FALSE(source.isNull() || destination.isNull());
        EXPECT_FALSE(VL_CopyDibInBands(*destination, *source));
        EXPECT_FALSE(VL_CopyDibInBands(*source, *destination));
    }

    TEST(SharedImageThreadedTest, LargeDisplayImageEqualsTheSerialConversion)
    {
        // An RGB888 image is padded to 32 bits a line: 3 * 1001 bytes are 3004 a line.
        DibPtr dib = makeDib(1001, 777, VLE_DIB_MODE_RGB, 16, false);
        ASSERT_FALSE(dib.isNull());
        fillDib(*dib, 3,
            [](int x, int y, int ch) { return uint32_t(x * 13 + y * 257 + ch * 997) % 32769u; });
        std::unique_ptr<QImage> image(VL_CreateImageFromDib(dib, QImage::Format_Invalid));
        ASSERT_TRUE(image);
        ASSERT_EQ(image->bytesPerLine(), 3004);
        DibPtr serial = makeDib(1001, 777, VLE_DIB_MODE_RGB, 8, false);
        ASSERT_FALSE(serial.isNull());
        ASSERT_EQ(serial->copy(*dib, nullptr, nullptr, nullptr), VLE_SUCCESS);
        for (int y = 0; y < image->height(); ++y) {
            ASSERT_EQ(std::memcmp(image->constScanLine(y), serial->pixelAddress(y, 0), 3003), 0)
                << "row " << y;
        }
    }

} // namespace

} // namespace VL
