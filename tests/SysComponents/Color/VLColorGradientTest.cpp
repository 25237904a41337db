/*
 * Checks the gradient colour source through its public calls, at 16 and 8 bits per channel. Many
 * tests build a gradient from solid stops, rebuild its table of 512 entries and compare exact
 * integer colours read by level or by position; others ask a stop's curve for its weight directly.
 * Changing a stop's midpoint leaves the table as it was, so a test that does this and then reads
 * colours has to trigger a rebuild in between. The last test runs copies and comparisons of two
 * gradients from two threads in opposite directions.
 */
#include "VLColorGradient.h"

#include "Mutex.h"
#include "VLColorPattern.h"
#include "VLCreate.h"
#include "VLSolidColor.h"

#include "ColorSourceTestSupport_p.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <thread>

namespace vl_color_gradient_test {
using namespace VL;

using VL::Test::Quad;
using VL::Test::sameQuad;
// Full scale is the power of two 32768, not 65535. A 9-bit blend of full and zero is therefore
// exact: 32768 * w / 512 = 64 * w, with no rounding left over.
constexpr unsigned kFull = VL::Test::kFull16;

VLSolidColor solid16(unsigned r, unsigned g, unsigned b, unsigned a)
{
    // The depth is chosen before the channels are set, so the values are taken as 16-bit levels in
    // 0..32768.
    VLSolidColor c(16);
    c.set(r, g, b, a);
    return c;
}

/// A gradient with only the given stops (16-bit solid colours).
std::unique_ptr<VLColorGradient> gradientOf(
    std::initializer_list<std::pair<double, VLSolidColor>> stops, double sharpness = 0.0)
{
    // A new gradient already holds two stops, red to transparent red; without clearing them they
    // would mix with the stops of the caller.
    auto g = std::make_unique<VLColorGradient>();
    g->clearStops();
    g->setSharpness(sharpness);
    for (const auto& [position, colour] : stops)
        g->addStop(colour, position, false);
    // The stops go in with false as last argument, which puts off the table; this one rebuild
    // covers them together. Without it a lookup would not see the new stops.
    g->rebuildLUT();
    return g;
}

/// At depth 16 level 64 * k reads table entry k exactly.
Quad entry(const VLColorGradient& g, int k) { return g.colorAt(unsigned(k) * 64); }

/// Positions of the table entries as the table walk reaches them: repeated additions of 1/511.
std::vector<double> entryPositions()
{
    // 512 entries span 511 equal steps, so entry 0 lies at 0.0 and entry 511 at 1.0, give or take
    // the rounding of the sum.
    std::vector<double> d(512);
    double x = 0.0;
    for (double& v : d) {
        v = x;
        // Adding the step keeps the same rounding error as the table walk. k / 511.0 can differ in
        // the last bits, and an entry close to a stop would then be counted on the other side of
        // it.
        x += 1.0 / 511;
    }
    return d;
}

/// Piecewise-linear weight of a sharpness-0 transition: 0 at the stop, 0.5 at the midpoint,
/// 1 at the next stop.
double linearWeight(double t, double m) { return t < m ? t / m / 2 : 0.5 + (t - m) / (1 - m) / 2; }

/// A non-solid source whose colour names its position: r = x, g = y.
class PositionSource : public RgbPattern_u32 {
public:
    static uint64_t staticClassId()
    {
        // The id is drawn on the first call and then shared by every instance, so objects of this
        // class have equal ids and differ from other classes.
        static const uint64_t id = VL_NextClassId();
        return id;
    }
    uint64_t classId() const override { return staticClassId(); }
    void setStartPosition(const TPoint2D<int>& p) override
    {
        m_x = p.x();
        m_y = p.y();
    }
    // One step moves one pixel along the row; y stays until the next setStartPosition.
    void next() override { ++m_x; }
    void getColor(Quad& out) const override { out = color(); }
    Quad color() const override { return Quad { unsigned(m_x), unsigned(m_y), 0, kFull }; }
    // Not being solid is the point of this class: the gradient cannot settle its colour once, but
    // has to ask again at each position.
    bool isSolid() const override { return false; }
    void setOpacity(double) override { }
    double opacity() const override { return 1.0; }
    // Unequal even to itself, so this source is of no use in the equality tests.
    bool isEqual(const RgbPattern_u32&) const override { return false; }
    // The copy takes the current position along, and the caller owns it.
    PositionSource* clone() const override { return new PositionSource(*this); }
    void setBitDepth(int) override { }
    int bitDepth() const override { return 16; }

private:
    int m_x = 0;
    int m_y = 0;
};

// Both stops are full red and only alpha runs from 32768 down to 0. A mix-up of the two ends would
// therefore show in the alpha channel alone.
TEST(VLColorGradientTest, DefaultGradientFadesRedToTransparent)
{
    const VLColorGradient g;
    EXPECT_TRUE(g.isValid());
    EXPECT_EQ(g.bitDepth(), 16);
    EXPECT_EQ(g.stopCount(), 2);
    EXPECT_TRUE(sameQuad(g.colorAt(0), kFull, 0, 0, kFull));
    EXPECT_TRUE(sameQuad(g.color(), kFull, 0, 0, kFull));
    EXPECT_TRUE(sameQuad(g.colorAt(kFull), kFull, 0, 0, 0));
    EXPECT_FALSE(g.isSolid());
    EXPECT_STREQ(g.name(), "");
}

TEST(VLColorGradientTest, TableFollowsTheLinearTransitionAtSharpnessZero)
{
    struct Case {
        const char* name;
        double p0, p1, midpoint;
    };
    const Case cases[] = {
        { "full range, centred", 0.0, 1.0, 0.5 },
        { "full range, midpoint 0.25", 0.0, 1.0, 0.25 },
        { "inner range, midpoint 0.8", 0.3, 0.7, 0.8 },
    };
    const std::vector<double> d = entryPositions();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = gradientOf(
            { { c.p0, solid16(0, 0, 0, kFull) }, { c.p1, solid16(kFull, kFull, kFull, 0) } });
        // nextStop(nullptr) gives the first stop, and its midpoint shapes the transition from
        // there to the second. The walk hands out const pointers, hence the cast.
        const_cast<GStop*>(g->nextStop(nullptr))->setMidpoint(c.midpoint);
        g->rebuildLUT();
        for (int k = 0; k < 512; ++k) {
            SCOPED_TRACE(k);
            double w = 0.0;
            // Entries outside the pair take the colour of the nearer stop. With stops at 0.3 and
            // 0.7, entry 100 (0.196) has weight 0 and entry 400 (0.783) has weight 1; those
            // between are first scaled to 0..1 within the pair.
            if (d[k] > c.p1)
                w = 1.0;
            else if (d[k] > c.p0)
                w = linearWeight((d[k] - c.p0) / (c.p1 - c.p0), c.midpoint);
            // The weight is rounded to 1/512 before blending. With midpoint 0.25, entry 128 lies
            // at 0.2505 and weighs 0.50033, so wb = 256 and both grey and alpha come to 16384.
            const unsigned wb = unsigned(std::lround(w * 512));
            // The documented 9-bit blend of black (opaque) and white (transparent).
            const unsigned grey = (kFull * wb + 256) >> 9;
            // Alpha uses the complementary weight because the first stop is the opaque one; grey
            // and alpha add up to 32768 in each entry.
            const unsigned alpha = (kFull * (512 - wb) + 256) >> 9;
            ASSERT_TRUE(sameQuad(entry(*g, k), grey, grey, grey, alpha));
        }
    }
}

