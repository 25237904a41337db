#include "OXHostPng.h"

#include <zlib.h>

#include <QColorSpace>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

namespace {

/// The compression level: a little below zlib's default, which Qt's writer uses, for files
/// about 6 % larger deflated in less than half the time.
constexpr int kLevel = 4;
/// zlib's two header bytes for a 32 KiB window at that level: the level's class, then the
/// check bits that make the pair a multiple of 31.
constexpr uint16_t zlibHeader()
{
    const uint16_t levelClass = kLevel < 2 ? 0 : kLevel < 6 ? 1 : kLevel == 6 ? 2 : 3;
    const uint16_t header = uint16_t(0x7800 | levelClass << 6);
    return uint16_t(header + 31 - header % 31);
}
/// Filtered bytes deflated as one stretch: enough that the stretches' flushes cost little, few
/// enough that all cores get some. Fixed, so that the file does not depend on the threads.
constexpr size_t kStretchBytes = size_t(256) << 10;
/// How much of the data before a stretch its deflate may refer back to: the whole window.
constexpr size_t kWindow = size_t(32) << 10;
/// The most bytes of the stream in one IDAT chunk.
constexpr size_t kIdatBytes = size_t(1) << 20;

/// How a QImage format is stored: colour type, bits per sample and bytes per pixel.
struct Layout {
    uint8_t colourType = 0;
    uint8_t bits = 0;
    int pixelBytes = 0;
    /// Samples of 16 bits, swapped into the file's big-endian order.
    bool swap = false;
};

bool layoutOf(QImage::Format format, Layout& l)
{
    switch (format) {
    case QImage::Format_RGB888:
        l = { 2, 8, 3, false };
        return true;
    case QImage::Format_RGBA8888:
        l = { 6, 8, 4, false };
        return true;
    case QImage::Format_RGBX64:
        l = { 2, 16, 6, true };
        return true;
    case QImage::Format_RGBA64:
        l = { 6, 16, 8, true };
        return true;
    case QImage::Format_Grayscale8:
        l = { 0, 8, 1, false };
        return true;
    case QImage::Format_Grayscale16:
        l = { 0, 16, 2, true };
        return true;
    default:
        return false;
    }
}

/// Row y of the image as the file stores it: RGBX64 without its fourth sample, 16-bit samples
/// big-endian.
void rawRow(const QImage& image, const Layout& l, int y, uint8_t* out)
{
    const uchar* in = image.constScanLine(y);
    const int width = image.width();
    if (!l.swap) {
        std::memcpy(out, in, size_t(width) * size_t(l.pixelBytes));
        return;
    }
    const int samples = l.pixelBytes / 2;
    // RGBX64 keeps four samples a pixel in memory; the file three.
    const int stride = image.format() == QImage::Format_RGBX64 ? 4 : samples;
    const auto* from = reinterpret_cast<const uint16_t*>(in);
    for (int x = 0; x < width; ++x, from += stride)
        for (int s = 0; s < samples; ++s) {
            const uint16_t v = from[s];
            *out++ = uint8_t(v >> 8);
            *out++ = uint8_t(v);
        }
}

/// The Paeth predictor: of left, up and up-left the one nearest to left + up - up-left (left,
/// then up, on ties), with the distances written out so that the loops vectorise.
int paeth(int a, int b, int c)
{
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    const int nearer = pb <= pc ? b : c;
    return pa <= pb && pa <= pc ? a : nearer;
}

/// The five filters' predictions of a byte from the one left of it, the one above and the one
/// above left.
struct Sub {
    static int predict(int left, int, int) { return left; }
};
struct Up {
    static int predict(int, int up, int) { return up; }
};
struct Average {
    static int predict(int left, int up, int) { return (left + up) / 2; }
};
struct Paeth {
    static int predict(int left, int up, int upLeft) { return paeth(left, up, upLeft); }
};

/// Byte i of the row filtered by F; bytes left of the row count as 0.
template <typename F>
uint8_t filtered(const uint8_t* row, const uint8_t* prior, size_t i, size_t bpp)
{
    const int left = i >= bpp ? row[i - bpp] : 0;
    const int upLeft = i >= bpp ? prior[i - bpp] : 0;
    return uint8_t(row[i] - F::predict(left, prior[i], upLeft));
}

/// The magnitude of a filtered byte read as signed.
uint32_t magnitude(uint8_t v) { return std::min(v, uint8_t(-v)); }

/// The sum of the magnitudes of the row filtered by F: the first pixel apart, so that the loop
/// over the others has no test.
template <typename F>
uint64_t costOf(const uint8_t* row, const uint8_t* prior, size_t n, size_t bpp)
{
    uint64_t sum = 0;
    const size_t head = std::min(n, bpp);
    for (size_t i = 0; i < head; ++i)
        sum += magnitude(filtered<F>(row, prior, i, bpp));
    for (size_t i = head; i < n; ++i)
        sum += magnitude(uint8_t(row[i] - F::predict(row[i - bpp], prior[i], prior[i - bpp])));
    return sum;
}

template <typename F>
void writeFiltered(const uint8_t* row, const uint8_t* prior, size_t n, size_t bpp, uint8_t* out)
{
    const size_t head = std::min(n, bpp);
    for (size_t i = 0; i < head; ++i)
        out[i] = filtered<F>(row, prior, i, bpp);
    for (size_t i = head; i < n; ++i)
        out[i] = uint8_t(row[i] - F::predict(row[i - bpp], prior[i], prior[i - bpp]));
}

/// Filters `row` (with `prior`, the row above, zeros for the first) into `out`: its filter type
/// byte, then the bytes. Of the five filters the one whose bytes, read as signed, sum to the
/// least magnitude (the first of equals), as libpng chooses.
void filterRow(const uint8_t* row, const uint8_t* prior, size_t n, int bpp, uint8_t* out)
{
    const size_t b = size_t(bpp);
    uint64_t none = 0;
    for (size_t i = 0; i < n; ++i)
        none += magnitude(row[i]);
    const uint64_t costs[5] = { none, costOf<Sub>(row, prior, n, b), costOf<Up>(row, prior, n, b),
        costOf<Average>(row, prior, n, b), costOf<Paeth>(row, prior, n, b) };
    uint8_t type = 0;
    for (uint8_t t = 1; t < 5; ++t)
        if (costs[t] < costs[type])
            type = t;
    out[0] = type;
    switch (type) {
    case 0:
        std::memcpy(out + 1, row, n);
        break;
    case 1:
        writeFiltered<Sub>(row, prior, n, b, out + 1);
        break;
    case 2:
        writeFiltered<Up>(row, prior, n, b, out + 1);
        break;
    case 3:
        writeFiltered<Average>(row, prior, n, b, out + 1);
        break;
    default:
        writeFiltered<Paeth>(row, prior, n, b, out + 1);
        break;
    }
}

void put32(QByteArray& out, uint32_t v)
{
    const char bytes[4] = { char(v >> 24), char(v >> 16), char(v >> 8), char(v) };
    out.append(bytes, 4);
}

void chunk(QByteArray& out, const char type[4], const char* data, size_t size)
{
    put32(out, uint32_t(size));
    const qsizetype at = out.size();
    out.append(type, 4);
    if (size > 0)
        out.append(data, qsizetype(size));
    put32(out,
        uint32_t(crc32(0, reinterpret_cast<const Bytef*>(out.constData() + at), uInt(size + 4))));
}

/// One stretch of rows deflated: raw deflate data ending on a byte (a sync flush, or the
/// stream's end for the last), and the Adler-32 of its filtered bytes.
struct Stretch {
    std::vector<uint8_t> deflated;
    uLong adler = 1;
    size_t filteredBytes = 0;
    bool failed = false;
};

/// What one thread keeps from stretch to stretch, so that its memory is had once: the raw rows,
/// the filtered bytes, the deflate output before it is copied out, and the deflate state.
class Worker {
public:
    Worker() = default;
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
    ~Worker()
    {
        if (m_ready)
            deflateEnd(&m_z);
    }

