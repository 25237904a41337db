#pragma once

#include "SettingsHistory.h"

#include <QWidget>

class QToolButton;

namespace VL {

class Settings;

/// The undo and redo buttons over a settings history that the caller owns and keeps alive
/// (the main window's). A step the history takes is announced with its bound settings tree;
/// the owner refreshes the buttons through `updateControl`. GUI thread only.
class UndoRedoCtrl : public QWidget {
    Q_OBJECT

public:
    UndoRedoCtrl(SettingsHistory<Settings>* history, QWidget* parent = nullptr);

    QToolButton* undoButton() const { return m_undo; }
    QToolButton* redoButton() const { return m_redo; }

signals:
    /// The history's bound tree, which now holds the older or newer snapshot.
    void settingsActivated(VL::Settings* settings);

public slots:
    /// Each button is enabled exactly when the history can take its step.
    void updateControl();
    void undoButtonPressed();
    void redoButtonPressed();

private:
    QToolButton* m_undo = nullptr;
    QToolButton* m_redo = nullptr;
    SettingsHistory<Settings>* m_history = nullptr;
};

} // namespace VL
