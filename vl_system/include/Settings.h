#pragma once
// The settings component: a node of a tree of keyed groups. Each node holds a key, an id, an
// enabled flag with its default, parameters under integer ids and child nodes under integer
// ids (several children may share an id: instances of one repeated group, kept in the order
// they were added). A node owns its parameters and children and gives them back through the
// application when they are removed or replaced or the node is cleaned up.
//
// Every node is its own root until it is added as a child. All operations of one tree are
// serialised by the root's lock; operations on two trees lock both roots. The lock is held
// only while an operation runs: a parameter or child returned by a lookup is used without it.
//
// Name and key lookups ignore ASCII case. Indexes address the children under one id in the
// order of adding; -1 means the first for lookups and every one for removal.
// `setEnabled`/`isEnabled` take `isDefault`: false the enabled flag, true its default.

#include "SysComponent.h"

namespace VL {

class Parameter;

/// Settings component (kind 16), made from a `CCParams_Settings`.
class Settings : public SysComponent {
public:
    VLE_SYS_COMPONENT id() const override { return VLC_SETTINGS; }
    /// A deep copy of the node and its subtree, or null.
    Settings* clone() const override = 0;

    /// Takes over the source's key, flags, the values of the parameters both hold under the
    /// same id, and its children (see the implementation). Returns this node.
    virtual Settings& copy(const Settings& source) = 0;
    /// Compatible parameters pairwise in id order and children of the same structure
    /// pairwise in order, with equal counts.
    virtual bool isSameStructure(const Settings& other) const = 0;
    /// Compatible parameters, and a compatible child here for every id the other uses.
    virtual bool isCompatible(const Settings& other) const = 0;
    /// Same structure and equal values. With `enabledOnly`, two disabled nodes are equal.
    virtual bool isEqual(const Settings& other, bool enabledOnly) const = 0;
    /// Parameters back to their defaults; children's enabled flags to their defaults.
    virtual void resetToDefaults() = 0;
    /// Never null; "" when the node has no key.
    virtual const char* getKey() const = 0;
    virtual void setKey(const char* key) = 0;
    virtual void setId(int id) = 0;
    virtual int getId() const = 0;

    /// Takes ownership of the parameter; a name, when given, renames it and gives it the id.
    /// A parameter already under the id is disposed. VLE_BAD_ARGUMENT for id -1 or a null
    /// parameter.
    virtual VLE_ERROR_CODE addParameter(int id, const char* name, Parameter* parameter) = 0;
    virtual VLE_ERROR_CODE removeParameter(const char* name) = 0;
    virtual VLE_ERROR_CODE removeParameter(int id) = 0;
    /// Depth first: own parameters in id order, then each child's subtree in turn.
    virtual Parameter* getParameter(const char* name) = 0;
    virtual const Parameter* getParameter(const char* name) const = 0;
    virtual Parameter* getParameter(int id) = 0;
    virtual const Parameter* getParameter(int id) const = 0;
    /// Own parameters in id order: null gives the first, the last one gives null.
    virtual Parameter* getNextParameter(const Parameter* previous) = 0;
    virtual const Parameter* getNextParameter(const Parameter* previous) const = 0;

    /// Takes ownership of a root node. A key, when given, becomes the child's key and the id
    /// its id. VLE_BAD_ARGUMENT for id -1, the node itself or one of its ancestors, or a child not
    /// compatible with the first one under the id; VLE_NOT_READY when the child belongs to a tree.
    virtual VLE_ERROR_CODE addChild(int id, const char* key, Settings* child) = 0;
    virtual VLE_ERROR_CODE removeChild(const char* key, int index) = 0;
    virtual VLE_ERROR_CODE removeChild(int id, int index) = 0;
    virtual VLE_ERROR_CODE swapChildren(int id, int index1, int index2) = 0;
    virtual int getChildCount(int id) const = 0;
    virtual Settings* getParent() = 0;
    virtual const Settings* getParent() const = 0;
    virtual Settings* getRootSettings() = 0;
    virtual const Settings* getRootSettings() const = 0;
    virtual Settings* getChild(const char* key, int index) = 0;
    virtual const Settings* getChild(const char* key, int index) const = 0;
    virtual Settings* getChild(int id, int index) = 0;
    virtual const Settings* getChild(int id, int index) const = 0;
    /// Own children in id order and, within an id, in the order of adding.
    virtual Settings* getNextChild(const Settings* previous) = 0;
    virtual const Settings* getNextChild(const Settings* previous) const = 0;
    /// Depth first below this node: own children first, then each child's subtree in turn.
    virtual Settings* findChild(const char* key) = 0;
    virtual const Settings* findChild(const char* key) const = 0;
    virtual void setEnabled(bool value, bool isDefault = false) = 0;
    virtual bool isEnabled(bool isDefault = false) const = 0;
    /// Loads the tree from the platform's settings store (per-user store when true).
    virtual VLE_ERROR_CODE read(bool user) = 0;
    /// Stores the tree in the platform's settings store (per-user store when true).
    virtual VLE_ERROR_CODE write(bool user) = 0;

protected:
    Settings() = default;
    Settings(const Settings&) = default;
    Settings& operator=(const Settings&) = default;
    ~Settings() = default;
};

} // namespace VL
