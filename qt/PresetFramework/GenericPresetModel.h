#pragma once
// The list model behind every list of presets: the owned list in number order with unique
// names, the current preset, the removed presets waiting for the next save, the modified
// state, the dialogs that add and edit presets, and the file side: one file per preset in
// the kind's user folder, the built-in presets and the import of a single file.
//
// Names: two names are the same when they give the same file name, that is when they are
// equal ignoring case once every "/" and "\" is taken out ("a/b" and "AB" clash).
// Files: a preset's file is its `fileNameOf` without "/" and "\", followed by the kind's
// extension; its root's "number" is its row at the last save, which keeps the order.
// Every user text goes through the translation of the model's own class.

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QStringList>

#include <memory>
#include <utility>

class QDomDocument;
class QDomElement;
class QIODevice;

namespace VL::PresetXml {
struct ParsedFile;
class ParseAhead;
}

namespace VL {

class GenericPreset;

/// Owns the presets it lists (and those removed since the last save). A model inside a
/// preset (the presets of a gallery) knows that preset as its owner preset. GUI thread only;
/// its signals are direct.
class GenericPresetModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { AuthorRole = 33, DescriptionRole = 34 };

    /// What loading found that the user should hear of. Texts are translated; paths native.
    struct LoadReport {
        /// The user folder that could not be used (or the file standing where a folder above
        /// it belongs), and why; both empty when it could.
        QString folder;
        QString folderProblem;
        /// The built-in galleries were read in its place, and the model made read-only.
        bool builtInsShown = false;
        /// One line per file passed over: its path and why.
        QStringList skippedFiles;
        /// One line per file read with a loss (a value passed over), and per file a save or a
        /// removal could not write or delete: its path and what happened.
        QStringList problems;

        bool isEmpty() const
        {
            return folderProblem.isEmpty() && skippedFiles.isEmpty() && problems.isEmpty();
        }
    };

    /// The longest file name, with its extension, in bytes, when the folder does not say.
    static constexpr int kMaxFileNameBytes = 255;
    /// What a save adds to a file's name for the temporary file it writes first: "." and six
    /// characters (the temporary name of `UserFileWriter`), in bytes.
    static constexpr int kTemporarySuffixBytes = 7;
    /// The longest file name, in bytes, that the folder (or the nearest existing folder above
    /// it) takes; `kMaxFileNameBytes` when it cannot say.
    static int maxFileNameBytes(const QString& folder);

