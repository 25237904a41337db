/*
 * Passes a drop to the shared removal confirmation together with the widget and model, both held
 * as guarded pointers that turn null when their object dies.
 */
#include "RemoveColorPresetDropHandler.h"

#include "ColorPresetModel.h"
#include "PresetDropConfirmation.h"

#include <QWidget>

namespace VL {

RemoveColorPresetDropHandler::RemoveColorPresetDropHandler(QWidget* widget, ColorPresetModel* model)
    : m_widget(widget)
    , m_model(model)
{
}

void RemoveColorPresetDropHandler::handleDrop(QDropEvent* event)
{
    VL_ConfirmPresetRemovalDrop(event, m_model, m_widget);
}

} // namespace VL
