/*
 * Turns a preset dropped for deletion into a yes-or-no question and hands the answer back through
 * the event's drop action; nothing is removed here.
 */
#include "PresetDropConfirmation.h"

#include "GenericPresetModel.h"
#include "ModalAsker.h"
#include "VLPluginMainWndBase.h"

#include <QDropEvent>

namespace VL {

void VL_ConfirmPresetRemovalDrop(QDropEvent* event, GenericPresetModel* model, QWidget* parent)
{
    const GenericPreset* current = model ? model->currentPreset() : nullptr;
    if (!current || !event)
        return;
    // Checked before asking, so the user never confirms a removal the model does not allow.
    if (model->isReadOnly()) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    const QMessageBox::StandardButton answer = ModalAsker::current().ask(QMessageBox::Question,
        parent ? parent : VLPluginMainWndBase::instance(), QObject::tr("Confirm deletion"),
        model->removeQuestion(current), QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes) {
        // accept() keeps the action set here, whereas acceptProposedAction() would replace it with
        // the proposed one.
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
}

} // namespace VL
