/*
 * Keeps a tree of settings nodes, each with parameters ordered by id and children that may share
 * an id, and lets it be searched, changed, cloned, copied, compared and dumped as text. Public
 * operations that walk or change the maps first take a TreeLock on the root of the tree, then work
 * through helpers that recurse over the subtree without locking again. Nodes taken out of a tree
 * are collected in a Disposals list declared before the TreeLock, so they are given back only
 * after the locks are gone. The two getNext walks keep a cursor in the node, which has to be reset
 * whenever its maps change.
 */
#include "VLBaseSettings.h"

#include "Parameter.h"
#include "VLApplication.h"
#include "VLAsciiText.h"
#include "VLCreate.h"

#include <cstring>
#include <functional>
#include <new>
#include <utility>

namespace VL {

namespace {

    // Disposal is best effort: a stopped application has nothing left to give back to.
    void disposeComponent(SysComponent* component)
    {
        VL_IgnoreError(VL_GetApplication()->dispose(component),
            "a stopped application has nothing left to give back to");
    }

    bool keyMatches(const std::string& key, const char* wanted)
    {
        return asciiEqualNoCase(key, wanted);
    }

} // namespace

// ---- locking ---------------------------------------------------------------------------

/// Holds the root lock of one or two trees. The roots are locked in address order, and a
/// root read before locking is checked again afterwards: a node may have joined or left a
/// tree while this thread waited, and then the lock of its new root is the one to hold.
/// Roots change only under the lock of the tree they leave, so a root that is still the
/// node's root once its lock is held stays so until it is released.
class VLBaseSettings::TreeLock {
public:
    explicit TreeLock(const VLBaseSettings& node, const VLBaseSettings* other = nullptr)
    {
        // Each turn reads the roots, locks them and checks them again; a turn that finds a changed
        // root drops its locks and starts over with the new one. The constructor returns only with
        // valid locks held.
        for (;;) {
            VLBaseSettings* rootA = node.m_root.load();
            VLBaseSettings* rootB = other ? other->m_root.load() : nullptr;
            VLBaseSettings* first = rootA;
            // Two nodes of one tree have the same root, so only one lock is taken; locking the
            // same mutex a second time would make the thread wait for itself.
            VLBaseSettings* second = rootB == rootA ? nullptr : rootB;
            // std::less gives a total order even for pointers to unrelated objects, which the
            // plain < operator does not promise. The deadlock rule depends on all threads agreeing
            // on this order.
            if (second && std::less<VLBaseSettings*>()(second, first))
                std::swap(first, second);
            // The mutexes are remembered by address. An operation may change the node's root while
            // it runs, as cleanupTree does, and the release must still reach the mutex that was
            // locked.
            m_first = &first->m_lock;
            m_second = second ? &second->m_lock : nullptr;
            m_first->lock();
            if (m_second)
                m_second->lock();
            if (node.m_root.load() == rootA && (!other || other->m_root.load() == rootB))
                return;
            release();
        }
    }
    TreeLock(const TreeLock&) = delete;
    TreeLock& operator=(const TreeLock&) = delete;
    ~TreeLock() { release(); }

private:
    void release()
    {
        if (m_second)
            m_second->unlock();
        m_first->unlock();
    }

