#include "RemoveColorPresetDropHandler.h"

#include "ColorPresetModel.h"
#include "ModalAsker.h"
#include "VLPluginMainWndBase.h"

#include <QDropEvent>

namespace VL {

RemoveColorPresetDropHandler::RemoveColorPresetDropHandler(QWidget* widget, ColorPresetModel* model)
    : m_widget(widget)
    , m_model(model)
{
}

void RemoveColorPresetDropHandler::handleDrop(QDropEvent* event)
{
    const GenericPreset* current = m_model ? m_model->currentPreset() : nullptr;
    if (!current || !event)
        return;
    QWidget* parent = m_widget ? m_widget.data() : VLPluginMainWndBase::instance();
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
