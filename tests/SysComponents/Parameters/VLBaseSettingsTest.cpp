/*
 * Exercises the Settings tree: nodes that hold parameters by id and name, and ordered groups of
 * child nodes under ids. Small builders make raw nodes and hand them either to a SettingsPtr,
 * which owns a root, or to addChild, after which the parent owns them. The tests then read the
 * tree back through lookups, iteration, comparison and the text dump, which doubles as a cheap
 * snapshot for showing that a call changed nothing. Some tests compare addresses with what the
 * component pool hands out next, so the order of create and dispose calls in them matters. The
 * last group runs the same operations from two threads on shared trees.
 */
#include "VLBaseSettings.h"

#include "Parameter.h"
#include "SysCompAutoPtr.h"
#include "VLBaseApp.h"
#include "VLCreate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace VL {
namespace vl_base_settings_test {

    using SettingsPtr = SysCompAutoPtr<Settings>;

    // The result is a raw pointer the caller must place: in a SettingsPtr, under a parent with
    // addChild, or back through VL_DisposeComponent. Without a key the node keeps its fresh state,
    // which is an empty key and id -1.
    Settings* newNode(const char* key = nullptr)
    {
        Settings* s = VL_CreateSettings();
        // EXPECT is used because the ASSERT macros return without a value and so compile only in
        // void functions.
        EXPECT_NE(s, nullptr);
        if (s && key)
            s->setKey(key);
        return s;
    }

    /// Adds an int parameter (value and default) under `id`.
    void addInt(Settings& node, int id, const char* name, int value, int def = 0)
    {
        Parameter* p = VL_MakeParameter(value, def);
        ASSERT_NE(p, nullptr);
        // A failed ASSERT leaves only this helper; the calling test records the failure and
        // carries on.
        ASSERT_EQ(node.addParameter(id, name, p), VLE_SUCCESS);
    }

    void addDouble(Settings& node, int id, const char* name, double value)
    {
        Parameter* p = VL_MakeParameter(value);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(node.addParameter(id, name, p), VLE_SUCCESS);
    }

    /// A child with one int parameter "Value" under id 0, added under `id` with `key`.
    Settings* addGroup(Settings& parent, int id, const char* key, int value)
    {
        Settings* child = newNode();
        // The parameter goes in before the child joins the parent, because addChild compares a
        // newcomer with the first child already under that id. The comparison must see the
        // finished node.
        addInt(*child, 0, "Value", value);
        EXPECT_EQ(parent.addChild(id, key, child), VLE_SUCCESS);
        return child;
    }

    // The name lookup also searches the subtree, so asking a root for "Value" can answer from one
    // of its groups. A missing parameter gives -1, so tests should not use -1 as a real value.
    int intOf(const Settings& node, const char* name)
    {
        const Parameter* p = node.getParameter(name);
        int v = -1;
        if (p)
            p->getValue(v);
        return v;
    }

    std::string dumpOf(const Settings& node)
    {
        // toString allocates the buffer and leaves it to the caller, so the text is copied into a
        // string before delete[] frees it.
        char* text = nullptr;
        EXPECT_EQ(node.toString(text), VLE_SUCCESS);
        std::string result = text ? text : "";
        delete[] text;
        return result;
    }

    // ---- dump ------------------------------------------------------------------------------

    TEST(VLBaseSettingsTest, DumpListsKeysParametersAndChildren)
    {
        SettingsPtr root(newNode("Generator"));
        addDouble(*root, 1, "Balance x", 0.76);
        Parameter* unnamed = VL_MakeParameter(1); // yields no text: skipped
        EXPECT_EQ(VLE_SUCCESS, root->addParameter(2, nullptr, unnamed));
        Settings* curve = newNode();
        addDouble(*curve, 0, "Spread", 0.65);
        ASSERT_EQ(root->addChild(3, "Curve", curve), VLE_SUCCESS);
        // Child blocks follow their parent's parameters without further indentation; only
        // parameter lines get a tab. Each node closes with its own key, and the unnamed parameter
        // under id 2 leaves no line at all.
        EXPECT_EQ(dumpOf(*root),
            "Generator\n\t[Balance x = 0.76]\nCurve\n\t[Spread = 0.65]\n</Curve>\n</Generator>\n");

        SettingsPtr empty(newNode("K"));
        EXPECT_EQ(dumpOf(*empty), "K\n</K>\n");
    }

