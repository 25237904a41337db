#pragma once
// Small images for row-filter tests: bitmaps whose pixels name their position, and pixel
// reads and comparisons that print whole rows on failure.

#include "DIBitmap.h"
#include "PixelFormat.h"
#include "SysCompAutoPtr.h"
#include "VLApplication.h"
#include "VLBaseApp.h"
#include "VLCreate.h"
#include "VLGeometry.h"
#include "VLMemoryManager.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>

namespace VL::Test {

using FormatPtr = SysCompAutoPtr<PixelFormat>;
using DibPtr = SysCompAutoPtr<DIBitmap>;

inline FormatPtr makeFormat(VLE_DIB_MODE mode, uint8_t depth, bool alpha = false,
    bool premultiplied = false, bool trailing = true)
{
    return FormatPtr(VL_CreatePixelFormat(mode, depth, alpha, premultiplied, trailing));
}

/// Bytes the module's memory manager holds now: a leak check for code that allocates
/// through `VL_MemAlloc`.
inline uint64_t managedBytes() { return appInstance()->getMemoryManager()->getTotalBytes(); }

/// Element `e` of pixel (x, y) as an unsigned value (8, 16 or 32-bit elements).
inline uint32_t element(const DIBitmap& dib, int x, int y, int e)
{
    const int bits = dib.getPixelFormat()->bitDepth();
    const uint8_t* p = dib.pixelAddress(y, x) + e * (bits / 8);
    if (bits == 8)
        return *p;
    if (bits == 16) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void setElement(DIBitmap& dib, int x, int y, int e, uint32_t value)
{
    const int bits = dib.getPixelFormat()->bitDepth();
    uint8_t* p = dib.pixelAddress(y, x) + e * (bits / 8);
    if (bits == 8) {
        *p = static_cast<uint8_t>(value);
    } else if (bits == 16) {
        const uint16_t v = static_cast<uint16_t>(value);
        std::memcpy(p, &v, 2);
    } else {
        std::memcpy(p, &value, 4);
    }
}

/// A bitmap of `format` whose element e of pixel (x, y) is `value(x, y, e)` (integer depths).
inline DibPtr makeImage(const PixelFormat& format, int width, int height,
    const std::function<uint32_t(int x, int y, int e)>& value)
{
    DibPtr dib(VL_CreateDIB(Size(width, height), &format, nullptr, nullptr, 0, true));
    const int elements = static_cast<int>(format.planesNum());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int e = 0; e < elements; ++e)
                setElement(*dib, x, y, e, value(x, y, e));
    return dib;
}

/// A bitmap of `format` with every byte 0.
inline DibPtr makeBlank(const PixelFormat& format, int width, int height)
{
    return makeImage(format, width, height, [](int, int, int) { return 0u; });
}

/// Empty when the views hold the same bytes; else the first differing row of each, in hex.
inline std::string compareImages(const DIBitmap& expected, const DIBitmap& actual)
{
    if (expected.size().cx() != actual.size().cx() || expected.size().cy() != actual.size().cy())
        return "sizes differ";
    const size_t rowBytes = size_t(expected.width()) * (expected.bitsPerPixel() / 8);
    for (int y = 0; y < expected.height(); ++y) {
        const uint8_t* a = expected.pixelAddress(y, 0);
        const uint8_t* b = actual.pixelAddress(y, 0);
        if (std::memcmp(a, b, rowBytes) == 0)
            continue;
        std::ostringstream out;
        out << "row " << y << "\n expected:";
        for (size_t i = 0; i < rowBytes; ++i)
            out << ' ' << std::hex << int(a[i]);
        out << "\n actual:  ";
        for (size_t i = 0; i < rowBytes; ++i)
            out << ' ' << std::hex << int(b[i]);
        return out.str();
    }
    return {};
}

} // namespace VL::Test
