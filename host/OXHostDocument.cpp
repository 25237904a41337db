/*
 * Holds an image's pixels in one block of bytes, answers how strongly the selection covers a
 * pixel, and keeps copies of tiles for undo. Rows follow each other without padding, and the undo
 * code relies on that when it computes offsets. For an undo, `begin` takes the document's
 * measures, `keep` must run before an area is changed, and `restore` puts the kept tiles back. The
 * document's size, planes and depth must stay the same from `begin` to `restore`.
 */
#include "OXHostDocument.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

OXHostDocument::OXHostDocument(OXHostMode mode, int depth, int width, int height, bool transparency)
    : m_mode(mode)
    , m_depth(depth)
    , m_width(width)
    , m_height(height)
    , m_transparency(transparency)
{
    if (depth != 8 && depth != 16)
        throw std::invalid_argument("the depth must be 8 or 16 bits");
    if (width < 1 || height < 1)
        throw std::invalid_argument("the image must be at least 1 x 1 pixels");
    // The bytes start at zero. The factors are widened before multiplying so that large images do
    // not overflow int; 4 x 3 pixels with 3 planes at 16 bits take 4 * 3 * 3 * 2 = 72 bytes.
    m_storage.assign(size_t(width) * size_t(height) * size_t(planes()) * size_t(depth / 8), 0);
}

// Eight-bit samples are widened but not rescaled, so 255 stays 255. Sixteen-bit samples are copied
// byte for byte in the machine's own order.
std::vector<uint16_t> OXHostDocument::samples() const
{
    const size_t count = m_storage.size() / size_t(m_depth / 8);
    std::vector<uint16_t> all(count);
    if (m_depth == 8)
        std::copy(m_storage.begin(), m_storage.end(), all.begin());
    else if (count > 0)
        std::memcpy(all.data(), m_storage.data(), m_storage.size());
    return all;
}

int16_t OXHostDocument::hostImageMode() const
{
    const bool deep = m_depth == 16;
    switch (m_mode) {
    case OXHostMode::Grey:
        return deep ? OX_MODE_GREY16 : OX_MODE_GREY;
    case OXHostMode::Cmyk:
        return deep ? OX_MODE_CMYK64 : OX_MODE_CMYK;
    case OXHostMode::Lab:
        return deep ? OX_MODE_LAB48 : OX_MODE_LAB;
    case OXHostMode::Rgb:
        break;
    }
    return deep ? OX_MODE_RGB48 : OX_MODE_RGB;
}

// A rectangle is clipped to the image. A mask is scanned for non-zero pixels, so even a value of 1
// widens the bounds.
OXRect32 OXHostDocument::selectionBounds() const
{
    const OXRect32 whole { 0, 0, m_height, m_width };
    switch (m_selection.kind) {
    case OXHostSelection::Kind::None:
        return whole;
    case OXHostSelection::Kind::Rect:
        return oxhostIntersect(m_selection.rect, whole);
    case OXHostSelection::Kind::Mask:
        break;
    }
    // Starts inside out so that the first selected pixel sets all four sides. Bottom and right are
    // exclusive: a lone pixel at x 5, y 2 gives top 2, left 5, bottom 3, right 6. With no such
    // pixel the bounds stay inverted and become the zero rectangle.
    OXRect32 bounds { m_height, m_width, 0, 0 };
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            if (maskValue(x, y) != 0) {
                bounds.top = std::min(bounds.top, y);
                bounds.left = std::min(bounds.left, x);
                bounds.bottom = std::max(bounds.bottom, y + 1);
                bounds.right = std::max(bounds.right, x + 1);
            }
    return oxhostIsEmpty(bounds) ? OXRect32 {} : bounds;
}

// For a mask, x must lie within the image's width, since a larger x would land in the next row.
// Pixels past the end of a short mask count as unselected.
uint8_t OXHostDocument::maskValue(int x, int y) const
{
    switch (m_selection.kind) {
    case OXHostSelection::Kind::None:
        return 255;
    case OXHostSelection::Kind::Rect: {
        const OXRect32& r = m_selection.rect;
        return (y >= r.top && y < r.bottom && x >= r.left && x < r.right) ? 255 : 0;
    }
    case OXHostSelection::Kind::Mask:
        break;
    }
    const size_t i = size_t(y) * size_t(m_width) + size_t(x);
    return i < m_selection.mask.size() ? m_selection.mask[i] : 0;
}

