#pragma once
// A `ModalAsker` that answers from a script: message boxes with queued buttons, the file
// chooser with queued paths and dialog runs with queued steps. It records every question.
// A question without a scripted answer fails the running test and is answered with Cancel,
// no file or a rejection, so a test never waits on a modal loop. Header only: the tests that
// use it link UIKit and VLQtTestSupport.

#include "ModalAsker.h"
#include "WindowWaits.h"

#include <QDialog>
#include <QList>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace VL::Test {

class ScriptedAsker : public ModalAsker {
public:
    struct Question {
        QMessageBox::Icon icon;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
        QWidget* parent;
        /// The buttons whose texts were replaced (`askWithButtonTexts`).
        QMap<QMessageBox::StandardButton, QString> buttonTexts = {};
    };
    struct FileQuestion {
        QString caption;
        QString folder;
        QString filter;
        QWidget* parent;
    };
    using DialogStep = std::function<int(QDialog&)>;

    /// Installs itself.
    ScriptedAsker() { ModalAsker::install(this); }
    /// Brings the default asker back; answers scripted but never asked fail the test.
    ~ScriptedAsker() override
    {
        ModalAsker::install(nullptr);
        EXPECT_TRUE(m_buttons.isEmpty()) << m_buttons.size() << " box answers left unused";
        EXPECT_TRUE(m_files.isEmpty()) << m_files.size() << " file answers left unused";
        EXPECT_TRUE(m_dialogs.isEmpty()) << m_dialogs.size() << " dialog answers left unused";
    }
    ScriptedAsker(const ScriptedAsker&) = delete;
    ScriptedAsker& operator=(const ScriptedAsker&) = delete;

    void answer(QMessageBox::StandardButton button) { m_buttons.append(button); }
    void answerFile(const QString& path) { m_files.append(path); }
    void answerDialog(DialogStep step) { m_dialogs.append(std::move(step)); }
    /// Drops the answers scripted but not asked for, when a test goes on after a failed step
    /// that never asked them.
    void forget()
    {
        m_buttons.clear();
        m_files.clear();
        m_dialogs.clear();
    }

    /// Runs the real dialog with `steps` inside its loop, once the dialog is shown and exposed
    /// as the user sees it. A dialog the steps left open is rejected; one still open after the
    /// hang guard fails the test and is rejected.
    static int runWithin(QDialog& dialog, std::function<void(QDialog&)> steps)
    {
        QTimer::singleShot(0, &dialog, [&dialog, steps] {
            EXPECT_TRUE(windowExposed(&dialog));
            if (steps)
                steps(dialog);
            if (dialog.isVisible())
                dialog.reject();
        });
        QTimer::singleShot(kHangGuardMs, &dialog, [&dialog] {
            if (dialog.isVisible()) {
                ADD_FAILURE() << "the dialog stays open";
                dialog.reject();
            }
        });
        return dialog.exec();
    }

    /// A dialog step that runs the real dialog, calls `fill` once its loop runs, then accepts
    /// or rejects it.
    static DialogStep runAndClose(std::function<void(QDialog&)> fill, bool accept)
    {
        return [fill = std::move(fill), accept](QDialog& dialog) {
            return runWithin(dialog, [fill, accept](QDialog& d) {
                if (fill)
                    fill(d);
                if (accept)
                    d.accept();
                else
                    d.reject();
            });
        };
    }

    QMessageBox::StandardButton ask(QMessageBox::Icon icon, QWidget* parent, const QString& title,
        const QString& text, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton defaultButton) override
    {
        questions.append({ icon, title, text, buttons, defaultButton, parent });
        if (m_buttons.isEmpty()) {
            ADD_FAILURE() << "unexpected box: " << title.toStdString() << " / "
                          << text.toStdString();
            return QMessageBox::Cancel;
        }
        return m_buttons.takeFirst();
    }

    QMessageBox::StandardButton askWithButtonTexts(QMessageBox::Icon icon, QWidget* parent,
        const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
        const QMap<QMessageBox::StandardButton, QString>& buttonTexts,
        QMessageBox::StandardButton defaultButton) override
    {
        const QMessageBox::StandardButton answer
            = ask(icon, parent, title, text, buttons, defaultButton);
        questions.last().buttonTexts = buttonTexts;
        return answer;
    }

    QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
        const QString& filter) override
    {
        fileQuestions.append({ caption, folder, filter, parent });
        if (m_files.isEmpty()) {
            ADD_FAILURE() << "unexpected file chooser: " << caption.toStdString();
            return QString();
        }
        return m_files.takeFirst();
    }

    int run(QDialog& dialog) override
    {
        ++dialogRuns;
        if (m_dialogs.isEmpty()) {
            ADD_FAILURE() << "unexpected dialog: " << dialog.windowTitle().toStdString();
            return QDialog::Rejected;
        }
        return m_dialogs.takeFirst()(dialog);
    }

    QList<Question> questions;
    QList<FileQuestion> fileQuestions;
    int dialogRuns = 0;

private:
    QList<QMessageBox::StandardButton> m_buttons;
    QList<QString> m_files;
    QList<DialogStep> m_dialogs;
};

} // namespace VL::Test