    W_Mutex* m_first = nullptr;
    W_Mutex* m_second = nullptr;
};

/// Nodes taken out of a tree, given back through the application once the operation has
/// released its tree locks. Giving a node back runs its clean-up, which takes the node's own
/// lock; taking it inside the tree's lock would nest the two locks in the opposite order of
/// `addChild`, which takes them by address. Detached nodes belong to the operation alone,
/// so they wait here linked through their own field, and nothing needs allocating.
class VLBaseSettings::Disposals {
public:
    Disposals() = default;
    Disposals(const Disposals&) = delete;
    Disposals& operator=(const Disposals&) = delete;
    ~Disposals()
    {
        // The list head moves on and the link is cleared before the node is disposed, because the
        // node may be cleaned up or reused by that call and must not be read afterwards. A node
        // with children builds its own Disposals list in its clean-up, so a subtree is given back
        // level by level.
        while (m_first) {
            VLBaseSettings* node = m_first;
            m_first = node->m_nextDisposal;
            node->m_nextDisposal = nullptr;
            disposeComponent(node);
        }
    }
    /// Takes a node that belongs to no tree; they are given back in the order added.
    void add(VLBaseSettings* node)
    {
        // The new node becomes the end of the list. It is hung on the last node, or becomes the
        // head when the list is empty; m_last is read only while m_first is set, so an old value
        // in it does no harm.
        node->m_nextDisposal = nullptr;
        (m_first ? m_last->m_nextDisposal : m_first) = node;
        m_last = node;
    }

private:
    VLBaseSettings* m_first = nullptr;
    VLBaseSettings* m_last = nullptr;
};

// ---- life cycle ------------------------------------------------------------------------

VLBaseSettings::VLBaseSettings()
    : m_root(this)
{
}

VLBaseSettings::~VLBaseSettings()
{
    // The qualified name fixes the call to this class's own clean-up, since the derived part of
    // the object is already gone here. A node still attached to a parent is also taken out of the
    // parent's map, so no pointer to the destroyed object stays there.
    VL_IgnoreError(
        VLBaseSettings::cleanup(), "a destructor reports nothing; cleanup only empties the tree");
}

VLE_ERROR_CODE VLBaseSettings::create(const ComponentCreationParams&)
{
    // A node handed out again by its pool gets a new tree lock: the lock orders of its last
    // life say nothing of this one.
    m_lock.release();
    return VLE_SUCCESS;
}

VLE_ERROR_CODE VLBaseSettings::cleanup()
{
    Disposals later; // declared first: runs after the lock is released
    TreeLock lock(*this);
    cleanupTree(later);
    return VLE_SUCCESS;
}

// Needs the lock of the tree the node is in, because it also edits the parent's child map.
// Parameters are disposed at once, while children go to `later`, as their clean-up takes a tree
// lock.
void VLBaseSettings::cleanupTree(Disposals& later)
{
    resetCursor();
    for (auto& entry : m_parameters)
        disposeComponent(entry.second);
    m_parameters.clear();
    // Each pass empties the id group at the front of the map: with children under ids 1, 1 and 2,
    // the first pass takes two and the second takes one.
    while (!m_children.empty())
        removeChildren(m_children.cbegin(), -1, later);
    // The parent's entry is found by pointer: a child added without a key keeps its own id,
    // which need not be the id it is held under.
    if (VLBaseSettings* parent = m_parent.load()) {
        for (auto it = parent->m_children.begin(); it != parent->m_children.end(); ++it) {
            if (it->second == this) {
                parent->m_children.erase(it);
                break;
            }
        }
        // The parent's cursor may point at the entry just erased, and stepping on from an erased
        // iterator is undefined.
        parent->resetCursor();
    }
    m_key.clear();
    m_id = -1;
    m_parent = nullptr;
    // From here on the node is a tree of its own. A thread that was waiting for the old root's
    // lock sees the change in its second check and turns to this node's lock instead.
    m_root = this;
    m_enabled = true;
    m_defaultEnabled = true;
}

// `first` must point at an existing entry, and the caller holds the tree lock. An index past the
// end of the group takes nothing out.
void VLBaseSettings::removeChildren(ChildMap::const_iterator first, int index, Disposals& later)
{
    resetCursor();
    const int32_t id = first->first;
    int counter = 0;
    // The counter also advances for skipped entries, so it is the position within the group. With
    // three children and index 1, position 0 is skipped, position 1 is removed, and position 2
    // ends the loop.
    for (auto it = first; it != m_children.cend() && it->first == id; ++counter) {
        if (index >= 0 && counter > index)
            break;
        if (index != -1 && counter != index) {
            ++it;
            continue;
        }
        // The pointer is read before the erase, which invalidates the entry; the erase then gives
        // the iterator to go on with.
        VLBaseSettings* child = it->second;
        it = m_children.erase(it);
        // A root of its own again, so that its clean-up takes its own lock, not this tree's.
        child->m_parent = nullptr;
        child->setTreeRoot(child);
        later.add(child);
    }
}

// Visits the whole subtree, because every node stores its root directly and TreeLock reads it from
// there. The caller must hold the lock of the tree being left, or a thread could keep the wrong
// lock.
void VLBaseSettings::setTreeRoot(VLBaseSettings* root)
{
    m_root = root;
    for (auto& entry : m_children)
        entry.second->setTreeRoot(root);
}

VLBaseSettings* VLBaseSettings::getRootSettingsPriv() const { return m_root.load(); }

void VLBaseSettings::withTreeLock(const std::function<void()>& work) const
{
    TreeLock lock(*this);
    work();
}

// ---- clone, copy, compare --------------------------------------------------------------

Settings* VLBaseSettings::clone() const
{
    // Stays empty on success; it receives only the half-built copies of a failed clone.
    Disposals later;
    TreeLock lock(*this);
    return cloneTree(later);
}

// Builds the copy from the bottom up: each child is cloned completely before it is inserted. The
// result is null on failure, and what was built so far is then already in `later`, so callers have
// nothing to give back.
VLBaseSettings* VLBaseSettings::cloneTree(Disposals& later) const
{
    Settings* made = VL_CreateSettings();
    if (!made)
        return nullptr;
    auto* copy = dynamic_cast<VLBaseSettings*>(made);
    if (!copy) {
        // An object of another class cannot wait in a Disposals list, which links nodes through a
        // VLBaseSettings field, so it is disposed here.
        disposeComponent(made);
        return nullptr;
    }
    try {
        copy->m_key = m_key;
        copy->m_enabled = m_enabled.load();
        copy->m_defaultEnabled = m_defaultEnabled.load();
        for (const auto& [id, parameter] : m_parameters) {
            Parameter* twin = parameter->clone();
            if (!twin) {
                // The copy already owns the parameters and children inserted so far, and its
                // clean-up disposes them with it.
                later.add(copy);
                return nullptr;
            }
            if (copy->insertParameter(id, twin->getName(), twin) != VLE_SUCCESS) {
                // insertParameter takes ownership only on success, so a refused twin still belongs
                // to this function.
                disposeComponent(twin);
                later.add(copy);
                return nullptr;
            }
        }
        for (const auto& [id, child] : m_children) {
            VLBaseSettings* twin = child->cloneTree(later);
            if (!twin) {
                later.add(copy);
                return nullptr;
            }
            // The copy is a new tree nobody else knows yet: no lock is needed on it.
            if (copy->insertChild(id, twin->m_key.c_str(), twin) != VLE_SUCCESS) {
                later.add(twin);
                later.add(copy);
                return nullptr;
            }
        }
    } catch (...) {
        // Nested calls hand over their own copy and rethrow, so each level of the recursion adds
        // the one it was building.
        later.add(copy);
        throw;
    }
    return copy;
}

Settings& VLBaseSettings::copy(const Settings& source)
{
    const auto* from = dynamic_cast<const VLBaseSettings*>(&source);
    if (!from || from == this)
        return *this;
    Disposals later;
    // Both trees are locked before the branch check, since parent links can change until then. If
    // both nodes are in one tree, a single lock covers them.
    TreeLock lock(*this, from);
    // Copying from an ancestor or a descendant would dispose or clone the nodes it walks.
    if (!isInBranchOf(from))
        copyTree(*from, later);
    return *this;
}

// Goes down both trees together. The parameters of this node are overwritten in place and none are
// added or removed; only the children may be replaced as objects.
void VLBaseSettings::copyTree(const VLBaseSettings& source, Disposals& later)
{
    resetCursor();
    m_key = source.m_key;
    m_enabled = source.m_enabled.load();
    m_defaultEnabled = source.m_defaultEnabled.load();
    // Counterparts are the source's own parameters under the same id, and only compatible
    // ones are copied: a parameter of another name or type would rename and retype ours.
    for (const auto& [id, parameter] : m_parameters) {
        const auto found = source.m_parameters.find(id);
        if (found != source.m_parameters.end() && parameter->isCompatible(*found->second))
            parameter->copy(*found->second);
    }
    // Equal structure implies equal child counts at each level, so the two iterators stay in step
    // and the existing child objects, with pointers to them, survive the copy.
    if (sameStructure(source)) {
        auto mine = m_children.begin();
        for (const auto& entry : source.m_children)
            (mine++)->second->copyTree(*entry.second, later);
    } else if (compatibleWith(source)) {
        // Reached, for example, when the source has two children under id 3 and this node has one:
        // the layouts are compatible but cannot be paired, so the old child is removed and two
        // clones are inserted.
        while (!m_children.empty())
            removeChildren(m_children.cbegin(), -1, later);
        for (const auto& [id, child] : source.m_children) {
            VLBaseSettings* twin = child->cloneTree(later);
            // A child that cannot be cloned is left out and the copy goes on, so the result may
            // have fewer children than the source.
            if (!twin)
                continue;
            // Under the id the source holds it by: a child added without a key may have
            // its own id -1, under which it could not be added.
            if (insertChild(id, twin->m_key.c_str(), twin) != VLE_SUCCESS)
                later.add(twin);
        }
    }
}

// Climbs from each node towards its root looking for the other one; a node is in its own branch.
// Siblings give false, so copying between them is allowed although they share a tree.
bool VLBaseSettings::isInBranchOf(const VLBaseSettings* node) const
{
    for (const VLBaseSettings* n = this; n; n = n->m_parent.load()) {
        if (n == node)
            return true;
    }
    for (const VLBaseSettings* n = node; n; n = n->m_parent.load()) {
        if (n == this)
            return true;
    }
    return false;
}

namespace {