TEST(VLColorGradientTest, SharpnessOneIsAStepAtTheMidpoint)
{
    auto g = gradientOf(
        { { 0.0, solid16(0, 0, 0, kFull) }, { 1.0, solid16(kFull, kFull, kFull, kFull) } }, 1.0);
    // No entry lies on 0.5 itself, so the table has a clean jump and no intermediate grey.
    for (int k = 0; k < 512; ++k) {
        SCOPED_TRACE(k);
        const unsigned v = k <= 255 ? 0 : kFull; // entry 255 lies at 0.499, entry 256 at 0.501
        ASSERT_TRUE(sameQuad(entry(*g, k), v, v, v, kFull));
    }
}

TEST(VLColorGradientTest, TransitionWeightMeetsItsDefiningPoints)
{
    struct Case {
        const char* name;
        double sharpness, midpoint, d, weight;
    };
    const Case cases[] = {
        { "linear: midpoint is half way", 0.0, 0.25, 0.25, 0.5 },
        { "linear: beyond the midpoint", 0.0, 0.25, 0.625, 0.75 },
        { "linear: at the stop", 0.0, 0.25, 0.0, 0.0 },
        { "linear: at the next stop", 0.0, 0.25, 1.0, 1.0 },
        // The curve passes (0.5 + s/2, 0.5 - s/2): at s = 0.5, u = 0.75 of the first half
        // gives y = 0.25, weight 0.125; the second half mirrors it.
        { "sharp: first half", 0.5, 0.5, 0.375, 0.125 },
        { "sharp: midpoint", 0.5, 0.5, 0.5, 0.5 },
        { "sharp: second half", 0.5, 0.5, 0.625, 0.875 },
        { "step: just below", 1.0, 0.5, 0.4999, 0.0 },
        { "step: at the midpoint", 1.0, 0.5, 0.5, 1.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = gradientOf(
            { { 0.0, solid16(0, 0, 0, kFull) }, { 1.0, solid16(1, 1, 1, 1) } }, c.sharpness);
        GStop* first = const_cast<GStop*>(g->nextStop(nullptr));
        // The weight is read from the curve, not from the table, so this change needs no rebuild.
        // Example: with midpoint 0.25, position 0.625 is half of the second part, giving 0.5 + 0.5
        // / 2 = 0.75.
        first->setMidpoint(c.midpoint);
        EXPECT_NEAR(first->curve().weight(c.d), c.weight, 1e-9);
    }
    // These stops do not span 0..1, which shows that weight() takes a position in the whole
    // gradient and not a fraction of the pair.
    auto g = gradientOf({ { 0.2, solid16(0, 0, 0, kFull) }, { 0.6, solid16(1, 1, 1, 1) } });
    const GStop* first = g->nextStop(nullptr);
    EXPECT_EQ(first->curve().weight(0.1), 0.0) << "before the pair";
    EXPECT_EQ(first->curve().weight(0.7), 0.0) << "after the pair";
    EXPECT_EQ(g->nextStop(first)->curve().weight(0.6), 0.0) << "last stop has no next";
}

// The second and third stop share position 1.0, so their pair has no width and the fraction within
// it would be 0 / 0. The curve has to answer 1 there rather than a value that is not a number.
TEST(VLColorGradientTest, StopsAtOnePositionGiveTheLaterStopFullWeight)
{
    auto g = gradientOf({ { 0.0, solid16(0, 0, 0, kFull) }, { 1.0, solid16(kFull, 0, 0, kFull) },
        { 1.0, solid16(0, 0, kFull, kFull) } });
    const GStop* second = g->nextStop(g->nextStop(nullptr));
    EXPECT_EQ(second->curve().weight(1.0), 1.0);
}

TEST(VLColorGradientTest, MidpointIsClamped)
{
    struct Case {
        double in, stored;
    };
    const Case cases[] = { { 0.01, 0.05 }, { 0.99, 0.95 }, { 0.3, 0.3 }, { -4.0, 0.05 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        GStop stop;
        stop.setMidpoint(c.in);
        EXPECT_DOUBLE_EQ(stop.midpoint(), c.stored);
    }
    GStop stop;
    // Not-a-number compares false with both limits, so clamping by comparison alone could let it
    // through into the curve.
    stop.setMidpoint(std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(stop.midpoint(), 0.5);
}

// Level n reads entry 2 * n at 8 bits, so level 255 stops at entry 510 and cannot reach the last
// one. The stop at 0.999 makes these two neighbours differ, black against white.
TEST(VLColorGradientTest, EightBitLevelsUseEveryOtherEntry)
{
    // Entry 510 (position 0.998) is still black; entry 511 is the white last stop.
    auto g = gradientOf({ { 0.0, solid16(0, 0, 0, kFull) }, { 0.999, solid16(0, 0, 0, kFull) },
        { 1.0, solid16(kFull, kFull, kFull, kFull) } });
    ASSERT_TRUE(sameQuad(g->colorAt(kFull), kFull, kFull, kFull, kFull));
    g->setBitDepth(8);
    EXPECT_EQ(g->bitDepth(), 8);
    EXPECT_TRUE(sameQuad(g->colorAt(255), 0, 0, 0, 255));
    EXPECT_TRUE(sameQuad(g->colorAt(300), 0, 0, 0, 255)) << "levels above 255 read as 255";
    g->setInverted(true);
    EXPECT_TRUE(sameQuad(g->colorAt(0), 0, 0, 0, 255));
    EXPECT_TRUE(sameQuad(g->colorAt(1000), 0, 0, 0, 255)) << "inverted, above 255";
    // Inverted position 0 is position 1, which reads entry 511; lookup by position is not bound to
    // the even entries.
    EXPECT_TRUE(sameQuad(g->colorAtPosition(0.0), 255, 255, 255, 255));
}

TEST(VLColorGradientTest, DepthChangeConvertsTheStops)
{
    VLColorGradient g;
    g.setBitDepth(8);
    // Full scale maps to full scale, 32768 to 255 and back, so the round trip at the end of this
    // part is exact.
    EXPECT_TRUE(sameQuad(g.colorAt(0), 255, 0, 0, 255));
    EXPECT_TRUE(sameQuad(g.colorAt(255), 255, 0, 0, 0));
    g.setBitDepth(32);
    EXPECT_EQ(g.bitDepth(), 8) << "unsupported depth ignored";
    g.setBitDepth(16);
    EXPECT_TRUE(sameQuad(g.colorAt(0), kFull, 0, 0, kFull));

    // A stop inserted later takes the gradient's depth.
    VLColorGradient eight;
    eight.setBitDepth(8);
    VLSolidColor green(16);
    green.set(0, kFull, 0, kFull);
    const GStop* stop = eight.addStop(green, 0.5, true);
    EXPECT_EQ(stop->source()->bitDepth(), 8);
    EXPECT_TRUE(sameQuad(stop->source()->color(), 0, 255, 0, 255));
}

// Both ends are the same red, so the alpha tells which end of the table was read. Not-a-number
// counts as position 0.
TEST(VLColorGradientTest, LookupsClampOutOfRangeInput)
{
    const VLColorGradient g; // entry 0 opaque red, entry 511 transparent red
    struct Case {
        const char* name;
        bool inverted;
        double x;
        unsigned alpha;
    };
    const Case positions[] = {
        { "start", false, 0.0, kFull },
        { "end", false, 1.0, 0 },
        { "below", false, -0.5, kFull },
        { "above", false, 7.0, 0 },
        { "not a number", false, std::numeric_limits<double>::quiet_NaN(), kFull },
        { "inverted start reads the last entry", true, 0.0, 0 },
        { "inverted end", true, 1.0, kFull },
        { "inverted above", true, 3.0, kFull },
    };
    for (const Case& c : positions) {
        SCOPED_TRACE(c.name);
        VLColorGradient copy(g);
        copy.setInverted(c.inverted);
        EXPECT_TRUE(sameQuad(copy.colorAtPosition(c.x), kFull, 0, 0, c.alpha));
    }
    VLColorGradient inverted(g);
    inverted.setInverted(true);
    EXPECT_TRUE(sameQuad(g.colorAt(40000), kFull, 0, 0, 0));
    // The level has to be limited before it is inverted: 40000 becomes 32768 and then 32768 -
    // 32768 = 0. In unsigned arithmetic 32768 - 40000 would wrap to a huge level.
    EXPECT_TRUE(sameQuad(inverted.colorAt(40000), kFull, 0, 0, kFull));
    EXPECT_TRUE(sameQuad(inverted.colorAt(kFull), kFull, 0, 0, kFull));
    EXPECT_TRUE(sameQuad(inverted.colorAt(0), kFull, 0, 0, 0));
}

// Entry 0 is opaque, so the alpha read back is the opacity itself on the scale of the depth.
// Lookup by level and by position scale in different ways, hence two expected values; opacity
// above one counts as one.
TEST(VLColorGradientTest, OpacityScalesAlphaAtLookup)
{
    struct Case {
        const char* name;
        int depth;
        double opacity;
        unsigned levelAlpha; // colorAt(0)
        unsigned positionAlpha; // colorAtPosition(0)
    };
    const Case cases[] = {
        { "16 bits, half", 16, 0.5, 16384, 16384 },
        // opacity8 = 127: (32385 + 126 + 128) >> 8 = 127; by position (255 * 16384) >> 15.
        { "8 bits, half", 8, 0.5, 127, 127 },
        { "16 bits, above one", 16, 2.0, kFull, kFull },
        { "8 bits, zero", 8, 0.0, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VLColorGradient g;
        g.setBitDepth(c.depth);
        g.setOpacity(c.opacity);
        EXPECT_EQ(g.colorAt(0).a, c.levelAlpha);
        EXPECT_EQ(g.colorAtPosition(0.0).a, c.positionAlpha);
    }
}

TEST(VLColorGradientTest, NextStopWalksByPositionThenInsertion)
{
    // The red channel serves as a label, so the walk can be compared as a list of numbers.
    auto g = gradientOf({ { 0.0, solid16(1, 0, 0, 0) }, { 0.5, solid16(2, 0, 0, 0) },
        { 1.0, solid16(4, 0, 0, 0) } });
    const GStop* third = g->addStop(solid16(3, 0, 0, 0), 0.5, true); // after the first 0.5
    std::vector<unsigned> order;
    for (const GStop* s = g->nextStop(nullptr); s; s = g->nextStop(s))
        order.push_back(s->source()->color().r);
    EXPECT_EQ(order, (std::vector<unsigned> { 1, 2, 3, 4 }));

    const GStop* second = g->nextStop(g->nextStop(nullptr));
    EXPECT_EQ(g->nextStop(second), third);
    EXPECT_EQ(g->nextStop(third)->source()->color().r, 4u);

    // A stop that is not in the gradient: the stop after the first of its position.
    const GStop stranger(solid16(9, 0, 0, 0), 0.5);
    EXPECT_EQ(g->nextStop(&stranger), third);
    const GStop nowhere(solid16(9, 0, 0, 0), 0.25);
    // With no stop at 0.25 there is nothing to continue from and the walk ends with null, as it
    // does in an empty gradient.
    EXPECT_EQ(g->nextStop(&nowhere), nullptr);

    VLColorGradient empty;
    empty.clearStops();
    EXPECT_EQ(empty.nextStop(nullptr), nullptr);
}

// -1 becomes 0, 5 becomes 1 and not-a-number becomes 0. This must happen before the stop finds its
// place, since not-a-number has no order among the others.
TEST(VLColorGradientTest, PositionsAreClampedOnInsertion)
{
    auto g = gradientOf({ { -1.0, solid16(1, 0, 0, 0) }, { 5.0, solid16(2, 0, 0, 0) },
        { std::numeric_limits<double>::quiet_NaN(), solid16(3, 0, 0, 0) } });
    std::vector<double> positions;
    for (const GStop* s = g->nextStop(nullptr); s; s = g->nextStop(s))
        positions.push_back(s->position());
    EXPECT_EQ(positions, (std::vector<double> { 0.0, 0.0, 1.0 }));
}

TEST(VLColorGradientTest, UnchangedSharpnessDoesNotRebuild)
{
    auto g = gradientOf(
        { { 0.0, solid16(0, 0, 0, kFull) }, { 1.0, solid16(kFull, kFull, kFull, kFull) } });
    g->setSharpness(0.3);
    const Quad before = entry(*g, 100);
    // A midpoint changed on the stop shows only after a rebuild.
    const_cast<GStop*>(g->nextStop(nullptr))->setMidpoint(0.1);
    // A difference of 1e-7 counts as no change: the table is kept and the stored value stays 0.3,
    // which the next two checks confirm.
    g->setSharpness(0.3 + 1e-7);
    EXPECT_TRUE(sameQuad(entry(*g, 100), before.r, before.g, before.b, before.a));
    EXPECT_DOUBLE_EQ(g->sharpness(), 0.3);
    // A real change rebuilds and picks up the midpoint too. Entry 100 lies at 0.196, below the old
    // midpoint 0.5 but above the new one 0.1, so its weight passes one half.
    g->setSharpness(0.4);
    EXPECT_GT(entry(*g, 100).r, before.r) << "midpoint 0.1 moves the blend towards white";
}

TEST(VLColorGradientTest, TooFewStopsKeepTheTableWithoutDanglingStops)
{
    VLColorGradient g;
    g.clearStops();
    EXPECT_FALSE(g.isValid());
    EXPECT_TRUE(sameQuad(g.colorAt(0), 0, 0, 0, 0)) << "no stops: transparent";

    // Asking for a rebuild here has no effect on the table, because a transition needs two stops.
    g.addStop(solid16(kFull, kFull, kFull, kFull), 0.5, true);
    EXPECT_FALSE(g.isValid());
    g.rebuildLUT();
    EXPECT_TRUE(sameQuad(g.colorAt(0), 0, 0, 0, 0)) << "one stop leaves the table";

    g.addStop(solid16(0, 0, kFull, kFull), 1.0, true);
    EXPECT_TRUE(g.isValid());
    // Position 0 lies before the first stop at 0.5 and takes that stop's colour.
    EXPECT_TRUE(sameQuad(g.colorAt(0), kFull, kFull, kFull, kFull));
    EXPECT_TRUE(sameQuad(g.colorAt(kFull), 0, 0, kFull, kFull));
}

TEST(VLColorGradientTest, StopWithoutSourceIsTransparent)
{
    VLColorGradient g;
    g.clearStops();
    // The new stop is handed over and not deleted here.
    g.insertStop(new GStop(), 0.0, false);
    g.addStop(solid16(kFull, kFull, kFull, kFull), 1.0, true);
    EXPECT_TRUE(sameQuad(g.colorAt(0), 0, 0, 0, 0));
    EXPECT_TRUE(sameQuad(g.colorAt(kFull), kFull, kFull, kFull, kFull));
}

TEST(VLColorGradientTest, NonSolidStopsAreSampledAtTheConsumersPosition)
{
    VLColorGradient g;
    g.clearStops();
    // The sources passed in are temporaries that end with the statement, so each stop must hold
    // its own copy.
    g.addStop(PositionSource(), 0.0, false);
    g.addStop(PositionSource(), 1.0, true);
    g.setStartPosition(TPoint2D<int>(5, 7));
    EXPECT_TRUE(sameQuad(g.color(), 5, 7, 0, kFull));
    // The step has to reach the sources inside the stops, which moves x from 5 to 6.
    g.next();
    EXPECT_TRUE(sameQuad(g.colorAt(kFull / 2), 6, 7, 0, kFull)) << "blend of equal colours";

    // A clone keeps its own position.
    std::unique_ptr<RgbPattern_u32> clone(g.clone());
    clone->setStartPosition(TPoint2D<int>(100, 1));
    EXPECT_TRUE(sameQuad(clone->color(), 100, 1, 0, kFull));
    EXPECT_TRUE(sameQuad(g.color(), 6, 7, 0, kFull));
}

TEST(VLColorGradientTest, EqualityComparesStopsAndLookupSettings)
{
    VLColorGradient base;
    base.setSharpness(0.2);
    // The changes are lambdas without captures, so they fit a plain function pointer. Each is
    // applied to a fresh copy of base, which keeps the cases apart.
    struct Case {
        const char* name;
        void (*change)(VLColorGradient&);
        bool equal;
    };
    const Case cases[] = {
        { "unchanged", [](VLColorGradient&) {}, true },
        { "name", [](VLColorGradient& g) { g.setName("Other"); }, true },
        { "uid",
            [](VLColorGradient& g) {
                const uint8_t id[16] = { 1 };
                g.setUid(id);
            },
            true },
        { "depth converts the stop colours", [](VLColorGradient& g) { g.setBitDepth(8); }, false },
        { "opacity", [](VLColorGradient& g) { g.setOpacity(0.5); }, false },
        { "inverted", [](VLColorGradient& g) { g.setInverted(true); }, false },
        { "sharpness", [](VLColorGradient& g) { g.setSharpness(0.3); }, false },
        { "midpoint",
            [](VLColorGradient& g) { const_cast<GStop*>(g.nextStop(nullptr))->setMidpoint(0.4); },
            false },
        { "extra stop", [](VLColorGradient& g) { g.addStop(VLSolidColor(16), 0.5, true); }, false },
        { "stop colour",
            [](VLColorGradient& g) {
                const_cast<GStop*>(g.nextStop(nullptr))->setSource(solid16(1, 2, 3, 4));
            },
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VLColorGradient other(base);
        c.change(other);
        // Both directions are asked, since a comparison that looked at one side only could be
        // lopsided.
        EXPECT_EQ(base.isEqual(other), c.equal);
        EXPECT_EQ(other.isEqual(base), c.equal);
    }
    EXPECT_TRUE(base.isEqual(base));
    EXPECT_FALSE(base.isEqual(VLSolidColor(16)));
    EXPECT_FALSE(VLSolidColor(16).isEqual(base));
}

TEST(VLColorGradientTest, PatternStopsCompareAsPatterns)
{
    VLColorPattern pattern;
    VLColorGradient a;
    a.clearStops();
    a.addStop(pattern, 0.0, false);
    a.addStop(VLSolidColor(16), 1.0, true);
    // The copy has its own pattern object, so equality has to rest on the pattern's settings and
    // not on its address.
    VLColorGradient b(a);
    EXPECT_TRUE(a.isEqual(b));

    VLColorPattern scaled;
    scaled.setScale(2.0);
    const_cast<GStop*>(b.nextStop(nullptr))->setSource(scaled);
    EXPECT_FALSE(a.isEqual(b));
    const_cast<GStop*>(b.nextStop(nullptr))->setSource(VLSolidColor(16));
    EXPECT_FALSE(a.isEqual(b)) << "pattern against solid colour";
}

TEST(VLColorGradientTest, AssignmentMakesAnIndependentCopy)
{
    VLColorGradient source;
    source.setName("Sunset");
    const uint8_t id[16] = { 7, 7, 7 };
    source.setUid(id);
    source.setSharpness(0.6);
    source.setInverted(true);
    source.setOpacity(0.25);
    source.setBitDepth(8);

    VLColorGradient target;
    // The cast selects the assignment of the base class, which must still carry over the
    // gradient's own data: stops, name, uid and lookup settings.
    static_cast<RgbPattern_u32&>(target) = source;
    EXPECT_TRUE(target.isEqual(source));
    EXPECT_STREQ(target.name(), "Sunset");
    EXPECT_EQ(target.uid()[2], 7);
    EXPECT_EQ(target.bitDepth(), 8);
    for (unsigned level : { 0u, 100u, 255u }) {
        const Quad s = source.colorAt(level);
        EXPECT_TRUE(sameQuad(target.colorAt(level), s.r, s.g, s.b, s.a)) << level;
    }

    // The stops are copies: editing the source's stops leaves the target alone.
    const_cast<GStop*>(source.nextStop(nullptr))->setMidpoint(0.9);
    EXPECT_DOUBLE_EQ(target.nextStop(nullptr)->midpoint(), 0.5);

    // Self-assignment keeps the stops.
    target.assign(target);
    EXPECT_EQ(target.stopCount(), 2);
    EXPECT_TRUE(sameQuad(target.colorAt(255), 255, 0, 0, 63)); // inverted: opaque red * 0.25

    VLColorGradient untouched;
    // A source of another class is ignored and the gradient stays at its defaults.
    static_cast<RgbPattern_u32&>(untouched) = VLSolidColor(8);
    EXPECT_TRUE(untouched.isEqual(VLColorGradient()));
}

TEST(VLColorGradientThreadedTest, OppositeTwoGradientOperationsDoNotBlockEachOther)
{
    // Without a mutex component the gradients would not lock at all.
    Mutex* probe = VL_CreateMutex();
    ASSERT_NE(probe, nullptr);
    VL_DisposeComponent(probe);

    VLColorGradient a;
    VLColorGradient b;
    b.setSharpness(0.5);
    // Each thread locks the pair from its own side; address order keeps them from waiting
    // on each other forever.
    std::thread first([&] {
        for (int i = 0; i < 2000; ++i) {
            a.assign(b);
            (void)a.isEqual(b);
        }
    });
    std::thread second([&] {
        for (int i = 0; i < 2000; ++i) {
            b.assign(a);
            (void)b.isEqual(a);
            // The value alternates because an unchanged sharpness would skip the rebuild; this way
            // b is rewritten while the other thread copies and compares it.
            b.setSharpness(i % 2 ? 0.5 : 0.7);
        }
    });
    // A deadlock would show as a join that does not return, not as a failed check.
    first.join();
    second.join();
    // Which write came last is open once both threads are done, so the two are made equal again
    // before they are compared.
    a.assign(b);
    EXPECT_TRUE(a.isEqual(b));
}

} // namespace
