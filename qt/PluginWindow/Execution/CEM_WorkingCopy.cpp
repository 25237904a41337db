/*
 * Tracks which bitmap holds the last complete result and copies it only when a render is about to
 * overwrite it. `m_holds` steers the methods, and `m_own` is set exactly while it is `Own`. One of
 * the two calls made before a write must precede each render, and `keepDestination` follows a
 * complete one.
 */
#include "CEM_WorkingCopy.h"

#include "DIBitmap.h"
#include "SharedImage.h"
#include "VLCreate.h"
#include "VLGeometry.h"

namespace VL {

CEM_WorkingCopy::CEM_WorkingCopy() = default;

CEM_WorkingCopy::~CEM_WorkingCopy() { release(); }

bool CEM_WorkingCopy::bind(const DIBitmap& source, DIBitmap& destination)
{
    release();
    if (!source.isValid() || !destination.isValid() || source.size() != destination.size())
        return false;
    m_source = &source;
    m_destination = &destination;
    m_holds = Holds::Source;
    // Renders write the destination: pixels it holds are no copy.
    if (source.getData() == destination.getData()) {
        // Set first, because `beforeDestinationWrite` copies only in this state; on success it
        // leaves `Own`.
        m_holds = Holds::Destination;
        if (beforeDestinationWrite() != VLE_SUCCESS) {
            release();
            return false;
        }
    }
    return true;
}

void CEM_WorkingCopy::release()
{
    if (m_own != nullptr)
        VL_DisposeComponent(m_own);
    m_own = nullptr;
    m_source = nullptr;
    m_destination = nullptr;
    m_holds = Holds::Nothing;
}

const DIBitmap* CEM_WorkingCopy::pixels() const
{
    switch (m_holds) {
    case Holds::Source:
        return m_source;
    case Holds::Destination:
        return m_destination;
    case Holds::Own:
        return m_own;
    case Holds::Nothing:
    case Holds::Lost:
        break;
    }
    return nullptr;
}

void CEM_WorkingCopy::keepDestination()
{
    if (m_holds == Holds::Nothing)
        return;
    // These pixels are an older result than the one the destination now holds.
    if (m_own != nullptr)
        VL_DisposeComponent(m_own);
    m_own = nullptr;
    m_holds = Holds::Destination;
}

VLE_ERROR_CODE CEM_WorkingCopy::beforeDestinationWrite()
{
    if (m_holds == Holds::Nothing)
        return VLE_NOT_READY;
    // A result in the source or in own pixels is out of the render's reach, and a lost one leaves
    // nothing to copy.
    if (m_holds != Holds::Destination)
        return VLE_SUCCESS;
    DIBitmap* own = VL_TryCreate(VL_CloneDIB, *m_destination, false).component;
    if (own == nullptr || !VL_CopyDibInBands(*own, *m_destination)) {
        if (own != nullptr)
            VL_DisposeComponent(own);
        return VLE_ALLOC_ERROR;
    }
    // Assigned only after clone and copy both succeeded, so a failure leaves the state unchanged.
    m_own = own;
    m_holds = Holds::Own;
    return VLE_SUCCESS;
}

VLE_ERROR_CODE CEM_WorkingCopy::dropBeforeDestinationWrite()
{
    if (m_holds == Holds::Nothing)
        return VLE_NOT_READY;
    if (m_holds == Holds::Destination)
        m_holds = Holds::Lost;
    return VLE_SUCCESS;
}

VLE_ERROR_CODE CEM_WorkingCopy::restore(const Rect& area)
{
    const DIBitmap* from = pixels();
    if (from == nullptr)
        return VLE_NOT_READY;
    if (from == m_destination)
        return VLE_SUCCESS;
    // `bind` required equal sizes, so one rectangle serves both bitmaps.
    return m_destination->copy(*from, &area, &area, nullptr);
}

} // namespace VL
