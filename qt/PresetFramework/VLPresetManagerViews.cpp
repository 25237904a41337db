/*
 * Builds preset views through the one factory registered for all kinds; the result is null when
 * none is registered, for PresetKindCurve, or when presetModel() yields no model for the kind.
 */
#include "VLPresetManager.h"

#include <utility>

namespace VL {

namespace {

PresetViewFactory& viewFactory()
{
    static PresetViewFactory factory;
    return factory;
}

} // namespace

void VLPresetManager::registerViewFactory(PresetViewFactory factory)
{
    viewFactory() = std::move(factory);
}

GenericPresetView* VLPresetManager::createPresetView(int kind, QWidget* parent)
{
    if (kind == PresetKindCurve || !viewFactory())
        return nullptr;
    GenericPresetModel* model = presetModel(kind, true);
    if (!model)
        return nullptr;
    return viewFactory()(kind, model, parent);
}

} // namespace VL