    TEST(VLBaseSettingsTest, ReadingADumpIsNotImplemented)
    {
        SettingsPtr root(newNode("R"));
        addInt(*root, 0, "A", 1);
        const std::string before = dumpOf(*root);
        // The text is in the dump's own format and would change A from 1 to 5 if it were read. The
        // unchanged dump below shows that the call stops before touching the node.
        EXPECT_EQ(root->fromString("R\n\t[A = 5]\n</R>\n"), VLE_NOT_IMPLEMENTED);
        EXPECT_EQ(root->fromString("no brackets"), VLE_NOT_IMPLEMENTED);
        EXPECT_EQ(dumpOf(*root), before);
        EXPECT_EQ(root->read(true), VLE_NOT_IMPLEMENTED);
        EXPECT_EQ(root->write(false), VLE_NOT_IMPLEMENTED);
    }

    // ---- parameters ------------------------------------------------------------------------

    TEST(VLBaseSettingsTest, ParametersByIdAndName)
    {
        SettingsPtr root(newNode("Root"));
        Parameter* refused = VL_CreateParameter();
        EXPECT_EQ(root->addParameter(-1, "X", refused), VLE_BAD_ARGUMENT);
        VL_DisposeComponent(refused); // still the caller's

        addInt(*root, 5, "Scale", 1);
        Parameter* scale = root->getParameter(5);
        ASSERT_NE(scale, nullptr);
        EXPECT_EQ(scale->getId(), 5);
        // Names match without regard to case, here and in removeParameter and the child lookups.
        // An empty or null name matches nothing.
        EXPECT_EQ(root->getParameter("sCALE"), scale);
        EXPECT_EQ(root->getParameter(""), nullptr);
        EXPECT_EQ(root->getParameter(static_cast<const char*>(nullptr)), nullptr);

        // Replacing a parameter disposes the old one: the pool hands it out next.
        addInt(*root, 5, "Scale", 2);
        EXPECT_EQ(intOf(*root, "Scale"), 2);
        // The replacement was created while the old parameter was still held, so it had to get
        // another address. Only then did the old one return to the pool. Any other parameter
        // created or disposed between these steps would upset the address comparison.
        Parameter* next = VL_CreateParameter();
        EXPECT_EQ(next, scale);
        VL_DisposeComponent(next);

        // Adding the held parameter again keeps it; under a second id it is refused.
        Parameter* held = root->getParameter(5);
        // Here the old and the new parameter are the same object. Disposing the "old" one as in a
        // normal replacement would leave the node holding a parameter that is already back in the
        // pool.
        EXPECT_EQ(root->addParameter(5, "Scale", held), VLE_SUCCESS);
        EXPECT_EQ(root->getParameter(5), held);
        EXPECT_EQ(root->addParameter(6, "Copy", held), VLE_BAD_ARGUMENT);
        EXPECT_EQ(root->getParameter(6), nullptr);
        EXPECT_EQ(root->addParameter(7, "Null", nullptr), VLE_BAD_ARGUMENT);

        EXPECT_EQ(root->removeParameter("SCALE"), VLE_SUCCESS);
        EXPECT_EQ(root->getParameter(5), nullptr);
        // Removing something that is not there is an error, whether it is asked for by name or by
        // id.
        EXPECT_EQ(root->removeParameter("Scale"), VLE_BAD_ARGUMENT);
        EXPECT_EQ(root->removeParameter(""), VLE_BAD_ARGUMENT);
        EXPECT_EQ(root->removeParameter(5), VLE_BAD_ARGUMENT);
    }

