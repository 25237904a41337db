/*
 * Runs message boxes, file pickers and dialogs modally through one replaceable object. The
 * installed asker is used if there is one, otherwise a built-in standard one. Both question
 * methods build their box on the stack and settle its default and escape buttons before it runs.
 */
#include "ModalAsker.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFileDialog>

namespace VL {

namespace {

    // Returns a reference so that install can overwrite the pointer itself. The asker is not
    // owned: it must live until another one, or null, is installed.
    ModalAsker*& installed()
    {
        static ModalAsker* asker = nullptr;
        return asker;
    }

    // Without a default button Qt picks one by the platform's button order: Yes in a Yes/No
    // box, Close in a Close/Cancel box, Discard in a Save/Discard/Cancel box on some desktops.
    QMessageBox::StandardButton execWithDefault(
        QMessageBox& box, QMessageBox::StandardButton defaultButton)
    {
        // Null when the box lacks this button, as with NoButton; Qt's own choice then stands.
        if (QAbstractButton* button = box.button(defaultButton)) {
            box.setDefaultButton(defaultButton);
            // Escape follows the default only if that button declines, such as No or Cancel. With
            // Yes as the default, Escape is not made to answer Yes.
            const QMessageBox::ButtonRole role = box.buttonRole(button);
            if (role == QMessageBox::RejectRole || role == QMessageBox::NoRole)
                box.setEscapeButton(button);
        }
        return QMessageBox::StandardButton(box.exec());
    }

} // namespace

QMessageBox::StandardButton ModalAsker::ask(QMessageBox::Icon icon, QWidget* parent,
    const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
    QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, parent);
    return execWithDefault(box, defaultButton);
}

QMessageBox::StandardButton ModalAsker::askWithButtonTexts(QMessageBox::Icon icon, QWidget* parent,
    const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
    const QMap<QMessageBox::StandardButton, QString>& buttonTexts,
    QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, parent);
    for (auto it = buttonTexts.begin(); it != buttonTexts.end(); ++it) {
        // Texts for buttons that the box does not have are skipped. Only the label changes; the
        // answer is still the standard button.
        if (QAbstractButton* button = box.button(it.key()))
            button->setText(it.value());
    }
    return execWithDefault(box, defaultButton);
}

QString ModalAsker::openFileName(
    QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

int ModalAsker::run(QDialog& dialog) { return dialog.exec(); }

ModalAsker& ModalAsker::current()
{
    static ModalAsker standard;
    ModalAsker* asker = installed();
    return asker ? *asker : standard;
}

void ModalAsker::install(ModalAsker* asker) { installed() = asker; }

} // namespace VL
