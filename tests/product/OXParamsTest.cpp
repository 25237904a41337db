// The parameter table against what reads it: the declared tree holds every row once, at its
// default, with its type and tolerance; writes through the tree hold every value within the
// row's limits; the scripting keys are unique four-character codes that bind every tree
// parameter exactly once.

#include "OXParams.h"

#include "OXScriptingKeys.h"
#include "OndrixParamTree.h"
#include "Parameter.h"
#include "Settings.h"
#include "SysCompAutoPtr.h"
#include "VLCreate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ox_params_test {

using namespace VL;

/// A tree at its defaults.
struct DeclaredTree {
    // The members below are initialised before this body runs, so the tree already has its root
    // when the parameters are declared.
    DeclaredTree() { tree.declareParameters(); }

    // Curve groups are children of the generator node, the others children of the root. A curve
    // therefore takes one recursive call to find its parent, and the parent is what tells Curve
    // from Generator, as both have id 0. The occurrence counts for curves alone; any other group
    // is looked up as its first occurrence.
    Settings* group(OXParamGroup group, int occurrence = 0) const
    {
        if (group == OXParamGroup::Curve) {
            Settings* generator = this->group(OXParamGroup::Generator);
            return generator->getChild(oxGroup(group).id, occurrence);
        }
        return root->getChild(oxGroup(group).id, 0);
    }
    /// The nodes that hold `row`: both curve groups for a curve row, none outside the tree.
    std::vector<Settings*> nodesOf(const OXParamSpec& row) const
    {
        // Such a row lives in the parameter record alone. Loops over the empty result do nothing,
        // but back() on it would be undefined.
        if (row.group == OXParamGroup::None)
            return {};
        if (row.group == OXParamGroup::Curve)
            return { group(row.group, 0), group(row.group, 1) };
        return { group(row.group) };
    }

    // Must stay declared before the tree, which is constructed from it. Destruction runs the other
    // way round, so the tree goes first.
    SysCompAutoPtr<Settings> root { VL_CreateSettings() };
    OndrixParamTree tree { root };
};

// Labels a row in failure traces. A row may have no name, and building a string from a null
// pointer is undefined, so the parameter's number stands in.
std::string rowName(const OXParamSpec& row)
{
    return row.name != nullptr ? row.name : "row " + std::to_string(int(row.param));
}

VLE_PARAMETER_TYPE treeType(OXParamType type)
{
    switch (type) {
    case OXParamType::Double:
        return VLPT_DOUBLE;
    case OXParamType::Int:
        return VLPT_INT;
    case OXParamType::Bool:
        return VLPT_BOOL;
    case OXParamType::Color:
        return VLPT_COLOR;
    case OXParamType::Group:
        break;
    }
    // Group flags are held by a node's enabled state, so callers leave them out before asking. The
    // failure is recorded without stopping the test, and the value returned after it means
    // nothing.
    ADD_FAILURE() << "a group flag has no parameter type";
    return VLPT_INT;
}

/// The value and the default slot of `p` equal the row's default.
void expectDefault(const Parameter& p, const OXParamSpec& row)
{
    for (bool slot : { false, true }) {
        SCOPED_TRACE(slot ? "default slot" : "value");
        switch (row.type) {
        case OXParamType::Double: {
            // NaN equals nothing, itself included, so a getValue that leaves v untouched fails the
            // comparison.
            double v = std::numeric_limits<double>::quiet_NaN();
            p.getValue(v, slot);
            EXPECT_EQ(v, oxDefault<double>(row.param));
            break;
        }
        case OXParamType::Int: {
            int v = -12345;
            p.getValue(v, slot);
            EXPECT_EQ(v, oxDefault<int32_t>(row.param));
            break;
        }
        case OXParamType::Bool: {
            // A bool has no spare value to start from, so it starts as the opposite of the default
            // and must be overwritten to pass.
            bool v = !oxDefault<bool>(row.param);
            p.getValue(v, slot);
            EXPECT_EQ(v, oxDefault<bool>(row.param));
            break;
        }
        case OXParamType::Color: {
            TRgbQuad<unsigned int> v { 999, 999, 999, 999 };
            p.getValue(v, slot);
            EXPECT_TRUE(TRgba<unsigned int>(v) == oxDefault<TRgba<unsigned int>>(row.param));
            break;
        }
        case OXParamType::Group:
            break;
        }
    }
}

TEST(OXParamsTest, EveryGroupHasItsRow)
{
    struct Case {
        OXParamGroup group;
        int id;
        const char* name;
    };
    const Case cases[] = {
        { OXParamGroup::Generator, 0, "Generator" },
        { OXParamGroup::Rendering, 1, "Rendering" },
        { OXParamGroup::WorkingArea, 2, "Working area" },
        { OXParamGroup::Curve, 0, "Curve" },
        // The record's own values: no node, and a row of its own rather than one past the table.
        { OXParamGroup::None, -1, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.group));
        EXPECT_EQ(oxGroup(c.group).id, c.id);
        // EXPECT_STREQ takes two null pointers as equal, which is how the None row passes with its
        // null name.
        EXPECT_STREQ(oxGroup(c.group).name, c.name);
    }
    // The quality row is such a value: its group's row names nothing.
    EXPECT_EQ(oxGroup(oxParam(OXParam::Quality).group).name, nullptr);
}