    TEST(VLBaseSettingsTest, LookupsSearchTheSubtreeDepthFirst)
    {
        SettingsPtr root(newNode("Root"));
        Settings* a = addGroup(*root, 1, "A", 1);
        Settings* b = addGroup(*root, 2, "B", 2);
        Settings* deep = newNode();
        addInt(*deep, 4, "Deep", 4);
        // A already has a parameter under id 0. Parameter ids and child ids are separate, so this
        // child can use 0 as well.
        ASSERT_EQ(a->addChild(0, "Leaf", deep), VLE_SUCCESS);
        Settings* leafB = newNode();
        ASSERT_EQ(b->addChild(0, "Leaf", leafB), VLE_SUCCESS);

        // Root has no parameters of its own, so the search goes Root, A, Leaf and finds 4 there.
        // Removal does not descend: the same name is refused on root just below.
        EXPECT_EQ(intOf(*root, "deep"), 4);
        EXPECT_EQ(root->removeParameter("Deep"), VLE_BAD_ARGUMENT); // own parameters only
        EXPECT_EQ(root->getParameter(4), deep->getParameter(4));
        // "Value" is under id 0 in A and B: A comes first in child order.
        EXPECT_EQ(root->getParameter(0), a->getParameter(0));

        EXPECT_EQ(root->findChild("leaf"), deep); // A's subtree before B's
        EXPECT_EQ(root->findChild("B"), b); // own children before any subtree
        EXPECT_EQ(b->findChild("Leaf"), leafB);
        EXPECT_EQ(root->findChild("Root"), nullptr); // below this node only
        EXPECT_EQ(root->findChild("none"), nullptr);

        EXPECT_EQ(deep->getParent(), a);
        EXPECT_EQ(deep->getRootSettings(), root);
        EXPECT_EQ(root->getRootSettings(), root);
        EXPECT_EQ(root->getParent(), nullptr);
    }

    TEST(VLBaseSettingsTest, IterationOverParametersAndChildren)
    {
        SettingsPtr root(newNode("Root"));
        addInt(*root, 9, "C", 3);
        addInt(*root, 1, "A", 1);
        addInt(*root, 4, "B", 2);
        std::string names;
        // Passing null starts the walk, and passing the last result continues it. The order is by
        // id, not by insertion: C, A, B were added under 9, 1, 4 and come back as 1, 4, 9, which
        // spells "ABC".
        for (const Parameter* p = root->getNextParameter(nullptr); p; p = root->getNextParameter(p))
            names += p->getName();
        EXPECT_EQ(names, "ABC");
        // From an entry other than the last one returned, and from a stranger.
        EXPECT_EQ(root->getNextParameter(root->getParameter(1)), root->getParameter(4));
        SysCompAutoPtr<Parameter> stranger(VL_MakeParameter(0));
        // A parameter the node does not hold ends the iteration instead of restarting it.
        EXPECT_EQ(root->getNextParameter(stranger), nullptr);

        Settings* x1 = addGroup(*root, 2, "X", 1);
        Settings* y = addGroup(*root, 1, "Y", 2);
        Settings* x2 = addGroup(*root, 2, "X", 3);
        std::vector<const Settings*> order;
        for (const Settings* c = root->getNextChild(nullptr); c; c = root->getNextChild(c))
            order.push_back(c);
        // Children are ordered by id first and by insertion within one id. Y was added second but
        // has id 1, so it precedes both X groups under id 2.
        EXPECT_EQ(order, (std::vector<const Settings*> { y, x1, x2 }));
        EXPECT_EQ(root->getNextChild(x1), x2);
        EXPECT_EQ(root->getNextChild(root), nullptr);
    }

    // ---- children --------------------------------------------------------------------------

    TEST(VLBaseSettingsTest, RepeatedGroupsUnderOneId)
    {
        SettingsPtr root(newNode("Root"));
        Settings* first = addGroup(*root, 0, "Curve", 1);
        Settings* second = addGroup(*root, 0, "Curve", 2);
        EXPECT_EQ(root->getChildCount(0), 2);
        EXPECT_EQ(root->getChild(0, 1), second);
        // For reading, a negative index means the first member. In removeChild the same -1 means
        // the whole group.
        EXPECT_EQ(root->getChild(0, -1), first);
        EXPECT_EQ(root->getChild(0, 2), nullptr);
        EXPECT_EQ(root->getChild("curve", 1), second);
        EXPECT_EQ(root->getChild(1, 0), nullptr);
        EXPECT_EQ(first->getId(), 0);
        EXPECT_STREQ(second->getKey(), "Curve");

        // A known key with an index out of range succeeds without effect, while an unknown key or
        // id is an error.
        EXPECT_EQ(root->removeChild("Curve", 5), VLE_SUCCESS); // no such member: nothing
        EXPECT_EQ(root->getChildCount(0), 2);
        EXPECT_EQ(root->removeChild("Other", 0), VLE_BAD_ARGUMENT);
        EXPECT_EQ(root->removeChild(3, 0), VLE_BAD_ARGUMENT);
        // Both groups go in this one call, so the count drops from 2 to 0.
        EXPECT_EQ(root->removeChild(0, -1), VLE_SUCCESS);
        EXPECT_EQ(root->getChildCount(0), 0);
    }

