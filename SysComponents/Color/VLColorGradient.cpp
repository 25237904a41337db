/*
 * Turns a level or a position into a colour by blending two neighbouring stops of an ordered list.
 * Edits keep the list sorted and each curve linked to the stop after it; rebuildLUT then samples
 * the curves into a table of stop pairs and weights. A lookup picks an entry, blends it or takes
 * its cached colour, and applies the opacity to alpha last. Methods ending in Locked expect the
 * caller to hold the mutex. The table points into the stops, so deleting them must also reset it.
 */
#include "VLColorGradient.h"

#include "MutexLocker.h"
#include "VLAsciiText.h"
#include "VLColorPattern.h"
#include "VLSolidColor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace VL {

namespace {

    constexpr int kLastEntry = VLColorGradient::kTableSize - 1;
    constexpr double kMinMidpoint = 0.05;
    constexpr double kMaxMidpoint = 0.95;

    /// Clamped to 0..1; NaN gives 0 so that it can never break the order of the stops.
    double unitClamp(double x) { return std::isnan(x) ? 0.0 : VL_RealClamp(x, 0.0, 1.0); }

    /// The colour of a stop whose source is solid for comparison: a solid colour's channels,
    /// transparent for a stop without a source; false for any other source.
    bool solidChannels(const GStop& stop, TRgbQuad<unsigned int>& out)
    {
        // A missing source reads as four zero channels, so such a stop equals one with a solid
        // colour of zeros.
        if (!stop.source()) {
            out = { 0, 0, 0, 0 };
            return true;
        }
        if (const VLSolidColor* solid = VL_SourceCast<VLSolidColor>(stop.source())) {
            out = solid->color();
            return true;
        }
        return false;
    }

    bool sameQuad(const TRgbQuad<unsigned int>& p, const TRgbQuad<unsigned int>& q)
    {
        return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
    }

    bool sameStop(const GStop& s, const GStop& t)
    {
        if (!VL_RealEqual(s.position(), t.position())
            || !VL_RealEqual(s.curve().sharpness(), t.curve().sharpness())
            || !VL_RealEqual(s.curve().midpoint(), t.curve().midpoint()))
            return false;
        const VLColorPattern* ps = VL_SourceCast<VLColorPattern>(s.source());
        const VLColorPattern* pt = VL_SourceCast<VLColorPattern>(t.source());
        // Once either source is a pattern, both must be; a pattern never equals a solid colour.
        if (ps || pt)
            return ps && pt && ps->isEqual(*pt);
        TRgbQuad<unsigned int> cs {};
        TRgbQuad<unsigned int> ct {};
        return solidChannels(s, cs) && solidChannels(t, ct) && sameQuad(cs, ct);
    }

    /// Locks two gradients' mutexes in address order, so that two threads working on the
    /// same pair in opposite roles cannot block each other.
    class PairLock {
    public:
        // The members are initialised in the order they are declared, so the lower address is
        // locked first whichever way round the arguments come. std::less gives a total order even
        // for unrelated pointers. The callers deal with a gradient paired with itself beforehand,
        // so the two mutexes differ.
        PairLock(W_Mutex& a, W_Mutex& b)
            : m_first(std::less<const W_Mutex*>()(&a, &b) ? a : b)
            , m_second(std::less<const W_Mutex*>()(&a, &b) ? b : a)
        {
        }

    private:
        MutexLocker m_first;
        MutexLocker m_second;
    };

} // namespace

// ---- GStopCurve ------------------------------------------------------------------------

GStopCurve::GStopCurve(const GStop* stop)
    : m_stop(stop)
{
    // Sharpness 0 gives the parabola a = 0, b = 1, a straight line, so a new curve blends
    // linearly.
    fit(0.0);
}

void GStopCurve::setMidpoint(double midpoint)
{
    if (!std::isnan(midpoint))
        m_midpoint = VL_RealClamp(midpoint, kMinMidpoint, kMaxMidpoint);
}

void GStopCurve::fit(double sharpness)
{
    m_sharpness = unitClamp(sharpness);
    // Near 1 the divisor below approaches zero. The old parabola stays in place, and weight tests
    // the same 0.001 limit before it would read it, so the two limits must match.
    if (std::fabs(m_sharpness - 1.0) < 0.001)
        return; // a step: no parabola
    // Through (0, 0), (0.5 + s/2, 0.5 - s/2) and (1, 1).
    const double a = 4.0 * m_sharpness / (1.0 - m_sharpness * m_sharpness);
    // With s = 0.5, a is 8/3 and b is -5/3: the curve passes through (0.75, 0.25) but falls to
    // -0.25 at 0.25. That dip is why weight clamps the value.
    m_parabola.set(a, 1.0 - a, 0.0);
}

