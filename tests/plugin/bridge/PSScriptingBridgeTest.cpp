/*
 * Takes the scripting bridge through registration, recording and replay inside the host call that
 * the fixture opens for each test. Keys are bound to parameters or groups, recordDescriptor writes
 * the bound values into a descriptor, and giveDescriptor followed by readScriptingDescriptor
 * brings such a descriptor back into whatever is bound at that moment. The bindings are state
 * shared by the whole bridge, so binding a key again redirects it, and a test that needs an empty
 * table has to clear it first. Further tests cover values that cannot be carried, failed reads and
 * the text handles underneath.
 */
#include "PSScriptingBridge.h"

#include "BridgeTestSupport_p.h"
#include "OXHostDescriptor.h"
#include "OXHostScriptingBinder.h"
#include "OndrixParamTree.h"
#include "Parameter.h"
#include "Settings.h"
#include "SysCompAutoPtr.h"
#include "VLCreate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace ps_scripting_bridge_test {

using namespace VL;

/// A product tree at its declared defaults with the product's keys bound to it.
struct ProductTree {
    ProductTree()
        : settings(VL_CreateSettings())
    {
        // Only declares the parameters with their defaults. The keys are bound by a separate call
        // to registerHostScriptingKeys, which a test makes once its tree is ready.
        OndrixParamTree(settings).declareParameters();
    }
    // The index counts among children of the same name, which is how the two "Curve" groups of the
    // generator are told apart.
    Settings* group(const char* name, int index = 0) { return settings->getChild(name, index); }
    Settings* curve(int index) { return group("Generator")->getChild("Curve", index); }
    Parameter* parameter(Settings* group, const char* name) { return group->getParameter(name); }

    SysCompAutoPtr<Settings> settings;
};

// One expected descriptor item. `type` decides which of the value fields counts; the others are
// fillers and are not compared.
struct KeyRow {
    const char* code;
    uint32_t type;
    double real; // float items
    int32_t integer; // integer items
    bool boolean; // boolean items
    const char* text; // text items
};

// The product's keys in registration order with the descriptor form of their declared defaults.
const KeyRow kProductDefaults[] = {
    { "c1Fx", OX_DESCRIPTOR_FLOAT, 2.2, 0, false, nullptr },
    { "c2Fx", OX_DESCRIPTOR_FLOAT, 2.2, 0, false, nullptr },
    { "c1Fy", OX_DESCRIPTOR_FLOAT, 1.2, 0, false, nullptr },
    { "c2Fy", OX_DESCRIPTOR_FLOAT, 1.2, 0, false, nullptr },
    { "c1Px", OX_DESCRIPTOR_FLOAT, 0.0, 0, false, nullptr },
    { "c2Px", OX_DESCRIPTOR_FLOAT, 0.0, 0, false, nullptr },
    { "c1Py", OX_DESCRIPTOR_FLOAT, 0.0, 0, false, nullptr },
    { "c2Py", OX_DESCRIPTOR_FLOAT, 0.0, 0, false, nullptr },
    { "c1Sw", OX_DESCRIPTOR_FLOAT, 0.0, 0, false, nullptr },
    { "c2Sw", OX_DESCRIPTOR_FLOAT, 0.0, 0, false, nullptr },
    { "c1Sd", OX_DESCRIPTOR_FLOAT, 0.0, 0, false, nullptr },
    { "c2Sd", OX_DESCRIPTOR_FLOAT, 0.0, 0, false, nullptr },
    { "c1Av", OX_DESCRIPTOR_BOOLEAN, 0.0, 0, true, nullptr },
    { "c2Av", OX_DESCRIPTOR_BOOLEAN, 0.0, 0, true, nullptr },
    { "balX", OX_DESCRIPTOR_FLOAT, 0.0, 0, false, nullptr },
    { "balY", OX_DESCRIPTOR_FLOAT, 0.0, 0, false, nullptr },
    { "bend", OX_DESCRIPTOR_FLOAT, 1.0, 0, false, nullptr },
    { "shap", OX_DESCRIPTOR_INTEGER, 0.0, 0, false, nullptr },
    { "fuzz", OX_DESCRIPTOR_FLOAT, 0.0, 0, false, nullptr },
    { "Scl ", OX_DESCRIPTOR_FLOAT, 1.0, 0, false, nullptr },
    { "Intn", OX_DESCRIPTOR_INTEGER, 0.0, 7, false, nullptr },
    { "clrB", OX_DESCRIPTOR_FLOAT, -1.0, 0, false, nullptr },
    { "crvC", OX_DESCRIPTOR_TEXT, 0.0, 0, false, "Curve color = (0,0,64,0)" },
    { "bgnC", OX_DESCRIPTOR_TEXT, 0.0, 0, false, "Background color = (0,0,0,0)" },
    { "czBg", OX_DESCRIPTOR_BOOLEAN, 0.0, 0, false, nullptr },
    { "trBg", OX_DESCRIPTOR_BOOLEAN, 0.0, 0, false, nullptr },
    { "prop", OX_DESCRIPTOR_INTEGER, 0.0, 0, false, nullptr },
};

