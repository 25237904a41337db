#pragma once
// A palette (kind 4): an ordered list of colour-group headers and colours held by its child
// model, a `ColorPresetModel`. Its own file is a ".plt" preset document:
//
//     <palette number="0" version="1.0">
//         <name>...</name> <author>...</author> <description>...</description>
//         <group><name>Reds</name></group>
//         <color><name>Red</name><value>rgb = (255,0,0,255)</value></color>
//     </palette>
//
// Group membership is given by position only. Adobe swatch (".aco"), GIMP (".gpl") and JASC
// (".PspPalette") files are read through the importers of PaletteImport.h.

#include "GenericPreset.h"

namespace VL {

class ColorPresetModel;

/// Held by a `PalettePresetModel` (its owner, which deletes it); owns its colour model.
/// GUI thread only.
class PalettePreset : public GenericPreset {
    Q_OBJECT

public:
    explicit PalettePreset(GenericPresetModel* owner);

    /// A ".plt" file is read as a preset document; ".aco", ".psppalette" and ".gpl" (any
    /// letter case) go to their importers; any other file reads nothing. True when the
    /// palette came out valid (named). A refused file leaves `failureReason` saying why, and
    /// a refused import leaves the palette as it was.
    [[nodiscard]] bool load(QIODevice* device) override;
    /// The base copy; the copy is modified exactly when `other` is.
    void assign(const GenericPreset& other) override;
    void writeXml(QDomDocument& document, QDomElement& parent) override;
    GenericPresetModel* createChildModel() override;
    /// Reads the palette's texts and hands every "group" and "color" element to the colour
    /// model, walking through elements of other names.
    void readXml(const QDomNode& node) override;
    /// Refuses documents nested deeper than `kMaxDepth` elements: the readers recurse.
    bool acceptsDocument(const QDomElement& root) const override;
    QString failureReason() const override { return m_failureReason; }

    /// The colour model (made on first use).
    ColorPresetModel* colorModel();

    static constexpr int kMaxDepth = 64;

private:
    /// The walk of `readXml` from `first` over its following siblings, `depth` levels down.
    void readNodes(const QDomNode& first, int depth);

    /// Set while a load runs, also by `acceptsDocument`.
    mutable QString m_failureReason;
};

} // namespace VL
