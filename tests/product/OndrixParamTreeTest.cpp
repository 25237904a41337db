/*
 * Checks how OndrixParamTree maps MasterParams records onto a tree of settings groups and
 * parameters, and back. The fixture declares the parameters under a fresh root for each test, and
 * the tests then work from both ends: they write records and inspect the raw parameters, or plant
 * raw values and read them back as records. Values are rounded and clamped on the way, and quality
 * travels in the record alone because the tree has no parameter for it. The last test sends stored
 * preset text through the same path and saves it again.
 */
#include "OndrixParamTree.h"

#include "EG_Preset.h"
#include "Parameter.h"
#include "Settings.h"
#include "SysCompAutoPtr.h"
#include "VLCreate.h"

#include <QBuffer>
#include <QDomDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace ondrix_param_tree_test {

using namespace VL;

/// A declared tree under a root keyed "Ondrix".
class OndrixParamTreeTest : public testing::Test {
protected:
    // The tree works on the settings held by root and declares nothing by itself, so
    // declareParameters() has to run before a test can look up a group or parameter.
    OndrixParamTreeTest()
        : root(VL_CreateSettings())
        , tree(root)
    {
        root->setKey("Ondrix");
        tree.declareParameters();
    }

    // Finds a parameter by the names of its group and itself. Curve groups sit under Generator and
    // share one key, so occurrence picks between them (0 for curve 1, 1 for curve 2); for other
    // groups it is ignored. The group must exist, since its pointer is used unchecked.
    Parameter* param(const char* group, const char* name, int occurrence = 0)
    {
        Settings* g = std::string(group) == "Curve"
            ? root->getChild("Generator", 0)->getChild("Curve", occurrence)
            : root->getChild(group, 0);
        return g->getParameter(name);
    }
    std::string dump()
    {
        // toString() hands over an array that the caller frees with delete[], so the text is
        // copied before it goes. A null result becomes an empty string, which then fails the
        // comparison instead of crashing.
        char* text = nullptr;
        EXPECT_EQ(root->toString(text), VLE_SUCCESS);
        std::string s = text != nullptr ? text : "";
        delete[] text;
        return s;
    }

    // Declared before tree because members are built in declaration order and destroyed in
    // reverse: the settings exist before the tree is given them and outlive it.
    SysCompAutoPtr<Settings> root;
    OndrixParamTree tree;
};

// Pins names, order, defaults, ids and types together. A preset addresses groups and parameters by
// numeric key, as presetElement() below shows, so a changed id would make stored values land
// elsewhere.
TEST_F(OndrixParamTreeTest, DeclaresTheFixedLayout)
{
    // Both curves start from the same defaults, so one text serves for the two groups.
    const std::string curve = "Curve\n"
                              "\t[Frequency x = 2.2]\n"
                              "\t[Frequency y = 1.2]\n"
                              "\t[Phase x = 0]\n"
                              "\t[Phase y = 0]\n"
                              "\t[Skew = 0]\n"
                              "\t[Spread = 0]\n"
                              "</Curve>\n";
    EXPECT_EQ(dump(),
        "Ondrix\n"
        "Generator\n"
        "\t[Balance x = 0]\n"
        "\t[Balance y = 0]\n"
        "\t[Bending = 1]\n"
            + curve + curve
            + "</Generator>\n"
              "Rendering\n"
              "\t[Scale = 1]\n"
              "\t[Intensity = 7]\n"
              "\t[Background color = (0,0,0,0)]\n"
              "\t[Curve color = (0,0,64,0)]\n"
              "\t[Color boost = -1]\n"
              "\t[Colorize background = 0]\n"
              "\t[Transparent background = 0]\n"
              "\t[Proportions = 0]\n"
              "</Rendering>\n"
              "Working area\n"
              "\t[Area shape = 0]\n"
              "\t[Edge fuzziness = 0]\n"
              "</Working area>\n"
              "</Ondrix>\n");

    // Keys as tabled: the curve groups share id 0 under "Generator"; "Rendering" starts at 2.
    Settings* generator = root->getChild(0, 0);
    ASSERT_NE(generator, nullptr);
    EXPECT_STREQ(generator->getKey(), "Generator");
    EXPECT_EQ(generator->getChildCount(0), 2);
    EXPECT_STREQ(root->getChild(1, 0)->getKey(), "Rendering");
    EXPECT_STREQ(root->getChild(2, 0)->getKey(), "Working area");
    // Ids 0 and 1 are unused in this group. Eight parameters are printed for it and the last,
    // Proportions, has id 9, which fits ids running from 2 without a gap.
    EXPECT_EQ(root->getChild(1, 0)->getParameter(0), nullptr);
    EXPECT_EQ(root->getChild(1, 0)->getParameter(1), nullptr);
    EXPECT_STREQ(root->getChild(1, 0)->getParameter(9)->getName(), "Proportions");
    EXPECT_STREQ(generator->getChild(0, 1)->getParameter(5)->getName(), "Spread");

    for (Settings* g :
        { generator->getChild(0, 0), generator->getChild(0, 1), root->getChild(2, 0) }) {
        EXPECT_TRUE(g->isEnabled(false));
        EXPECT_TRUE(g->isEnabled(true));
    }
    // The dump cannot tell types apart: a bool, an int and a double holding zero all print as 0,
    // so the types are asked for directly.
    EXPECT_EQ(param("Rendering", "Intensity")->getType(), VLPT_INT);
    EXPECT_EQ(param("Rendering", "Curve color")->getType(), VLPT_COLOR);
    EXPECT_EQ(param("Rendering", "Colorize background")->getType(), VLPT_BOOL);
    EXPECT_EQ(param("Working area", "Area shape")->getType(), VLPT_INT);
    EXPECT_EQ(param("Curve", "Phase y", 1)->getType(), VLPT_DOUBLE);
    // Declaring alone must leave the tree's own record at the defaults, before any read or
    // refresh.
    EXPECT_TRUE(tree.masterParams() == MasterParams());
}

