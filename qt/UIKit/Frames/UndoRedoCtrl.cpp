/*
 * Offers the undo and redo steps of a settings history as two buttons in a row. A click asks the
 * history to take the step and, only if it reports success, passes on the bound settings through
 * `settingsActivated`. The click handlers leave the buttons' enabled states alone, so the owner
 * has to call `updateControl` after the history changes.
 */
#include "UndoRedoCtrl.h"

#include "ImageButtons.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace VL {

UndoRedoCtrl::UndoRedoCtrl(SettingsHistory<Settings>* history, QWidget* parent)
    : QWidget(parent)
    , m_history(history)
{
    // Ctrl+Z and Ctrl+Y belong to the main window; the buttons only name them.
    m_undo = VL_CreateImageToolButton(
        this, QStringLiteral("undo.png"), tr("Undo (Ctrl+Z)"), QKeySequence(), false, false);
    m_redo = VL_CreateImageToolButton(
        this, QStringLiteral("redo.png"), tr("Redo (Ctrl+Y)"), QKeySequence(), false, false);
    m_undo->setObjectName(QStringLiteral("undoButton"));
    m_redo->setObjectName(QStringLiteral("redoButton"));
    auto* row = new QHBoxLayout(this);
    row->setSizeConstraint(QLayout::SetMinAndMaxSize);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_undo);
    row->addWidget(m_redo);
    connect(m_undo, &QToolButton::clicked, this, &UndoRedoCtrl::undoButtonPressed);
    connect(m_redo, &QToolButton::clicked, this, &UndoRedoCtrl::redoButtonPressed);
    updateControl();
}

void UndoRedoCtrl::updateControl()
{
    // Without a history both buttons are disabled, and the handlers do nothing.
    m_undo->setEnabled(m_history && m_history->canUndo());
    m_redo->setEnabled(m_history && m_history->canRedo());
}

void UndoRedoCtrl::undoButtonPressed()
{
    if (m_history && m_history->undoSettings())
        emit settingsActivated(m_history->boundValue());
}

void UndoRedoCtrl::redoButtonPressed()
{
    if (m_history && m_history->redoSettings())
        emit settingsActivated(m_history->boundValue());
}

} // namespace VL
