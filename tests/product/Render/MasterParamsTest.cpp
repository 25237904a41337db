/*
 * Checks the parameter records of a render: their defaults, their tolerant equality, how
 * `normalize` brings values back into range, and the setters of one curve. A default-constructed
 * record is the baseline throughout: a test changes fields of it, then compares or normalises. The
 * tests share only two constants, but the one on non-finite values judges whole records with `==`,
 * so its verdict is only as sharp as the comparison that two other tests check.
 */
#include "MasterParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace master_params_test {

using VL::GeneratorParams;
using VL::Lissajous1dParams;
using VL::MasterParams;
using VL::RenderingParams;
using VL::WorkingAreaParams;

// NaN compares false with every number, so a clamp made of plain comparisons could let it through.
// It therefore gets a test of its own beside the infinities.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(MasterParamsTest, DefaultsAreTheDeclaredOnes)
{
    MasterParams p;
    // One field in each of the three groups is moved off its default first, so that these
    // expectations can only hold if `setDefaults` writes the fields and does not rely on what the
    // constructor left.
    p.generator.curve2.signal.frequencyX = 9;
    p.rendering.intensity = 99;
    p.workingArea.areaShape = 1;
    p.setDefaults();
    EXPECT_EQ(p.generator.curve1.signal.frequencyX, 2.2);
    EXPECT_EQ(p.generator.curve2.signal.frequencyX, 2.2);
    EXPECT_EQ(p.generator.curve2.signal.frequencyY, 1.2);
    EXPECT_TRUE(p.generator.curve2.enabled);
    EXPECT_EQ(p.generator.bending, 1.0);
    EXPECT_EQ(p.rendering.quality, 1);
    EXPECT_EQ(p.rendering.intensity, 7.0);
    EXPECT_EQ(p.rendering.colorBoost, -1.0);
    EXPECT_TRUE(p.rendering.curveColor == VL::TRgba<unsigned int>(0, 0, 64, 0));
    EXPECT_EQ(p.workingArea.areaShape, 0);
}

