#pragma once
// The document the stand-in host edits: grey, RGB, CMYK or Lab at 8 or 16 bits, an optional
// transparency plane, and a selection. Samples are interleaved per pixel, colour planes first and
// the transparency plane last; they run 0..255 at 8 bits and 0..32768 at 16 bits, and are held
// in one byte each at 8 bits and two at 16, as a host holds them.

#include "OXHostColor.h"
#include "OXHostInterface.h"

#include <cstdint>
#include <cstring>
#include <vector>

/// Rectangle helpers over the interface's (top, left, bottom, right) form.
inline bool oxhostIsEmpty(const OXRect32& r) { return r.bottom <= r.top || r.right <= r.left; }
inline OXRect32 oxhostIntersect(const OXRect32& a, const OXRect32& b)
{
    OXRect32 r { a.top > b.top ? a.top : b.top, a.left > b.left ? a.left : b.left,
        a.bottom < b.bottom ? a.bottom : b.bottom, a.right < b.right ? a.right : b.right };
    return oxhostIsEmpty(r) ? OXRect32 {} : r;
}
inline bool operator==(const OXRect32& a, const OXRect32& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

/// The selection of a document: none (the whole image), a rectangle, or an 8-bit mask (255 =
/// selected) of the image's size. A floating selection is a mask the host hands over as
/// floating.
struct OXHostSelection {
    enum class Kind { None, Rect, Mask };
    Kind kind = Kind::None;
    OXRect32 rect {}; ///< for Kind::Rect
    std::vector<uint8_t> mask; ///< for Kind::Mask: width * height bytes, row by row
    bool floating = false;

    bool operator==(const OXHostSelection&) const = default;
};

/// A host document. Plain value; not thread-safe.
class OXHostDocument {
public:
    OXHostDocument() = default;
    /// Throws std::invalid_argument for a depth other than 8 or 16 or a size below 1 x 1.
    OXHostDocument(OXHostMode mode, int depth, int width, int height, bool transparency);

    OXHostMode mode() const { return m_mode; }
    int depth() const { return m_depth; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    bool hasTransparency() const { return m_transparency; }
    int colorPlanes() const { return oxhostColorPlanes(m_mode); }
    /// Colour planes plus the transparency plane.
    int planes() const { return colorPlanes() + (m_transparency ? 1 : 0); }
    int fullScale() const { return m_depth == 16 ? 32768 : 255; }
    /// The host's image mode: 1, 3, 4, 9 at 8 bits; 10, 11, 13, 12 at 16 bits.
    int16_t hostImageMode() const;

    uint16_t sample(int x, int y, int plane) const
    {
        const size_t i = index(x, y, plane);
        if (m_depth == 8)
            return m_storage[i];
        uint16_t v;
        std::memcpy(&v, m_storage.data() + 2 * i, sizeof v);
        return v;
    }
    /// At 8 bits a value above 255 keeps its low byte.
    void setSample(int x, int y, int plane, uint16_t value)
    {
        const size_t i = index(x, y, plane);
        if (m_depth == 8)
            m_storage[i] = uint8_t(value);
        else
            std::memcpy(m_storage.data() + 2 * i, &value, sizeof value);
    }
    /// Every sample in order, widened to 16 bits: a copy.
    std::vector<uint16_t> samples() const;
    /// The samples as held: one byte each at 8 bits, two (native byte order) at 16.
    const std::vector<uint8_t>& storage() const { return m_storage; }
    std::vector<uint8_t>& storage() { return m_storage; }

    OXHostSelection& selection() { return m_selection; }
    const OXHostSelection& selection() const { return m_selection; }
    /// The bounds of the selection: the rectangle, the mask's non-zero samples (empty for an
    /// empty mask), or the whole image.
    OXRect32 selectionBounds() const;
    /// The selection's mask value at a pixel: 255 inside, 0 outside.
    uint8_t maskValue(int x, int y) const;
    /// The mask values of `count` pixels of row y from column x on, into `out`.
    void maskRow(int x, int y, int count, uint8_t* out) const;

    bool operator==(const OXHostDocument&) const = default;

private:
    size_t index(int x, int y, int plane) const
    {
        return (size_t(y) * size_t(m_width) + size_t(x)) * size_t(planes()) + size_t(plane);
    }

    OXHostMode m_mode = OXHostMode::Rgb;
    int m_depth = 8;
    int m_width = 0;
    int m_height = 0;
    bool m_transparency = false;
    std::vector<uint8_t> m_storage;
    OXHostSelection m_selection;
};

/// What a run changed in a document, kept for putting it back: the document's samples in tiles of
/// `kSide` x `kSide` pixels, each kept the first time a write is about to reach it. A host keeps
/// only the tiles a filter writes, not a copy of the whole document. Plain value; not
/// thread-safe.
class OXHostTileUndo {
public:
    static constexpr int kSide = 256;

    /// Forgets what was kept and starts over for `doc`'s size and sample layout.
    void begin(const OXHostDocument& doc);
    /// Keeps every tile that `area` (clipped to the document) reaches and that is not kept yet.
    void keep(const OXHostDocument& doc, const OXRect32& area);
    /// Writes the kept tiles back into `doc`, which must be the document given to `begin`.
    void restore(OXHostDocument& doc) const;
    /// Forgets what was kept and gives its memory back.
    void clear();
    /// Bytes of samples kept.
    size_t keptBytes() const;

private:
    OXRect32 tileRect(int column, int row) const;

    int m_width = 0;
    int m_height = 0;
    int m_columns = 0;
    size_t m_pixelBytes = 0;
    /// Row by row; an empty tile is not kept.
    std::vector<std::vector<uint8_t>> m_tiles;
};
