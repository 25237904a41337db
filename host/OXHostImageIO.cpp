#include "OXHostImageIO.h"

#include "OXHostFiles.h"
#include "OXHostPng.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QRgba64>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

namespace {

bool isDeep(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
    case QImage::Format_Grayscale16:
        return true;
    default:
        return false;
    }
}

uint16_t scaleSample(double value, double from, int to)
{
    return uint16_t(std::lround(value * to / from));
}

qint64 physicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : 0;
}

/// The cores the process may run on (its affinity mask), at least 1.
int usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

QString megabytes(double bytes) { return QString::number(std::ceil(bytes / 1048576.0), 'f', 0); }

/// Qt answers a null image when the memory for a converted copy is not there.
std::nullopt_t convertFailed(const QImage& image, QString& error)
{
    error = QStringLiteral("not enough memory free to convert the %1 x %2 image")
                .arg(image.width())
                .arg(image.height());
    return std::nullopt;
}

/// Why a reader found no image: the file's own problem (missing, a folder, unreadable) before the
/// reader's words for what it read.
[[nodiscard]] QString readFailure(const QString& path, const QImageReader& reader)
{
    const QString problem = oxhostReadProblem(path);
    return problem.isEmpty() ? reader.errorString() : problem;
}

} // namespace

QString oxhostDocumentSizeProblem(int width, int height, OXHostMode mode, bool transparency)
{
    // In doubles: sides up to 2^31 would overflow a 64-bit product of samples and bytes.
    const double bytes = double(width) * double(height)
        * double(oxhostColorPlanes(mode) + (transparency ? 1 : 0)) * sizeof(uint16_t);
    const qint64 memory = physicalMemory();
    if (memory > 0 && bytes > double(memory))
        return QStringLiteral("a %1 x %2 document needs %3 MB, more than the %4 MB of memory of "
                              "this machine")
            .arg(width)
            .arg(height)
            .arg(megabytes(bytes), megabytes(double(memory)));
    return {};
}

std::optional<OXHostDocument> oxhostMakeDocument(
    OXHostMode mode, int depth, int width, int height, bool transparency, QString& error)
{
    if (QString problem = oxhostDocumentSizeProblem(width, height, mode, transparency);
        !problem.isEmpty()) {
        error = problem;
        return std::nullopt;
    }
    try {
        return OXHostDocument(mode, depth, width, height, transparency);
    } catch (const std::bad_alloc&) {
        error = QStringLiteral("not enough memory free for a %1 x %2 document")
                    .arg(width)
                    .arg(height);
    }
    return std::nullopt;
}

std::optional<OXHostDocument> oxhostDocumentFromImage(
    const QImage& image, OXHostMode mode, int depth, QString& error)
{
    if (image.isNull()) {
        error = QStringLiteral("the image is empty");
        return std::nullopt;
    }
    if (depth == 0)
        depth = isDeep(image) ? 16 : 8;
    if (depth != 8 && depth != 16) {
        error = QStringLiteral("the depth must be 8 or 16 bits");
        return std::nullopt;
    }
    const bool alpha = image.hasAlphaChannel();
    std::optional<OXHostDocument> made
        = oxhostMakeDocument(mode, depth, image.width(), image.height(), alpha, error);
    if (!made)
        return std::nullopt;
    OXHostDocument& doc = *made;
    const int fs = doc.fullScale();
    const int colorPlanes = doc.colorPlanes();

    // A grey file into a grey document keeps its values without a trip through RGB.
    if (mode == OXHostMode::Grey && !alpha
        && (image.format() == QImage::Format_Grayscale8
            || image.format() == QImage::Format_Grayscale16)) {
        const QImage grey = image.convertToFormat(QImage::Format_Grayscale16);
        if (grey.isNull())
            return convertFailed(image, error);
        for (int y = 0; y < grey.height(); ++y) {
            const auto* row = reinterpret_cast<const uint16_t*>(grey.constScanLine(y));
            for (int x = 0; x < grey.width(); ++x)
                doc.setSample(x, y, 0, scaleSample(row[x], 65535.0, fs));
        }
        return made;
    }

    const QImage rgba = image.convertToFormat(QImage::Format_RGBA64);
    if (rgba.isNull())
        return convertFailed(image, error);
    uint16_t samples[4];
    for (int y = 0; y < rgba.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgba64*>(rgba.constScanLine(y));
        for (int x = 0; x < rgba.width(); ++x) {
            const QRgba64 px = row[x];
            oxhostRgbToSamples(
                mode, px.red() / 65535.0, px.green() / 65535.0, px.blue() / 65535.0, fs, samples);
            for (int p = 0; p < colorPlanes; ++p)
                doc.setSample(x, y, p, samples[p]);
            if (alpha)
                doc.setSample(x, y, colorPlanes, scaleSample(px.alpha(), 65535.0, fs));
        }
    }
    return made;
}

