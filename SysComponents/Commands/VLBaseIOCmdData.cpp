/*
 * Keeps pointers to input and output bitmaps in two fixed lists and turns them into a data spec
 * naming their pixel formats. Items enter through append or replace, or as a whole copy in assign,
 * so a list has no gaps and no null below its count. fillDataSpec walks both lists and records
 * each format in an IODataSpec, and makeDataSpec does the same into a new one. Nothing here
 * disposes a bitmap, so each must outlive its use through this object.
 */
#include "VLBaseIOCmdData.h"

#include "CCParams.h"
#include "DIBitmap.h"
#include "IODataSpec.h"
#include "MutexLocker.h"
#include "VLCreate.h"

#include <algorithm>

namespace VL {

namespace {

    /// Appends to a fixed list; VLE_BAD_ARGUMENT for null, VLE_NOT_IMPLEMENTED when full.
    template <class T>
    VLE_ERROR_CODE append(T* (&list)[VLBaseIOCmdData::kMaxItems], uint32_t& count, T* bitmap)
    {
        if (bitmap == nullptr)
            return VLE_BAD_ARGUMENT;
        if (count >= VLBaseIOCmdData::kMaxItems)
            return VLE_NOT_IMPLEMENTED;
        list[count++] = bitmap;
        return VLE_SUCCESS;
    }

    // Overwrites a slot in use, or appends when the index is exactly the count, which keeps the
    // list free of gaps. With a count of 2, index 1 overwrites, index 2 appends and index 3 gives
    // VLE_BAD_ARGUMENT. At a count of 32, index 32 reaches append and gets VLE_NOT_IMPLEMENTED.
    template <class T>
    VLE_ERROR_CODE replace(
        T* (&list)[VLBaseIOCmdData::kMaxItems], uint32_t& count, uint32_t index, T* bitmap)
    {
        if (index > count || bitmap == nullptr)
            return VLE_BAD_ARGUMENT;
        if (index == count)
            return append(list, count, bitmap);
        list[index] = bitmap;
        return VLE_SUCCESS;
    }

    // Stops at the first bitmap that append refuses and leaves the earlier ones in the list, so
    // the caller must clear up, as create does. An n of 0 adds nothing and succeeds.
    template <class T>
    VLE_ERROR_CODE appendAll(
        T* (&list)[VLBaseIOCmdData::kMaxItems], uint32_t& count, T* const* bitmaps, int32_t n)
    {
        for (int32_t i = 0; i < n; ++i) {
            if (const VLE_ERROR_CODE result = append(list, count, bitmaps[i]);
                result != VLE_SUCCESS)
                return result;
        }
        return VLE_SUCCESS;
    }

    /// Writes the codes of the bitmaps' formats into one side of `spec`.
    template <class T>
    VLE_ERROR_CODE describe(IODataSpec& spec, bool input, T* const* bitmaps, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i) {
            const PixelFormat* format = bitmaps[i]->getPixelFormat();
            if (format == nullptr)
                return VLE_BAD_ARGUMENT;
            // VLBaseIODataSpec::setFormat takes only an index below the spec's count, so
            // fillDataSpec sets both counts before it calls this.
            if (const VLE_ERROR_CODE result
                = spec.setFormat(input, static_cast<int32_t>(i), *format);
                result != VLE_SUCCESS)
                return result;
        }
        return VLE_SUCCESS;
    }

} // namespace

VLE_ERROR_CODE VLBaseIOCmdData::create(const ComponentCreationParams& params)
{
    // The id is what justifies the static_cast below, so it has to be checked first.
    if (params.id() != VLC_IO_CMD_DATA)
        return VLE_BAD_ARGUMENT;
    const auto& record = static_cast<const CCParams_IOCmdData&>(params);
    MutexLocker lock(m_mutex);
    // Clearing comes before the range check, so a bad count also leaves both lists empty.
    clearLists();
    if (record.inputCount < 0 || record.inputCount > kMaxCreateCount || record.outputCount < 0
        || record.outputCount > kMaxCreateCount)
        return VLE_BAD_ARGUMENT;
    VLE_ERROR_CODE result = VLE_SUCCESS;
    // A null list is skipped and its count stays 0, whatever count the record gives.
    if (record.inputs)
        result = appendAll(m_inputs, m_inputCount, record.inputs, record.inputCount);
    if (result == VLE_SUCCESS && record.outputs)
        result = appendAll(m_outputs, m_outputCount, record.outputs, record.outputCount);
    if (result != VLE_SUCCESS)
        clearLists();
    return result;
}

// Builds an empty object, then copies the lists with assign. The copy points to the same bitmaps,
// and the caller owns only the copy. Null means that creation or assign failed.
IOCmdData* VLBaseIOCmdData::clone() const
{
    IOCmdData* copy = VL_CreateIOCmdData(nullptr, nullptr, 0, 0);
    if (copy != nullptr && copy->assign(*this) != VLE_SUCCESS) {
        VL_DisposeComponent(copy);
        return nullptr;
    }
    return copy;
}

