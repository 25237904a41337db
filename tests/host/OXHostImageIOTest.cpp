/*
 * Turns images into host documents, writes these to PNG, TIFF and JPEG files and reads them back,
 * to bound the error that the steps add. Helpers build a synthetic source and measure the largest
 * deviation between two images; the tests compare with known samples or with what Qt itself
 * decodes. Others provoke failures and check both the error text and what is left in the
 * directory. Tests that touch the disk work in their own temporary directory, but the file size
 * limit and signal handler changed for the full-disk test belong to the whole process and must be
 * put back.
 */
#include "OXHostImageIO.h"

#include <QDir>
#include <QFile>
#include <QRgba64>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>

namespace ox_host_image_io_test {

/// A 16-bit RGB image whose channels name the pixel: values spread over the whole range.
QImage sourceImage(int width, int height, bool alpha)
{
    // Both formats hold four 16-bit channels per pixel, so the same QRgba64 writes serve either.
    // RGBX64 expects its fourth channel to be 65535, which is what the loop stores when there is
    // no alpha.
    QImage image(width, height, alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgba64*>(image.scanLine(y));
        // The modulo wraps the products into 16 bits: at x = 7, y = 0 red is 69811 - 65536 = 4275.
        // Different factors per channel keep the channels from running in step, so swapped
        // channels would show.
        for (int x = 0; x < width; ++x)
            row[x] = qRgba64(uint16_t((x * 9973 + y * 131) % 65536),
                uint16_t((x * 311 + y * 7919) % 65536), uint16_t((x * 4099 + y * 2003) % 65536),
                alpha ? uint16_t((x * 257 + y * 1000) % 65536) : 65535);
    }
    return image;
}

/// The largest difference between two images' RGB(A) channels, in units of 1/255; colours
/// multiplied by their alpha first when `premultiplied` is set.
double largestDifference(const QImage& a, const QImage& b, bool compareAlpha, bool premultiplied)
{
    // Both images are brought to one format, 16 bits and not premultiplied, so that files of
    // different depths can be compared. The loops run over the size of the first image, so the
    // second must be at least as large.
    const QImage x = a.convertToFormat(QImage::Format_RGBA64);
    const QImage y = b.convertToFormat(QImage::Format_RGBA64);
    double worst = 0.0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            QRgba64 p = reinterpret_cast<const QRgba64*>(x.constScanLine(row))[col];
            QRgba64 q = reinterpret_cast<const QRgba64*>(y.constScanLine(row))[col];
            // Weights colour by opacity: at alpha 257, which is 1/255, even a red difference of
            // 65535 shrinks to 257, or 1.0 in the result.
            if (premultiplied) {
                p = p.premultiplied();
                q = q.premultiplied();
            }
            // An 8-bit value v widens to v * 257, so dividing by 257 gives 8-bit steps. The
            // channels are promoted to int before the subtraction, so a negative difference does
            // not wrap.
            worst = std::max({ worst, std::abs(p.red() - q.red()) / 257.0,
                std::abs(p.green() - q.green()) / 257.0, std::abs(p.blue() - q.blue()) / 257.0,
                compareAlpha ? std::abs(p.alpha() - q.alpha()) / 257.0 : 0.0 });
        }
    return worst;
}

/// The largest colour difference (delta E of L*a*b*) between two images.
double largestDeltaE(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGBA64);
    const QImage y = b.convertToFormat(QImage::Format_RGBA64);
    double worst = 0.0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgba64 p = reinterpret_cast<const QRgba64*>(x.constScanLine(row))[col];
            const QRgba64 q = reinterpret_cast<const QRgba64*>(y.constScanLine(row))[col];
            double l1, a1, b1, l2, a2, b2;
            // The conversion is given channels scaled to 0..1, hence the division by the 16-bit
            // maximum. Alpha takes no part in this measure.
            oxhostRgbToLab(p.red() / 65535.0, p.green() / 65535.0, p.blue() / 65535.0, l1, a1, b1);
            oxhostRgbToLab(q.red() / 65535.0, q.green() / 65535.0, q.blue() / 65535.0, l2, a2, b2);
            // The straight-line distance in L*a*b*: differences of 3, 4 and 0 give 5.
            worst = std::max(worst, std::hypot(l1 - l2, a1 - a2, b1 - b2));
        }
    return worst;
}