// Packs four characters into one number with the first in the highest byte, so "c1Fx" becomes
// 0x63314678. The code needs at least four characters, which is why "Scl " carries a trailing
// space. The casts to uint8_t keep a negative char from spreading its sign bits over the other
// bytes.
uint32_t key(const char* code)
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16)
        | (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

/// A named parameter of any type, owned by the test.
SysCompAutoPtr<Parameter> namedParameter(const char* name)
{
    SysCompAutoPtr<Parameter> p(VL_CreateParameter());
    // The name is part of a colour's text form, as in "tClr = (1,2,3,255)", so it affects what is
    // recorded and not just how the parameter is found.
    p->setName(name);
    return p;
}

using ScriptingBridgeTest = InProcessHostTest;

TEST_F(ScriptingBridgeTest, FinishWritesTheProductKeysInOrderWithTheirTypes)
{
    ProductTree tree;
    registerHostScriptingKeys(*tree.settings);
    const OXHostDescriptor written = recordDescriptor();

    // Must stop the test on a mismatch, because the loop uses the same index for both lists.
    ASSERT_EQ(written.items.size(), std::size(kProductDefaults));
    for (size_t i = 0; i < written.items.size(); ++i) {
        const KeyRow& row = kProductDefaults[i];
        const OXHostDescriptorItem& item = written.items[i];
        SCOPED_TRACE(row.code);
        EXPECT_EQ(item.key, key(row.code));
        // The switch below reads the value field that belongs to the expected type, so comparing
        // values makes sense only once the types agree.
        ASSERT_EQ(item.type, row.type);
        switch (row.type) {
        case OX_DESCRIPTOR_FLOAT:
            EXPECT_DOUBLE_EQ(item.real, row.real);
            break;
        case OX_DESCRIPTOR_INTEGER:
            EXPECT_EQ(item.integer, row.integer);
            break;
        case OX_DESCRIPTOR_BOOLEAN:
            EXPECT_EQ(item.boolean, row.boolean);
            break;
        default:
            // Text is the only type left in the table. The expected string includes the
            // parameter's name, not just the channel values.
            EXPECT_EQ(item.text, row.text);
        }
    }
}

TEST_F(ScriptingBridgeTest, ReplayReproducesTheRecordedValues)
{
    ProductTree recorded;
    // These edits leave the defaults on purpose and cover a float, a group flag, an integer, a
    // colour and a boolean. A value lost on the way would fall back to its default and be noticed.
    recorded.parameter(recorded.curve(0), "Frequency x")->setValue(3.5);
    recorded.parameter(recorded.curve(1), "Phase y")->setValue(-2.25);
    // A group's enabled flag travels as a boolean item of its own, next to the items for the
    // group's parameters.
    recorded.curve(1)->setEnabled(false);
    recorded.parameter(recorded.group("Generator"), "Bending")->setValue(0.4);
    recorded.parameter(recorded.group("Working area"), "Area shape")->setValue(1);
    recorded.parameter(recorded.group("Rendering"), "Intensity")->setValue(42);
    recorded.parameter(recorded.group("Rendering"), "Curve color")
        ->setValue(TRgba<unsigned int>(10, 20, 30, 40));
    recorded.parameter(recorded.group("Rendering"), "Colorize background")->setValue(true);
    registerHostScriptingKeys(*recorded.settings);
    // The returned descriptor is a copy. The host's handle is already disposed and the record's
    // pointer is null again, so giveDescriptor can set a new one below.
    const OXHostDescriptor descriptor = recordDescriptor();

    // Replayed into a tree at its defaults, as a later run would find it.
    ProductTree replayed;
    // Binds the same keys again without clearing the table: each new binding replaces the earlier
    // one, so the replay goes to this tree and not to the recorded one.
    registerHostScriptingKeys(*replayed.settings);
    giveDescriptor(descriptor, OX_PLAY_NO_DIALOG);
    // Starts as the opposite of the expected answer, so the check fails if the call never sets it.
    bool showDialog = true;
    EXPECT_EQ(readScriptingDescriptor(&showDialog), 0);
    EXPECT_FALSE(showDialog);
    EXPECT_EQ(descriptorParameters.descriptor, nullptr) << "the replayed descriptor is disposed";

    double frequency = 0;
    replayed.parameter(replayed.curve(0), "Frequency x")->getValue(frequency);
    EXPECT_DOUBLE_EQ(frequency, 3.5);
    EXPECT_FALSE(replayed.curve(1)->isEnabled());
    // Only the second curve was disabled. Checking both shows that the two flags are not swapped
    // or merged.
    EXPECT_TRUE(replayed.curve(0)->isEnabled());
    int intensity = 0;
    replayed.parameter(replayed.group("Rendering"), "Intensity")->getValue(intensity);
    EXPECT_EQ(intensity, 42);
    TRgba<unsigned int> color;
    replayed.parameter(replayed.group("Rendering"), "Curve color")->getValue(color);
    EXPECT_EQ(color, (TRgba<unsigned int>(10, 20, 30, 40)));
    // Compares the whole trees, which also covers the edited values that are not read one by one
    // above.
    EXPECT_TRUE(replayed.settings->isEqual(*recorded.settings, false));

    // Recording the replayed tree gives the same descriptor again.
    EXPECT_EQ(recordDescriptor(), descriptor);
}

TEST_F(ScriptingBridgeTest, ReadingOpensWithTheKeysInRegistrationOrder)
{
    ProductTree tree;
    registerHostScriptingKeys(*tree.settings);
    // An empty descriptor is enough, because the key list is handed over when the descriptor is
    // opened, before any item is read.
    giveDescriptor(OXHostDescriptor {}, OX_PLAY_NO_DIALOG);
    bool showDialog = false;
    EXPECT_EQ(readScriptingDescriptor(&showDialog), 0);
    std::vector<uint32_t> expected;
    for (const KeyRow& row : kProductDefaults)
        expected.push_back(key(row.code));
    EXPECT_EQ(descriptors.lastKeyArray(), expected);
}

TEST_F(ScriptingBridgeTest, ShowDialogComesFromPlayInfoOrTheDataBlock)
{
    struct Case {
        const char* name;
        bool descriptor;
        int32_t playInfo;
        uint8_t dataFlag;
        bool expected;
    };
    // With a descriptor, playInfo decides and the flag in the data block is ignored: the silent
    // replay has the flag at 1 and still gives false. Without one the flag decides, so the first
    // case gives true although playInfo asks for no dialog.
    const Case cases[] = {
        { "menu run after Parameters", false, OX_PLAY_NO_DIALOG, 1, true },
        { "repeat without Parameters", false, OX_PLAY_NO_DIALOG, 0, false },
        { "replay asking for the dialog", true, OX_PLAY_SHOW_DIALOG, 0, true },
        { "silent replay", true, OX_PLAY_NO_DIALOG, 1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.descriptor)
            giveDescriptor(OXHostDescriptor {}, c.playInfo);
        else
            descriptorParameters.playInfo = c.playInfo;
        dataBlock[kShowDialogOffset] = c.dataFlag;
        // Preset to the wrong answer, so a call that leaves it alone fails in each case.
        bool showDialog = !c.expected;
        EXPECT_EQ(readScriptingDescriptor(&showDialog), 0);
        EXPECT_EQ(showDialog, c.expected);
        // Also keeps the loop sound: a descriptor left behind would turn a following case without
        // one into a replay.
        EXPECT_EQ(descriptorParameters.descriptor, nullptr);
    }
    // A null output pointer is refused with an error code.
    EXPECT_EQ(readScriptingDescriptor(nullptr), OX_RESULT_DESCRIPTOR_MISSING);
}

TEST_F(ScriptingBridgeTest, UnknownKeysAreSkippedAndAFailedReadStopsReading)
{
    ProductTree tree;
    registerHostScriptingKeys(*tree.settings);
    OXHostDescriptor descriptor;
    // In reading order, "zzzz" has no binding and is passed over, "c1Fx" is stored as 3.0, "Intn"
    // fails on its type, and "balX" is therefore never reached.
    descriptor.items = { integerItem(key("zzzz"), 5), floatItem(key("c1Fx"), 3.0),
        floatItem(key("Intn"), 12.0), // Intensity is carried as an integer: this read fails
        floatItem(key("balX"), 0.7) };
    giveDescriptor(descriptor, OX_PLAY_NO_DIALOG);
    bool showDialog = false;
    // The failed item does not turn into an error of the call: it still returns 0, and what was
    // read before the failure stays.
    EXPECT_EQ(readScriptingDescriptor(&showDialog), 0);

    // The tree's default for the balance is 0.0, so starting at -1 proves that the value below was
    // really fetched.
    double frequency = 0, balance = -1;
    int intensity = 0;
    tree.parameter(tree.curve(0), "Frequency x")->getValue(frequency);
    tree.parameter(tree.group("Rendering"), "Intensity")->getValue(intensity);
    tree.parameter(tree.group("Generator"), "Balance x")->getValue(balance);
    EXPECT_DOUBLE_EQ(frequency, 3.0);
    EXPECT_EQ(intensity, 7);
    EXPECT_DOUBLE_EQ(balance, 0.0);
}

TEST_F(ScriptingBridgeTest, AFailedGroupReadKeepsTheEnabledFlag)
{
    // Both states are needed. With only one of them, a read that forced the flag to that state
    // would pass.
    for (const bool enabled : { true, false }) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        ProductTree tree;
        tree.curve(0)->setEnabled(enabled);
        registerHostScriptingKeys(*tree.settings);
        OXHostDescriptor descriptor;
        // The integer 1 would mean enabled if it were converted, so the disabled pass is the one
        // that shows it is not.
        descriptor.items = { integerItem(key("c1Av"), 1) }; // not a boolean
        giveDescriptor(descriptor, OX_PLAY_NO_DIALOG);
        bool showDialog = false;
        readScriptingDescriptor(&showDialog);
        EXPECT_EQ(tree.curve(0)->isEnabled(), enabled);
    }
}