    TEST(VLBaseSettingsTest, RemovingOneMemberKeepsTheOthersInOrder)
    {
        SettingsPtr root(newNode("Root"));
        addGroup(*root, 0, "Curve", 1);
        Settings* second = addGroup(*root, 0, "Curve", 2);
        Settings* third = addGroup(*root, 0, "Curve", 3);
        // Later members move up to close the gap: second goes from index 1 to 0 and third from 2
        // to 1. Indexes kept from before a removal are therefore stale.
        EXPECT_EQ(root->removeChild(0, 0), VLE_SUCCESS);
        EXPECT_EQ(root->getChild(0, 0), second);
        EXPECT_EQ(root->getChild(0, 1), third);

        EXPECT_EQ(root->swapChildren(0, 0, 1), VLE_SUCCESS);
        EXPECT_EQ(root->getChild(0, 0), third);
        EXPECT_EQ(root->getChild(0, 1), second);
        EXPECT_EQ(root->swapChildren(0, 0, 2), VLE_BAD_ARGUMENT);
        // Id 7 has no children at all, yet equal indexes succeed, so they are accepted before the
        // id matters.
        EXPECT_EQ(root->swapChildren(7, 1, 1), VLE_SUCCESS); // equal indexes: nothing to do
        EXPECT_EQ(root->swapChildren(0, -1, 0), VLE_BAD_ARGUMENT);
        EXPECT_EQ(root->getChild(0, 0), third);
    }

    TEST(VLBaseSettingsTest, AddChildRefusals)
    {
        SettingsPtr root(newNode("Root"));
        Settings* curve = addGroup(*root, 0, "Curve", 1);

        // Not compatible with the first child under id 0: other parameter name.
        Settings* odd = newNode();
        addInt(*odd, 0, "Other", 1);
        EXPECT_EQ(root->addChild(0, "Odd", odd), VLE_BAD_ARGUMENT);
        EXPECT_EQ(root->getChildCount(0), 1);
        EXPECT_STREQ(odd->getKey(), "Odd"); // it took key and id before being refused
        EXPECT_EQ(odd->getId(), 0);
        EXPECT_EQ(odd->getParent(), nullptr);
        // The earlier refusal left the node without a parent and still owned by the test, so the
        // same object can be added again. Under id 1 there is no first child it would have to
        // match.
        EXPECT_EQ(root->addChild(1, "Odd", odd), VLE_SUCCESS); // fine under another id

        Settings* refused = newNode();
        EXPECT_EQ(root->addChild(-1, "X", refused), VLE_BAD_ARGUMENT);
        VL_DisposeComponent(refused); // still the caller's

        SettingsPtr other(newNode("Other"));
        EXPECT_EQ(other->addChild(2, "Curve", curve), VLE_NOT_READY); // already in a tree
        // Curve already has a parent too, yet the answer is VLE_BAD_ARGUMENT and not
        // VLE_NOT_READY: the check against cycles comes before the check for an existing parent.
        EXPECT_EQ(curve->addChild(2, "Self", curve), VLE_BAD_ARGUMENT);
        EXPECT_EQ(curve->addChild(2, "Root", root), VLE_BAD_ARGUMENT); // its own ancestor
        // odd joined root under id 1 above, so root is its ancestor as well and adding it would
        // close a loop.
        EXPECT_EQ(odd->addChild(2, "Root", root), VLE_BAD_ARGUMENT);
        EXPECT_EQ(root->getParent(), nullptr);
        EXPECT_EQ(root->getRootSettings(), root);
    }