/// The source seen in grey: 0.299 R + 0.587 G + 0.114 B, the same in all three channels.
QImage greyOf(const QImage& source)
{
    QImage grey = source.convertToFormat(QImage::Format_RGBA64);
    for (int y = 0; y < grey.height(); ++y) {
        auto* row = reinterpret_cast<QRgba64*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            // The weights add up to 1, so the result stays within 16 bits: white remains 65535,
            // and pure red gives 19594.965, rounded to 19595.
            const uint16_t v = uint16_t(
                std::lround(0.299 * row[x].red() + 0.587 * row[x].green() + 0.114 * row[x].blue()));
            row[x] = qRgba64(v, v, v, row[x].alpha());
        }
    }
    // Alpha was carried over unchanged, so the result can also be compared with transparent
    // images.
    return grey;
}

bool dirIsEmpty(const QString& path)
{
    // Without NoDotAndDotDot the entries "." and ".." would make even an empty directory look
    // filled.
    return QDir(path).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty();
}

TEST(OXHostImageIOTest, EveryModeAndDepthRoundTripsThroughPngAndTiff)
{
    struct Case {
        OXHostMode mode;
        int depth;
        double tolerance; // document against source: RGB in 1/255, Lab in delta E
    };
    // Half a sample step, and for 8-bit documents half an 8-bit step more when the document's
    // colours are written out; CMYK's R = C' K' carries the rounding of both factors, and 8-bit
    // Lab rounds L, a, b to (0.39, 1, 1).
    const Case cases[] = { { OXHostMode::Rgb, 8, 0.5 }, { OXHostMode::Grey, 8, 0.5 },
        { OXHostMode::Cmyk, 8, 1.5 }, { OXHostMode::Lab, 8, 1.5 }, { OXHostMode::Rgb, 16, 0.01 },
        { OXHostMode::Grey, 16, 0.01 }, { OXHostMode::Cmyk, 16, 0.015 },
        { OXHostMode::Lab, 16, 0.015 } };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const bool alpha : { false, true })
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                << oxhostColorPlanes(c.mode) << " planes, " << c.depth << " bits, alpha " << alpha);
            const QImage source = sourceImage(23, 17, alpha);
            QString error;
            const auto doc = oxhostDocumentFromImage(source, c.mode, c.depth, error);
            ASSERT_TRUE(doc) << error.toStdString();
            EXPECT_EQ(doc->hasTransparency(), alpha);
            // The errors are measured in two stages: the document's rendering against the source
            // here, then the file against that rendering below. A failure thus shows whether the
            // conversion or the file is at fault.
            const QImage rendered = oxhostImageFromDocument(*doc);
            // A grey document cannot return the source's colours, so it is measured against the
            // grey version of the source.
            const QImage expected = c.mode == OXHostMode::Grey ? greyOf(source) : source;
            // Lab rounding errors do not spread evenly over RGB, so this mode is bounded by colour
            // distance instead of by channel.
            if (c.mode == OXHostMode::Lab) {
                EXPECT_LE(largestDeltaE(rendered, expected), c.tolerance);
            } else {
                EXPECT_LE(largestDifference(rendered, expected, alpha, false), c.tolerance);
            }

            for (const char* suffix : { "png", "tif" }) {
                SCOPED_TRACE(suffix);
                const QString path = dir.filePath(QStringLiteral("rt.") + suffix);
                ASSERT_TRUE(oxhostWriteDocument(*doc, path, error)) << error.toStdString();
                // Depth 0 leaves the choice to the file, so the check below also proves that the
                // file was written at the document's depth.
                const auto back = oxhostReadDocument(path, c.mode, 0, error);
                ASSERT_TRUE(back) << error.toStdString();
                EXPECT_EQ(back->depth(), c.depth);
                // Qt stores 8-bit TIFF transparency premultiplied: the colour of a nearly
                // transparent pixel keeps only the precision its alpha leaves.
                const bool premultiplied = alpha && c.depth == 8 && suffix[0] == 't';
                // The file is decoded by Qt directly, not by oxhostReadDocument, so a mistake
                // shared by writer and reader cannot cancel itself out here.
                EXPECT_LE(largestDifference(QImage(path), rendered, alpha, premultiplied), 0.5);
                // Samples can be expected back exactly only where the file holds the document's
                // own channels. CMYK and Lab come back through RGB, where several CMYK mixtures
                // give the same colour, and premultiplied storage has already lost precision.
                if ((c.mode == OXHostMode::Rgb || c.mode == OXHostMode::Grey) && !premultiplied) {
                    EXPECT_EQ(back->samples(), doc->samples());
                }
            }
        }
}

