/*
 * Checks how scripting keys are turned into integers and bound to the parameter tree. Each binding
 * test declares a tree, hands its root to registerScriptingKeys and inspects what a recording
 * binder received. The bindings must come in the order of the key table, each pointing at the very
 * object in the tree and carrying its type. If a group is missing, the call must fail before it
 * touches the binder, so that earlier bindings survive.
 */
#include "OXScriptingKeys.h"

#include "OndrixParamTree.h"
#include "Parameter.h"
#include "Settings.h"
#include "SysCompAutoPtr.h"
#include "VLCreate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ox_scripting_keys_test {

using namespace VL;

// Keeps the bindings in call order and counts the clears apart from them, so a test can tell an
// untouched binder from one cleared and filled again. The pointers are borrowed from the tree.
class RecordingBinder : public OXScriptingBinder {
public:
    struct Binding {
        uint32_t key;
        OXScriptingType type;
        Parameter* parameter;
        Settings* group;
    };
    void clearBindings() override
    {
        ++clears;
        bindings.clear();
    }
    void bind(uint32_t key, OXScriptingType type, Parameter* parameter, Settings* group) override
    {
        bindings.push_back({ key, type, parameter, group });
    }
    int clears = 0;
    std::vector<Binding> bindings;
};

TEST(OXScriptingKeysTest, CodesAreBigEndianFourCharacterIntegers)
{
    // One byte a character, the first one highest: c is 63, 1 is 31, F is 46 and x is 78 in
    // hexadecimal. The trailing space of the second code counts too, as 20.
    EXPECT_EQ(fourCharCode("c1Fx"), 0x63314678u);
    EXPECT_EQ(fourCharCode("Scl "), 0x53636C20u);
}

TEST(OXScriptingKeysTest, BindsEveryKeyInTableOrder)
{
    SysCompAutoPtr<Settings> persistent(VL_CreateSettings());
    // The tree object is a temporary, gone after this statement; the parameters it declared stay
    // in the settings.
    OndrixParamTree(persistent).declareParameters();
    RecordingBinder binder;
    ASSERT_TRUE(registerScriptingKeys(*persistent, binder));
    EXPECT_EQ(binder.clears, 1);

    struct Expected {
        const char* code;
        const char* parameter; // null for a curve group
        int curve; // 0 or 1 for curve keys, -1 otherwise
    };
    // Order matters here, since entry i is compared with both binding i and key i of the table.
    const Expected expected[] = { { "c1Fx", "Frequency x", 0 }, { "c2Fx", "Frequency x", 1 },
        { "c1Fy", "Frequency y", 0 }, { "c2Fy", "Frequency y", 1 }, { "c1Px", "Phase x", 0 },
        { "c2Px", "Phase x", 1 }, { "c1Py", "Phase y", 0 }, { "c2Py", "Phase y", 1 },
        { "c1Sw", "Skew", 0 }, { "c2Sw", "Skew", 1 }, { "c1Sd", "Spread", 0 },
        { "c2Sd", "Spread", 1 }, { "c1Av", nullptr, 0 }, { "c2Av", nullptr, 1 },
        { "balX", "Balance x", -1 }, { "balY", "Balance y", -1 }, { "bend", "Bending", -1 },
        { "shap", "Area shape", -1 }, { "fuzz", "Edge fuzziness", -1 }, { "Scl ", "Scale", -1 },
        { "Intn", "Intensity", -1 }, { "clrB", "Color boost", -1 }, { "crvC", "Curve color", -1 },
        { "bgnC", "Background color", -1 }, { "czBg", "Colorize background", -1 },
        { "trBg", "Transparent background", -1 }, { "prop", "Proportions", -1 } };
    // Has to stop the test on a mismatch, or the loop would index past the recorded bindings.
    ASSERT_EQ(binder.bindings.size(), std::size(expected));
    Settings* generator = persistent->getChild("Generator", 0);
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        const RecordingBinder::Binding& b = binder.bindings[i];
        SCOPED_TRACE(e.code);
        EXPECT_EQ(b.key, fourCharCode(e.code));
        EXPECT_STREQ(scriptingKeys()[i].code, e.code);
        if (e.parameter == nullptr) {
            EXPECT_EQ(b.type, OXScriptingType::Group);
            EXPECT_EQ(b.parameter, nullptr);
            EXPECT_EQ(b.group, generator->getChild("Curve", e.curve));
            continue;
        }
        ASSERT_NE(b.parameter, nullptr);
        EXPECT_STREQ(b.parameter->getName(), e.parameter);
        if (e.curve >= 0) {
            // Both curves have parameters of the same names, so only the pointer shows that the
            // key reached the right curve.
            EXPECT_EQ(
                b.parameter, generator->getChild("Curve", e.curve)->getParameter(e.parameter));
        }
        // The binding's type matches what the tree holds.
        const VLE_PARAMETER_TYPE held = b.parameter->getType();
        switch (b.type) {
        case OXScriptingType::Double:
            EXPECT_EQ(held, VLPT_DOUBLE);
            break;
        case OXScriptingType::Int:
            EXPECT_EQ(held, VLPT_INT);
            break;
        case OXScriptingType::Bool:
            EXPECT_EQ(held, VLPT_BOOL);
            break;
        case OXScriptingType::Color:
            EXPECT_EQ(held, VLPT_COLOR);
            break;
        case OXScriptingType::Group:
            ADD_FAILURE() << "a parameter bound as a group";
            break;
        }
    }
}

TEST(OXScriptingKeysTest, AMissingGroupRegistersNothing)
{
    SysCompAutoPtr<Settings> persistent(VL_CreateSettings());
    OndrixParamTree(persistent).declareParameters();
    RecordingBinder binder;
    ASSERT_TRUE(registerScriptingKeys(*persistent, binder));
    const size_t earlier = binder.bindings.size();

    ASSERT_EQ(persistent->removeChild("Rendering", -1), VLE_SUCCESS);
    // The clear count staying at 1 shows that the missing group is noticed before clearBindings is
    // called.
    EXPECT_FALSE(registerScriptingKeys(*persistent, binder));
    EXPECT_EQ(binder.clears, 1);
    EXPECT_EQ(binder.bindings.size(), earlier) << "earlier bindings stay";

    SysCompAutoPtr<Settings> oneCurve(VL_CreateSettings());
    OndrixParamTree(oneCurve).declareParameters();
    // Removes the second child with id 0, a curve, and leaves the first, so finding one curve must
    // not be enough.
    ASSERT_EQ(oneCurve->getChild("Generator", 0)->removeChild(0, 1), VLE_SUCCESS);
    EXPECT_FALSE(registerScriptingKeys(*oneCurve, binder)) << "second curve missing";
    EXPECT_EQ(binder.clears, 1);
}

} // namespace
