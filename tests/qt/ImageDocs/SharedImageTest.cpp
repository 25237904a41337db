/*
 * Checks that a QImage and a bitmap can lie over the same pixel memory, in both directions:
 * SharedImage lays a bitmap over an image, and VL_CreateImageFromDib makes an image from a bitmap.
 * Tests write through one side and read through the other, so a hidden copy shows up as a stale
 * value. Others settle ownership: who deletes an image that cannot be paired, and what stays alive
 * when the pair does not release its parts.
 */
#include "SharedImage.h"

#include "ImageDocsTestSupport.h"
#include "PixelFormat.h"
#include "VLCreate.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace VL {

namespace shared_image_test {

    using Test::DibPtr;
    using Test::fillDib;
    using Test::makeDib;

    QImage makeImage(QImage::Format format)
    {
        // Three pixels of three bytes make 9 bytes, which QImage pads to 12, so the stride is not
        // simply width times pixel size.
        QImage image(3, 2, format);
        if (format == QImage::Format_Indexed8) {
            // Entry i is grey i, so an index equals its grey level and Qt reports the image as
            // grey-scale. Indexed images with other colours are refused a bitmap.
            QList<QRgb> grey;
            for (int i = 0; i < 256; ++i)
                grey.append(qRgb(i, i, i));
            image.setColorTable(grey);
        }
        // A new QImage has uninitialised pixels.
        image.fill(0);
        return image;
    }

