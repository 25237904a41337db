// The style-sheet editor: its form, the sheet it loads on construction, choosing sheets and
// styles, editing and applying, a sheet that cannot be read, and a screenshot.

#include "StyleSheetEditor.h"

#include "StyleSheetEditorTestSupport.h"
#include "VantorelStyle.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace VL {

namespace style_sheet_editor_test {

    using Test::activateEntry;
    using Test::EditorTest;
    using Test::resourceText;

    /// The editor's named widgets.
    struct Form {
        // Looks the widgets up by type and object name among the editor's children. A renamed
        // widget or one of another type leaves a null pointer here instead of stopping the test,
        // so complete() has to be asserted before any member is used.
        explicit Form(StyleSheetEditor& editor)
            : styleCombo(editor.findChild<QComboBox*>(QStringLiteral("styleCombo")))
            , sheetCombo(editor.findChild<QComboBox*>(QStringLiteral("styleSheetCombo")))
            , textEdit(editor.findChild<QTextEdit*>(QStringLiteral("styleTextEdit")))
            , applyButton(editor.findChild<QPushButton*>(QStringLiteral("applyButton")))
        {
        }
        bool complete() const { return styleCombo && sheetCombo && textEdit && applyButton; }

        // The pointers are borrowed: the widgets belong to the editor, so a Form must not be used
        // after its editor is gone. The tests declare the editor first, which destroys the Form
        // before it.
        QComboBox* styleCombo;
        QComboBox* sheetCombo;
        QTextEdit* textEdit;
        QPushButton* applyButton;
    };

    // Gives the entry texts in index order, so that comparing with a list checks the number and
    // the order of the entries as well as their names.
    QStringList entries(const QComboBox* combo)
    {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    }

    TEST(StyleSheetEditorTest, StyleNamesAreReducedByThePatternOnlyWhenItMatchesAll)
    {
        // "QFusionStyle" loses its first letter and the suffix, which leaves "Fusion". "XStyle"
        // matches with nothing in between and becomes empty, while "Style" has no letter before
        // the suffix to give up, so it does not match and comes back whole.
        const struct {
            const char* name;
            const char* reduced;
        } cases[] = {
            // The leading "." takes the first letter away.
            { "VantorelStyle", "antorel" },
            { "QFusionStyle", "Fusion" },
            { "QWindowsStyle", "Windows" },
            { "XStyle", "" },
            // The group is greedy: an optional "+" before the suffix stays in the name.
            { "QMotif+Style", "Motif+" },
            // Keys of factory-made styles and names without the suffix stay as they are.
            { "fusion", "fusion" },
            { "windows", "windows" },
            { "Style", "Style" },
            { "QStyleSheet", "QStyleSheet" },
            { "", "" },
        };
        for (const auto& c : cases)
            EXPECT_EQ(VL_ReducedStyleName(QLatin1String(c.name)), QLatin1String(c.reduced))
                << c.name;
    }

