/*
 * Checks how a solid colour source stores, converts, copies and compares one quad of integer
 * channels together with its bit depth. Full scale is 255 at 8 bits and 32768 at 16 bits, so a
 * quad has a meaning only along with its depth. The tests build a colour, act on it, in places
 * through the RgbPattern_u32 interface, and read back quad and depth. OtherSource is a foreign
 * class behind the same interface and drives the paths where a copy, a comparison or a cast has to
 * be refused.
 */
#include "VLSolidColor.h"

#include "ColorSourceTestSupport_p.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace vl_solid_color_test {
using namespace VL;

using VL::Test::Quad;
using VL::Test::sameQuad;

// The channels are stored raw, so the caller gives them in the scale of the chosen depth: full red
// is 255 at depth 8 and 32768 at depth 16.
VLSolidColor solid(int depth, unsigned r, unsigned g, unsigned b, unsigned a)
{
    VLSolidColor c(depth);
    c.set(r, g, b, a);
    return c;
}

/// A source of another class: copying from it or comparing with it must be refused.
class OtherSource : public RgbPattern_u32 {
public:
    // The local static draws one identifier on the first call and hands out the same one
    // afterwards, so classId() stays constant for the whole process.
    static uint64_t staticClassId()
    {
        static const uint64_t id = VL_NextClassId();
        return id;
    }
    uint64_t classId() const override { return staticClassId(); }
    void getColor(Quad& out) const override { out = color(); }
    Quad color() const override { return Quad { 1, 2, 3, 4 }; }
    bool isSolid() const override { return true; }
    void setOpacity(double) override { }
    double opacity() const override { return 1.0; }
    // Because this answers true, a refused comparison can only come from the VLSolidColor side.
    bool isEqual(const RgbPattern_u32&) const override { return true; }
    OtherSource* clone() const override { return new OtherSource; }
    void setBitDepth(int) override { }
    int bitDepth() const override { return 8; }
};

TEST(VLSolidColorTest, NewColourIsTransparentBlackAtTheGivenDepth)
{
    const VLSolidColor eight;
    EXPECT_TRUE(sameQuad(eight.color(), 0, 0, 0, 0));
    EXPECT_EQ(eight.bitDepth(), 8);
    EXPECT_EQ(VLSolidColor(16).bitDepth(), 16);
    EXPECT_TRUE(eight.isSolid());
    EXPECT_EQ(eight.size(), Size(0, 0));
}

TEST(VLSolidColorTest, RealColourRoundTripsThroughBothDepths)
{
    VLSolidColor c(8);
    c.setColor(RgbQuad_f64 { 1.0, 0.5, 0.0, 1.0 });
    // 0.5 * 255.9999 truncates to 127, not 128.
    EXPECT_TRUE(sameQuad(c.color(), 255, 127, 0, 255));

    c.setBitDepth(16);
    // 127 -> (127 * 32896 + 128) >> 8 = 16320.
    EXPECT_TRUE(sameQuad(c.color(), 32768, 16320, 0, 32768));
    EXPECT_EQ(c.bitDepth(), 16);

    // Going back down must restore 127 from 16320, so the two conversions together lose nothing
    // here.
    c.setBitDepth(8);
    EXPECT_TRUE(sameQuad(c.color(), 255, 127, 0, 255));
    EXPECT_EQ(c.bitDepth(), 8);
}

TEST(VLSolidColorTest, SetColorClampsAndUsesTheDepthsScale)
{
    VLSolidColor c(16);
    // Out-of-range input ends at the limits: -0.2 gives 0 and 1.7 gives 32768. NaN fails every
    // ordered comparison, so a clamp has to give it a defined end as well, which is 0.
    c.setColor(RgbQuad_f64 { 0.5, -0.2, 1.7, std::numeric_limits<double>::quiet_NaN() });
    EXPECT_TRUE(sameQuad(c.color(), 16384, 0, 32768, 0));
}

TEST(VLSolidColorTest, UnsupportedOrUnchangedDepthLeavesTheColour)
{
    // The first three depths are unsupported and the last is the current one; none may rescale the
    // channels.
    for (int depth : { 32, 0, -8, 8 }) {
        SCOPED_TRACE(depth);
        VLSolidColor c = solid(8, 10, 20, 30, 40);
        c.setBitDepth(depth);
        EXPECT_TRUE(sameQuad(c.color(), 10, 20, 30, 40));
        EXPECT_EQ(c.bitDepth(), 8);
    }
}

