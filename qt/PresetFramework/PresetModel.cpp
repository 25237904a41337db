/*
 * Adapts the generic preset model to the presets inside one gallery. updateCurrentMatch() compares
 * the panels' settings with the current preset's and stores the result, which data() reads to mark
 * that row. Nothing here signals a changed result, so the caller has to see to it that the views
 * repaint.
 */
#include "PresetModel.h"

#include "EG_Effect.h"
#include "EG_Preset.h"
#include "EffectModel.h"
#include "PresetThumbnails.h"
#include "Settings.h"
#include "VLPluginMainWndBase.h"
#include "VLPresetManager.h"

namespace VL {

PresetModel::PresetModel(EG_Effect* gallery, QObject* parent)
    : GenericPresetModel(PresetKindGalleryPresets, gallery, parent)
{
    // The option is read once, at construction: changing it later neither makes nor breaks the
    // connection of an existing model.
    const VLPluginMainWndBase* window = VLPluginMainWndBase::instance();
    if (!gallery || !window || !window->getParams().saveGalleriesAutomatically)
        return;
    if (auto* galleries = qobject_cast<EffectModel*>(gallery->owner()))
        connect(this, &GenericPresetModel::modelUpdated, galleries, &EffectModel::saveEffect);
}

QVariant PresetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole: {
        const GenericPreset* p = preset(index);
        if (!p)
            return QVariant();
        // A current preset "Soft" shows as "Soft *" after a mismatch; only the displayed text
        // changes, not the preset's name.
        if (index == currentIndex() && !currentMatches())
            return p->name() + QStringLiteral(" *");
        return p->name();
    }
    case Qt::DecorationRole:
        return QVariant();
    case Qt::TextAlignmentRole:
        return int(Qt::AlignHCenter | Qt::AlignBottom);
    default:
        return GenericPresetModel::data(index, role);
    }
}

GenericPreset* PresetModel::readPreset(const QDomElement& element)
{
    GenericPreset* p = GenericPresetModel::readPreset(element);
    if (!p)
        return nullptr;
    // The cast gives null without a main window or when the window renders no thumbnails; the
    // preset is returned all the same.
    if (auto* thumbnails = dynamic_cast<PresetThumbnails*>(VLPluginMainWndBase::instance()))
        thumbnails->registerPreset(p);
    return p;
}

GenericPreset* PresetModel::createPreset()
{
    VLPluginMainWndBase* window = VLPluginMainWndBase::instance();
    return new EG_Preset(window ? window->getSettings() : nullptr, this);
}

bool PresetModel::currentMatches() const { return m_currentMatches; }

void PresetModel::updateCurrentMatch()
{
    // Starts as a match, so a missing preset, window or settings object never leaves an old mark
    // behind.
    m_currentMatches = true;
    const auto* current = qobject_cast<const EG_Preset*>(currentPreset());
    if (!current)
        return;
    const VLPluginMainWndBase* window = VLPluginMainWndBase::instance();
    const Settings* edited = window ? window->getSettings() : nullptr;
    const Settings* own = current->settings();
    if (edited && own && !edited->isEqual(*own, false))
        m_currentMatches = false;
}

} // namespace VL