    TEST(SharedImageTest, PairsEachFormatWithABitmapOverTheSameBytes)
    {
        struct Case {
            const char* name;
            QImage::Format format;
            VLE_DIB_MODE mode;
            bool alpha;
            bool premultiplied;
            int bytes;
            /// Bytes written through the bitmap and the colour Qt reads for them.
            std::array<uint8_t, 4> written;
            QRgb read;
            /// A value set through Qt and the bytes the bitmap sees for it.
            uint32_t set;
            std::array<uint8_t, 4> seen;
        };
        // On a little-endian machine a 32-bit QRgb lies in memory as blue, green, red, alpha, so
        // those formats pair with BGR and bytes 10, 20, 30 read back as red 30, green 20, blue 10.
        // RGB888 is defined by byte order and needs no swap. For the indexed row the value set is
        // an index, not a colour.
        const Case cases[] = {
            { "grey-scale indexed", QImage::Format_Indexed8, VLE_DIB_MODE_GREY, false, false, 1,
                { 77 }, qRgb(77, 77, 77), 5, { 5 } },
            { "grey-scale", QImage::Format_Grayscale8, VLE_DIB_MODE_GREY, false, false, 1, { 77 },
                qRgb(77, 77, 77), qRgb(5, 5, 5), { 5 } },
            { "RGB32", QImage::Format_RGB32, VLE_DIB_MODE_BGR, true, false, 4, { 10, 20, 30, 255 },
                qRgb(30, 20, 10), qRgb(1, 2, 3), { 3, 2, 1, 255 } },
            { "ARGB32", QImage::Format_ARGB32, VLE_DIB_MODE_BGR, true, false, 4, { 10, 20, 30, 40 },
                qRgba(30, 20, 10, 40), qRgba(1, 2, 3, 4), { 3, 2, 1, 4 } },
            { "ARGB32 premultiplied", QImage::Format_ARGB32_Premultiplied, VLE_DIB_MODE_BGR, true,
                true, 4, { 10, 20, 30, 255 }, qRgb(30, 20, 10), qRgb(1, 2, 3), { 3, 2, 1, 255 } },
            { "RGB888", QImage::Format_RGB888, VLE_DIB_MODE_RGB, false, false, 3, { 10, 20, 30 },
                qRgb(10, 20, 30), qRgb(1, 2, 3), { 1, 2, 3 } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            QImage image = makeImage(c.format);
            // Borrowed, because the image is a local variable that the pair must not delete.
            SharedImage shared(&image, true, true);
            ASSERT_TRUE(shared.isValid());
            DIBitmap* dib = shared.bitmap();
            // constBits() never detaches, whereas bits() on a shared image could move the pixels
            // and spoil the comparison.
            EXPECT_EQ(dib->pixelAddress(0, 0), image.constBits());
            EXPECT_EQ(dib->stride(), static_cast<uint32_t>(image.bytesPerLine()));
            EXPECT_EQ(dib->size(), Size(3, 2));
            const PixelFormat* format = dib->getPixelFormat();
            EXPECT_EQ(format->mode(), c.mode);
            EXPECT_EQ(format->bitDepth(), 8);
            EXPECT_EQ(format->hasAlpha(), c.alpha);
            if (c.alpha) {
                EXPECT_EQ(format->premulAlpha(), c.premultiplied);
                EXPECT_TRUE(format->trailingAlpha());
            }

            // pixelAddress takes the row first, QImage::pixel the column: (1, 2) here is (2, 1)
            // there. Only the bytes of one pixel are copied, as this is the last pixel of the
            // buffer.
            std::copy_n(c.written.begin(), c.bytes, dib->pixelAddress(1, 2));
            EXPECT_EQ(image.pixel(2, 1), c.read);
            image.setPixel(0, 0, c.set);
            EXPECT_TRUE(
                std::equal(c.seen.begin(), c.seen.begin() + c.bytes, dib->pixelAddress(0, 0)));
            EXPECT_EQ(dib->pixelAddress(0, 0), image.constBits()) << "the image kept its buffer";
        }
    }

    TEST(SharedImageTest, PairingDetachesAnImplicitlySharedImage)
    {
        QImage original(2, 2, QImage::Format_ARGB32);
        original.fill(qRgba(1, 2, 3, 4));
        // Both images use one buffer until one of them is detached for writing.
        QImage copy = original;
        SharedImage shared(&copy, true, true);
        ASSERT_TRUE(shared.isValid());
        EXPECT_NE(copy.constBits(), original.constBits());
        EXPECT_EQ(shared.bitmap()->pixelAddress(0, 0), copy.constBits());
        // Byte 0 of a BGR pixel is blue. The original keeps its 3, so the write stayed in the
        // detached copy.
        shared.bitmap()->pixelAddress(0, 0)[0] = 99;
        EXPECT_EQ(qBlue(copy.pixel(0, 0)), 99);
        EXPECT_EQ(qBlue(original.pixel(0, 0)), 3);
    }

    /// Counts how often Qt frees the buffer of an image made over it.
    struct Buffer {
        // Two lines of 8 bytes are used; the vector is larger than the image needs.
        std::vector<uchar> bytes = std::vector<uchar>(64, 0);
        int freed = 0;
        // Qt calls this with the info pointer once the last QImage over the buffer is gone.
        static void cleanup(void* info) { ++static_cast<Buffer*>(info)->freed; }
    };

    TEST(SharedImageTest, UnpairedImagesGiveAnEmptyPairAndAreDeletedUnlessBorrowed)
    {
        struct Case {
            const char* name;
            QImage::Format format;
            bool borrowed;
        };
        const Case cases[] = {
            { "colour indexed, owned", QImage::Format_Indexed8, false },
            { "colour indexed, borrowed", QImage::Format_Indexed8, true },
            { "RGB16, owned", QImage::Format_RGB16, false },
            { "RGB16, borrowed", QImage::Format_RGB16, true },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Buffer buffer;
            // Eight bytes a line suit both formats: four 16-bit pixels, or four indices and
            // padding.
            auto* image
                = new QImage(buffer.bytes.data(), 4, 2, 8, c.format, &Buffer::cleanup, &buffer);
            if (c.format == QImage::Format_Indexed8) {
                // Red and green entries make the table a colour one, which is what rules out a
                // grey-scale bitmap.
                image->setColorTable({ qRgb(255, 0, 0), qRgb(0, 255, 0) });
                ASSERT_FALSE(image->isGrayscale());
            }
            {
                // The inner scope ends the pair before the count is read again, so a second
                // release would be noticed.
                SharedImage shared(image, c.borrowed, true);
                EXPECT_FALSE(shared.isValid());
                EXPECT_EQ(shared.image(), nullptr);
                EXPECT_EQ(shared.bitmap(), nullptr);
                EXPECT_FALSE(shared.borrowed());
                // An owned image is already deleted by the constructor, so the pointer must not be
                // used after it; a borrowed one is left alone.
                EXPECT_EQ(buffer.freed, c.borrowed ? 0 : 1);
            }
            EXPECT_EQ(buffer.freed, c.borrowed ? 0 : 1) << "the empty pair released nothing more";
            if (c.borrowed) {
                EXPECT_EQ(image->width(), 4);
                delete image;
            }
        }
    }

    TEST(SharedImageTest, WithoutAutoReleaseTheOwnerReleasesImageAndBitmap)
    {
        auto* image = new QImage(2, 2, QImage::Format_ARGB32);
        image->fill(0);
        DIBitmap* dib = nullptr;
        {
            // With automatic release off, the end of this scope frees neither part, and the test
            // must release both.
            SharedImage shared(false);
            shared.setImage(image, false);
            ASSERT_TRUE(shared.isValid());
            dib = shared.bitmap();
        }
        // Both still live: a write through the bitmap reaches the image.
        dib->pixelAddress(1, 1)[2] = 200;
        EXPECT_EQ(qRed(image->pixel(1, 1)), 200);
        delete image;
        VL_DisposeComponent(dib);

        // create() turns automatic release on although the pair was made without it, so nothing is
        // released by hand here.
        SharedImage created(false);
        created.create(QSize(3, 2), QImage::Format_RGB888);
        EXPECT_TRUE(created.autoRelease());
        ASSERT_TRUE(created.isValid());
        EXPECT_EQ(created.image()->format(), QImage::Format_RGB888);
        EXPECT_EQ(created.image()->pixel(2, 1), qRgb(0, 0, 0));
    }

    TEST(SharedImageTest, ImageFromAnEightBitTrailingAlphaBitmapSharesItsPixels)
    {
        DibPtr dib = makeDib(3, 2, VLE_DIB_MODE_BGR, 8, true);
        ASSERT_FALSE(dib.isNull());
        // Pixel (2, 1) holds 2 + 10 = 12 in its three colours and 112 in channel 3, the alpha.
        fillDib(*dib, 4, [](int x, int y, int c) { return x + 10 * y + 100 * (c == 3); });
        // Format_Invalid leaves the choice of format to the function.
        std::unique_ptr<QImage> image(VL_CreateImageFromDib(dib, QImage::Format_Invalid));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->format(), QImage::Format_ARGB32);
        // The image reads the bitmap's memory, so the bitmap has to outlive it; here it is
        // declared first and destroyed last.
        EXPECT_EQ(image->constBits(), dib->pixelAddress(0, 0));
        EXPECT_EQ(image->pixel(2, 1), qRgba(12, 12, 12, 112));
        dib->pixelAddress(1, 0)[2] = 250;
        EXPECT_EQ(qRed(image->pixel(0, 1)), 250);
    }

