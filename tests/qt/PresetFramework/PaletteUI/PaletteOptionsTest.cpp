// The full palette panel: which palette it shows and how the chooser, the palettes model and
// the swatch view follow each other; adding, importing, editing and deleting palettes and
// colour entries through the asker; the colour it reports.

#include "PaletteOptions.h"

#include "PaletteUITestSupport.h"

#include "DropToolButton.h"
#include "PaletteDetails.h"
#include "PaletteSwatchesToolbar.h"
#include "PaletteTestSupport.h"
#include "PaletteToolbar.h"
#include "RemoveColorPresetDropHandler.h"
#include "VLApplication.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextEdit>
#include <QToolButton>

namespace VL {
namespace palette_options_test {

    using VL::Test::PanelHost;
    using VL::Test::ScriptedAsker;

    // Most tests build a host over the fixture's palettes, act on a button or a model, and compare
    // the outcome with expectShows. Dialogs, messages and file choosers are answered by a
    // ScriptedAsker whose answers are queued before the click that needs them.
    class PaletteOptionsTest : public VL::Test::PaletteFixture {
    protected:
        // Takes the toolbar's getter as a member pointer, so a table of cases can name a button
        // before any panel exists.
        QToolButton* button(PanelHost& host, QToolButton* (PaletteToolbar::*which)() const)
        {
            return (host.panel->toolbar()->*which)();
        }
        /// Shows the details and waits until the slide has ended.
        static bool slideOpen(PanelHost& host)
        {
            // Entering state2 does not mean that the details have arrived, so the end of the
            // animation is awaited too. False means the wait ran out.
            host.panel->toolbar()->showDetailsButton()->click();
            return QTest::qWaitFor([&] {
                return host.panel->currentState() == host.panel->state2() && !host.sliding();
            });
        }
        static QString authorShown(PanelHost& host)
        {
            // The text as the label displays it, which may be cut short with an ellipsis;
            // details()->author() gives the whole name.
            return host.panel->details()->authorLabel()->text();
        }
        static QString descriptionShown(PanelHost& host)
        {
            // Plain text as the user reads it: had the description been taken as markup, its tags
            // would be missing here.
            return host.panel->details()->descriptionEditor()->toPlainText();
        }
        /// The panel shows `palette`: chooser row, details, swatch model and colour count.
        static void expectShows(PanelHost& host, PalettePreset* palette)
        {
            // The palette's row in the model is the reference for both the model's current index
            // and the chooser. The palette must not be null and should be in the panel's model.
            const int row = host.panel->palettes()->indexOf(palette);
            EXPECT_EQ(host.panel->palettes()->currentIndex().row(), row);
            EXPECT_EQ(host.panel->toolbar()->combo()->currentIndex(), row);
            EXPECT_EQ(host.panel->colorModel(), palette->colorModel());
            EXPECT_EQ(host.panel->view()->model(), palette->colorModel());
            // The details' stored author is compared, not the label, since a long name is
            // shortened there.
            EXPECT_EQ(host.panel->details()->author(), palette->author());
            EXPECT_EQ(descriptionShown(host), palette->description());
            // The number comes from colorCount(), which leaves groups out, and not from the rows
            // of the model.
            EXPECT_EQ(host.panel->swatchesToolbar()->countLabel()->text(),
                colorsLabel(palette->colorModel()->colorCount()));
        }
    };

