#pragma once
// Answers to the preset info dialog (`GenericPresetOptions`) for tests that run it through
// the `ScriptedAsker`.

#include "ScriptedAsker.h"

#include <QLineEdit>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace VL::Test {

/// Fills the dialog's fields once its loop runs and accepts it; an author or description
/// field the dialog does not show is passed over.
inline ScriptedAsker::DialogStep typeInto(
    const QString& name, const QString& author = {}, const QString& description = {})
{
    return ScriptedAsker::runAndClose(
        [=](QDialog& dialog) {
            auto* nameField = dialog.findChild<QLineEdit*>(QStringLiteral("name"));
            ASSERT_NE(nameField, nullptr);
            nameField->setText(name);
            if (auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("author")))
                field->setText(author);
            if (auto* field = dialog.findChild<QTextEdit*>(QStringLiteral("description")))
                field->setPlainText(description);
        },
        true);
}

/// Rejects the dialog once its loop runs.
inline ScriptedAsker::DialogStep cancel() { return ScriptedAsker::runAndClose({}, false); }

} // namespace VL::Test