TEST(OXParamsTest, TheTreeHoldsEveryRowOnceAtItsDefault)
{
    DeclaredTree t;
    for (OXParamGroup g : { OXParamGroup::Generator, OXParamGroup::Rendering,
             OXParamGroup::WorkingArea, OXParamGroup::Curve }) {
        EXPECT_STREQ(t.group(g)->getKey(), oxGroup(g).name);
    }

    // Counts by node rather than by group, so each of the two curve nodes gets its own total from
    // the same curve rows.
    std::map<const Settings*, int> rowsPerNode;
    for (const OXParamSpec& row : kOXParams) {
        SCOPED_TRACE(rowName(row));
        for (Settings* node : t.nodesOf(row)) {
            if (row.type == OXParamType::Group) {
                // The flag is the state of the node itself and no parameter, so it is checked here
                // and left out of the count.
                EXPECT_EQ(node->isEnabled(false), oxDefault<bool>(row.param));
                EXPECT_EQ(node->isEnabled(true), oxDefault<bool>(row.param));
                continue;
            }
            ++rowsPerNode[node];
            const Parameter* p = node->getParameter(row.id);
            ASSERT_NE(p, nullptr);
            EXPECT_STREQ(p->getName(), row.name);
            EXPECT_EQ(node->getParameter(row.name), p) << "the name belongs to another id";
            EXPECT_EQ(p->getType(), treeType(row.type));
            expectDefault(*p, row);
            if (row.type == OXParamType::Double) {
                // The tree quantises by the row's tolerance.
                SysCompAutoPtr<Parameter> near(p->clone());
                // The changes go to a clone, so the tree keeps its default. With a tolerance of
                // 0.01 and a default of 2, 2.003 must still compare equal and 2.03 must not. Both
                // offsets keep clear of the exact boundary, where rounding could decide.
                const double value = oxDefault<double>(row.param);
                near->setValue(value + 0.3 * row.tolerance);
                EXPECT_TRUE(p->isEqual(*near));
                near->setValue(value + 3 * row.tolerance);
                EXPECT_FALSE(p->isEqual(*near));
            }
        }
    }

    // Nothing in the tree that the table lacks.
    for (const auto& [node, rows] : rowsPerNode) {
        SCOPED_TRACE(node->getKey());
        // Walks the node's own list, which starts from null and ends at null. A larger count than
        // the table's means a parameter without a row; a smaller one means that rows share a
        // parameter.
        int held = 0;
        for (const Parameter* p = node->getNextParameter(nullptr); p != nullptr;
             p = node->getNextParameter(p))
            ++held;
        EXPECT_EQ(held, rows);
    }
    // Quality has no node, so the loop above checked nothing for it; its default shows in the
    // record instead.
    EXPECT_EQ(t.tree.masterParams().rendering.quality, oxDefault<int32_t>(OXParam::Quality));
}

TEST(OXParamsTest, WritesHoldEveryValueWithinItsRowsLimits)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    for (const OXParamSpec& row : kOXParams) {
        // A bool has no range to leave and a group flag no parameter to write.
        if (row.type == OXParamType::Bool || row.type == OXParamType::Group || row.name == nullptr)
            continue;
        // For limits of 0 and 10 the span is 10, and the cases store 21, -11 and 2.5. The extra 1
        // keeps the outer two outside even where both limits are equal. An Int row truncates the
        // stored and the expected value alike, so 2.5 is written and expected as 2.
        const double span = row.maximum - row.minimum;
        struct Case {
            const char* name;
            double stored;
            double expected;
        };
        // An area shape outside its limits counts as the default shape.
        const bool resets = row.param == OXParam::AreaShape;
        const Case cases[] = {
            { "above", row.maximum + span + 1, resets ? row.defaultValue : row.maximum },
            { "below", row.minimum - span - 1, resets ? row.defaultValue : row.minimum },
            { "inside", row.minimum + span / 4, row.minimum + span / 4 },
            { "not a number", kNaN, row.defaultValue },
        };
        for (const Case& c : cases) {
            // Converting NaN to an integer is undefined, so only Double rows get that case.
            if (row.type != OXParamType::Double && std::isnan(c.stored))
                continue;
            // Channels are unsigned, and converting a negative double such as -11 to unsigned is
            // undefined.
            if (row.type == OXParamType::Color && c.stored < 0)
                continue;
            // The last node holding the row: curve 2 for a curve row.
            DeclaredTree t;
            // A new tree for each case keeps one write from affecting the next. back() needs at
            // least one node, so no row of group None may get this far.
            Parameter* p = t.nodesOf(row).back()->getParameter(row.id);
            ASSERT_NE(p, nullptr);
            SCOPED_TRACE(rowName(row) + ", " + c.name);
            if (row.type == OXParamType::Double) {
                p->setValue(c.stored);
                t.tree.verifyParameters();
                // Read through the same pointer as the write: verifyParameters has to correct the
                // value in place and keep the Parameter object.
                double held = kNaN;
                p->getValue(held);
                EXPECT_EQ(held, c.expected);
            } else if (row.type == OXParamType::Int) {
                const int stored = int(c.stored);
                p->setValue(stored);
                t.tree.verifyParameters();
                int held = -12345;
                p->getValue(held);
                EXPECT_EQ(held, int(c.expected));
            } else {
                const auto channel = static_cast<unsigned int>(c.stored);
                // All four channels get the same value, alpha included, so a limit applied to only
                // some of them shows below.
                p->setValue(TRgbQuad<unsigned int> { channel, channel, channel, channel });
                t.tree.verifyParameters();
                TRgbQuad<unsigned int> held {};
                p->getValue(held);
                const auto expected = static_cast<unsigned int>(c.expected);
                EXPECT_EQ(held.r, expected);
                EXPECT_EQ(held.g, expected);
                EXPECT_EQ(held.b, expected);
                EXPECT_EQ(held.a, expected);
            }
        }
    }
}