namespace {

/// The format the samples of a document are first written in: grey at its depth without
/// transparency, else 16-bit RGBA.
QImage::Format fillFormat(const OXHostDocument& doc)
{
    if (doc.mode() == OXHostMode::Grey && !doc.hasTransparency())
        return doc.depth() == 16 ? QImage::Format_Grayscale16 : QImage::Format_Grayscale8;
    return QImage::Format_RGBA64;
}

/// Writes row y of the document into `line`, of the fill format.
void fillRow(const OXHostDocument& doc, int y, uchar* line)
{
    const bool deep = doc.depth() == 16;
    const double fs = doc.fullScale();
    const int fileScale = deep ? 65535 : 255;
    const int colorPlanes = doc.colorPlanes();

    if (fillFormat(doc) != QImage::Format_RGBA64) {
        for (int x = 0; x < doc.width(); ++x) {
            const uint16_t v = scaleSample(doc.sample(x, y, 0), fs, fileScale);
            if (deep)
                reinterpret_cast<uint16_t*>(line)[x] = v;
            else
                line[x] = uchar(v);
        }
        return;
    }
    auto* row = reinterpret_cast<QRgba64*>(line);
    uint16_t samples[4];
    for (int x = 0; x < doc.width(); ++x) {
        for (int p = 0; p < colorPlanes; ++p)
            samples[p] = doc.sample(x, y, p);
        double r, g, b;
        oxhostSamplesToRgb(doc.mode(), samples, doc.fullScale(), r, g, b);
        // Through the file's own scale so that 8-bit values land exactly on 257 k.
        const auto channel = [&](double unit) {
            return uint16_t(std::lround(unit * fileScale) * (65535 / fileScale));
        };
        const uint16_t a = doc.hasTransparency()
            ? uint16_t(
                scaleSample(doc.sample(x, y, colorPlanes), fs, fileScale) * (65535 / fileScale))
            : 65535;
        row[x] = qRgba64(channel(r), channel(g), channel(b), a);
    }
}

/// The document's image in `format`, made a row at a time: a row is filled in the fill format
/// and, for another format, converted by Qt on its own, so that no whole image of the fill
/// format is ever held. Rows are shared among the threads the process may run on. A null image
/// when its memory is not there.
QImage imageInFormat(const OXHostDocument& doc, QImage::Format format)
{
    QImage image(doc.width(), doc.height(), format);
    if (image.isNull())
        return image;
    const QImage::Format fill = fillFormat(doc);
    // One detach before the threads: scanLine() on the image would count one in each of them.
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    // An 8-bit RGB document without transparency holds the bytes of an RGB888 image: its rows
    // are copied as they are.
    const bool sameBytes = doc.mode() == OXHostMode::Rgb && doc.depth() == 8
        && !doc.hasTransparency() && format == QImage::Format_RGB888;
    const size_t docRowBytes = size_t(doc.width()) * 3;
    const auto rows = [&](int first, int step, bool& failed) {
        QImage row = fill == format || sameBytes ? QImage() : QImage(doc.width(), 1, fill);
        if (fill != format && !sameBytes && row.isNull()) {
            failed = true;
            return;
        }
        for (int y = first; y < doc.height(); y += step) {
            if (sameBytes) {
                std::memcpy(
                    bits + y * stride, doc.storage().data() + size_t(y) * docRowBytes, docRowBytes);
                continue;
            }
            if (fill == format) {
                fillRow(doc, y, bits + y * stride);
                continue;
            }
            fillRow(doc, y, row.scanLine(0));
            const QImage converted = row.convertToFormat(format);
            if (converted.isNull()) {
                failed = true;
                return;
            }
            std::memcpy(bits + y * stride, converted.constScanLine(0),
                size_t(std::min(stride, converted.bytesPerLine())));
        }
    };
    const int threads = std::clamp(usableCores(), 1, std::max(1, doc.height() / 64));
    std::vector<char> failed(size_t(threads), 0);
    std::vector<std::thread> workers;
    for (int t = 1; t < threads; ++t)
        workers.emplace_back([&, t] {
            bool f = false;
            rows(t, threads, f);
            failed[size_t(t)] = f;
        });
    bool f = false;
    rows(0, threads, f);
    failed[0] = f;
    for (std::thread& worker : workers)
        worker.join();
    if (std::find(failed.begin(), failed.end(), 1) != failed.end())
        return QImage();
    return image;
}

/// The format a document is written in: the fill format's own depth, or 8 bits for a deep
/// document when `deep` is false.
QImage::Format writtenFormat(const OXHostDocument& doc, bool deep)
{
    const QImage::Format fill = fillFormat(doc);
    if (fill != QImage::Format_RGBA64)
        return deep || fill == QImage::Format_Grayscale8 ? fill : QImage::Format_Grayscale8;
    if (deep && doc.depth() == 16)
        return doc.hasTransparency() ? QImage::Format_RGBA64 : QImage::Format_RGBX64;
    return doc.hasTransparency() ? QImage::Format_RGBA8888 : QImage::Format_RGB888;
}

} // namespace

