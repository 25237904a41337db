#pragma once
// A gallery: a named list of gallery presets stored as one ".ffx" file. Document: a
// "gallery" root with attributes "version" and "number", the children "name", "author" and
// "description" (always written, empty or not), then one "preset" element per preset.

#include "GenericPreset.h"

namespace VL {

class EffectModel;

/// Its presets live in its child model, a `PresetModel` the gallery owns.
class EG_Effect : public GenericPreset {
    Q_OBJECT

public:
    explicit EG_Effect(EffectModel* owner);

    /// A new `PresetModel` whose owner preset is this gallery.
    GenericPresetModel* createChildModel() override;
    /// Does nothing: galleries are not copied.
    void assign(const GenericPreset& other) override;
    /// Always appends the "gallery" element to the document itself.
    void writeXml(QDomDocument& document, QDomElement& parent) override;
    /// Reads "gallery" (its attributes, then its children), "version", "name", "author" and
    /// "description"; each "preset" element, at any depth up to `PresetXml::kMaxDepth`
    /// levels, becomes a preset of the list.
    void readXml(const QDomNode& node) override;
    /// Documents whose root is "gallery".
    bool acceptsDocument(const QDomElement& root) const override;
    QString refusedDocumentReason() const override;

private:
    /// `readXml` of `node` and its siblings, `depth` levels below the first.
    void readLevel(const QDomNode& node, int depth);
};

} // namespace VL
