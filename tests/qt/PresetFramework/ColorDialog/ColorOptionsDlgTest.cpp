// The "Select color" dialog run for real from a timer inside its modal loop: the colours it
// reports, adding colours to the palette and to a group, and what its palette edits do to
// the preset manager's palettes when it closes.

#include "ColorOptionsDlg.h"

#include "ColorEditorGroup.h"
#include "ColorHolder.h"
#include "ColorPickerCombo.h"
#include "ColorPreset.h"
#include "ColorPresetModel.h"
#include "ColorPresetView.h"
#include "ColorPreviewWidget.h"
#include "ColorSelectorWidget.h"
#include "DarkSheetScope.h"
#include "HsvColorSelector.h"
#include "PaletteOptions.h"
#include "PalettePreset.h"
#include "PalettePresetModel.h"
#include "PaletteTestSupport.h"
#include "ScriptedAsker.h"
#include "SilentControls.h"
#include "TestScreenshots.h"
#include "UIKitStatics.h"
#include "VLPresetManager.h"
#include "VantorelStyle.h"
#include "WindowAnswerer.h"
#include "WindowWaits.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace VL {
namespace color_options_dlg_test {

    using VL::Test::Entry;
    using VL::Test::ScriptedAsker;
    using Step = std::function<void(ColorOptionsDlg&)>;

    /// Runs the dialog with `step` inside its modal loop, once the dialog is shown and
    /// exposed; the step closes it. A dialog still open after the hang guard fails the test
    /// and is closed past its own reject handling, so that a question answered with Cancel
    /// cannot keep it open.
    int runDialog(ColorOptionsDlg& dialog, Step step)
    {
        // The timer is queued before exec() starts, so its handler first runs when the modal loop
        // turns. The dialog is the context object, which cancels the call if the dialog is gone by
        // then.
        QTimer::singleShot(0, &dialog, [&dialog, step] {
            // A non-fatal check: even if the window is not exposed in time, the step must still
            // run, because the step is what closes the dialog.
            EXPECT_TRUE(VL::Test::windowExposed(&dialog));
            // An ASSERT that fails inside a step returns from the step alone and leaves the dialog
            // open. The hang guard below then ends the run.
            step(dialog);
        });
        // This timer can outlive a quick run. It dies with the dialog, and if the dialog still
        // exists but is hidden, the visibility check makes it do nothing.
        QTimer::singleShot(VL::Test::kHangGuardMs, &dialog, [&dialog] {
            if (dialog.isVisible()) {
                ADD_FAILURE() << "the dialog stays open";
                dialog.done(QDialog::Rejected);
            }
        });
        // exec() returns after the dialog has closed, so a step may capture the caller's locals by
        // reference.
        return dialog.exec();
    }

