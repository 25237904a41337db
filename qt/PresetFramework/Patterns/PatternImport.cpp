/*
 * Builds colour patterns from files of other programs. `importPatFile` looks at the first bytes
 * and passes the device to the matching reader, while pictures come in through `readImagePattern`.
 * The GIMP and picture readers both end in `patternFrom`, which converts an 8-bit bitmap into the
 * pattern's own image and gives it a name and a new id. Ownership passes to the caller with the
 * returned pointer; a reader that fails has already freed what it made.
 */
#include "PatternImport.h"

#include "DIBitmap.h"
#include "PatternFile.h"
#include "PixelFormat.h"
#include "SharedImage.h"
#include "SharedResource.h"
#include "SysCompAutoPtr.h"
#include "VLColorPattern.h"
#include "VLCreate.h"
#include "VLGeometry.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QUuid>
#include <QtEndian>

#include <cstring>

namespace VL {

namespace {

    // Five 32-bit words and the four letters "GPAT": 5 x 4 + 4 = 24.
    constexpr int kGimpHeader = 24;
    constexpr int kMaxSide = 32767;

    void refuse(QString* why, const char* text)
    {
        if (why)
            *why = VL_PatternText(text);
    }

    // Importing the same file twice gives two patterns with different ids, so neither can be taken
    // for the other.
    void giveFreshId(VLColorPattern& pattern)
    {
        uint8_t id[16];
        SharedResource::uuidToMemoryImage(QUuid::createUuid(), id);
        pattern.setUid(id);
    }

    /// A pattern made from `bitmap` (converted into its own image), or null when the
    /// conversion gave none.
    VLColorPattern* patternFrom(const DIBitmap* bitmap, const QString& name, QString* why)
    {
        auto* pattern = new VLColorPattern(bitmap, false, 1.0);
        // Without an image the pattern is of no use to the callers, so it is deleted here and they
        // have just null to handle.
        if (!pattern->getDIB(false)) {
            delete pattern;
            refuse(why, "The picture could not be converted into a pattern.");
            return nullptr;
        }
        pattern->setName(name.toUtf8().constData());
        giveFreshId(*pattern);
        return pattern;
    }

    /// Qt 6 reads 16-bit images in formats the framework has no bitmap for: they go through
    /// their 8-bit counterparts.
    QImage::Format eightBitFormatOf(QImage::Format format)
    {
        switch (format) {
        case QImage::Format_Grayscale16:
            return QImage::Format_Grayscale8;
        case QImage::Format_RGBX64:
            // The fourth channel of `RGBX64` carries no transparency, so a format without alpha
            // loses nothing.
            return QImage::Format_RGB32;
        case QImage::Format_RGBA64:
        case QImage::Format_RGBA64_Premultiplied:
            // `ARGB32` is not premultiplied; for the premultiplied source the conversion divides
            // the colours by alpha again.
            return QImage::Format_ARGB32;
        default:
            return format;
        }
    }

} // namespace

QList<VLColorPattern*> importPatFile(QIODevice* device, QString* why)
{
    if (!device) {
        refuse(why, "The file could not be read.");
        return {};
    }
    // Peeked and not read, because `readGimpPattern` expects the device at the first byte of the
    // header.
    const QByteArray magic = device->peek(4);
    if (magic.size() < 4) {
        refuse(why, "The file is too short to hold a pattern.");
        return {};
    }
    if (magic == "8BPT")
        return readPhotoshopPatterns(device, why);
    // A null result becomes an empty list, not a list holding null, so callers can use each entry
    // without testing it.
    if (VLColorPattern* pattern = readGimpPattern(device, why))
        return { pattern };
    return {};
}

QList<VLColorPattern*> readPhotoshopPatterns(QIODevice*, QString* why)
{
    refuse(why, "Photoshop pattern files are not supported.");
    return {};
}

VLColorPattern* readGimpPattern(QIODevice* device, QString* why)
{
    uchar header[kGimpHeader];
    if (!device
        || device->read(reinterpret_cast<char*>(header), kGimpHeader) != qint64(kGimpHeader)) {
        refuse(why, "The file is shorter than a GIMP pattern header.");
        return nullptr;
    }
    // The signature comes last in this header, so the words are decoded before the file is known
    // to be a GIMP pattern; nothing relies on them until that test has passed.
    const quint32 headerSize = qFromBigEndian<quint32>(header);
    const quint32 version = qFromBigEndian<quint32>(header + 4);
    const quint32 width = qFromBigEndian<quint32>(header + 8);
    const quint32 height = qFromBigEndian<quint32>(header + 12);
    const quint32 bytesPerPixel = qFromBigEndian<quint32>(header + 16);
    if (std::memcmp(header + 20, "GPAT", 4) != 0) {
        refuse(why, "The file is not a GIMP pattern file.");
        return nullptr;
    }
    // A size of exactly 24 would leave no room for the name, so it is refused along with smaller
    // ones, and the subtraction below gives at least 1.
    if (headerSize <= quint32(kGimpHeader) || version != 1) {
        refuse(why, "The GIMP pattern file's version is not supported.");
        return nullptr;
    }
    if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide) {
        refuse(why, "The pattern's size is outside 1 to 32767 pixels.");
        return nullptr;
    }
    if (bytesPerPixel < 1 || bytesPerPixel > 4) {
        refuse(why, "The GIMP pattern's pixel layout is not supported.");
        return nullptr;
    }
    // The header size includes the name: 31 means 7 bytes, such as "Bricks" and its zero.
    const qint64 nameBytes = qint64(headerSize) - kGimpHeader;
    const qint64 rowLength = qint64(width) * bytesPerPixel;
    // The 64-bit types matter: 32767 x 32767 x 4 is 4294705156, beyond a signed 32-bit number. The
    // name and pixels are measured together, before memory is taken for either.
    if (nameBytes + rowLength * height > VL_BytesLeft(device)) {
        refuse(why, "The file is shorter than its header says.");
        return nullptr;
    }
    QString name = readUtf8Text(device, nameBytes);
    if (name.isNull() || name.isEmpty()) {
        refuse(why, "The GIMP pattern's name is incomplete or empty.");
        return nullptr;
    }
    // The name is stored with its terminating zero byte.
    const qsizetype end = name.indexOf(QChar(0));
    // A name without a zero byte is accepted whole; with one, whatever follows the first zero is
    // dropped.
    if (end >= 0)
        name.truncate(end);
    // Tested again because a name made of nothing but its terminator passes the first test and
    // becomes empty here.
    if (name.isEmpty()) {
        refuse(why, "The GIMP pattern's name is incomplete or empty.");
        return nullptr;
    }

