/*
 * Holds what a row filter needs while it runs and turns a kernel's row numbers into addresses in
 * the bitmaps of the unit's DCUs. `fromCmdContext` fills the scale factor, preview flag, data spec
 * and settings from a command; `setGeometry` and `setRow` then place the work within the frame.
 * The row accessors depend on both the unit and the margin, and answer null while no unit is
 * attached. Output row lengths come from bit depths cached by `setIODataSpec`, so a new layout
 * must go through that method.
 */
#include "RowFilterContext.h"

#include "DIBCmdContext.h"
#include "IODataSpec.h"
#include "Parameter.h"
#include "PixelFormat.h"
#include "Settings.h"
#include "VLCreate.h"
#include "VLMemAlloc.h"

#include <cmath>
#include <cstring>

namespace VL {

RowFilterContext::RowFilterContext()
{
    // A context without its own data spec is still made; `setIODataSpec` reports it.
    m_ioDataSpec = VL_TryCreate(VL_CreateIODataSpec, nullptr, nullptr, 0, 0).component;
}

RowFilterContext::~RowFilterContext()
{
    VL_MemFree(m_buffer);
    // A context that outlives its unit's ownership (not released with it) leaves no
    // dangling pointer behind.
    if (m_unit != nullptr)
        m_unit->forgetContext(this);
}

VLE_ERROR_CODE RowFilterContext::setIODataSpec(const IODataSpec* spec)
{
    if (spec == nullptr)
        return VLE_BAD_ARGUMENT;
    if (m_ioDataSpec.isNull())
        VL_Throw(VLE_NOT_READY, "The data specification component is not created.",
            "SysComponents/RowFilterCore/RowFilterContext", 40);
    const VLE_ERROR_CODE result = m_ioDataSpec->assign(*spec);
    if (result != VLE_SUCCESS)
        return result;
    // Reached only after a successful assign, so a refused spec leaves the earlier counts and bit
    // depths in place.
    m_inputCount = m_ioDataSpec->getCount(true);
    m_outputCount = m_ioDataSpec->getCount(false);
    for (int i = 0; i < RowFilterConfig::kSlots; ++i) {
        // Cleared before the range test so that a smaller spec leaves no stale depths: going from
        // three outputs to one resets slots 1 and 2 to 0.
        m_outBitsPP[i] = 0;
        if (i >= m_ioDataSpec->getCount(false))
            continue;
        SysCompAutoPtr<PixelFormat> format(m_ioDataSpec->getFormat(false, i));
        if (!format.isNull())
            m_outBitsPP[i] = format->bitsPP();
    }
    return VLE_SUCCESS;
}

VLE_ERROR_CODE RowFilterContext::setSettings(const Settings* settings)
{
    m_settings = settings;
    int value = m_aperture;
    if (settings != nullptr) {
        const Parameter* aperture = settings->getParameter("Aperture");
        if (aperture != nullptr && aperture->getType() == VLPT_INT)
            aperture->getValue(value);
    }
    return setAperture(value, true, false);
}

VLE_ERROR_CODE RowFilterContext::setAperture(int value, bool forceOdd, bool noScale)
{
    // A factor this close to zero counts as no scaling; otherwise it would collapse every aperture
    // to the minimum.
    if (std::fabs(m_scaleFactor) >= 1e-6 && !noScale) {
        double scaled = value * m_scaleFactor;
        // Far beyond the limits either way; keeps the conversion to int defined.
        scaled = std::fmax(-1e9, std::fmin(1e9, scaled));
        // The cast truncates toward zero, so the half is added with the sign of the value: 5 at
        // factor 1.5 gives 7.5, then 8, and 9 once made odd.
        value = static_cast<int>(scaled + (scaled < 0 ? -0.5 : 0.5));
    }
    if (forceOdd)
        value |= 1;
    // Both limits are odd, so clamping after the odd step cannot make the aperture even again.
    if (value > kMaxAperture)
        value = kMaxAperture;
    if (value < kMinAperture)
        value = kMinAperture;
    m_aperture = value;
    return VLE_SUCCESS;
}

VLE_ERROR_CODE RowFilterContext::setRecursionDepth(int depth)
{
    m_recursionDepth = depth;
    return VLE_SUCCESS;
}

VLE_ERROR_CODE RowFilterContext::setScaleFactor(double factor)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative factors.
    if (!(factor > 0.0))
        return VLE_BAD_ARGUMENT;
    m_scaleFactor = factor;
    return VLE_SUCCESS;
}

VLE_ERROR_CODE RowFilterContext::setColorChannel(VLE_DIB_COLOR_CHANNEL channel)
{
    // Stored unchecked; `validateIODataSpec` is where an out-of-range channel is refused.
    m_colorChannel = channel;
    return VLE_SUCCESS;
}

VLE_ERROR_CODE RowFilterContext::setDibExtensionMode(VLE_DIB_EXT_MODE mode)
{
    m_dibExtensionMode = mode;
    return VLE_SUCCESS;
}