    TEST(VLBaseSettingsTest, AGivenBackChildLeavesItsParent)
    {
        SettingsPtr root(newNode("Root"));
        Settings* keyed = addGroup(*root, 3, "Keyed", 1);
        // Without a key a child keeps its own id, which need not be the one it is held under.
        Settings* keyless = newNode();
        keyless->setId(7);
        ASSERT_EQ(root->addChild(5, nullptr, keyless), VLE_SUCCESS);
        EXPECT_EQ(keyless->getId(), 7);

        // The node is held under 5 but reports id 7. Leaving the parent must go by the place where
        // it is held; a search under the child's own id would miss it and leave a dangling entry.
        VL_DisposeComponent(keyless);
        EXPECT_EQ(root->getChildCount(5), 0);
        VL_DisposeComponent(keyed);
        EXPECT_EQ(root->getChildCount(3), 0);
        EXPECT_EQ(root->getNextChild(nullptr), nullptr);
    }

    TEST(VLBaseSettingsTest, ADetachedNodeIsARootAgain)
    {
        SettingsPtr root(newNode("Root"));
        Settings* group = addGroup(*root, 0, "Group", 1);
        Settings* leaf = addGroup(*group, 0, "Leaf", 2);
        EXPECT_EQ(leaf->getRootSettings(), root);
        ASSERT_EQ(root->removeChild(0, 0), VLE_SUCCESS);
        // The group and its leaf went back to the pool, new again.
        Settings* reused = VL_CreateSettings();
        // Either node may come out first, as the order in which a subtree returns to the pool is
        // not part of the contract. group and leaf serve only as addresses here, since both nodes
        // were given up by removeChild.
        EXPECT_TRUE(reused == group || reused == leaf);
        EXPECT_EQ(reused->getParent(), nullptr);
        EXPECT_EQ(reused->getRootSettings(), reused);
        EXPECT_STREQ(reused->getKey(), "");
        EXPECT_EQ(reused->getId(), -1);
        EXPECT_EQ(reused->getNextParameter(nullptr), nullptr);
        EXPECT_EQ(reused->getNextChild(nullptr), nullptr);
        VL_DisposeComponent(reused);
    }

    // ---- flags and defaults ----------------------------------------------------------------

    TEST(VLBaseSettingsTest, EnabledFlagsAndResetToDefaults)
    {
        SettingsPtr root(newNode("Root"));
        addInt(*root, 0, "Own", 5, 1);
        Settings* child = addGroup(*root, 0, "Child", 1);
        Settings* grandchild = addGroup(*child, 0, "Grand", 1);
        grandchild->getParameter(0)->setValue(9);

        // The second argument selects one of two independent flags, in setEnabled as in isEnabled.
        // Clearing the flag for false leaves the one for true set.
        root->setEnabled(false, false);
        EXPECT_FALSE(root->isEnabled(false));
        EXPECT_TRUE(root->isEnabled(true));
        EXPECT_TRUE(child->isEnabled(false)); // a flag belongs to its node alone

        child->setEnabled(false, false);
        grandchild->setEnabled(true, true);
        grandchild->setEnabled(false, false);
        child->setEnabled(true, true);
        // The reset runs down the whole subtree. Own goes from 5 to its default 1 and the
        // grandchild's Value from 9 to 0, the default addInt gives when none is passed.
        // Descendants get their flag for false switched on again, but the node that was called
        // keeps its own.
        root->resetToDefaults();
        EXPECT_FALSE(root->isEnabled(false)); // the node's own flag stays
        EXPECT_TRUE(child->isEnabled(false));
        EXPECT_TRUE(grandchild->isEnabled(false));
        EXPECT_EQ(intOf(*root, "Own"), 1);
        EXPECT_EQ(intOf(*grandchild, "Value"), 0);
    }

    // ---- comparisons -----------------------------------------------------------------------

    /// Root "R" with parameters A (id 1) and B (id 2) and two groups under id 0.
    Settings* makeTree(int a, int b, int g1, int g2)
    {
        Settings* root = newNode("R");
        addInt(*root, 1, "A", a);
        addInt(*root, 2, "B", b);
        addGroup(*root, 0, "G", g1);
        addGroup(*root, 0, "G", g2);
        return root;
    }