// Both pairs differ by 0.00003. That is below the phase step of 0.0001, so the phases count as
// equal, but thirty times the 0.000001 used for frequencies, so those count as different.
TEST_F(OndrixParamTreeTest, PhasesCompareWithTheirOwnTolerance)
{
    // Phases quantise by 1e-4, the other reals by the framework's 1e-6.
    Parameter* phase = param("Curve", "Phase x");
    Parameter* frequency = param("Curve", "Frequency x");
    // The clones are compared after only their value is changed, so the tolerance has to come
    // along with the clone.
    SysCompAutoPtr<Parameter> phase2(phase->clone());
    SysCompAutoPtr<Parameter> frequency2(frequency->clone());
    phase2->setValue(0.00003);
    frequency2->setValue(2.20003);
    EXPECT_TRUE(phase->isEqual(*phase2));
    EXPECT_FALSE(frequency->isEqual(*frequency2));
}

// The changed fields get values that differ from their defaults, so a field lost on the way shows
// up, and that lie within range, so clamping cannot alter them.
TEST_F(OndrixParamTreeTest, RecordsRoundTripThroughTheTree)
{
    MasterParams p;
    p.generator.curve1.signal.frequencyX = 3.5;
    p.generator.curve2.signal.phaseY = -1.25;
    p.generator.curve2.spread = 0.4;
    p.generator.curve2.skew = -0.3;
    p.generator.curve2.enabled = false;
    p.generator.balanceY = 0.25;
    p.generator.bending = 0.5;
    p.rendering.quality = 3;
    p.rendering.curveColor = TRgba<unsigned int>(255, 179, 2, 255);
    p.rendering.backgroundColor = TRgba<unsigned int>(1, 2, 3, 4);
    p.rendering.colorizeBackground = true;
    p.rendering.transparentBackground = true;
    p.rendering.intensity = 42;
    p.rendering.scale = 2.5;
    p.rendering.proportions = 4;
    p.rendering.colorBoost = 0.75;
    p.workingArea.areaShape = 1;
    p.workingArea.edgeFuzziness = 0.3;
    tree.setMasterParams(p);

    MasterParams back;
    tree.getMasterParams(back);
    EXPECT_TRUE(back == p);
    // A curve's enabled state has no parameter of its own; it is kept as the enabled flag of its
    // settings group. The other curve is checked too, so a flag written to the wrong group is
    // noticed.
    EXPECT_FALSE(root->getChild("Generator", 0)->getChild("Curve", 1)->isEnabled(false));
    EXPECT_TRUE(root->getChild("Generator", 0)->getChild("Curve", 0)->isEnabled(false));
    EXPECT_EQ(tree.masterParams().rendering.quality, 3) << "quality lives in the record";
}

