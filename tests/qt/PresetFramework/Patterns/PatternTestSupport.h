#pragma once
// Patterns made and inspected pixel by pixel for the pattern tests.

#include "DIBitmap.h"
#include "PixelFormat.h"
#include "SharedResource.h"
#include "SysCompAutoPtr.h"
#include "TestPaths.h"
#include "VLColorPattern.h"
#include "VLColorTypes.h"
#include "VLCreate.h"
#include "VLGeometry.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace VL::Test {

/// The folder of the committed sample files.
inline QString patternSample(const char* name)
{
    return QStringLiteral(VL_PATTERN_SAMPLES "/") + QLatin1String(name);
}

/// A pattern of w x h whose 16-bit pixel (x, y) is `color(x, y)`, with the given id byte
/// repeated (0: no id).
inline std::unique_ptr<VLColorPattern> makePattern(int w, int h,
    const std::function<TRgbQuad<unsigned int>(int, int)>& color, uint8_t idByte = 0x5A)
{
    SysCompAutoPtr<PixelFormat> format(
        VL_CreatePixelFormat(VLE_DIB_MODE_RGB, 16, true, false, true));
    SysCompAutoPtr<DIBitmap> bitmap(VL_CreateDIB(Size(w, h), format, nullptr, nullptr, 0, true));
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(bitmap->pixelAddress(y, 0));
        for (int x = 0; x < w; ++x) {
            const TRgbQuad<unsigned int> c = color(x, y);
            row[4 * x] = uint16_t(c.r);
            row[4 * x + 1] = uint16_t(c.g);
            row[4 * x + 2] = uint16_t(c.b);
            row[4 * x + 3] = uint16_t(c.a);
        }
    }
    auto pattern = std::make_unique<VLColorPattern>(bitmap, false, 1.0);
    uint8_t id[16];
    std::memset(id, idByte, sizeof id);
    pattern->setUid(id);
    return pattern;
}

/// Pixel (x, y) of the pattern's 16-bit image; transparent black without one.
inline TRgbQuad<unsigned int> pixel16(const VLColorPattern& pattern, int x, int y)
{
    const DIBitmap* image = pattern.getDIB(false);
    if (!image || image->getPixelFormat()->bitDepth() != 16)
        return { 0, 0, 0, 0 };
    const auto* p = reinterpret_cast<const uint16_t*>(image->pixelAddress(y, 0)) + 4 * x;
    return { p[0], p[1], p[2], p[3] };
}

/// The pattern's id as a QUuid (memory order).
inline QUuid idOf(const VLColorPattern& pattern)
{
    uint8_t id[16];
    std::memcpy(id, pattern.uid(), sizeof id);
    return SharedResource::uuidFromMemoryImage(id);
}

/// "(r,g,b,a)", so that a failed comparison shows both colours.
inline std::string quadText(const TRgbQuad<unsigned int>& c)
{
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ","
        + std::to_string(c.a) + ")";
}

/// Every 16-bit pixel of both patterns equal, and the sizes.
inline bool samePixels(const VLColorPattern& a, const VLColorPattern& b)
{
    const DIBitmap* ia = a.getDIB(false);
    const DIBitmap* ib = b.getDIB(false);
    if (!ia || !ib || ia->width() != ib->width() || ia->height() != ib->height())
        return false;
    for (int y = 0; y < ia->height(); ++y) {
        if (std::memcmp(ia->pixelAddress(y, 0), ib->pixelAddress(y, 0), size_t(ia->width()) * 8))
            return false;
    }
    return true;
}

} // namespace VL::Test
