#pragma once
// A preset holding one colour gradient, kept as an XML preset document (".gnt") in the
// user's gradient folder and entered in the shared-resource registry under the gradient's
// id, where the application's resource lookup finds it.
//
// The document's root "gradient" (attributes "number", "version") holds "name", "uuid",
// "sharpness", "inverted" and "stops"; each "stop" (attribute "number") holds "color"
// ("r,g,b" as reals 0..1) or "pattern" (an id), "scale" and "smooth", then "opacity",
// "position" and "midpoint". Reals are written like C's "%g"; unreadable or non-finite reals
// read as 0. Documents nested deeper than 64 elements are refused. GUI thread only.

#include "GenericPreset.h"

#include <QSize>

#include <memory>

class QImage;

namespace VL {

class GStop;
class VLColorGradient;

/// Owns its gradient. The id is the gradient's 16 bytes in QUuid memory order.
class GradientPreset : public GenericPreset {
    Q_OBJECT

public:
    explicit GradientPreset(GenericPresetModel* owner);
    /// Deletes the gradient and leaves the registry.
    ~GradientPreset() override;

    QUuid uuid() const override;
    /// The reason of a document that parsed but holds no readable gradient.
    QString refusedDocumentReason() const override;
    /// A copy of the other's gradient with an id of its own, besides the base's members.
    void assign(const GenericPreset& other) override;
    /// A valid gradient with an id.
    bool isValid() const override;
    /// The name, or "Custom" for an unnamed preset.
    const QString& name() const override;
    /// Names the preset and its gradient.
    void setName(const QString& name) override;
    /// Reads the document into a new default gradient, then gives it an id of its own when
    /// it has none or another resource holds it; the result is not modified.
    void readElement(const QDomElement& element) override;
    void writeXml(QDomDocument& document, QDomElement& parent) override;
    /// Empties the preset, leaves the registry and deletes the gradient.
    void clear() override;
    void readXml(const QDomNode& node) override;
    /// Refuses documents nested deeper than 64 elements.
    bool acceptsDocument(const QDomElement& root) const override;

    /// The gradient when it is valid; owned by the preset.
    VLColorGradient* gradient() const;
    /// Takes a valid gradient (ownership passes only on true) and renders the preview. With
    /// `assignId` a gradient without an id, or with one another resource holds, gets a fresh
    /// id, and the preset is registered.
    [[nodiscard]] bool setGradient(VLColorGradient* gradient, bool assignId);
    void updatePreview(const QSize& size);

private:
    struct ReadStop;
    void readNodes(const QDomNode& first, ReadStop* current, int depth);

    std::unique_ptr<VLColorGradient> m_gradient;
    mutable QString m_displayName;
};

/// Draws the gradient from position 0 at the left to 1 at the right into every row of the
/// image (ARGB32 straight; over the small checker tile for RGB32). Nothing for a null image.
void paintGradientImage(VLColorGradient& gradient, QImage& image);

} // namespace VL
