#pragma once
// One place through which the user interface asks the user: message boxes, the open-file
// chooser and the runs of modal dialogs. Code under test installs an asker of its own and
// answers them without a modal loop. GUI thread only.

#include <QMap>
#include <QMessageBox>
#include <QString>

class QDialog;
class QWidget;

namespace VL {

/// The default asker shows the real boxes and dialogs. An installed asker is not owned and
/// must stay alive while it is installed.
class ModalAsker {
public:
    virtual ~ModalAsker() = default;

    /// A message box with the icon, title, text and buttons; the button chosen. Return answers
    /// `defaultButton`. Escape answers it too when it is a No or Cancel kind of button (reject
    /// or no role), else the box's own escape button (its Cancel). A question whose Yes loses
    /// the user's data passes its No or Cancel here, so that neither key loses it.
    virtual QMessageBox::StandardButton ask(QMessageBox::Icon icon, QWidget* parent,
        const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    /// As `ask`, with the texts of some buttons replaced (a Close button that reads "Close
    /// anyway").
    virtual QMessageBox::StandardButton askWithButtonTexts(QMessageBox::Icon icon, QWidget* parent,
        const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
        const QMap<QMessageBox::StandardButton, QString>& buttonTexts,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    /// The system's open-file chooser; empty when cancelled.
    virtual QString openFileName(
        QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
    /// Runs the dialog modally (its `exec`) and returns the result code.
    virtual int run(QDialog& dialog);

    /// The installed asker, else the default one.
    static ModalAsker& current();
    /// Installs `asker`; null brings the default back.
    static void install(ModalAsker* asker);
};

} // namespace VL
