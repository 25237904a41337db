#pragma once
// The colour gradient and its stops.
//
// Positions are reals 0..1. Each stop owns a clone of its colour source (a solid colour or a
// pattern) and a transition curve towards the next stop: a midpoint where the blend is half
// way and the gradient's sharpness, which turns the blend from linear (0) into a step (1).
// Lookups go through a 512-entry table that the gradient rebuilds when its stops, sharpness
// or depth change through its own operations; a midpoint or source changed directly on a
// stop takes effect at the next `rebuildLUT`.

#include "RgbPattern_u32.h"
#include "TUid.h"
#include "VLNumeric.h"
#include "W_Mutex.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace VL {

class GStop;

/// The transition of a stop towards the next one: weight 0 at the stop, 0.5 at the midpoint
/// (relative place 0.05..0.95 between the two stops), 1 at the next stop. Owned by its stop.
class GStopCurve {
public:
    explicit GStopCurve(const GStop* stop);

    double sharpness() const { return m_sharpness; }
    double midpoint() const { return m_midpoint; }
    /// Clamped to 0.05..0.95; NaN is ignored.
    void setMidpoint(double midpoint);
    /// Refits the curve for sharpness 0..1 (clamped; NaN counts as 0).
    void fit(double sharpness);
    /// Weight 0..1 of the next stop at position d; 0 without a next stop or outside the pair.
    /// A next stop at the same position as this one takes the whole weight.
    double weight(double d) const;

    const GStop* nextStop() const { return m_next; }

private:
    friend class GStop;
    friend class VLColorGradient;

    const GStop* m_stop;
    const GStop* m_next = nullptr;
    double m_sharpness = 0.0;
    double m_midpoint = 0.5;
    Fn::TParabola<double> m_parabola;
};

/// One stop of a gradient: a position 0..1, an owned clone of a colour source and the
/// transition curve towards the next stop. A stop without a source counts as a transparent
/// solid colour.
class GStop {
public:
    /// Position 0, no source, midpoint 0.5, sharpness 0.
    GStop();
    /// Position clamped to 0..1, a clone of the source.
    GStop(const RgbPattern_u32& source, double position);
    /// Position, a clone of the source, the curve's sharpness and midpoint; not the next stop.
    GStop(const GStop& other);
    GStop& operator=(const GStop& other);
    ~GStop();

    GStop* clone() const { return new GStop(*this); }

    double position() const { return m_position; }
    /// Owned by the stop; null for a stop without a source.
    const RgbPattern_u32* source() const { return m_source.get(); }
    RgbPattern_u32* source() { return m_source.get(); }
    /// Deletes the old source and keeps a clone of the new one.
    void setSource(const RgbPattern_u32& source);

    const GStopCurve& curve() const { return *m_curve; }
    double midpoint() const { return m_curve->midpoint(); }
    /// Clamped to 0.05..0.95; the gradient's table is not rebuilt.
    void setMidpoint(double midpoint) { m_curve->setMidpoint(midpoint); }

    /// True when the stop has no source or a solid one.
    bool isSolid() const { return !m_source || m_source->isSolid(); }
    /// The source's colour at its current position; transparent without a source.
    TRgbQuad<unsigned int> color() const;

private:
    friend class VLColorGradient;

    double m_position = 0.0;
    std::unique_ptr<RgbPattern_u32> m_source;
    std::unique_ptr<GStopCurve> m_curve;
};

/// A colour source that maps a level or a position 0..1 to a colour through an ordered list
/// of stops. The gradient owns its stops. Its mutex serialises setStartPosition,
/// setBitDepth, setSharpness, addStop, insertStop, nextStop, clearStops, assign and isEqual
/// (two-gradient operations lock both gradients in address order). Lookups, next,
/// setOpacity, setInverted, rebuildLUT and the accessors take no lock: a consumer that
/// samples while another thread edits works on a clone.
class VLColorGradient : public RgbPattern_u32 {
public:
    static constexpr int kTableSize = 512;

    /// One table entry: the pair of stops around its position and their weights (sum 512),
    /// with the blend cached when both stops are solid.
    struct LutEntry {
        const GStop* stopA = nullptr;
        const GStop* stopB = nullptr;
        int32_t weightA = kTableSize;
        int32_t weightB = 0;
        TRgbQuad<unsigned int> cache { 0, 0, 0, 0 };
        bool cacheValid = true;
    };