// Quality has no Parameter to write, so its limits are tried on the two calls that set it in the
// record, setQuality and setMasterParams.
TEST(OXParamsTest, TheViewingQualityStaysWithinItsLimits)
{
    const OXParamSpec& quality = oxParam(OXParam::Quality);
    DeclaredTree t;
    t.tree.setQuality(int32_t(quality.maximum) + 7);
    EXPECT_EQ(t.tree.masterParams().rendering.quality, int32_t(quality.maximum));
    MasterParams params;
    // The tree still holds the maximum from the step above, so reading the minimum afterwards
    // shows that this record was taken over and then limited.
    params.rendering.quality = int32_t(quality.minimum) - 3;
    t.tree.setMasterParams(params);
    EXPECT_EQ(t.tree.masterParams().rendering.quality, int32_t(quality.minimum));
}

/// Records what a registration binds.
class BindingCounter : public OXScriptingBinder {
public:
    // Empties the counts but not the keys, which go on growing. The size of keys therefore matches
    // the table only after a single registration.
    void clearBindings() override { bound.clear(); }
    void bind(uint32_t key, OXScriptingType, Parameter* parameter, Settings* group) override
    {
        // Counts by address: the parameter where there is one, otherwise the group, as keys for a
        // whole curve group come with a null parameter.
        ++bound[parameter != nullptr ? static_cast<const void*>(parameter) : group];
        keys.push_back(key);
    }
    std::map<const void*, int> bound;
    std::vector<uint32_t> keys;
};

TEST(OXParamsTest, ScriptingKeysAreUniqueFourCharacterCodes)
{
    std::set<uint32_t> seen;
    for (size_t i = 0; i < kScriptingKeyCount; ++i) {
        const char* code = scriptingKeys()[i].code;
        ASSERT_NE(code, nullptr) << "key " << i;
        SCOPED_TRACE(code);
        // Stops the test on a wrong length, since the loop below reads exactly four characters.
        ASSERT_EQ(std::strlen(code), 4u);
        const uint32_t key = fourCharCode(code);
        // Back from the integer, most significant byte first.
        for (int c = 0; c < 4; ++c) {
            // The shifts are 24, 16, 8 and 0, so for c = 1 the byte is bits 16 to 23, the second
            // character.
            const auto byte = char((key >> (24 - 8 * c)) & 0xFF);
            EXPECT_EQ(byte, code[c]);
            EXPECT_TRUE(byte >= ' ' && byte <= '~') << "not printable";
        }
        // insert reports false in second when the key is already in the set.
        EXPECT_TRUE(seen.insert(key).second) << "used twice";
    }
}

TEST(OXParamsTest, EveryTreeParameterAndCurveGroupHasExactlyOneKey)
{
    DeclaredTree t;
    BindingCounter binder;
    ASSERT_TRUE(registerScriptingKeys(*t.root, binder));
    EXPECT_EQ(binder.keys.size(), kScriptingKeyCount);

    // The two curve groups are targets themselves, because each has a key that binds the group and
    // not a parameter in it.
    std::vector<const void*> targets
        = { t.group(OXParamGroup::Curve, 0), t.group(OXParamGroup::Curve, 1) };
    for (Settings* node : { t.group(OXParamGroup::Curve, 0), t.group(OXParamGroup::Curve, 1),
             t.group(OXParamGroup::Generator), t.group(OXParamGroup::Rendering),
             t.group(OXParamGroup::WorkingArea) })
        for (const Parameter* p = node->getNextParameter(nullptr); p != nullptr;
             p = node->getNextParameter(p))
            targets.push_back(p);
    // Indexing adds a zero entry for a target that was never bound, so that target fails here.
    // Once each one is found bound, any surplus in the size below can only come from an object
    // outside the list.
    for (const void* target : targets)
        EXPECT_EQ(binder.bound[target], 1);
    EXPECT_EQ(binder.bound.size(), targets.size()) << "a key bound to something else";
}

} // namespace