    TEST(VLBaseSettingsTest, StructureCompatibilityAndEquality)
    {
        SettingsPtr x(makeTree(1, 2, 3, 4));
        SettingsPtr y(makeTree(1, 2, 3, 4));
        // The three comparisons grow stricter from isCompatible through isSameStructure to
        // isEqual. Compatible trees may differ in how many groups an id holds, the same structure
        // needs equal numbers, and equality needs equal values too.
        EXPECT_TRUE(x->isSameStructure(*y));
        EXPECT_TRUE(x->isCompatible(*y));
        EXPECT_TRUE(x->isEqual(*y, false));
        EXPECT_TRUE(x->isEqual(*x, false));

        y->getChild(0, 1)->getParameter(0)->setValue(5);
        EXPECT_TRUE(x->isSameStructure(*y));
        EXPECT_FALSE(x->isEqual(*y, false));

        // One group fewer: other structure, still compatible.
        SettingsPtr z(makeTree(1, 2, 3, 4));
        ASSERT_EQ(z->removeChild(0, 1), VLE_SUCCESS);
        EXPECT_FALSE(x->isSameStructure(*z));
        EXPECT_TRUE(x->isCompatible(*z));
        EXPECT_FALSE(x->isEqual(*z, false));

        // A group under another id: not compatible.
        ASSERT_NE(addGroup(*z, 8, "H", 1), nullptr);
        // z now has a group under id 8, where x has none. A differing number under a shared id is
        // tolerated, but an id known to one side only is not.
        EXPECT_FALSE(x->isCompatible(*z));

        // enabledOnly: two disabled trees are equal whatever they hold.
        x->setEnabled(false, false);
        EXPECT_FALSE(x->isEqual(*y, false));
        // y is still enabled at this point, so the pair is unequal even with enabledOnly. Once
        // both are disabled, their second groups still hold 4 and 5, and only the call with false
        // looks at them.
        EXPECT_FALSE(x->isEqual(*y, true));
        y->setEnabled(false, false);
        EXPECT_TRUE(x->isEqual(*y, true));
        EXPECT_FALSE(x->isEqual(*y, false));
    }

    TEST(VLBaseSettingsTest, CloneIsADeepCopy)
    {
        SettingsPtr x(makeTree(1, 2, 3, 4));
        x->setId(42);
        x->getChild(0, 1)->setEnabled(false, true);
        SettingsPtr twin(x->clone());
        ASSERT_FALSE(twin.isNull());
        EXPECT_TRUE(twin->isEqual(*x, false));
        EXPECT_EQ(dumpOf(*twin), dumpOf(*x));
        // The root's id 42 is not carried over, since the copy stands in no tree yet. Ids and
        // flags inside the tree are kept, as the checks on the second group show.
        EXPECT_EQ(twin->getId(), -1);
        EXPECT_EQ(twin->getParent(), nullptr);
        EXPECT_FALSE(twin->getChild(0, 1)->isEnabled(true));
        EXPECT_EQ(twin->getChild(0, 1)->getId(), 0);
        EXPECT_EQ(twin->getChild(0, 1)->getRootSettings(), twin);

        twin->getChild(0, 0)->getParameter(0)->setValue(99);
        EXPECT_EQ(intOf(*x->getChild(0, 0), "Value"), 3);

        SettingsPtr broken(newNode("B"));
        Parameter* noDefault = VL_CreateParameter();
        // Only a value is set, no default. One such parameter makes the whole clone return null
        // rather than a partial tree.
        noDefault->setValue(1);
        EXPECT_EQ(VLE_SUCCESS, broken->addParameter(0, "N", noDefault));
        EXPECT_EQ(broken->clone(), nullptr);
    }

    TEST(VLBaseSettingsTest, CopyOfTheSameStructureTakesTheValues)
    {
        SettingsPtr to(makeTree(0, 0, 0, 0));
        SettingsPtr from(makeTree(1, 2, 3, 4));
        from->setKey("Source");
        from->setEnabled(false, false);
        // Taken before the copy, so that the last check can tell an update in place from a
        // replacement with equal content.
        Settings* firstGroup = to->getChild(0, 0);
        EXPECT_EQ(&to->copy(*from), static_cast<Settings*>(to));
        EXPECT_STREQ(to->getKey(), "Source");
        EXPECT_FALSE(to->isEnabled(false));
        EXPECT_TRUE(to->isEqual(*from, false));
        EXPECT_EQ(to->getChild(0, 0), firstGroup); // copied in place, not replaced
    }