double GStopCurve::weight(double d) const
{
    if (!m_next)
        return 0.0;
    const double pA = m_stop->position();
    const double pB = m_next->position();
    if (d < pA || d > pB)
        return 0.0;
    // The range test above has passed, so this is reached when d and both positions are equal; it
    // also keeps the division below from dividing by zero.
    if (pB <= pA)
        return 1.0; // two stops at one position: the later one takes over there
    const double t = (d - pA) / (pB - pA);
    const double m = m_midpoint;
    if (std::fabs(m_sharpness - 1.0) < 0.001)
        return t < m ? 0.0 : 1.0;
    // Each side of the midpoint is stretched to 0..1 and supplies half of the weight. With m =
    // 0.25 and sharpness 0, t = 0.125 gives 0.5 / 2 = 0.25. The limits on the midpoint keep m and
    // 1 - m away from zero.
    if (t < m)
        return VL_RealClamp(m_parabola.value(t / m), 0.0, 1.0) / 2.0;
    // The second half is the first one turned about the midpoint: with m = 0.25 and sharpness 0, t
    // = 0.625 gives 1 - 0.5 / 2 = 0.75. At t = m the result is 0.5, where the first half ends.
    return 1.0 - VL_RealClamp(m_parabola.value(1.0 - (t - m) / (1.0 - m)), 0.0, 1.0) / 2.0;
}

// ---- GStop -----------------------------------------------------------------------------

GStop::GStop()
    : m_curve(std::make_unique<GStopCurve>(this))
{
}

GStop::GStop(const RgbPattern_u32& source, double position)
    : m_position(unitClamp(position))
    , m_source(source.clone())
    , m_curve(std::make_unique<GStopCurve>(this))
{
}

// The curve must exist before the assignment, which writes through it. It is a new one because a
// curve points back to its own stop and reads the position from there.
GStop::GStop(const GStop& other)
    : m_curve(std::make_unique<GStopCurve>(this))
{
    *this = other;
}

// The link to the next stop is left as it was, since it describes a place in one gradient's list;
// insertStopLocked sets it when the stop joins a list.
GStop& GStop::operator=(const GStop& other)
{
    if (&other == this)
        return *this;
    m_position = other.m_position;
    m_source.reset(other.m_source ? other.m_source->clone() : nullptr);
    m_curve->fit(other.m_curve->sharpness());
    m_curve->setMidpoint(other.m_curve->midpoint());
    return *this;
}

GStop::~GStop() = default;

void GStop::setSource(const RgbPattern_u32& source)
{
    if (&source != m_source.get())
        m_source.reset(source.clone());
}

TRgbQuad<unsigned int> GStop::color() const
{
    return m_source ? m_source->color() : TRgbQuad<unsigned int> { 0, 0, 0, 0 };
}

// ---- VLColorGradient -------------------------------------------------------------------

uint64_t VLColorGradient::staticClassId()
{
    // Drawn once, on the first call, and the same for the rest of the run.
    static const uint64_t id = VL_NextClassId();
    return id;
}

VLColorGradient::VLColorGradient()
    : m_table(std::make_unique<LutEntry[]>(kTableSize))
{
    VLSolidColor red(16);
    red.setColor(RgbQuad_f64 { 1.0, 0.0, 0.0, 1.0 });
    addStop(red, 0.0, false);
    // The first stop already holds its own clone, so making this local colour transparent affects
    // the second stop alone.
    red.setOpacity(0.0);
    addStop(red, 1.0, false);
    rebuildLUT();
}

VLColorGradient::VLColorGradient(const VLColorGradient& other)
    : RgbPattern_u32(other)
    , m_table(std::make_unique<LutEntry[]>(kTableSize))
{
    assign(other);
}

VLColorGradient& VLColorGradient::operator=(const VLColorGradient& other)
{
    assign(other);
    return *this;
}

VLColorGradient::~VLColorGradient()
{
    // The lock is released when this body ends, before the mutex itself is destroyed with the
    // other members.
    MutexLocker lock(m_mutex);
    deleteStopsLocked();
}