TEST_F(OndrixParamTreeTest, IntensityIsStoredAsARoundedInteger)
{
    struct Case {
        double in;
        int stored;
    };
    // A half rounds up, so 7.5 is stored as 8 while 7.49 gives 7. The result stays within 0 to
    // 150: -0.5 ends at 0, 150.4 rounds to 150 and 200 is cut to 150.
    for (const Case c : { Case { 7.5, 8 }, Case { 7.49, 7 }, Case { -0.5, 0 }, Case { 150.4, 150 },
             Case { 200, 150 } }) {
        SCOPED_TRACE(c.in);
        MasterParams p;
        p.rendering.intensity = c.in;
        tree.setMasterParams(p);
        // Starts outside the stored range, so a getValue() that wrote nothing would not pass for a
        // stored 0.
        int stored = -1;
        param("Rendering", "Intensity")->getValue(stored);
        EXPECT_EQ(stored, c.stored);
    }
}

// Plants raw values that setMasterParams() would not be needed for, then reads a record. Numeric
// fields go to the nearest limit (proportions 9 to 6, frequency 0 to 0.01), whereas an infinite
// scale goes to its default of 1 and not to an upper limit.
TEST_F(OndrixParamTreeTest, ReadsClampOutOfRangeTreeValues)
{
    param("Working area", "Area shape")->setValue(2);
    param("Rendering", "Proportions")->setValue(9);
    param("Curve", "Frequency x", 1)->setValue(0.0);
    param("Generator", "Bending")->setValue(std::numeric_limits<double>::quiet_NaN());
    param("Rendering", "Scale")->setValue(std::numeric_limits<double>::infinity());
    MasterParams p;
    tree.getMasterParams(p);
    EXPECT_EQ(p.workingArea.areaShape, 0);
    EXPECT_EQ(p.rendering.proportions, 6);
    EXPECT_EQ(p.generator.curve2.signal.frequencyX, 0.01);
    EXPECT_EQ(p.generator.bending, 1.0) << "non-finite values read as the default";
    EXPECT_EQ(p.rendering.scale, 1.0);

    // Area shape is a choice, not a range: 1 reads as 1 and the other values tried read as 0.
    // Clamping to the nearest limit would have turned the 2 above into 1.
    for (int shape : { -5, 1 }) {
        param("Working area", "Area shape")->setValue(shape);
        tree.getMasterParams(p);
        EXPECT_EQ(p.workingArea.areaShape, shape == 1 ? 1 : 0) << shape;
    }
}

// The parameters are read directly here. Going through getMasterParams() would prove nothing,
// since it normalises what it reads even when the tree still holds the bad value.
TEST_F(OndrixParamTreeTest, VerifyWritesTheNormalisedValuesBack)
{
    param("Curve", "Frequency x")->setValue(0.0);
    param("Rendering", "Proportions")->setValue(9);
    param("Rendering", "Color boost")->setValue(std::numeric_limits<double>::quiet_NaN());
    tree.verifyParameters();
    double frequency = 0;
    param("Curve", "Frequency x")->getValue(frequency);
    EXPECT_EQ(frequency, 0.01);
    int proportions = 0;
    param("Rendering", "Proportions")->getValue(proportions);
    EXPECT_EQ(proportions, 6);
    double boost = 0;
    param("Rendering", "Color boost")->getValue(boost);
    EXPECT_EQ(boost, -1.0);
}

// Presets or trees may lack a parameter, and neither direction may fail on that. What the record
// ends up with depends on the field, as the expectations below spell out.
TEST_F(OndrixParamTreeTest, MissingParametersAreSkipped)
{
    Settings* rendering = root->getChild("Rendering", 0);
    ASSERT_EQ(rendering->removeParameter("Intensity"), VLE_SUCCESS);
    ASSERT_EQ(rendering->removeParameter("Proportions"), VLE_SUCCESS);
    ASSERT_EQ(rendering->removeParameter("Scale"), VLE_SUCCESS);
    ASSERT_EQ(root->getChild("Working area", 0)->removeParameter("Area shape"), VLE_SUCCESS);

    MasterParams p;
    p.rendering.intensity = 90;
    p.rendering.proportions = 3;
    p.rendering.scale = 2;
    p.workingArea.areaShape = 1;
    tree.setMasterParams(p); // nothing to write them to
    // Reads into the same record that was just written, so a field the read leaves alone can be
    // told from one it resets: scale keeps its 2, while intensity, proportions and area shape fall
    // back from 90, 3 and 1 to their defaults.
    tree.getMasterParams(p);
    EXPECT_EQ(p.rendering.intensity, 7);
    EXPECT_EQ(p.rendering.proportions, 0);
    EXPECT_EQ(p.rendering.scale, 2) << "other fields keep what the record held";
    EXPECT_EQ(p.workingArea.areaShape, 0);
}