TEST(VLSolidColorTest, OpacityIsTheClampedAlpha)
{
    // readBack differs from opacity where the integer alpha loses precision: 0.5 at 8 bits is
    // stored as 127 and reads back as 127 / 255, about 0.498.
    struct Case {
        const char* name;
        int depth;
        double opacity;
        unsigned alpha;
        double readBack;
    };
    const Case cases[] = {
        { "above one at 16 bits", 16, 1.5, 32768, 1.0 },
        { "half at 16 bits", 16, 0.5, 16384, 0.5 },
        { "half at 8 bits truncates", 8, 0.5, 127, 127.0 / 255.0 },
        { "one at 8 bits", 8, 1.0, 255, 1.0 },
        { "negative", 8, -0.3, 0, 0.0 },
        { "not a number", 16, std::numeric_limits<double>::quiet_NaN(), 0, 0.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Alpha starts at 1, which no case expects, so an ignored setOpacity would show.
        VLSolidColor colour = solid(c.depth, 7, 8, 9, 1);
        colour.setOpacity(c.opacity);
        EXPECT_TRUE(sameQuad(colour.color(), 7, 8, 9, c.alpha));
        EXPECT_DOUBLE_EQ(colour.opacity(), c.readBack);
    }
}

TEST(VLSolidColorTest, ColorRealDividesByFullScale)
{
    const RgbQuad_f64 eight = solid(8, 255, 51, 0, 0).colorReal();
    EXPECT_DOUBLE_EQ(eight.r, 1.0);
    EXPECT_DOUBLE_EQ(eight.g, 0.2);
    EXPECT_DOUBLE_EQ(eight.b, 0.0);
    // Full scale at 16 bits is 32768, not 65535, so 8192 reads as exactly 0.25.
    const RgbQuad_f64 sixteen = solid(16, 32768, 16384, 1, 8192).colorReal();
    EXPECT_DOUBLE_EQ(sixteen.r, 1.0);
    EXPECT_DOUBLE_EQ(sixteen.g, 0.5);
    EXPECT_DOUBLE_EQ(sixteen.b, 1.0 / 32768.0);
    EXPECT_DOUBLE_EQ(sixteen.a, 0.25);
}

TEST(VLSolidColorTest, AssignmentThroughTheInterfaceTakesColourAndDepth)
{
    VLSolidColor target = solid(8, 1, 2, 3, 4);
    const VLSolidColor source = solid(16, 0, 0, 32768, 32768);
    // The reference makes the assignment go through the interface's operator instead of the
    // class's own. The depth must travel with the channels, since 32768 lies outside the 8-bit
    // scale.
    RgbPattern_u32& asSource = target;
    asSource = source;
    EXPECT_TRUE(sameQuad(target.color(), 0, 0, 32768, 32768));
    EXPECT_EQ(target.bitDepth(), 16);

    VLSolidColor viaCopy = solid(8, 1, 2, 3, 4);
    static_cast<RgbPattern_u32&>(viaCopy).copy(source);
    EXPECT_TRUE(viaCopy.isEqual(source));
}

TEST(VLSolidColorTest, AssignmentFromAnotherClassChangesNothing)
{
    VLSolidColor target = solid(16, 1, 2, 3, 4);
    const OtherSource other;
    // Refusal is silent: neither call reports an error. The depth tells a refused copy from an
    // accepted one, 16 here against 8 in OtherSource.
    static_cast<RgbPattern_u32&>(target) = other;
    target.copy(other);
    EXPECT_TRUE(sameQuad(target.color(), 1, 2, 3, 4));
    EXPECT_EQ(target.bitDepth(), 16);
}

TEST(VLSolidColorTest, EqualityNeedsSameChannelsAndDepth)
{
    const VLSolidColor base = solid(8, 10, 20, 30, 40);
    struct Case {
        const char* name;
        VLSolidColor other;
        bool equal;
    };
    const Case cases[] = {
        { "same", solid(8, 10, 20, 30, 40), true },
        { "other depth", solid(16, 10, 20, 30, 40), false },
        { "other red", solid(8, 11, 20, 30, 40), false },
        { "other alpha", solid(8, 10, 20, 30, 41), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(base.isEqual(c.other), c.equal);
        EXPECT_EQ(base.equal(c.other), c.equal);
    }
    // A different class is unequal whatever its channels hold.
    EXPECT_FALSE(base.isEqual(OtherSource()));
}

TEST(VLSolidColorTest, CloneIsAnIndependentEqualCopy)
{
    VLSolidColor original = solid(16, 100, 200, 300, 400);
    // The caller owns the clone, so the smart pointer takes it at once.
    std::unique_ptr<RgbPattern_u32> copy(static_cast<const RgbPattern_u32&>(original).clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->classId(), VLSolidColor::staticClassId());
    EXPECT_TRUE(copy->isEqual(original));
    // Changing the original after cloning shows that the two share no channel storage.
    original.set(1, 1, 1, 1);
    EXPECT_TRUE(sameQuad(copy->color(), 100, 200, 300, 400));
    EXPECT_EQ(copy->bitDepth(), 16);
}

TEST(VLSolidColorTest, ClassIdentifiersAreDistinctAndGuardTheCast)
{
    // Covers the base classes as well as the two concrete ones, because a cast by identifier would
    // accept the wrong class if two of them matched.
    const uint64_t ids[]
        = { TRgbPattern<unsigned int>::staticClassId(), RgbPattern_u32::staticClassId(),
              VLSolidColor::staticClassId(), OtherSource::staticClassId() };
    for (size_t i = 0; i < std::size(ids); ++i)
        for (size_t j = i + 1; j < std::size(ids); ++j)
            EXPECT_NE(ids[i], ids[j]) << i << " " << j;

    VLSolidColor colour;
    OtherSource other;
    RgbPattern_u32* asColour = &colour;
    RgbPattern_u32* asOther = &other;
    // A matching class gives back the same object; a foreign class and a null pointer both give
    // null. The last check covers the const overload.
    EXPECT_EQ(VL_SourceCast<VLSolidColor>(asColour), &colour);
    EXPECT_EQ(VL_SourceCast<VLSolidColor>(asOther), nullptr);
    EXPECT_EQ(VL_SourceCast<VLSolidColor>(static_cast<RgbPattern_u32*>(nullptr)), nullptr);
    const RgbPattern_u32* constColour = &colour;
    EXPECT_EQ(VL_SourceCast<VLSolidColor>(constColour), &colour);
}

TEST(VLSolidColorTest, PositionDoesNotChangeTheColour)
{
    VLSolidColor c = solid(8, 9, 8, 7, 6);
    // A solid source has no pattern to walk through, so neither a start position, even a negative
    // one, nor a step may alter what getColor() delivers.
    c.setStartPosition(TPoint2D<int>(-5, 1000));
    c.next();
    Quad out {};
    c.getColor(out);
    EXPECT_TRUE(sameQuad(out, 9, 8, 7, 6));
}

} // namespace
