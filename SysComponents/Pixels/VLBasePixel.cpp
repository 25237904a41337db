/*
 * Gives pixel cursors their default answers and manages the format clone each one owns. The data
 * operations return fixed codes or do nothing, so a derived cursor overrides just what its pixels
 * support. The real work lies in ownership: adoptFormat takes a clone, copying moves it to the
 * target, and releaseFormat or the destructor gives it back. A clone therefore belongs to one
 * cursor at a time.
 */
#include "VLBasePixel.h"

#include "PixelFormat.h"
#include "VLCreate.h"
#include "VLErrors.h"

namespace VL {

VLBasePixel::VLBasePixel(const VLBasePixel& other)
    : Pixel(other)
    , m_created(other.m_created)
    , m_format(other.m_format)
    , m_bitsPP(other.m_bitsPP)
{
    // Without this both cursors would dispose the same format. The source keeps its created flag
    // and bits per pixel, but its getPixelFormat() now answers null.
    other.m_format = nullptr;
}

VLBasePixel& VLBasePixel::operator=(const VLBasePixel& other)
{
    // Self-assignment would otherwise dispose the format and then clear the only pointer to it.
    if (this == &other)
        return *this;
    // The previous format has to go back before its pointer is overwritten, or nobody could
    // dispose it any more.
    if (m_format)
        VL_DisposeComponent(m_format);
    m_created = other.m_created;
    m_format = other.m_format;
    m_bitsPP = other.m_bitsPP;
    other.m_format = nullptr;
    return *this;
}

// A cursor destroyed with its pool still holds its format clone; give it back. While the
// application tears down it answers without touching the component.
VLBasePixel::~VLBasePixel()
{
    if (m_format)
        VL_DisposeComponent(m_format);
}

VLE_SYS_COMPONENT VLBasePixel::id() const { return VLC_PIXEL; }

// The base cannot be set up from a record; a derived class has to override this to become usable.
VLE_ERROR_CODE VLBasePixel::create(const ComponentCreationParams&) { return VLE_UNSUPPORTED; }

SysComponent* VLBasePixel::clone() const { return nullptr; }

VLE_ERROR_CODE VLBasePixel::cleanup()
{
    // Safe to repeat: a second call finds no format and merely clears the flag again. The bits per
    // pixel keep their last value.
    releaseFormat();
    return VLE_SUCCESS;
}

VLE_ERROR_CODE VLBasePixel::toString(char*&) const { return VLE_NOT_IMPLEMENTED; }

VLE_ERROR_CODE VLBasePixel::fromString(const char*) { return VLE_NOT_IMPLEMENTED; }

VLE_ERROR_CODE VLBasePixel::copy(const Pixel&) { return VLE_UNSUPPORTED; }

VLE_ERROR_CODE VLBasePixel::attach(void*) const { return VLE_UNSUPPORTED; }

void VLBasePixel::detach() const { }

void VLBasePixel::next() const { }

void VLBasePixel::prev() const { }

// Unlike the value setters, this answers VLE_BAD_PIXEL_FORMAT: the base knows no format with a
// channel to select.
VLE_ERROR_CODE VLBasePixel::setChannel(VLE_DIB_COLOR_CHANNEL) { return VLE_BAD_PIXEL_FORMAT; }

VLE_DIB_COLOR_CHANNEL VLBasePixel::getChannel() const { return VLE_CH_ALL; }

// The value -1 means that the channel has no element in the pixel, as in the tables behind
// VL_ChannelLayout.
int32_t VLBasePixel::channelIndex(VLE_DIB_COLOR_CHANNEL) const { return -1; }

// The cursor keeps ownership. The pointer is null before adoptFormat, after cleanup and after this
// cursor has been copied from, and a caller must not hold it beyond those points.
const PixelFormat* VLBasePixel::getPixelFormat() const { return m_format; }

VLE_ERROR_CODE VLBasePixel::setPalette(const Palette*) { return VLE_NOT_IMPLEMENTED; }

const Palette* VLBasePixel::getPalette() const { return nullptr; }

void* VLBasePixel::getData() { return nullptr; }

const void* VLBasePixel::getData() const { return nullptr; }

// The setters discard their arguments, so a caller learns only from the returned code that no
// pixel was written.
VLE_ERROR_CODE VLBasePixel::setValue(double, VLE_DIB_COLOR_CHANNEL) { return VLE_UNSUPPORTED; }

VLE_ERROR_CODE VLBasePixel::setValue(double) { return VLE_UNSUPPORTED; }

VLE_ERROR_CODE VLBasePixel::setValue(unsigned int, VLE_DIB_COLOR_CHANNEL)
{
    return VLE_UNSUPPORTED;
}

VLE_ERROR_CODE VLBasePixel::setValue(unsigned int) { return VLE_UNSUPPORTED; }

VLE_ERROR_CODE VLBasePixel::set2Values(double, double, VLE_DIB_COLOR_CHANNEL, VLE_DIB_COLOR_CHANNEL)
{
    return VLE_UNSUPPORTED;
}

VLE_ERROR_CODE VLBasePixel::set2Values(
    unsigned int, unsigned int, VLE_DIB_COLOR_CHANNEL, VLE_DIB_COLOR_CHANNEL)
{
    return VLE_UNSUPPORTED;
}

VLE_ERROR_CODE VLBasePixel::set3Values(
    double, double, double, VLE_DIB_COLOR_CHANNEL, VLE_DIB_COLOR_CHANNEL, VLE_DIB_COLOR_CHANNEL)
{
    return VLE_UNSUPPORTED;
}

VLE_ERROR_CODE VLBasePixel::set3Values(unsigned int, unsigned int, unsigned int,
    VLE_DIB_COLOR_CHANNEL, VLE_DIB_COLOR_CHANNEL, VLE_DIB_COLOR_CHANNEL)
{
    return VLE_UNSUPPORTED;
}

VLE_ERROR_CODE VLBasePixel::set4Values(unsigned int, unsigned int, unsigned int, unsigned int,
    VLE_DIB_COLOR_CHANNEL, VLE_DIB_COLOR_CHANNEL, VLE_DIB_COLOR_CHANNEL, VLE_DIB_COLOR_CHANNEL)
{
    return VLE_UNSUPPORTED;
}

VLE_ERROR_CODE VLBasePixel::set5Values(unsigned int, unsigned int, unsigned int, unsigned int,
    unsigned int, VLE_DIB_COLOR_CHANNEL, VLE_DIB_COLOR_CHANNEL, VLE_DIB_COLOR_CHANNEL,
    VLE_DIB_COLOR_CHANNEL, VLE_DIB_COLOR_CHANNEL)
{
    return VLE_UNSUPPORTED;
}

// The getters here leave their output arguments untouched, so the code has to be checked before a
// value is used.
VLE_ERROR_CODE VLBasePixel::getValue(double&, VLE_DIB_COLOR_CHANNEL) const
{
    return VLE_UNSUPPORTED;
}

VLE_ERROR_CODE VLBasePixel::getValue(double&) const { return VLE_UNSUPPORTED; }

VLE_ERROR_CODE VLBasePixel::getValue(unsigned int&, VLE_DIB_COLOR_CHANNEL) const
{
    return VLE_UNSUPPORTED;
}

VLE_ERROR_CODE VLBasePixel::getValue(unsigned int&) const { return VLE_UNSUPPORTED; }

VLE_ERROR_CODE VLBasePixel::get2Values(
    double&, double&, VLE_DIB_COLOR_CHANNEL, VLE_DIB_COLOR_CHANNEL) const
{
    return VLE_UNSUPPORTED;
}

VLE_ERROR_CODE VLBasePixel::get2Values(
    unsigned int&, unsigned int&, VLE_DIB_COLOR_CHANNEL, VLE_DIB_COLOR_CHANNEL) const
{
    return VLE_UNSUPPORTED;
}

VLE_ERROR_CODE VLBasePixel::get3Values(double&, double&, double&, VLE_DIB_COLOR_CHANNEL,
    VLE_DIB_COLOR_CHANNEL, VLE_DIB_COLOR_CHANNEL) const
{
    return VLE_UNSUPPORTED;
}

VLE_ERROR_CODE VLBasePixel::get3Values(unsigned int&, unsigned int&, unsigned int&,
    VLE_DIB_COLOR_CHANNEL, VLE_DIB_COLOR_CHANNEL, VLE_DIB_COLOR_CHANNEL) const
{
    return VLE_UNSUPPORTED;
}

VLE_ERROR_CODE VLBasePixel::get4Values(unsigned int&, unsigned int&, unsigned int&, unsigned int&,
    VLE_DIB_COLOR_CHANNEL, VLE_DIB_COLOR_CHANNEL, VLE_DIB_COLOR_CHANNEL,
    VLE_DIB_COLOR_CHANNEL) const
{
    return VLE_UNSUPPORTED;
}

VLE_ERROR_CODE VLBasePixel::get5Values(unsigned int&, unsigned int&, unsigned int&, unsigned int&,
    unsigned int&, VLE_DIB_COLOR_CHANNEL, VLE_DIB_COLOR_CHANNEL, VLE_DIB_COLOR_CHANNEL,
    VLE_DIB_COLOR_CHANNEL, VLE_DIB_COLOR_CHANNEL) const
{
    return VLE_UNSUPPORTED;
}

VLE_ERROR_CODE VLBasePixel::setIndexedColor(uint8_t, uint8_t, uint8_t) { return VLE_UNSUPPORTED; }

VLE_ERROR_CODE VLBasePixel::getIndexedColor(uint8_t&, uint8_t&, uint8_t&) const
{
    return VLE_UNSUPPORTED;
}

// Sets only the format; the created flag and the bits per pixel are left for the derived class to
// fill in.
VLE_ERROR_CODE VLBasePixel::adoptFormat(const PixelFormat& format)
{
    // The clone is made before the old format is given back. A failure thus leaves the cursor with
    // its previous format, and `format` may even be the cursor's own.
    const auto clone = VL_TryCreate(&PixelFormat::clone, format);
    if (clone.component == nullptr)
        return clone.code;
    if (m_format)
        VL_DisposeComponent(m_format);
    m_format = clone.component;
    return VLE_SUCCESS;
}

void VLBasePixel::releaseFormat()
{
    if (m_format)
        VL_DisposeComponent(m_format);
    // The cleared pointer keeps the destructor, or a later cleanup, from disposing the format a
    // second time.
    m_format = nullptr;
    m_created = false;
}

} // namespace VL
