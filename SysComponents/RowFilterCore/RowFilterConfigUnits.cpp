// The units of the configuration graph: processing units and data cache units.
#include "RowFilterConfig.h"

#include "DIBitmap.h"
#include "IODataSpec.h"
#include "Pixel.h"
#include "PixelFormat.h"
#include "RowFilterContext.h"
#include "RowFilterDescriptor.h"
#include "SysCompAutoPtr.h"
#include "VLApplication.h"
#include "VLBaseApp.h"
#include "VLCreate.h"
#include "VLMemAlloc.h"

#include <new>

namespace VL {

namespace {

    bool isSlot(int n) { return n >= 0 && n < RowFilterConfig::kSlots; }

} // namespace

RowFilterConfig::__DCU::__DCU(__PCU* owner, PixelFormat* format)
    : m_owner(owner)
    , m_format(format)
{
}

// The cursors are disposed of before the format they were created from.
RowFilterConfig::__DCU::~__DCU()
{
    VL_DisposeComponent(m_bitmap);
    for (Pixel* pixel : m_pixels)
        VL_DisposeComponent(pixel);
    VL_DisposeComponent(m_format);
}

// Only counts. The DCU belongs to its producer's output slot, so it stays alive at 0 and goes when
// that unit is reset.
void RowFilterConfig::__DCU::release()
{
    if (m_refCount > 0)
        --m_refCount;
}

uint8_t* RowFilterConfig::__DCU::getRowAddress(int row, int column) const
{
    return m_bitmap != nullptr ? m_bitmap->pixelAddress(row, column) : nullptr;
}

// Cursors are made on demand and reused. Three calls after a reset of the pool give three cursors;
// after the next reset the first call moves the first cursor to a new address, so pointers from
// the earlier round must no longer be used.
Pixel* RowFilterConfig::__DCU::getPixel(int row, int column)
{
    uint8_t* address = getRowAddress(row, column);
    if (address == nullptr)
        return nullptr;
    if (m_nextPixel == m_pixels.size()) {
        Pixel* pixel = VL_TryCreate(VL_CreatePixel, m_format, nullptr).component;
        if (pixel == nullptr)
            return nullptr;
        try {
            m_pixels.push_back(pixel);
        } catch (const std::bad_alloc&) {
            // The pool did not take the cursor, so nothing else would free it.
            VL_DisposeComponent(pixel);
            return nullptr;
        }
    }
    Pixel* pixel = m_pixels[m_nextPixel++];
    VL_CannotFail(pixel->attach(address), "the address is a row's own");
    return pixel;
}

void RowFilterConfig::__DCU::setBitmap(DIBitmap* bitmap)
{
    // Setting the same bitmap again must not dispose of the one that stays in use.
    if (bitmap == m_bitmap)
        return;
    VL_DisposeComponent(m_bitmap);
    m_bitmap = bitmap;
}

RowFilterConfig::__PCU::__PCU(PCUType type)
    : m_type(type)
{
}

RowFilterConfig::__PCU::~__PCU() { reset(); }

// The descriptor and context are stored last, so the `reset` after a failed output frees only the
// DCUs made so far. If output 1 of 3 fails, DCU 0 goes, the counts return to 0 and the caller
// still owns both objects.
VLE_ERROR_CODE RowFilterConfig::__PCU::setup(
    RowFilterDescriptor* descriptor, RowFilterContext* context)
{
    reset();
    const IODataSpec* spec = context->getIODataSpec();
    if (spec == nullptr)
        return VLE_BAD_ARGUMENT;
    m_inputCount = static_cast<uint32_t>(spec->getCount(true));
    const int outputs = spec->getCount(false);
    for (int i = 0; i < outputs; ++i) {
        const auto format = VL_TryCreate([spec, i] { return spec->getFormat(false, i); });
        // Frees the format at the end of each pass; `addOutputDCU` keeps a clone of its own.
        const SysCompAutoPtr<PixelFormat> owned(format.component);
        const VLE_ERROR_CODE result = format.component != nullptr
            ? addOutputDCU(format.component, i)
            : format.codeOr(VLE_BAD_ARGUMENT);
        if (result != VLE_SUCCESS) {
            reset();
            return result;
        }
    }
    m_descriptor = descriptor;
    m_context = context;
    // The link back lets a context that dies first be removed from its unit.
    context->m_unit = this;
    return VLE_SUCCESS;
}

VLE_ERROR_CODE RowFilterConfig::__PCU::addOutputDCU(const PixelFormat* format, int n)
{
    // A filled slot is kept: consumers may read its DCU.
    if (format == nullptr || !isSlot(n) || m_outputs[n] != nullptr)
        return VLE_BAD_ARGUMENT;
    const auto made = VL_TryCreate(VL_ClonePixelFormat, *format);
    if (made.component == nullptr)
        return made.code;
    PixelFormat* copy = made.component;
    std::unique_ptr<__DCU> dcu(new (std::nothrow) __DCU(this, copy));
    if (dcu == nullptr) {
        // No DCU was made to adopt the clone, so it is freed here.
        VL_DisposeComponent(copy);
        appInstance()->setLastError(VLE_ALLOC_ERROR, nullptr);
        return VLE_ALLOC_ERROR;
    }
    m_outputs[n] = std::move(dcu);
    // Slots must be filled in order from 0, because `getOutDCU` compares its index with this
    // count: with only slot 3 filled the count would be 1 and slot 3 unreachable.
    ++m_outputCount;
    return VLE_SUCCESS;
}

VLE_ERROR_CODE RowFilterConfig::__PCU::setInputDCU(__DCU* d, int n)
{
    if (d == nullptr || !isSlot(n))
        return VLE_BAD_ARGUMENT;
    // The root and outlet have no context, so the format check applies to nodes only.
    if (m_context != nullptr) {
        const IODataSpec* spec = m_context->getIODataSpec();
        if (spec == nullptr)
            return VLE_BAD_ARGUMENT;
        const auto made = VL_TryCreate([spec, n] { return spec->getFormat(true, n); });
        if (made.component == nullptr)
            return made.codeOr(VLE_BAD_ARGUMENT);
        const SysCompAutoPtr<PixelFormat> expected(made.component);
        if (!expected->equals(*d->getFormat(), false))
            return VLE_BAD_ARGUMENT;
    }
    // Replacing a link leaves the number of connected inputs as it was: one off here, one on
    // below. Reconnecting the same DCU works too, since `release` frees nothing at 0.
    if (m_inputs[n] != nullptr) {
        m_inputs[n]->release();
        --m_connectedInputs;
    }
    m_inputs[n] = d;
    d->retain();
    ++m_connectedInputs;
    return VLE_SUCCESS;
}

VLE_ERROR_CODE RowFilterConfig::__PCU::connectFrom(__PCU* src, int srcOut, int dstIn)
{
    if (src == nullptr)
        return VLE_BAD_ARGUMENT;
    // An output that was not made comes back as null, which `setInputDCU` turns into
    // VLE_BAD_ARGUMENT.
    return setInputDCU(src->getOutDCU(srcOut), dstIn);
}

RowFilterConfig::__DCU* RowFilterConfig::__PCU::getInDCU(int n) const
{
    return isSlot(n) ? m_inputs[n] : nullptr;
}

RowFilterConfig::__DCU* RowFilterConfig::__PCU::getOutDCU(int n) const
{
    return n >= 0 && static_cast<uint32_t>(n) < m_outputCount ? m_outputs[n].get() : nullptr;
}

void RowFilterConfig::__PCU::reset()
{
    VL_MemFree(m_descriptor);
    m_descriptor = nullptr;
    if (m_context != nullptr) {
        // Cleared before the context may be freed, so that it no longer refers to this unit. A
        // context not released with the unit lives on unattached.
        m_context->m_unit = nullptr;
        if (m_context->getReleaseWithUnit())
            VL_MemFree(m_context);
        m_context = nullptr;
    }
    m_outputs = {};
    // The inputs are dropped without `release`, because their producers, and the DCUs with them,
    // may already be gone when the whole graph is cleared.
    m_inputs = {};
    m_inputCount = 0;
    m_connectedInputs = 0;
    m_outputCount = 0;
}

// Leaves the output DCUs in place, to go with the unit. The context's link is cleared because the
// context outlives the unit.
void RowFilterConfig::__PCU::disown()
{
    if (m_context != nullptr)
        m_context->m_unit = nullptr;
    m_descriptor = nullptr;
    m_context = nullptr;
}

void RowFilterConfig::__PCU::forgetContext(const RowFilterContext* context)
{
    // A context that the unit no longer holds must not clear the link to its present one.
    if (m_context == context)
        m_context = nullptr;
}

} // namespace VL
