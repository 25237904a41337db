/*
 * Registers with the preset manager the function that makes a view for a preset kind, gives it the
 * model and selects the model's current preset.
 */
#include "PresetViewFactory.h"

#include "GenericPresetModel.h"
#include "PresetViews.h"
#include "VLPresetManager.h"

namespace VL {

namespace {

GenericPresetView* makeView(int kind, QWidget* parent)
{
    switch (kind) {
    case PresetKindPalette:
        return new PalettePresetView(parent);
    case PresetKindPattern:
        return new PatternPresetView(parent, true);
    case PresetKindGradient:
        return new GradientPresetView(parent, true, 4, 4);
    case PresetKindCurve:
        // Curves get no view, so users of the factory must expect null.
        return nullptr;
    default:
        return new EffectView(parent);
    }
}

} // namespace

void VL_RegisterPresetViews()
{
    VLPresetManager::registerViewFactory(
        [](int kind, GenericPresetModel* model, QWidget* parent) -> GenericPresetView* {
            GenericPresetView* view = makeView(kind, parent);
            if (view) {
                // The model goes first, as the index belongs to it; it must not be null when a
                // view is made.
                view->setModel(model);
                view->setCurrentIndex(model->currentIndex());
            }
            return view;
        });
}

} // namespace VL