TEST_F(OndrixParamTreeTest, ACurveIndexOutsideZeroToOneIsClamped)
{
    Lissajous1dParams c;
    c.signal.frequencyX = 5;
    // Index 7 lands on curve 1 and index -3 on curve 0, the nearest valid ones. Both curves start
    // at 2.2, so reading 5 back shows that the write arrived.
    tree.writeCurveParams(c, 7);
    Lissajous1dParams back;
    tree.readCurveParams(back, 1);
    EXPECT_EQ(back.signal.frequencyX, 5);
    tree.writeCurveParams(c, -3);
    tree.readCurveParams(back, 0);
    EXPECT_EQ(back.signal.frequencyX, 5);
}

// Refreshing rebuilds the per-curve signals from the tree. Here xS is 360 times the x frequency: 1
// gives 360 and the default 2.2 gives 792. The disabled curve gets its signal values as well; only
// its flag differs.
TEST_F(OndrixParamTreeTest, RefreshDerivesTheSignalsAndTheirEnabledFlags)
{
    MasterParams p;
    p.generator.curve2.signal.frequencyX = 1;
    p.generator.curve1.enabled = false;
    p.rendering.quality = 2;
    tree.setMasterParams(p);
    tree.refreshFromParameters();
    EXPECT_FALSE(tree.curveSignal(0).enabled);
    EXPECT_TRUE(tree.curveSignal(1).enabled);
    EXPECT_FLOAT_EQ(tree.curveSignal(1).xS, 360.0f);
    EXPECT_FLOAT_EQ(tree.curveSignal(0).xS, 792.0f);
    // The tree does not store quality, so a refresh from it must carry over the 2 that the record
    // already had.
    EXPECT_EQ(tree.masterParams().rendering.quality, 2);

    // Quality is limited when it is set, 9 becoming 4, and a later getMasterParams() takes it from
    // the tree's record.
    tree.setQuality(9);
    EXPECT_EQ(tree.masterParams().rendering.quality, 4);
    MasterParams read;
    tree.getMasterParams(read);
    EXPECT_EQ(read.rendering.quality, 4);
}

// ---- stored values ----------------------------------------------------------------------

/// A preset document whose curve 1 holds `curve` and whose rendering group holds `rendering`
/// (parameter elements); every other value is left to the tree it is read onto.
QDomElement presetElement(QDomDocument& document, const QString& curve, const QString& rendering)
{
    // The keys are the declared ids: group 0 is Generator with two curve groups that both use key
    // 0, and group 1 is Rendering. The empty second curve keeps the count at two. Both texts are
    // inserted by one arg() call, so a percent sign in the first could not be taken for the second
    // place marker.
    const QString xml = QStringLiteral("<preset><name>hostile</name><settings>"
                                       "<settings enabled=\"true\" key=\"0\">"
                                       "<settings enabled=\"true\" key=\"0\">%1</settings>"
                                       "<settings enabled=\"true\" key=\"0\"/>"
                                       "</settings>"
                                       "<settings enabled=\"true\" key=\"1\">%2</settings>"
                                       "</settings></preset>")
                            .arg(curve, rendering);
    EXPECT_TRUE(document.setContent(xml));
    return document.documentElement();
}