    TEST(VLBaseSettingsTest, CopySkipsParametersTheSourceLacks)
    {
        SettingsPtr to(newNode("To"));
        addInt(*to, 1, "A", 0);
        addInt(*to, 2, "B", 0);
        addInt(*to, 3, "C", 0);
        addGroup(*to, 0, "G", 0);
        SettingsPtr from(newNode("From"));
        addInt(*from, 2, "B", 7);
        addInt(*from, 3, "Other", 8); // same id, other name: not copied
        addGroup(*from, 0, "G", 5);

        // A parameter is copied only when id and name both match: id 1 is missing in the source,
        // id 2 matches and takes 7, id 3 has another name and stays 0. The key is taken over
        // regardless of the layout.
        to->copy(*from);
        EXPECT_STREQ(to->getKey(), "From");
        EXPECT_EQ(intOf(*to, "A"), 0);
        EXPECT_EQ(intOf(*to, "B"), 7);
        EXPECT_EQ(intOf(*to, "C"), 0);
        EXPECT_EQ(to->getParameter("Other"), nullptr);
        // The parameter layouts differ, so the children are neither copied nor replaced.
        EXPECT_EQ(intOf(*to->getChild(0, 0), "Value"), 0);
    }

    TEST(VLBaseSettingsTest, CopyReplacesChildrenOfACompatibleTree)
    {
        SettingsPtr to(makeTree(0, 0, 0, 0));
        SettingsPtr from(makeTree(1, 2, 3, 4));
        addGroup(*from, 0, "G", 5);
        // Two groups against three is compatible but not the same structure, so the children are
        // replaced by copies. Pointers to the target's former children must not be used after such
        // a copy.
        to->copy(*from);
        EXPECT_EQ(to->getChildCount(0), 3);
        EXPECT_TRUE(to->isEqual(*from, false));
        EXPECT_EQ(to->getChild(0, 2)->getParent(), to);
        EXPECT_EQ(to->getChild(0, 2)->getRootSettings(), to);
    }

    TEST(VLBaseSettingsTest, CopyKeepsKeylessChildrenUnderTheirIds)
    {
        SettingsPtr to(newNode("R"));
        addGroup(*to, 0, "G", 0);
        SettingsPtr from(newNode("R"));
        // Two keyless children against one group force the replacing path. It has to add each copy
        // under the id its source is held by, which is 0. The child's own id of -1 would be
        // refused by addChild as negative.
        for (int v : { 3, 4 }) {
            Settings* child = newNode();
            addInt(*child, 0, "Value", v);
            ASSERT_EQ(from->addChild(0, nullptr, child), VLE_SUCCESS);
            EXPECT_EQ(child->getId(), -1); // held under 0, its own id is still -1
        }
        to->copy(*from);
        EXPECT_EQ(to->getChildCount(0), 2);
        EXPECT_TRUE(to->isEqual(*from, false));
    }

    TEST(VLBaseSettingsTest, CopyWithinOneBranchChangesNothing)
    {
        SettingsPtr root(makeTree(1, 2, 3, 4));
        const std::string before = dumpOf(*root);
        Settings* group = root->getChild(0, 0);
        // Source and target lie on one branch, so replacing children could dispose the very node
        // being read, or copy a tree into itself. All three calls leave even the key alone: a
        // copied one would turn "R" into "G" in the dump.
        root->copy(*group);
        group->copy(*root);
        root->copy(*root);
        EXPECT_EQ(dumpOf(*root), before);
    }

    TEST(VLBaseSettingsTest, SetKeyFromItsOwnKey)
    {
        SettingsPtr node(newNode("Name"));
        // The argument points into the node's own storage. The new text must be taken before the
        // old is released, or the key would be read from freed memory. A null key is ignored.
        node->setKey(node->getKey());
        EXPECT_STREQ(node->getKey(), "Name");
        node->setKey(nullptr);
        EXPECT_STREQ(node->getKey(), "Name");
    }

    // ---- two threads -----------------------------------------------------------------------