    TEST_F(EditorTest, FormHasItsWidgetsInTheirCellsWithTheirTexts)
    {
        StyleSheetEditor editor;
        Form form(editor);
        ASSERT_TRUE(form.complete());
        EXPECT_EQ(editor.objectName(), QStringLiteral("StyleSheetEditor"));
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Style Editor"));
        EXPECT_EQ(editor.size(), QSize(445, 289));
        EXPECT_EQ(entries(form.sheetCombo),
            QStringList({ "Default", "Coffee", "Weird", "Vantorel", "Vantorel light" }));
        // The entries must be the factory's keys unchanged, since the tests below pass those keys
        // to activateEntry to find a style in this box.
        EXPECT_EQ(entries(form.styleCombo), QStyleFactory::keys());
        EXPECT_EQ(form.applyButton->text(), QStringLiteral("&Apply"));

        auto* grid = qobject_cast<QGridLayout*>(editor.layout());
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->objectName(), QStringLiteral("gridLayout"));
        EXPECT_EQ(grid->spacing(), 6);
        EXPECT_EQ(grid->contentsMargins(), QMargins(9, 9, 9, 9));
        // Expected grid cells, with the text of the labels; a null text marks a widget that is not
        // a label and skips that check. The text edit's span of 7 covers columns 0 to 6, under
        // both pairs of label and box.
        const struct {
            const char* name;
            int row, column, rowSpan, columnSpan;
            const char* text;
        } cells[] = {
            { "label_7", 0, 1, 1, 1, "Style:" },
            { "styleCombo", 0, 2, 1, 1, nullptr },
            { "label_8", 0, 4, 1, 1, "Style Sheet:" },
            { "styleSheetCombo", 0, 5, 1, 1, nullptr },
            { "styleTextEdit", 1, 0, 1, 7, nullptr },
        };
        for (const auto& c : cells) {
            auto* widget = editor.findChild<QWidget*>(QLatin1String(c.name));
            ASSERT_NE(widget, nullptr) << c.name;
            // The -1 values are what remains when the widget is not in the grid: indexOf() then
            // gives -1 and getItemPosition() leaves its outputs untouched, so the comparison fails
            // instead of reading stale numbers.
            int row = -1, column = -1, rowSpan = -1, columnSpan = -1;
            grid->getItemPosition(grid->indexOf(widget), &row, &column, &rowSpan, &columnSpan);
            EXPECT_EQ(std::vector<int>({ row, column, rowSpan, columnSpan }),
                std::vector<int>({ c.row, c.column, c.rowSpan, c.columnSpan }))
                << c.name;
            if (c.text) {
                EXPECT_EQ(qobject_cast<QLabel*>(widget)->text(), QLatin1String(c.text));
            }
        }
        // The Apply row: its own layout across the grid, a spacer and then the button.
        auto* buttons = editor.findChild<QHBoxLayout*>(QStringLiteral("hboxLayout"));
        ASSERT_NE(buttons, nullptr);
        int row = -1, column = -1, rowSpan = -1, columnSpan = -1;
        // The row is a nested layout, not a widget, so it is found by going through the grid's
        // items. layout() is null for items that hold a widget, and without a match the position
        // stays at -1.
        for (int i = 0; i < grid->count(); ++i)
            if (grid->itemAt(i)->layout() == buttons)
                grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        EXPECT_EQ(std::vector<int>({ row, column, rowSpan, columnSpan }),
            std::vector<int>({ 2, 0, 1, 7 }));
        ASSERT_EQ(buttons->count(), 2);
        // spacerItem() is null for anything but a spacer. With the spacer at index 0 and the
        // button at index 1, the free width lies to the left of the button.
        EXPECT_NE(buttons->itemAt(0)->spacerItem(), nullptr);
        EXPECT_EQ(buttons->itemAt(1)->widget(), form.applyButton);
        EXPECT_EQ(
            editor.findChild<QLabel*>(QStringLiteral("label_7"))->sizePolicy().horizontalPolicy(),
            QSizePolicy::Fixed);
        EXPECT_EQ(form.styleCombo->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    }

    TEST_F(EditorTest, ConstructionLoadsTheFrameworkSheetIntoTheApplication)
    {
        const QString sheet = resourceText(QStringLiteral(":/qss/vantorel.qss"));
        // An empty text would also match an editor that had loaded nothing, so the comparisons
        // below only mean something once this holds.
        ASSERT_FALSE(sheet.isEmpty());

        StyleSheetEditor editor;
        Form form(editor);
        ASSERT_TRUE(form.complete());
        EXPECT_EQ(form.sheetCombo->currentText(), QStringLiteral("Vantorel"));
        EXPECT_EQ(form.textEdit->toPlainText(), sheet);
        EXPECT_EQ(qApp->styleSheet(), sheet);
        // Filling the text edit changes its text just as typing does, yet a sheet that was loaded
        // and set must not count as an edit waiting to be applied.
        EXPECT_FALSE(form.applyButton->isEnabled());
    }

