/*
 * Binds a settings tree to a preset's name, author and description, and converts the lot to a
 * "preset" element and back. The tree is a clone made at construction or by assign; every later
 * exchange goes through setSettings, which gives the old tree back to the application. Writing and
 * clearing check for a missing tree, because a preset built without a reference has none. Reading
 * fills the tree already held and makes no new one.
 */
#include "SettingsPreset.h"

#include "PresetXml_p.h"
#include "Settings.h"
#include "VLBaseApp.h"

#include <QDomDocument>
#include <QDomElement>

namespace VL {

SettingsPreset::SettingsPreset(const Settings* reference, GenericPresetModel* owner)
    : GenericPreset(owner)
    , m_settings(reference ? reference->clone() : nullptr)
{
}

SettingsPreset::~SettingsPreset() { setSettings(nullptr); }

void SettingsPreset::assign(const GenericPreset& other)
{
    // Without this check, self-assignment would swap the tree for a clone of itself and give back
    // the one a caller may still hold from settings().
    if (&other == this)
        return;
    GenericPreset::assign(other);
    const Settings* tree = other.settings();
    setSettings(tree ? tree->clone() : nullptr);
}

bool SettingsPreset::isValid() const { return GenericPreset::isValid(); }

QString SettingsPreset::refusedDocumentReason() const
{
    return tr("The file is not a panel preset with a name.");
}

void SettingsPreset::clear()
{
    GenericPreset::clear();
    if (m_settings)
        m_settings->resetToDefaults();
}

void SettingsPreset::writeXml(QDomDocument& document, QDomElement& parent)
{
    if (!m_settings)
        return;
    QDomElement preset = document.createElement(QStringLiteral("preset"));
    preset.setAttribute(QStringLiteral("number"), number());
    preset.appendChild(textElement(document, QStringLiteral("name"), name()));
    if (!author().isEmpty())
        preset.appendChild(textElement(document, QStringLiteral("author"), author()));
    if (!description().isEmpty())
        preset.appendChild(textElement(document, QStringLiteral("description"), description()));
    writeSettingsXml(m_settings, document, preset);
    // A null parent makes the preset the document's root; otherwise it goes after the parent's
    // existing children.
    if (parent.isNull())
        document.appendChild(preset);
    else
        parent.appendChild(preset);
}

void SettingsPreset::readXml(const QDomNode& node) { readLevel(node, 0); }

void SettingsPreset::readLevel(const QDomNode& node, int depth)
{
    // The first call has depth 0, so the 64th nested "preset" still sets its number, but the call
    // for its children arrives with depth 64 and reads nothing.
    if (depth >= PresetXml::kMaxDepth)
        return;
    for (QDomNode n = node; !n.isNull(); n = n.nextSibling()) {
        if (!n.isElement())
            continue;
        const QDomElement element = n.toElement();
        const QString tag = element.tagName();
        if (tag == u"preset") {
            const QString number = QStringLiteral("number");
            // Only a missing attribute gives -1; text that is no integer gives 0, which is what
            // toInt answers on failure.
            setNumber(element.hasAttribute(number) ? element.attribute(number).toInt() : -1);
            readLevel(element.firstChild(), depth + 1);
            return;
        }
        if (tag == u"version")
            setFileVersion(element.text().toDouble());
        else if (tag == u"name")
            setName(element.text());
        else if (tag == u"author")
            setAuthor(element.text());
        else if (tag == u"description")
            setDescription(element.text());
        else if (tag == u"settings")
            readSettingsXml(element, m_settings);
    }
}

Settings* SettingsPreset::settings() { return m_settings; }

const Settings* SettingsPreset::settings() const { return m_settings; }

bool SettingsPreset::acceptsDocument(const QDomElement& root) const
{
    return root.tagName() == u"preset";
}

void SettingsPreset::setSettings(Settings* settings)
{
    // Giving back the tree already held would leave m_settings pointing at a disposed object.
    if (settings == m_settings)
        return;
    Settings* old = m_settings;
    // The new tree is in place before the old one is disposed, so settings() does not answer the
    // outgoing tree meanwhile.
    m_settings = settings;
    if (old)
        VL_IgnoreError(
            appInstance()->dispose(old), "a stopped application has nothing left to give back to");
}

} // namespace VL