void RowFilterContext::setIgnoreAlpha(bool ignore) { m_ignoreAlpha = ignore; }

void RowFilterContext::setPreviewMode(bool preview) { m_previewMode = preview; }

RowFilterConfig::__DCU* RowFilterContext::getInDCU(int n) const
{
    return m_unit != nullptr ? m_unit->getInDCU(n) : nullptr;
}

RowFilterConfig::__DCU* RowFilterContext::getOutDCU(int n) const
{
    return m_unit != nullptr ? m_unit->getOutDCU(n) : nullptr;
}

const uint8_t* RowFilterContext::getInRowData(int input, int y) const
{
    const RowFilterConfig::__DCU* dcu = getInDCU(input);
    // `y` counts from the first extended row, so the margin is taken off: with margin 3, `y` 0
    // addresses area row -3, column -3.
    return dcu != nullptr ? dcu->getRowAddress(y - m_margin, -m_margin) : nullptr;
}

uint8_t* RowFilterContext::getOutRowData(int output, int y) const
{
    const RowFilterConfig::__DCU* dcu = getOutDCU(output);
    return dcu != nullptr ? dcu->getRowAddress(y - m_margin, -m_margin) : nullptr;
}

Pixel* RowFilterContext::getInRowPixel(int input, int y) const
{
    RowFilterConfig::__DCU* dcu = getInDCU(input);
    return dcu != nullptr ? dcu->getPixel(y - m_margin, -m_margin) : nullptr;
}

Pixel* RowFilterContext::getOutRowPixel(int output, int y) const
{
    RowFilterConfig::__DCU* dcu = getOutDCU(output);
    return dcu != nullptr ? dcu->getPixel(y - m_margin, -m_margin) : nullptr;
}

VLE_ERROR_CODE RowFilterContext::validateIODataSpec() const
{
    if (m_ioDataSpec.isNull() || m_ioDataSpec->getCount(true) == 0)
        return VLE_DATASPEC_MISMATCH;
    if (m_colorChannel < VLE_CH_ALL || m_colorChannel >= VLE_CH_COUNT)
        return VLE_DATASPEC_MISMATCH;
    if (m_colorChannel == VLE_CH_ALPHA && m_ignoreAlpha)
        return VLE_DATASPEC_MISMATCH;
    return VLE_SUCCESS;
}

VLE_ERROR_CODE RowFilterContext::fromCmdContext(const DIBCmdContext* cmd)
{
    if (cmd == nullptr)
        return VLE_BAD_ARGUMENT;
    // Taken as they are: the command context guards its own values.
    m_scaleFactor = cmd->getScaleFactor();
    m_previewMode = cmd->getPreviewMode();
    const SysCompAutoPtr<IODataSpec> spec(cmd->makeIODataSpec());
    VLE_ERROR_CODE result = setIODataSpec(spec);
    // Settings come last because the aperture is scaled with the factor taken above.
    if (result == VLE_SUCCESS)
        result = setSettings(cmd->getSettings());
    return result;
}

VLE_ERROR_CODE RowFilterContext::setRow(int row)
{
    m_row = row;
    return VLE_SUCCESS;
}

size_t RowFilterContext::getOutRowSize(int output) const
{
    if (output < 0 || output >= RowFilterConfig::kSlots)
        return 0;
    const int64_t pixels = getExtWidth();
    // The product is formed in 64 bits; 100 pixels with margin 2 at 24 bits give 104 * 24 / 8 =
    // 312 bytes.
    return pixels > 0 ? static_cast<size_t>(pixels * m_outBitsPP[output] / 8) : 0;
}

bool RowFilterContext::reserveBuffer(size_t bytes)
{
    if (bytes == 0)
        return false;
    if (m_bufferSize >= bytes) {
        // Only the requested bytes are cleared; a larger block keeps old data beyond them.
        std::memset(m_buffer, 0, bytes);
        return true;
    }
    VL_MemFree(m_buffer);
    // Pointer and size are reset before allocating, so a failure cannot leave the freed block to
    // be reused or freed again.
    m_buffer = nullptr;
    m_bufferSize = 0;
    try {
        m_buffer = VL_MemAlloc<uint8_t>(bytes);
    } catch (const VLSysException&) {
        // Recorded by the memory manager; the kernel reports VLE_ALLOCATOR_FAILED.
        return false;
    }
    if (m_buffer == nullptr)
        return false;
    std::memset(m_buffer, 0, bytes);
    m_bufferSize = bytes;
    return true;
}

void RowFilterContext::setGeometry(
    int margin, const Size& size, const Size& frameSize, const Point& origin)
{
    // The current row is left alone; `isFirstRow` holds only once `setRow` has been given -margin.
    m_margin = margin;
    m_size = size;
    m_frameSize = frameSize;
    m_origin = origin;
}

} // namespace VL
