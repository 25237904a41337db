/*
 * Drives the presets tool beside a real galleries tool: the header's buttons, the strip of
 * previews and the pop-up grid that shows the same presets. A gallery selected on the left gives
 * the tool its model, and strip, pop-up and header all follow that model. Choices come back as
 * presetSelected, edits of the settings arrive through onControlsUpdated, and deletions pass
 * through a scripted asker. Each test starts with build, which shows the first gallery and puts a
 * fatal model tester on its model. The tester stays with that model when another gallery is shown.
 */
#include "PanelTestSupport.h"

#include "ComboPopup.h"
#include "DropToolButton.h"
#include "EG_Effect.h"
#include "EG_Preset.h"
#include "EffFrame.h"
#include "EffTool.h"
#include "EffectModel.h"
#include "PresetModel.h"
#include "PresetView.h"
#include "PresetsFrame.h"
#include "PresetsHeader.h"
#include "PresetsTool.h"
#include "RemovePresetDropHandler.h"

#include <QAbstractItemModelTester>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <functional>

namespace VL {
namespace presets_tool_test {

    using VL::Test::GallerySpec;
    using VL::Test::ScriptedAsker;
    using VL::Test::SourcedHandler;

    // Counts from 0, so numbered("m", 3) gives m0, m1 and m2.
    QStringList numbered(const QString& stem, int count)
    {
        QStringList names;
        for (int i = 0; i < count; ++i)
            names << stem + QString::number(i);
        return names;
    }

    /// Both tools side by side in the shown window, the presets tool told of every gallery
    /// the galleries tool selects.
    class PresetsToolTest : public VL::Test::PanelTest {
    protected:
        // The order matters: the files exist before the galleries tool is made, and the tools are
        // connected before row 0 is selected, so that the presets tool hears of the first gallery.
        // The ASSERTs return from build only; a test goes on after a failure here.
        void build(const QList<GallerySpec>& galleries)
        {
            writeGalleries(galleries);
            m_galleries = new EffTool(&m_window);
            m_galleries->setGeometry(0, 0, 260, 195);
            m_tool = new PresetsTool(&m_window);
            m_tool->setGeometry(260, 0, 700, 195);
            QObject::connect(
                m_galleries, &EffTool::effectSelected, m_tool, &PresetsTool::onEffectSelected);
            m_galleries->selectEffect(0);
            m_window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
            ASSERT_NE(model(), nullptr);
            // Fatal mode aborts the run at the first broken model rule, so a fault shows at the
            // change that caused it and not in a later expectation.
            m_tester = std::make_unique<QAbstractItemModelTester>(
                model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        }
        // Asks the frame each time, because the model changes with the gallery. A pointer kept
        // across onEffectSelected still means the former gallery's model.
        PresetModel* model() const { return m_tool->frame()->model(); }
        PresetView* strip() const { return m_tool->frame()->strip(); }
        PresetsHeader* header() const { return m_tool->header(); }
        // Goes through the strip's current index, the same path a user's choice takes, so
        // presetSelected follows. Selecting the row that is already current changes nothing in the
        // view.
        void selectPreset(int row) { strip()->setCurrentIndex(model()->index(row, 0)); }
        // Gives null when the row holds something other than an EG_Effect. Rows follow kGalleries:
        // 0 is Animals, 1 is Empty, 2 is Many.
        EG_Effect* gallery(int row) const
        {
            return qobject_cast<EG_Effect*>(m_galleries->frame()->model()->preset(row));
        }
        /// Resizes the tool so that its strip is `width` pixels wide.
        ::testing::AssertionResult setStripWidth(int width)
        {
            // What the tool needs besides the strip is taken as constant while resizing. With a
            // tool of 700 and a strip of 690, a wish for 500 resizes the tool to 510. The layout
            // may settle later, hence the wait.
            const int around = m_tool->width() - strip()->width();
            m_tool->resize(width + around, m_tool->height());
            if (!QTest::qWaitFor([&] { return strip()->width() == width; }))
                return ::testing::AssertionFailure() << "strip width " << strip()->width();
            return ::testing::AssertionSuccess();
        }
        bool popupShown() const { return m_tool->frame()->popupView()->isVisible(); }

        EffTool* m_galleries = nullptr;
        PresetsTool* m_tool = nullptr;
        // Watches the model that build found. Tests reset it before they leave that gallery for
        // good.
        std::unique_ptr<QAbstractItemModelTester> m_tester;
    };

