#include "PSImageExchange.h"

#include "DIBitmap.h"
#include "PixelFormat.h"
#include "SysCompAutoPtr.h"
#include "VLCreate.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include <sys/mman.h>
#include <unistd.h>

namespace VL {

namespace {

    constexpr uint16_t kFullScale16 = 32768;

    /// A bitmap over a host buffer (nothing allocated), or null.
    DIBitmap* wrapHostBuffer(
        const void* data, int32_t rowBytes, const Size& size, const PixelFormat& format)
    {
        return VL_TryCreate(VL_CreateDIB, size, &format, nullptr, const_cast<void*>(data),
            uint32_t(rowBytes), false)
            .component;
    }

    bool rowHasOverScale(const uint8_t* row, size_t samples)
    {
        // The row's largest sample, without a branch per sample: almost every row has none
        // above full scale, and a maximum runs in vectors.
        uint16_t largest = 0;
        for (size_t i = 0; i < samples; ++i) {
            uint16_t v;
            std::memcpy(&v, row + 2 * i, sizeof v);
            largest = std::max(largest, v);
        }
        return largest > kFullScale16;
    }

    template <typename T>
    bool rowSpan(const DIBitmap& mask, int32_t row, int32_t& first, int32_t& last)
    {
        const auto* samples = reinterpret_cast<const T*>(mask.pixelAddress(row, 0));
        first = -1;
        for (int32_t x = 0; x < mask.width(); ++x)
            if (samples[x] != T(0)) {
                if (first < 0)
                    first = x;
                last = x;
            }
        return first >= 0;
    }

    template <typename T>
    void blendRow(T* result, const T* source, const uint8_t* mask, int32_t width, int32_t planes)
    {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t m = mask[x];
            if (m == 255)
                continue;
            for (int32_t p = 0; p < planes; ++p) {
                const size_t i = size_t(x) * size_t(planes) + size_t(p);
                result[i]
                    = T((uint32_t(source[i]) * (255 - m) + uint32_t(result[i]) * m + 127) / 255);
            }
        }
    }

    /// host + (render - host) * m / 255, rounded to the nearest integer (255 is odd, so no
    /// quotient ends in one half): m 0 gives the host's sample and 255 the render's exactly.
    template <typename T> T towards(T host, T render, uint32_t m)
    {
        const int32_t weighted = (int32_t(render) - int32_t(host)) * int32_t(m);
        const int32_t step = weighted >= 0 ? (weighted + 127) / 255 : -((127 - weighted) / 255);
        return T(int32_t(host) + step);
    }

    /// Blends `count` samples of the converted render into the host's, in place.
    template <typename T>
    void blendIntoHost(uint8_t* host, const uint8_t* render, size_t count, uint32_t m)
    {
        for (size_t i = 0; i < count; ++i) {
            T h, r;
            std::memcpy(&h, host + i * sizeof(T), sizeof(T));
            std::memcpy(&r, render + i * sizeof(T), sizeof(T));
            h = towards(h, r, m);
            std::memcpy(host + i * sizeof(T), &h, sizeof(T));
        }
    }

    /// One row of a write-back that keeps the host's unchanged samples: its pixel sizes.
    struct KeptRow {
        size_t resultBytes;
        size_t tileBytes;
        size_t tileSamples;
        bool deep;
        int32_t width;
    };

    /// Whether the result pixel equals the source pixel: `Bytes` known at compile time (0:
    /// `bytes`), so the common sizes compare in a few loads instead of a library call.
    template <size_t Bytes> bool samePixel(const uint8_t* a, const uint8_t* b, size_t bytes)
    {
        if constexpr (Bytes == 0)
            return std::memcmp(a, b, bytes) == 0;
        else
            return std::memcmp(a, b, Bytes) == 0;
    }

