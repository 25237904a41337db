/*
 * Supplies pixel colours from a repeating image tile, with scale, opacity and optional smoothing
 * between neighbouring tile pixels. setImage builds a 16-bit RGBA tile by sharing the source's
 * buffer or copying it, and setBitDepth can derive an 8-bit one from that. To paint,
 * setStartPosition blends one scaled tile row into m_row and applies opacity, color samples that
 * row at the current column, and next moves one column on. A change of depth or opacity reaches
 * m_row at the next setStartPosition.
 */
#include "VLColorPattern.h"

#include "DIBitmap.h"
#include "PixelFormat.h"
#include "VLAsciiText.h"
#include "VLCreate.h"
#include "VLNumeric.h"

#include <cmath>
#include <cstring>

namespace VL {

namespace {

    constexpr int kFixedShift = 12; // columns and rows advance in 1/4096 of a tile pixel
    constexpr int32_t kFixedOne = 1 << kFixedShift;

    /// v mod n in 0..n-1, also for negative v.
    int32_t wrapIndex(int64_t v, int32_t n)
    {
        // The % operator keeps the sign of the dividend, so -1 % 5 is -1 and is lifted to 4. n
        // must be above 0.
        const int64_t r = v % n;
        return int32_t(r < 0 ? r + n : r);
    }

    /// step * v + offset in 32-bit two's-complement arithmetic: far positions wrap the way the
    /// fixed-point position does, without signed overflow.
    int32_t fixedPosition(int32_t step, int32_t v, int32_t offset)
    {
        return int32_t(uint32_t(step) * uint32_t(v) + uint32_t(offset));
    }

    // Nulling the caller's pointer lets the same member be passed here again without a second
    // disposal.
    void disposeTile(DIBitmap*& tile)
    {
        if (tile)
            VL_DisposeComponent(tile);
        tile = nullptr;
    }

    bool usable(const DIBitmap* tile) { return tile && tile->isValid(); }

    /// Full-scale alpha in every pixel of a 16-bit R, G, B, A tile.
    void makeOpaque(DIBitmap& tile)
    {
        for (int32_t y = 0; y < tile.height(); ++y) {
            auto* p = reinterpret_cast<uint16_t*>(tile.pixelAddress(y, 0));
            for (int32_t x = 0; x < tile.width(); ++x)
                p[4 * x + 3] = 32768;
        }
    }

    /// The tile format of `depth`: R, G, B with trailing straight alpha.
    PixelFormat* newTileFormat(uint8_t depth)
    {
        return VL_CreatePixelFormat(VLE_DIB_MODE_RGB, depth, true, false, true);
    }

    void setText(std::string& stored, const char* text)
    {
        // A null text means no change, not an empty string.
        if (text && !asciiEqualNoCase(stored, text))
            stored = text;
    }

    /// c0 + (c1 - c0) * f / 4096 with an arithmetic shift, f in 0..4095.
    unsigned mixFixed(unsigned c0, unsigned c1, int32_t f)
    {
        // The signed casts matter when c1 is below c0: from 200 to 100 with f = 2048 the product
        // is -204800, which shifts to -50 and gives 150. Channels up to 32768 keep the product
        // within 32 bits.
        return unsigned(int32_t(c0) + (((int32_t(c1) - int32_t(c0)) * f) >> kFixedShift));
    }

