#include "RemovePresetDropHandler.h"

#include "DropToolButton.h"
#include "GenericPresetModel.h"
#include "GenericPresetView.h"
#include "ModalAsker.h"
#include "VLPluginMainWndBase.h"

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
    const bool ours = button
        ? GenericPresetView::referencedPreset(event->mimeData(), button->format(), source)
            != nullptr
        : qobject_cast<const GenericPresetView*>(source) != nullptr;
    if (!ours) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    const GenericPreset* current = m_model ? m_model->currentPreset() : nullptr;
    if (!current)
        return;
    QWidget* parent = m_button ? m_button.data() : VLPluginMainWndBase::instance();
    const QMessageBox::StandardButton answer = ModalAsker::current().ask(QMessageBox::Question,
        parent, QObject::tr("Confirm deletion"), m_model->removeQuestion(current),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    if (answer == QMessageBox::Yes) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
}

} // namespace VL