TEST(MasterParamsTest, CurveComparisonUsesPerFieldTolerances)
{
    // `change` is applied to one of two default curves, and `equal` is what `==` must then answer.
    struct Case {
        const char* name;
        std::function<void(Lissajous1dParams&)> change;
        bool equal;
    };
    // Each pair brackets a tolerance without landing on it, where rounding would decide: phases
    // must count as equal at 5e-5 and differ at 2e-4, frequencies at 5e-7 and 2e-6. A single
    // tolerance for both cannot pass, since 5e-5 is tolerated in a phase while 2e-6 is already a
    // difference in a frequency.
    const Case cases[] = {
        { "phase x off by 5e-5", [](Lissajous1dParams& c) { c.signal.phaseX += 5e-5; }, true },
        { "phase x off by 2e-4", [](Lissajous1dParams& c) { c.signal.phaseX += 2e-4; }, false },
        { "phase y off by 2e-4", [](Lissajous1dParams& c) { c.signal.phaseY += 2e-4; }, false },
        { "frequency x off by 5e-7", [](Lissajous1dParams& c) { c.signal.frequencyX += 5e-7; },
            true },
        { "frequency x off by 2e-6", [](Lissajous1dParams& c) { c.signal.frequencyX += 2e-6; },
            false },
        { "frequency y off by 2e-6", [](Lissajous1dParams& c) { c.signal.frequencyY += 2e-6; },
            false },
        { "skew off by 2e-6", [](Lissajous1dParams& c) { c.skew += 2e-6; }, false },
        { "spread off by 2e-6", [](Lissajous1dParams& c) { c.spread += 2e-6; }, false },
        { "enabled differs", [](Lissajous1dParams& c) { c.enabled = false; }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lissajous1dParams a;
        Lissajous1dParams b;
        c.change(b);
        EXPECT_EQ(a == b, c.equal);

        // The same change inside a whole record must give the same answer, so the outer comparison
        // has to reach the second curve and keep the curve's own tolerances.
        MasterParams ma;
        MasterParams mb;
        c.change(mb.generator.curve2);
        EXPECT_EQ(ma == mb, c.equal);
    }
}

TEST(MasterParamsTest, RecordComparisonCoversEveryField)
{
    // There is no expected answer here because each change must make the records differ.
    struct Case {
        const char* name;
        std::function<void(MasterParams&)> change;
    };
    // Several steps are small on purpose: bending moves 2e-6 from its default of 1, intensity 1e-5
    // from 7 and colour boost 1e-5 from -1. A tolerance wide enough to swallow such a step fails
    // the case.
    const Case cases[] = {
        { "balance x", [](MasterParams& p) { p.generator.balanceX = 0.5; } },
        { "bending", [](MasterParams& p) { p.generator.bending = 0.999998; } },
        { "quality", [](MasterParams& p) { p.rendering.quality = 3; } },
        { "curve colour alpha", [](MasterParams& p) { p.rendering.curveColor.a = 1; } },
        { "background colour", [](MasterParams& p) { p.rendering.backgroundColor.g = 1; } },
        { "colorize", [](MasterParams& p) { p.rendering.colorizeBackground = true; } },
        { "transparent", [](MasterParams& p) { p.rendering.transparentBackground = true; } },
        { "intensity", [](MasterParams& p) { p.rendering.intensity = 7.00001; } },
        { "scale", [](MasterParams& p) { p.rendering.scale = 1.00001; } },
        { "proportions", [](MasterParams& p) { p.rendering.proportions = 1; } },
        { "colour boost", [](MasterParams& p) { p.rendering.colorBoost = -0.99999; } },
        { "area shape", [](MasterParams& p) { p.workingArea.areaShape = 1; } },
        { "fuzziness", [](MasterParams& p) { p.workingArea.edgeFuzziness = 2e-6; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MasterParams a;
        MasterParams b;
        c.change(b);
        EXPECT_FALSE(a == b);
        // The copy starts with the defaults, which were just found unequal to `b`. An assignment
        // that skipped the changed field would leave it unequal too, so this checks `operator=`
        // field by field.
        MasterParams copy;
        copy = b;
        EXPECT_TRUE(copy == b);
    }
}

TEST(MasterParamsTest, NormalizeClampsEveryField)
{
    // Fields with a common range share the work: frequency x goes below 0.01 and frequency y above
    // 10, and the phases, spread with skew, and the balances are split the same way.
    MasterParams p;
    p.generator.curve1.signal.frequencyX = 0;
    p.generator.curve1.signal.frequencyY = 11;
    p.generator.curve1.signal.phaseX = -400;
    p.generator.curve1.signal.phaseY = 361;
    p.generator.curve2.spread = -1.5;
    p.generator.curve2.skew = 2;
    p.generator.balanceX = -0.1;
    p.generator.balanceY = 1.1;
    p.generator.bending = 7;
    p.rendering.intensity = 151;
    p.rendering.scale = 0.001;
    p.rendering.quality = 5;
    p.rendering.proportions = 9;
    p.rendering.colorBoost = -3;
    // 300 and 1000 must stop at 255 and not wrap as a byte would, to 44 and 232. The channels are
    // unsigned, so there is no lower end to test.
    p.rendering.curveColor = VL::TRgba<unsigned int>(300, 255, 0, 1000);
    p.workingArea.edgeFuzziness = 1.5;
    p.normalize();

    EXPECT_EQ(p.generator.curve1.signal.frequencyX, 0.01);
    EXPECT_EQ(p.generator.curve1.signal.frequencyY, 10);
    EXPECT_EQ(p.generator.curve1.signal.phaseX, -360);
    EXPECT_EQ(p.generator.curve1.signal.phaseY, 360);
    EXPECT_EQ(p.generator.curve2.spread, -1);
    EXPECT_EQ(p.generator.curve2.skew, 1);
    EXPECT_EQ(p.generator.balanceX, 0);
    EXPECT_EQ(p.generator.balanceY, 1);
    EXPECT_EQ(p.generator.bending, 1);
    EXPECT_EQ(p.rendering.intensity, 150);
    EXPECT_EQ(p.rendering.scale, 0.01);
    EXPECT_EQ(p.rendering.quality, 4);
    EXPECT_EQ(p.rendering.proportions, 6);
    EXPECT_EQ(p.rendering.colorBoost, -1);
    EXPECT_TRUE(p.rendering.curveColor == VL::TRgba<unsigned int>(255, 255, 0, 255));
    EXPECT_EQ(p.workingArea.edgeFuzziness, 1);

    // The second pass drives three fields below their lower end after the first took them above
    // the upper one, which pins quality to 0..4, proportions to 0..6 and intensity to 0..150.
    p.rendering.quality = -2;
    p.rendering.proportions = -1;
    p.rendering.intensity = -0.5;
    p.normalize();
    EXPECT_EQ(p.rendering.quality, 0);
    EXPECT_EQ(p.rendering.proportions, 0);
    EXPECT_EQ(p.rendering.intensity, 0);
}

TEST(MasterParamsTest, NormalizeTurnsNonFiniteRealsIntoDefaults)
{
    // An infinity is not clamped to the nearer end as a large finite value is: intensity 151
    // becomes 150, but +infinity becomes the default 7.
    for (double bad : { kNaN, kInf, -kInf }) {
        SCOPED_TRACE(bad);
        MasterParams p;
        p.generator.curve1.signal.frequencyX = bad;
        p.generator.curve1.signal.phaseY = bad;
        p.generator.curve2.spread = bad;
        p.generator.curve2.skew = bad;
        p.generator.balanceX = bad;
        p.generator.bending = bad;
        p.rendering.intensity = bad;
        p.rendering.scale = bad;
        p.rendering.colorBoost = bad;
        p.workingArea.edgeFuzziness = bad;
        p.normalize();
        EXPECT_TRUE(p == MasterParams());
    }
}

TEST(MasterParamsTest, AreaShapeOtherThanZeroOrOneBecomesSquare)
{
    struct Case {
        int in;
        int expected;
    };
    // An unknown shape falls back to 0 and is not clamped: 2 gives 0, where a clamp to 0..1 would
    // give 1.
    for (const Case c : { Case { 2, 0 }, Case { -5, 0 }, Case { 1, 1 }, Case { 0, 0 } }) {
        SCOPED_TRACE(c.in);
        WorkingAreaParams w;
        w.areaShape = c.in;
        w.normalize();
        EXPECT_EQ(w.areaShape, c.expected);
    }
}

TEST(MasterParamsTest, SetSignalConvertsDegreesAndNormalises)
{
    Lissajous1dParams c;
    // With the last argument false the phases are degrees. The frequency of 20 shows that the
    // setter also normalises, since it comes back as 10.
    c.setSignal(3, 20, 90, -45, false);
    EXPECT_EQ(c.signal.frequencyX, 3);
    EXPECT_EQ(c.signal.frequencyY, 10);
    // Degrees convert with pi taken as 3.14159265358979.
    EXPECT_DOUBLE_EQ(c.signal.phaseX, 3.14159265358979 / 2);
    EXPECT_DOUBLE_EQ(c.signal.phaseY, -3.14159265358979 / 4);

    // With true the phases are stored unconverted, so 500 is cut to 360 and 2 stays 2. Read as
    // degrees, 500 would have become about 8.73.
    c.setSignal(1, 1, 500, 2, true);
    EXPECT_EQ(c.signal.phaseX, 360);
    EXPECT_EQ(c.signal.phaseY, 2);

    // `set` takes the signal whole, then spread, skew and the enabled flag, and normalises as
    // well: a spread of 3 becomes 1, while a skew of -0.25 is in range and stays.
    Lissajous1dParams::Signal s;
    s.frequencyX = 4;
    c.set(s, 3, -0.25, false);
    EXPECT_EQ(c.signal.frequencyX, 4);
    EXPECT_EQ(c.spread, 1);
    EXPECT_EQ(c.skew, -0.25);
    EXPECT_FALSE(c.enabled);
}

} // namespace