    void sendMouse(QWidget* widget, QEvent::Type type, const QPoint& at)
    {
        // A move has no button that caused it, but the left button is passed as held, so the
        // widget sees a drag.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button,
            Qt::LeftButton, Qt::NoModifier);
        // sendEvent() delivers synchronously. The widget has handled the event on return, and the
        // event can live on the stack.
        QCoreApplication::sendEvent(widget, &event);
    }

    /// The editor's R, G and B fields as an opaque colour.
    QRgb editorRgb(const ColorOptionsDlg& dialog)
    {
        // qRgb() sets alpha to 255, so comparing this value with a colour's rgba() checks opacity
        // along with the three channels.
        const ColorEditorGroup* editor = dialog.editor();
        return qRgb(
            editor->redSpin()->value(), editor->greenSpin()->value(), editor->blueSpin()->value());
    }

    std::vector<Entry> entriesOf(GenericPreset* palette)
    {
        // The cast is unchecked, so the argument has to come from a palette model, such as the
        // manager's or the dialog's working model.
        return VL::Test::entriesOf(*static_cast<PalettePreset*>(palette));
    }

    /// The kit's statics, a main window with the dark look and the preset manager's
    /// palettes: "Warm" (group "Reds" with "Red" and an unnamed colour, and "Sky" before the
    /// group) and "Plain" ("Black", no group), unmodified, "Warm" current.
    class ColorOptionsDlgTest : public ::testing::Test {
    protected:
        ColorOptionsDlgTest()
        {
            // The palette kind is registered first, then loaded, and then its model is fetched for
            // the tests.
            VL_RegisterPalettes();
            ColorPresetView::resetViewSettings();
            VLPresetManager::loadPresets(PresetKindPalette);
            palettes = static_cast<PalettePresetModel*>(
                VLPresetManager::presetModel(PresetKindPalette, false));
            // GoogleTest's fatal assertions cannot be used in a constructor, so a null model is
            // just skipped here. SetUp() turns it into a failure before the test body runs.
            if (palettes)
                fill();
        }

        void SetUp() override { ASSERT_NE(palettes, nullptr); }

        /// Replaces the manager's palettes by "Warm" and "Plain".
        void fill()
        {
            // One test calls fill() again for each of its cases, so whatever the previous case
            // left in the manager has to go first.
            palettes->clear();
            auto* warm = new PalettePreset(palettes);
            warm->setName(QStringLiteral("Warm"));
            ColorPresetModel* colors = warm->colorModel();
            colors->addGroup(QStringLiteral("Reds"));
            // The group just added is the model's current entry, and that is how it is fetched
            // here. Nothing may change the current entry between these two calls.
            auto* reds = static_cast<ColorPreset*>(colors->currentPreset());
            colors->addColor(QColor(200, 0, 0), QStringLiteral("Red"), reds);
            colors->addColor(QColor(150, 0, 0), QString(), reds);
            // A null parent puts the colour at the top level. It is added last but listed ahead of
            // the group, which gives the rows Sky, Reds, Red and the unnamed colour.
            colors->addColor(QColor(90, 160, 230), QStringLiteral("Sky"), nullptr);
            // Adding the group made it current, so this clears the selection and the palette
            // starts with no swatch picked.
            colors->setCurrent(-1, false);
            EXPECT_TRUE(palettes->addPreset(warm, false));
            auto* plain = new PalettePreset(palettes);
            plain->setName(QStringLiteral("Plain"));
            plain->colorModel()->addColor(QColor(0, 0, 0), QStringLiteral("Black"), nullptr);
            plain->colorModel()->setCurrent(-1, false);
            EXPECT_TRUE(palettes->addPreset(plain, false));
            for (PalettePreset* palette : { warm, plain })
                palette->colorModel()->setAllModified(false);
            // Building the palettes marks them as modified. The flags are cleared on the colour
            // models first and then on the palettes, so a flag found set later comes from the
            // test's own action.
            palettes->setAllModified(false);
            ASSERT_FALSE(palettes->isModified());
            palettes->setCurrent(0, false);
        }

        /// The colour model the dialog's panel shows.
        static ColorPresetModel* shownColors(ColorOptionsDlg& dialog)
        {
            // Ask again after switching palettes, because the panel then shows a different model.
            // The panel does not exist before exec(), so this may be called only from within a
            // run.
            return dialog.paletteOptions()->colorModel();
        }

        // Declaration order matters: the statics are built before the window and the style sheet
        // and destroyed after them. All of these members exist before the constructor body loads
        // palettes.
        UIKitStatics statics;
        VL::Test::TestMainWnd window;
        VL::Test::DarkSheetScope dark { new VantorelStyle };
        ScriptedAsker asker;
        // Points at the manager's own model, which the fixture does not delete. It stays null if
        // the manager has none to give.
        PalettePresetModel* palettes = nullptr;
    };

    TEST_F(ColorOptionsDlgTest, EveryExploredColourReachesThePreviewAndTheSignalOpaque)
    {
        // `explore` acts on the open dialog, and `reports` is the number of currentColorChanged
        // signals that the action must cause.
        struct Case {
            const char* name;
            std::function<void(ColorOptionsDlg&)> explore;
            int reports;
        };
        // Takes the getter as a member pointer, so one lambda serves the fields of the editor. The
        // dialog is passed in later, when the case runs.
        auto spin = [](SpinBox255* (ColorEditorGroup::*which)() const, int value) {
            return [which, value](ColorOptionsDlg& dialog) {
                static_cast<QSpinBox*>((dialog.editor()->*which)())->setValue(value);
            };
        };
        // x and y are fractions of the selector's picture. With a picture 200 wide and 100 high at
        // the origin, 0.3 and 0.6 give the point (60, 60).
        auto drag
            = [](HsvColorSelector* (ColorSelectorWidget::*which)() const, double x, double y) {
                  return [which, x, y](ColorOptionsDlg& dialog) {
                      HsvColorSelector* selector = (dialog.selector()->*which)();
                      const QRect area = selector->pictureRect();
                      const QPoint at(
                          area.left() + int(area.width() * x), area.top() + int(area.height() * y));
                      sendMouse(selector, QEvent::MouseMove, at);
                  };
              };
        // The start colour (200, 120, 40) is hue 30, saturation 204 and value 200 in HSV. Each
        // number set below differs from its start, so an action without effect is noticed.
        const Case cases[] = {
            { "red field", spin(&ColorEditorGroup::redSpin, 40), 1 },
            { "hue field", spin(&ColorEditorGroup::hueSpin, 200), 1 },
            { "saturation field to a grey", spin(&ColorEditorGroup::saturationSpin, 0), 1 },
            { "value field", spin(&ColorEditorGroup::valueSpin, 90), 1 },
            { "hex text",
                [](ColorOptionsDlg& dialog) {
                    QLineEdit* hex = dialog.editor()->hexEdit();
                    hex->setFocus();
                    hex->setCursorPosition(5);
                    // Two keys are typed and the case expects two reports, not a single one for
                    // the finished text.
                    QTest::keyClicks(hex, QStringLiteral("7a"));
                },
                2 },
            { "saturation-value field", drag(&ColorSelectorWidget::fieldSelector, 0.3, 0.6), 1 },
            { "hue strip", drag(&ColorSelectorWidget::hueSelector, 0.5, 0.7), 1 },
            { "field click, after its marker glided",
                [](ColorOptionsDlg& dialog) {
                    HsvColorSelector* field = dialog.selector()->fieldSelector();
                    // The spy has to exist before the click. The new colour arrives after the
                    // marker's glide, so returning without the wait would read the old colour from
                    // the editor.
                    QSignalSpy glided(dialog.selector(), &ColorSelectorWidget::hsvChanged);
                    const QPoint at = field->pictureRect().topLeft() + QPoint(20, 30);
                    sendMouse(field, QEvent::MouseButtonPress, at);
                    sendMouse(field, QEvent::MouseButtonRelease, at);
                    EXPECT_TRUE(QTest::qWaitFor([&glided] { return !glided.isEmpty(); }));
                },
                1 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // A half-transparent start: the dialog has no alpha field.
            ColorOptionsDlg dialog(QColor(200, 120, 40, 100), &window);
            QList<QColor> reported;
            QObject::connect(&dialog, &AbstractColorDialog::currentColorChanged, &dialog,
                [&reported](const QColor& color) { reported.append(color); });
            // Taken while the dialog is still open, so the checks after the run compare against
            // what the editor showed before accept().
            QRgb shown = 0;
            const int result = runDialog(dialog, [&](ColorOptionsDlg& d) {
                // The preview starts with the given alpha of 100 while the editor holds just the
                // three channels. The alpha is lost with the first explored colour, not when the
                // dialog opens.
                EXPECT_EQ(d.preview()->color(), QColor(200, 120, 40, 100));
                EXPECT_EQ(editorRgb(d), qRgb(200, 120, 40));
                c.explore(d);
                shown = editorRgb(d);
                d.accept();
            });
            EXPECT_EQ(result, QDialog::Accepted);
            // Fatal on purpose: last() below must not be called on an empty list.
            ASSERT_EQ(reported.size(), c.reports);
            EXPECT_NE(shown, qRgb(200, 120, 40)) << "the action changed nothing";
            // The editor shows what the selector picked, and the other way round.
            EXPECT_EQ(reported.last().rgba(), shown);
            // Both sides include alpha, and `shown` was built with 255, so a preview that kept the
            // starting alpha of 100 would fail here.
            EXPECT_EQ(dialog.preview()->color().rgba(), shown);
            // Up to the rounding of a trip through HSV.
            const HsvColorSelector* field = dialog.selector()->fieldSelector();
            const QColor selected
                = QColor::fromHsv(field->hue(), field->saturation(), field->value());
            EXPECT_NEAR(selected.red(), qRed(shown), 2);
            EXPECT_NEAR(selected.green(), qGreen(shown), 2);
            EXPECT_NEAR(selected.blue(), qBlue(shown), 2);
            for (const QColor& color : std::as_const(reported))
                EXPECT_EQ(color.alpha(), 255);
        }
        // Exploring colours does not edit a palette, so accepting these dialogs must not raise a
        // question.
        EXPECT_TRUE(asker.questions.isEmpty());
    }

    TEST_F(ColorOptionsDlgTest, APickedSwatchSetsEveryPartAndAnEmptyNameKeepsTheField)
    {
        ColorOptionsDlg dialog(Qt::white, &window);
        QSignalSpy reported(&dialog, &AbstractColorDialog::currentColorChanged);
        runDialog(dialog, [&](ColorOptionsDlg& d) {
            ColorPresetModel* colors = shownColors(d);
            ASSERT_NE(colors, nullptr);
            // The model is flat: a group takes a row of its own and its colours follow it. The row
            // numbers used below rely on this order.
            ASSERT_EQ(colors->rowCount(), 4); // Sky, Reds, Red, unnamed
            // Text is typed first, so that the pick of "Red" is seen to replace it rather than
            // fill an empty field.
            d.nameEdit()->setText(QStringLiteral("typed"));

            colors->setCurrent(2, true);
            EXPECT_EQ(d.nameEdit()->text(), QStringLiteral("Red"));
            EXPECT_EQ(d.preview()->color().rgba(), qRgb(200, 0, 0));
            EXPECT_EQ(editorRgb(d), qRgb(200, 0, 0));
            // A colour whose smallest channel is 0 is fully saturated, so (200, 0, 0) gives 255.
            EXPECT_EQ(d.selector()->fieldSelector()->saturation(), 255);
            // One pick updates the name, the preview, the editor and the selector, yet exactly one
            // report is allowed. Updates that echoed back between the parts would raise the count.
            ASSERT_EQ(reported.size(), 1);
            EXPECT_EQ(reported.last().at(0).value<QColor>().rgba(), qRgb(200, 0, 0));

            colors->setCurrent(3, true);
            // Row 3 has no name, so the text from the previous pick stays although the colour
            // changes.
            EXPECT_EQ(d.nameEdit()->text(), QStringLiteral("Red"));
            EXPECT_EQ(d.preview()->color().rgba(), qRgb(150, 0, 0));
            EXPECT_EQ(reported.size(), 2);

            // A group is no colour: nothing is reported.
            colors->setCurrent(1, true);
            EXPECT_EQ(reported.size(), 2);
            EXPECT_EQ(d.preview()->color().rgba(), qRgb(150, 0, 0));

            // The selected swatch stays while the colour matches it, and is dropped when an
            // editor moves away from it.
            colors->setCurrent(0, true);
            EXPECT_EQ(colors->currentIndex().row(), 0);
            // "Sky" has blue 230, so 231 is the smallest step away from it. That is already enough
            // to drop the selection.
            static_cast<QSpinBox*>(d.editor()->blueSpin())->setValue(231);
            EXPECT_FALSE(colors->currentIndex().isValid());

            // A colour dropped on the preview is the dialog's colour as well.
            emit d.preview()->colorDropped(qRgb(1, 2, 3));
            EXPECT_EQ(editorRgb(d), qRgb(1, 2, 3));
            EXPECT_EQ(reported.last().at(0).value<QColor>().rgba(), qRgb(1, 2, 3));
            d.accept();
        });
    }

    TEST_F(ColorOptionsDlgTest, AddsToThePaletteAndThroughTheDropDownToAGroup)
    {
        // Queued before the run, because reject() asks from within the modal loop, where the test
        // has no other chance to answer.
        asker.answer(QMessageBox::Discard);
        ColorOptionsDlg dialog(QColor(10, 200, 30, 60), &window);
        runDialog(dialog, [&](ColorOptionsDlg& d) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
            QPushButton* toPalette = d.addToPaletteButton();
            QPushButton* toGroup = d.addToGroupButton();
            QComboBox* chooser = d.groupChooser();
            // The chooser supplies the group list for the button but is not shown itself while the
            // dialog is open.
            EXPECT_FALSE(chooser->isVisible());
            EXPECT_EQ(toPalette->height(), 20);
            EXPECT_TRUE(toPalette->isEnabled());
            EXPECT_TRUE(toGroup->isEnabled());
            // "Warm" has four rows, but just its one group is offered here. Colours are not
            // listed.
            EXPECT_EQ(chooser->count(), 1);
            EXPECT_EQ(chooser->itemText(0), QStringLiteral("Reds"));

            // Without a name, before the first group: opaque, even from a transparent start.
            ColorPresetModel* warm = shownColors(d);
            QTest::mouseClick(toPalette, Qt::LeftButton);
            // The edit goes to the dialog's working copy. Comparing the whole list checks the
            // position of the new colour as well as its value.
            EXPECT_EQ(entriesOf(d.workingModel()->preset(0)),
                (std::vector<Entry> { VL::Test::color("Sky", 90, 160, 230),
                    VL::Test::color("", 10, 200, 30), VL::Test::group("Reds"),
                    VL::Test::color("Red", 200, 0, 0), VL::Test::color("", 150, 0, 0) }));

            // "Plain" has no group: the drop-down button is off until one is added.
            d.paletteOptions()->onComboActivated(1);
            ColorPresetModel* plain = shownColors(d);
            ASSERT_NE(plain, warm);
            EXPECT_TRUE(toPalette->isEnabled());
            EXPECT_FALSE(toGroup->isEnabled());
            // The group is added straight to the model, without switching palettes, so the button
            // and the chooser have to follow the model's own changes.
            plain->addGroup(QStringLiteral("Greys"));
            EXPECT_TRUE(toGroup->isEnabled());
            ASSERT_EQ(chooser->count(), 1);
            EXPECT_EQ(chooser->itemText(0), QStringLiteral("Greys"));

            // Pressing, not releasing, opens the group list at the button's width.
            static_cast<QSpinBox*>(d.editor()->redSpin())->setValue(99);
            // With red at 99 the dialog's colour is (99, 200, 30), and it is stored under this
            // name in the entry expected further down.
            d.nameEdit()->setText(QStringLiteral("Grey-ish"));
            const int width = toGroup->width();
            QTest::mousePress(toGroup, Qt::LeftButton);
            QAbstractItemView* list = chooser->view();
            // Fatal, because the steps after it click into the list and need it open with its
            // items laid out.
            ASSERT_TRUE(VL::Test::popupReady(list));
            EXPECT_EQ(chooser->width(), width);
            EXPECT_EQ(list->window()->width(), width);
            // Choosing the group adds at once.
            const QRect item = list->visualRect(list->model()->index(0, 0));
            // visualRect() is in viewport coordinates, so the click goes to the viewport and not
            // to the view around it.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
            // The list may close a little after the click, so its closing is waited for before the
            // palette is compared.
            EXPECT_TRUE(QTest::qWaitFor([list] { return !list->isVisible(); }));
            EXPECT_EQ(entriesOf(d.workingModel()->preset(1)),
                (std::vector<Entry> { VL::Test::color("Black", 0, 0, 0), VL::Test::group("Greys"),
                    VL::Test::color("Grey-ish", 99, 200, 30) }));
            d.reject(); // asks: the working copy changed
        });
        // Two palettes were edited in this run, yet closing asks a single question for both.
        ASSERT_EQ(asker.questions.size(), 1);
        // Discarded: the manager's palettes are as they were.
        EXPECT_EQ(entriesOf(palettes->preset(1)),
            (std::vector<Entry> { VL::Test::color("Black", 0, 0, 0) }));
        // Neither the edits nor the discard may leave a mark on the manager's model, otherwise it
        // would look unsaved.
        EXPECT_FALSE(palettes->isModified());
    }

    TEST_F(ColorOptionsDlgTest, WithoutAPaletteTheAddButtonsAreOffAndDoNothing)
    {
        // The manager is emptied before the dialog is built, so the working model has nothing to
        // start from.
        palettes->clear();
        ColorOptionsDlg dialog(Qt::red, &window);
        runDialog(dialog, [](ColorOptionsDlg& d) {
            EXPECT_FALSE(d.addToPaletteButton()->isEnabled());
            EXPECT_FALSE(d.addToGroupButton()->isEnabled());
            // Called directly, past the disabled buttons, to show that the methods themselves cope
            // with having no palette and no group.
            d.addColorToPalette();
            d.addColorToGroup();
            EXPECT_EQ(d.workingModel()->rowCount(), 0);
            EXPECT_FALSE(d.workingModel()->isModified());
            // Nothing changed, so this closes without a question. No answer has been queued for
            // one.
            d.reject();
        });
        EXPECT_TRUE(asker.questions.isEmpty());
        EXPECT_EQ(palettes->rowCount(), 0);
    }

    TEST_F(ColorOptionsDlgTest, ClosingCopiesThisRunsChangesAndPassesTheCurrentPaletteOn)
    {
        // `answers` are queued for the questions of the case, `result` is what exec() must return,
        // and `copied` tells whether the manager must take over the working copy.
        struct Case {
            const char* name;
            bool change; ///< this run adds a colour to "Plain"
            bool accept; ///< else reject
            QList<QMessageBox::StandardButton> answers;
            int result;
            bool copied;
        };
        const Case cases[] = {
            { "accepted without changes", false, true, {}, QDialog::Accepted, false },
            { "cancelled without changes", false, false, {}, QDialog::Rejected, false },
            { "accepted with changes", true, true, {}, QDialog::Accepted, true },
            { "cancelled, saved", true, false, { QMessageBox::Save }, QDialog::Rejected, true },
            { "cancelled, discarded", true, false, { QMessageBox::Discard }, QDialog::Rejected,
                false },
            { "cancelled, cancel in the question, then accepted", true, false,
                { QMessageBox::Cancel }, QDialog::Accepted, true },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // A case that copies leaves the manager with changed palettes, so each case starts
            // from the same two again.
            fill();
            std::vector<Entry> plainBefore = entriesOf(palettes->preset(1));
            // A QPointer turns null when its object is destroyed. No case edits "Warm", so losing
            // it shows that the whole set was replaced and not just the edited palette.
            const QPointer<GenericPreset> managerWarm = palettes->preset(0);
            // Created after fill(), whose own change of the current palette must not count.
            QSignalSpy currentChanged(palettes, &GenericPresetModel::currentChanged);
            for (QMessageBox::StandardButton answer : c.answers)
                asker.answer(answer);
            // The asker is shared by the cases, so the questions of the previous one are dropped
            // before they can be counted here.
            asker.questions.clear();

            std::vector<Entry> copiedWhenClosed;
            auto dialog = std::make_unique<ColorOptionsDlg>(QColor(5, 6, 7), &window);
            // finished() is emitted before exec() returns. Reading the manager at that moment
            // tells whether the copy was already made for code that reacts to the signal.
            QObject::connect(dialog.get(), &QDialog::finished, dialog.get(),
                [&] { copiedWhenClosed = entriesOf(palettes->preset(1)); });
            const int result = runDialog(*dialog, [&](ColorOptionsDlg& d) {
                // "Plain" is made current in the dialog.
                d.paletteOptions()->onComboActivated(1);
                if (c.change)
                    d.addColorToPalette();
                if (c.accept) {
                    d.accept();
                    return;
                }
                d.reject();
                // The dialog is still visible here if the question was answered with Cancel. It
                // then needs a second close, otherwise the hang guard would end the run as a
                // failure.
                if (d.isVisible()) {
                    // value(0) gives a default for an empty list, so a dialog that wrongly stays
                    // open in a case without answers fails this check instead of reading out of
                    // range.
                    EXPECT_EQ(c.answers.value(0), QMessageBox::Cancel);
                    d.accept();
                }
            });
            EXPECT_EQ(result, c.result);

            // Accepting copies without asking, and rejecting without changes has nothing to ask
            // about. Just the two together raise the question.
            const bool asked = c.change && !c.accept;
            ASSERT_EQ(asker.questions.size(), asked ? 1 : 0);
            if (asked) {
                const ScriptedAsker::Question& question = asker.questions.first();
                EXPECT_EQ(question.icon, QMessageBox::Warning);
                EXPECT_EQ(question.title, QStringLiteral("Save palettes"));
                EXPECT_EQ(question.text,
                    QStringLiteral(
                        "Some palettes have been modified.\nDo you want to save your changes?"));
                EXPECT_EQ(question.buttons,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
                // Return saves; Discard would lose the palettes' changes.
                EXPECT_EQ(question.defaultButton, QMessageBox::Save);
                // Compares the address with the live dialog, which is why the dialog is not
                // destroyed until after this check.
                EXPECT_EQ(question.parent, dialog.get());
            }

            std::vector<Entry> plainAfter = plainBefore;
            if (c.copied)
                plainAfter.push_back(VL::Test::color("", 5, 6, 7));
            // "Plain" has no group, so the added colour goes to the end of the list, unnamed and
            // opaque.
            EXPECT_EQ(entriesOf(palettes->preset(1)), plainAfter);
            // Copied before the dialog closed, when it was copied at all.
            EXPECT_EQ(copiedWhenClosed, plainAfter);
            // Copying passes the changes to the manager but does not save them, so the manager's
            // model counts as modified afterwards.
            EXPECT_EQ(palettes->isModified(), c.copied);
            // Without a copy the manager keeps its own palettes.
            EXPECT_EQ(managerWarm.isNull(), c.copied);

            // Every close makes "Plain" the manager's current palette, with notification, by
            // an index of the manager's own model that outlives the dialog.
            dialog.reset();
            EXPECT_EQ(palettes->currentIndex().model(), palettes);
            // fill() made row 0 current, so row 1 can only have come from the dialog's closing.
            EXPECT_EQ(palettes->currentIndex().row(), 1);
            EXPECT_GE(currentChanged.size(), 1);
        }
    }

    TEST_F(ColorOptionsDlgTest, TwoRunsAndASaveWriteBothRunsEdits)
    {
        // Builds a new dialog for each call, because a dialog object serves a single run.
        auto addTo = [this](int row, const QColor& color, bool accept) {
            ColorOptionsDlg dialog(color, &window);
            runDialog(dialog, [row, accept](ColorOptionsDlg& d) {
                d.paletteOptions()->onComboActivated(row);
                d.addColorToPalette();
                if (accept)
                    d.accept();
                else
                    d.reject();
            });
        };
        // Accepted, so (1, 1, 1) goes into the manager's "Warm", between "Sky" and the group, and
        // stays unsaved there.
        addTo(0, QColor(1, 1, 1), true);
        EXPECT_TRUE(palettes->preset(0)->isModified());

        // A run that changes nothing asks nothing, though "Warm" is still unsaved.
        {
            // The manager's model is modified when this dialog is built. The question therefore
            // has to depend on what changed during the run, not on that flag alone.
            ColorOptionsDlg dialog(Qt::red, &window);
            runDialog(dialog, [](ColorOptionsDlg& d) { d.reject(); });
        }
        EXPECT_TRUE(asker.questions.isEmpty());
        EXPECT_TRUE(palettes->preset(0)->isModified());

        // The second run edits "Plain" only and is saved from the question.
        asker.answer(QMessageBox::Save);
        addTo(1, QColor(2, 2, 2), false);
        EXPECT_EQ(asker.questions.size(), 1);
        // "Warm" was not touched in the second run, but its unsaved mark must survive the
        // replacement by the working copy, or its edit might be skipped when saving.
        EXPECT_TRUE(palettes->preset(0)->isModified());
        EXPECT_TRUE(palettes->preset(1)->isModified());

        palettes->save();
        EXPECT_FALSE(palettes->isModified());
        // A separate model reads the stored palettes back, so the comparison is with what was
        // written and not with what the manager still holds in memory.
        PalettePresetModel reread(nullptr);
        reread.load();
        // Looked up by name, so the test does not depend on the order in which the palettes are
        // read.
        GenericPreset* warm = reread.preset(QStringLiteral("Warm"));
        GenericPreset* plain = reread.preset(QStringLiteral("Plain"));
        ASSERT_NE(warm, nullptr);
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(entriesOf(warm),
            (std::vector<Entry> { VL::Test::color("Sky", 90, 160, 230),
                VL::Test::color("", 1, 1, 1), VL::Test::group("Reds"),
                VL::Test::color("Red", 200, 0, 0), VL::Test::color("", 150, 0, 0) }));
        EXPECT_EQ(entriesOf(plain),
            (std::vector<Entry> {
                VL::Test::color("Black", 0, 0, 0), VL::Test::color("", 2, 2, 2) }));
    }

    TEST_F(ColorOptionsDlgTest, ADiscardedRunPassesOnThePaletteNotItsRow)
    {
        // In the dialog "Warm" is deleted, so "Plain" moves up to row 0; the edit is
        // discarded, and the manager's "Plain" (still row 1) becomes current.
        asker.answer(QMessageBox::Yes); // the removal question
        // Answers are used in the order queued: first the removal during the run, then the
        // question on closing.
        asker.answer(QMessageBox::Discard);
        ColorOptionsDlg dialog(Qt::blue, &window);
        runDialog(dialog, [](ColorOptionsDlg& d) {
            // Removes the current palette, which is "Warm" because fill() made row 0 current.
            d.paletteOptions()->removePalette();
            ASSERT_EQ(d.workingModel()->rowCount(), 1);
            d.paletteOptions()->onComboActivated(0);
            d.reject();
        });
        ASSERT_EQ(asker.questions.size(), 2);
        // The removal touched the working copy alone, so after the discard the manager still has
        // both palettes.
        EXPECT_EQ(palettes->rowCount(), 2);
        // Passing on the dialog's row number 0 would have chosen "Warm" here.
        EXPECT_EQ(palettes->currentIndex().row(), 1);
        EXPECT_EQ(palettes->currentPreset()->name(), QStringLiteral("Plain"));
    }

    TEST_F(ColorOptionsDlgTest, RunsOnceAndLooksRight)
    {
        ColorOptionsDlg dialog(QColor(40, 140, 220), &window);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select color"));
        EXPECT_TRUE(dialog.isModal());
        // The panel is created during exec(), which is why the other tests reach for it inside
        // their steps.
        EXPECT_EQ(dialog.paletteOptions(), nullptr) << "built before exec()";
        runDialog(dialog, [](ColorOptionsDlg& d) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
            PaletteOptions* panel = d.paletteOptions();
            // The panel has no state at first. Waiting for one keeps the screenshot from catching
            // it before it has settled.
            ASSERT_TRUE(QTest::qWaitFor([panel] { return panel->currentState() != nullptr; }));
            EXPECT_EQ(panel->currentState(), panel->state1());
            d.nameEdit()->setText(QStringLiteral("Ocean"));
            const QImage shot = VL::Test::saveScreenshot(&d, QStringLiteral("coloroptionsdlg.png"));
            // The preview shows the colour whole.
            EXPECT_GE(VL::Test::pixelsOf(shot, QColor(40, 140, 220), 2), 5000);
            EXPECT_TRUE(VL::Test::textsFit(&d));
            d.accept();
        });
        // The working copy served its run: a second one does not start.
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        EXPECT_FALSE(dialog.isVisible());
    }

    TEST_F(ColorOptionsDlgTest, TheColourHolderRunsItOnceRegistered)
    {
        VL_RegisterColorDialog();
        ColorPickerCombo picker({ 0.0, 0.0, 1.0, 0.5 });
        QColor live;
        // Set up before runColorDialog(), which does not return until the modal dialog is closed.
        VL::Test::WindowAnswerer answerer("VL::ColorOptionsDlg", "accept", [&](QWidget& modal) {
            auto& dialog = static_cast<ColorOptionsDlg&>(modal);
            static_cast<QSpinBox*>(dialog.editor()->greenSpin())->setValue(255);
            // Read while the dialog is still open, so the holder must follow each change and not
            // just the accepted result.
            live = picker.colorHolder()->color();
        });
        picker.colorHolder()->runColorDialog();
        // The factory is global, so it is emptied again to keep it from reaching the tests that
        // run later.
        VL_SetColorDialogFactory({});
        EXPECT_EQ(answerer.answered(), 1);
        // Live, with the holder's alpha.
        EXPECT_EQ(live, QColor(0, 255, 255, 127));
        // The start is blue at half alpha. Green 255 makes it (0, 255, 255), and alpha 0.5 of 255
        // is 127 after cutting the fraction. Accepting must leave this unchanged.
        EXPECT_EQ(picker.colorHolder()->color(), QColor(0, 255, 255, 127));
    }

} // namespace
} // namespace VL