    TEST_F(EditorTest, ChoosingASheetLoadsItsResourceAndSignalsTheEntryName)
    {
        StyleSheetEditor editor;
        Form form(editor);
        ASSERT_TRUE(form.complete());
        // The spy is made after the editor, so the sheet loaded during construction is not among
        // the recorded signals.
        QSignalSpy changed(&editor, &StyleSheetEditor::styleSheetChanged);

        // Each entry from another one, so that every choice changes the sheet.
        const char* const order[]
            = { "Coffee", "Vantorel light", "Default", "Weird", "Vantorel", "Coffee" };
        for (const char* entry : order) {
            const QString name = QLatin1String(entry);
            // The blank of "Vantorel light" stays in the resource's name.
            const QString sheet = resourceText(QStringLiteral(":/qss/") + name.toLower() + ".qss");
            ASSERT_FALSE(sheet.isEmpty()) << entry;
            // The edit enables Apply before the choice. Without it the button would already be
            // disabled, and the check at the end of the loop could not show that choosing a sheet
            // disables it. It also shows that the choice replaces edited text.
            form.textEdit->insertPlainText(QStringLiteral("/* edit */"));
            ASSERT_TRUE(form.applyButton->isEnabled());
            changed.clear();

            activateEntry(form.sheetCombo, name);
            // Stops the test before at(0) is read from an empty spy; a count of 2 would mean that
            // one choice signalled twice.
            ASSERT_EQ(changed.count(), 1) << entry;
            EXPECT_EQ(changed.at(0).at(0).toString(), name);
            EXPECT_EQ(form.textEdit->toPlainText(), sheet) << entry;
            EXPECT_EQ(qApp->styleSheet(), sheet) << entry;
            EXPECT_FALSE(form.applyButton->isEnabled()) << entry;
        }
    }

    TEST_F(EditorTest, TypingEnablesApplyAndApplyingSetsTheTextWithoutSignal)
    {
        StyleSheetEditor editor;
        Form form(editor);
        ASSERT_TRUE(form.complete());
        QSignalSpy changed(&editor, &StyleSheetEditor::styleSheetChanged);

        // Empties the loaded sheet first, so that the text applied below is exactly what is typed.
        form.textEdit->clear();
        QTest::keyClicks(form.textEdit, QStringLiteral("QWidget { color: red; }"));
        EXPECT_TRUE(form.applyButton->isEnabled());
        // Typing alone must not reach the application: until Apply is clicked it keeps the sheet
        // loaded at construction.
        EXPECT_EQ(qApp->styleSheet(), resourceText(QStringLiteral(":/qss/vantorel.qss")));

        QTest::mouseClick(form.applyButton, Qt::LeftButton);
        EXPECT_EQ(qApp->styleSheet(), QStringLiteral("QWidget { color: red; }"));
        EXPECT_FALSE(form.applyButton->isEnabled());
        EXPECT_EQ(changed.count(), 0);

        // Choosing a Qt style disables Apply too, and leaves the sheet alone.
        QTest::keyClicks(form.textEdit, QStringLiteral(" "));
        ASSERT_TRUE(form.applyButton->isEnabled());
        activateEntry(form.styleCombo, form.styleCombo->itemText(form.styleCombo->count() - 1));
        EXPECT_FALSE(form.applyButton->isEnabled());
        // The blank typed above is in the text edit but not in this value, so choosing a style did
        // not apply the pending text.
        EXPECT_EQ(qApp->styleSheet(), QStringLiteral("QWidget { color: red; }"));
        EXPECT_EQ(changed.count(), 0);
    }

