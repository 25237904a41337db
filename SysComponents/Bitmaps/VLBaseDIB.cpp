/*
 * Implements a bitmap that owns its format, palette, converter and codec and reaches its pixels
 * through a shared data handle. createLocked checks the size, sets up these parts and the stride,
 * and then attaches or allocates the buffer; attach makes the bitmap a view of another one's data
 * instead. Two rectangles share the work: the full one describes the buffer, the view the part
 * that callers address from row 0, column 0. byteOffset joins view, stride and row direction into
 * an address, which copy uses for each row it converts. A create or attach must succeed before
 * pixels can be reached.
 */
#include "VLBaseDIB.h"

#include "CCParams.h"
#include "DIBFileCodec.h"
#include "MutexLocker.h"
#include "Palette.h"
#include "Pixel.h"
#include "PixelFormat.h"
#include "PixelFormatConverter.h"
#include "SharedData.h"
#include "SysCompAutoPtr.h"
#include "VLCreate.h"

#include <limits>

namespace VL {

namespace {

    bool sideInRange(int32_t side) { return side >= 1 && side <= VLBaseDIB::kMaxSide; }

} // namespace

// The palette was created with m_format, so it is disposed of before the format.
VLBaseDIB::~VLBaseDIB()
{
    VL_DisposeComponent(m_codec);
    VL_DisposeComponent(m_converter);
    VL_DisposeComponent(m_palette);
    VL_DisposeComponent(m_format);
}

VLE_ERROR_CODE VLBaseDIB::create(const ComponentCreationParams& params)
{
    // The id has to be checked first: it is what justifies the cast to CCParams_DIBitmap below.
    if (params.id() != VLC_DIBITMAP)
        return VLE_BAD_ARGUMENT;
    MutexLocker lock(m_mutex);
    return createLocked(static_cast<const CCParams_DIBitmap&>(params));
}

// The caller must hold m_mutex. Kept apart from create so that attach can run it under the lock it
// already has.
VLE_ERROR_CODE VLBaseDIB::createLocked(const CCParams_DIBitmap& params)
{
    // Cleared first, so that each early return leaves the bitmap invalid, even where format or
    // palette have already been replaced.
    m_valid = false;
    if (params.format == nullptr || !params.format->isValid())
        return VLE_BAD_PIXEL_FORMAT;
    const int32_t width = params.size.cx();
    const int32_t height = params.size.cy();
    if (!sideInRange(width) || !sideInRange(height))
        return VLE_BAD_DIB_SIZE;

    // Bitmap operations report codes: components come through `VL_TryCreate`.
    if (m_format == nullptr) {
        const auto made
            = VL_TryCreate(VL_CreatePixelFormat, VLE_DIB_MODE_BGR, 8, false, false, true);
        if (made.component == nullptr)
            return made.code;
        m_format = made.component;
    }
    // The format must be in place before the palette, which is created from m_format below.
    if (m_format->copy(*params.format) != VLE_SUCCESS)
        return VLE_DIB_SETUP_FAILED;

    if (m_palette == nullptr) {
        const auto made = VL_TryCreate(VL_CreatePalette, m_format, nullptr, 0, VLE_PALETTE_CUBE_3);
        if (made.component == nullptr)
            return made.code;
        m_palette = made.component;
    }
    // Re-created for the format first: a palette kept from a direct format of an earlier
    // use is not ready to take entries.
    VLE_ERROR_CODE result
        = m_palette->create(CCParams_Palette(m_format, nullptr, 0, VLE_PALETTE_CUBE_3));
    if (result == VLE_SUCCESS && m_format->mode() == VLE_DIB_MODE_INDEXED
        && params.palette != nullptr)
        result = m_palette->copy(*params.palette);
    if (result != VLE_SUCCESS)
        return VLE_DIB_SETUP_FAILED;

    // Failing to make a converter or codec does not fail the creation. The pointer stays null, and
    // copy, load and save then return an error unless the caller passes one in.
    if (m_converter == nullptr)
        m_converter = VL_TryCreate(VL_CreatePixFormatConverter, nullptr, nullptr).component;
    if (m_codec == nullptr)
        m_codec = VL_TryCreate(VL_CreateDIBFileCodec).component;

    // Rows are padded to whole 32-bit words unless the caller gives the stride; a given
    // stride must hold a row, and the buffer must stay addressable in 32 bits.
    const uint64_t bitsPerRow = uint64_t(m_format->bitsPP()) * uint64_t(width);
    const uint64_t rowBytes = (bitsPerRow + 7) / 8;
    // A 24-bit row of 5 pixels takes 120 bits, so 15 bytes, and is padded to a stride of 16.
    const uint64_t stride = params.stride != 0 ? params.stride : ((bitsPerRow + 31) / 32) * 4;
    if (stride < rowBytes)
        return VLE_BAD_ARGUMENT;
    // Computed in 64 bits so that an oversized product is seen rather than wrapped: a stride of
    // 1,000,000 bytes and 5,000 rows give 5,000,000,000, above the limit of 4,294,967,295.
    const uint64_t bufferSize = stride * uint64_t(height);
    if (bufferSize > std::numeric_limits<uint32_t>::max())
        return VLE_BAD_DIB_SIZE;

    m_fullRect.setRect(0, 0, width, height);
    m_viewRect = m_fullRect;
    m_stride = static_cast<uint32_t>(stride);
    // A pooled bitmap starts afresh: top-down rows as made.
    m_bottomUp = false;
    m_rowsAligned = kRowsAligned;

    // A handle without a component holds nothing to let go of; with one, letting go fails
    // only on a broken share count.
    if (static_cast<const SharedData*>(m_data) != nullptr)
        VL_StopOnCorruption(
            m_data.detach(), "a broken share count is already recorded; the data is replaced");
    // The caller's memory must span the stride times the full height, as that is the size handed
    // over with it. bits takes precedence over allocate.
    if (params.bits != nullptr) {
        if (m_data.attach(params.bits, bufferSize) != VLE_SUCCESS)
            return VLE_NO_SHARED_DATA;
    } else if (params.allocate) {
        const auto buffer = VL_TryCreate([this, bufferSize] {
            return m_data.create(CCParams_SharedData(bufferSize, true)) == VLE_SUCCESS
                ? m_data.data()
                : nullptr;
        });
        if (buffer.component == nullptr)
            return buffer.codeOr(VLE_NO_SHARED_DATA);
    }
    // Also reached with neither bits nor allocate. The bitmap then has format and size but no
    // buffer, which is why isValid looks at the data pointer as well.
    m_valid = true;
    return VLE_SUCCESS;
}

// Touches the data handle only; format, size, view and m_valid stay as they are.
VLE_ERROR_CODE VLBaseDIB::cleanup()
{
    if (static_cast<const SharedData*>(m_data) != nullptr)
        VL_StopOnCorruption(
            m_data.cleanup(), "a broken share count is already recorded as the last error");
    return VLE_SUCCESS;
}

VLE_ERROR_CODE VLBaseDIB::load(
    const char* path, VLE_DIB_FILE_FORMAT format, const DIBFileCodec* codec)
{
    // A codec passed in takes precedence. The bitmap's own is first made in createLocked.
    const DIBFileCodec* use = codec != nullptr ? codec : m_codec;
    if (use == nullptr)
        return VLE_NOT_IMPLEMENTED;
    MutexLocker lock(m_mutex);
    return use->load(*this, path, format);
}

VLE_ERROR_CODE VLBaseDIB::save(
    const char* path, VLE_DIB_FILE_FORMAT format, const DIBFileCodec* codec) const
{
    const DIBFileCodec* use = codec != nullptr ? codec : m_codec;
    if (use == nullptr)
        return VLE_NOT_IMPLEMENTED;
    MutexLocker lock(m_mutex);
    return use->save(*this, path, format);
}

VLE_ERROR_CODE VLBaseDIB::copy(
    const DIBitmap& src, const Rect* srcRect, const Rect* dstRect, PixelFormatConverter* converter)
{
    // Works out which error describes the state best: no format yet, no usable size, or simply no
    // buffer.
    if (!isValid()) {
        if (m_format == nullptr)
            return VLE_BAD_PIXEL_FORMAT;
        if (!sideInRange(m_fullRect.width()) || !sideInRange(m_fullRect.height()))
            return VLE_BAD_DIB_SIZE;
        return VLE_BUFFER_TOO_SMALL;
    }
    // Two bitmaps over the same data pointer are refused, which includes copying a bitmap onto
    // itself.
    if (!src.isValid() || src.getData() == getData())
        return VLE_BAD_ARGUMENT;

    // Rectangles are relative to each bitmap's view and are clipped to it. There is no scaling, so
    // the sizes must match after clipping: 20 columns starting at column 90 of a source 100 wide
    // shrink to 10, and the destination area must then be 10 wide too.
    Rect srcArea(0, 0, src.width(), src.height());
    if (srcRect != nullptr)
        srcArea = srcArea.intersected(*srcRect);
    Rect dstArea(0, 0, width(), height());
    if (dstRect != nullptr)
        dstArea = dstArea.intersected(*dstRect);
    if (!srcArea.sameSize(dstArea))
        return VLE_BAD_ARGUMENT;

    MutexLocker lock(m_mutex);
    PixelFormatConverter* use = converter != nullptr ? converter : m_converter;
    if (use == nullptr || !use->canConvert(*src.getPixelFormat(), *m_format))
        return VLE_NO_CONVERSION_PATH;
    // The converter is built once for this pair of formats, before the first row goes through it.
    if (const VLE_ERROR_CODE result = use->build(*src.getPixelFormat(), *m_format);
        result != VLE_SUCCESS)
        return result;

    VLE_ERROR_CODE failure = VLE_SUCCESS;
    SysCompAutoPtr<Pixel> from(
        VL_TryCreate(failure, VL_CreatePixel, src.getPixelFormat(), src.getPalette()));
    SysCompAutoPtr<Pixel> to(VL_TryCreate(failure, VL_CreatePixel, m_format, m_palette));
    if (from.isNull() || to.isNull())
        return failure;

    const auto count = static_cast<uint32_t>(srcArea.width());
    // Both cursors are attached anew for each row, since padding, views and bottom-up order keep
    // rows from simply following one another. If a row fails, the ones before it stay written.
    for (int32_t i = 0; i < srcArea.height(); ++i) {
        // The cursor only reads through the source address.
        void* in = const_cast<uint8_t*>(src.pixelAddress(srcArea.top() + i, srcArea.left()));
        VLE_ERROR_CODE result = from->attach(in);
        if (result == VLE_SUCCESS)
            result = to->attach(pixelAddress(dstArea.top() + i, dstArea.left()));
        if (result == VLE_SUCCESS)
            result = use->convertRow(*from, *to, count);
        if (result != VLE_SUCCESS)
            return result;
    }
    return VLE_SUCCESS;
}

VLE_ERROR_CODE VLBaseDIB::attach(DIBitmap& other, const Rect* rect)
{
    if (&other == this || !other.isValid())
        return VLE_BAD_ARGUMENT;
    MutexLocker lock(m_mutex);
    const PixelFormat& format = *other.getPixelFormat();
    // Only a missing or different format needs the full setup. What createLocked sets for stride,
    // row order, rectangles and data is replaced further down.
    if (m_format == nullptr || !m_format->equals(format, false)) {
        const CCParams_DIBitmap params(
            other.fullSize(), &format, other.getPalette(), other.getData(), other.stride(), false);
        if (const VLE_ERROR_CODE result = createLocked(params); result != VLE_SUCCESS)
            return result;
    }
    // Invalid from here until the data is attached, so a failure in between cannot leave a usable
    // mix of old and new state.
    m_valid = false;
    if (const Palette* palette = other.getPalette(); palette != nullptr && m_palette != nullptr) {
        if (const VLE_ERROR_CODE result = m_palette->copy(*palette); result != VLE_SUCCESS)
            return result;
    }
    // Has to follow createLocked, which resets the row order to top-down and the alignment to its
    // default.
    m_stride = other.stride();
    m_rowsAligned = other.rowsAligned();
    m_bottomUp = other.bottomUpRowAccess();
    const Size full = other.fullSize();
    m_fullRect.setRect(0, 0, full.cx(), full.cy());
    m_viewRect = other.getDibRect();
    if (rect != nullptr) {
        Rect view = *rect;
        // The rectangle is relative to the other bitmap's view: with a view starting at column 10,
        // row 20, a rectangle at 5, 5 lands at 15, 25 of the buffer. It is clipped to the full
        // buffer, not to that view; if nothing remains, the other's view is kept.
        view.offset(m_viewRect.left(), m_viewRect.top());
        view = view.intersected(m_fullRect);
        if (!view.isEmpty())
            m_viewRect = view;
    }

    VLE_ERROR_CODE result = VLE_SUCCESS;
    if (const SharedData* shared = other.getSharedData(); shared != nullptr)
        result = m_data.attach(*shared);
    else
        result = m_data.attach(other.getData(), uint64_t(m_stride) * uint64_t(full.cy()));
    if (result != VLE_SUCCESS)
        return result;
    m_valid = true;
    return VLE_SUCCESS;
}

// The rectangle is in coordinates of the full bitmap, unlike the one attach takes. One that misses
// the bitmap is an error and leaves the view unchanged.
VLE_ERROR_CODE VLBaseDIB::setViewRect(const Rect* rect)
{
    if (rect == nullptr) {
        m_viewRect = m_fullRect;
        return VLE_SUCCESS;
    }
    const Rect view = rect->intersected(m_fullRect);
    if (view.isEmpty())
        return VLE_BAD_ARGUMENT;
    m_viewRect = view;
    return VLE_SUCCESS;
}

VLE_ERROR_CODE VLBaseDIB::setBottomUp(bool bottomUp)
{
    if (bottomUp == m_bottomUp)
        return VLE_SUCCESS;
    m_bottomUp = bottomUp;
    // Mirrored so that the view keeps selecting the same pixels of the buffer.
    const int32_t fullBottom = m_fullRect.bottom();
    // Kept aside because setTop overwrites it before the new bottom is derived. With 100 rows, a
    // view from top 10 to bottom 30 becomes top 70 to bottom 90, and its row 0 is then buffer row
    // 29, the last of the same rows.
    const int32_t top = m_viewRect.top();
    m_viewRect.setTop(fullBottom - m_viewRect.bottom());
    m_viewRect.setBottom(fullBottom - top);
    return VLE_SUCCESS;
}

bool VLBaseDIB::isValid() const { return m_valid && m_data.data() != nullptr; }

// Compares the view sizes, not the full ones, and needs no pixel buffer on either side.
bool VLBaseDIB::sameFormatAndSize(const DIBitmap& other) const
{
    const PixelFormat* format = other.getPixelFormat();
    return m_valid && m_format != nullptr && format != nullptr && m_format->equals(*format, false)
        && size() == other.size();
}

bool VLBaseDIB::rowsAligned() const { return m_rowsAligned; }

bool VLBaseDIB::bottomUpRowAccess() const { return m_bottomUp; }

const void* VLBaseDIB::getData() const { return m_data.data(); }

void* VLBaseDIB::getData() { return m_data.data(); }

const SharedData* VLBaseDIB::getSharedData() const { return m_data; }

// Row and column count from the view's corner and are not range-checked. At 24 bits, stride 16 and
// 10 bottom-up rows, with the view at left 1, top 2, pixel 0, 0 has r = 10 - 2 - 1 = 7 and the
// offset 3 + 112 = 115.
uint64_t VLBaseDIB::byteOffset(int32_t row, int32_t column) const
{
    int64_t r = int64_t(row) + m_viewRect.top();
    const int64_t c = int64_t(column) + m_viewRect.left();
    if (m_bottomUp)
        r = m_fullRect.height() - r - 1;
    // Multiplied before dividing, so that depths below 8 bits yield the byte that holds the pixel:
    // column 10 at 1 bit is in byte 1.
    return uint64_t(int64_t(bitsPerPixel()) * c / 8 + int64_t(m_stride) * r);
}

const uint8_t* VLBaseDIB::pixelAddress(int32_t row, int32_t column) const
{
    const auto* data = static_cast<const uint8_t*>(m_data.data());
    return data != nullptr ? data + byteOffset(row, column) : nullptr;
}

uint8_t* VLBaseDIB::pixelAddress(int32_t row, int32_t column)
{
    auto* data = static_cast<uint8_t*>(m_data.data());
    return data != nullptr ? data + byteOffset(row, column) : nullptr;
}

uint32_t VLBaseDIB::stride() const { return m_stride; }

const PixelFormat* VLBaseDIB::getPixelFormat() const { return m_format; }

int32_t VLBaseDIB::bitsPerPixel() const
{
    return m_format != nullptr ? static_cast<int32_t>(m_format->bitsPP()) : 0;
}

// Width, height and size describe the view; only fullSize gives the buffer's dimensions.
int32_t VLBaseDIB::width() const { return m_viewRect.width(); }

int32_t VLBaseDIB::height() const { return m_viewRect.height(); }

Size VLBaseDIB::size() const { return m_viewRect.size(); }

Size VLBaseDIB::fullSize() const { return m_fullRect.size(); }

Rect VLBaseDIB::getDibRect() const { return m_viewRect; }

const Palette* VLBaseDIB::getPalette() const { return m_palette; }

} // namespace VL