    TEST_F(PaletteOptionsTest, AnEmptyModelShowsNothingAndDisablesEditAndDelete)
    {
        ScriptedAsker asker;
        PanelHost host(&palettes, false);
        ASSERT_TRUE(host.start());
        EXPECT_EQ(host.panel->toolbar()->combo()->count(), 0);
        // A combo box reports -1 when no row is current.
        EXPECT_EQ(host.panel->toolbar()->combo()->currentIndex(), -1);
        EXPECT_FALSE(palettes.currentIndex().isValid());
        EXPECT_EQ(host.panel->colorModel(), nullptr);
        EXPECT_TRUE(authorShown(host).isEmpty());
        EXPECT_TRUE(descriptionShown(host).isEmpty());
        EXPECT_TRUE(host.panel->swatchesToolbar()->countLabel()->text().isEmpty());
        EXPECT_TRUE(button(host, &PaletteToolbar::addButton)->isEnabled());
        EXPECT_TRUE(button(host, &PaletteToolbar::importButton)->isEnabled());
        EXPECT_FALSE(button(host, &PaletteToolbar::editButton)->isEnabled());
        EXPECT_FALSE(button(host, &PaletteToolbar::deleteButton)->isEnabled());
        // Called anyway, they act on no palette and ask nothing.
        host.panel->editPalette();
        host.panel->removePalette();
        EXPECT_TRUE(asker.questions.isEmpty());
        EXPECT_EQ(asker.dialogRuns, 0);

        // The first palette added is shown and the two buttons come on.
        asker.answerDialog(VL::Test::typeInto(
            QStringLiteral("First"), QStringLiteral("Bo"), QStringLiteral("New")));
        // The click runs the dialog, which the queued script fills in and closes, and returns once
        // the palette has been added.
        button(host, &PaletteToolbar::addButton)->click();
        ASSERT_EQ(palettes.rowCount(), 1);
        expectShows(host, static_cast<PalettePreset*>(palettes.preset(0)));
        // A palette without colours still shows a count of 0; the empty label seen above is kept
        // for no palette at all.
        EXPECT_EQ(host.panel->swatchesToolbar()->countLabel()->text(), colorsLabel(0));
        EXPECT_TRUE(button(host, &PaletteToolbar::editButton)->isEnabled());
        EXPECT_TRUE(button(host, &PaletteToolbar::deleteButton)->isEnabled());
    }

    TEST_F(PaletteOptionsTest, TheFirstPaletteBecomesCurrentWithNotification)
    {
        PalettePreset* first = addPalette(QStringLiteral("Autumn"), 3);
        addPalette(QStringLiteral("Spring"), 1);
        // The fixture only adds palettes and makes none current, so any current row found later
        // was set by the panel.
        ASSERT_FALSE(palettes.currentIndex().isValid());
        // Watched from before the panel is built, because the signal comes from its construction;
        // the host is not even started.
        QSignalSpy current(&palettes, &GenericPresetModel::currentChanged);
        PanelHost host(&palettes, false);
        ASSERT_EQ(current.count(), 1);
        EXPECT_EQ(current.at(0).at(0).toModelIndex().row(), 0);
        expectShows(host, first);
        // Three reds and "Sky" make 4; the group is left out.
        EXPECT_EQ(host.panel->swatchesToolbar()->countLabel()->text(), colorsLabel(4));

        // An existing current palette stays.
        palettes.setCurrent(1, false);
        current.clear();
        // A second panel over the same model, while the first still exists, must take the current
        // palette as it finds it.
        PanelHost second(&palettes, false);
        EXPECT_EQ(current.count(), 0);
        expectShows(second, static_cast<PalettePreset*>(palettes.preset(1)));
    }

    TEST_F(PaletteOptionsTest, ChooserModelAndSwatchesFollowEachOther)
    {
        PalettePreset* autumn = addPalette(QStringLiteral("Autumn"), 3);
        PalettePreset* spring = addPalette(
            QStringLiteral("Spring"), 1, QStringLiteral("Cy"), QStringLiteral("<b>not markup</b>"));
        PanelHost host(&palettes, false);
        ASSERT_TRUE(host.start());
        QSignalSpy updated(host.panel, &PaletteOptions::modelsUpdated);
        QSignalSpy selected(host.panel, &PaletteOptions::colorSelected);

        // A colour of the first palette is selected; choosing the other palette leaves the
        // first without a current entry.
        autumn->colorModel()->setCurrent(autumn->colorModel()->indexOfName("Red 1"), true);
        // Selecting through the model is reported just as a click in the view is.
        EXPECT_EQ(selected.count(), 1);
        // Goes through the chooser, so the palettes model, the swatches and the details all have
        // to follow it.
        host.panel->toolbar()->combo()->setCurrentIndex(1);
        expectShows(host, spring);
        EXPECT_EQ(autumn->colorModel()->currentPreset(), nullptr);
        // Only "at least once" is asked for; how many signals one change takes is left open.
        EXPECT_GE(updated.count(), 1);
        EXPECT_EQ(descriptionShown(host), QStringLiteral("<b>not markup</b>"));

        // The model drives the chooser.
        updated.clear();
        palettes.setCurrent(0, true);
        expectShows(host, autumn);
        EXPECT_GE(updated.count(), 1);

        // A change inside the shown palette's colours is reported and counted.
        updated.clear();
        // "Autumn" had four colours, three reds and "Sky", so the new one makes 5.
        autumn->colorModel()->addColor(Qt::green, QStringLiteral("Leaf"), nullptr);
        EXPECT_GE(updated.count(), 1);
        EXPECT_EQ(host.panel->swatchesToolbar()->countLabel()->text(), colorsLabel(5));
        // The colours of a palette no longer shown are not followed.
        updated.clear();
        // "Spring" grows from two colours to three, but "Autumn" is shown: the label must stay at
        // 5, and no update may be reported.
        spring->colorModel()->addColor(Qt::blue, QStringLiteral("Deep"), nullptr);
        EXPECT_EQ(updated.count(), 0);
        EXPECT_EQ(host.panel->swatchesToolbar()->countLabel()->text(), colorsLabel(5));
    }

