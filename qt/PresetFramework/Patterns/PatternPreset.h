#pragma once
// A preset holding one colour pattern, kept as a ".ptn" file in the user's pattern folder
// and entered in the shared-resource registry under the pattern's id, where the
// application's resource lookup finds it. `load` also imports GIMP pattern files and images
// (as modified presets without a file path, for the model to save). GUI thread only.

#include "GenericPreset.h"

#include <QSize>

#include <memory>

namespace VL {

class VLColorPattern;
class VLDibDocument;

/// Owns its pattern and its actual-size preview.
class PatternPreset : public GenericPreset {
    Q_OBJECT

public:
    explicit PatternPreset(GenericPresetModel* owner);
    /// Leaves the registry, then deletes the pattern and the actual-size preview.
    ~PatternPreset() override;

    /// The pattern's id as a QUuid in memory order; null without a pattern.
    QUuid uuid() const override;
    /// Reads a ".ptn" file, a GIMP ".pat" or an image by the file's suffix. A ".ptn" inside the
    /// user's pattern folder keeps its path and is not modified; anything else arrives modified
    /// without a path. False, with `failureReason` set and the preset unchanged, when nothing
    /// usable was read.
    [[nodiscard]] bool load(QIODevice* device) override;
    /// Gives the preset's texts to the pattern (even those differing only in case) and
    /// writes the ".ptn" file; false without a pattern or when the device refused bytes.
    [[nodiscard]] bool save(QIODevice* device) override;
    /// Takes a copy of the other's pattern (same id) besides the base's members.
    void assign(const GenericPreset& other) override;
    bool isValid() const override;
    QString failureReason() const override { return m_failureReason; }
    /// Empties the preset, leaves the registry and deletes the pattern and the actual-size
    /// preview.
    void clear() override;

    /// The pattern when it has an image; owned by the preset.
    VLColorPattern* pattern() const;
    /// Takes a pattern with an image other than the current one (ownership passes only on
    /// true), takes its texts, renders both previews and registers the preset.
    [[nodiscard]] bool setPattern(VLColorPattern* pattern);
    /// The fitted preview (the base preview) and the top-left part at 1:1, each at most `size`.
    void updatePreview(const QSize& size);
    /// Takes the document (may be null), deleting the previous one.
    void setActualSizePreview(VLDibDocument* document);
    VLDibDocument* actualSizePreview() const { return m_actualSizePreview; }
    /// A new pattern from a ".ptn" device, or null.
    VLColorPattern* readNative(QIODevice* device);

    /// The preview size of pattern and gradient presets.
    static QSize previewSize() { return QSize(64, 64); }

private:
    std::unique_ptr<VLColorPattern> m_pattern;
    VLDibDocument* m_actualSizePreview = nullptr;
    QString m_failureReason;
};

} // namespace VL