    template <typename Map> bool sameParameterLayout(const Map& a, const Map& b)
    {
        // Equal sizes are what keep the second iterator from running past its end in the loop
        // below.
        if (a.size() != b.size())
            return false;
        auto other = b.begin();
        // Entries are paired by position in id order. The map ids themselves are not compared
        // here; the decision is left to the parameters' isCompatible.
        for (const auto& entry : a) {
            if (!entry.second->isCompatible(*(other++)->second))
                return false;
        }
        return true;
    }

} // namespace

// Strict form of the comparison: children are paired by position, so repeated ids count one by
// one. Keys and enabled flags play no part.
bool VLBaseSettings::sameStructure(const VLBaseSettings& other) const
{
    if (!sameParameterLayout(m_parameters, other.m_parameters)
        || m_children.size() != other.m_children.size())
        return false;
    auto theirs = other.m_children.begin();
    for (const auto& entry : m_children) {
        if (!entry.second->sameStructure(*(theirs++)->second))
            return false;
    }
    return true;
}

// Looser than sameStructure: how many children share an id does not matter, only that both sides
// use the same ids. Each child of `other` is compared with the first own child under its id, which
// stands for the group.
bool VLBaseSettings::compatibleWith(const VLBaseSettings& other) const
{
    if (!sameParameterLayout(m_parameters, other.m_parameters))
        return false;
    std::size_t otherIds = 0;
    for (auto it = other.m_children.begin(); it != other.m_children.end(); ++it) {
        // Equal ids lie next to each other in a multimap, so an id is new exactly when it differs
        // from the entry before it.
        if (it == other.m_children.begin() || std::prev(it)->first != it->first)
            ++otherIds;
        const auto mine = m_children.lower_bound(it->first);
        if (mine == m_children.end() || mine->first != it->first
            || !mine->second->compatibleWith(*it->second))
            return false;
    }
    std::size_t ownIds = 0;
    for (auto it = m_children.begin(); it != m_children.end();
         it = m_children.upper_bound(it->first))
        ++ownIds;
    // Each id of `other` was found here, so equal counts of distinct ids mean equal sets. Own ids
    // 1, 1, 2 against 1, 2, 2 give 2 and 2 and match; own ids 1, 2, 3 give 3 against 2 and do not.
    return ownIds == otherIds;
}

bool VLBaseSettings::equalTree(const VLBaseSettings& other, bool enabledOnly) const
{
    const bool enabled = m_enabled.load();
    const bool otherEnabled = other.m_enabled.load();
    // With enabledOnly, two disabled nodes are equal whatever they contain. Below an enabled node,
    // a disabled child must still match in structure, because sameStructure walks the subtree
    // without looking at flags.
    if (enabledOnly && !enabled && !otherEnabled)
        return true;
    if (enabled != otherEnabled || !sameStructure(other))
        return false;
    for (const auto& [id, parameter] : m_parameters) {
        const Parameter* counterpart = other.findParameter(id);
        if (!counterpart || !parameter->isEqual(*counterpart))
            return false;
    }
    auto theirs = other.m_children.begin();
    for (const auto& entry : m_children) {
        if (!entry.second->equalTree(*(theirs++)->second, enabledOnly))
            return false;
    }
    return true;
}

bool VLBaseSettings::isSameStructure(const Settings& other) const
{
    const auto* o = dynamic_cast<const VLBaseSettings*>(&other);
    if (!o)
        return false;
    TreeLock lock(*this, o);
    return sameStructure(*o);
}

bool VLBaseSettings::isCompatible(const Settings& other) const
{
    const auto* o = dynamic_cast<const VLBaseSettings*>(&other);
    if (!o)
        return false;
    TreeLock lock(*this, o);
    return compatibleWith(*o);
}

bool VLBaseSettings::isEqual(const Settings& other, bool enabledOnly) const
{
    const auto* o = dynamic_cast<const VLBaseSettings*>(&other);
    if (!o)
        return false;
    TreeLock lock(*this, o);
    return equalTree(*o, enabledOnly);
}

void VLBaseSettings::resetToDefaults()
{
    TreeLock lock(*this);
    resetTree();
}

// Resets the flags of the descendants but not of the node it starts from, whose own enabled flag
// stays as it was.
void VLBaseSettings::resetTree()
{
    resetCursor();
    for (auto& entry : m_parameters)
        entry.second->resetToDefault();
    for (auto& entry : m_children) {
        entry.second->m_enabled = entry.second->m_defaultEnabled.load();
        entry.second->resetTree();
    }
}

// ---- text ------------------------------------------------------------------------------

VLE_ERROR_CODE VLBaseSettings::toString(char*& text) const
{
    // Set first, so that the caller finds null after a failure. On success the caller receives an
    // array made with new[].
    text = nullptr;
    TreeLock lock(*this);
    char* result = nullptr;
    try {
        std::string dump;
        dumpTree(dump);
        // A failed nothrow allocation gives null and a failed string growth throws; both end in
        // the same error branch below. The extra byte holds the terminating zero, which the copy
        // includes.
        result = new (std::nothrow) char[dump.size() + 1];
        if (result)
            std::memcpy(result, dump.c_str(), dump.size() + 1);
    } catch (const std::bad_alloc&) {
        result = nullptr;
    }
    if (!result) {
        VL_GetApplication()->setLastError(VLE_ALLOC_ERROR, this);
        return VLE_ALLOC_ERROR;
    }
    text = result;
    return VLE_SUCCESS;
}

// A node with key `Audio` and one parameter whose text is `x=1` gives the lines `Audio`, tab
// `[x=1]` and `</Audio>`. A parameter that gives no text is left out and the dump goes on.
void VLBaseSettings::dumpTree(std::string& out) const
{
    out += m_key;
    out += '\n';
    for (const auto& entry : m_parameters) {
        char* line = nullptr;
        if (entry.second->toString(line) != VLE_SUCCESS || !line)
            continue;
        out += "\t[";
        out += line;
        out += "]\n";
        // The text was allocated for the caller, as in toString above, so it is freed once
        // appended.
        delete[] line;
    }
    for (const auto& entry : m_children)
        entry.second->dumpTree(out);
    out += "</";
    out += m_key;
    out += ">\n";
}

VLE_ERROR_CODE VLBaseSettings::fromString(const char*) { return VLE_NOT_IMPLEMENTED; }

// ---- key, id, flags --------------------------------------------------------------------

const char* VLBaseSettings::getKey() const { return m_key.c_str(); }

void VLBaseSettings::setKey(const char* key)
{
    if (!key)
        return;
    TreeLock lock(*this);
    // A caller may pass back the pointer it got from getKey, and then there is nothing to change.
    // After a real change, earlier getKey pointers no longer count as valid.
    if (key != m_key.c_str())
        m_key = key;
}

// Changes only the node's own number. The parent's map keeps the id the child was added under, and
// lookups go by that one.
void VLBaseSettings::setId(int id) { m_id = id; }

int VLBaseSettings::getId() const { return m_id; }

void VLBaseSettings::setEnabled(bool value, bool isDefault)
{
    TreeLock lock(*this);
    (isDefault ? m_defaultEnabled : m_enabled) = value;
}

bool VLBaseSettings::isEnabled(bool isDefault) const
{
    return isDefault ? m_defaultEnabled.load() : m_enabled.load();
}

VLE_ERROR_CODE VLBaseSettings::read(bool) { return VLE_NOT_IMPLEMENTED; }

VLE_ERROR_CODE VLBaseSettings::write(bool) { return VLE_NOT_IMPLEMENTED; }

// ---- parameters ------------------------------------------------------------------------

VLE_ERROR_CODE VLBaseSettings::addParameter(int id, const char* name, Parameter* parameter)
{
    TreeLock lock(*this);
    return insertParameter(id, name, parameter);
}

// Takes ownership of the parameter on success only. Id -1 is refused, as it means "no id". An
// empty name leaves the parameter's own id and name as they are.
VLE_ERROR_CODE VLBaseSettings::insertParameter(int id, const char* name, Parameter* parameter)
{
    resetCursor();
    if (id == -1 || !parameter)
        return VLE_BAD_ARGUMENT;
    const auto held = m_parameters.find(id);
    // Adding the object again under the id it already has is allowed and only renames it. The
    // search covers this node alone, not its children.
    if (held == m_parameters.end() || held->second != parameter) {
        // One object under two ids would be disposed twice.
        for (const auto& entry : m_parameters) {
            if (entry.second == parameter)
                return VLE_BAD_ARGUMENT;
        }
    }
    if (name && *name) {
        parameter->setId(id);
        parameter->setName(name);
    }
    if (held == m_parameters.end()) {
        m_parameters.emplace(id, parameter);
    } else if (held->second != parameter) {
        // The slot changes owner: if id 4 holds one parameter and another is added under 4, the
        // first is disposed and the second takes its place.
        disposeComponent(held->second);
        held->second = parameter;
    }
    return VLE_SUCCESS;
}

VLE_ERROR_CODE VLBaseSettings::removeParameter(const char* name)
{
    TreeLock lock(*this);
    resetCursor();
    if (!name || !*name)
        return VLE_BAD_ARGUMENT;
    // Removes the first match in id order among this node's own parameters; unlike getParameter,
    // it does not go down into the children.
    for (auto it = m_parameters.begin(); it != m_parameters.end(); ++it) {
        if (asciiEqualNoCase(it->second->getName(), name)) {
            Parameter* parameter = it->second;
            m_parameters.erase(it);
            disposeComponent(parameter);
            return VLE_SUCCESS;
        }
    }
    return VLE_BAD_ARGUMENT;
}

VLE_ERROR_CODE VLBaseSettings::removeParameter(int id)
{
    TreeLock lock(*this);
    resetCursor();
    const auto it = m_parameters.find(id);
    if (it == m_parameters.end())
        return VLE_BAD_ARGUMENT;
    Parameter* parameter = it->second;
    m_parameters.erase(it);
    disposeComponent(parameter);
    return VLE_SUCCESS;
}

// Own parameters come before those of the children, then each child's subtree is searched in
// order, so a name used on several levels gives the nearest one along that path. The name must not
// be null; getParameter checks it.
Parameter* VLBaseSettings::findParameter(const char* name) const
{
    for (const auto& entry : m_parameters) {
        if (asciiEqualNoCase(entry.second->getName(), name))
            return entry.second;
    }
    for (const auto& entry : m_children) {
        if (Parameter* found = entry.second->findParameter(name))
            return found;
    }
    return nullptr;
}

Parameter* VLBaseSettings::findParameter(int id) const
{
    const auto it = m_parameters.find(id);
    if (it != m_parameters.end())
        return it->second;
    for (const auto& entry : m_children) {
        if (Parameter* found = entry.second->findParameter(id))
            return found;
    }
    return nullptr;
}

Parameter* VLBaseSettings::getParameter(const char* name)
{
    // as_const selects the const overload, which does the work; without it this function would
    // call itself for ever. The other non-const getters below follow the same pattern.
    return const_cast<Parameter*>(std::as_const(*this).getParameter(name));
}

const Parameter* VLBaseSettings::getParameter(const char* name) const
{
    if (!name || !*name)
        return nullptr;
    TreeLock lock(*this);
    return findParameter(name);
}

Parameter* VLBaseSettings::getParameter(int id)
{
    return const_cast<Parameter*>(std::as_const(*this).getParameter(id));
}

const Parameter* VLBaseSettings::getParameter(int id) const
{
    TreeLock lock(*this);
    return findParameter(id);
}

Parameter* VLBaseSettings::getNextParameter(const Parameter* previous)
{
    return const_cast<Parameter*>(std::as_const(*this).getNextParameter(previous));
}

const Parameter* VLBaseSettings::getNextParameter(const Parameter* previous) const
{
    TreeLock lock(*this);
    return nextParameter(previous);
}

// Null starts at the first parameter. A `previous` that is not among this node's own parameters
// ends the walk with null.
const Parameter* VLBaseSettings::nextParameter(const Parameter* previous) const
{
    auto it = m_parameters.cbegin();
    // Continuing from the last result takes one step instead of a search. The null test matters: a
    // cleared cursor is null too, and its stored position must not be used then.
    if (previous && previous == m_cursorParameter) {
        it = std::next(m_cursorParameterPos);
    } else if (previous) {
        while (it != m_parameters.cend() && it->second != previous)
            ++it;
        if (it != m_parameters.cend())
            ++it;
    }
    if (it == m_parameters.cend()) {
        m_cursorParameter = nullptr;
        return nullptr;
    }
    // Two walks over one node move the same cursor; the one that no longer matches it falls back
    // to the search above and still gets the right next entry.
    m_cursorParameter = it->second;
    m_cursorParameterPos = it;
    return it->second;
}

// ---- children --------------------------------------------------------------------------

VLE_ERROR_CODE VLBaseSettings::addChild(int id, const char* key, Settings* child)
{
    if (id == -1)
        return VLE_BAD_ARGUMENT;
    auto* node = dynamic_cast<VLBaseSettings*>(child);
    if (!node)
        return VLE_BAD_ARGUMENT;
    // Both trees are locked, since the child's nodes change root while the node here gains an
    // entry.
    TreeLock lock(*this, node);
    // Adding the node itself or an ancestor would make the tree a cycle.
    for (const VLBaseSettings* n = this; n; n = n->m_parent.load()) {
        if (n == node)
            return VLE_BAD_ARGUMENT;
    }
    // A child has to be the root of its own tree; one that still has a parent must be removed from
    // it first.
    if (node->m_parent.load() || node->m_root.load() != node)
        return VLE_NOT_READY;
    return insertChild(id, key, node);
}

// Expects a detached child, and does not take it over when it returns an error.
VLE_ERROR_CODE VLBaseSettings::insertChild(int id, const char* key, VLBaseSettings* child)
{
    resetCursor();
    if (key && *key) {
        // cloneTree and copyTree pass the child's own key buffer, in which case only the id needs
        // setting.
        if (key != child->m_key.c_str())
            child->m_key = key;
        child->m_id = id;
    }
    // Children under one id must have compatible layouts. Comparing with the first of them is
    // enough, because each later one was checked in the same way when it was added.
    const auto first = m_children.lower_bound(id);
    if (first != m_children.end() && first->first == id && !first->second->compatibleWith(*child))
        return VLE_BAD_ARGUMENT;
    m_children.emplace(id, child); // after the children already under the id
    child->m_parent = this;
    child->setTreeRoot(m_root.load());
    return VLE_SUCCESS;
}

VLBaseSettings::ChildMap::const_iterator VLBaseSettings::firstWithKey(const char* key) const
{
    auto it = m_children.cbegin();
    while (it != m_children.cend() && !keyMatches(it->second->m_key, key))
        ++it;
    return it;
}

VLE_ERROR_CODE VLBaseSettings::removeChild(const char* key, int index)
{
    Disposals later;
    TreeLock lock(*this);
    resetCursor();
    if (!key || !*key)
        return VLE_BAD_ARGUMENT;
    // The key only finds the starting child. From there the index counts children with the same
    // id, whatever their keys are.
    const auto first = firstWithKey(key);
    if (first == m_children.cend())
        return VLE_BAD_ARGUMENT;
    // The removed nodes wait in `later`, which is destroyed after the lock, so their clean-up runs
    // outside it.
    removeChildren(first, index, later);
    return VLE_SUCCESS;
}

VLE_ERROR_CODE VLBaseSettings::removeChild(int id, int index)
{
    Disposals later;
    TreeLock lock(*this);
    resetCursor();
    const auto first = m_children.lower_bound(id);
    if (first == m_children.end() || first->first != id)
        return VLE_BAD_ARGUMENT;
    removeChildren(first, index, later);
    return VLE_SUCCESS;
}

VLE_ERROR_CODE VLBaseSettings::swapChildren(int id, int index1, int index2)
{
    TreeLock lock(*this);
    resetCursor();
    // Equal indexes succeed at once, without checking that the id or the position exists.
    if (index1 == index2)
        return VLE_SUCCESS;
    if (index1 < 0 || index2 < 0)
        return VLE_BAD_ARGUMENT;
    const auto range = m_children.equal_range(id);
    // The end of the range stands for "not found"; an index past the group leaves it in place and
    // the call is refused.
    auto a = range.second;
    auto b = range.second;
    int counter = 0;
    for (auto it = range.first; it != range.second; ++it, ++counter) {
        if (counter == index1)
            a = it;
        if (counter == index2)
            b = it;
    }
    if (a == range.second || b == range.second)
        return VLE_BAD_ARGUMENT;
    // Only the node pointers change places, while ids and map entries stay. With three children,
    // swapping 0 and 2 gives third, second, first.
    std::swap(a->second, b->second);
    return VLE_SUCCESS;
}

int VLBaseSettings::getChildCount(int id) const
{
    TreeLock lock(*this);
    return static_cast<int>(m_children.count(id));
}

Settings* VLBaseSettings::getParent() { return m_parent.load(); }

const Settings* VLBaseSettings::getParent() const { return m_parent.load(); }

Settings* VLBaseSettings::getRootSettings() { return m_root.load(); }

const Settings* VLBaseSettings::getRootSettings() const { return m_root.load(); }

namespace {

