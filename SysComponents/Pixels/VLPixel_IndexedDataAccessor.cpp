/*
 * Walks a cursor over palette-indexed pixels, tracking a byte pointer plus a bit offset for pixels
 * narrower than a byte. A successful create must come before attach, which supplies the pixel
 * memory that stepping and alpha access then work on. The cursor owns a private clone of its
 * palette, replaced by setPalette and disposed on cleanup or destruction. Values pass only through
 * the alpha byte; other channel requests are refused.
 */
#include "VLPixel_IndexedDataAccessor.h"

#include "CCParams.h"
#include "Palette.h"
#include "PixelFormat.h"
#include "VLCreate.h"
#include "VLErrors.h"

namespace VL {

namespace {

    bool usablePalette(const Palette* palette)
    {
        return palette && palette->getEntries() && palette->getEntriesNum() > 0;
    }

} // namespace

VLPixel_IndexedDataAccessor::~VLPixel_IndexedDataAccessor() { releasePalette(); }

VLE_ERROR_CODE VLPixel_IndexedDataAccessor::create(const ComponentCreationParams& params)
{
    VL_IgnoreError(cleanup(), "only releases what a previous create made");
    if (params.id() != VLC_PIXEL)
        return VLE_BAD_ARGUMENT;
    const auto& record = static_cast<const CCParams_Pixel&>(params);
    const PixelFormat* format = record.format;
    if (!format || format->mode() != VLE_DIB_MODE_INDEXED || format->bitsPP() == 0)
        return VLE_BAD_PIXEL_FORMAT;
    if (!record.palette)
        return VLE_BAD_ARGUMENT;
    // The clone stays in a local until the format is adopted too. If cloning fails, adoptFormat is
    // not called and the clone's code becomes the result.
    const auto palette = VL_TryCreate(&Palette::clone, *record.palette);
    const VLE_ERROR_CODE result
        = palette.component != nullptr ? adoptFormat(*format) : palette.code;
    if (result != VLE_SUCCESS) {
        // cleanup cannot reach this clone, because m_palette does not hold it yet, so it is
        // disposed here.
        if (palette.component != nullptr)
            VL_DisposeComponent(palette.component);
        VL_IgnoreError(cleanup(), "the failed create's own code is the one reported");
        return result;
    }
    m_palette = palette.component;
    m_bitsPP = format->bitsPP();
    m_hasAlpha = format->hasAlpha();
    m_trailingAlpha = format->trailingAlpha();
    m_created = true;
    return VLE_SUCCESS;
}

VLE_ERROR_CODE VLPixel_IndexedDataAccessor::cleanup()
{
    releaseFormat();
    releasePalette();
    // A pooled cursor must not come back attached to memory of its previous user.
    m_data = nullptr;
    // A leftover offset would start the next user's first pixel partway into a byte.
    m_bitOffset = 0;
    return VLE_SUCCESS;
}

VLE_ERROR_CODE VLPixel_IndexedDataAccessor::copy(const Pixel& other)
{
    if (!m_created || !m_data)
        return VLE_NOT_READY;
    // Indexed pixels are not copied: their meaning depends on the palette.
    const PixelFormat* theirs = other.getPixelFormat();
    // A matching source with data gets VLE_UNSUPPORTED, while a mismatched or unattached one gets
    // VLE_BAD_ARGUMENT.
    if (theirs && m_format->equals(*theirs, false) && other.getData())
        return VLE_UNSUPPORTED;
    return VLE_BAD_ARGUMENT;
}

VLE_ERROR_CODE VLPixel_IndexedDataAccessor::attach(void* data) const
{
    if (!m_created)
        return VLE_NOT_READY;
    m_data = static_cast<uint8_t*>(data);
    return VLE_SUCCESS;
}

void VLPixel_IndexedDataAccessor::detach() const { m_data = nullptr; }

void VLPixel_IndexedDataAccessor::next() const { step(1); }

void VLPixel_IndexedDataAccessor::prev() const { step(-1); }

void VLPixel_IndexedDataAccessor::step(int32_t direction) const
{
    // Pixels with alpha fill whole bytes, so the bit offset plays no part.
    if (m_hasAlpha) {
        m_data += 2 * direction;
        return;
    }
    // At 4 bits per pixel, stepping forward from offset 4 gives 8: one byte on, offset 0. Stepping
    // back from 0 gives -4: the shift yields -1 byte and the mask yields offset 4.
    const int32_t offset = m_bitOffset + direction * int32_t(m_bitsPP);
    // Arithmetic shift: a negative offset carries back into the previous byte.
    m_data += offset >> 3;
    m_bitOffset = offset & 7;
}

VLE_ERROR_CODE VLPixel_IndexedDataAccessor::setPalette(const Palette* palette)
{
    if (!m_created)
        return VLE_NOT_READY;
    if (!usablePalette(palette))
        return VLE_BAD_ARGUMENT;
    // Cloning comes before the release, so a failed clone keeps the old palette, and passing in
    // the cursor's own palette still works.
    const auto clone = VL_TryCreate(&Palette::clone, *palette);
    if (clone.component == nullptr)
        return clone.code;
    releasePalette();
    m_palette = clone.component;
    return VLE_SUCCESS;
}

const Palette* VLPixel_IndexedDataAccessor::getPalette() const { return m_palette; }

void* VLPixel_IndexedDataAccessor::getData() { return m_data; }

const void* VLPixel_IndexedDataAccessor::getData() const { return m_data; }

uint8_t* VLPixel_IndexedDataAccessor::alphaByte() const
{
    if (!m_hasAlpha)
        return nullptr;
    return m_trailingAlpha ? m_data + 1 : m_data;
}

VLE_ERROR_CODE VLPixel_IndexedDataAccessor::setValue(
    unsigned int value, VLE_DIB_COLOR_CHANNEL channel)
{
    // Channels other than alpha, and formats without alpha, both end up as null here. The stored
    // value keeps only its low eight bits, so 300 becomes 44.
    uint8_t* alpha = channel == VLE_CH_ALPHA ? alphaByte() : nullptr;
    if (!alpha)
        return VLE_NOT_IMPLEMENTED;
    *alpha = static_cast<uint8_t>(value);
    return VLE_SUCCESS;
}

VLE_ERROR_CODE VLPixel_IndexedDataAccessor::setValue(unsigned int) { return VLE_NOT_IMPLEMENTED; }

VLE_ERROR_CODE VLPixel_IndexedDataAccessor::getValue(
    unsigned int& value, VLE_DIB_COLOR_CHANNEL channel) const
{
    // On refusal the caller's value is left unchanged.
    const uint8_t* alpha = channel == VLE_CH_ALPHA ? alphaByte() : nullptr;
    if (!alpha)
        return VLE_NOT_IMPLEMENTED;
    value = *alpha;
    return VLE_SUCCESS;
}

VLE_ERROR_CODE VLPixel_IndexedDataAccessor::getValue(unsigned int&) const
{
    return VLE_NOT_IMPLEMENTED;
}

void VLPixel_IndexedDataAccessor::releasePalette()
{
    if (m_palette)
        VL_DisposeComponent(m_palette);
    // Clearing the pointer makes a repeated release harmless, as when the destructor follows
    // cleanup.
    m_palette = nullptr;
}

} // namespace VL