    /// For kinds other than 0 and 0x8000 makes sure the kind's user folder exists; a folder
    /// that cannot be made is passed over.
    GenericPresetModel(int kind, GenericPreset* owner, QObject* parent);
    /// Clears the model (deleting every preset).
    ~GenericPresetModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    /// Name for the display, edit and tool-tip roles, author and description for 33 and 34.
    QVariant data(const QModelIndex& index, int role) const override;
    /// Name (display and edit roles), author or description; marks the preset and the model
    /// modified. No name check: callers check names first.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    /// Makes `count` presets first and inserts, at `row`, those that are valid under a free
    /// name (several end in reverse order of creation); only the rows inserted are
    /// announced. True when at least one row was inserted.
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    /// Takes the presets out into the removed list, as `removePreset` does.
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    /// Replaces the content by copies of the other's presets (free names where needed) and
    /// of its removed presets; takes its current row; the owner preset stays.
    virtual void assign(const GenericPresetModel& other);
    /// Reads the kind's files of `folder` (in the order the file system lists them; the
    /// numbers order them), first installing the built-ins when `installIfEmpty` and the
    /// folder holds none, or those an earlier install could not copy (a full disk): the folder
    /// keeps a hidden list of them until they are all there. Clears the model's flag. An empty
    /// folder path reads nothing. Files that cannot be opened or hold no valid preset are left as
    /// they are and added to the load report.
    virtual void load(const QString& folder, bool installIfEmpty);
    /// Writes the valid, modified presets of the list into `folder`, numbering them by row.
    /// A write that is refused (another file holds the name) leaves the preset modified.
    virtual void save(const QString& folder, QList<GenericPreset*>& presets);
    /// Appends an element per valid preset under `parent`, numbering them 0, 1, 2 ...; then
    /// drops the removed presets without touching files.
    virtual void writeXml(QDomDocument& document, QDomElement& parent);
    /// A new preset read from the element and added; null when it was not valid or its name
    /// is taken.
    virtual GenericPreset* readPreset(const QDomElement& element);
    /// A new preset read from the device and added under a free name; in the gallery model
    /// it takes the file's complete base name. These names leave the preset unmodified, so
    /// its file is not rewritten for them. Null when the device held no valid preset.
    virtual GenericPreset* readPreset(QIODevice* device);
    /// Makes the row current (invalid outside the list); `notify` sends `currentChanged`
    /// when the row changes.
    virtual void setCurrent(int row, bool notify);
    virtual void setCurrent(const QModelIndex& index, bool notify);
    virtual GenericPreset* currentPreset() const;
    QModelIndex currentIndex() const { return m_current; }
    /// First preset whose name equals `name` ignoring case, or null.
    virtual GenericPreset* preset(const QString& name) const;
    virtual GenericPreset* preset(int row) const;
    virtual GenericPreset* preset(const QModelIndex& index) const;
    /// True when no listed preset but `except` has the same name (see the header's top).
    virtual bool isNameUnique(const QString& name, const GenericPreset* except) const;
    /// Whether two names are the same (see the header's top).
    static bool isSameName(const QString& a, const QString& b);
    /// `name` when it is free, else stem + "(n)" with the first free n (a name ending in
    /// "(n)" counts on from n).
    virtual QString uniqueName(const QString& name) const;
    /// A free name after the preset's name, the current preset's or "Untitled".
    virtual QString newPresetName(const GenericPreset* preset) const;
    /// Takes the preset over and lists it before the first preset without a number or with
    /// a greater one. A null preset gives false; an invalid one or one whose name is taken
    /// is cleared and deleted (false).
    [[nodiscard]] virtual bool addPreset(GenericPreset* preset, bool markModified);
    /// Adds a copy of the preset, renamed when its name is taken.
    [[nodiscard]] virtual bool addCopy(const GenericPreset* preset, bool markModified);
    /// Takes the preset of the row out into the removed list and clears it (its file path
    /// stays for the next save); the removed preset, still owned, or null outside the list.
    virtual GenericPreset* removePreset(int row);
    virtual GenericPreset* removeCurrent();
    /// Lets the preset take over the current state of its source; true (and the preset
    /// marked modified) when that changed it.
    virtual bool updatePreset(GenericPreset* preset);
    /// Asks for name, author and description in the preset info dialog (again after a taken
    /// name or one too long for a file name) and adds a new preset, which becomes current.
    /// Null when cancelled or read-only. Without a parent the dialog sits on the main window.
    virtual GenericPreset* createWithDialog(
        const QString& title, bool withDetails, QWidget* parent);
    /// Lets the user choose one file and adds its preset, marked modified, as the current
    /// one. The chooser starts in the remembered import folder when the caption contains
    /// "Import", else in the remembered load folder, and remembers the chosen file's folder
    /// the same way. Without a main window the chooser sits on `parent`.
    virtual bool importPreset(const QString& caption, const QString& filter, QWidget* parent);
    /// Edits the current preset's name (and author and description `withDetails`) in the
    /// preset info dialog, refusing taken names and names too long for a file name; true
    /// when something changed.
    virtual bool editCurrentWithDialog(const QString& title, bool withDetails, QWidget* parent);
    /// Asks the removal question, No as its default; Yes removes the current preset (true).
    virtual bool removeCurrentConfirmed(const QString& title, QWidget* parent);
    virtual QString removeQuestion(const GenericPreset* preset) const;
    virtual QString saveChangesQuestion(const GenericPreset* preset) const;
    virtual QString overwriteQuestion(const GenericPreset* preset) const;
    virtual QString saveAllQuestion() const;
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
    /// The base of the preset's file name (before "/" and "\" are taken out): its name.
    virtual QString fileNameOf(const GenericPreset* preset) const;
    /// Whether the current preset still matches what it was made from; true in the base.
    virtual bool currentMatches() const;
    /// Deletes every preset (listed and removed, no file touched), forgets the current row
    /// and the owner preset, and clears the model's flag. Attached views are reset.
    virtual void clear();
    /// Keeps the current row inside the list after presets left it.
    virtual void fixCurrent();
    /// Copies the kind's built-in files into the user folder, except those already there
    /// byte for byte. A differing user file is deleted with `replaceChanged`, else moved
    /// aside under a free name (left in place, and the built-in not written, when that name
    /// is taken by a file); `install` writes the built-ins.
    virtual void installBuiltIns(bool replaceChanged, bool install);
    /// The file names of the kind's built-in presets (unsorted).
    virtual void builtInFileNames(QStringList& names) const;
    /// Deletes the removed presets, with their files when `deleteFiles`; a file that cannot be
    /// deleted is told in the window's warning (`VLPresetManager::tellProblem`).
    virtual void purgeRemoved(bool deleteFiles);

