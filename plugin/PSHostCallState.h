#pragma once
// The state of the host call in progress, kept as module data by the host entry and read by the
// rest of the host bridge (plug-in application, memory allocator, scripting, dialogs), and the
// access to the host's rectangles in their 32-bit or 16-bit form.
//
// Rules for the whole header:
// - The state is replaced at the start of every host call and never cleared, so the values of
//   the last call remain after it has returned.
// - Only the host's thread writes the state, one selector call at a time; it has no lock. The
//   exceptions are the result code and the in-progress flag, which a worker thread may read
//   while the host thread writes them.
// - Rectangles are host rectangle records: (top, left, bottom, right), bottom and right
//   exclusive. They go to the big-document fields when the record offers them and the plug-in
//   uses 32-bit coordinates, otherwise to the 16-bit fields.

#include "OXHostInterface.h"
#include "VLErrors.h"
#include "VLGeometry.h"

#include <cstdint>

namespace VL {

/// Sizes of the plug-in's two host handles and the one field of the data block that is read
/// back (a byte, non-zero when the window is wanted).
constexpr int32_t kParameterBlockSize = 6;
constexpr int32_t kDataBlockSize = 96;
constexpr int32_t kShowDialogOffset = 20;

/// Host rectangle record: four int32 in the host's order top, left, bottom, right.
using PSHostRect = OXRect32;

/// The host call in progress (or the last one). Plain module data; see the header comment.
struct PSHostCallState {
    int16_t selector = -1;
    /// `FilterRecord*` of this call, or `AboutRecord*` for the About selector.
    void* record = nullptr;
    /// Where the host keeps the plug-in's data handle.
    intptr_t* data = nullptr;
    int16_t* result = nullptr;
    /// The host's basic suite of this call.
    OXBasicSuite* basicSuite = nullptr;
    /// Locked contents of the data handle and of the parameters handle; null when not locked.
    uint8_t* dataBlock = nullptr;
    uint8_t* parameterBlock = nullptr;
};

/// The module's host-call state.
PSHostCallState& hostCallState();

/// Starts a host call: stores selector, record, data and result pointers and the record's basic
/// suite, and forgets the two blocks of the previous call.
void beginHostCall(int16_t selector, void* record, intptr_t* data, int16_t* result);
/// Marks the end of the host call; the state stays.
void endHostCall();
/// Whether a selector call is in progress (the host's procedures are valid only then). Any thread.
bool hostCallInProgress();

/// The filter record of the current (or last) call; null when there is none or the call was
/// About.
FilterRecord* hostFilterRecord();

/// The host's result code; 0 when the call gave no result pointer. Any thread.
int16_t hostResult();
/// Sets the host's result code; ignored when the call gave no result pointer.
void setHostResult(int16_t code);
/// The host's code for a framework failure: a cancel is the user's (-128), memory and
/// components that could not be had are memory (-108), anything else is bad data (-30100).
int16_t hostResultFor(VLE_ERROR_CODE code);

/// The document's width and height; (0, 0) without a filter record.
Size getImageSize();
/// The filter rectangle; empty without a filter record.
PSHostRect getFilterRect();
/// The rectangles the plug-in asks the host for; ignored without a filter record. In the
/// 16-bit fields coordinates outside the int16 range are clamped to it.
void setInRect(const PSHostRect& rect);
void setOutRect(const PSHostRect& rect);
void setMaskRect(const PSHostRect& rect);

} // namespace VL
