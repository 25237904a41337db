#pragma once
// A named copy of a settings tree; on its own file (".stt") the settings of one controls
// panel. Document: a "preset" root with attribute "number" and the children "name",
// "author" and "description" (the last two only when not empty) and the tree's "settings".

#include "GenericPreset.h"

namespace VL {

/// Owns its settings tree and gives it back through the application.
class SettingsPreset : public GenericPreset {
    Q_OBJECT

public:
    /// The preset's tree is a clone of `reference` (null without one or when cloning fails).
    SettingsPreset(const Settings* reference, GenericPresetModel* owner);
    ~SettingsPreset() override;

    /// The base copy, then a clone of the other's settings tree (null when it has none).
    void assign(const GenericPreset& other) override;
    bool isValid() const override;
    /// A refused file always has a reason: a document that parsed but is no panel preset
    /// (another root, no name) has this one.
    QString refusedDocumentReason() const override;
    /// The base clear, then the tree back to its defaults.
    void clear() override;
    /// Writes nothing without a settings tree.
    void writeXml(QDomDocument& document, QDomElement& parent) override;
    /// Reads "version", "name", "author", "description" and "settings" from `node` and its
    /// following siblings; a "preset" element is read in place of them and ends the walk,
    /// so that each "preset" of a gallery is read on its own. A missing "number" reads as
    /// -1, which lists the preset last. "preset" elements nested deeper than
    /// `PresetXml::kMaxDepth` levels are not read.
    void readXml(const QDomNode& node) override;
    Settings* settings() override;
    const Settings* settings() const override;
    /// Documents whose root is "preset".
    bool acceptsDocument(const QDomElement& root) const override;

protected:
    /// Replaces the tree (the old one is given back).
    void setSettings(Settings* settings);

private:
    /// `readXml` of `node` and its siblings, `depth` "preset" elements below the first.
    void readLevel(const QDomNode& node, int depth);

    Settings* m_settings = nullptr;
};

} // namespace VL
