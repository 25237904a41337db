#pragma once

#include "RgbPattern_u32.h"
#include "TUid.h"

#include <cstdint>
#include <string>
#include <vector>

namespace VL {

class DIBitmap;

/// A colour source that repeats an image tile over the plane at a scale of 0.1..10, with
/// wrap-around, optional blending between neighbouring rows and columns (12-bit fixed point)
/// and an opacity applied to alpha. The tile is kept at 16 bits (R, G, B, trailing
/// non-premultiplied alpha) with an 8-bit copy made on demand; both tiles are owned and
/// disposed through the application. No lock: the sampling position makes a pattern usable
/// by one consumer at a time; a consumer on another thread works on a clone, which shares
/// the tile pixels read-only. A pattern without a tile answers transparent colours.
class VLColorPattern : public RgbPattern_u32 {
public:
    static uint64_t staticClassId();

    /// Scale 1, smoothing on, zero uid, empty texts; with a source, `setImage(source, share)`.
    explicit VLColorPattern(
        const DIBitmap* source = nullptr, bool share = true, double opacity = 1.0);
    /// An empty pattern, then `assign` from the other (the tile pixels are shared).
    VLColorPattern(const VLColorPattern& other);
    VLColorPattern& operator=(const VLColorPattern& other);
    ~VLColorPattern() override;

    uint64_t classId() const override;
    /// Resolves row y of the tile into the row buffer; x is the first column to sample.
    void setStartPosition(const TPoint2D<int>& position) override;
    void next() override;
    void getColor(TRgbQuad<unsigned int>& out) const override;
    TRgbQuad<unsigned int> color() const override;
    bool isSolid() const override { return false; }
    /// Of tile8 when valid, else of tile16 when valid, else (0, 0).
    Size size() const override;
    void setOpacity(double opacity) override;
    double opacity() const override { return m_opacity.value; }

    /// `assign` from another pattern; any other source changes nothing.
    VLColorPattern& operator=(const RgbPattern_u32& source) override;
    /// Another pattern with equal scale, opacity, smoothing and uid (images and texts are
    /// not compared).
    bool isEqual(const RgbPattern_u32& source) const override;
    VLColorPattern* clone() const override;
    /// 8 makes the 8-bit copy of the tile when needed and samples it; 16 samples tile16.
    /// Nothing for other depths or a pattern without a tile.
    void setBitDepth(int depth) override;
    int bitDepth() const override;

    /// Takes a valid source as the new tile: shared as a view when `share` is set and the
    /// source already has the tile format, else copied and converted. An invalid source, or
    /// one that cannot be converted, changes nothing.
    void setImage(const DIBitmap* source, bool share);
    /// Shares the other's tile and takes its depth, uid, name, scale, opacity and smoothing
    /// (not its author and description). From a pattern without a tile, this one's tiles
    /// are dropped and all three texts are taken.
    void assign(const VLColorPattern& other);

    /// A valid tile, or no uid at all (a pattern that names an image it does not have is
    /// not valid).
    bool isValid() const;
    /// The preferred tile when valid, else the other when valid, else null. Owned by the
    /// pattern.
    const DIBitmap* getDIB(bool prefer8) const;

    double scale() const { return 1.0 / m_inverseScale; }
    /// Clamped to 0.1..10.
    void setScale(double scale);
    bool isSmooth() const { return m_smooth; }
    void setSmooth(bool smooth) { m_smooth = smooth; }

    const uint8_t* uid() const { return m_uid.bytes; }
    /// Copies 16 bytes; null is ignored.
    void setUid(const uint8_t* uid);

    const char* name() const { return m_name.c_str(); }
    const char* author() const { return m_author.c_str(); }
    const char* description() const { return m_description.c_str(); }
    /// Null is ignored; a text equal to the stored one ignoring ASCII case is not stored.
    void setName(const char* name);
    void setAuthor(const char* author);
    void setDescription(const char* description);

private:
    const DIBitmap* currentTile() const;
    void setScaleAndStep(double scale);
    void dropTiles();

    double m_inverseScale = 1.0;
    int32_t m_step = 4096;
    VLSourceOpacity m_opacity;
    DIBitmap* m_tile8 = nullptr;
    DIBitmap* m_tile16 = nullptr;
    bool m_using8 = false;
    std::string m_name;
    std::string m_author;
    std::string m_description;
    TUid<16> m_uid;
    int32_t m_x = 0;
    int32_t m_y = 0;
    /// The current row, one entry per tile column; its size is the tile width.
    std::vector<TRgbQuad<unsigned int>> m_row;
    bool m_smooth = true;
};

} // namespace VL
