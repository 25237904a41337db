/*
 * Writes a gallery and its presets as one XML document and reads it back by walking the tree
 * recursively. Loading checks the root element first, clears the gallery, then hands the root to
 * the reader, which fills the gallery's own fields and passes preset elements to the child model.
 * Writing ignores the parent element, since the gallery is the document's root.
 */
#include "EG_Effect.h"

#include "EffectModel.h"
#include "PresetModel.h"
#include "PresetXml_p.h"

#include <QDomDocument>
#include <QDomElement>

namespace VL {

EG_Effect::EG_Effect(EffectModel* owner)
    : GenericPreset(owner)
{
}

GenericPresetModel* EG_Effect::createChildModel() { return new PresetModel(this, nullptr); }

void EG_Effect::assign(const GenericPreset&) { }

void EG_Effect::writeXml(QDomDocument& document, QDomElement&)
{
    QDomElement gallery = document.createElement(QStringLiteral("gallery"));
    document.appendChild(gallery);
    gallery.setAttribute(QStringLiteral("number"), number());
    gallery.setAttribute(QStringLiteral("version"), versionString());
    const auto appendText = [&](const QString& tag, const QString& text) {
        QDomElement element = document.createElement(tag);
        element.appendChild(document.createTextNode(text));
        gallery.appendChild(element);
    };
    appendText(QStringLiteral("name"), name());
    appendText(QStringLiteral("author"), author());
    appendText(QStringLiteral("description"), description());
    if (GenericPresetModel* presets = childModel())
        presets->writeXml(document, gallery);
}

void EG_Effect::readXml(const QDomNode& node) { readLevel(node, 0); }

void EG_Effect::readLevel(const QDomNode& node, int depth)
{
    // Bounds the recursion, so a deeply nested document cannot exhaust the stack; whatever lies
    // deeper is passed over.
    if (depth >= PresetXml::kMaxDepth)
        return;
    for (QDomNode n = node; !n.isNull(); n = n.nextSibling()) {
        if (!n.isElement()) {
            readLevel(n.firstChild(), depth + 1);
            continue;
        }
        const QDomElement element = n.toElement();
        const QString tag = element.tagName();
        if (tag == u"gallery") {
            const QString number = QStringLiteral("number");
            // A missing number gives -1, while text that is no number gives 0: "7" reads as 7,
            // "abc" as 0.
            setNumber(element.hasAttribute(number) ? element.attribute(number).toInt() : -1);
            setFileVersion(element.attribute(QStringLiteral("version")).toDouble());
            readLevel(element.firstChild(), depth + 1);
        } else if (tag == u"version") {
            // A version element inside the gallery is read after the attribute and so replaces its
            // value.
            setFileVersion(element.text().toDouble());
        } else if (tag == u"name") {
            setName(element.text());
        } else if (tag == u"author") {
            setAuthor(element.text());
        } else if (tag == u"description") {
            setDescription(element.text());
        } else if (tag == u"preset") {
            if (GenericPresetModel* presets = childModel())
                presets->readPreset(element);
        } else {
            // Unknown elements are looked through rather than skipped, so a preset wrapped in some
            // other element still reaches the list.
            readLevel(element.firstChild(), depth + 1);
        }
    }
}

bool EG_Effect::acceptsDocument(const QDomElement& root) const
{
    return root.tagName() == u"gallery";
}

// Loading reports this text in two cases: the root is no gallery, or the gallery read has an empty
// name and is therefore not valid.
QString EG_Effect::refusedDocumentReason() const
{
    return tr("The file is not a gallery with a name.");
}

} // namespace VL
