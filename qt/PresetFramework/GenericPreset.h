#pragma once
// The base of every preset: order number, name, author, description, the modified flag, the
// model that holds it, its file and an optional list of child presets, with the XML preset
// document they all share.
//
// The document: an XML declaration (UTF-8), the document type "VANTOREL_PRESET" and the root
// element the preset class writes in `writeXml`. Settings trees are stored as nested
// "settings" elements (attributes "enabled" and "key" = the node's id, except on the root)
// holding "parameter" elements (attribute "key" = the parameter's id, text = the parameter's
// text form "name = value").
//
// Presets live on the user-interface thread; they have no QObject parent, the model that
// lists them deletes them.

#include "SharedResource.h"

#include <QString>
#include <QStringList>

class QDomDocument;
class QDomElement;
class QDomNode;
class QFile;

namespace VL {

class GenericPresetModel;
class Settings;
class VLDibDocument;

/// A named preset held by a `GenericPresetModel` (its owner, not owned). Changing a preset
/// that sits in a gallery's or palette's list marks that gallery or palette modified too.
class GenericPreset : public SharedResource {
    Q_OBJECT

public:
    explicit GenericPreset(GenericPresetModel* owner);
    /// Clears the preset (base clear, which destroys the thumbnail), then destroys the child
    /// model.
    ~GenericPreset() override;
    GenericPreset(const GenericPreset&) = delete;
    GenericPreset& operator=(const GenericPreset&) = delete;

    /// Reads with `readElement` when the document's root is one of this class (see
    /// `acceptsDocument`); afterwards a valid preset takes the file's path.
    [[nodiscard]] bool load(QIODevice* device) override;
    [[nodiscard]] bool save(QIODevice* device) override;
    /// Writes a valid preset to `path` (renaming its previous file there first, see
    /// `setFilePath`) when it is modified or the file does not exist yet. The write goes
    /// through a temporary file, so a failure leaves any earlier file whole; only a
    /// successful write clears the modified flag. A failure says why in `saveFailure`.
    [[nodiscard]] bool saveToFile(const QString& path) override;

    /// Takes number -1, name, author, description, file path and the child list of `other`;
    /// the result is not modified.
    virtual void assign(const GenericPreset& other);
    virtual bool isValid() const;
    /// The own flag, or a modification inside the child list.
    virtual bool isModified() const;
    virtual int number() const;
    /// Marks the preset modified (without passing it on) only when the number changes.
    virtual void setNumber(int number);
    virtual const QString& name() const;
    /// The setters of name, author and description always mark the preset modified.
    virtual void setName(const QString& name);
    virtual const QString& author() const;
    virtual void setAuthor(const QString& author);
    virtual const QString& description() const;
    virtual void setDescription(const QString& description);
    /// Clears, reads the class's element, then clears the own modified flag.
    virtual void readElement(const QDomElement& element);
    /// Appends the preset's root element to `parent`, or to the document when `parent` is
    /// null. Writes nothing in the base.
    virtual void writeXml(QDomDocument& document, QDomElement& parent);
    /// True when "." + the lower-case suffix equals the extension of the owner model's kind.
    virtual bool hasKindExtension(const QString& path) const;
    virtual bool hasKindExtension(QFile* file) const;
    /// Deletes the preset's file when it has one, then clears the preset. Why the file could
    /// not be deleted, translated and naming the file; empty when it was or there was none.
    [[nodiscard]] virtual QString removeFile();
    /// The child list of galleries and palettes; null in the base.
    virtual GenericPresetModel* createChildModel();
    virtual Settings* settings();
    virtual const Settings* settings() const;
    /// Empties name, author and description (marking the preset modified), destroys the
    /// thumbnail and empties the child list; number and file path stay.
    virtual void clear();
    /// Takes over the current state of what the preset was made from; true when that
    /// changed it. False in the base.
    virtual bool captureSettings();
    /// Renames the preset's existing file when `path` names another file in the same
    /// folder; false (nothing changed) when a file already exists there or the rename fails.
    /// A path in another folder only replaces the member.
    [[nodiscard]] virtual bool setFilePath(const QString& path);
    /// Stores the flag and passes it on to the preset owning the owner model.
    virtual void setModified(bool modified);
    /// Reads the class's content starting at `node`; nothing in the base.
    virtual void readXml(const QDomNode& node);
    /// 1.0 for every preset class; what writers record.
    virtual double version() const;
    /// `version` in general notation, with ".0" for a whole number ("1.0").
    virtual QString versionString() const;
    /// Whether `root`, the element of a whole document, is this class's document. `load`
    /// refuses other documents before it clears anything. Any root in the base.
    virtual bool acceptsDocument(const QDomElement& root) const;
    /// Why the last `load` read nothing, translated, for the messages of a folder load or an
    /// import; empty after a successful load. The base says why a document did not parse
    /// (not XML, nested too deep), and `refusedDocumentReason` for documents it parsed and
    /// refused.
    virtual QString failureReason() const;
    /// Why `load` refuses a document that parsed (another root, no name), translated; empty in
    /// the base, which gives no reason for those.
    virtual QString refusedDocumentReason() const;
    /// Why the last `saveToFile` wrote nothing it had to write, translated and naming the
    /// file; empty when it wrote the file or had nothing to write.
    const QString& saveFailure() const { return m_saveFailure; }
    /// What the last `load` read with a loss (a value it could not read and left as it was),
    /// one translated line each; empty when it read everything.
    const QStringList& readNotes() const { return m_readNotes; }
    /// Notes a value that a document's reading on this thread passed over; kept by the preset
    /// whose `load` reads the document (nothing outside a `load`).
    static void noteDroppedValue(const QString& note);