TEST_F(ScriptingBridgeTest, ARepeatedKeyReplacesTheEarlierBindingInPlace)
{
    SysCompAutoPtr<Parameter> first = namedParameter("first");
    SysCompAutoPtr<Parameter> second = namedParameter("second");
    SysCompAutoPtr<Parameter> later = namedParameter("later");
    first->setValue(1);
    second->setValue(2);
    later->setValue(3);
    // The table takes over the binding object through the unique_ptr, while the test's own pointer
    // keeps holding the parameter.
    registerScriptingBinding(std::make_unique<ScriptingBinding>(key("kOne"), first));
    registerScriptingBinding(std::make_unique<ScriptingBinding>(key("kTwo"), second));
    // Takes the first position instead of a third one. The written order is therefore "kOne" with
    // 3, then "kTwo" with 2, and the value 1 is gone.
    registerScriptingBinding(std::make_unique<ScriptingBinding>(key("kOne"), later));

    const OXHostDescriptor written = recordDescriptor();
    ASSERT_EQ(written.items.size(), 2u);
    EXPECT_EQ(written.items[0], integerItem(key("kOne"), 3));
    EXPECT_EQ(written.items[1], integerItem(key("kTwo"), 2));
}

TEST_F(ScriptingBridgeTest, The129thKeyIsNotRegistered)
{
    SysCompAutoPtr<Parameter> p = namedParameter("p");
    p->setValue(9);
    // Offers the keys 1 to kMaxScriptingKeys + 1, one more than the table holds. They share one
    // parameter, since only the keys matter here.
    for (uint32_t k = 1; k <= uint32_t(kMaxScriptingKeys) + 1; ++k)
        registerScriptingBinding(std::make_unique<ScriptingBinding>(k, p));
    // A key already held is still replaced when the table is full.
    registerScriptingBinding(std::make_unique<ScriptingBinding>(1u, p));
    // A null binding is ignored, so the count checked below does not change.
    registerScriptingBinding(nullptr);

    const OXHostDescriptor written = recordDescriptor();
    ASSERT_EQ(written.items.size(), size_t(kMaxScriptingKeys));
    EXPECT_EQ(written.items.front().key, 1u);
    // The surplus key was dropped. Had it pushed out an older one, the last key would be one
    // higher or the first would not be 1.
    EXPECT_EQ(written.items.back().key, uint32_t(kMaxScriptingKeys));
}

