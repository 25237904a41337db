#include "SharedImage.h"

#include "DIBitmap.h"
#include "HelperThreads.h"
#include "OXRowSharing.h"
#include "PixelFormat.h"
#include "SysCompAutoPtr.h"
#include "VLCreate.h"
#include "VLErrors.h"
#include "VLGeometry.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

namespace VL {

// The pairings read Qt's 32-bit pixels as blue, green, red, alpha in memory.
static_assert(std::endian::native == std::endian::little,
    "Qt's 32-bit image formats pair with trailing-alpha BGR only on little-endian machines");

namespace {

    /// The framework format of a Qt image; null without a pairing.
    PixelFormat* pairedFormat(const QImage& image)
    {
        if (image.format() == QImage::Format_Indexed8 && !image.isGrayscale())
            return nullptr;
        return VL_CreatePairedFormat(image.format());
    }

    /// The format `VL_CreateImageFromDib` shows a bitmap in: 8-bit BGR with trailing alpha, or
    /// 8-bit RGB.
    PixelFormat* displayPixelFormat(bool alpha)
    {
        return alpha ? VL_CreatePixelFormat(VLE_DIB_MODE_BGR, 8, true, false, true)
                     : VL_CreatePixelFormat(VLE_DIB_MODE_RGB, 8, false, false, false);
    }

    /// Deletes the image unless borrowed.
    void releaseImage(QImage* image, bool borrowed)
    {
        if (!borrowed)
            delete image;
    }

} // namespace

SharedImage::SharedImage(bool autoRelease)
    : m_autoRelease(autoRelease)
{
}

SharedImage::SharedImage(QImage* image, bool borrowed, bool autoRelease)
    : m_autoRelease(autoRelease)
{
    setImage(image, borrowed);
}

SharedImage::~SharedImage()
{
    if (m_autoRelease)
        release();
}

void SharedImage::release()
{
    releaseImage(m_image, m_borrowed);
    if (m_bitmap)
        VL_DisposeComponent(m_bitmap);
    m_image = nullptr;
    m_bitmap = nullptr;
    m_borrowed = false;
}

void SharedImage::setImage(QImage* image, bool borrowed)
{
    release();
    DIBitmap* bitmap = image && !image->isNull() ? VL_CreateDibOverImage(image) : nullptr;
    if (!bitmap || !bitmap->isValid()) {
        if (bitmap)
            VL_DisposeComponent(bitmap);
        releaseImage(image, borrowed);
        return;
    }
    m_image = image;
    m_bitmap = bitmap;
    m_borrowed = borrowed;
}

void SharedImage::create(QSize size, QImage::Format format)
{
    auto* image = new QImage(size, format);
    image->fill(0);
    setImage(image, false);
    m_autoRelease = true;
}

bool SharedImage::isValid() const
{
    return m_image && !m_image->isNull() && m_bitmap && m_bitmap->isValid();
}

PixelFormat* VL_CreatePairedFormat(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
        return VL_CreatePixelFormat(VLE_DIB_MODE_GREY, 8, false, false, false);
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        return VL_CreatePixelFormat(VLE_DIB_MODE_BGR, 8, true, false, true);
    case QImage::Format_ARGB32_Premultiplied:
        return VL_CreatePixelFormat(VLE_DIB_MODE_BGR, 8, true, true, true);
    case QImage::Format_RGB888:
        return VL_CreatePixelFormat(VLE_DIB_MODE_RGB, 8, false, false, false);
    default:
        return nullptr;
    }
}

DIBitmap* VL_CreateDibOverImage(const QImage* image)
{
    if (!image || image->isNull())
        return nullptr;
    SysCompAutoPtr<PixelFormat> format(pairedFormat(*image));
    if (format.isNull())
        return nullptr;
    // The non-const scan line detaches a shared image: the bitmap must see this image's
    // buffer alone.
    uchar* bits = const_cast<QImage*>(image)->scanLine(0);
    try {
        return VL_CreateDIB(Size(image->width(), image->height()), format, nullptr, bits,
            static_cast<uint32_t>(image->bytesPerLine()), false);
    } catch (const VLSysException&) {
        return nullptr;
    }
}