    TEST_F(EditorTest, ASheetThatCannotBeReadClearsTheApplicationsSheetAndStillSignals)
    {
        StyleSheetEditor editor;
        Form form(editor);
        ASSERT_TRUE(form.complete());
        // The sheet has to be set beforehand, or finding it empty at the end would prove nothing.
        ASSERT_FALSE(qApp->styleSheet().isEmpty());
        QSignalSpy changed(&editor, &StyleSheetEditor::styleSheetChanged);

        // By the naming rule of the other entries this one leads to ":/qss/missing.qss", a
        // resource that is not expected to exist. The failure shows as empty text and an empty
        // application sheet, not as the previous sheet left in place.
        form.sheetCombo->addItem(QStringLiteral("Missing"));
        activateEntry(form.sheetCombo, QStringLiteral("Missing"));
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("Missing"));
        EXPECT_TRUE(form.textEdit->toPlainText().isEmpty());
        EXPECT_TRUE(qApp->styleSheet().isEmpty());
        EXPECT_FALSE(form.applyButton->isEnabled());
    }

    TEST_F(EditorTest, ChoosingAStyleSetsItAndAnUnknownNameKeepsTheCurrentOne)
    {
        StyleSheetEditor editor;
        Form form(editor);
        ASSERT_TRUE(form.complete());

        // Without a sheet the application's style is the chosen one itself, not the sheet's
        // wrapper around it, and answers its factory key.
        qApp->setStyleSheet(QString());
        for (const QString& key : QStyleFactory::keys()) {
            activateEntry(form.styleCombo, key);
            // The style's name is the key in lower case, for example "fusion" for "Fusion".
            EXPECT_EQ(QApplication::style()->name(), key.toLower());
        }
        // Taken after the loop, so this is the style of the last key. Comparing pointers shows
        // that the very same object stays in use, not a new one of the same kind.
        QStyle* const before = QApplication::style();
        form.styleCombo->addItem(QStringLiteral("No such style"));
        activateEntry(form.styleCombo, QStringLiteral("No such style"));
        EXPECT_EQ(QApplication::style(), before);
    }

    TEST_F(EditorTest, TheCurrentStyleIsSelectedByItsName)
    {
        // The framework's style has no factory name: the first entry stays selected.
        {
            // The inner block destroys this editor before the loop below starts to replace the
            // application's style.
            StyleSheetEditor editor;
            Form form(editor);
            ASSERT_TRUE(form.complete());
            EXPECT_EQ(form.styleCombo->currentIndex(), 0);
        }
        // A sheet's style wraps the chosen one and has no name of its own; without a sheet
        // the factory's key is found.
        for (const QString& key : QStyleFactory::keys()) {
            QApplication::setStyle(key);
            // Needed in every round, because constructing the editor of the round before has
            // loaded a sheet again. Both calls come before the new editor, which picks its entry
            // from the style it finds while it is constructed.
            qApp->setStyleSheet(QString());
            StyleSheetEditor editor;
            Form form(editor);
            ASSERT_TRUE(form.complete());
            EXPECT_EQ(form.styleCombo->currentText(), key);
        }
    }

    TEST_F(EditorTest, ScreenshotsShowTheDarkAndTheLightSheet)
    {
        StyleSheetEditor editor;
        Form form(editor);
        ASSERT_TRUE(form.complete());
        editor.show();
        // The window has to be on the screen before it is captured, otherwise the pixels read
        // below might not be painted yet.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));

        const struct {
            const char* entry;
            const char* file;
            QColor background;
        } cases[] = {
            { "Vantorel", "style-sheet-editor.png", QColor(64, 66, 70) },
            { "Vantorel light", "style-sheet-editor-light.png", QColor(226, 226, 222) },
        };
        for (const auto& c : cases) {
            // "Vantorel" is already selected after construction, so the first case captures the
            // editor as it opens; only the second one has to choose its sheet.
            if (form.sheetCombo->currentText() != QLatin1String(c.entry))
                activateEntry(form.sheetCombo, QLatin1String(c.entry));
            const QImage shot = VL::Test::saveScreenshot(&editor, QLatin1String(c.file));
            EXPECT_TRUE(VL::Test::textsFit(&editor)) << c.entry;
            // The dialog's margin, left of the "Style:" label, shows the sheet's background.
            EXPECT_EQ(QColor(shot.pixel(3, 3)), c.background) << c.entry;
            // The mirror of the first point: for an image of 445 by 289 this is (441, 285), 3
            // pixels in from the far edges and so inside the 9 pixel margin. Checking both corners
            // shows that the background reaches across the whole dialog.
            EXPECT_EQ(QColor(shot.pixel(shot.width() - 4, shot.height() - 4)), c.background)
                << c.entry;
        }
    }

} // namespace

} // namespace VL