TEST_F(ScriptingBridgeTest, EveryCarriedTypeRoundTrips)
{
    // Each key has a recorded parameter and a replay target of the same name and type that
    // starts from another value.
    struct Typed {
        // Serves as the key and as the name of both parameters.
        const char* code;
        SysCompAutoPtr<Parameter> recorded;
        SysCompAutoPtr<Parameter> target;
    };
    std::vector<Typed> typed;
    // The parameter's type follows from the argument's type, so the literal suffixes matter:
    // 0.375f makes a float and 1.0 / 3.0 a double.
    auto add = [&](const char* code, auto value, auto other) {
        // Both parameters need the same name, because a colour's text form starts with it and the
        // texts are compared at the end.
        Typed t { code, namedParameter(code), namedParameter(code) };
        t.recorded->setValue(value);
        t.target->setValue(other);
        typed.push_back(t);
    };
    add("tInt", -12, 0);
    // Larger than 2147483647, so it would not survive being carried as a signed 32-bit integer.
    add("tCnt", 4000000000u, 0u);
    add("tFlt", 0.375f, 0.0f);
    add("tDbl", 1.0 / 3.0, 0.0);
    add("tBoo", true, false);
    // Commas and equals signs also occur in the text form of a colour; here they must come back as
    // ordinary characters.
    add("tTxt", "with spaces, commas, = signs", "other");
    add("tClr", TRgba<unsigned int>(1, 2, 3, 255), TRgba<unsigned int>());
    add("tRcl", TRgba<double>(0.5, 0.25, 0.125, 1.0), TRgba<double>());
    for (Typed& t : typed)
        registerScriptingBinding(std::make_unique<ScriptingBinding>(key(t.code), t.recorded));
    const OXHostDescriptor descriptor = recordDescriptor();
    ASSERT_EQ(descriptor.items.size(), typed.size());
    // Eight parameter types share five descriptor types: float and double both become a float
    // item, and both kinds of colour become text, as a plain string does.
    const uint32_t types[]
        = { OX_DESCRIPTOR_INTEGER, OX_DESCRIPTOR_COUNT, OX_DESCRIPTOR_FLOAT, OX_DESCRIPTOR_FLOAT,
              OX_DESCRIPTOR_BOOLEAN, OX_DESCRIPTOR_TEXT, OX_DESCRIPTOR_TEXT, OX_DESCRIPTOR_TEXT };
    for (size_t i = 0; i < typed.size(); ++i)
        EXPECT_EQ(descriptor.items[i].type, types[i]) << typed[i].code;
    EXPECT_EQ(descriptor.items[6].text, "tClr = (1,2,3,255)");
    EXPECT_EQ(descriptor.items[7].text, "tRcl = (0.5,0.25,0.125,1)");

    // From here the keys lead to the targets only, so the replay cannot write into the recorded
    // parameters.
    clearScriptingBindings();
    for (Typed& t : typed)
        registerScriptingBinding(std::make_unique<ScriptingBinding>(key(t.code), t.target));
    giveDescriptor(descriptor, OX_PLAY_NO_DIALOG);
    bool showDialog = false;
    EXPECT_EQ(readScriptingDescriptor(&showDialog), 0);
    for (Typed& t : typed) {
        SCOPED_TRACE(t.code);
        // The descriptor does not tell a float from a double, so the target has to keep its own
        // type when a value is read into it.
        EXPECT_EQ(t.target->getType(), t.recorded->getType());
        char* want = nullptr;
        char* got = nullptr;
        // toString allocates the text and leaves it to the caller, hence the two delete[] below.
        ASSERT_EQ(t.recorded->toString(want), VLE_SUCCESS);
        ASSERT_EQ(t.target->toString(got), VLE_SUCCESS);
        EXPECT_STREQ(got, want);
        delete[] want;
        delete[] got;
    }
}

