#include "OXHostPng.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

namespace ox_host_png_test {

/// An image whose bytes vary with place, so that every filter type wins somewhere: smooth
/// ramps, noise and flat runs by region; or, `smooth`, waves with a little grain as renders
/// have, whose deflate refers back far, into the rows before a stretch.
QImage patterned(QImage::Format format, int width, int height, bool smooth = false)
{
    QImage image(width, height, format);
    uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (qsizetype i = 0; i < image.bytesPerLine(); ++i) {
            noise = noise * 1664525u + 1013904223u;
            if (smooth) {
                const double wave = 100.0 * std::sin(double(i) * 0.01 + y * 0.013)
                    * std::cos(y * 0.007 - double(i) * 0.003);
                row[i] = uchar(128 + int(wave) + int(noise >> 30));
                continue;
            }
            const int region = (y / 7 + int(i) / 97) % 3;
            row[i] = region == 0 ? uchar(i + y) : region == 1 ? uchar(noise >> 24) : uchar(200);
        }
    }
    image.setDotsPerMeterX(3937);
    image.setDotsPerMeterY(2835);
    return image;
}

QByteArray qtPng(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

QImage decoded(const QByteArray& png)
{
    QByteArray copy = png;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    return reader.read();
}

/// The file's chunks other than IDAT, by type, with their data.
std::map<std::string, QByteArray> metadata(const QByteArray& png)
{
    std::map<std::string, QByteArray> chunks;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const auto* p = reinterpret_cast<const uchar*>(png.constData() + at);
        const qsizetype size = qsizetype(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
        const std::string type(png.constData() + at + 4, 4);
        if (type != "IDAT")
            chunks[type] = png.mid(at + 8, size);
        at += 12 + size;
    }
    return chunks;
}

TEST(OXHostPngTest, FilesDecodeToQtsPixelsWithItsHeaderOnAnyNumberOfThreads)
{
    struct Case {
        QImage::Format format;
        int width;
        int height;
        bool smooth = false;
    };
    // Several stretches of rows with a window that reaches back over more than one row; one
    // stretch; a single column; a single row; smooth pictures whose stretches refer back into
    // the rows before them, an odd and an even number of rows back.
    const Case cases[] = {
        { QImage::Format_RGB888, 1600, 300, true },
        { QImage::Format_RGBA64, 1201, 300, true },
        { QImage::Format_RGB888, 700, 400 },
        { QImage::Format_RGBA8888, 333, 250 },
        { QImage::Format_RGBX64, 257, 300 },
        { QImage::Format_RGBA64, 90, 700 },
        { QImage::Format_Grayscale8, 4000, 200 },
        { QImage::Format_Grayscale16, 31, 17 },
        { QImage::Format_RGB888, 1, 900 },
        { QImage::Format_RGBA64, 5000, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
            << "format " << int(c.format) << ", " << c.width << " x " << c.height);
        const QImage image = patterned(c.format, c.width, c.height, c.smooth);
        const std::optional<QByteArray> one = oxhostEncodePng(image, 1);
        ASSERT_TRUE(one.has_value());
        ASSERT_FALSE(one->isEmpty());
        EXPECT_EQ(oxhostEncodePng(image, 5), one) << "the bytes do not depend on the threads";

        const QByteArray reference = qtPng(image);
        EXPECT_EQ(metadata(*one), metadata(reference)) << "header, resolution and end as Qt's";
        const QImage ours = decoded(*one);
        const QImage theirs = decoded(reference);
        ASSERT_FALSE(ours.isNull());
        EXPECT_EQ(ours.format(), theirs.format());
        EXPECT_EQ(ours, theirs);
    }
}

TEST(OXHostPngTest, OtherFormatsAndExtrasAreLeftToQtsWriter)
{
    EXPECT_FALSE(oxhostEncodePng(QImage(4, 4, QImage::Format_ARGB32), 1).has_value());
    EXPECT_FALSE(oxhostEncodePng(QImage(), 1).has_value());
    QImage withText = patterned(QImage::Format_RGB888, 4, 4);
    withText.setText(QStringLiteral("Title"), QStringLiteral("kept by Qt"));
    EXPECT_FALSE(oxhostEncodePng(withText, 1).has_value());
}

} // namespace