    TEST(SettingsThreadedTest, OneTreeChangedAndReadFromTwoThreads)
    {
        SettingsPtr root(newNode("Root"));
        addInt(*root, 1, "A", 1);
        constexpr int kRounds = 300;
        std::atomic<bool> done { false };
        std::thread writer([&] {
            for (int i = 0; i < kRounds; ++i) {
                Settings* group = newNode();
                addInt(*group, 0, "Value", i);
                EXPECT_EQ(root->addChild(0, "G", group), VLE_SUCCESS);
                // The ids cycle through 2, 3 and 4. From the fourth round on, each call replaces
                // and disposes a parameter while the other thread may be cloning or dumping the
                // tree.
                addInt(*root, 2 + i % 3, "P", i);
                if (i % 2) {
                    EXPECT_EQ(root->removeChild(0, 0), VLE_SUCCESS);
                }
                root->resetToDefaults();
            }
            done = true;
        });
        int reads = 0;
        // The second condition guarantees at least one full pass even if the writer finishes
        // before this loop starts.
        while (!done || reads == 0) {
            SettingsPtr twin(root->clone());
            ASSERT_FALSE(twin.isNull());
            EXPECT_TRUE(twin->isSameStructure(*twin));
            EXPECT_LE(twin->getChildCount(0), kRounds);
            const std::string dump = dumpOf(*root);
            // rfind with position 0 tests for a prefix. The closing line has 8 characters, so both
            // checks together show that the dump was written from start to end while the tree was
            // changing.
            EXPECT_EQ(dump.rfind("Root\n", 0), 0u);
            EXPECT_EQ(dump.substr(dump.size() - 8), "</Root>\n");
            int children = 0;
            // The tree can change between two steps of this walk, so the count is capped. The loop
            // stops at 301 at the latest, and the check after it then fails instead of the test
            // hanging.
            for (const Settings* c = root->getNextChild(nullptr); c && children <= kRounds;
                 c = root->getNextChild(c))
                ++children;
            EXPECT_LE(children, kRounds);
            ++reads;
        }
        writer.join();
        // Each of the 300 rounds adds one group and each odd round removes one, so 300 - 150 = 150
        // remain. The join comes first so that the writer's last changes are included.
        EXPECT_EQ(root->getChildCount(0), kRounds / 2);
    }

    TEST(SettingsThreadedTest, TwoTreesCopiedIntoEachOtherDoNotDeadlock)
    {
        SettingsPtr a(makeTree(1, 2, 3, 4));
        SettingsPtr b(makeTree(5, 6, 7, 8));
        // The third group makes the structures differ, so the first copy has to replace children
        // and not just overwrite values.
        addGroup(*b, 0, "G", 9);
        constexpr int kRounds = 300;
        // The two threads run this with the arguments swapped. If copy or a comparison locked its
        // own tree first and then the other, each thread could end up waiting for the lock the
        // other holds. The comparison results are ignored because they depend on timing.
        auto work = [](Settings* to, Settings* from) {
            for (int i = 0; i < kRounds; ++i) {
                to->copy(*from);
                to->isEqual(*from, false);
                to->isCompatible(*from);
            }
        };
        // The casts make the thread store plain pointers instead of copies of the smart pointers.
        // a and b outlive the join, so the pointers stay valid.
        std::thread other(work, static_cast<Settings*>(b), static_cast<Settings*>(a));
        work(a, b);
        other.join();
        // Whatever the interleaving, both trees are whole and compatible with each other.
        EXPECT_TRUE(a->isCompatible(*b));
        // The first copy settles the number at 2 or 3 groups, depending on which thread wins, and
        // later copies keep it. Hence the counts are compared with each other and not with a fixed
        // number.
        EXPECT_EQ(a->getChildCount(0), b->getChildCount(0));
    }

    TEST(SettingsThreadedTest, ANodeJoinsATreeWhileAnotherThreadUsesIt)
    {
        SettingsPtr root(newNode("Root"));
        for (int i = 0; i < 100; ++i) {
            Settings* node = newNode("Node");
            addInt(*node, 0, "Value", i);
            // The reader starts while the node is still its own root and may go on after it has
            // joined the tree. Its checks hold in both states, so a failure points to the change
            // of root.
            std::thread reader([node] {
                for (int k = 0; k < 20; ++k) {
                    EXPECT_EQ(node->getChildCount(0), 0);
                    EXPECT_NE(node->getParameter("Value"), nullptr);
                    node->setEnabled(true, true);
                }
            });
            EXPECT_EQ(root->addChild(0, nullptr, node), VLE_SUCCESS);
            // The reader must finish before removeChild, which disposes the node behind its raw
            // pointer. Removing with -1 also empties id 0 for the next round.
            reader.join();
            EXPECT_EQ(node->getRootSettings(), root);
            EXPECT_EQ(root->removeChild(0, -1), VLE_SUCCESS);
        }
    }

} // namespace
} // namespace VL
