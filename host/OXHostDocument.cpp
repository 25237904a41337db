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
    m_storage.assign(size_t(width) * size_t(height) * size_t(planes()) * size_t(depth / 8), 0);
}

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