    /// True while `load()` runs here or in the model of the owner preset (upwards).
    bool isLoading() const;
    /// True when this model, or the model of the owner preset (upwards), lists presets that
    /// must not change: the built-in galleries shown because their folder cannot be used.
    /// Every operation that would add, remove, rename, move, edit or save presets then does
    /// nothing (a preset handed to `addPreset` is deleted); dialogs are not shown.
    bool isReadOnly() const;
    /// Whether `name` gives a file that cannot be saved in the kind's user folder: its
    /// encoded file name, with the kind's extension and the temporary suffix of a save, is
    /// longer than the folder takes (`maxFileNameBytes`); never for kinds without files.
    virtual bool isNameTooLong(const QString& name) const;
    /// Starts reading and parsing the files of the kind's user folder, as `load()` lists them,
    /// on a thread of their own (galleries only: the other kinds are not parsed ahead); null
    /// for other kinds and for a folder without such files.
    static std::shared_ptr<PresetXml::ParseAhead> readFolderAhead(int kind);
    /// What the loads since the last call found; the model forgets it.
    LoadReport takeLoadReport() { return std::exchange(m_loadReport, {}); }
    /// While a folder's load reads `device`, the file as parsed ahead on a helper thread;
    /// null otherwise (the preset parses the device itself).
    const PresetXml::ParsedFile* parsedAhead(const QIODevice* device) const
    {
        return device != nullptr && device == m_parsedDevice ? m_parsedAhead : nullptr;
    }
    GenericPreset* ownerPreset() const { return m_ownerPreset; }
    void setOwnerPreset(GenericPreset* owner) { m_ownerPreset = owner; }
    /// Row of that very preset; -1 when absent or null.
    int indexOf(const GenericPreset* preset) const;
    /// Row of the first preset whose name equals ignoring case; -1 when none.
    int indexOfName(const QString& name) const;
    /// The presets removed since the last save, still owned.
    const QList<GenericPreset*>& removedPresets() const { return m_removed; }
    /// The kind's file name of the preset: `fileNameOf` without "/" and "\", plus the
    /// extension.
    QString fileNameWithExtension(const GenericPreset* preset) const;

public slots:
    /// Reads the kind's user folder, installing the built-ins when it holds no file of the
    /// kind. Nothing without a user folder. When the folder cannot be used (it is no readable
    /// folder, or the built-ins cannot be copied into it) the load report says why; the
    /// gallery model, when it read nothing, then reads the built-in galleries from the
    /// resources and becomes read-only. Errors are dropped.
    virtual void load();
    /// Saves into the kind's user folder; nothing without one.
    virtual void save();
    /// Deletes the files of the removed presets, then writes the modified presets.
    virtual void save(QString folder);
    /// Moves the preset of `row` up by `count` rows (down for a negative count); nothing
    /// when that leaves the list. Every preset whose row changes is marked modified.
    void moveUp(int row, int count);
    void moveUp(int row) { moveUp(row, 1); }
    void moveDown(int row, int count);
    void moveDown(int row) { moveDown(row, 1); }

protected:
    /// Take presets out of the list without deleting, clearing or keeping them and without
    /// telling views; the caller announces the change and decides what becomes of them. For
    /// models that list presets another model owns.
    QList<GenericPreset*> takePresets();
    GenericPreset* takePreset(int row);

signals:
    void presetAdded(GenericPreset* preset);
    /// After the rows are gone; the preset is already cleared (removal) or is deleted right
    /// after the signal (`clear`).
    void presetRemoved(GenericPreset* preset);
    void modelUpdated();
    void currentChanged(const QModelIndex& index);

protected:
    /// The text in the translation context of the model's class.
    QString trText(const char* text) const;
    void setLoading(bool loading) { m_loading = loading; }
    bool loadingFlag() const { return m_loading; }
    /// After a load of `folder` that copies the built-ins into it: why they could not be
    /// (their pending list unreadable, a copy cut short) becomes the load report's folder
    /// problem, unless it holds one already; the reason is then forgotten.
    void reportInstallFailure(const QString& folder);

private:
    friend class GenericPreset;

