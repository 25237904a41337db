/*
 * Answers the whole bitmap interface from two stored values, the view rectangle and the row order.
 * `setViewRect` and `setBottomUp` change them, and the size, rectangle and row-order queries read
 * them back. The remaining answers are fixed, so a caller has to test `isValid` before it uses a
 * format, buffer or address.
 */
#include "VirtualDIB.h"

namespace VL {

VLE_ERROR_CODE VirtualDIB::create(const ComponentCreationParams&) { return VLE_NOT_IMPLEMENTED; }

VLE_ERROR_CODE VirtualDIB::cleanup() { return VLE_NOT_IMPLEMENTED; }

VLE_ERROR_CODE VirtualDIB::load(const char*, VLE_DIB_FILE_FORMAT, const DIBFileCodec*)
{
    return VLE_NOT_IMPLEMENTED;
}

VLE_ERROR_CODE VirtualDIB::save(const char*, VLE_DIB_FILE_FORMAT, const DIBFileCodec*) const
{
    return VLE_NOT_IMPLEMENTED;
}

VLE_ERROR_CODE VirtualDIB::copy(const DIBitmap&, const Rect*, const Rect*, PixelFormatConverter*)
{
    return VLE_NOT_IMPLEMENTED;
}

VLE_ERROR_CODE VirtualDIB::attach(DIBitmap&, const Rect*) { return VLE_NOT_IMPLEMENTED; }

VLE_ERROR_CODE VirtualDIB::setViewRect(const Rect* rect)
{
    // An inverted rectangle would give a negative width and height.
    if (rect == nullptr || rect->width() <= 0 || rect->height() <= 0)
        return VLE_BAD_ARGUMENT;
    // The rectangle is copied, so the caller's may go away. Width, height, size and `getDibRect`
    // follow from it at once.
    m_viewRect = *rect;
    return VLE_SUCCESS;
}

VLE_ERROR_CODE VirtualDIB::setBottomUp(bool bottomUp)
{
    m_bottomUp = bottomUp;
    return VLE_SUCCESS;
}

bool VirtualDIB::isValid() const { return false; }

bool VirtualDIB::sameFormatAndSize(const DIBitmap&) const { return false; }

bool VirtualDIB::rowsAligned() const { return kRowsAligned; }

bool VirtualDIB::bottomUpRowAccess() const { return m_bottomUp; }

const void* VirtualDIB::getData() const { return nullptr; }

void* VirtualDIB::getData() { return nullptr; }

const SharedData* VirtualDIB::getSharedData() const { return nullptr; }

const uint8_t* VirtualDIB::pixelAddress(int32_t, int32_t) const { return nullptr; }

uint8_t* VirtualDIB::pixelAddress(int32_t, int32_t) { return nullptr; }

uint32_t VirtualDIB::stride() const { return 0; }

const PixelFormat* VirtualDIB::getPixelFormat() const { return nullptr; }

int32_t VirtualDIB::bitsPerPixel() const { return 0; }

// Until the first accepted `setViewRect` this is the width of a default-constructed rectangle.
int32_t VirtualDIB::width() const { return m_viewRect.width(); }

int32_t VirtualDIB::height() const { return m_viewRect.height(); }

Size VirtualDIB::size() const { return m_viewRect.size(); }

// This stays a default size whatever view is set, so the view cannot be assumed to lie inside it.
Size VirtualDIB::fullSize() const { return Size(); }

Rect VirtualDIB::getDibRect() const { return m_viewRect; }

const Palette* VirtualDIB::getPalette() const { return nullptr; }

} // namespace VL
