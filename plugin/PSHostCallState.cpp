/*
 * Keeps one module-wide record of the host call and chooses between the 32-bit and 16-bit geometry
 * fields. beginHostCall fills the record and raises a flag, while endHostCall only lowers the
 * flag, so a non-null filter record does not prove that a call is running. The size and rectangle
 * functions go through hostFilterRecord, then test the coordinate mode anew each time, so reads
 * and writes follow the same choice.
 */
#include "PSHostCallState.h"

#include <algorithm>
#include <atomic>

namespace VL {

namespace {

    PSHostCallState s_state;
    std::atomic<bool> s_inCall { false };

    bool uses32BitCoordinates(const FilterRecord& record)
    {
        return record.bigDocumentData != nullptr
            && record.bigDocumentData->PluginUsing32BitCoordinates != 0;
    }

    int16_t narrow(int32_t value)
    {
        // Clamping comes before the cast because a bare cast would wrap: 40000 becomes 32767 here,
        // not -25536.
        return int16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
    }

    OXRect16 narrow(const PSHostRect& rect)
    {
        return { narrow(rect.top), narrow(rect.left), narrow(rect.bottom), narrow(rect.right) };
    }

    // Writes one of the three asked rectangles into the field pair the host reads.
    void setRect(
        const PSHostRect& rect, OXRect32 BigDocumentStruct::*wide, OXRect16 FilterRecord::*small)
    {
        FilterRecord* record = hostFilterRecord();
        if (record == nullptr)
            return;
        // Only one field of the pair is written; the other keeps its old value.
        if (uses32BitCoordinates(*record))
            record->bigDocumentData->*wide = rect;
        else
            record->*small = narrow(rect);
    }

} // namespace

PSHostCallState& hostCallState() { return s_state; }

void beginHostCall(int16_t selector, void* record, intptr_t* data, int16_t* result)
{
    s_state.selector = selector;
    s_state.record = record;
    s_state.data = data;
    s_state.result = result;
    // Block pointers from the previous call must not carry over, as they were valid only while its
    // handles were locked.
    s_state.dataBlock = nullptr;
    s_state.parameterBlock = nullptr;
    s_state.basicSuite = nullptr;
    // The selector decides the record's real type, so it must be tested before either cast.
    if (record != nullptr)
        s_state.basicSuite = selector == OX_SELECTOR_ABOUT
            ? static_cast<AboutRecord*>(record)->sSPBasic
            : static_cast<FilterRecord*>(record)->sSPBasic;
    // Raised last, once the fields above are filled.
    s_inCall.store(true);
}

void endHostCall() { s_inCall.store(false); }

bool hostCallInProgress() { return s_inCall.load(); }

FilterRecord* hostFilterRecord()
{
    // An About record cast to FilterRecord would be read with the wrong layout, so callers get
    // null and take their no-record path.
    if (s_state.selector == OX_SELECTOR_ABOUT)
        return nullptr;
    return static_cast<FilterRecord*>(s_state.record);
}

int16_t hostResult()
{
    // The background render's worker reads the code while the host thread may set it.
    return s_state.result != nullptr ? std::atomic_ref<int16_t>(*s_state.result).load() : 0;
}

void setHostResult(int16_t code)
{
    // The store is atomic to pair with the load in hostResult.
    if (s_state.result != nullptr)
        std::atomic_ref<int16_t>(*s_state.result).store(code);
}

int16_t hostResultFor(VLE_ERROR_CODE code)
{
    switch (code) {
    case VLE_CANCELLED:
        return OX_RESULT_USER_CANCELLED;
    case VLE_ALLOC_ERROR:
    case VLE_ALLOCATOR_FAILED:
    case VLE_INSTANTIATION_ERROR:
    case VLE_BAD_DIB_SIZE:
        return OX_RESULT_MEMORY;
    default:
        return OX_RESULT_BAD_PARAMETERS;
    }
}

Size getImageSize()
{
    const FilterRecord* record = hostFilterRecord();
    if (record == nullptr)
        return Size(0, 0);
    if (uses32BitCoordinates(*record))
        return Size(record->bigDocumentData->imageSize32.h, record->bigDocumentData->imageSize32.v);
    return Size(record->imageSize.h, record->imageSize.v);
}

PSHostRect getFilterRect()
{
    const FilterRecord* record = hostFilterRecord();
    if (record == nullptr)
        return PSHostRect {};
    if (uses32BitCoordinates(*record))
        return record->bigDocumentData->filterRect32;
    // Widening int16 to int32 loses nothing, so no clamp is needed in this direction.
    const OXRect16& r = record->filterRect;
    return PSHostRect { r.top, r.left, r.bottom, r.right };
}

void setInRect(const PSHostRect& rect)
{
    setRect(rect, &BigDocumentStruct::inRect32, &FilterRecord::inRect);
}

void setOutRect(const PSHostRect& rect)
{
    setRect(rect, &BigDocumentStruct::outRect32, &FilterRecord::outRect);
}

void setMaskRect(const PSHostRect& rect)
{
    setRect(rect, &BigDocumentStruct::maskRect32, &FilterRecord::maskRect);
}

} // namespace VL
