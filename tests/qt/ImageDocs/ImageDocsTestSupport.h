#pragma once
// What the document tests share: the program's QGuiApplication (made before the first test)
// and bitmaps whose pixels name their place.

#include "DIBitmap.h"
#include "PixelFormat.h"
#include "SysCompAutoPtr.h"
#include "VLPixelEnums.h"

#include <QImage>

#include <cstdint>

namespace VL::Test {

using DibPtr = SysCompAutoPtr<DIBitmap>;

/// A new bitmap with its own buffer.
DibPtr makeDib(int width, int height, VLE_DIB_MODE mode, int bitDepth, bool alpha);

/// The largest difference of any colour or alpha channel between two images of one size, read
/// as ARGB32; -1 when the sizes differ.
int largestDifference(const QImage& a, const QImage& b);

/// Writes value(x, y, channel) into every element of the bitmap (8- or 16-bit elements).
template <class F> void fillDib(DIBitmap& dib, int channels, F value)
{
    for (int y = 0; y < dib.height(); ++y) {
        for (int x = 0; x < dib.width(); ++x) {
            for (int c = 0; c < channels; ++c) {
                const uint32_t v = value(x, y, c);
                if (dib.getPixelFormat()->bitDepth() == 16)
                    reinterpret_cast<uint16_t*>(dib.pixelAddress(y, x))[c]
                        = static_cast<uint16_t>(v);
                else
                    dib.pixelAddress(y, x)[c] = static_cast<uint8_t>(v);
            }
        }
    }
}

} // namespace VL::Test