TEST_F(ScriptingBridgeTest, EmptyTextsAndUncarriedTypesAreLeftOut)
{
    SysCompAutoPtr<Parameter> empty = namedParameter("empty");
    empty->setValue("");
    SysCompAutoPtr<Parameter> rect = namedParameter("rect");
    // A rectangle has a parameter type but no descriptor form, so its key is not written.
    rect->setValue(VLS_RECT { 1, 2, 3, 4 });
    SysCompAutoPtr<Parameter> kept = namedParameter("kept");
    kept->setValue(5);
    registerScriptingBinding(std::make_unique<ScriptingBinding>(key("tEmp"), empty));
    registerScriptingBinding(std::make_unique<ScriptingBinding>(key("tRec"), rect));
    registerScriptingBinding(std::make_unique<ScriptingBinding>(key("tKep"), kept));
    // The cast selects the constructor for a parameter. A binding that holds none is accepted and
    // left out when writing.
    registerScriptingBinding(
        std::make_unique<ScriptingBinding>(key("tNon"), static_cast<Parameter*>(nullptr)));

    const OXHostDescriptor written = recordDescriptor();
    // "tKep" was registered after two values that were left out, so skipping a value does not end
    // the writing. Reading differs: there the first failure ends it.
    ASSERT_EQ(written.items.size(), 1u);
    EXPECT_EQ(written.items[0], integerItem(key("tKep"), 5));
}