    // One byte is grey, two are grey and alpha, three are RGB and four are RGBA.
    const bool grey = bytesPerPixel < 3;
    const bool alpha = bytesPerPixel == 2 || bytesPerPixel == 4;
    const SysCompAutoPtr<PixelFormat> format(VL_TryCreate(VL_CreatePixelFormat,
        grey ? VLE_DIB_MODE_GREY : VLE_DIB_MODE_RGB, uint8_t(8), alpha, false, true)
                                                 .component);
    const Size size { int32_t(width), int32_t(height) };
    // A failed format skips the bitmap's creation, so one test below covers both failures.
    const SysCompAutoPtr<DIBitmap> bitmap(format.isNull()
            ? nullptr
            : VL_TryCreate(VL_CreateDIB, size, static_cast<const PixelFormat*>(format), nullptr,
                nullptr, uint32_t(rowLength), true)
                  .component);
    if (bitmap.isNull() || !bitmap->isValid()) {
        refuse(why, "There is not enough memory for the pattern's pixels.");
        return nullptr;
    }
    for (int y = 0; y < size.cy(); ++y) {
        auto* row = reinterpret_cast<char*>(bitmap->pixelAddress(y, 0));
        if (device->read(row, rowLength) != rowLength) {
            refuse(why, "The file ends inside the pattern's pixels.");
            return nullptr;
        }
    }
    return patternFrom(bitmap, name, why);
}

VLColorPattern* readImagePattern(QFile* file, QString* why)
{
    if (!file) {
        refuse(why, "The file could not be read.");
        return nullptr;
    }
    QImageReader reader(file);
    reader.setDecideFormatFromContent(true);
    const QSize announced = reader.size();
    // Where the size is known beforehand, an oversized picture is turned away before its pixels
    // are decoded. An invalid size means the format does not announce one, which is no reason to
    // refuse.
    if (announced.isValid()
        && (announced.width() < 1 || announced.width() > kMaxSide || announced.height() < 1
            || announced.height() > kMaxSide)) {
        refuse(why, "The pattern's size is outside 1 to 32767 pixels.");
        return nullptr;
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        refuse(why, "The file could not be read as a picture.");
        return nullptr;
    }
    const QImage::Format eightBit = eightBitFormatOf(image.format());
    if (eightBit != image.format())
        image.convertTo(eightBit);
    // Declared after `image` and therefore destroyed before it; the pattern is converted while
    // both still exist.
    const SharedImage shared(&image, true, true);
    if (!shared.isValid()) {
        refuse(why,
            image.format() == QImage::Format_Indexed8
                ? "Colour-indexed pictures are not supported."
                : "The picture's pixel format is not supported.");
        return nullptr;
    }
    // The base name ends at the first dot: "wood.fine.png" gives "wood".
    return patternFrom(shared.bitmap(), QFileInfo(file->fileName()).baseName(), why);
}

} // namespace VL
