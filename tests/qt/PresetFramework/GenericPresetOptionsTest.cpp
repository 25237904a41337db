// The preset info dialog, driven with keys inside its own modal loop.

#include "GenericPresetOptions.h"

#include "GenericPreset.h"
#include "PresetTestSupport.h"
#include "ScriptedAsker.h"
#include "TestScreenshots.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>

namespace VL {
namespace generic_preset_options_test {

    /// Runs the dialog with `steps` inside its loop (see `ScriptedAsker::runWithin`).
    int runDialog(GenericPresetOptions& dialog, std::function<void(GenericPresetOptions&)> steps)
    {
        // The lambda holds its own copy of `steps`. The downcast is unchecked and relies on the
        // loop handing back the same dialog it was given, so nothing but a `GenericPresetOptions`
        // may be run here.
        return VL::Test::ScriptedAsker::runWithin(
            dialog, [steps](QDialog& d) { steps(static_cast<GenericPresetOptions&>(d)); });
    }

    // The lookups go by object name and give null until the first run has made the fields, so the
    // steps check them before use.
    QLineEdit* nameField(QDialog& d) { return d.findChild<QLineEdit*>(QStringLiteral("name")); }
    QLineEdit* authorField(QDialog& d) { return d.findChild<QLineEdit*>(QStringLiteral("author")); }
    // Found by type alone, so a second text edit in the dialog would make this lookup ambiguous.
    QTextEdit* descriptionField(QDialog& d) { return d.findChild<QTextEdit*>(); }
    QPushButton* okButton(QDialog& d)
    {
        // Null when there is no button box yet, which spares callers a crash before the first run.
        auto* box = d.findChild<QDialogButtonBox*>();
        return box ? box->button(QDialogButtonBox::Ok) : nullptr;
    }

