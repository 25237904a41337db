#include "EG_Preset.h"

#include "Settings.h"
#include "VLBaseApp.h"

#include <set>

namespace VL {

namespace {

    /// Gives `node` the child counts of `reference` under every id the reference uses,
    /// recursively: missing children are cloned from the reference, extra ones removed.
    void matchStructure(Settings& node, const Settings& reference)
    {
        std::set<int> ids;
        for (const Settings* c = reference.getNextChild(nullptr); c; c = reference.getNextChild(c))
            ids.insert(c->getId());
        for (const int id : ids) {
            const int wanted = reference.getChildCount(id);
            while (node.getChildCount(id) > wanted) {
                if (node.removeChild(id, wanted) != VLE_SUCCESS)
                    break;
            }
            for (int i = 0; i < wanted; ++i) {
                const Settings* model = reference.getChild(id, i);
                Settings* own = node.getChild(id, i);
                if (own) {
                    matchStructure(*own, *model);
                    continue;
                }
                Settings* clone = model->clone();
                if (!clone)
                    break;
                if (node.addChild(id, model->getKey(), clone) != VLE_SUCCESS) {
                    appInstance()->dispose(clone);
                    break;
                }
            }
        }
    }

} // namespace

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
        matchStructure(*tree, *m_reference);
}

} // namespace VL
