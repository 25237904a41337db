#pragma once
// A preset of a gallery: a settings preset that keeps the reference tree it is taken from
// and compared with (the tree the controls edit, or a fresh command context's tree for the
// built-in default). A preset read from a file starts from the reference's values, so
// whatever the file does not mention keeps them, and ends with the reference's structure.

#include "SettingsPreset.h"

namespace VL {

/// The reference is not owned and must outlive the preset.
class EG_Preset : public SettingsPreset {
    Q_OBJECT

public:
    EG_Preset(Settings* reference, GenericPresetModel* owner);

    /// The settings-preset copy, then the other's reference.
    void assign(const GenericPreset& other) override;
    bool isValid() const override;
    /// The base clear (name, author, description), then the reference's values copied into
    /// the tree, or a clone of the reference when there is no tree.
    void clear() override;
    /// When the tree differs from the reference (values or enabled flags), takes the
    /// reference's values and answers true.
    bool captureSettings() override;
    /// Reads as a settings preset, then brings the tree back to the reference's structure:
    /// groups the document lacked are padded with clones of the reference's, extra ones are
    /// dropped. Applying the preset then never replaces nodes the controls hold.
    void readXml(const QDomNode& node) override;

    Settings* reference() const { return m_reference; }

private:
    Settings* m_reference;
};

} // namespace VL