uint64_t VLColorGradient::classId() const { return staticClassId(); }

void VLColorGradient::setStartPosition(const TPoint2D<int>& position)
{
    MutexLocker lock(m_mutex);
    for (GStop* stop : m_stops)
        if (stop->m_source)
            stop->m_source->setStartPosition(position);
}

void VLColorGradient::next()
{
    // The table needs no rebuild for moving patterns: entries with a source that is not solid are
    // not cached, and blend asks the stops for their colours at each lookup.
    for (GStop* stop : m_stops)
        if (stop->m_source)
            stop->m_source->next();
}

void VLColorGradient::getColor(TRgbQuad<unsigned int>& out) const { out = colorAt(0); }

TRgbQuad<unsigned int> VLColorGradient::color() const { return colorAt(0); }

void VLColorGradient::setOpacity(double opacity) { m_opacity.set(opacity); }

VLColorGradient& VLColorGradient::operator=(const RgbPattern_u32& source)
{
    if (const VLColorGradient* other = VL_SourceCast<VLColorGradient>(&source))
        assign(*other);
    return *this;
}

bool VLColorGradient::isEqual(const RgbPattern_u32& source) const
{
    const VLColorGradient* other = VL_SourceCast<VLColorGradient>(&source);
    if (!other)
        return false;
    // Comparing a gradient with itself must not reach PairLock, which would take the same mutex
    // twice.
    if (other == this) {
        MutexLocker lock(m_mutex);
        return isEqualLocked(*other);
    }
    PairLock lock(m_mutex, other->m_mutex);
    return isEqualLocked(*other);
}

bool VLColorGradient::isEqualLocked(const VLColorGradient& other) const
{
    // Inversion and opacity act at lookup and are not part of the stops, so they are compared
    // here.
    if (m_stops.size() != other.m_stops.size() || m_inverted != other.m_inverted
        || m_opacity.sixteen != other.m_opacity.sixteen
        || !VL_RealEqual(m_sharpness, other.m_sharpness))
        return false;
    for (size_t i = 0; i < m_stops.size(); ++i)
        if (!sameStop(*m_stops[i], *other.m_stops[i]))
            return false;
    return true;
}

VLColorGradient* VLColorGradient::clone() const
{
    auto* copy = new VLColorGradient();
    // The default stops made by the constructor are deleted by assign before the copies go in.
    copy->assign(*this);
    return copy;
}

void VLColorGradient::setBitDepth(int depth)
{
    if (depth != 8 && depth != 16)
        return;
    MutexLocker lock(m_mutex);
    if (depth == m_bitDepth)
        return;
    for (GStop* stop : m_stops)
        if (stop->m_source)
            stop->m_source->setBitDepth(depth);
    m_bitDepth = depth;
    // Cached colours are still on the old depth's scale until this rebuild.
    rebuildLUT();
}

void VLColorGradient::setName(const char* name)
{
    if (name && !asciiEqualNoCase(m_name, name))
        m_name = name;
}

void VLColorGradient::setUid(const uint8_t* uid)
{
    if (uid)
        std::memcpy(m_uid.bytes, uid, sizeof m_uid.bytes);
}

void VLColorGradient::setSharpness(double sharpness)
{
    MutexLocker lock(m_mutex);
    setSharpnessLocked(sharpness);
}

void VLColorGradient::setSharpnessLocked(double sharpness)
{
    if (std::isnan(sharpness) || VL_RealEqual(sharpness, m_sharpness))
        return;
    m_sharpness = VL_RealClamp(sharpness, 0.0, 1.0);
    for (GStop* stop : m_stops)
        stop->m_curve->fit(m_sharpness);
    rebuildLUT();
}

// The returned pointer is valid until the stops are cleared, another gradient is assigned or this
// one is destroyed. With rebuild false the table does not show the new stop yet, which lets
// several stops be added for one rebuild.
GStop* VLColorGradient::addStop(const RgbPattern_u32& source, double position, bool rebuild)
{
    auto* stop = new GStop(source, position);
    insertStop(stop, position, rebuild);
    return stop;
}

bool VLColorGradient::insertStop(GStop* stop, double position, bool rebuild)
{
    MutexLocker lock(m_mutex);
    insertStopLocked(stop, position);
    if (rebuild)
        rebuildLUT();
    return true;
}

