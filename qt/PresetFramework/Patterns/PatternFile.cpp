/*
 * Translates between a `VLColorPattern` and the bytes of a pattern file. Reading goes through the
 * header, a check of the announced sizes against the device, the texts and then the pixels, and a
 * failure at one stage ends the read before the next. The pattern object is built last, once its
 * texts and bitmap are complete. Writing checks the image first, then puts out header, texts and
 * rows in the order in which the reader takes them.
 */
#include "PatternFile.h"

#include "DIBitmap.h"
#include "PixelFormat.h"
#include "SharedResource.h"
#include "SysCompAutoPtr.h"
#include "VLColorPattern.h"
#include "VLCreate.h"
#include "VLErrors.h"
#include "VLGeometry.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QUuid>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace VL {

namespace {

    constexpr char kMagic[4] = { '.', 'P', 'T', 'N' };
    constexpr quint32 kHeaderSize = 52;
    constexpr quint32 kVersion = 1;
    constexpr quint32 kBitsPerChannel = 16;
    constexpr int kMaxSide = 32767;
    constexpr int kPixelBytes = 8;
    // Full scale is 32768 and not 65535, so a 16-bit word can hold values above it; `clampRow`
    // lowers those.
    constexpr quint16 kFullScale = 32768;
    /// Texts are read in pieces of this size, so that a length word never decides how much
    /// memory is taken before the bytes are there.
    constexpr qint64 kTextPiece = 64 * 1024;

    /// A word of the header at `offset`.
    quint32 word(const uchar* header, int offset)
    {
        return qFromBigEndian<quint32>(header + offset);
    }

    void putWord(uchar* header, int offset, quint32 value)
    {
        qToBigEndian<quint32>(value, header + offset);
    }

    // Returns false in every case, so that a caller can store the reason and the verdict in one
    // assignment.
    bool refuse(QString* why, const char* text)
    {
        if (why)
            *why = VL_PatternText(text);
        return false;
    }

    /// Clamps every channel to the 16-bit full scale; true when one was above it.
    bool clampRow(uchar* row, int width)
    {
        bool clamped = false;
        // Four channels of two bytes make up a pixel, and alpha is limited like the colours: a
        // stored 40000 becomes 32768.
        for (int i = 0; i < width * 4; ++i) {
            if (qFromLittleEndian<quint16>(row + 2 * i) > kFullScale) {
                qToLittleEndian<quint16>(kFullScale, row + 2 * i);
                clamped = true;
            }
        }
        return clamped;
    }

    // The caller has to dispose of the result, and has to test it for null and for `isValid()`
    // before touching pixels.
    DIBitmap* createBitmap(Size size, const PixelFormat* format)
    {
        return VL_TryCreate(VL_CreateDIB, size, format, nullptr, nullptr, 0, true).component;
    }

    /// Reads the pixels into a bitmap of its own; null (with the reason) when bytes are
    /// missing.
    DIBitmap* readBitmap(QIODevice* device, Size size, const PixelFormat* format, QString* why)
    {
        DIBitmap* bitmap = createBitmap(size, format);
        if (!bitmap || !bitmap->isValid()) {
            if (bitmap)
                VL_DisposeComponent(bitmap);
            refuse(why, "There is not enough memory for the pattern's pixels.");
            return nullptr;
        }
        const qint64 rowLength = qint64(size.cx()) * kPixelBytes;
        for (int y = 0; y < size.cy(); ++y) {
            // The address is asked for row by row, so the file's tightly packed rows do not depend
            // on how the bitmap spaces its own.
            uchar* row = bitmap->pixelAddress(y, 0);
            if (device->read(reinterpret_cast<char*>(row), rowLength) != rowLength) {
                // No owner holds the bitmap yet, so it is disposed of by hand on this early
                // return.
                VL_DisposeComponent(bitmap);
                refuse(why, "The file ends inside the pattern's pixels.");
                return nullptr;
            }
            clampRow(row, size.cx());
        }
        return bitmap;
    }