QImage oxhostImageFromDocument(const OXHostDocument& doc)
{
    return imageInFormat(doc, writtenFormat(doc, true));
}

std::optional<OXHostDocument> oxhostReadDocument(
    const QString& path, OXHostMode mode, int depth, QString& error)
{
    // The reader opens the file by its name: a FIFO would stop it there, a device never end.
    if (const QString problem = oxhostInputKindProblem(path); !problem.isEmpty()) {
        error = QStringLiteral("cannot read %1: %2").arg(path, problem);
        return std::nullopt;
    }
    // The reader's limit is the machine's memory: the document's own need is checked below,
    // before anything is decoded, with a message that names it.
    const qint64 limit = physicalMemory() / 1048576;
    QImageReader::setAllocationLimit(limit > 0 ? int(std::min<qint64>(limit, INT_MAX)) : 0);
    QImageReader reader(path);
    if (const QSize size = reader.size(); size.isValid()) {
        if (const QString problem
            = oxhostDocumentSizeProblem(size.width(), size.height(), mode, true);
            !problem.isEmpty()) {
            error = QStringLiteral("cannot read %1: %2").arg(path, problem);
            return std::nullopt;
        }
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        error = QStringLiteral("cannot read %1: %2").arg(path, readFailure(path, reader));
        return std::nullopt;
    }
    QString why;
    auto doc = oxhostDocumentFromImage(image, mode, depth, why);
    if (!doc)
        error = QStringLiteral("%1: %2").arg(path, why);
    return doc;
}

std::optional<std::vector<uint8_t>> oxhostReadMask(
    const QString& path, int width, int height, QString& error)
{
    if (const QString problem = oxhostInputKindProblem(path); !problem.isEmpty()) {
        error = QStringLiteral("cannot read the mask %1: %2").arg(path, problem);
        return std::nullopt;
    }
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) {
        error = QStringLiteral("cannot read the mask %1: %2").arg(path, readFailure(path, reader));
        return std::nullopt;
    }
    if (image.width() != width || image.height() != height) {
        error = QStringLiteral("the mask %1 is %2 x %3 pixels, the image %4 x %5")
                    .arg(path)
                    .arg(image.width())
                    .arg(image.height())
                    .arg(width)
                    .arg(height);
        return std::nullopt;
    }
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    std::vector<uint8_t> mask(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const uchar* line = grey.constScanLine(y);
        std::copy(line, line + width, mask.begin() + ptrdiff_t(y) * width);
    }
    return mask;
}

QByteArray oxhostOutputFormat(const QString& path)
{
    QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    if (format.isEmpty()) {
        QString ignored;
        const std::optional<OXHostWriteTarget> target = oxhostWriteTarget(path, ignored);
        if (target && target->direct)
            format = "png";
    }
    return QImageWriter::supportedImageFormats().contains(format) ? format : QByteArray();
}

bool oxhostWriteDocument(const OXHostDocument& doc, const QString& path, QString& error)
{
    const QByteArray format = oxhostOutputFormat(path);
    if (format.isEmpty()) {
        error = QStringLiteral("cannot write %1: no image format for the suffix \"%2\"")
                    .arg(path, QFileInfo(path).suffix());
        return false;
    }
    const bool keepsDeep = format == "png" || format == "tif" || format == "tiff";
    const QImage image = imageInFormat(doc, writtenFormat(doc, keepsDeep));
    if (image.isNull()) {
        error = QStringLiteral("cannot write %1: not enough memory free for its %2 x %3 image")
                    .arg(path)
                    .arg(doc.width())
                    .arg(doc.height());
        return false;
    }
    // Encoded in memory first: a failed write is then the system's alone, reported with its
    // reason, and a pipe takes the formats that seek back while they are written.
    const auto outOfMemory = [&] {
        error = QStringLiteral("cannot write %1: not enough memory free to encode its %2 x %3 "
                               "image")
                    .arg(path)
                    .arg(doc.width())
                    .arg(doc.height());
        return false;
    };
    // PNG on all cores where the host's encoder takes the format.
    if (format == "png") {
        if (std::optional<QByteArray> png = oxhostEncodePng(image, usableCores()))
            return png->isEmpty() ? outOfMemory() : oxhostWriteFile(path, *png, error);
    }
    QByteArray encoded;
    try {
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        if (!writer.write(image)) {
            error = QStringLiteral("cannot write %1: %2").arg(path, writer.errorString());
            return false;
        }
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
    return oxhostWriteFile(path, encoded, error);
}