// Keeps two rules: the list is sorted by position, and each curve's m_next is the stop that
// follows, null for the last. The stop also takes on the gradient's sharpness and depth, whatever
// it had before; its midpoint is kept.
void VLColorGradient::insertStopLocked(GStop* stop, double position)
{
    // A stop owned already would be owned (and deleted) twice.
    if (!stop || std::find(m_stops.begin(), m_stops.end(), stop) != m_stops.end())
        return;
    stop->m_position = unitClamp(position);
    // The stop may carry a link from an earlier list; without this it would survive when the stop
    // lands at the end.
    stop->m_curve->m_next = nullptr;
    stop->m_curve->fit(m_sharpness);
    if (stop->m_source)
        stop->m_source->setBitDepth(m_bitDepth);

    // upper_bound goes past equal positions, so a new stop at 0.5 lands after those already there.
    // The search needs a sorted list, which a NaN position would spoil, hence unitClamp above.
    const auto at = std::upper_bound(m_stops.begin(), m_stops.end(), stop->m_position,
        [](double p, const GStop* s) { return p < s->m_position; });
    const auto it = m_stops.insert(at, stop);
    if (it != m_stops.begin())
        (*(it - 1))->m_curve->m_next = stop;
    if (it + 1 != m_stops.end())
        stop->m_curve->m_next = *(it + 1);
}

const GStop* VLColorGradient::nextStop(const GStop* stop) const
{
    MutexLocker lock(m_mutex);
    if (!stop)
        return m_stops.empty() ? nullptr : m_stops.front();
    // The search goes by position first, so a copy of a stop that is not in the list itself finds
    // its place too. With stops A at 0, B and C at 0.5 and D at 1, asking for C finds B first,
    // then the loop meets C and gives D; asking for B falls through to C.
    const auto first = std::find_if(m_stops.begin(), m_stops.end(),
        [stop](const GStop* s) { return s->m_position == stop->m_position; });
    if (first == m_stops.end())
        return nullptr;
    for (auto it = first + 1; it != m_stops.end() && (*it)->m_position == stop->m_position; ++it) {
        if (*it == stop)
            return it + 1 == m_stops.end() ? nullptr : *(it + 1);
    }
    return first + 1 == m_stops.end() ? nullptr : *(first + 1);
}

void VLColorGradient::clearStops()
{
    MutexLocker lock(m_mutex);
    deleteStopsLocked();
}

void VLColorGradient::deleteStopsLocked()
{
    for (GStop* stop : m_stops)
        delete stop;
    m_stops.clear();
    // The table must not keep pointers to the deleted stops: it answers transparent until
    // the next rebuild with two stops.
    for (int k = 0; k < kTableSize; ++k)
        m_table[k] = LutEntry {};
}

void VLColorGradient::setEntry(int k, const GStop* a, const GStop* b, int32_t weightB)
{
    LutEntry& entry = m_table[k];
    entry.stopA = a;
    entry.stopB = b;
    // The weights add up to 512, which blend relies on when it divides by shifting. The cache is
    // left stale here and renewed at the end of rebuildLUT.
    entry.weightA = kTableSize - weightB;
    entry.weightB = weightB;
}

void VLColorGradient::rebuildLUT()
{
    // Callers may rebuild before the stops are complete, as assignLocked does through
    // setSharpnessLocked on an empty list.
    if (m_stops.size() < 2)
        return;
    const GStop* first = m_stops.front();
    const GStop* last = m_stops.back();
    const double step = 1.0 / kLastEntry;
    double d = 0.0; // advanced by repeated addition, so entry k sits near k / 511
    int k = 0;
    // Entries up to and including the first stop show that stop alone.
    for (; k < kTableSize && first->m_position >= d; ++k, d += step)
        setEntry(k, first, first, 0);

    if (last->m_position > d) {
        for (size_t i = 0; i + 1 < m_stops.size() && k < kTableSize && d < last->m_position; ++i) {
            const GStop* a = m_stops[i];
            const GStop* b = m_stops[i + 1];
            // Skips a pair so close together that no table position falls between its stops.
            if (d > b->m_position)
                continue;
            // An entry exactly on b belongs to this pair, with full weight for b. For stops at 0
            // and 1 with default curves, entry 128 has d near 0.2505, so its weight is 128 out of
            // 512.
            for (; k < kTableSize && a->m_position <= d && d <= b->m_position; ++k, d += step)
                setEntry(k, a, b, VL_RealRound(a->m_curve->weight(d) * kTableSize));
        }
    }
    // Covers what lies beyond the last stop, so that each of the 512 entries has two stops before
    // the loop below reads them.
    for (; k < kTableSize; ++k)
        setEntry(k, last, last, 0);

    for (int e = 0; e < kTableSize; ++e) {
        LutEntry& entry = m_table[e];
        // Must be cleared before the call to blend, which would otherwise hand back the old cached
        // colour.
        entry.cacheValid = false;
        if (entry.stopA->isSolid() && entry.stopB->isSolid()) {
            entry.cache = blend(entry);
            entry.cacheValid = true;
        }
    }
}