    /// Writes the converted render `from` into the host's row `to` wherever the result `res`
    /// differs from the source `src` and the mask `m` (null: fully selected) is not 0; a
    /// partly selected pixel moves toward the render.
    template <size_t Bytes>
    void keepUnchangedRow(const KeptRow& k, const uint8_t* res, const uint8_t* src,
        const uint8_t* m, const uint8_t* from, uint8_t* to)
    {
        const size_t resultBytes = Bytes != 0 ? Bytes : k.resultBytes;
        // Fully selected changed pixels side by side are copied as one run.
        int32_t run = 0;
        const auto flush = [&](int32_t end) {
            if (end > run)
                std::memcpy(to + size_t(run) * k.tileBytes, from + size_t(run) * k.tileBytes,
                    size_t(end - run) * k.tileBytes);
        };
        for (int32_t x = 0; x < k.width; ++x) {
            const size_t r = size_t(x) * resultBytes;
            const uint32_t weight = m != nullptr ? m[x] : 255;
            const bool changed = weight != 0 && !samePixel<Bytes>(res + r, src + r, resultBytes);
            if (changed && weight == 255)
                continue;
            flush(x);
            run = x + 1;
            if (!changed)
                continue;
            uint8_t* host = to + size_t(x) * k.tileBytes;
            const uint8_t* render = from + size_t(x) * k.tileBytes;
            if (k.deep)
                blendIntoHost<uint16_t>(host, render, k.tileSamples, weight);
            else
                blendIntoHost<uint8_t>(host, render, k.tileSamples, weight);
        }
        flush(k.width);
    }

    /// `f`(the pixel size as a compile-time constant): 6 and 8 bytes, the processing formats of
    /// the other colour models (16-bit RGB, with or without alpha), else 0 (`bytes` at run time).
    template <typename F> auto byPixelBytes(size_t bytes, const F& f)
    {
        switch (bytes) {
        case 6:
            return f(std::integral_constant<size_t, 6>());
        case 8:
            return f(std::integral_constant<size_t, 8>());
        default:
            return f(std::integral_constant<size_t, 0>());
        }
    }

    /// Row `y` of `area` in the result, the source and the mask (null without one).
    struct AreaRow {
        const uint8_t* result;
        const uint8_t* source;
        const uint8_t* mask;
    };

    AreaRow areaRow(const DIBitmap& result, const DIBitmap& source, const DIBitmap* mask,
        const Rect& area, int32_t y)
    {
        const int32_t row = area.top() + y;
        return AreaRow { result.pixelAddress(row, area.left()),
            source.pixelAddress(row, area.left()),
            mask != nullptr ? mask->pixelAddress(row, area.left()) : nullptr };
    }

} // namespace

DIBitmap* newOwnBitmap(const Size& size, const PixelFormat& format)
{
    return VL_TryCreate(VL_CreateDIB, size, &format, nullptr, nullptr, 0, true).component;
}