TEST(OXHostImageIOTest, SixteenBitFilesKeepEveryHostSample)
{
    // One grey row with every 16-bit host value 0..32768, and RGB samples next to full scale.
    OXHostDocument grey(OXHostMode::Grey, 16, 32769, 1, false);
    // The range includes 32768, the full scale of a 16-bit host sample, which is why the row is
    // 32769 pixels wide.
    for (int x = 0; x <= 32768; ++x)
        grey.setSample(x, 0, 0, uint16_t(x));
    OXHostDocument rgb(OXHostMode::Rgb, 16, 3, 2, true);
    // Planes vary fastest, so with three colours and alpha the pixels take the first four and the
    // last four values in turn. Alpha is then 12345 or 32768, so no pixel is fully transparent and
    // free to lose its colour.
    const uint16_t values[] = { 0, 1, 2, 12345, 16384, 32766, 32767, 32768 };
    size_t i = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            for (int p = 0; p < rgb.planes(); ++p)
                rgb.setSample(x, y, p, values[i++ % std::size(values)]);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const OXHostDocument* doc : { &grey, &rgb })
        for (const char* suffix : { "png", "tiff" }) {
            SCOPED_TRACE(testing::Message() << doc->colorPlanes() << " planes, " << suffix);
            const QString path = dir.filePath(QStringLiteral("deep.") + suffix);
            QString error;
            ASSERT_TRUE(oxhostWriteDocument(*doc, path, error)) << error.toStdString();
            const auto back = oxhostReadDocument(path, doc->mode(), 0, error);
            ASSERT_TRUE(back) << error.toStdString();
            EXPECT_EQ(back->depth(), 16);
            // Exact equality is possible because the file's range of 65535 is almost twice the
            // host's 32768. The sample 16384 falls at 32767.5, and whether the file holds 32767 or
            // 32768, scaling back and rounding gives 16384.
            EXPECT_EQ(back->samples(), doc->samples());
        }
}

TEST(OXHostImageIOTest, JpegIsWrittenAtEightBits)
{
    // Two flat 16 x 16 blocks, whole compression units, so that the compression keeps their
    // colours; the decoder's chroma interpolation blends the two columns at the edge.
    OXHostDocument doc(OXHostMode::Rgb, 16, 32, 16, false);
    // The left block holds 8192, 16384 and 24576 in its three planes, the right one 32768, 28672
    // and 24576.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            for (int p = 0; p < 3; ++p)
                doc.setSample(x, y, p, uint16_t(x < 16 ? 8192 * (p + 1) : 32768 - 4096 * p));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("out.jpg");
    QString error;
    ASSERT_TRUE(oxhostWriteDocument(doc, path, error)) << error.toStdString();
    const auto back = oxhostReadDocument(path, OXHostMode::Rgb, 0, error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(back->depth(), 8);
    // The document's samples are scaled from 32768 to 255 before comparing: 8192 becomes 63.75, so
    // with a tolerance of 3 the values 61 to 66 pass. Columns 15 and 16, either side of the edge,
    // are skipped.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            for (int p = 0; x != 15 && x != 16 && p < 3; ++p)
                EXPECT_NEAR(back->sample(x, y, p), doc.sample(x, y, p) * 255.0 / 32768.0, 3.0);
}

TEST(OXHostImageIOTest, FailedWritesLeaveNoFileAndKeepTheOldOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const OXHostDocument doc(OXHostMode::Rgb, 8, 2, 2, false);
    QString error;

    // Fails because the parent directory does not exist; the writer must neither create it nor
    // leave anything elsewhere in the directory.
    EXPECT_FALSE(oxhostWriteDocument(doc, dir.filePath("missing/out.png"), error));
    EXPECT_TRUE(error.contains("missing/out.png"));
    EXPECT_TRUE(dirIsEmpty(dir.path()));

    // Here the directory is fine and the suffix is the obstacle, as it names no image format. The
    // file already there must outlive the attempt.
    const QString existing = dir.filePath("out.xyz");
    {
        // The inner scope closes the file, and so flushes the text, before the writer is given its
        // path.
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    // Clears the message of the first failure, which would otherwise satisfy the check below.
    error.clear();
    EXPECT_FALSE(oxhostWriteDocument(doc, existing, error));
    EXPECT_FALSE(error.isEmpty());
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("keep me"));
    // One entry means that no temporary file was left beside the old one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 1);
}

TEST(OXHostImageIOTest, AFullDiskIsNamedAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    // 64 x 64 pixels with three 16-bit channels make 24576 bytes of raw samples, against the 1000
    // bytes allowed below.
    const auto doc
        = oxhostDocumentFromImage(sourceImage(64, 64, false), OXHostMode::Rgb, 16, error);
    ASSERT_TRUE(doc) << error.toStdString();
    const QString existing = dir.filePath("out.png");
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    // The process's file size limit stands in for a full disk: a write beyond it fails (EFBIG)
    // once the signal it raises is ignored.
    rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Only the soft limit is lowered. The hard limit is copied unchanged, so the process may raise
    // the soft one again without special rights.
    rlimit small = old;
    small.rlim_cur = 1000;
    // The default action of SIGXFSZ ends the process, so it must be ignored before the limit takes
    // effect.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is stored and judged only after the limit is lifted, since the limit covers the
    // whole process, including a report the test program may be writing to a file.
    const bool written = oxhostWriteDocument(*doc, existing, error);
    setrlimit(RLIMIT_FSIZE, &old);
    // The handler comes back after the limit; in the other order a large write in between could
    // end the process.
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    // The path and the reason must open the message; whatever follows them is left free.
    EXPECT_TRUE(error.startsWith("cannot write " + existing + ": no space left"))
        << error.toStdString();
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("keep me"));
    // The names are joined into one string so that a failure prints any stray file. QDir::System
    // adds entries such as broken links to the listing.
    EXPECT_EQ(QDir(dir.path())
                  .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)
                  .join(", ")
                  .toStdString(),
        "out.png");
}