TRgbQuad<unsigned int> VLColorGradient::blend(const LutEntry& entry) const
{
    // Entries reset by deleteStopsLocked have null stops but a valid cache, so they return here
    // before the pointers are used.
    if (entry.cacheValid)
        return entry.cache;
    const TRgbQuad<unsigned int> ca = entry.stopA->color();
    const TRgbQuad<unsigned int> cb = entry.stopB->color();
    const unsigned wa = unsigned(entry.weightA);
    const unsigned wb = unsigned(entry.weightB);
    // Adding 256 before the shift by 9 rounds to the nearest value. Channels 32768 and 0 with
    // weights 384 and 128 give 24576. The largest sum, 32768 * 512 + 256, fits in 32 bits.
    const auto mix = [wa, wb](unsigned x, unsigned y) { return (x * wa + y * wb + 256) >> 9; };
    return { mix(ca.r, cb.r), mix(ca.g, cb.g), mix(ca.b, cb.b), mix(ca.a, cb.a) };
}

TRgbQuad<unsigned int> VLColorGradient::colorAt(unsigned int level) const
{
    TRgbQuad<unsigned int> c {};
    if (m_bitDepth == 8) {
        const unsigned l = std::min(level, 255u);
        // Two entries per level: level 255 reads entry 510, and inversion swaps it with level 0.
        c = blend(m_table[m_inverted ? 2 * (255 - l) : 2 * l]);
        if (m_opacity.eight != 255)
            c.a = m_opacity.apply8(c.a);
    } else {
        const unsigned full = 0x8000;
        const unsigned l = std::min(level, full);
        // Each entry serves 64 levels. The top level gives 32768 / 64 = 512, one past the table,
        // so it is brought back to 511 and shares that entry with levels from 32704 up.
        c = blend(m_table[std::min((m_inverted ? full - l : l) / 64, unsigned(kLastEntry))]);
        if (m_opacity.sixteen != 0x8000)
            c.a = m_opacity.apply16(c.a);
    }
    return c;
}

TRgbQuad<unsigned int> VLColorGradient::colorAtPosition(double x) const
{
    const double p = unitClamp(x);
    // The index is cut off, not rounded: position 0.5 gives 255.5 and reads entry 255.
    const int index = int((m_inverted ? 1.0 - p : p) * kLastEntry);
    TRgbQuad<unsigned int> c = blend(m_table[std::clamp(index, 0, kLastEntry)]);
    if (std::fabs(m_opacity.value - 1.0) >= 1e-6)
        c.a = m_opacity.apply16(c.a);
    return c;
}

void VLColorGradient::assign(const VLColorGradient& other)
{
    // Besides saving work, this keeps the source's stops from being deleted before they are
    // copied, and the same mutex from being locked twice.
    if (&other == this)
        return;
    PairLock lock(m_mutex, other.m_mutex);
    assignLocked(other);
}

void VLColorGradient::assignLocked(const VLColorGradient& other)
{
    deleteStopsLocked();
    // Depth and sharpness must be set before the stops go in, because insertStopLocked converts
    // and fits each stop to them.
    m_bitDepth = other.m_bitDepth;
    setSharpnessLocked(other.m_sharpness);
    m_uid = other.m_uid;
    m_inverted = other.m_inverted;
    setName(other.m_name.c_str());
    // Going through the source in order keeps stops of equal position in their order, as each goes
    // in after its equals. The copies get links to one another, not to the source's stops.
    for (const GStop* stop : other.m_stops)
        insertStopLocked(new GStop(*stop), stop->m_position);
    setOpacity(other.m_opacity.value);
    rebuildLUT();
}

} // namespace VL