TEST_F(ScriptingBridgeTest, ADamagedColourTextLeavesTheColourAndStopsReading)
{
    ProductTree tree;
    registerHostScriptingKeys(*tree.settings);
    OXHostDescriptor descriptor;
    // The text breaks off after the second channel. The 1 and 2 that could be read must not reach
    // the colour, and the failure keeps "bend" from being read, so bending stays at 1.0 instead of
    // 0.5.
    descriptor.items = { textItem(key("crvC"), "Curve color = (1,2"), floatItem(key("bend"), 0.5) };
    giveDescriptor(descriptor, OX_PLAY_NO_DIALOG);
    bool showDialog = false;
    readScriptingDescriptor(&showDialog);
    TRgba<unsigned int> color;
    tree.parameter(tree.group("Rendering"), "Curve color")->getValue(color);
    EXPECT_EQ(color, (TRgba<unsigned int>(0, 0, 64, 0)));
    double bending = 0;
    tree.parameter(tree.group("Generator"), "Bending")->getValue(bending);
    EXPECT_DOUBLE_EQ(bending, 1.0);
}

/// The real the stub float procedure hands over.
double s_replayedReal = 0;

TEST_F(ScriptingBridgeTest, AReplayedValueThatIsNotFiniteTakesTheDefaultAndTheTableClampsTheRest)
{
    // Each case replays one item into a tree whose values are not the defaults, then
    // normalises the tree through the product's parameter table, as Start does.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each of these three helpers returns a check for one expected value. The value is captured by
    // copy because the check runs long after the helper has returned.
    const auto frequency = [](double expected) {
        return [expected](ProductTree& t) {
            double v = 0;
            t.parameter(t.curve(0), "Frequency x")->getValue(v);
            EXPECT_DOUBLE_EQ(v, expected);
        };
    };
    const auto intensity = [](int expected) {
        return [expected](ProductTree& t) {
            int v = 0;
            t.parameter(t.group("Rendering"), "Intensity")->getValue(v);
            EXPECT_EQ(v, expected);
        };
    };
    const auto colour = [](TRgba<unsigned int> expected) {
        return [expected](ProductTree& t) {
            TRgba<unsigned int> v;
            t.parameter(t.group("Rendering"), "Curve color")->getValue(v);
            EXPECT_EQ(v, expected);
        };
    };
    struct Case {
        const char* label;
        OXHostDescriptorItem item;
        std::function<void(ProductTree&)> check;
    };
    // Differs from the default (0,0,64,0), so a refused text, which leaves this colour, can be
    // told from a replaced one, which takes the default.
    const TRgba<unsigned int> before(1, 2, 3, 4);
    // Three outcomes are possible. A value that is not finite gives the default, so nan turns 5.0
    // into 2.2, and one nan channel resets the whole colour. A finite value out of range ends at
    // the nearest limit: 1e308 becomes 10, 100000 becomes 150 and a channel of 300 becomes 255. A
    // text that cannot be read leaves the old colour.
    const Case cases[] = {
        { "nan", floatItem(key("c1Fx"), nan), frequency(2.2) },
        { "inf", floatItem(key("c1Fx"), inf), frequency(2.2) },
        { "-inf", floatItem(key("c1Fx"), -inf), frequency(2.2) },
        { "1e308", floatItem(key("c1Fx"), 1e308), frequency(10) },
        { "-1e308", floatItem(key("c1Fx"), -1e308), frequency(0.01) },
        { "int above", integerItem(key("Intn"), 100000), intensity(150) },
        { "int below", integerItem(key("Intn"), INT32_MIN), intensity(0) },
        { "colour channel nan", textItem(key("crvC"), "Curve color = (0,nan,0,0)"),
            colour(TRgba<unsigned int>(0, 0, 64, 0)) },
        { "colour channel above", textItem(key("crvC"), "Curve color = (300,0,0,255)"),
            colour(TRgba<unsigned int>(255, 0, 0, 255)) },
        // Beyond 32 bits the text is refused: the colour stays, its low bits are not taken.
        { "colour channel far beyond",
            textItem(key("crvC"), "Curve color = (99999999999999,0,0,0)"), colour(before) },
        { "colour malformed", textItem(key("crvC"), "Curve color = red"), colour(before) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ProductTree tree;
        // Neither 5.0 nor the 42 below is a default, so a result of 2.2 has to come from the
        // replay.
        tree.parameter(tree.curve(0), "Frequency x")->setValue(5.0);
        tree.parameter(tree.group("Rendering"), "Intensity")->setValue(42);
        tree.parameter(tree.group("Rendering"), "Curve color")->setValue(before);
        // Bindings from the previous pass refer to that pass's tree, so each pass starts from an
        // empty table.
        clearScriptingBindings();
        registerHostScriptingKeys(*tree.settings);
        if (c.item.type == OX_DESCRIPTOR_FLOAT) {
            // The stand-in host keeps descriptors as JSON, which holds no nan or infinity:
            // the real is handed over as another host would, by its float procedure.
            s_replayedReal = c.item.real;
            OXReadDescriptorProcs procs {};
            // A lambda converts to a plain function pointer only if it captures nothing, so the
            // value reaches it through s_replayedReal. The other procedures stay null, which
            // suffices for a float item.
            procs.getFloatProc = [](OXReadDescriptorToken, double* v) -> int16_t {
                *v = s_replayedReal;
                return 0;
            };
            // Built by hand and passed straight to readBinding, so the table and the host's
            // descriptor are not involved. The token can be null because the stub does not use it.
            const ScriptingBinding binding(
                c.item.key, tree.parameter(tree.curve(0), "Frequency x"));
            // Zero for nan and infinity as well: taking the default counts as a successful read,
            // not as a failure that would stop the replay.
            EXPECT_EQ(readBinding(&binding, nullptr, &procs), 0);
            // Finite as soon as it is read, before any normalisation.
            double read = 0;
            tree.parameter(tree.curve(0), "Frequency x")->getValue(read);
            EXPECT_TRUE(std::isfinite(read)) << read;
        } else {
            OXHostDescriptor descriptor;
            descriptor.items = { c.item };
            giveDescriptor(descriptor, OX_PLAY_NO_DIALOG);
            bool showDialog = false;
            readScriptingDescriptor(&showDialog);
        }
        // Has to follow the read, since the range limits are applied here: 1e308 is finite and
        // passes the check above, and only this step brings it down to 10.
        OndrixParamTree(tree.settings).verifyParameters();
        c.check(tree);

        // What is recorded again is what the tree now holds, every real finite.
        for (const OXHostDescriptorItem& item : recordDescriptor().items)
            if (item.type == OX_DESCRIPTOR_FLOAT) {
                EXPECT_TRUE(std::isfinite(item.real)) << oxhostKeyText(item.key);
            }
    }
}

TEST_F(ScriptingBridgeTest, NoRealThatIsNotFiniteIsRecorded)
{
    // However the value got into the tree, the descriptor carries its default instead, and
    // leaves a value out that has no finite default.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ProductTree tree;
    // Set directly on the parameter, so no replay has had the chance to replace the value before
    // it is recorded.
    tree.parameter(tree.curve(0), "Frequency x")->setValue(nan);
    tree.parameter(tree.group("Rendering"), "Scale")
        ->setValue(std::numeric_limits<double>::infinity());
    registerHostScriptingKeys(*tree.settings);
    SysCompAutoPtr<Parameter> lost = namedParameter("lost");
    // No default is set for this one, so there is nothing finite to record in its place and the
    // key is left out.
    lost->setValue(nan);
    registerScriptingBinding(std::make_unique<ScriptingBinding>(key("tLst"), lost));
    SysCompAutoPtr<Parameter> single = namedParameter("single");
    single->setValue(-std::numeric_limits<float>::infinity());
    // Sets the default slot only. The current value stays at minus infinity, which makes the
    // recorder fall back to 0.5.
    single->setValue(0.5f, true);
    registerScriptingBinding(std::make_unique<ScriptingBinding>(key("tSgl"), single));

    const OXHostDescriptor written = recordDescriptor();
    ASSERT_NE(written.find(key("c1Fx")), nullptr);
    // Compared exactly, because the default is passed on as it is and not calculated.
    EXPECT_EQ(written.find(key("c1Fx"))->real, 2.2);
    ASSERT_NE(written.find(key("Scl ")), nullptr);
    EXPECT_EQ(written.find(key("Scl "))->real, 1.0);
    EXPECT_EQ(written.find(key("tLst")), nullptr);
    // This key was registered after the one left out, so its presence shows that writing went on.
    ASSERT_NE(written.find(key("tSgl")), nullptr);
    EXPECT_EQ(written.find(key("tSgl"))->real, 0.5);
}

TEST_F(ScriptingBridgeTest, WithoutDescriptorProceduresNothingIsReadOrWritten)
{
    ProductTree tree;
    registerHostScriptingKeys(*tree.settings);
    // Stands for a host that offers no descriptor support. Whether to show the dialog then depends
    // on the flag in the data block alone.
    record.descriptorParameters = nullptr;
    dataBlock[kShowDialogOffset] = 1;
    bool showDialog = false;
    EXPECT_EQ(readScriptingDescriptor(&showDialog), 0);
    EXPECT_TRUE(showDialog);
    // Having nowhere to write is not an error.
    EXPECT_EQ(writeScriptingDescriptor(), 0);
    record.descriptorParameters = &descriptorParameters;
    // SetUp put 1 here and a completed write leaves 0, as recordDescriptor checks, so 1 means the
    // block was not touched.
    EXPECT_EQ(descriptorParameters.recordInfo, 1) << "nothing was written";
}

TEST_F(ScriptingBridgeTest, TextsMoveThroughHandlesByteForByte)
{
    // The length is given because a string built from the literal alone would end at the zero
    // byte. The four bytes are "a", zero, "b" and 0xff.
    const std::string text("a\0b\xff", 4);
    OXHandle handle = nullptr;
    ASSERT_EQ(textToHandle(text, handle), 0);
    ASSERT_NE(handle, nullptr);
    std::vector<uint8_t> bytes = memory.handleBytes(handle);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text);
    std::string back;
    EXPECT_EQ(handleToText(handle, back), 0);
    EXPECT_EQ(back, text);
    // textToHandle leaves the handle to its caller, and the fixture reports one that is still live
    // after the test.
    memory.disposeHandle(handle);

    // The variable still holds the handle disposed above, so the null check that follows shows
    // that a refused text clears it.
    EXPECT_EQ(textToHandle("", handle), OX_RESULT_TEXT_HANDLE);
    EXPECT_EQ(handle, nullptr);
    OXHandle emptyHandle = memory.newHandle(nullptr, 0);
    // Filled beforehand to show that a failed read empties the output instead of leaving the old
    // text in it.
    back = "stale";
    EXPECT_EQ(handleToText(emptyHandle, back), OX_RESULT_TEXT_HANDLE);
    EXPECT_EQ(back, "");
    memory.disposeHandle(emptyHandle);
}

} // namespace