    // OK follows the name text in two ways here: through real key presses in the field, and
    // through direct calls of `updateButtons` with texts that are awkward to type.
    TEST(GenericPresetOptionsTest, OkWantsANameThatIsNotOnlySpaces)
    {
        GenericPresetOptions dialog(QStringLiteral("Add preset"), nullptr, nullptr);
        EXPECT_TRUE(dialog.isModal());
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add preset"));
        EXPECT_EQ(nameField(dialog), nullptr) << "the fields are made by the first run";
        const int result = runDialog(dialog, [](GenericPresetOptions& d) {
            QLineEdit* name = nameField(d);
            QPushButton* ok = okButton(d);
            // A failed ASSERT returns only from this lambda. The checks after `runDialog` still
            // run and then judge a dialog that was not fully driven.
            ASSERT_TRUE(name && ok);
            EXPECT_FALSE(ok->isEnabled());
            QTest::keyClicks(name, QStringLiteral("   "));
            EXPECT_FALSE(ok->isEnabled()) << "three spaces";
            struct Case {
                const char* text;
                bool enabled;
            };
            // Only the space character counts as blank. A tab alone, or a newline followed by a
            // space, enables OK, so a check that trims all white space would fail the third and
            // fifth case.
            for (const Case& c : { Case { "", false }, Case { " ", false }, Case { "\t", true },
                     Case { "a ", true }, Case { "\n ", true } }) {
                SCOPED_TRACE(c.text);
                // The decision rests on the argument and not on the field, which still holds three
                // spaces while "a " enables the button.
                d.updateButtons(QString::fromLatin1(c.text));
                EXPECT_EQ(ok->isEnabled(), c.enabled);
            }
            // The three spaces from the start are still in the field. Without clearing it the
            // stored name would be four characters long instead of " a".
            name->clear();
            QTest::keyClicks(name, QStringLiteral(" a"));
            EXPECT_TRUE(ok->isEnabled());
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_TRUE(dialog.hasName());
        EXPECT_EQ(dialog.name(), QStringLiteral(" a")) << "returned as typed";
        EXPECT_EQ(dialog.author(), QString());
        EXPECT_EQ(dialog.description(), QString());
    }

    // The shortcut is a way to accept that does not pass through the OK button, so it works even
    // while that button is disabled.
    TEST(GenericPresetOptionsTest, CtrlReturnInTheDescriptionAccepts)
    {
        GenericPresetOptions dialog(QStringLiteral("Add preset"), nullptr, nullptr);
        const int result = runDialog(dialog, [](GenericPresetOptions& d) {
            QTextEdit* description = descriptionField(d);
            ASSERT_NE(description, nullptr);
            EXPECT_FALSE(okButton(d)->isEnabled());
            QTest::keyClicks(description, QStringLiteral("first"));
            // A plain Return stays in the text as a line break and must not reach the dialog as a
            // press of its default button.
            QTest::keyClick(description, Qt::Key_Return);
            QTest::keyClicks(description, QStringLiteral("second"));
            QTest::keyClick(description, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
            EXPECT_TRUE(d.isVisible()) << "Ctrl+Shift+Return does not accept";
            // Accepting hides the dialog within this key press, so the next line can already see
            // it gone although the loop has yet to return.
            QTest::keyClick(description, Qt::Key_Return, Qt::ControlModifier);
            EXPECT_FALSE(d.isVisible());
        });
        EXPECT_EQ(result, QDialog::Accepted);
        // An accepted result is therefore no proof of a name. Whoever runs the dialog has to ask
        // `hasName()` as well.
        EXPECT_FALSE(dialog.hasName()) << "accepted while OK was disabled: no name";
        // Only the beginning is compared, so whatever the Ctrl+Shift+Return press may have added
        // after "second" does not matter.
        EXPECT_TRUE(dialog.description().startsWith(QStringLiteral("first\nsecond")))
            << dialog.description().toStdString();
    }

    TEST(GenericPresetOptionsTest, EditingFillsEveryFieldWithTheWholeNameSelected)
    {
        GenericPreset source(nullptr);
        source.setName(QStringLiteral("Sea"));
        source.setAuthor(QStringLiteral("me"));
        source.setDescription(QStringLiteral("waves\nand foam"));
        GenericPresetOptions dialog(QStringLiteral("Edit preset"), &source, nullptr);
        const int result = runDialog(dialog, [](GenericPresetOptions& d) {
            QLineEdit* name = nameField(d);
            ASSERT_TRUE(name && authorField(d) && descriptionField(d));
            EXPECT_EQ(name->text(), QStringLiteral("Sea"));
            // The selection is what lets the typing further down replace "Sea" instead of
            // extending it to "SeaOcean".
            EXPECT_EQ(name->selectedText(), QStringLiteral("Sea"));
            EXPECT_EQ(authorField(d)->text(), QStringLiteral("me"));
            EXPECT_EQ(descriptionField(d)->toPlainText(), QStringLiteral("waves\nand foam"));
            EXPECT_TRUE(okButton(d)->isEnabled());
            QStringList labels;
            for (const QLabel* label : d.findChildren<QLabel*>())
                labels << label->text();
            // Sorting makes the check independent of the order in which the labels were made. "&"
            // comes before "A" in character order, which puts the author label last.
            labels.sort();
            EXPECT_EQ(labels, QStringList({ "&Description:", "&Name:", "A&uthor:" }));
            const QImage shot
                = VL::Test::saveScreenshot(&d, QStringLiteral("preset_info_dialog.png"));
            EXPECT_TRUE(VL::Test::buttonsMarked(shot, &d));
            EXPECT_TRUE(VL::Test::textsFit(&d));
            // Typing replaces the selected name.
            QTest::keyClicks(name, QStringLiteral("Ocean"));
            // The author is not selected, so the typed text is added at the end: "me" becomes "me
            // too".
            QTest::keyClicks(authorField(d), QStringLiteral(" too"));
            QTest::mouseClick(okButton(d), Qt::LeftButton);
        });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(dialog.name(), QStringLiteral("Ocean"));
        EXPECT_EQ(dialog.author(), QStringLiteral("me too"));
        EXPECT_EQ(dialog.description(), QStringLiteral("waves\nand foam"));
        // The results are held by the dialog, and the preset it was filled from keeps its values
        // until the caller copies them over.
        EXPECT_EQ(source.name(), QStringLiteral("Sea")) << "the source is only read";
    }

    TEST(GenericPresetOptionsTest, WithoutDetailsOnlyTheNameIsAsked)
    {
        GenericPreset source(nullptr);
        source.setName(QStringLiteral("Warm"));
        source.setAuthor(QStringLiteral("me"));
        GenericPresetOptions dialog(QStringLiteral("Add color group"), &source, nullptr);
        // Set before the first run, because that run makes the fields and later runs use them
        // again.
        dialog.setShowDetails(false);
        const int result = runDialog(dialog, [](GenericPresetOptions& d) {
            // `findChildren` also returns hidden widgets, so these counts show that the detail
            // fields were not made at all, rather than made and hidden.
            EXPECT_EQ(d.findChildren<QLineEdit*>().size(), 1);
            EXPECT_EQ(d.findChildren<QTextEdit*>().size(), 0);
            const QList<QLabel*> labels = d.findChildren<QLabel*>();
            ASSERT_EQ(labels.size(), 1);
            EXPECT_EQ(labels[0]->text(), QStringLiteral("&Name:"));
            // The buddy is what makes the label's "&N" shortcut move the focus to the name field.
            EXPECT_EQ(labels[0]->buddy(), nameField(d));
            const QImage shot
                = VL::Test::saveScreenshot(&d, QStringLiteral("preset_info_dialog_name_only.png"));
            EXPECT_TRUE(VL::Test::buttonsMarked(shot, &d));
            EXPECT_TRUE(VL::Test::textsFit(&d));
            QTest::keyClicks(nameField(d), QStringLiteral("Cool"));
            // Return in a line edit, unlike in the description, goes on to the dialog and accepts
            // it.
            QTest::keyClick(nameField(d), Qt::Key_Return);
        });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(dialog.name(), QStringLiteral("Cool"));
        // The source has the author "me", yet the result is empty: without a field, the source's
        // value is not passed through.
        EXPECT_EQ(dialog.author(), QString());
        EXPECT_EQ(dialog.description(), QString());
    }

    TEST(GenericPresetOptionsTest, AnotherRunKeepsWhatWasTyped)
    {
        GenericPresetOptions dialog(QStringLiteral("Add preset"), nullptr, nullptr);
        EXPECT_EQ(runDialog(dialog,
                      [](GenericPresetOptions& d) {
                          QTest::keyClicks(nameField(d), QStringLiteral("kept"));
                          // Escape is sent to the dialog itself and rejects it, leaving "kept" in
                          // the field but not in the stored result.
                          QTest::keyClick(&d, Qt::Key_Escape);
                      }),
            QDialog::Rejected);
        EXPECT_FALSE(dialog.hasName()) << "nothing is stored when rejected";
        const int result = runDialog(dialog, [](GenericPresetOptions& d) {
            // Fields made anew on each run would give four line edits here.
            EXPECT_EQ(d.findChildren<QLineEdit*>().size(), 2) << "the fields are made once";
            EXPECT_EQ(nameField(d)->text(), QStringLiteral("kept"));
            // Each run selects the whole name again, also when it was typed earlier and did not
            // come from a source.
            EXPECT_EQ(nameField(d)->selectedText(), QStringLiteral("kept"));
            EXPECT_TRUE(okButton(d)->isEnabled());
            // Calling `accept()` directly still stores the fields, so the storing does not depend
            // on a click on OK.
            d.accept();
        });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(dialog.name(), QStringLiteral("kept"));
    }

} // namespace
} // namespace VL
