#include "CEM_ActionsProvider.h"

#include "CEM_WorkingCopy.h"
#include "ExecutionRects_p.h"

#include "DIBitmap.h"
#include "EventListener.h"

#include <QRegion>

#include <algorithm>

namespace VL {

namespace {

    /// The piece lies within the valid area's extent along one axis and reaches beyond it on
    /// at most one side along the other: the valid area then grows by one rectangle.
    bool extendsOneSide(const QRect& piece, const QRect& valid)
    {
        if (valid.isEmpty())
            return false;
        const bool withinX = piece.left() >= valid.left() && piece.right() <= valid.right();
        const bool withinY = piece.top() >= valid.top() && piece.bottom() <= valid.bottom();
        const int beyondX = int(piece.left() < valid.left()) + int(piece.right() > valid.right());
        const int beyondY = int(piece.top() < valid.top()) + int(piece.bottom() > valid.bottom());
        return (withinX && beyondY <= 1) || (withinY && beyondX <= 1);
    }

} // namespace

CEM_ActionsProvider::CEM_ActionsProvider() = default;

CEM_ActionsProvider::~CEM_ActionsProvider() = default;

int64_t CEM_ActionsProvider::area(const QRect& rect)
{
    return rect.isEmpty() ? 0 : int64_t(rect.width()) * int64_t(rect.height());
}

bool CEM_ActionsProvider::rectAreaExceeds(const QRect& a, const QRect& b, int percent)
{
    const int64_t done = std::clamp(percent, 0, 100);
    const int64_t whole = area(a);
    return (whole - whole * done / 100) * 100 >= area(b) * kExtendThreshold;
}

bool CEM_ActionsProvider::bindImages(DIBitmap* destination, CEM_WorkingCopy* restoreCopy)
{
    reset();
    if (destination == nullptr || !destination->isValid())
        return false;
    const QRect bounds = toQRect(destination->getDibRect());
    if (restoreCopy != nullptr && restoreCopy->pixels() != nullptr
        && restoreCopy->destination() != destination)
        return false;
    m_destination = destination;
    m_restoreCopy = restoreCopy;
    m_bounds = bounds;
    return true;
}

void CEM_ActionsProvider::reset()
{
    m_validArea = QRect();
    m_currentPiece = QRect();
    m_bounds = QRect();
    m_listener = nullptr;
    m_destination = nullptr;
    m_restoreCopy = nullptr;
    m_currentMode = None;
    m_nextMode = None;
    m_requestedPiece = QRect();
}

bool CEM_ActionsProvider::prepareArea(
    EventListener* listener, const QRect& requested, bool replace, int percent, bool wholeOnly)
{
    m_nextMode = None;
    if (m_destination == nullptr)
        return false;
    QRect piece = wholeOnly ? m_bounds : requested.intersected(m_bounds);
    if (piece.isEmpty())
        return false;

    if (replace) {
        m_nextMode = Replace;
    } else {
        const bool pieceCurrent = !m_currentPiece.isNull();
        if (!pieceCurrent && m_validArea.contains(piece))
            return false;
        if (pieceCurrent && m_currentPiece.contains(piece)
            && !rectAreaExceeds(m_currentPiece, piece, percent))
            return false;
        m_nextMode = Replace;
        if (extendsOneSide(piece, m_validArea)) {
            if (pieceCurrent && m_validArea.united(m_currentPiece).contains(piece)
                && !rectAreaExceeds(m_currentPiece, piece, percent)) {
                m_nextMode = None;
                return false;
            }
            // The band between the valid area and the far edge of the piece, across the valid
            // area's whole extent: merged with the valid area it leaves a rectangle of rendered
            // pixels only, however narrow the piece or wide the gap before it.
            const QRect missing
                = (QRegion(piece.united(m_validArea)) - QRegion(m_validArea)).boundingRect();
            if (missing.isEmpty()) {
                // All valid already: nothing to render, and the running piece goes on.
                m_nextMode = None;
                return false;
            }
            if (area(missing) * 100 < area(piece) * kExtendThreshold) {
                piece = missing;
                m_nextMode = Extend;
            }
        }
    }
    m_listener = listener;
    m_requestedPiece = piece;
    return true;
}

bool CEM_ActionsProvider::beginPiece(const QRect& visible)
{
    m_currentMode = m_nextMode;
    if (m_currentMode == None)
        return false;
    if (m_currentMode == Replace) {
        if (hasRestoreCopy() && !m_validArea.isEmpty() && showsStalePixels(visible))
            restore(m_validArea);
        m_validArea = QRect();
    }
    m_currentPiece = m_requestedPiece;
    return true;
}

void CEM_ActionsProvider::endPiece(const QRect& visible)
{
    if (hasRestoreCopy() && !m_currentPiece.isNull() && showsStalePixels(visible))
        restore(m_currentPiece);
    m_currentPiece = QRect();
}

void CEM_ActionsProvider::finishPiece()
{
    if (m_currentMode == Extend)
        m_validArea = m_validArea.united(m_currentPiece);
    else if (m_currentMode == Replace)
        m_validArea = m_currentPiece;
    // Also after a render that lost the last complete result: this one is kept from now on.
    if (m_restoreCopy != nullptr && m_validArea == m_bounds)
        m_restoreCopy->keepDestination();
    m_currentPiece = QRect();
}

bool CEM_ActionsProvider::showsStalePixels(const QRect& visible) const
{
    // A view zoomed out beyond the document shows margins: only its part of the document counts.
    const QRect shown = visible.intersected(m_bounds);
    return !shown.isEmpty() && !m_validArea.contains(shown);
}

bool CEM_ActionsProvider::hasRestoreCopy() const
{
    return m_restoreCopy != nullptr && m_restoreCopy->pixels() != nullptr
        && m_destination != nullptr;
}

void CEM_ActionsProvider::restore(const QRect& area)
{
    const QRect clipped = area.intersected(m_bounds);
    if (clipped.isEmpty())
        return;
    // The bitmaps' own coordinates start at their view's corner.
    const Rect local = toFrameworkRect(clipped.translated(-m_bounds.topLeft()));
    if (m_restoreCopy->restore(local) != VLE_SUCCESS)
        return;
    if (m_listener != nullptr)
        m_listener->onArea(toFrameworkRect(clipped));
}

} // namespace VL