    QByteArray utf8(const char* text) { return QByteArray(text ? text : ""); }

} // namespace

QString VL_PatternText(const char* text)
{
    return QCoreApplication::translate("PatternPreset", text);
}

qint64 VL_BytesLeft(QIODevice* device)
{
    if (!device)
        return 0;
    if (device->isSequential())
        return device->bytesAvailable();
    // A position beyond the end would give a negative count, which is reported as nothing left.
    return std::max<qint64>(0, device->size() - device->pos());
}

QString readUtf8Text(QIODevice* device, qint64 n)
{
    // Null stands for failure here and an empty, non-null text for success with no characters;
    // `readPatternFile` depends on the difference.
    if (!device || n < 0)
        return QString();
    QByteArray bytes;
    while (bytes.size() < n) {
        // With `n` at 150000 the pieces are 65536, 65536 and 18928 bytes.
        const qint64 piece = std::min(kTextPiece, n - bytes.size());
        const QByteArray part = device->read(piece);
        // An empty part means the end of the data or a read error; without this return the loop
        // would not finish.
        if (part.isEmpty())
            return QString();
        bytes += part;
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // The literal keeps a text of no bytes non-null, so it is not mistaken for a failed read.
    return bytes.isEmpty() ? QStringLiteral("") : QString::fromUtf8(bytes);
}

VLColorPattern* readPatternFile(QIODevice* device, int* version, QString* why)
{
    if (!device) {
        refuse(why, "The file could not be read.");
        return nullptr;
    }
    uchar header[kHeaderSize];
    if (device->read(reinterpret_cast<char*>(header), kHeaderSize) != qint64(kHeaderSize)) {
        refuse(why, "The file is shorter than a pattern header.");
        return nullptr;
    }
    // Handed out before the checks, so the caller learns the version even of a file that is then
    // refused for it.
    if (version)
        *version = int(word(header, 20));
    uint8_t id[16];
    std::memcpy(id, header + 36, 16);
    const quint32 width = word(header, 24);
    const quint32 height = word(header, 28);
    bool accepted = true;
    // The signature is tested first, so a foreign file is called foreign and not blamed for a
    // version or size read from unrelated bytes. The sides are compared while still unsigned,
    // before they are cast to signed values for the bitmap.
    if (std::memcmp(header, kMagic, 4) != 0)
        accepted = refuse(why, "The file is not a pattern file.");
    else if (word(header, 20) != kVersion)
        accepted = refuse(why, "The pattern file's version is not supported.");
    else if (word(header, 4) != kHeaderSize)
        accepted = refuse(why, "The pattern file's header size is not supported.");
    else if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide)
        accepted = refuse(why, "The pattern's size is outside 1 to 32767 pixels.");
    else if (word(header, 32) != kBitsPerChannel)
        accepted = refuse(why, "The pattern file's channel depth is not supported.");
    else if (SharedResource::uuidFromMemoryImage(id).isNull())
        accepted = refuse(why, "The pattern file has no identifier.");
    if (!accepted)
        return nullptr;

    const qint64 lengths[3] = { word(header, 8), word(header, 12), word(header, 16) };
    // Needs 64 bits: 32767 x 32767 x 8 is 8589410312, more than a 32-bit number holds.
    const qint64 pixelBytes = qint64(width) * height * kPixelBytes;
    // The header is already consumed, so the count covers what follows it: a 2 x 2 pattern with a
    // 5-byte name and no other texts needs 5 + 32 = 37 bytes.
    if (lengths[0] + lengths[1] + lengths[2] + pixelBytes > VL_BytesLeft(device)) {
        refuse(why, "The file is shorter than its header says.");
        return nullptr;
    }
    QString texts[3];
    for (int i = 0; i < 3; ++i) {
        texts[i] = readUtf8Text(device, lengths[i]);
        // A length of zero is a legitimate empty text. A positive length with an empty result
        // occurs when the bytes were just a byte-order mark, and that is refused.
        if (texts[i].isNull() || (lengths[i] > 0 && texts[i].isEmpty())) {
            refuse(why, "A text of the pattern file is incomplete or empty.");
            return nullptr;
        }
    }
    if (texts[0].isEmpty())
        texts[0] = VL_PatternText("Untitled");

    const SysCompAutoPtr<PixelFormat> format(
        VL_TryCreate(VL_CreatePixelFormat, VLE_DIB_MODE_RGB, uint8_t(16), true, false, true)
            .component);
    if (format.isNull()) {
        refuse(why, "There is not enough memory for the pattern's pixels.");
        return nullptr;
    }
    // Read, never mapped: a file truncated by another program while mapped would end the
    // process at the first touch of a page past its new end.
    const SysCompAutoPtr<DIBitmap> bitmap(
        readBitmap(device, Size { int32_t(width), int32_t(height) }, format, why));
    if (bitmap.isNull())
        return nullptr;

    auto* pattern = new VLColorPattern(bitmap, true, 1.0);
    // The constructor cannot return a failure, so a missing image is the sign that the pattern is
    // unusable.
    if (!pattern->getDIB(false)) {
        delete pattern;
        refuse(why, "There is not enough memory for the pattern's pixels.");
        return nullptr;
    }
    pattern->setName(texts[0].toUtf8().constData());
    // The file's own id is kept, so the pattern has the same identity each time the file is read.
    pattern->setUid(id);
    if (!texts[1].isEmpty())
        pattern->setAuthor(texts[1].toUtf8().constData());
    if (!texts[2].isEmpty())
        pattern->setDescription(texts[2].toUtf8().constData());
    return pattern;
}