    /// The kind's user folder, or empty.
    QString userFolder() const;
    /// Clears a preset just taken out of the list and keeps it for the next save.
    void keepRemoved(GenericPreset* preset);
    /// Told by a preset this model made that its name or its number changed.
    void presetRenamed(const GenericPreset* preset);
    void presetRenumbered(const GenericPreset* preset);
    /// Copies the kind's built-ins into the user folder: all of them `firstRun` (the folder
    /// holds no file of the kind), else those its pending list names that the folder lacks.
    /// The list keeps what could not be copied for the next run; the first failure is kept.
    void installPendingBuiltIns(const QString& folder, bool firstRun);
    /// Keep the name index in step with a preset entering or leaving the list.
    void indexName(const GenericPreset* preset);
    void unindexName(const GenericPreset* preset);
    /// Forgets the name index and the ordered run; the list is empty or about to be.
    void resetIndex();
    /// The row `addPreset` gives a preset of that number (0 or more).
    qsizetype rowForNumber(int number);

    QModelIndex m_current;
    QList<GenericPreset*> m_presets;
    QList<GenericPreset*> m_removed;
    bool m_modified = false;
    GenericPreset* m_ownerPreset;
    bool m_loading = false;
    /// Why the last `readPreset` from a device gave no preset (the preset's reason).
    QString m_readFailure;
    /// Whether the last `readPreset` from a device read no valid preset.
    bool m_readInvalid = false;
    bool m_readOnly = false;
    /// Why the last `installBuiltIns` could not write a built-in file; empty when it could.
    QString m_installFailure;
    LoadReport m_loadReport;
    const QIODevice* m_parsedDevice = nullptr;
    const PresetXml::ParsedFile* m_parsedAhead = nullptr;
    /// The listed presets by the case fold of their file name (two names are the same exactly
    /// when these keys are equal), so that adding a preset checks its name without comparing
    /// it with every listed name: a gallery of twenty thousand presets loads in linear time.
    /// Renames are heard from the presets this model made; once it lists a preset another
    /// model made (whose renames it does not hear) the index is dropped and the checks walk
    /// the list until the list is emptied.
    QMultiHash<QString, const GenericPreset*> m_names;
    QHash<const GenericPreset*, QString> m_keyOf;
    bool m_namesTracked = true;
    /// The length of the leading run of rows whose numbers are set (not -1) and never
    /// decrease, as far as known: `addPreset` places a numbered preset in it by halving.
    qsizetype m_orderedRows = 0;
};

} // namespace VL
