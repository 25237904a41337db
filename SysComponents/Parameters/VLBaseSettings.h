#pragma once
// The framework's settings node; see Settings.h for the contract.

#include "Settings.h"
#include "W_Mutex.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace VL {

/// Settings node served by the framework's settings pool; the host side derives from it to
/// read and write the platform's settings store. A new node has no parameters, no children,
/// no parent, an empty key, id -1 and both flags true; `cleanup` (run when the node goes back
/// to the pool) returns it to that state. Any thread may call any operation: each one holds
/// the lock of its tree's root while it runs, and operations over two trees lock both roots
/// in address order, so that two threads copying two trees into each other cannot deadlock.
class VLBaseSettings : public Settings {
public:
    VLBaseSettings();
    VLBaseSettings(const VLBaseSettings&) = delete;
    VLBaseSettings& operator=(const VLBaseSettings&) = delete;

    VLE_ERROR_CODE create(const ComponentCreationParams& params) override;
    /// A deep copy of this node and its subtree made through the application, without this
    /// node's id; null when the application gives no node or a parameter cannot be cloned.
    Settings* clone() const override;
    /// Disposes the parameters and children, leaves the parent and becomes a new node.
    VLE_ERROR_CODE cleanup() override;
    /// The dump: the key on a line, "\t[" parameter text "]" lines, the children's dumps,
    /// then "</" key ">". VLE_ALLOC_ERROR when the text cannot be allocated (also reported).
    VLE_ERROR_CODE toString(char*& text) const override;
    /// Reading a dump back is not implemented: always 5, the node is unchanged.
    VLE_ERROR_CODE fromString(const char* text) override;

    /// Key and flags become the source's. Each own parameter takes the value of the source's
    /// own parameter under the same id when that one is compatible (others are skipped).
    /// Children: copied pairwise when both have the same structure; replaced by clones of the
    /// source's when compatible; else unchanged. Copying from a node of the same branch
    /// (an ancestor or a descendant) changes nothing.
    Settings& copy(const Settings& source) override;
    bool isSameStructure(const Settings& other) const override;
    bool isCompatible(const Settings& other) const override;
    bool isEqual(const Settings& other, bool enabledOnly) const override;
    void resetToDefaults() override;
    const char* getKey() const override;
    void setKey(const char* key) override;
    void setId(int id) override;
    int getId() const override;

    VLE_ERROR_CODE addParameter(int id, const char* name, Parameter* parameter) override;
    VLE_ERROR_CODE removeParameter(const char* name) override;
    VLE_ERROR_CODE removeParameter(int id) override;
    Parameter* getParameter(const char* name) override;
    const Parameter* getParameter(const char* name) const override;
    Parameter* getParameter(int id) override;
    const Parameter* getParameter(int id) const override;
    Parameter* getNextParameter(const Parameter* previous) override;
    const Parameter* getNextParameter(const Parameter* previous) const override;

    VLE_ERROR_CODE addChild(int id, const char* key, Settings* child) override;
    VLE_ERROR_CODE removeChild(const char* key, int index) override;
    VLE_ERROR_CODE removeChild(int id, int index) override;
    VLE_ERROR_CODE swapChildren(int id, int index1, int index2) override;
    int getChildCount(int id) const override;
    Settings* getParent() override;
    const Settings* getParent() const override;
    Settings* getRootSettings() override;
    const Settings* getRootSettings() const override;
    Settings* getChild(const char* key, int index) override;
    const Settings* getChild(const char* key, int index) const override;
    Settings* getChild(int id, int index) override;
    const Settings* getChild(int id, int index) const override;
    Settings* getNextChild(const Settings* previous) override;
    const Settings* getNextChild(const Settings* previous) const override;
    Settings* findChild(const char* key) override;
    const Settings* findChild(const char* key) const override;
    void setEnabled(bool value, bool isDefault = false) override;
    bool isEnabled(bool isDefault = false) const override;
    /// Not implemented here: 5.
    VLE_ERROR_CODE read(bool user) override;
    /// Not implemented here: 5.
    VLE_ERROR_CODE write(bool user) override;

    virtual ~VLBaseSettings();

protected:
    VLBaseSettings* getRootSettingsPriv() const;
    /// Runs `work` holding the lock of this node's tree, for derived classes that read or change
    /// parameter values (parameters have no lock of their own). `work` must not call the
    /// tree's own operations, which take the same lock.
    void withTreeLock(const std::function<void()>& work) const;

private:
    class TreeLock;
    class Disposals;
    using ParameterMap = std::map<int32_t, Parameter*>;
    using ChildMap = std::multimap<int32_t, VLBaseSettings*>;

    // Unlocked forms: callers hold the lock of every tree involved.
    VLBaseSettings* cloneTree(Disposals& later) const;
    void cleanupTree(Disposals& later);
    void dumpTree(std::string& out) const;
    void copyTree(const VLBaseSettings& source, Disposals& later);
    bool sameStructure(const VLBaseSettings& other) const;
    bool compatibleWith(const VLBaseSettings& other) const;
    bool equalTree(const VLBaseSettings& other, bool enabledOnly) const;
    void resetTree();
    VLE_ERROR_CODE insertParameter(int id, const char* name, Parameter* parameter);
    VLE_ERROR_CODE insertChild(int id, const char* key, VLBaseSettings* child);
    Parameter* findParameter(const char* name) const;
    Parameter* findParameter(int id) const;
    VLBaseSettings* findKey(const char* key) const;
    VLBaseSettings* childAt(int id, int index) const;
    VLBaseSettings* childAt(const char* key, int index) const;
    /// First own child whose key matches, in child order; end() when none.
    ChildMap::const_iterator firstWithKey(const char* key) const;
    /// Detaches the children selected by index (-1: all) among those that start at `first`
    /// and share its id, and hands them to `later` for disposal.
    void removeChildren(ChildMap::const_iterator first, int index, Disposals& later);
    /// Makes this node and its subtree belong to `root`.
    void setTreeRoot(VLBaseSettings* root);
    bool isInBranchOf(const VLBaseSettings* node) const;
    void resetCursor() const;
    const Parameter* nextParameter(const Parameter* previous) const;
    VLBaseSettings* nextChild(const Settings* previous) const;

    ParameterMap m_parameters;
    ChildMap m_children;
    // Iteration cursor: the entries last returned by getNextParameter / getNextChild.
    mutable const Parameter* m_cursorParameter = nullptr;
    mutable ParameterMap::const_iterator m_cursorParameterPos;
    mutable const VLBaseSettings* m_cursorChild = nullptr;
    mutable ChildMap::const_iterator m_cursorChildPos;
    // Read without the lock (getParent, getRootSettings, getId, isEnabled, and the root by
    // the lock itself), written under it.
    std::atomic<VLBaseSettings*> m_parent { nullptr };
    std::atomic<VLBaseSettings*> m_root;
    std::string m_key;
    std::atomic<int> m_id { -1 };
    std::atomic<bool> m_enabled { true };
    std::atomic<bool> m_defaultEnabled { true };
    mutable W_Mutex m_lock; ///< used only while this node is a root
    VLBaseSettings* m_nextDisposal = nullptr; ///< link while waiting in a Disposals list
};

} // namespace VL