    /// Filters rows first..end - 1 and deflates them, with the filtered rows before `first`
    /// whose bytes fall in the window as the dictionary.
    void deflateStretch(
        const QImage& image, const Layout& l, int first, int end, bool last, Stretch& out)
    {
        const size_t n = size_t(image.width()) * size_t(l.pixelBytes);
        const size_t filteredRow = n + 1;
        const int back = first == 0 ? 0 : int(std::min<size_t>((kWindow + n) / filteredRow, first));
        const int from = first - back;
        for (std::vector<uint8_t>& row : m_rows)
            row.assign(n, 0);
        m_bytes.resize(size_t(end - from) * filteredRow);
        if (from > 0)
            rawRow(image, l, from - 1, m_rows[size_t((from - 1) & 1)].data());
        for (int y = from; y < end; ++y) {
            std::vector<uint8_t>& row = m_rows[size_t(y & 1)];
            const std::vector<uint8_t>& prior = m_rows[size_t((y + 1) & 1)];
            rawRow(image, l, y, row.data());
            filterRow(row.data(), prior.data(), n, l.pixelBytes,
                m_bytes.data() + size_t(y - from) * filteredRow);
        }
        const size_t own = size_t(end - first) * filteredRow;
        const uint8_t* data = m_bytes.data() + size_t(back) * filteredRow;

        if (!m_ready) {
            if (deflateInit2(&m_z, kLevel, Z_DEFLATED, -15, 8, Z_FILTERED) != Z_OK) {
                out.failed = true;
                return;
            }
            m_ready = true;
        } else if (deflateReset(&m_z) != Z_OK) {
            out.failed = true;
            return;
        }
        if (back > 0) {
            const size_t before = size_t(back) * filteredRow;
            const size_t dictionary = std::min(before, kWindow);
            deflateSetDictionary(&m_z, data - dictionary, uInt(dictionary));
        }
        // A sync flush adds an empty stored block of five bytes at most, past the bound.
        m_out.resize(deflateBound(&m_z, uLong(own)) + 16);
        m_z.next_in = const_cast<Bytef*>(data);
        m_z.avail_in = uInt(own);
        m_z.next_out = m_out.data();
        m_z.avail_out = uInt(m_out.size());
        const int result = deflate(&m_z, last ? Z_FINISH : Z_SYNC_FLUSH);
        const bool done = last ? result == Z_STREAM_END : result == Z_OK && m_z.avail_in == 0;
        out.deflated.assign(m_out.data(), m_out.data() + (m_out.size() - m_z.avail_out));
        out.failed = !done;
        out.adler = adler32(1, data, uInt(own));
        out.filteredBytes = own;
    }

private:
    z_stream m_z {};
    bool m_ready = false;
    std::vector<uint8_t> m_rows[2];
    std::vector<uint8_t> m_bytes;
    std::vector<uint8_t> m_out;
};

} // namespace

