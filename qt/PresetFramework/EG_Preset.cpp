/*
 * Keeps a settings tree in step with a reference tree. Loading clears the preset first, which
 * fills the tree from the reference, so reading only overwrites what the document mentions.
 */
#include "EG_Preset.h"

#include "Settings.h"
#include "SettingsStructure.h"

namespace VL {

EG_Preset::EG_Preset(Settings* reference, GenericPresetModel* owner)
    : SettingsPreset(reference, owner)
    , m_reference(reference)
{
}

void EG_Preset::assign(const GenericPreset& other)
{
    if (&other == this)
        return;
    SettingsPreset::assign(other);
    if (const auto* preset = qobject_cast<const EG_Preset*>(&other))
        m_reference = preset->m_reference;
}

// A non-empty name is all that counts here; the tree is not looked at.
bool EG_Preset::isValid() const { return GenericPreset::isValid(); }

void EG_Preset::clear()
{
    GenericPreset::clear();
    if (!m_reference)
        return;
    if (Settings* tree = settings())
        tree->copy(*m_reference);
    else
        setSettings(m_reference->clone());
}

// Called by the base update, which marks the preset modified when this answers true.
bool EG_Preset::captureSettings()
{
    Settings* tree = settings();
    if (!tree || !m_reference || tree->isEqual(*m_reference, false))
        return false;
    tree->copy(*m_reference);
    return true;
}

void EG_Preset::readXml(const QDomNode& node)
{
    SettingsPreset::readXml(node);
    Settings* tree = settings();
    if (tree && m_reference && !tree->isSameStructure(*m_reference))
        VL_MatchSettingsStructure(*tree, *m_reference);
}

} // namespace VL