    // One gallery that fits or overflows the strip depending on its width, one without presets,
    // and one with 150, enough to outgrow a screen in the pop-up.
    const QList<GallerySpec> kGalleries { { "Animals", { "cat", "dog", "horse", "owl" } },
        { "Empty", {} }, { "Many", numbered(QStringLiteral("m"), 150) } };

    TEST_F(PresetsToolTest, TheHeaderRowAndCtrlDown)
    {
        build(kGalleries);
        struct Case {
            const char* object;
            const char* toolTip;
            bool checkable;
        };
        const Case cases[] = {
            { "popupToggle", "Show presets as a popup view (Ctrl+Arrow down)", true },
            { "hidePanelButton", "Hide the effects panel", false },
            { "addPreset", "Add new preset", false },
            { "editPreset", "Edit preset info", false },
            { "removePreset", "Delete selected preset", false },
            { "restorePreset", "Reset to last saved state", false },
            { "savePreset", "Save current settings to selected preset", false },
        };
        // Starts below zero so that a first button at x = 0 still counts as further right.
        int previousX = -1;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.object);
            auto* button = header()->findChild<QToolButton*>(QString::fromLatin1(c.object));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->toolTip(), QString::fromLatin1(c.toolTip));
            EXPECT_EQ(button->isCheckable(), c.checkable);
            // Mapped to the header because a button's own x is relative to its parent, which need
            // not be the header itself.
            const int x = button->mapTo(header(), QPoint(0, 0)).x();
            EXPECT_GT(x, previousX) << "left to right in the table's order";
            previousX = x;
        }
        EXPECT_EQ(header()->popupToggle()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Down));
        EXPECT_EQ(header()->deleteButton()->format(), QStringLiteral("vl-preset"));
        EXPECT_EQ(header()->frameType(), VLFrame::Header);

        // Four previews of 180 pixels need 720, so at 500 the toggle is enabled. Disabled, it
        // would ignore the shortcut.
        ASSERT_TRUE(setStripWidth(500));
        // Qt delivers shortcuts to the active window, so the key press has to wait for activation.
        m_window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
        QSignalSpy clicked(header(), &PresetsHeader::showPopupClicked);
        QTest::keyClick(&m_window, Qt::Key_Down, Qt::ControlModifier);
        // The shortcut clicks the toggle the way a user would, a moment later.
        ASSERT_TRUE(QTest::qWaitFor([&] { return clicked.count() == 1; }));
        EXPECT_TRUE(clicked.at(0).at(0).toBool());
        EXPECT_TRUE(QTest::qWaitFor([&] { return popupShown(); }));
        // Closing the pop-up from code must uncheck the toggle too, and at once: the next line
        // does not wait.
        m_tool->frame()->popup()->hidePopup();
        EXPECT_FALSE(header()->popupToggle()->isChecked());
    }

    TEST_F(PresetsToolTest, TheSameModelTwiceChangesNothing)
    {
        build(kGalleries);
        QSignalSpy updated(m_tool->frame(), &PresetsFrame::frameUpdated);
        // Announces the model already shown. The frame has to notice that it is the same one;
        // otherwise strip and pop-up would be set up again for nothing.
        emit m_tool->modelUpdated(model());
        EXPECT_EQ(updated.count(), 0);
        // Another gallery, then none.
        m_tool->onEffectSelected(gallery(1));
        EXPECT_EQ(updated.count(), 1);
        EXPECT_EQ(strip()->model(), gallery(1)->childModel());
        // The tester still watches the first gallery's model, which the tool has stopped showing.
        m_tester.reset();
        m_tool->onEffectSelected(nullptr);
        EXPECT_EQ(strip()->model(), nullptr);
        // The strip may have no model at all, but a QComboBox refuses a null one. The pop-up's
        // grid therefore has to end up with a model of no rows.
        EXPECT_EQ(m_tool->frame()->popupView()->model()->rowCount(), 0);
        // The cast gives all entries of the list one type, which the range-for needs to deduce it.
        for (QToolButton* button : { header()->addButton(), header()->editButton(),
                 static_cast<QToolButton*>(header()->deleteButton()), header()->restoreButton(),
                 header()->saveButton(), header()->popupToggle() })
            EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    }

    TEST_F(PresetsToolTest, TheToggleIsUsefulOnlyWhileTheStripCannotShowEveryPreset)
    {
        build(kGalleries);
        // The widths below rest on this value: 4 presets of 180 pixels take 720, so 720 is the
        // first width that shows them all and 719 the last that does not.
        ASSERT_EQ(m_window.getParams().presetPreviewSize.width(), 180);
        ASSERT_EQ(model()->rowCount(), 4);
        struct Case {
            int width;
            bool enabled;
        };
        // The widths go up and down on purpose, so that the toggle has to switch both ways and not
        // just once.
        for (const Case c : { Case { 719, true }, Case { 720, false }, Case { 500, true },
                 Case { 900, false }, Case { 300, true } }) {
            SCOPED_TRACE(c.width);
            ASSERT_TRUE(setStripWidth(c.width));
            EXPECT_EQ(header()->popupToggle()->isEnabled(), c.enabled);
        }
        // Without presets it is useless at any width.
        m_tester.reset();
        // The strip is still 300 wide here, a width at which four presets enabled the toggle.
        m_tool->onEffectSelected(gallery(1));
        EXPECT_FALSE(header()->popupToggle()->isEnabled());
    }

    TEST_F(PresetsToolTest, ThePopupReportsAClickOnTheCurrentRowAndEscapeUnchecks)
    {
        build(kGalleries);
        // Narrower than the 720 pixels the four presets need; otherwise the toggle would be
        // disabled and click() would do nothing.
        ASSERT_TRUE(setStripWidth(400));
        // Selected before the spies exist, so that they record only what the pop-up causes.
        selectPreset(1);
        QSignalSpy chosen(m_tool->frame()->popup(), &QComboBox::currentIndexChanged);
        QSignalSpy selected(m_tool, &PresetsTool::presetSelected);

        header()->popupToggle()->click();
        ASSERT_TRUE(header()->popupToggle()->isChecked());
        ASSERT_TRUE(QTest::qWaitFor([&] { return popupShown(); }));
        // Lets events that are already queued, such as paints, run before the picture is taken.
        QTest::qWait(0);
        PresetView* grid = m_tool->frame()->popupView();
        const QImage shot = VL::Test::saveScreenshot(grid, QStringLiteral("presets-popup.png"));
        // Every card shows its name along its foot.
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            // visualRect answers in the viewport's coordinates while the picture covers the whole
            // grid, frame included, so the card is moved by the viewport's offset.
            const QRect card = grid->visualRect(grid->model()->index(row, 0))
                                   .translated(grid->viewport()->mapTo(grid, QPoint(0, 0)));
            // Cuts out a band of 18 pixels: it begins 22 above the card's lower end and leaves out
            // the last 4.
            EXPECT_TRUE(VL::Test::marksIn(shot, card.adjusted(0, card.height() - 22, 0, -4), 15))
                << "card " << row;
        }
        const QPoint onCurrent = grid->visualRect(grid->model()->index(1, 0)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, onCurrent);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !popupShown(); }));
        // A QComboBox reports currentIndexChanged only for a different index, so a click on the
        // current row would normally pass unheard. The pop-up has to report it all the same.
        // Looking at the last report leaves room for other indexes on the way.
        ASSERT_FALSE(chosen.isEmpty());
        EXPECT_EQ(chosen.last().at(0).toInt(), 1) << "the current row is still reported";
        EXPECT_EQ(strip()->currentIndex().row(), 1);
        EXPECT_FALSE(header()->popupToggle()->isChecked());

        // A different row becomes the strip's current preset.
        header()->popupToggle()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return popupShown(); }));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
            grid->visualRect(grid->model()->index(3, 0)).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !popupShown(); }));
        // The strip follows the pop-up, and presetSelected then comes from the strip's change,
        // with the same preset the model has in row 3.
        EXPECT_EQ(strip()->currentIndex().row(), 3);
        ASSERT_FALSE(selected.isEmpty());
        EXPECT_EQ(selected.last().at(0).value<EG_Preset*>(), model()->preset(3));

        header()->popupToggle()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return popupShown(); }));
        // Closing without a choice must leave the strip on row 3, which the click before selected.
        QTest::keyClick(grid, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !popupShown(); }));
        EXPECT_FALSE(header()->popupToggle()->isChecked());
        EXPECT_EQ(strip()->currentIndex().row(), 3);

        // A click elsewhere closes it the same way: the pop-up, holding the mouse, receives it
        // outside itself.
        header()->popupToggle()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return popupShown(); }));
        // The position is relative to the grid's window, so (-20, -20) lies above and to the left
        // of it.
        QTest::mouseClick(grid->window(), Qt::LeftButton, {}, QPoint(-20, -20));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !popupShown(); }));
        EXPECT_FALSE(header()->popupToggle()->isChecked());
        EXPECT_EQ(strip()->currentIndex().row(), 3);
    }

    TEST_F(PresetsToolTest, ThePopupOpensOnlyWhenItCanAndNeverTallerThanTheScreen)
    {
        build(kGalleries);
        const int screenHeight = QGuiApplication::primaryScreen()->availableGeometry().height();
        PresetsFrame* frame = m_tool->frame();
        struct Case {
            const char* name;
            int gallery;
            bool show;
            bool hidden;
            int y;
            bool opens;
        };
        // The columns are name, gallery row, show, hidden, y and opens. The refusals each spoil
        // one condition: the request, the visibility, the position or the number of presets. The
        // last two rows open, one with content for a few cards and one with 150.
        const Case cases[] = {
            { "asked to hide", 0, false, false, 0, false },
            { "frame hidden", 0, true, true, 0, false },
            { "frame above the window", 0, true, false, -100, false },
            { "no presets", 1, true, false, 0, false },
            { "four presets", 0, true, false, 0, true },
            { "more than a screen of presets", 2, true, false, 0, true },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Repeated in each round, though the tester is gone after the first; resetting an
            // empty pointer is harmless.
            m_tester.reset();
            m_tool->onEffectSelected(gallery(c.gallery));
            m_tool->move(260, c.y);
            // Hiding the tool hides the frame inside it, which is how the frame comes to be
            // invisible in the second case.
            m_tool->setVisible(!c.hidden);
            QSignalSpy toggled(frame, &PresetsFrame::popupToggled);
            // Called directly and not through the toggle, because a disabled toggle would keep the
            // request from reaching the frame, and the frame's own refusal is what counts here.
            frame->showPopup(c.show);
            EXPECT_EQ(popupShown(), c.opens);
            // A refusal must be silent. The spy is new in each round and read before the pop-up
            // closes, so the closing does not count.
            EXPECT_EQ(toggled.count(), c.opens ? 1 : 0);
            if (!c.opens)
                continue;
            PresetView* grid = frame->popupView();
            // As many whole columns as the frame's width holds: no room for another beside
            // them, and right of the last one only the spacing and the pixel the view keeps.
            const QRect cell = grid->visualRect(grid->model()->index(0, 0));
            // The grid may use the frame's width less 2 pixels. The two expectations hold it from
            // both sides: not wider than that, and not so narrow that one more column with its
            // spacing would have fitted.
            EXPECT_LE(grid->width(), frame->width() - 2);
            EXPECT_LT(frame->width() - 2 - grid->width(), cell.width() + grid->spacing());
            int right = 0;
            for (int row = 0; row < grid->model()->rowCount(); ++row)
                right = std::max(right, grid->visualRect(grid->model()->index(row, 0)).right());
            // The rightmost edge is searched over all rows, since the last line of cards may be
            // incomplete. The viewport's last pixel is width - 1, the same inclusive counting that
            // QRect::right() uses.
            EXPECT_LE(grid->viewport()->width() - 1 - right, grid->spacing() + 1);
            const QModelIndex last = grid->model()->index(grid->model()->rowCount() - 1, 0);
            // The grid is as high as its rows, with their spacing and its frame; rows taller
            // than the screen get the whole screen, the drop-down's frame included.
            const int content = grid->visualRect(last).bottom() + 1 + grid->spacing()
                + 2 * grid->frameWidth();
            // The grid sits in a top-level drop-down window. The margins that the window system
            // puts around that window count towards the screen's height, so they are added to its
            // own.
            const QWidget* dropDown = grid->parentWidget();
            const QMargins outside = dropDown->windowHandle()->frameMargins();
            const int dropDownHeight = dropDown->height() + outside.top() + outside.bottom();
            // Short content decides the grid's height by itself. Otherwise the drop-down takes
            // exactly the available height and the grid, being less than its content, has to
            // scroll.
            if (content < screenHeight) {
                EXPECT_EQ(grid->height(), content);
                EXPECT_LE(dropDownHeight, screenHeight);
            } else {
                EXPECT_LT(grid->height(), content);
                EXPECT_EQ(dropDownHeight, screenHeight);
            }
            frame->popup()->hidePopup();
            // The next round changes gallery, position and visibility, so it must not begin while
            // this pop-up is still open.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !popupShown(); }));
        }
    }

    TEST_F(PresetsToolTest, SavingTurnsRestoreAndSaveOffUntilTheSettingsDifferAgain)
    {
        build(kGalleries);
        QSignalSpy selected(m_tool, &PresetsTool::presetSelected);
        selectPreset(0);
        ASSERT_EQ(selected.count(), 1);
        auto* cat = selected.at(0).at(0).value<EG_Preset*>();
        ASSERT_EQ(cat, model()->preset(0));
        EXPECT_FALSE(header()->saveButton()->isEnabled()) << "read over the current settings";
        EXPECT_FALSE(header()->restoreButton()->isEnabled());

        // Writes into the tree behind the window's back, as a control would, so the tool knows
        // nothing of it until onControlsUpdated asks it to compare again.
        Settings* generator = VL::Test::group(*m_tree, 0);
        VL::Test::setDouble(*generator, "Balance x", 0.25);
        m_tool->onControlsUpdated();
        EXPECT_TRUE(header()->saveButton()->isEnabled());
        EXPECT_TRUE(header()->restoreButton()->isEnabled());

        // Restoring reports the preset again though the selection stays.
        header()->restoreButton()->click();
        // The strip's current index does not change, so the report cannot come from the selection;
        // the restore button has to send it.
        ASSERT_EQ(selected.count(), 2);
        EXPECT_EQ(selected.at(1).at(0).value<EG_Preset*>(), cat);

        // Nothing in this test applies a reported preset to the tree, so Balance x is still 0.25
        // after restoring. That is the value saved next. Clearing the list leaves the save's
        // request as the only entry.
        m_window.previews.updated.clear();
        header()->saveButton()->click();
        EXPECT_EQ(VL::Test::valueOf(*VL::Test::group(*cat->settings(), 0), "Balance x"), 0.25);
        EXPECT_EQ(m_window.previews.updated, QList<GenericPreset*>({ cat }));
        EXPECT_FALSE(header()->saveButton()->isEnabled());
        EXPECT_FALSE(header()->restoreButton()->isEnabled());
        // Saving here writes to the preset in memory and leaves it marked as modified.
        EXPECT_TRUE(cat->isModified());

        // Saving an unchanged preset asks for no thumbnail.
        m_tool->frame()->savePreset();
        // Calls the frame directly, because the save button is disabled now and a click would not
        // get through. The list still holds the one request from before.
        EXPECT_EQ(m_window.previews.updated.size(), 1);

        // The comparison is now with the saved 0.25, so a new value is needed to make the preset
        // differ.
        VL::Test::setDouble(*generator, "Balance x", -0.5);
        m_tool->onControlsUpdated();
        EXPECT_TRUE(header()->saveButton()->isEnabled());
        EXPECT_TRUE(header()->restoreButton()->isEnabled());
    }

    TEST_F(PresetsToolTest, AddEditAndDeleteGoThroughTheAskerAndANewPresetGetsAThumbnail)
    {
        build(kGalleries);
        ScriptedAsker asker;
        selectPreset(1);
        m_window.previews.updated.clear();
        // The answer has to be queued before the click: the dialog runs its own loop inside
        // click(), which returns only after the dialog has closed.
        asker.answerDialog(VL::Test::typeName(QStringLiteral("lynx")));
        header()->addButton()->click();
        ASSERT_EQ(model()->rowCount(), 5);
        GenericPreset* lynx = model()->preset(QStringLiteral("lynx"));
        ASSERT_NE(lynx, nullptr);
        EXPECT_EQ(m_window.previews.updated, QList<GenericPreset*>({ lynx }))
            << "through the gallery's hook, not the panel";

        asker.answerDialog(VL::Test::typeName(QStringLiteral("bobcat")));
        // Nothing is selected in between, so the edit reaches lynx only because adding made it the
        // current preset. The renamed object is the same one, as the kept pointer shows.
        header()->editButton()->click();
        EXPECT_EQ(lynx->name(), QStringLiteral("bobcat"));

        m_window.previews.unregistered.clear();
        selectPreset(0);
        asker.answer(QMessageBox::No);
        header()->deleteButton()->click();
        // Still four presets and the added one: an answer of No leaves the model alone.
        EXPECT_EQ(model()->rowCount(), 5);
        // Taken before the deletion, and afterwards only compared as an address. It must not be
        // followed once the preset is deleted.
        GenericPreset* cat = model()->preset(0);
        asker.answer(QMessageBox::Yes);
        header()->deleteButton()->click();
        EXPECT_EQ(namesOf(*model()), QStringLiteral("dog,horse,owl,bobcat"));
        EXPECT_EQ(m_window.previews.unregistered, QList<GenericPreset*>({ cat }));
        // The two name dialogs are not among the questions; only the two deletions asked one.
        ASSERT_EQ(asker.questions.size(), 2);
        EXPECT_EQ(asker.questions.at(0).title, QStringLiteral("Confirm deletion"));
        EXPECT_EQ(asker.questions.at(0).parent, m_tool->frame());
    }

    TEST_F(PresetsToolTest, DroppingOnTheDeleteButtonFollowsTheShownGallery)
    {
        build(kGalleries);
        selectPreset(2);
        DropToolButton* button = header()->deleteButton();
        // Checks the handler the tool installed itself before the test puts its own in that place.
        auto* installed = dynamic_cast<RemovePresetDropHandler*>(button->dropHandler());
        ASSERT_NE(installed, nullptr);
        EXPECT_EQ(installed->model(), model());

        // Synthetic drops carry no origin, so this handler is given one: the strip, which is where
        // a real drag of a preset would start.
        auto* handler = new SourcedHandler<RemovePresetDropHandler>(button, model());
        handler->source = strip();
        button->setDropHandler(handler);
        ScriptedAsker asker;
        asker.answer(QMessageBox::No);
        EXPECT_EQ(VL::Test::dropPreset(*button, QStringLiteral("vl-preset"), model()->preset(2)),
            Qt::IgnoreAction);
        EXPECT_EQ(model()->rowCount(), 4);
        // IgnoreAction alone could also mean that the drag was turned away at the button. The one
        // question shows that the drop got through and was declined by the answer.
        ASSERT_EQ(asker.questions.size(), 1);
        EXPECT_EQ(asker.questions.at(0).text, model()->removeQuestion(model()->preset(2)));

        // A drag from the strip of another gallery is not this model's preset.
        m_tester.reset();
        // Kept from before the switch, so that a preset of the former gallery can be dropped while
        // another gallery is shown.
        PresetModel* animals = model();
        m_tool->onEffectSelected(gallery(2));
        EXPECT_EQ(handler->model(), model()) << "every header update points it at the strip's";
        EXPECT_EQ(VL::Test::dropPreset(*button, QStringLiteral("vl-preset"), animals->preset(0)),
            Qt::IgnoreAction);
        // Still one question: the drop was refused before anybody was asked, although its source
        // is the right strip.
        EXPECT_EQ(asker.questions.size(), 1);
    }

    TEST_F(PresetsToolTest, EveryQuestionThatDeletesAPresetDefaultsToNo)
    {
        build(kGalleries);
        selectPreset(1);
        DropToolButton* button = header()->deleteButton();
        auto* handler = new SourcedHandler<RemovePresetDropHandler>(button, model());
        handler->source = strip();
        button->setDropHandler(handler);
        struct Case {
            const char* name;
            // Each way of asking becomes a callable, so that the same checks run on both. The
            // lambdas capture by reference and read the model at the time of the call.
            std::function<void()> ask;
        };
        const Case cases[] = {
            { "the delete button", [&] { button->click(); } },
            { "a drop on the delete button",
                [&] {
                    VL::Test::dropPreset(*button, QStringLiteral("vl-preset"), model()->preset(1));
                } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // A new asker per round keeps the count of questions at one for each case.
            ScriptedAsker asker;
            asker.answer(QMessageBox::No);
            c.ask();
            ASSERT_EQ(asker.questions.size(), 1);
            EXPECT_EQ(asker.questions.at(0).buttons, QMessageBox::Yes | QMessageBox::No);
            // With No as the default, pressing Enter by habit does not delete. The list of names
            // below confirms that the preset survives, which also leaves dog in row 1 for the next
            // round.
            EXPECT_EQ(asker.questions.at(0).defaultButton, QMessageBox::No);
            EXPECT_EQ(namesOf(*model()), QStringLiteral("cat,dog,horse,owl"));
        }
    }

    TEST_F(PresetsToolTest, Screenshot)
    {
        build(kGalleries);
        selectPreset(1);
        // Makes the tree differ from the selected preset, so that the picture shows restore and
        // save enabled.
        VL::Test::setDouble(*VL::Test::group(*m_tree, 0), "Balance x", 0.25);
        m_tool->onControlsUpdated();
        const QImage shot = VL::Test::saveScreenshot(m_tool, QStringLiteral("presets-panel.png"));
        EXPECT_TRUE(VL::Test::buttonsMarked(shot, header(), m_tool));
        EXPECT_TRUE(VL::Test::textsFit(header()));
        // The strip's scroll bar follows the sheet's rule for the named strip, though the bar
        // was made before the strip had its name.
        EXPECT_EQ(strip()->horizontalScrollBar()->sizeHint().height(), 9);
    }

} // namespace
} // namespace VL
