#include "VLDibLayer.h"

#include "DIBitmap.h"
#include "PixelAccessGate.h"
#include "VLCreate.h"
#include "VLErrors.h"
#include "VLGeometry.h"

namespace VL {

VLDibLayer::VLDibLayer(
    const QImage& image, const QString& name, QPoint position, int opacity, VLDibDocument* owner)
    : m_owner(owner)
{
    // A layer that cannot be made stays invalid, which its users check.
    (void)initFromImage(image, name, position, opacity);
}

VLDibLayer::VLDibLayer(DIBitmap* bitmap, QImage::Format displayFormat, const QString& name,
    QPoint position, int opacity, VLDibDocument* owner, Display display)
    : m_owner(owner)
{
    // A layer that cannot be made stays invalid, which its users check.
    (void)initFromDib(bitmap, displayFormat, name, position, opacity, display);
}

VLDibLayer::~VLDibLayer() { clear(); }

bool VLDibLayer::initFromImage(
    const QImage& image, const QString& name, QPoint position, int opacity)
{
    if (image.isNull())
        return false;
    clear();
    // A copy that shares the caller's data until the bitmap asks for its first scan line,
    // which gives the layer a buffer of its own.
    m_image.setImage(new QImage(image), false);
    if (!m_image.isValid())
        return false;
    m_displayFormat = m_image.image()->format();
    takeAttributes(name, position, opacity);
    return true;
}

bool VLDibLayer::initFromDib(DIBitmap* bitmap, QImage::Format displayFormat, const QString& name,
    QPoint position, int opacity, Display display)
{
    if (!bitmap || !bitmap->isValid())
        return false;
    clear();
    try {
        m_source = VL_CreateDIB(
            bitmap->size(), bitmap->getPixelFormat(), bitmap->getPalette(), nullptr, 0, false);
    } catch (const VLSysException&) {
        m_source = nullptr;
    }
    if (!m_source || m_source->attach(*bitmap, nullptr) != VLE_SUCCESS)
        return false;
    m_displayFormat = VL_DisplayFormatFor(*bitmap, displayFormat);
    // An image over the bitmap's own pixels is no copy: it is never put off.
    if ((display == Display::Now || VL_ImageSharesDib(*bitmap)) && !makeDisplay()) {
        clear();
        return false;
    }
    takeAttributes(name, position, opacity);
    return true;
}

bool VLDibLayer::displayPutOff() const { return m_source != nullptr && !m_image.isValid(); }

bool VLDibLayer::makeDisplay()
{
    if (m_image.isValid())
        return true;
    if (!m_source || !m_source->isValid())
        return false;
    m_image.setImage(VL_CreateImageFromDib(m_source, m_displayFormat), false);
    return m_image.isValid();
}

void VLDibLayer::takeAttributes(const QString& name, QPoint position, int opacity)
{
    m_name = name;
    m_position = position;
    m_opacity = opacity;
}

void VLDibLayer::clear()
{
    m_image.release();
    if (m_source)
        VL_DisposeComponent(m_source);
    m_source = nullptr;
    m_displayFormat = QImage::Format_Invalid;
    m_name.clear();
    m_position = QPoint(0, 0);
    m_opacity = 255;
    m_visible = true;
}

DIBitmap* VLDibLayer::getDib() const { return m_source ? m_source : m_image.bitmap(); }

bool VLDibLayer::isValid() const
{
    // A layer over a bitmap may not have made its display image yet.
    return m_source ? m_source->isValid() : m_image.isValid();
}

QSize VLDibLayer::size() const
{
    if (m_source)
        return QSize(m_source->width(), m_source->height());
    return m_image.isValid() ? m_image.image()->size() : QSize();
}

bool VLDibLayer::updateFromSource(const QRect& rect)
{
    if (m_source && !m_image.isValid())
        return true;
    if (!m_image.isValid())
        return false;
    DIBitmap* display = m_image.bitmap();
    if (!m_source || display->pixelAddress(0, 0) == m_source->pixelAddress(0, 0))
        return true;
    Rect area(rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1);
    area.offset(-m_position.x(), -m_position.y());
    area = area.intersected(Rect(0, 0, m_source->width(), m_source->height()));
    if (area.isEmpty())
        return false;
    // A render may be writing rows of the source.
    PixelAccessGate::ReadLocker reading;
    return display->copy(*m_source, &area, &area, nullptr) == VLE_SUCCESS;
}

} // namespace VL