std::optional<QByteArray> oxhostEncodePng(const QImage& image, int threads)
{
    Layout l;
    // What Qt's writer would add beside the pixels (a colour profile, texts, an offset) is left
    // to it.
    if (image.isNull() || !layoutOf(image.format(), l) || image.colorSpace().isValid()
        || !image.textKeys().isEmpty() || !image.offset().isNull())
        return std::nullopt;
    try {
        const size_t filteredRow = size_t(image.width()) * size_t(l.pixelBytes) + 1;
        const int rowsPerStretch
            = int(std::clamp<size_t>(kStretchBytes / filteredRow, 1, size_t(image.height())));
        const int count = (image.height() + rowsPerStretch - 1) / rowsPerStretch;
        std::vector<Stretch> stretches(static_cast<size_t>(count));
        std::atomic<int> next { 0 };
        const auto work = [&] {
            Worker worker;
            for (int s; (s = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
                Stretch& out = stretches[size_t(s)];
                try {
                    const int first = s * rowsPerStretch;
                    worker.deflateStretch(image, l, first,
                        std::min(image.height(), first + rowsPerStretch), s == count - 1, out);
                } catch (const std::bad_alloc&) {
                    out.failed = true;
                }
            }
        };
        std::vector<std::thread> workers;
        for (int t = 1; t < std::min(std::max(threads, 1), count); ++t) {
            try {
                workers.emplace_back(work);
            } catch (const std::system_error&) {
                break; // the threads there are share the stretches
            }
        }
        work();
        for (std::thread& w : workers)
            w.join();

        QByteArray stream;
        size_t deflated = 0;
        for (const Stretch& s : stretches) {
            if (s.failed)
                return QByteArray();
            deflated += s.deflated.size();
        }
        stream.reserve(qsizetype(deflated + 6));
        stream.append(char(zlibHeader() >> 8));
        stream.append(char(zlibHeader() & 0xff));
        uLong adler = 1;
        for (const Stretch& s : stretches) {
            stream.append(
                reinterpret_cast<const char*>(s.deflated.data()), qsizetype(s.deflated.size()));
            adler = adler32_combine(adler, s.adler, z_off_t(s.filteredBytes));
        }
        put32(stream, uint32_t(adler));

        QByteArray png;
        png.reserve(stream.size() + 256);
        png.append("\x89PNG\r\n\x1a\n", 8);
        QByteArray header;
        put32(header, uint32_t(image.width()));
        put32(header, uint32_t(image.height()));
        header.append(char(l.bits));
        header.append(char(l.colourType));
        header.append(3, char(0)); // deflate, adaptive filters, no interlace
        chunk(png, "IHDR", header.constData(), size_t(header.size()));
        if (image.dotsPerMeterX() > 0 || image.dotsPerMeterY() > 0) {
            QByteArray physical;
            put32(physical, uint32_t(std::max(image.dotsPerMeterX(), 0)));
            put32(physical, uint32_t(std::max(image.dotsPerMeterY(), 0)));
            physical.append(char(1)); // per metre
            chunk(png, "pHYs", physical.constData(), size_t(physical.size()));
        }
        for (qsizetype at = 0; at < stream.size(); at += qsizetype(kIdatBytes))
            chunk(png, "IDAT", stream.constData() + at,
                size_t(std::min<qsizetype>(qsizetype(kIdatBytes), stream.size() - at)));
        chunk(png, "IEND", nullptr, 0);
        return png;
    } catch (const std::bad_alloc&) {
        return QByteArray();
    }
}