    template <typename Element>
    void blendRows(const DIBitmap& tile, int32_t row0, int32_t row1, int32_t f,
        std::vector<TRgbQuad<unsigned int>>& out)
    {
        // Element must match the tile's depth, and out must hold one entry per tile column: the
        // loop advances four elements per entry and does no bounds check.
        const auto* p0 = reinterpret_cast<const Element*>(tile.pixelAddress(row0, 0));
        const auto* p1 = reinterpret_cast<const Element*>(tile.pixelAddress(row1, 0));
        for (TRgbQuad<unsigned int>& q : out) {
            q = { mixFixed(p0[0], p1[0], f), mixFixed(p0[1], p1[1], f), mixFixed(p0[2], p1[2], f),
                mixFixed(p0[3], p1[3], f) };
            p0 += 4;
            p1 += 4;
        }
    }

} // namespace

uint64_t VLColorPattern::staticClassId()
{
    static const uint64_t id = VL_NextClassId();
    return id;
}

VLColorPattern::VLColorPattern(const DIBitmap* source, bool share, double opacity)
{
    // setImage reports no failure, so a source it cannot use leaves the pattern without a tile,
    // and color then answers all zeros.
    if (source)
        setImage(source, share);
    setOpacity(opacity);
}

VLColorPattern::VLColorPattern(const VLColorPattern& other)
    : RgbPattern_u32(other)
{
    // assign may dispose of existing tiles, so the members must already hold their initial values
    // when it runs.
    assign(other);
}

VLColorPattern& VLColorPattern::operator=(const VLColorPattern& other)
{
    assign(other);
    return *this;
}

VLColorPattern::~VLColorPattern() { dropTiles(); }

uint64_t VLColorPattern::classId() const { return staticClassId(); }

const DIBitmap* VLColorPattern::currentTile() const { return m_using8 ? m_tile8 : m_tile16; }

void VLColorPattern::setStartPosition(const TPoint2D<int>& position)
{
    m_x = position.x();
    m_y = position.y();
    const DIBitmap* tile = currentTile();
    if (!usable(tile))
        return;
    const int32_t w = tile->width();
    const int32_t h = tile->height();
    if (w != int32_t(m_row.size()))
        return; // the row buffer always matches the tile it was made for
    const bool eight = m_using8;

    // No blend is needed at scale 1, where rows line up with the tile, or without smoothing. At
    // scale 2 unsmoothed, y = 3 gives 1.5 and so row 1.
    if (std::fabs(m_inverseScale - 1.0) < 1e-6 || !m_smooth) {
        const int32_t row = wrapIndex(int64_t(std::trunc(m_y * m_inverseScale)), h);
        // One row with weight 0 on the other: the stored channels unchanged.
        if (eight)
            blendRows<uint8_t>(*tile, row, row, 0, m_row);
        else
            blendRows<uint16_t>(*tile, row, row, 0, m_row);
    } else {
        // Half a step ahead before splitting: row y covers the tile from y * step to
        // (y + 1) * step, and its centre decides the blend.
        const int32_t e = fixedPosition(m_step, m_y, kFixedOne / 2);
        // At scale 2 the step is 2048: y = 2 gives e = 6144, so rows 1 and 2 are mixed with f =
        // 2048, half each. The arithmetic shift floors a negative e, which matches f staying in
        // 0..4095.
        const int32_t r0 = wrapIndex(e >> kFixedShift, h);
        const int32_t r1 = wrapIndex(int64_t(e >> kFixedShift) + 1, h);
        const int32_t f = e & (kFixedOne - 1);
        if (eight)
            blendRows<uint8_t>(*tile, r0, r1, f, m_row);
        else
            blendRows<uint16_t>(*tile, r0, r1, f, m_row);
    }

    // Opacity goes into the row's alpha once here, not per pixel in color. The row has just been
    // refilled from the tile, so repeated calls do not compound it.
    if (std::fabs(m_opacity.value - 1.0) >= 1e-6) {
        for (TRgbQuad<unsigned int>& q : m_row)
            q.a = eight ? m_opacity.apply8(q.a) : m_opacity.apply16(q.a);
    }
}

// Unsigned addition lets the column wrap past the largest int without signed overflow.
void VLColorPattern::next() { m_x = int32_t(uint32_t(m_x) + 1u); }

TRgbQuad<unsigned int> VLColorPattern::color() const
{
    const int32_t w = int32_t(m_row.size());
    if (w == 0)
        return { 0, 0, 0, 0 };
    // With a step of 2048 and m_x = 3 this is 6144: column 1 and fraction 2048.
    const int32_t a = fixedPosition(m_step, m_x, 0);
    const int32_t column = wrapIndex(a >> kFixedShift, w);
    const TRgbQuad<unsigned int>& c0 = m_row[size_t(column)];
    if (!m_smooth)
        return c0;
    // The last column blends into the first, so the tile repeats without a seam.
    const TRgbQuad<unsigned int>& c1 = m_row[column + 1 == w ? 0 : size_t(column) + 1];
    const int32_t f = a & (kFixedOne - 1);
    return { mixFixed(c0.r, c1.r, f), mixFixed(c0.g, c1.g, f), mixFixed(c0.b, c1.b, f),
        mixFixed(c0.a, c1.a, f) };
}

void VLColorPattern::getColor(TRgbQuad<unsigned int>& out) const { out = color(); }

Size VLColorPattern::size() const
{
    // The 8-bit tile is created with the size of the 16-bit one, so it does not matter which is
    // asked first.
    if (usable(m_tile8))
        return m_tile8->size();
    if (usable(m_tile16))
        return m_tile16->size();
    return Size(0, 0);
}

void VLColorPattern::setOpacity(double opacity) { m_opacity.set(opacity); }

VLColorPattern& VLColorPattern::operator=(const RgbPattern_u32& source)
{
    if (const VLColorPattern* other = VL_SourceCast<VLColorPattern>(&source))
        assign(*other);
    return *this;
}

bool VLColorPattern::isEqual(const RgbPattern_u32& source) const
{
    const VLColorPattern* other = VL_SourceCast<VLColorPattern>(&source);
    // Images are compared by uid, not by pixels; name, author, description, position and depth do
    // not count.
    return other && VL_RealEqual(m_inverseScale, other->m_inverseScale)
        && VL_RealEqual(m_opacity.value, other->m_opacity.value) && m_smooth == other->m_smooth
        && m_uid == other->m_uid;
}

VLColorPattern* VLColorPattern::clone() const
{
    // Starts without an image and lets assign take over the tile; the caller owns the copy.
    auto* copy = new VLColorPattern(nullptr, true, 1.0);
    copy->assign(*this);
    return copy;
}

void VLColorPattern::setBitDepth(int depth)
{
    if (!isValid() || !usable(m_tile16))
        return;
    // Going back to 16 keeps the 8-bit tile, so a later return to 8 needs no second conversion.
    // Depths other than 8 and 16 change nothing.
    if (depth == 16) {
        m_using8 = false;
    } else if (depth == 8) {
        if (!usable(m_tile8)) {
            disposeTile(m_tile8);
            PixelFormat* format = newTileFormat(8);
            if (!format)
                return;
            DIBitmap* tile = VL_CreateDIB(m_tile16->size(), format, nullptr, nullptr, 0, true);
            VL_DisposeComponent(format);
            if (!tile)
                return;
            // m_tile8 is set after the copy has succeeded, so a failure leaves m_using8 as it was.
            if (tile->copy(*m_tile16, nullptr, nullptr, nullptr) != 0) {
                VL_DisposeComponent(tile);
                return;
            }
            m_tile8 = tile;
        }
        m_using8 = true;
    }
}

// A pattern without any tile answers 8.
int VLColorPattern::bitDepth() const { return m_using8 || (!m_tile8 && !m_tile16) ? 8 : 16; }

void VLColorPattern::setImage(const DIBitmap* source, bool share)
{
    if (!usable(source))
        return;
    PixelFormat* format = newTileFormat(16);
    if (!format)
        return;
    const PixelFormat* sourceFormat = source->getPixelFormat();
    // Sharing needs a source that already has the tile's 16-bit format; otherwise share is ignored
    // and the pixels are copied into a separate tile.
    const bool asView = share && sourceFormat && format->equals(*sourceFormat, false);
    DIBitmap* tile = VL_CreateDIB(source->size(), format, nullptr, nullptr, 0, !asView);
    VL_DisposeComponent(format);
    if (!tile)
        return;
    // A view only reads the source's pixels; attach takes a non-const bitmap for its own
    // bookkeeping of the shared buffer.
    const VLE_ERROR_CODE result = asView ? tile->attach(const_cast<DIBitmap&>(*source), nullptr)
                                         : tile->copy(*source, nullptr, nullptr, nullptr);
    // The old image is still in place here, so a failed attach or copy leaves the pattern
    // unchanged.
    if (result != 0) {
        VL_DisposeComponent(tile);
        return;
    }
    // The converter leaves an alpha the source does not have as the target held it: a
    // source without alpha is opaque.
    if (!asView && sourceFormat && !sourceFormat->hasAlpha())
        makeOpaque(*tile);

    // This also drops the 8-bit tile, which came from the previous image, and returns the depth to
    // 16. The zeroed row reads as transparent until setStartPosition fills it.
    dropTiles();
    m_tile16 = tile;
    m_x = m_y = 0;
    m_row.assign(size_t(tile->width()), TRgbQuad<unsigned int> { 0, 0, 0, 0 });
}

void VLColorPattern::dropTiles()
{
    disposeTile(m_tile8);
    disposeTile(m_tile16);
    m_using8 = false;
}

void VLColorPattern::assign(const VLColorPattern& other)
{
    if (&other == this)
        return;
    if (usable(other.m_tile16)) {
        setImage(other.m_tile16, true);
        // Has to follow setImage, which resets the depth to 16.
        setBitDepth(other.m_using8 ? 8 : 16);
    } else {
        // Nothing to share: the copy must not keep an image the other does not have.
        dropTiles();
        m_row.clear();
        setText(m_author, other.m_author.c_str());
        setText(m_description, other.m_description.c_str());
    }
    m_uid = other.m_uid;
    setText(m_name, other.m_name.c_str());
    // Going through the scale recomputes m_step together with m_inverseScale, so the two keep
    // matching.
    setScaleAndStep(1.0 / other.m_inverseScale);
    setOpacity(other.m_opacity.value);
    m_smooth = other.m_smooth;
}

bool VLColorPattern::isValid() const
{
    return usable(m_tile16) || usable(m_tile8) || m_uid.isNull();
}

const DIBitmap* VLColorPattern::getDIB(bool prefer8) const
{
    const DIBitmap* preferred = prefer8 ? m_tile8 : m_tile16;
    const DIBitmap* other = prefer8 ? m_tile16 : m_tile8;
    // The pattern keeps ownership; the pointer goes stale once the pattern drops its tiles.
    if (usable(preferred))
        return preferred;
    return usable(other) ? other : nullptr;
}

void VLColorPattern::setScale(double scale)
{
    // A NaN scale is ignored and the previous one stays.
    if (!std::isnan(scale))
        setScaleAndStep(scale);
}

void VLColorPattern::setScaleAndStep(double scale)
{
    // Clamping keeps the divisor away from zero: a scale of 0 becomes 0.1, with a step of 40960.
    // Scale 2 gives an inverse of 0.5 and a step of 2048.
    const double s = VL_RealClamp(scale, 0.1, 10.0);
    m_inverseScale = 1.0 / s;
    m_step = VL_RealRound(kFixedOne * m_inverseScale);
}

void VLColorPattern::setUid(const uint8_t* uid)
{
    // uid must point to at least as many bytes as m_uid holds; null leaves the id unchanged.
    if (uid)
        std::memcpy(m_uid.bytes, uid, sizeof m_uid.bytes);
}

void VLColorPattern::setName(const char* name) { setText(m_name, name); }

void VLColorPattern::setAuthor(const char* author) { setText(m_author, author); }

void VLColorPattern::setDescription(const char* description)
{
    setText(m_description, description);
}

} // namespace VL
