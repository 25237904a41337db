/*
 * Records how many inputs and outputs a command has and a 16-bit code for each one's pixel format.
 * Formats are turned into codes on the way in and rebuilt from them on the way out, so no
 * PixelFormat object is kept. A count must be set before the formats of that side, because
 * setFormat refuses an index at or past it. Whole-block work goes through snapshot, which copies
 * the block under the lock so that the copy can be used without it.
 */
#include "VLBaseIODataSpec.h"

#include "CCParams.h"
#include "MutexLocker.h"
#include "PixelFormat.h"
#include "VLBasePixelFormat.h"
#include "VLCreate.h"

#include <cstring>

namespace VL {

namespace {

    /// The format's code; false for an invalid or code-less (indexed) format.
    bool codeOf(const PixelFormat* format, uint16_t& code)
    {
        unsigned short value = 0;
        // On failure the caller's code is left untouched, since the result goes to a local first.
        if (format == nullptr || VLBasePixelFormat::getCode(*format, value) != VLE_SUCCESS)
            return false;
        code = value;
        return true;
    }

    /// Fills `codes` from the first `count` formats; false at the first that has no code.
    bool fillCodes(const PixelFormat* const* formats, int32_t count, uint16_t* codes)
    {
        for (int32_t i = 0; i < count; ++i) {
            if (!codeOf(formats[i], codes[i]))
                return false;
        }
        return true;
    }

} // namespace

VLE_ERROR_CODE VLBaseIODataSpec::create(const ComponentCreationParams& params)
{
    // The static_cast below relies on this id check.
    if (params.id() != VLC_IO_DATA_SPEC)
        return VLE_BAD_ARGUMENT;
    const auto& record = static_cast<const CCParams_IODataSpec&>(params);
    MutexLocker lock(m_mutex);
    // The old contents go before the counts are checked, so a refused count leaves an empty spec
    // too.
    m_block = Block();
    const int32_t maxCount = static_cast<int32_t>(kMaxCount);
    if (record.inputCount < 0 || record.inputCount > maxCount || record.outputCount < 0
        || record.outputCount > maxCount)
        return VLE_BAD_ARGUMENT;
    m_block.inputCount = static_cast<uint16_t>(record.inputCount);
    m_block.outputCount = static_cast<uint16_t>(record.outputCount);
    // A null format list is allowed: its count stands and its codes stay 0, to be filled later
    // through setFormat.
    if ((record.inputs && !fillCodes(record.inputs, record.inputCount, m_block.inputCodes))
        || (record.outputs
            && !fillCodes(record.outputs, record.outputCount, m_block.outputCodes))) {
        m_block = Block();
        return VLE_BAD_ARGUMENT;
    }
    return VLE_SUCCESS;
}

// Copies through assign into a new empty spec, which the caller owns. Null means that creation or
// assign failed.
IODataSpec* VLBaseIODataSpec::clone() const
{
    IODataSpec* copy = VL_CreateIODataSpec(nullptr, nullptr, 0, 0);
    if (copy != nullptr && copy->assign(*this) != VLE_SUCCESS) {
        VL_DisposeComponent(copy);
        return nullptr;
    }
    return copy;
}

VLE_ERROR_CODE VLBaseIODataSpec::cleanup()
{
    MutexLocker lock(m_mutex);
    m_block = Block();
    return VLE_SUCCESS;
}

VLBaseIODataSpec::Block VLBaseIODataSpec::snapshot() const
{
    MutexLocker lock(m_mutex);
    return m_block;
}

VLE_ERROR_CODE VLBaseIODataSpec::assign(const IODataSpec& other)
{
    const auto* source = dynamic_cast<const VLBaseIODataSpec*>(&other);
    if (source == nullptr)
        return VLE_BAD_ARGUMENT;
    // Assigning a spec to itself changes nothing, so neither lock is taken.
    if (source == this)
        return VLE_SUCCESS;
    // Taken under the other's lock first, so the two locks are never held together.
    const Block block = source->snapshot();
    MutexLocker lock(m_mutex);
    m_block = block;
    return VLE_SUCCESS;
}

bool VLBaseIODataSpec::isEqual(const IODataSpec& other) const { return equals(other); }

// Compares two snapshots taken one after the other, so only one lock is held at a time and two
// threads comparing a pair in opposite order cannot block each other.
bool VLBaseIODataSpec::equals(const IODataSpec& other) const
{
    const auto* source = dynamic_cast<const VLBaseIODataSpec*>(&other);
    if (source == nullptr)
        return false;
    if (source == this)
        return true;
    const Block theirs = source->snapshot();
    const Block mine = snapshot();
    // Block has only uint16_t members and so no padding bytes, which is what lets memcmp decide
    // equality. A member of another size could break that. Slots past the counts take part as
    // well.
    return std::memcmp(&mine, &theirs, sizeof(Block)) == 0;
}

int32_t VLBaseIODataSpec::getCount(bool input) const
{
    return input ? m_block.inputCount : m_block.outputCount;
}

// Changes the count alone and leaves the codes as they are. The largest count is 31, so 32 is
// refused although there are 32 slots.
VLE_ERROR_CODE VLBaseIODataSpec::setCount(bool input, uint32_t count)
{
    if (count > kMaxCount)
        return VLE_BAD_ARGUMENT;
    MutexLocker lock(m_mutex);
    (input ? m_block.inputCount : m_block.outputCount) = static_cast<uint16_t>(count);
    return VLE_SUCCESS;
}

// VLE_BAD_ARGUMENT means the index is outside the count, for example index 2 with a count of 2.
// VLE_NOT_READY means the slot exists but its code could not be turned into a format. The lock
// covers only the reading of the code, not the conversion.
VLE_ERROR_CODE VLBaseIODataSpec::getFormat(bool input, int32_t index, PixelFormat& out) const
{
    uint16_t code = 0;
    {
        MutexLocker lock(m_mutex);
        const int32_t count = input ? m_block.inputCount : m_block.outputCount;
        if (index < 0 || index >= count)
            return VLE_BAD_ARGUMENT;
        code = input ? m_block.inputCodes[index] : m_block.outputCodes[index];
    }
    return VL_PixelFormatFromCode(code, out) == VLE_SUCCESS ? VLE_SUCCESS : VLE_NOT_READY;
}

PixelFormat* VLBaseIODataSpec::getFormat(bool input, int32_t index) const
{
    // The 8-bit BGR format is only a starting object for the other getFormat to fill. The caller
    // owns the result.
    PixelFormat* format = VL_CreatePixelFormat(VLE_DIB_MODE_BGR, 8, false, false, true);
    if (format != nullptr && getFormat(input, index, *format) != VLE_SUCCESS) {
        VL_DisposeComponent(format);
        format = nullptr;
    }
    return format;
}

VLE_ERROR_CODE VLBaseIODataSpec::setFormat(bool input, int32_t index, const PixelFormat& format)
{
    uint16_t code = 0;
    // The code is worked out before the lock is taken, and a format without one leaves the slot
    // unchanged.
    if (!codeOf(&format, code))
        return VLE_BAD_ARGUMENT;
    MutexLocker lock(m_mutex);
    const int32_t count = input ? m_block.inputCount : m_block.outputCount;
    if (index < 0 || index >= count)
        return VLE_BAD_ARGUMENT;
    (input ? m_block.inputCodes : m_block.outputCodes)[index] = code;
    return VLE_SUCCESS;
}

} // namespace VL