TEST(OXHostImageIOTest, ReadErrorsNameTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.filePath("none.png");
    QString error;
    EXPECT_FALSE(oxhostReadDocument(missing, OXHostMode::Rgb, 0, error));
    EXPECT_TRUE(error.contains(missing));

    // The suffix promises a PNG but the content is plain text, so this file opens and the failure
    // has to come from decoding.
    const QString notImage = dir.filePath("text.png");
    {
        QFile file(notImage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    error.clear();
    EXPECT_FALSE(oxhostReadDocument(notImage, OXHostMode::Rgb, 0, error));
    EXPECT_TRUE(error.contains(notImage));
}

TEST(OXHostImageIOTest, ImagesBeyondQtsDefaultAllocationLimitAreRead)
{
    // 6000 x 4000 at 16 bits per channel decodes to 192 MB, more than Qt's default limit of
    // 128 MB. Made here, not kept: smooth ramps compress to a small file.
    constexpr int kWidth = 6000;
    constexpr int kHeight = 4000;
    // Runs from 0 at the first column to 65535 at the last. The largest product, 5999 * 65535 =
    // 393144465, still fits an int.
    const auto red = [](int x) { return uint16_t(x * 65535 / (kWidth - 1)); };
    const auto green = [](int y) { return uint16_t(y * 65535 / (kHeight - 1)); };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("big.png");
    {
        QImage image(kWidth, kHeight, QImage::Format_RGBX64);
        ASSERT_FALSE(image.isNull());
        for (int y = 0; y < kHeight; ++y) {
            auto* row = reinterpret_cast<QRgba64*>(image.scanLine(y));
            for (int x = 0; x < kWidth; ++x)
                row[x] = qRgba64(red(x), green(y), 20000, 65535);
        }
        // Saved by Qt itself, so that this test depends on the document reader alone.
        ASSERT_TRUE(image.save(file));
    }
    QString error;
    const std::optional<OXHostDocument> doc = oxhostReadDocument(file, OXHostMode::Rgb, 0, error);
    ASSERT_TRUE(doc) << error.toStdString();
    EXPECT_EQ(doc->width(), kWidth);
    EXPECT_EQ(doc->height(), kHeight);
    EXPECT_EQ(doc->depth(), 16);
    // The expected host sample for a 16-bit file value: 65535 becomes 32768, and 20000 becomes
    // 10000.15, rounded to 10000.
    const auto host = [](uint16_t v) { return uint16_t(std::lround(v * 32768.0 / 65535.0)); };
    // A few positions stand for the 24 million pixels: two opposite corners, where red and green
    // reach both ends of their ramps, and two inner points that would reveal shifted rows or
    // columns.
    for (const auto& [x, y] : { std::pair { 0, 0 }, std::pair { kWidth - 1, kHeight - 1 },
             std::pair { 2999, 1234 }, std::pair { 17, 3998 } }) {
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        EXPECT_EQ(doc->sample(x, y, 0), host(red(x)));
        EXPECT_EQ(doc->sample(x, y, 1), host(green(y)));
        EXPECT_EQ(doc->sample(x, y, 2), host(20000));
    }
}

TEST(OXHostImageIOTest, MasksKeepTheirGreyValuesAndMustMatchTheImage)
{
    // The largest value is 3 * 80 + 2 = 242, so the 8-bit greys do not wrap and all twelve are
    // different.
    QImage mask(4, 3, QImage::Format_Grayscale8);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            mask.scanLine(y)[x] = uchar(x * 80 + y);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("mask.png");
    ASSERT_TRUE(mask.save(path));

    QString error;
    const auto bytes = oxhostReadMask(path, 4, 3, error);
    ASSERT_TRUE(bytes) << error.toStdString();
    // The mask is packed row by row without padding: x = 3, y = 2 is byte 11 and holds 242.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ((*bytes)[y * 4 + x], x * 80 + y);

    // One row more than the file has is asked for; the message must give the size of the file, not
    // the size requested.
    EXPECT_FALSE(oxhostReadMask(path, 4, 4, error));
    EXPECT_TRUE(error.contains("4 x 3"));
}

TEST(OXHostImageIOTest, TallImagesAreMadeRowByRowAsSingleRowsAre)
{
    // Tall enough to be shared among several threads: every row of the image must be the
    // image of that row alone, in each format a document is written in.
    struct Case {
        OXHostMode mode;
        int depth;
        bool alpha;
    };
    const Case cases[] = { { OXHostMode::Rgb, 8, false }, { OXHostMode::Rgb, 8, true },
        { OXHostMode::Grey, 8, false }, { OXHostMode::Grey, 16, true },
        { OXHostMode::Cmyk, 8, false }, { OXHostMode::Lab, 16, false },
        { OXHostMode::Rgb, 16, true } };
    constexpr int kWidth = 29;
    constexpr int kHeight = 517;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
            << oxhostColorPlanes(c.mode) << " planes, " << c.depth << " bits, alpha " << c.alpha);
        OXHostDocument doc(c.mode, c.depth, kWidth, kHeight, c.alpha);
        // The modulus is one more than full scale, so full scale itself can occur and no sample
        // exceeds it. With a full scale of 255, x = 1, y = 1, p = 0 gives 1108 % 256 = 84.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int p = 0; p < doc.planes(); ++p)
                    doc.setSample(
                        x, y, p, uint16_t((x * 977 + y * 131 + p * 4001) % (doc.fullScale() + 1)));
        const QImage image = oxhostImageFromDocument(doc);
        ASSERT_FALSE(image.isNull());
        ASSERT_EQ(image.height(), kHeight);
        for (int y = 0; y < kHeight; ++y) {
            // A document of the same mode, depth, width and transparency, but one row high, gives
            // the reference: its row cannot be affected by how a tall image is divided.
            OXHostDocument row(c.mode, c.depth, kWidth, 1, c.alpha);
            for (int x = 0; x < kWidth; ++x)
                for (int p = 0; p < doc.planes(); ++p)
                    row.setSample(x, 0, p, doc.sample(x, y, p));
            const QImage alone = oxhostImageFromDocument(row);
            // The formats must agree first, or the byte comparison would set pixels of different
            // layouts against each other.
            ASSERT_EQ(alone.format(), image.format());
            // Only the bytes of the pixels are compared. Scan lines are padded to a multiple of
            // four bytes, so at one byte per pixel 29 of 32 bytes count, and the content of the
            // rest is not defined.
            ASSERT_EQ(std::memcmp(image.constScanLine(y), alone.constScanLine(0),
                          size_t(kWidth) * size_t(alone.depth() / 8)),
                0)
                << "row " << y;
        }
    }
}

} // namespace