void releaseBitmapRows(DIBitmap& bitmap, int32_t top, int32_t bottom)
{
    top = std::max(top, 0);
    bottom = std::min(bottom, bitmap.height());
    if (!bitmap.isValid() || top >= bottom)
        return;
    // Rows may run upward in memory: the range spans from the lower of the two end rows to the
    // end of the higher one.
    const uint8_t* first = bitmap.pixelAddress(top, 0);
    const uint8_t* last = bitmap.pixelAddress(bottom - 1, 0);
    const ptrdiff_t stride = bitmap.height() > 1
        ? std::abs(bitmap.pixelAddress(1, 0) - bitmap.pixelAddress(0, 0))
        : ptrdiff_t(bitmap.stride());
    const auto low = reinterpret_cast<uintptr_t>(std::min(first, last));
    const uintptr_t high = reinterpret_cast<uintptr_t>(std::max(first, last)) + uintptr_t(stride);
    const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (low + page - 1) / page * page;
    const uintptr_t end = high / page * page;
    // A refusal only keeps the memory: the rows are not read again either way.
    if (end > begin)
        (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

Rect rectFromHost(const PSHostRect& rect)
{
    return Rect(rect.left, rect.top, rect.right, rect.bottom);
}

PSHostRect hostRectOf(const Rect& rect)
{
    return PSHostRect { rect.top(), rect.left(), rect.bottom(), rect.right() };
}

Rect maskBounds(const DIBitmap& mask)
{
    const PixelFormat* format = mask.isValid() ? mask.getPixelFormat() : nullptr;
    if (format == nullptr || format->mode() != VLE_DIB_MODE_GREY || format->hasAlpha())
        return Rect(0, 0, 0, 0);
    int32_t left = mask.width(), top = mask.height(), right = 0, bottom = 0;
    for (int32_t y = 0; y < mask.height(); ++y) {
        int32_t first = -1, last = -1;
        bool any = false;
        switch (format->bitDepth()) {
        case 8:
            any = rowSpan<uint8_t>(mask, y, first, last);
            break;
        case 16:
            any = rowSpan<uint16_t>(mask, y, first, last);
            break;
        case 32:
            any = rowSpan<uint32_t>(mask, y, first, last);
            break;
        case 64:
            any = rowSpan<double>(mask, y, first, last);
            break;
        default:
            break;
        }
        if (!any)
            continue;
        left = std::min(left, first);
        right = std::max(right, last + 1);
        top = std::min(top, y);
        bottom = std::max(bottom, y + 1);
    }
    return Rect(left, top, right, bottom);
}

VLE_ERROR_CODE copyHostTileIn(const void* data, int32_t rowBytes, const Size& size,
    const PixelFormat& tileFormat, DIBitmap& target, const Point& at)
{
    SysCompAutoPtr<DIBitmap> tile(wrapHostBuffer(data, rowBytes, size, tileFormat));
    if (tile.isNull())
        return VLE_INSTANTIATION_ERROR;

    // Samples above full scale would wrap in the conversions: such a tile is read through a
    // clamped copy, so that the host's buffer stays as it was.
    if (tileFormat.bitDepth() == 16) {
        const size_t samples = size_t(size.cx()) * tileFormat.planesNum();
        bool over = false;
        for (int32_t y = 0; y < size.cy() && !over; ++y)
            over = rowHasOverScale(tile->pixelAddress(y, 0), samples);
        if (over) {
            SysCompAutoPtr<DIBitmap> clamped(newOwnBitmap(size, tileFormat));
            if (clamped.isNull())
                return VLE_INSTANTIATION_ERROR;
            for (int32_t y = 0; y < size.cy(); ++y) {
                const uint8_t* from = tile->pixelAddress(y, 0);
                uint8_t* to = clamped->pixelAddress(y, 0);
                for (size_t i = 0; i < samples; ++i) {
                    uint16_t v;
                    std::memcpy(&v, from + 2 * i, sizeof v);
                    v = std::min(v, kFullScale16);
                    std::memcpy(to + 2 * i, &v, sizeof v);
                }
            }
            tile = clamped;
        }
    }
    return copyIntoArea(target, Rect(at, size), *tile, nullptr);
}

VLE_ERROR_CODE copyIntoArea(
    DIBitmap& target, const Rect& area, const DIBitmap& source, const Rect* sourceArea)
{
    // Through a view of the area, not into the target itself: the target's own copy holds its
    // lock, and other areas of the target are converted at the same time.
    if (!target.isValid()
        || !(Rect(0, 0, target.width(), target.height()).intersected(area) == area))
        return VLE_BAD_ARGUMENT;
    SysCompAutoPtr<DIBitmap> view(
        wrapHostBuffer(nullptr, 0, area.size(), *target.getPixelFormat()));
    if (view.isNull())
        return VLE_INSTANTIATION_ERROR;
    if (const VLE_ERROR_CODE code = view->attach(target, &area); code != VLE_SUCCESS)
        return code;
    return view->copy(source, sourceArea, nullptr, nullptr);
}

VLE_ERROR_CODE copyHostTileOut(const DIBitmap& result, const DIBitmap& source, const DIBitmap* mask,
    const Rect& area, bool keepUnchanged, const PixelFormat& tileFormat, void* data,
    int32_t rowBytes)
{
    const Size size = area.size();
    if (!keepUnchanged) {
        SysCompAutoPtr<DIBitmap> tile(wrapHostBuffer(data, rowBytes, size, tileFormat));
        if (tile.isNull())
            return VLE_INSTANTIATION_ERROR;
        return tile->copy(result, &area, nullptr, nullptr);
    }

    SysCompAutoPtr<DIBitmap> converted(newOwnBitmap(size, tileFormat));
    if (converted.isNull())
        return VLE_INSTANTIATION_ERROR;
    if (const VLE_ERROR_CODE code = converted->copy(result, &area, nullptr, nullptr);
        code != VLE_SUCCESS)
        return code;
    return keepUnchangedInHostTile(
        result, source, mask, area, *converted, tileFormat, data, rowBytes);
}

bool rowReplacedWhole(const DIBitmap& result, const DIBitmap& source, const DIBitmap* mask,
    const Rect& area, int32_t y)
{
    const AreaRow r = areaRow(result, source, mask, area, y);
    const size_t bytes = size_t(result.bitsPerPixel()) / 8;
    return byPixelBytes(bytes, [&](auto pixelBytes) {
        constexpr size_t kBytes = decltype(pixelBytes)::value;
        for (int32_t x = 0; x < area.width(); ++x)
            if ((r.mask != nullptr && r.mask[x] != 255)
                || samePixel<kBytes>(
                    r.result + size_t(x) * bytes, r.source + size_t(x) * bytes, bytes))
                return false;
        return true;
    });
}

VLE_ERROR_CODE keepUnchangedInHostTile(const DIBitmap& result, const DIBitmap& source,
    const DIBitmap* mask, const Rect& area, const DIBitmap& converted,
    const PixelFormat& tileFormat, void* data, int32_t rowBytes, const bool* wholeRows)
{
    const Size size = area.size();
    if (converted.width() < size.cx() || converted.height() < size.cy())
        return VLE_BAD_ARGUMENT;
    const KeptRow keep { size_t(result.bitsPerPixel()) / 8, size_t(tileFormat.bitsPP()) / 8,
        tileFormat.planesNum(), tileFormat.bitDepth() == 16, size.cx() };
    auto* out = static_cast<uint8_t*>(data);
    for (int32_t y = 0; y < size.cy(); ++y) {
        const uint8_t* from = converted.pixelAddress(y, 0);
        uint8_t* to = out + size_t(y) * size_t(rowBytes);
        if (wholeRows != nullptr && wholeRows[y]) {
            std::memcpy(to, from, size_t(size.cx()) * keep.tileBytes);
            continue;
        }
        const AreaRow r = areaRow(result, source, mask, area, y);
        byPixelBytes(keep.resultBytes, [&](auto pixelBytes) {
            keepUnchangedRow<decltype(pixelBytes)::value>(
                keep, r.result, r.source, r.mask, from, to);
        });
    }
    return VLE_SUCCESS;
}

VLE_ERROR_CODE blendThroughMask(DIBitmap& result, const DIBitmap& source, const DIBitmap& mask)
{
    const PixelFormat* format = result.getPixelFormat();
    const PixelFormat* maskFormat = mask.getPixelFormat();
    if (format == nullptr || maskFormat == nullptr || !result.sameFormatAndSize(source)
        || !(mask.size() == result.size()) || maskFormat->mode() != VLE_DIB_MODE_GREY
        || maskFormat->bitDepth() != 8 || (format->bitDepth() != 8 && format->bitDepth() != 16))
        return VLE_BAD_ARGUMENT;
    const auto planes = int32_t(format->planesNum());
    for (int32_t y = 0; y < result.height(); ++y) {
        const uint8_t* m = mask.pixelAddress(y, 0);
        if (format->bitDepth() == 8)
            blendRow(
                result.pixelAddress(y, 0), source.pixelAddress(y, 0), m, result.width(), planes);
        else
            blendRow(reinterpret_cast<uint16_t*>(result.pixelAddress(y, 0)),
                reinterpret_cast<const uint16_t*>(source.pixelAddress(y, 0)), m, result.width(),
                planes);
    }
    return VLE_SUCCESS;
}

} // namespace VL