    /// A new element `tag` of the document holding one text node with `text` (empty or not).
    static QDomElement textElement(QDomDocument& document, const QString& tag, const QString& text);
    /// Appends the "settings" element of `node` and its subtree to `parent`.
    static void writeSettingsXml(const Settings* node, QDomDocument& document, QDomElement& parent);
    /// Maps the "settings" and "parameter" elements of `first` and its following siblings
    /// onto `node`: children by id and position among those with the id (grown with clones
    /// of the last matched child, shrunk to what the document holds), parameters by id and
    /// then by the name inside their text. What the document does not mention keeps its value.
    /// Only the first `PresetXml::kMaxDepth` levels (that of `first` counted) are read, however
    /// the document was made.
    static void readSettingsXml(const QDomNode& first, Settings* node);

    /// The child model, made on first use; null for classes without children.
    GenericPresetModel* childModel();
    /// Captures the settings; when that changed something, marks the preset modified.
    bool update();
    const QString& filePath() const { return m_filePath; }
    GenericPresetModel* owner() const { return m_owner; }
    /// The rendered thumbnail, owned by the preset; null until one is handed over.
    VLDibDocument* preview() const { return m_preview; }
    /// Takes `document` (may be null) as the thumbnail and deletes the previous one when it
    /// is another. GUI thread only: views paint the current thumbnail.
    void setPreview(VLDibDocument* document);
    /// The version read from the preset's file (0 when it named none); not used for writing.
    double fileVersion() const { return m_fileVersion; }

protected:
    void setFileVersion(double version) { m_fileVersion = version; }
    /// The child model if it was made, without making it.
    GenericPresetModel* existingChildModel() const { return m_childModel; }

private:
    int m_number = -1;
    double m_fileVersion = 0;
    QString m_name;
    QString m_author;
    QString m_description;
    bool m_modified = false;
    GenericPresetModel* m_owner;
    QString m_filePath;
    GenericPresetModel* m_childModel = nullptr;
    VLDibDocument* m_preview = nullptr;
    QString m_loadFailure;
    QString m_saveFailure;
    QStringList m_readNotes;
};

} // namespace VL