    /// The member `index` places after `first` among the children sharing its id (-1 and 0
    /// give `first`); null beyond them.
    template <typename Iterator> VLBaseSettings* memberAt(Iterator first, Iterator end, int index)
    {
        // `first` must not be the end. In a group of two, index 1 gives the second child, while
        // index 2 steps onto another id or the end and gives null.
        const int32_t id = first->first;
        for (int n = index < 0 ? 0 : index; n > 0; --n) {
            ++first;
            if (first == end || first->first != id)
                return nullptr;
        }
        return first->second;
    }

} // namespace

VLBaseSettings* VLBaseSettings::childAt(const char* key, int index) const
{
    if (!key || !*key || index < -1)
        return nullptr;
    const auto first = firstWithKey(key);
    return first == m_children.cend() ? nullptr : memberAt(first, m_children.cend(), index);
}

VLBaseSettings* VLBaseSettings::childAt(int id, int index) const
{
    if (index < -1)
        return nullptr;
    // lower_bound gives the first child under the id or, if there is none, the next higher id or
    // the end, hence the second test.
    const auto first = m_children.lower_bound(id);
    if (first == m_children.end() || first->first != id)
        return nullptr;
    return memberAt(first, m_children.end(), index);
}

Settings* VLBaseSettings::getChild(const char* key, int index)
{
    return const_cast<Settings*>(std::as_const(*this).getChild(key, index));
}

const Settings* VLBaseSettings::getChild(const char* key, int index) const
{
    TreeLock lock(*this);
    // After this, a getNextChild walk in progress finds its place again by searching, so it goes
    // on correctly but more slowly.
    resetCursor();
    return childAt(key, index);
}

Settings* VLBaseSettings::getChild(int id, int index)
{
    return const_cast<Settings*>(std::as_const(*this).getChild(id, index));
}

const Settings* VLBaseSettings::getChild(int id, int index) const
{
    TreeLock lock(*this);
    resetCursor();
    return childAt(id, index);
}

Settings* VLBaseSettings::getNextChild(const Settings* previous)
{
    return const_cast<Settings*>(std::as_const(*this).getNextChild(previous));
}

const Settings* VLBaseSettings::getNextChild(const Settings* previous) const
{
    TreeLock lock(*this);
    return nextChild(previous);
}

// Works like nextParameter, over this node's direct children: null starts the walk, and an unknown
// `previous` ends it.
VLBaseSettings* VLBaseSettings::nextChild(const Settings* previous) const
{
    auto it = m_children.cbegin();
    if (previous && previous == m_cursorChild) {
        it = std::next(m_cursorChildPos);
    } else if (previous) {
        while (it != m_children.cend() && it->second != previous)
            ++it;
        if (it != m_children.cend())
            ++it;
    }
    if (it == m_children.cend()) {
        m_cursorChild = nullptr;
        return nullptr;
    }
    m_cursorChild = it->second;
    m_cursorChildPos = it;
    return it->second;
}

Settings* VLBaseSettings::findChild(const char* key)
{
    return const_cast<Settings*>(std::as_const(*this).findChild(key));
}

const Settings* VLBaseSettings::findChild(const char* key) const
{
    if (!key || !*key)
        return nullptr;
    TreeLock lock(*this);
    return findKey(key);
}

// Looks through all direct children before going deeper, so a direct child wins over a grandchild
// with the same key even if the grandchild's parent comes first.
VLBaseSettings* VLBaseSettings::findKey(const char* key) const
{
    const auto first = firstWithKey(key);
    if (first != m_children.cend())
        return first->second;
    for (const auto& entry : m_children) {
        if (VLBaseSettings* found = entry.second->findKey(key))
            return found;
    }
    return nullptr;
}

// Clears only the pointers. The stored iterators may be stale afterwards, but they are used only
// when the matching pointer is set. It is const because const lookups call it too.
void VLBaseSettings::resetCursor() const
{
    m_cursorParameter = nullptr;
    m_cursorChild = nullptr;
}

} // namespace VL