VLE_ERROR_CODE VLBaseIOCmdData::cleanup()
{
    clearLists();
    return VLE_SUCCESS;
}

void VLBaseIOCmdData::clearLists()
{
    std::fill(std::begin(m_inputs), std::end(m_inputs), nullptr);
    std::fill(std::begin(m_outputs), std::end(m_outputs), nullptr);
    m_inputCount = 0;
    m_outputCount = 0;
}

VLE_ERROR_CODE VLBaseIOCmdData::assign(const IOCmdData& other)
{
    const auto* source = dynamic_cast<const VLBaseIOCmdData*>(&other);
    if (source == nullptr)
        return VLE_BAD_ARGUMENT;
    // Returning early also keeps std::copy from being run on a list and itself.
    if (source == this)
        return VLE_SUCCESS;
    // The source is only read while a command is not filling it, so it is not locked.
    MutexLocker lock(m_mutex);
    // All 32 slots are copied, not just those in use, so no pointer from the old contents remains
    // past the new count.
    std::copy(std::begin(source->m_inputs), std::end(source->m_inputs), m_inputs);
    std::copy(std::begin(source->m_outputs), std::end(source->m_outputs), m_outputs);
    m_inputCount = source->m_inputCount;
    m_outputCount = source->m_outputCount;
    return VLE_SUCCESS;
}

// An index at or past the count gives null. The index is unsigned, so a negative value passed by a
// caller becomes a large one and also gives null.
const DIBitmap* VLBaseIOCmdData::getInput(uint32_t index) const
{
    return index < m_inputCount ? m_inputs[index] : nullptr;
}

const DIBitmap* VLBaseIOCmdData::getOutput(uint32_t index) const
{
    return index < m_outputCount ? m_outputs[index] : nullptr;
}

DIBitmap* VLBaseIOCmdData::getOutput(uint32_t index)
{
    return index < m_outputCount ? m_outputs[index] : nullptr;
}

VLE_ERROR_CODE VLBaseIOCmdData::addInput(const DIBitmap* bitmap)
{
    return append(m_inputs, m_inputCount, bitmap);
}

VLE_ERROR_CODE VLBaseIOCmdData::addOutput(DIBitmap* bitmap)
{
    return append(m_outputs, m_outputCount, bitmap);
}

// An index equal to the count adds an input, so a caller can fill the list in order from 0 with
// this method alone.
VLE_ERROR_CODE VLBaseIOCmdData::setInput(uint32_t index, const DIBitmap* bitmap)
{
    return replace(m_inputs, m_inputCount, index, bitmap);
}

VLE_ERROR_CODE VLBaseIOCmdData::setOutput(uint32_t index, DIBitmap* bitmap)
{
    return replace(m_outputs, m_outputCount, index, bitmap);
}

int32_t VLBaseIOCmdData::getCount(bool input) const
{
    return static_cast<int32_t>(input ? m_inputCount : m_outputCount);
}

// Rebuilds the spec from scratch: both counts first, then the formats. Each step runs only if the
// one before succeeded. The lists can hold 32 bitmaps through addInput or addOutput, one more than
// VLBaseIODataSpec::setCount takes, so a full list fails.
VLE_ERROR_CODE VLBaseIOCmdData::fillDataSpec(IODataSpec& spec) const
{
    MutexLocker lock(m_mutex);
    VL_CannotFail(spec.cleanup(), "clearing a spec only resets it");
    // A data spec records at most 31 per side; describing fewer would let a command
    // accept data it was never shown.
    VLE_ERROR_CODE result = spec.setCount(true, m_inputCount);
    if (result == VLE_SUCCESS)
        result = spec.setCount(false, m_outputCount);
    if (result == VLE_SUCCESS)
        result = describe(spec, true, m_inputs, m_inputCount);
    if (result == VLE_SUCCESS)
        result = describe(spec, false, m_outputs, m_outputCount);
    // Whatever step failed, the caller gets an emptied spec and VLE_BAD_ARGUMENT, not a
    // half-filled spec or the step's own code.
    if (result != VLE_SUCCESS) {
        VL_CannotFail(spec.cleanup(), "clearing a spec only resets it");
        return VLE_BAD_ARGUMENT;
    }
    return VLE_SUCCESS;
}

// The caller owns the returned spec. Null stands for both a failed creation and a failed fill, and
// a spec that could not be filled is disposed first.
IODataSpec* VLBaseIOCmdData::makeDataSpec() const
{
    IODataSpec* spec = VL_CreateIODataSpec(nullptr, nullptr, 0, 0);
    if (spec != nullptr && fillDataSpec(*spec) != VLE_SUCCESS) {
        VL_DisposeComponent(spec);
        spec = nullptr;
    }
    return spec;
}

} // namespace VL
