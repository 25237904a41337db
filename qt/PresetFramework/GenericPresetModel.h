#pragma once
// The list model behind every list of presets. This is its core: the owned list in number
// order with unique names, the current preset, the modified state, copying, clearing and
// the presets of an enclosing XML document (the presets inside a gallery file).
//
// TODO: the folder side (load, save, built-ins, import), removal, moves and the dialogs
// come with the preset lists of the user interface; nothing calls them yet.

#include <QAbstractListModel>
#include <QList>

#include <utility>

class QDomDocument;
class QDomElement;

namespace VL {

class GenericPreset;

/// Owns the presets it lists (and those removed since the last save). A model inside a
/// preset (the presets of a gallery) knows that preset as its owner preset. GUI thread only.
class GenericPresetModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { AuthorRole = 33, DescriptionRole = 34 };

    /// For kinds other than 0 and 0x8000 makes sure the kind's user folder exists; a folder
    /// that cannot be made is passed over.
    GenericPresetModel(int kind, GenericPreset* owner, QObject* parent);
    /// Clears the model (deleting every preset).
    ~GenericPresetModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    /// Name for the display, edit and tool-tip roles, author and description for 33 and 34.
    QVariant data(const QModelIndex& index, int role) const override;

    /// Replaces the content by copies of the other's presets (free names where needed) and
    /// of its removed presets; takes its current row; the owner preset stays.
    virtual void assign(const GenericPresetModel& other);
    /// Appends an element per valid preset under `parent`, numbering them 0, 1, 2 ...; then
    /// drops the removed presets without touching files.
    virtual void writeXml(QDomDocument& document, QDomElement& parent);
    /// A new preset read from the element and added; null when it was not valid or its name
    /// is taken.
    virtual GenericPreset* readPreset(const QDomElement& element);
    /// Makes the row current (invalid outside the list); `notify` sends `currentChanged`
    /// when the row changes.
    virtual void setCurrent(int row, bool notify);
    virtual void setCurrent(const QModelIndex& index, bool notify);
    virtual GenericPreset* currentPreset() const;
    /// First preset whose name equals `name` ignoring case, or null.
    virtual GenericPreset* preset(const QString& name) const;
    virtual GenericPreset* preset(int row) const;
    virtual GenericPreset* preset(const QModelIndex& index) const;
    /// True when no listed preset but `except` has the name, ignoring case.
    virtual bool isNameUnique(const QString& name, const GenericPreset* except) const;
    /// `name` when it is free, else stem + "(n)" with the first free n (a name ending in
    /// "(n)" counts on from n).
    virtual QString uniqueName(const QString& name) const;
    /// A free name after the preset's name, the current preset's or "Untitled".
    virtual QString newPresetName(const GenericPreset* preset) const;
    /// Takes the preset over and lists it before the first preset without a number or with
    /// a greater one. A null preset gives false; an invalid one or one whose name is taken
    /// is cleared and deleted (false).
    virtual bool addPreset(GenericPreset* preset, bool markModified);
    /// Adds a copy of the preset, renamed when its name is taken.
    virtual bool addCopy(const GenericPreset* preset, bool markModified);
    /// Any listed preset modified, else the model's own flag.
    virtual bool isModified() const;
    /// The model's own flag only.
    virtual void setModified(bool modified);
    /// The model's own flag and that of every listed preset.
    virtual void setAllModified(bool modified);
    /// A new, empty preset of the model's kind whose model is this one.
    virtual GenericPreset* createPreset() = 0;
    /// A new preset that took over the source's content; null when none could be made.
    virtual GenericPreset* clonePreset(const GenericPreset* source);
    /// Deletes every preset (listed and removed, no file touched), forgets the current row
    /// and the owner preset, and clears the model's flag.
    virtual void clear();
    /// Keeps the current row inside the list after presets left it.
    virtual void fixCurrent();
    /// Deletes the removed presets, with their files when `deleteFiles`.
    virtual void purgeRemoved(bool deleteFiles);

    GenericPreset* ownerPreset() const { return m_ownerPreset; }
    void setOwnerPreset(GenericPreset* owner) { m_ownerPreset = owner; }
    /// Row of that very preset; -1 when absent or null.
    int indexOf(const GenericPreset* preset) const;

protected:
    /// Takes the listed presets, or the removed ones, out of the model without deleting them
    /// and without telling views; the caller decides what becomes of them. For models that
    /// list presets another model owns.
    QList<GenericPreset*> takePresets() { return std::exchange(m_presets, {}); }
    QList<GenericPreset*> takeRemoved() { return std::exchange(m_removed, {}); }

signals:
    void presetAdded(GenericPreset* preset);
    void presetRemoved(GenericPreset* preset);
    void modelUpdated();
    void currentChanged(const QModelIndex& index);

private:
    QModelIndex m_current;
    QList<GenericPreset*> m_presets;
    QList<GenericPreset*> m_removed;
    bool m_modified = false;
    GenericPreset* m_ownerPreset;
};

} // namespace VL