bool writePatternFile(const VLColorPattern& pattern, QIODevice* device)
{
    // 64 bits per pixel at depth 16 means four channels, which is what the row length of 8 bytes
    // per pixel assumes; a three-channel 48-bit image is refused.
    const DIBitmap* image = pattern.getDIB(false);
    if (!device || !image || !image->isValid() || !image->getPixelFormat()
        || image->getPixelFormat()->bitDepth() != 16 || image->bitsPerPixel() != 64)
        return false;
    const int width = image->width();
    const int height = image->height();
    if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide)
        return false;

    uint8_t id[16];
    std::memcpy(id, pattern.uid(), 16);
    // The new id goes into the local copy and the pattern stays without one, so writing it twice
    // gives two files with different ids.
    if (SharedResource::uuidFromMemoryImage(id).isNull())
        SharedResource::uuidToMemoryImage(QUuid::createUuid(), id);

    // Encoded before the header is filled, because the length words count UTF-8 bytes and not
    // characters: "é" counts as 2.
    const QByteArray texts[3]
        = { utf8(pattern.name()), utf8(pattern.author()), utf8(pattern.description()) };
    uchar header[kHeaderSize];
    std::memcpy(header, kMagic, 4);
    putWord(header, 4, kHeaderSize);
    for (int i = 0; i < 3; ++i)
        putWord(header, 8 + 4 * i, quint32(texts[i].size()));
    putWord(header, 20, kVersion);
    putWord(header, 24, quint32(width));
    putWord(header, 28, quint32(height));
    putWord(header, 32, kBitsPerChannel);
    // The id takes bytes 36 to 51 and completes the header; together with the words above, each of
    // the 52 bytes has been set before the write.
    std::memcpy(header + 36, id, 16);
    // A failure here or below leaves what was already written on the device; discarding it is up
    // to the caller.
    if (device->write(reinterpret_cast<const char*>(header), kHeaderSize) != qint64(kHeaderSize))
        return false;
    for (const QByteArray& text : texts) {
        if (!text.isEmpty() && device->write(text) != text.size())
            return false;
    }
    const qint64 rowLength = qint64(width) * kPixelBytes;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const char*>(image->pixelAddress(y, 0));
        if (device->write(row, rowLength) != rowLength)
            return false;
    }
    return true;
}

} // namespace VL
