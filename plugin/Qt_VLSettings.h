#pragma once
// The plug-in's settings node: the framework's settings tree persisted in the platform's
// settings store through QSettings (an INI file under the XDG config folder on Linux, the
// registry on Windows).
//
// Stored layout of a tree, below the application's organisation and application names:
// a group named after the application's short version text, a group named after the node's
// key (each left out when its text is empty), then per node "Enabled" (bool), one value per
// parameter under its name, and one group per child key. A key used by several children is a
// QSettings array of them in tree order; a child without key is stored as "Unknown settings".
// Values by parameter type: numbers and bool as themselves, text as a string, size, point, real
// point and rectangle as QSize, QPoint, QPointF and QRect (corners inclusive), an 8-bit colour
// as its ARGB value (uint), a real colour as a QColor of its 8-bit cast, a held component as
// its text form.

#include "VLBaseSettings.h"

#include <QMutex>

#include <memory>

class QSettings;

namespace VL {

/// Settings node (kind 16) that reads and writes its subtree in the settings store; served by
/// the pooled factory that the plug-in application registers at load in place of the
/// framework's. `read` and `write` may be called from any thread; they serialise on the node's
/// store and lock the tree one value at a time.
class Qt_VLSettings : public VLBaseSettings {
public:
    Qt_VLSettings();
    ~Qt_VLSettings() override;

    /// Run on every hand-out from the pool and every give-back. The pool hands the same node
    /// out again for unrelated trees; under ThreadSanitizer each hand-out makes the store's
    /// lock a new mutex, so that the lock orders of an earlier node are not laid on the next.
    VLE_ERROR_CODE create(const ComponentCreationParams& params) override;
    VLE_ERROR_CODE cleanup() override;

    /// Loads the enabled flags and values of this subtree (per-user store when `user`, the
    /// machine-wide one otherwise). A value missing from the store resets its parameter to its
    /// default and an enabled flag to its default, as does a stored number that is no number,
    /// "nan" or an infinity; a whole number (an 8-bit colour's ARGB value too) beyond its type
    /// is held at the nearer end of it, never wrapped; repeated children are added (clones of the
    /// first) or removed to match the store. 0, or VLE_NOT_READY, with the tree untouched, when
    /// the store cannot be opened or reports an error.
    VLE_ERROR_CODE read(bool user) override;
    /// `read`, except that a value or enabled flag missing from the store keeps what the tree
    /// holds instead of its default. A value the store holds that is no number, "nan" or an
    /// infinity still gives the parameter its default.
    VLE_ERROR_CODE readOver(bool user);
    /// Stores this subtree; a real that is not finite is stored as its default, or left out
    /// without a finite default. 0, or VLE_NOT_READY when the store cannot be opened or written.
    VLE_ERROR_CODE write(bool user) override;

private:
    class StoreGroups;

    /// A new store with the application's identity; false when none can be made, or when a
    /// file of the store is not a regular file (a pipe, a device, a folder, a link to one)
    /// or is too large, which is then neither opened nor written (told once on the log).
    [[nodiscard]] bool openStore(bool user);
    VLE_ERROR_CODE readNode(Settings& node, QSettings& store);
    VLE_ERROR_CODE writeNode(Settings& node, QSettings& store);
    void readChildren(Settings& node, QSettings& store);
    void writeChildren(Settings& node, QSettings& store);
    void readParameter(Parameter& parameter, QSettings& store);
    void writeParameter(const Parameter& parameter, QSettings& store);

    QMutex m_storeLock; ///< held for a whole read or write
    bool m_keepMissing = false; ///< during `readOver`
    std::unique_ptr<QSettings> m_store;
};

} // namespace VL