TEST_F(OndrixParamTreeTest, APresetValueThatIsNotFiniteTakesTheDefaultAndTheTableClampsTheRest)
{
    // Each stored text is read onto the declared tree as the gallery reads a preset, then the
    // tree is normalised through the parameter table. A text refused outright (a number beyond
    // its type, a malformed one) leaves the tree's value: here the default.
    const auto frequency = [](double expected) {
        // Each helper returns a check that captures its expected value by copy, since the helper's
        // argument is gone by the time the case runs.
        return [expected](const MasterParams& p) {
            EXPECT_DOUBLE_EQ(p.generator.curve1.signal.frequencyX, expected);
        };
    };
    const auto intensity = [](double expected) {
        return [expected](const MasterParams& p) { EXPECT_EQ(p.rendering.intensity, expected); };
    };
    const auto colour = [](TRgba<unsigned int> expected) {
        return [expected](const MasterParams& p) { EXPECT_EQ(p.rendering.curveColor, expected); };
    };
    struct Case {
        const char* curve; ///< a parameter element of curve 1, or null
        const char* rendering; ///< a parameter element of the rendering group, or null
        std::function<void(const MasterParams&)> check;
    };
    const TRgba<unsigned int> colourDefault = oxDefault<TRgba<unsigned int>>(OXParam::CurveColor);
    // The type decides whether a large number is clamped or refused. 1e308 fits a double, so a
    // frequency is cut to 10, but it does not fit an integer, so the intensity stays 7. Likewise
    // 1000 is cut to 150, and a colour channel of 300 to 255, while a channel far beyond the type
    // rejects the whole colour.
    const Case cases[] = {
        { "Frequency x = nan", nullptr, frequency(2.2) },
        { "Frequency x = inf", nullptr, frequency(2.2) },
        { "Frequency x = -inf", nullptr, frequency(2.2) },
        { "Frequency x = 1e999", nullptr, frequency(2.2) },
        { "Frequency x = 1e308", nullptr, frequency(10) },
        { "Frequency x = -1e308", nullptr, frequency(0.01) },
        { "Frequency x = many", nullptr, frequency(2.2) },
        { nullptr, "Intensity = nan", intensity(7) },
        { nullptr, "Intensity = -inf", intensity(7) },
        { nullptr, "Intensity = 1000", intensity(150) },
        { nullptr, "Intensity = -3", intensity(0) },
        { nullptr, "Intensity = 1e308", intensity(7) },
        { nullptr, "Intensity = 99999999999999", intensity(7) },
        { nullptr, "Intensity = lots", intensity(7) },
        { nullptr, "Curve color = (0,nan,0,0)", colour(colourDefault) },
        { nullptr, "Curve color = (300,0,0,255)", colour(TRgba<unsigned int>(255, 0, 0, 255)) },
        { nullptr, "Curve color = (99999999999999,0,0,0)", colour(colourDefault) },
        { nullptr, "Curve color = blue", colour(colourDefault) },
    };
    for (const Case& c : cases) {
        const char* text = c.curve != nullptr ? c.curve : c.rendering;
        SCOPED_TRACE(text);
        // The key has to name the parameter that the text describes, so it is chosen from the
        // case: the curve text is about Frequency x, and rendering text is told apart by its first
        // word.
        const int key = c.curve != nullptr ? oxId(OXParam::FrequencyX)
            : QString::fromLatin1(text).startsWith(QLatin1String("Intensity"))
            ? oxId(OXParam::Intensity)
            : oxId(OXParam::CurveColor);
        const QString element
            = QStringLiteral("<parameter key=\"%1\">%2</parameter>").arg(key).arg(text);
        // Declared here so that the document stays alive while the preset reads the element taken
        // from it.
        QDomDocument document;
        EG_Preset preset(root, nullptr);
        preset.readElement(presetElement(document, c.curve != nullptr ? element : QString(),
            c.rendering != nullptr ? element : QString()));
        ASSERT_NE(preset.settings(), nullptr);

        // As read, before any normalisation, the tree holds nothing that is not finite.
        double read = 0;
        preset.settings()
            ->getChild("Generator", 0)
            ->getChild("Curve", 0)
            ->getParameter("Frequency x")
            ->getValue(read);
        EXPECT_TRUE(std::isfinite(read)) << read;

        // A second tree over the preset's own settings. Verifying writes the normalised values
        // into them, and those are what save() writes out further down.
        OndrixParamTree presetTree(preset.settings());
        presetTree.verifyParameters();
        MasterParams params;
        presetTree.getMasterParams(params);
        c.check(params);

        // Saved again, the preset holds no "nan" or "inf".
        QBuffer written;
        written.open(QIODevice::WriteOnly);
        ASSERT_TRUE(preset.save(&written));
        // Lower case catches spellings such as NaN and INF. The search covers the whole saved
        // text, so the preset's name must not contain these letters either.
        const QByteArray bytes = written.data().toLower();
        EXPECT_FALSE(bytes.contains("nan")) << bytes.constData();
        EXPECT_FALSE(bytes.contains("inf")) << bytes.constData();
    }
}

} // namespace