    static uint64_t staticClassId();

    /// Depth 16, sharpness 0, opacity 1, red (32768, 0, 0, 32768) at 0 fading to
    /// transparent red at 1.
    VLColorGradient();
    VLColorGradient(const VLColorGradient& other);
    VLColorGradient& operator=(const VLColorGradient& other);
    ~VLColorGradient() override;

    uint64_t classId() const override;
    /// Passed on to every stop's source.
    void setStartPosition(const TPoint2D<int>& position) override;
    void next() override;
    /// colorAt(0).
    void getColor(TRgbQuad<unsigned int>& out) const override;
    TRgbQuad<unsigned int> color() const override;
    bool isSolid() const override { return false; }
    /// Clamped to 0..1 (NaN gives 0); applied to alpha at lookup.
    void setOpacity(double opacity) override;
    double opacity() const override { return m_opacity.value; }

    /// `assign` from another gradient; any other source changes nothing.
    VLColorGradient& operator=(const RgbPattern_u32& source) override;
    /// Another gradient with the same stops (position, curve, source), sharpness, opacity and
    /// inversion; name, uid and depth are not compared.
    bool isEqual(const RgbPattern_u32& source) const override;
    VLColorGradient* clone() const override;
    /// Converts every stop's source to 8 or 16 bits and rebuilds the table; other depths
    /// are ignored.
    void setBitDepth(int depth) override;
    int bitDepth() const override { return m_bitDepth; }

    const char* name() const { return m_name.c_str(); }
    /// Null is ignored; a name equal to the stored one ignoring ASCII case is not stored.
    void setName(const char* name);
    const uint8_t* uid() const { return m_uid.bytes; }
    /// Copies 16 bytes; null is ignored.
    void setUid(const uint8_t* uid);
    bool isInverted() const { return m_inverted; }
    void setInverted(bool inverted) { m_inverted = inverted; }
    double sharpness() const { return m_sharpness; }
    /// Clamped to 0..1; refits every curve and rebuilds the table unless the value is
    /// unchanged (within 1e-6). NaN is ignored.
    void setSharpness(double sharpness);

    /// A new stop with a clone of the source at the position clamped to 0..1 (NaN gives 0).
    /// Owned by the gradient.
    GStop* addStop(const RgbPattern_u32& source, double position, bool rebuild);
    /// Takes ownership of the stop, places it at the position (after stops of equal
    /// position) and converts its source to the gradient's depth. Always true.
    bool insertStop(GStop* stop, double position, bool rebuild);
    /// The stop after the given one in order of position and, for equal positions, of
    /// insertion; the first stop for null; null at the end.
    const GStop* nextStop(const GStop* stop) const;
    void clearStops();
    int stopCount() const { return int(m_stops.size()); }

    /// Rebuilds the table from the stops; with fewer than two stops the table stays.
    void rebuildLUT();
    /// More than one stop.
    bool isValid() const { return m_stops.size() > 1; }

    /// Colour for a level on the depth's scale (0..255 or 0..32768; larger levels give the
    /// end of the scale).
    TRgbQuad<unsigned int> colorAt(unsigned int level) const;
    /// Colour at a position 0..1 (outside values are clamped, NaN reads position 0).
    TRgbQuad<unsigned int> colorAtPosition(double x) const;

    void assign(const VLColorGradient& other);

private:
    void insertStopLocked(GStop* stop, double position);
    void deleteStopsLocked();
    void setSharpnessLocked(double sharpness);
    void assignLocked(const VLColorGradient& other);
    bool isEqualLocked(const VLColorGradient& other) const;
    TRgbQuad<unsigned int> blend(const LutEntry& entry) const;
    void setEntry(int k, const GStop* a, const GStop* b, int32_t weightB);

    std::unique_ptr<LutEntry[]> m_table;
    std::string m_name;
    std::vector<GStop*> m_stops; ///< owned, ordered by position, then by insertion
    double m_sharpness = 0.0;
    VLSourceOpacity m_opacity;
    int32_t m_bitDepth = 16;
    mutable W_Mutex m_mutex;
    TUid<16> m_uid;
    bool m_inverted = false;
};

} // namespace VL
