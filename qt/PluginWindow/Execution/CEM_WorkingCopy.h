#pragma once
// Rectangles are the framework's (right and bottom exclusive), in the bitmaps' view coordinates.

#include "VLErrors.h"

namespace VL {

class DIBitmap;
class Rect;

/// The execution manager's working copy: the last complete result, which the actions provider
/// puts back over stale parts of the destination. It holds no pixels of its own while a bitmap
/// it knows holds the same ones: the source's until a render first leaves the whole destination
/// valid, then the destination's until a render is about to write the destination again, when
/// it copies them out first. A large document's copy thus exists only while a render may
/// overwrite the last complete result, not between renders. A render that may lose it instead
/// (the final one, whose result is kept) drops it: nothing is copied and nothing restored until a
/// render next completes.
///
/// Not locked: the manager calls it under its own mutex, or on its worker while a render runs,
/// when nothing else uses it. The source and the destination are not owned and must outlive the
/// binding; nothing but renders started after `beforeDestinationWrite` and restores from this
/// copy may write the destination.
class CEM_WorkingCopy {
public:
    /// Where the last complete result is. Lost: it was in the destination, which a render is
    /// now overwriting without a copy.
    enum class Holds { Nothing, Source, Destination, Own, Lost };

    CEM_WorkingCopy();
    ~CEM_WorkingCopy();
    CEM_WorkingCopy(const CEM_WorkingCopy&) = delete;
    CEM_WorkingCopy& operator=(const CEM_WorkingCopy&) = delete;

    /// The source's pixels become the copy's, shared; a source over the destination's buffer is
    /// copied at once instead. False, with the copy released, when the two differ in size or
    /// format or the copy cannot be made.
    bool bind(const DIBitmap& source, DIBitmap& destination);
    /// Gives back the copy's own pixels and forgets both bitmaps.
    void release();

    Holds holds() const { return m_holds; }
    /// The bitmap that holds the last complete result now; null when unbound or lost.
    const DIBitmap* pixels() const;
    /// The bitmap restores write; null when unbound.
    DIBitmap* destination() const { return m_destination; }

    /// The whole destination holds a complete result: it becomes the copy's, and the copy's
    /// own pixels are given back.
    void keepDestination();
    /// A render is about to write the destination: pixels the copy shares with the destination
    /// are copied out first (row bands on helper threads). VLE_ALLOC_ERROR when they cannot be,
    /// with the copy still sharing them; VLE_NOT_READY when unbound.
    VLE_ERROR_CODE beforeDestinationWrite();
    /// A render is about to write the destination and the last complete result may be lost: a
    /// result the destination holds is not copied out but given up (Lost) until the next
    /// `keepDestination`. One in the source or the copy's own pixels stays. VLE_NOT_READY when
    /// unbound.
    VLE_ERROR_CODE dropBeforeDestinationWrite();
    /// Copies `area` of the last complete result over the destination; nothing to copy while the
    /// destination holds it.
    VLE_ERROR_CODE restore(const Rect& area);

private:
    const DIBitmap* m_source = nullptr;
    DIBitmap* m_destination = nullptr;
    DIBitmap* m_own = nullptr;
    Holds m_holds = Holds::Nothing;
};

} // namespace VL
