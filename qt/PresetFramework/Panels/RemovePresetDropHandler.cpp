/*
 * Checks where a dropped preset comes from before the question about its removal is asked, and
 * turns down a foreign drop on the spot. The guarded pointers become null when the button or model
 * is destroyed, so a late drop meets null, not a dangling address.
 */
#include "RemovePresetDropHandler.h"

#include "DropToolButton.h"
#include "GenericPresetModel.h"
#include "GenericPresetView.h"
#include "PresetDropConfirmation.h"

#include <QDropEvent>
#include <QMimeData>

namespace VL {

RemovePresetDropHandler::RemovePresetDropHandler(QWidget* button, GenericPresetModel* model)
    : m_button(button)
    , m_model(model)
{
}

void RemovePresetDropHandler::setModel(GenericPresetModel* model) { m_model = model; }

GenericPresetModel* RemovePresetDropHandler::model() const { return m_model; }

QObject* RemovePresetDropHandler::dropSource(const QDropEvent* event) const
{
    return event->source();
}

void RemovePresetDropHandler::handleDrop(QDropEvent* event)
{
    if (!event)
        return;
    // The payload is a preset's address: only a preset view of this process that lists it
    // may send one.
    const auto* button = qobject_cast<const DropToolButton*>(m_button.data());
    QObject* source = dropSource(event);
    // A `DropToolButton` knows its payload format, so the payload itself is checked against the
    // source; for another widget, or none, the source's class decides.
    const bool ours = button
        ? GenericPresetView::referencedPreset(event->mimeData(), button->format(), source)
            != nullptr
        : qobject_cast<const GenericPresetView*>(source) != nullptr;
    if (!ours) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    VL_ConfirmPresetRemovalDrop(event, m_model, m_button);
}

} // namespace VL
