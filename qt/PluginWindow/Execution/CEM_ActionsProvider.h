#pragma once
// Rectangles here are QRects with inclusive corners in the destination's coordinates; a null
// QRect, (0, 0, -1, -1), means none. Areas are counted in 64 bits: a piece of a few tens of
// megapixels times 150 does not fit an int.

#include <QRect>

#include <cstdint>

namespace VL {

class CEM_WorkingCopy;
class DIBitmap;
class EventListener;

/// The rectangle bookkeeping of the execution manager: which part of the destination holds the
/// result of the current settings (the valid area), which piece is being rendered, and how a
/// new request becomes a piece (extend the valid area or replace it). Stale pixels are put back
/// from a restore copy (the manager's working copy) and reported to the request's listener. Not
/// locked: the manager calls it under its own mutex. The destination and the restore copy are not
/// owned.
class CEM_ActionsProvider {
public:
    enum Mode { Extend = 0, Replace = 1, None = 2 };

    /// A piece whose size is at least this percentage of the request is rendered in its place.
    static constexpr int64_t kExtendThreshold = 150;

    CEM_ActionsProvider();
    virtual ~CEM_ActionsProvider();

    /// Makes the planned piece current. Replace first puts the restore copy back over the valid
    /// area when the part of the document that `visible` shows is not wholly valid (the user
    /// would see stale pixels otherwise) and forgets the valid area. False when nothing was
    /// planned.
    virtual bool beginPiece(const QRect& visible);
    /// A render ended without result: its piece gets the restore copy back when the part of the
    /// document that `visible` shows is not wholly valid, and no piece is current any more.
    virtual void endPiece(const QRect& visible);
    /// A render succeeded: its piece joins the valid area (extend) or becomes it (replace). Once
    /// the whole destination is valid it is kept as the new restore copy (`keepDestination`).
    virtual void finishPiece();

    /// Binds the destination and the restore copy (may be null); a bound restore copy must be
    /// bound to this destination. False, with the provider reset, otherwise.
    bool bindImages(DIBitmap* destination, CEM_WorkingCopy* restoreCopy);
    /// Forgets the images and every rectangle.
    void reset();
    /// Plans the piece for a request: the bounds for `wholeOnly`, else the requested rectangle
    /// within them, reduced to what is missing when that extends the valid area cheaply. False
    /// when there is nothing to render or the current piece already covers the request.
    bool prepareArea(
        EventListener* listener, const QRect& requested, bool replace, int percent, bool wholeOnly);
    /// Forgets the current piece (a planned launch was called off).
    void clearCurrentPiece() { m_currentPiece = QRect(); }

    /// Whether the part of `a` still to do (`percent` of it done) is at least 1.5 times `b`.
    static bool rectAreaExceeds(const QRect& a, const QRect& b, int percent);
    /// Pixels of a rectangle; 0 when it is empty.
    static int64_t area(const QRect& rect);

    const QRect& validArea() const { return m_validArea; }
    const QRect& currentPiece() const { return m_currentPiece; }
    const QRect& bounds() const { return m_bounds; }
    Mode currentMode() const { return m_currentMode; }

private:
    bool hasRestoreCopy() const;
    /// Part of the document that `visible` shows lies outside the valid area.
    bool showsStalePixels(const QRect& visible) const;
    /// Copies the restore copy over `area` of the destination and reports it.
    void restore(const QRect& area);

    QRect m_validArea;
    QRect m_currentPiece;
    QRect m_bounds;
    EventListener* m_listener = nullptr;
    DIBitmap* m_destination = nullptr;
    CEM_WorkingCopy* m_restoreCopy = nullptr;
    Mode m_currentMode = None;
    Mode m_nextMode = None;
    QRect m_requestedPiece;
};

} // namespace VL