QImage* VL_CreateImageFromDib(DIBitmap* bitmap, QImage::Format displayFormat)
{
    if (!bitmap || !bitmap->isValid() || !bitmap->getPixelFormat())
        return nullptr;
    const bool alpha = bitmap->getPixelFormat()->hasAlpha();
    displayFormat = VL_DisplayFormatFor(*bitmap, displayFormat);
    try {
        SysCompAutoPtr<PixelFormat> format(displayPixelFormat(alpha));
        if (format.isNull())
            return nullptr;
        const Size size = bitmap->size();
        if (format->equals(*bitmap->getPixelFormat(), false)) {
            // Shown over the bitmap's own pixels: a view keeps the shared buffer reachable
            // while the image is made; the given bitmap keeps it alive afterwards.
            SysCompAutoPtr<DIBitmap> view(VL_CreateDIB(size, format, nullptr, nullptr, 0, false));
            if (view.isNull() || view->attach(*bitmap, nullptr) != VLE_SUCCESS)
                return nullptr;
            return new QImage(view->pixelAddress(0, 0), size.cx(), size.cy(),
                static_cast<qsizetype>(view->stride()), displayFormat);
        }
        // Converted straight into the image's own buffer: one display copy, never two.
        auto image = std::make_unique<QImage>(size.cx(), size.cy(), displayFormat);
        const qsizetype rowBytes = (qsizetype(format->bitsPP()) * size.cx() + 7) / 8;
        if (image->isNull() || image->bytesPerLine() < rowBytes)
            return nullptr;
        SysCompAutoPtr<DIBitmap> converted(VL_CreateDIB(size, format, nullptr, image->bits(),
            static_cast<uint32_t>(image->bytesPerLine()), false));
        if (converted.isNull() || !VL_CopyDibInBands(*converted, *bitmap))
            return nullptr;
        return image.release();
    } catch (const VLSysException&) {
        return nullptr;
    }
}

bool VL_ImageSharesDib(const DIBitmap& bitmap)
{
    const PixelFormat* own = bitmap.getPixelFormat();
    if (!bitmap.isValid() || own == nullptr)
        return false;
    try {
        SysCompAutoPtr<PixelFormat> format(displayPixelFormat(own->hasAlpha()));
        return !format.isNull() && format->equals(*own, false);
    } catch (const VLSysException&) {
        return false;
    }
}

bool VL_CopyDibInBands(DIBitmap& destination, const DIBitmap& source)
{
    // Bands of about a megabyte of the destination: enough of them for the threads to share
    // out evenly, each large enough that a band's setup is nothing beside its rows.
    constexpr size_t kBandBytes = size_t(1) << 20;
    if (!destination.isValid() || !source.isValid() || destination.size() != source.size())
        return false;
    const Size size = destination.size();
    const size_t rowBytes
        = std::max<size_t>(1, (size_t(destination.bitsPerPixel()) * size_t(size.cx()) + 7) / 8);
    const int32_t bandRows
        = int32_t(std::clamp<size_t>(kBandBytes / rowBytes, 1, size_t(size.cy())));
    const int32_t bands = (size.cy() + bandRows - 1) / bandRows;
    const int32_t threads = std::min(bands, availableProcessors());
    if (threads <= 1)
        return destination.copy(source, nullptr, nullptr, nullptr) == VLE_SUCCESS;

    // Each thread copies through a view of its own: a copy into a bitmap holds that bitmap's
    // lock for the whole copy.
    std::vector<SysCompAutoPtr<DIBitmap>> views(size_t(threads) + 1);
    std::atomic<bool> failed { false };
    shareRows(0, bands - 1, threads, nullptr, [&](int32_t thread, int32_t band) {
        if (failed)
            return;
        try {
            SysCompAutoPtr<DIBitmap>& view = views[size_t(thread)];
            if (view.isNull())
                view = VL_CreateDIB(size, destination.getPixelFormat(), destination.getPalette(),
                    nullptr, 0, false);
            const int32_t top = band * bandRows;
            const Rect rows(0, top, size.cx(), std::min(top + bandRows, size.cy()));
            if (view.isNull() || view->attach(destination, &rows) != VLE_SUCCESS
                || view->copy(source, &rows, nullptr, nullptr) != VLE_SUCCESS)
                failed = true;
        } catch (...) {
            // Nothing may leave a helper thread; the caller hears of it through the result.
            failed = true;
        }
    });
    return !failed;
}

QImage::Format VL_DisplayFormatFor(const DIBitmap& bitmap, QImage::Format displayFormat)
{
    if (displayFormat != QImage::Format_Invalid)
        return displayFormat;
    const PixelFormat* format = bitmap.getPixelFormat();
    return format != nullptr && format->hasAlpha() ? QImage::Format_ARGB32 : QImage::Format_RGB888;
}

bool VL_IsAlphaImageFormat(QImage::Format format)
{
    return format == QImage::Format_ARGB32 || format == QImage::Format_ARGB32_Premultiplied;
}

} // namespace VL