    TEST(SharedImageTest, ImageFromASixteenBitBitmapIsAPaddedEightBitCopy)
    {
        DibPtr dib = makeDib(3, 2, VLE_DIB_MODE_RGB, 16, false);
        ASSERT_FALSE(dib.isNull());
        // Full scale is 32768 at 16 bits: channel c of pixel (x, y) holds (x + 10y + 40c) / 255.
        fillDib(*dib, 3, [](int x, int y, int c) { return (x + 10 * y + 40 * c) * 32768 / 255; });
        std::unique_ptr<QImage> image(VL_CreateImageFromDib(dib, QImage::Format_Invalid));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->format(), QImage::Format_RGB888);
        EXPECT_EQ(image->size(), QSize(3, 2));
        EXPECT_EQ(image->bytesPerLine(), 12) << "9 bytes of pixels padded to 32 bits";
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
                const QRgb p = image->pixel(x, y);
                // Integer division loses a little on the way in: 92 is stored as 92 * 32768 / 255
                // = 11822, which scales back to 91.998. A result cut to 91 is still accepted.
                EXPECT_NEAR(qRed(p), x + 10 * y, 1);
                EXPECT_NEAR(qGreen(p), x + 10 * y + 40, 1);
                EXPECT_NEAR(qBlue(p), x + 10 * y + 80, 1);
            }
        }
        const QRgb before = image->pixel(0, 0);
        // Full scale in the first channel would turn the image's red to 255 if the memory were
        // shared.
        reinterpret_cast<uint16_t*>(dib->pixelAddress(0, 0))[0] = 32768;
        EXPECT_EQ(image->pixel(0, 0), before) << "a copy, not a view";
    }

    TEST(SharedImageTest, NoImageFromAMissingOrEmptyBitmap)
    {
        EXPECT_EQ(VL_CreateImageFromDib(nullptr, QImage::Format_Invalid), nullptr);
        SysCompAutoPtr<PixelFormat> format(
            VL_CreatePixelFormat(VLE_DIB_MODE_RGB, 8, false, false, false));
        // The last argument is false here and true in makeDib: this bitmap has a size and a format
        // but no pixels, a case apart from a null pointer.
        DibPtr empty(VL_CreateDIB(Size(2, 2), format, nullptr, nullptr, 0, false));
        ASSERT_FALSE(empty.isNull());
        EXPECT_EQ(VL_CreateImageFromDib(empty, QImage::Format_Invalid), nullptr);
    }

} // namespace

} // namespace VL