// Gives the same values as `maskValue` for `count` pixels from x on, but fills runs at once where
// there is no mask.
void OXHostDocument::maskRow(int x, int y, int count, uint8_t* out) const
{
    if (count <= 0)
        return;
    switch (m_selection.kind) {
    case OXHostSelection::Kind::None:
        std::memset(out, 255, size_t(count));
        return;
    case OXHostSelection::Kind::Rect: {
        // 255 on the columns the rectangle covers in this row, 0 elsewhere.
        const OXRect32& r = m_selection.rect;
        std::memset(out, 0, size_t(count));
        if (y >= r.top && y < r.bottom) {
            // For x 5, count 10 and a rectangle from column 10 to 20, `from` is 10 and `to` is 15,
            // so out[5] to out[9] become 255.
            const int from = std::max(x, r.left);
            const int to = std::min(x + count, r.right);
            if (to > from)
                std::memset(out + (from - x), 255, size_t(to - from));
        }
        return;
    }
    case OXHostSelection::Kind::Mask:
        break;
    }
    for (int i = 0; i < count; ++i)
        out[i] = maskValue(x + i, y);
}

void OXHostTileUndo::begin(const OXHostDocument& doc)
{
    clear();
    m_width = doc.width();
    m_height = doc.height();
    m_pixelBytes = size_t(doc.planes()) * size_t(doc.depth() / 8);
    // Rounds up, so a width of kSide + 1 gives two columns. The tiles start empty, which means
    // "not kept yet".
    m_columns = (m_width + kSide - 1) / kSide;
    m_tiles.resize(size_t(m_columns) * size_t((m_height + kSide - 1) / kSide));
}

// Tiles in the last column and row are cut at the image's edge, so their row length can be
// shorter.
OXRect32 OXHostTileUndo::tileRect(int column, int row) const
{
    return OXRect32 { row * kSide, column * kSide, std::min((row + 1) * kSide, m_height),
        std::min((column + 1) * kSide, m_width) };
}

void OXHostTileUndo::keep(const OXHostDocument& doc, const OXRect32& area)
{
    const OXRect32 clipped = oxhostIntersect(area, OXRect32 { 0, 0, m_height, m_width });
    if (oxhostIsEmpty(clipped))
        return;
    const size_t docRowBytes = size_t(m_width) * m_pixelBytes;
    // The - 1 is there because bottom and right are exclusive: an area ending exactly on a tile
    // border does not touch the next tile.
    for (int row = clipped.top / kSide; row <= (clipped.bottom - 1) / kSide; ++row) {
        for (int column = clipped.left / kSide; column <= (clipped.right - 1) / kSide; ++column) {
            std::vector<uint8_t>& tile = m_tiles[size_t(row) * size_t(m_columns) + size_t(column)];
            // The first copy must stand: by a later call the tile may already have been changed,
            // and copying it again would lose the original pixels.
            if (!tile.empty())
                continue;
            const OXRect32 r = tileRect(column, row);
            const size_t rowBytes = size_t(r.right - r.left) * m_pixelBytes;
            tile.resize(rowBytes * size_t(r.bottom - r.top));
            for (int y = r.top; y < r.bottom; ++y)
                std::memcpy(tile.data() + size_t(y - r.top) * rowBytes,
                    doc.storage().data() + size_t(y) * docRowBytes + size_t(r.left) * m_pixelBytes,
                    rowBytes);
        }
    }
}

// Writes back whole tiles, including pixels outside the areas given to `keep`. The copies are not
// dropped, so it can be repeated until `clear` or `begin`.
void OXHostTileUndo::restore(OXHostDocument& doc) const
{
    const size_t docRowBytes = size_t(m_width) * m_pixelBytes;
    for (int row = 0; size_t(row) * size_t(m_columns) < m_tiles.size(); ++row) {
        for (int column = 0; column < m_columns; ++column) {
            const std::vector<uint8_t>& tile
                = m_tiles[size_t(row) * size_t(m_columns) + size_t(column)];
            if (tile.empty())
                continue;
            const OXRect32 r = tileRect(column, row);
            const size_t rowBytes = size_t(r.right - r.left) * m_pixelBytes;
            for (int y = r.top; y < r.bottom; ++y)
                std::memcpy(
                    doc.storage().data() + size_t(y) * docRowBytes + size_t(r.left) * m_pixelBytes,
                    tile.data() + size_t(y - r.top) * rowBytes, rowBytes);
        }
    }
}

void OXHostTileUndo::clear()
{
    // Swapping with an empty vector frees the memory, which `clear()` on the vector need not do.
    std::vector<std::vector<uint8_t>>().swap(m_tiles);
    m_width = m_height = m_columns = 0;
    m_pixelBytes = 0;
}

// Counts the pixel bytes held, not the vectors' own overhead; tiles not kept add 0.
size_t OXHostTileUndo::keptBytes() const
{
    size_t bytes = 0;
    for (const std::vector<uint8_t>& tile : m_tiles)
        bytes += tile.size();
    return bytes;
}