    TEST_F(PaletteOptionsTest, AddingAndImportingShowTheNewPalette)
    {
        addPalette(QStringLiteral("Autumn"));
        addPalette(QStringLiteral("Spring"));
        const QString folder = QDir(VL::Test::testHome()).filePath(QStringLiteral("imports"));
        ASSERT_TRUE(QDir().mkpath(folder));
        // A palette file that stores its number stands at that row, not last.
        const QString numbered = QDir(folder).filePath(QStringLiteral("Numbered.plt"));
        VL::Test::writeAll(numbered,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<palette number=\"0\">"
            "<name>Numbered</name><author>Di</author><description>first</description>"
            "<color><name>Red</name><value>rgb = (255,0,0,255)</value></color></palette>");

        struct Case {
            const char* name;
            QToolButton* (PaletteToolbar::*button)() const;
            // Queues the answer for this case's dialog or chooser; it has to run before the button
            // is clicked.
            std::function<void(ScriptedAsker&)> script;
            QString shown;
            // Whether the new palette ends up in the model's last row.
            bool last;
        };
        const Case cases[] = {
            { "added", &PaletteToolbar::addButton,
                [](ScriptedAsker& asker) {
                    asker.answerDialog(VL::Test::typeInto(
                        QStringLiteral("Winter"), QStringLiteral("Ed"), QStringLiteral("Cold")));
                },
                QStringLiteral("Winter"), true },
            { "imported GIMP palette", &PaletteToolbar::importButton,
                [](ScriptedAsker& asker) {
                    asker.answerFile(
                        QDir(VL::Test::samplesFolder()).filePath(QStringLiteral("Fjord.gpl")));
                },
                QStringLiteral("Fjörd colours"), true },
            { "imported numbered palette", &PaletteToolbar::importButton,
                [&](ScriptedAsker& asker) { asker.answerFile(numbered); },
                QStringLiteral("Numbered"), false },
        };
        // One panel serves all three cases, so the model grows from two rows to five, and each
        // case meets what the earlier ones added.
        PanelHost host(&palettes, false);
        ASSERT_TRUE(host.start());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Starts from the first row, so the new palette has to be made current by the action.
            // In the numbered case it lands on row 0 itself: the row number stays the same while
            // the palette there is another, and expectShows finds a panel that compared rows only.
            palettes.setCurrent(0, true);
            // Cleared so that the flag read at the end can only have been set by this case.
            palettes.setModified(false);
            ScriptedAsker asker;
            c.script(asker);
            button(host, c.button)->click();
            // The palette is found through the model's current row, not by its name, so a new
            // palette that was added but not made current fails the name check.
            auto* shown = static_cast<PalettePreset*>(palettes.currentPreset());
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->name(), c.shown);
            expectShows(host, shown);
            EXPECT_EQ(palettes.currentIndex().row() == palettes.rowCount() - 1, c.last);
            EXPECT_TRUE(palettes.isModified());
        }
    }

    TEST_F(PaletteOptionsTest, TheImportChooserNamesTheProductsPaletteFiles)
    {
        PalettePreset* autumn = addPalette(QStringLiteral("Autumn"));
        PanelHost host(&palettes, false);
        ScriptedAsker asker;
        // Adding the palette may have marked both models as modified. Both are cleared, so the
        // last check speaks of the cancelled import alone.
        autumn->colorModel()->setAllModified(false);
        palettes.setAllModified(false);
        asker.answerFile(QString()); // cancelled
        QSignalSpy current(&palettes, &GenericPresetModel::currentChanged);
        button(host, &PaletteToolbar::importButton)->click();
        ASSERT_EQ(asker.fileQuestions.size(), 1);
        EXPECT_EQ(asker.fileQuestions[0].caption, QStringLiteral("Import palette"));
        const QString product = QString::fromLocal8Bit(VL_GetApplication()->getOrganizationName());
        // The product's name goes into the expected filter, so an empty one would weaken the
        // comparison and ends the test.
        ASSERT_FALSE(product.isEmpty());
        // The first entry joins all four patterns; after it comes one entry for each file type.
        EXPECT_EQ(asker.fileQuestions[0].filter,
            QStringLiteral("Supported palette file types (*.plt *.aco *.PspPalette *.gpl);;")
                + product
                + QStringLiteral(" color palette (*.plt);;Adobe Photoshop Swatch File (*.aco);;"
                                 "Corel Paint Shop Pro color palette (*.PspPalette);;"
                                 "GIMP color palette (*.gpl)"));
        // Nothing imported: the chooser stays, the model stays unmodified.
        EXPECT_EQ(palettes.rowCount(), 1);
        EXPECT_EQ(current.count(), 0);
        EXPECT_EQ(host.panel->toolbar()->combo()->currentIndex(), 0);
        EXPECT_FALSE(palettes.isModified());
    }

    TEST_F(PaletteOptionsTest, RemovingShowsThePaletteTheModelMakesCurrent)
    {
        // Removing row `removed` of three leaves the model's choice shown: the next palette,
        // or the new last one when the last went.
        struct Case {
            int removed;
            // The name of the palette that must be current after the removal.
            QString shown;
        };
        // From A, B, C: without row 0 the next is B, now at row 0; without row 1 it is C, now at
        // row 1; without row 2 there is no next, and the new last one is B.
        for (const Case& c : { Case { 0, "B" }, Case { 1, "C" }, Case { 2, "B" } }) {
            SCOPED_TRACE(c.removed);
            // Emptied and refilled for each case, since the round before removed one of the three.
            palettes.clear();
            for (const char* name : { "A", "B", "C" })
                addPalette(QLatin1String(name));
            // Set before the panel is built, which keeps an existing current palette; the delete
            // button then acts on this row.
            palettes.setCurrent(c.removed, false);
            PanelHost host(&palettes, false);
            ASSERT_TRUE(host.start());
            ScriptedAsker asker;
            asker.answer(QMessageBox::Yes);
            QSignalSpy updated(host.panel, &PaletteOptions::modelsUpdated);
            button(host, &PaletteToolbar::deleteButton)->click();
            ASSERT_EQ(asker.questions.size(), 1);
            EXPECT_EQ(asker.questions[0].title, QStringLiteral("Confirm deletion"));
            // The question belongs to the window that holds the panel and not to the panel itself.
            EXPECT_EQ(asker.questions[0].parent, host.window.get()) << "the panel's parent";
            ASSERT_EQ(palettes.rowCount(), 2);
            // The model chooses the new current palette, and the panel merely has to show it, so
            // the model is asked first.
            auto* shown = static_cast<PalettePreset*>(palettes.currentPreset());
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->name(), c.shown);
            expectShows(host, shown);
            EXPECT_GE(updated.count(), 1);
        }
    }

    TEST_F(PaletteOptionsTest, ANoKeepsThePaletteAndRemovingTheLastLeavesNothingShown)
    {
        PalettePreset* only = addPalette(QStringLiteral("Only"));
        PanelHost host(&palettes, false);
        ASSERT_TRUE(host.start());
        ScriptedAsker asker;
        asker.answer(QMessageBox::No);
        button(host, &PaletteToolbar::deleteButton)->click();
        // After a No the panel must look exactly as before, row, details and count included.
        expectShows(host, only);

        asker.answer(QMessageBox::Yes);
        button(host, &PaletteToolbar::deleteButton)->click();
        EXPECT_EQ(palettes.rowCount(), 0);
        // With the last palette gone the panel must return to the state of an empty model: no row,
        // no colours, empty details and both buttons off.
        EXPECT_EQ(host.panel->toolbar()->combo()->currentIndex(), -1);
        EXPECT_EQ(host.panel->colorModel(), nullptr);
        EXPECT_TRUE(host.panel->details()->author().isEmpty());
        EXPECT_TRUE(descriptionShown(host).isEmpty());
        EXPECT_TRUE(host.panel->swatchesToolbar()->countLabel()->text().isEmpty());
        EXPECT_FALSE(button(host, &PaletteToolbar::editButton)->isEnabled());
        EXPECT_FALSE(button(host, &PaletteToolbar::deleteButton)->isEnabled());
    }

    TEST_F(PaletteOptionsTest, APalettesModelDestroyedUnderItsPanelIsNotCalledBack)
    {
        // The window's palettes model may die before a compact panel that shows it: the
        // chooser's reset to no row must not reach the half-destroyed model.
        auto* dying = new PalettePresetModel(nullptr);
        auto* palette = new PalettePreset(dying);
        palette->setName(QStringLiteral("Short-lived"));
        ASSERT_TRUE(dying->addPreset(palette, false));
        for (const bool compact : { false, true }) {
            SCOPED_TRACE(compact ? "compact" : "full");
            // The full panel gets a model of its own and the compact one gets `dying`, so each
            // round deletes a different model.
            auto* model = compact ? dying : new PalettePresetModel(nullptr);
            if (!compact) {
                auto* other = new PalettePreset(model);
                other->setName(QStringLiteral("Other"));
                ASSERT_TRUE(model->addPreset(other, false));
            }
            PanelHost host(model, compact);
            ASSERT_TRUE(host.start());
            // A row must be current beforehand, or deleting the model would cause no reset to
            // test.
            ASSERT_EQ(host.panel->toolbar()->combo()->currentIndex(), 0);
            // The panel is still alive and showing this model. It has to drop its pointer and
            // empty the chooser during the deletion.
            delete model;
            EXPECT_EQ(host.panel->palettes(), nullptr);
            EXPECT_EQ(host.panel->toolbar()->combo()->count(), 0);
        }
    }

    TEST_F(PaletteOptionsTest, EditingThePaletteInfoShowsTheNewDetails)
    {
        addPalette(QStringLiteral("Autumn"));
        PalettePreset* spring = addPalette(QStringLiteral("Spring"));
        // The second palette is current, so an edit wrongly applied to the first row would show.
        palettes.setCurrent(1, false);
        PanelHost host(&palettes, false);
        ASSERT_TRUE(host.start());
        ScriptedAsker asker;
        asker.answerDialog(VL::Test::typeInto(
            QStringLiteral("Late spring"), QStringLiteral("Flo"), QStringLiteral("May")));
        button(host, &PaletteToolbar::editButton)->click();
        // The same preset object is changed in place, so the pointer taken before the edit stays
        // good.
        EXPECT_EQ(spring->name(), QStringLiteral("Late spring"));
        expectShows(host, spring);
        // The chooser's row has to pick up the new name as well, not only the details.
        EXPECT_EQ(host.panel->toolbar()->combo()->currentText(), QStringLiteral("Late spring"));
        EXPECT_EQ(authorShown(host), QStringLiteral("Flo"));
    }

    TEST_F(PaletteOptionsTest, ALongAuthorIsElidedAndALongDescriptionScrolls)
    {
        // Thirty characters four times over give 120, far more than the label has room for.
        const QString author = QStringLiteral("Someone with a very long name ").repeated(4);
        const QString description = QStringLiteral("A line of the description.\n").repeated(12);
        addPalette(QStringLiteral("Autumn"), 2, author, description);
        PanelHost host(&palettes, false);
        ASSERT_TRUE(host.start());
        // Elision depends on the width the label really has, so the details are slid into view
        // first.
        ASSERT_TRUE(slideOpen(host));
        QLabel* label = host.panel->details()->authorLabel();
        // U+2026 is the single ellipsis character put in place of the part cut off.
        ASSERT_TRUE(QTest::qWaitFor([&] { return label->text().endsWith(QChar(0x2026)); }));
        EXPECT_LE(
            label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
        // Without its last character, the ellipsis, the label must be an exact beginning of the
        // name.
        EXPECT_TRUE(author.startsWith(label->text().chopped(1)));
        // Wider, the label shows more of the name.
        const int shown = label->text().size();
        host.window->resize(700, 420);
        host.panel->resize(700, 420);
        ASSERT_TRUE(QTest::qWaitFor([&] { return label->text().size() > shown; }));

        QTextEdit* editor = host.panel->details()->descriptionEditor();
        // The editor keeps its 70 rows however long the text is; the twelve lines do not fit, so
        // the scroll bar must have somewhere to go.
        EXPECT_EQ(editor->height(), 70);
        EXPECT_TRUE(editor->isReadOnly());
        EXPECT_EQ(editor->toPlainText(), description);
        EXPECT_GT(editor->verticalScrollBar()->maximum(), 0);
    }

    TEST_F(PaletteOptionsTest, TheSelectedColourIsReportedAndKeptWhileItsRgbIsShown)
    {
        PalettePreset* autumn = addPalette(QStringLiteral("Autumn"), 2);
        PanelHost host(&palettes, false);
        ASSERT_TRUE(host.start());
        ColorPresetModel* colors = autumn->colorModel();
        QSignalSpy selected(host.panel, &PaletteOptions::colorSelected);
        PaletteSwatchesToolbar* bar = host.panel->swatchesToolbar();
        // Nothing is selected yet, so there is no entry that rename or delete could act on.
        EXPECT_FALSE(bar->renameButton()->isEnabled());
        EXPECT_FALSE(bar->deleteButton()->isEnabled());

        // A group: no colour, but rename and delete come on.
        const int warm = colors->indexOfName(QStringLiteral("Warm"));
        const int red = colors->indexOfName(QStringLiteral("Red 1"));
        colors->setCurrent(warm, true);
        EXPECT_EQ(selected.count(), 0);
        EXPECT_TRUE(bar->renameButton()->isEnabled());
        EXPECT_TRUE(bar->deleteButton()->isEnabled());
        // A colour through the view, as a click does.
        host.panel->view()->setCurrentIndex(colors->index(red, 0));
        ASSERT_EQ(selected.count(), 1);
        // The signal carries the colour first and the entry's name second.
        EXPECT_EQ(selected.at(0).at(0).value<QColor>(), QColor(201, 10, 0));
        EXPECT_EQ(selected.at(0).at(1).toString(), QStringLiteral("Red 1"));

        struct Case {
            const char* name;
            QColor shown;
            // Whether the entry stays current once the panel is told that this colour is shown.
            bool kept;
        };
        // Alpha plays no part: 17 instead of the full value keeps the entry. A difference of 1 in
        // red, green or blue is enough to drop it, and each component gets a case of its own.
        const Case cases[] = {
            { "same colour", QColor(201, 10, 0), true },
            { "same rgb, other alpha", QColor(201, 10, 0, 17), true },
            { "red differs", QColor(202, 10, 0), false },
            { "green differs", QColor(201, 11, 0), false },
            { "blue differs", QColor(201, 10, 1), false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Selected anew each time, because a case that does not match leaves nothing current.
            colors->setCurrent(red, true);
            host.panel->updateColorSelection(c.shown);
            // An invalid index has row -1, so one comparison serves both outcomes. The model and
            // the view must agree on it.
            EXPECT_EQ(colors->currentIndex().row(), c.kept ? red : -1);
            EXPECT_EQ(host.panel->view()->currentIndex().row(), c.kept ? red : -1);
            EXPECT_EQ(bar->renameButton()->isEnabled(), c.kept);
        }
        // With a group current nothing is dropped.
        colors->setCurrent(warm, true);
        host.panel->updateColorSelection(Qt::black);
        EXPECT_EQ(colors->currentIndex().row(), warm);
    }

    TEST_F(PaletteOptionsTest, GroupsAndColoursAreAddedRenamedAndRemovedThroughTheAsker)
    {
        PalettePreset* autumn = addPalette(QStringLiteral("Autumn"), 2);
        PanelHost host(&palettes, false);
        ASSERT_TRUE(host.start());
        ColorPresetModel* colors = autumn->colorModel();
        PaletteSwatchesToolbar* bar = host.panel->swatchesToolbar();
        ScriptedAsker asker;

        // The script is queued now and runs when the click below opens the dialog; the final true
        // closes it as accepted.
        asker.answerDialog(ScriptedAsker::runAndClose(
            [](QDialog& dialog) {
                EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add color group"));
                auto* field = dialog.findChild<QLineEdit*>();
                // A failed ASSERT inside the lambda leaves only the lambda; the dialog is still
                // closed and the test goes on.
                ASSERT_NE(field, nullptr);
                field->setText(QStringLiteral("Cool"));
            },
            true));
        bar->addGroupButton()->click();
        // The new group must also have been made current, as it is fetched through the current
        // entry.
        auto* group = static_cast<ColorPreset*>(colors->currentPreset());
        ASSERT_NE(group, nullptr);
        EXPECT_TRUE(group->isGroup());
        EXPECT_EQ(group->name(), QStringLiteral("Cool"));
        // Two reds and "Sky" make 3, before and after "Cool" was added.
        EXPECT_EQ(bar->countLabel()->text(), colorsLabel(3)) << "groups are not counted";

        // Renaming asks for the name alone, titled by the entry's kind.
        struct Rename {
            const char* entry;
            const char* title;
        };
        for (const Rename& r :
            { Rename { "Sky", "Rename color" }, Rename { "Warm", "Rename group" } }) {
            SCOPED_TRACE(r.entry);
            // The row is kept because the old name is gone after the renaming, and both entries
            // end up with the same new one.
            const int row = colors->indexOfName(QLatin1String(r.entry));
            colors->setCurrent(row, true);
            asker.answerDialog(ScriptedAsker::runAndClose(
                [&r](QDialog& dialog) {
                    EXPECT_EQ(dialog.windowTitle(), QLatin1String(r.title));
                    // The dialog that edits a palette also takes a description; here that field
                    // must be absent, not just empty.
                    EXPECT_EQ(dialog.findChild<QTextEdit*>(QStringLiteral("description")), nullptr);
                    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("name"));
                    ASSERT_NE(field, nullptr);
                    field->setText(QStringLiteral("Renamed"));
                },
                true));
            bar->renameButton()->click();
            EXPECT_EQ(colors->preset(row)->name(), QStringLiteral("Renamed"));
        }

        // Deleting a colour asks first; a No keeps it.
        colors->setCurrent(colors->indexOfName(QStringLiteral("Red 0")), true);
        // The same entry stays current after the No, so the second click asks about it again
        // without a new selection.
        asker.answer(QMessageBox::No);
        bar->deleteButton()->click();
        EXPECT_EQ(colors->colorCount(), 3);
        asker.answer(QMessageBox::Yes);
        bar->deleteButton()->click();
        // From 3 to 2. The name is looked up as well, so the removal of a different colour would
        // not pass.
        EXPECT_EQ(colors->colorCount(), 2);
        EXPECT_EQ(colors->indexOfName(QStringLiteral("Red 0")), -1);
        EXPECT_EQ(bar->countLabel()->text(), colorsLabel(2));
        // Deleting leaves no entry current, which turns the button off again.
        EXPECT_FALSE(bar->deleteButton()->isEnabled());
        // One question for the No and one for the Yes.
        ASSERT_EQ(asker.questions.size(), 2);
        for (const auto& question : asker.questions) {
            EXPECT_EQ(question.title, QStringLiteral("Confirm deletion"));
            // Questions about colour entries belong to the swatch toolbar, whereas the one about a
            // palette belongs to the window.
            EXPECT_EQ(question.parent, bar);
        }
        // One dialog for the new group and two for the renamings; the messages are counted apart
        // from these.
        EXPECT_EQ(asker.dialogRuns, 3);
    }

    TEST_F(PaletteOptionsTest, EveryQuestionThatDeletesAPaletteOrAColourDefaultsToNo)
    {
        PalettePreset* autumn = addPalette(QStringLiteral("Autumn"), 2);
        PanelHost host(&palettes, false);
        ASSERT_TRUE(host.start());
        ColorPresetModel* colors = autumn->colorModel();
        // An entry must be current, or the swatch bar's delete button is disabled and its click
        // does nothing.
        colors->setCurrent(colors->indexOfName(QStringLiteral("Red 0")), true);
        // Kept so that both cases can be held against the number of colours before any question
        // was asked.
        const int colourCount = colors->colorCount();
        struct Case {
            const char* name;
            QToolButton* deleteButton;
        };
        // The buttons belong to the one panel above. As neither case deletes anything, the second
        // still finds its palette and its selected colour.
        const Case cases[] = {
            { "the palette", button(host, &PaletteToolbar::deleteButton) },
            { "a colour", host.panel->swatchesToolbar()->deleteButton() },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // A fresh asker for each case, so exactly one question is expected each time.
            ScriptedAsker asker;
            asker.answer(QMessageBox::No);
            c.deleteButton->click();
            ASSERT_EQ(asker.questions.size(), 1);
            EXPECT_EQ(asker.questions.at(0).buttons, QMessageBox::Yes | QMessageBox::No);
            // Pressing Enter without reading must not delete, so No has to be the default, not
            // just one of the choices.
            EXPECT_EQ(asker.questions.at(0).defaultButton, QMessageBox::No);
            EXPECT_EQ(palettes.rowCount(), 1);
            EXPECT_EQ(colors->colorCount(), colourCount);
        }
    }

    TEST_F(PaletteOptionsTest, TheDeleteButtonsDropHandlerFollowsTheShownPalette)
    {
        PalettePreset* autumn = addPalette(QStringLiteral("Autumn"));
        PalettePreset* spring = addPalette(QStringLiteral("Spring"));
        PanelHost host(&palettes, false);
        DropToolButton* remove = host.panel->swatchesToolbar()->deleteButton();
        // The button accepts only drags that carry this format.
        EXPECT_EQ(remove->format(), QStringLiteral("vl-color"));
        // The cast gives null for any other kind of handler; without the ASSERT the next line
        // would then read through it.
        auto* handler = dynamic_cast<RemoveColorPresetDropHandler*>(remove->dropHandler());
        ASSERT_NE(handler, nullptr);
        // The first palette became current when the panel was built, so its colours are the ones a
        // drop would delete from.
        EXPECT_EQ(handler->model(), autumn->colorModel());
        host.panel->toolbar()->combo()->setCurrentIndex(1);
        EXPECT_EQ(remove->dropHandler(), handler) << "one handler, its model replaced";
        // A handler left on the old model would delete from a palette that is no longer on show.
        EXPECT_EQ(handler->model(), spring->colorModel());
    }

    TEST_F(PaletteOptionsTest, PreviewModeButtonsAndTheViewAgree)
    {
        addPalette(QStringLiteral("Autumn"));
        PanelHost host(&palettes, false);
        PaletteSwatchesToolbar* bar = host.panel->swatchesToolbar();
        EXPECT_EQ(bar->listButton()->toolTip(), QStringLiteral("List"));
        EXPECT_EQ(bar->smallIconsButton()->toolTip(), QStringLiteral("Small icon view"));
        EXPECT_EQ(bar->largeIconsButton()->toolTip(), QStringLiteral("Large icon view"));
        struct Case {
            QToolButton* button;
            // The number previewMode() reports: 0 small icons, 1 large icons, 2 list.
            int mode;
        };
        // Small icons come last on purpose of the order: the menu signal after the loop then has
        // to change the mode from 0 to 1.
        for (const Case& c : { Case { bar->listButton(), 2 }, Case { bar->largeIconsButton(), 1 },
                 Case { bar->smallIconsButton(), 0 } }) {
            SCOPED_TRACE(c.mode);
            c.button->click();
            EXPECT_EQ(host.panel->view()->previewMode(), c.mode);
            // The mode is also kept for the class as a whole, not only in this view.
            EXPECT_EQ(ColorPresetView::classPreviewMode(), c.mode);
            // Exactly the clicked button may be checked, so all three are read after each click.
            for (QToolButton* other :
                { bar->listButton(), bar->largeIconsButton(), bar->smallIconsButton() })
                EXPECT_EQ(other->isChecked(), other == c.button);
        }
        // The view's own menu switches too and the buttons follow.
        emit host.panel->view()->menuActivated_ViewLargeIcons();
        EXPECT_EQ(host.panel->view()->previewMode(), 1);
        EXPECT_TRUE(bar->largeIconsButton()->isChecked());
        EXPECT_FALSE(bar->smallIconsButton()->isChecked());
    }

} // namespace
} // namespace VL
